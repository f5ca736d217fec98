// tavik-strength: measures the computer opponent. For a scenario and a side it plays seeds of
// the computer against a pass-only player, against the random player and against the computer,
// headless through game messages (as tavik-runner), and prints per seed and in sum the margin
// (own points minus the enemy's) beside the margin of the same seats in a baseline game of the
// same seed, the units and steps lost and destroyed, the combats, the combats against hexes
// with no defender and the repeated attacks on one hex in one group's turn.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "tools/runner/lib/strengthTrial.h"
#include "game/model/records/fileBytes.h"
#include "game/harness/headlessPlay.h"
#include "game/model/files/scenarioFiles.h"
#include "platform/os/pathResolver.h"
#ifdef TAVIK_RUNNER_ARMYDATA
#include "tools/armydata/lib/armyCompiler.h"
#endif

using namespace tavik;
namespace fs = std::filesystem;

namespace {

// The column notes describe the heading that printTable writes and the baselines that measureSeed
// plays, so a change in either place has to be repeated here. The limit 1-70 is typed by hand too,
// while the check uses maxTurns.
const char* const helpText =
    "tavik-strength: measures the computer opponent over seeds of whole games.\n"
    "\n"
    "usage: tavik-strength --scenario <name> [options]\n"
    "\n"
    "  --scenario <name>     campaign, north, bastogne, or any other .scn of the data set\n"
    "  --side <axis|allies|both>\n"
    "                        the seat the measured computer plays (default both, one after\n"
    "                        the other)\n"
    "  --against <pass|random|computer|all>\n"
    "                        the player in the other seat (default all three):\n"
    "                        pass     a player who passes every turn; the baseline is both\n"
    "                                 sides passing\n"
    "                        random   the random player; the baseline is the random player\n"
    "                                 in the computer's seat against the random player\n"
    "                        computer the computer; the baseline is both sides passing\n"
    "  --seeds <n>           seeds to play (default 5)\n"
    "  --first-seed <n>      the first seed (default 1)\n"
    "  --last-turn <1-70>    end every game after this turn\n"
    "  --data <folder>       the built data set (a folder holding armydata/); default: the\n"
    "                        game's own data folder ($TAVIK_DATA_DIR, else the build's gamedata)\n"
    "  --armydata <folder>   compile the scenario from army-data sources (data/armydata)\n"
    "  --json                print one JSON object per side and opponent instead of tables\n"
    "  -h, --help            this text\n"
    "\n"
    "Columns: margin = the computer side's points minus the enemy's; base = the same seat's\n"
    "margin in the baseline game; pass = the same seat's margin when both sides pass; lost and\n"
    "destroyed = units/steps of the computer's side and of the enemy's eliminated; combats of the\n"
    "computer's side; empty = of those, against a hex with no enemy unit; no def = of those, with\n"
    "not even a garrison marker (a defended mark) defending; repeat = combats at a hex the same\n"
    "group had already fought at in its turn; att.loss = steps the computer's attackers lost in\n"
    "its own combats (the rest of \"lost\" fell defending).\n"
    "\n"
    "Exit status: 0 all games ended with no message refused, 1 the scenario could not be read,\n"
    "2 a wrong option, 3 a game did not end or a message was refused.\n";

int usage(const char* why) {
    std::fprintf(stderr, "tavik-strength: %s\n(tavik-strength --help lists the options)\n", why);
    return 2;
}

// Accepts a number only if it fills the whole text and lies within low to high, both included: "5"
// passes for 1-1000, while "5 " and "0" do not. `out` is left alone on failure.
bool parseInt(const char* text, long low, long high, long& out) {
    char* end = nullptr;
    const long v = std::strtol(text, &end, 10);
    if (end == text || *end != '\0' || v < low || v > high) return false;
    out = v;
    return true;
}

// The lists of sides and opponents start empty and are filled at the end of parseOptions, from the
// words given or from the defaults "both" and "all"; main plays one measurement for every pair of
// them.
struct Options {
    std::string scenario;
    std::string dataFolder;
    std::string armydata;
    std::vector<int> sides;
    std::vector<TrialPlayer> against;
    int seeds = 5;
    uint32_t firstSeed = 1;
    // 0 is passed on to TrialSetup, where it stands for the scenario's own last turn.
    int lastTurn = 0;
    bool json = false;
};

// Returns -1 to go on, else the exit status: 0 after the help text, 2 for a wrong option.
int parseOptions(int argc, char** argv, Options& o) {
    // The two choices are kept as words until all arguments are read, so that a repeated option
    // replaces the earlier one instead of adding to it, and the defaults go through the same
    // translation as given words.
    std::string side = "both";
    std::string against = "all";
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "-h" || arg == "--help") {
            std::fputs(helpText, stdout);
            return 0;
        }
        if (arg == "--json") {
            o.json = true;
            continue;
        }
        const bool takesValue = arg == "--scenario" || arg == "--side" || arg == "--against" || arg == "--seeds" ||
                                arg == "--first-seed" || arg == "--last-turn" || arg == "--data" || arg == "--armydata";
        if (!takesValue) return usage(("unknown option " + arg).c_str());
        if (i + 1 >= argc) return usage((arg + " needs a value").c_str());
        const char* value = argv[++i];
        long v = 0;
        if (arg == "--scenario") {
            o.scenario = value;
        } else if (arg == "--side") {
            side = value;
        } else if (arg == "--against") {
            against = value;
        } else if (arg == "--seeds") {
            // The limits of the numeric options fit an int, so the casts from long keep the value.
            if (!parseInt(value, 1, 1000, v)) return usage("--seeds takes 1-1000");
            o.seeds = static_cast<int>(v);
        } else if (arg == "--first-seed") {
            if (!parseInt(value, 0, 2147483647, v)) return usage("--first-seed takes 0-2147483647");
            o.firstSeed = static_cast<uint32_t>(v);
        } else if (arg == "--last-turn") {
            if (!parseInt(value, 1, maxTurns, v)) return usage("--last-turn takes 1-70");
            o.lastTurn = static_cast<int>(v);
        } else if (arg == "--data") {
            o.dataFolder = value;
        } else {
            // This last branch can only be --armydata, because takesValue has let through no other
            // name. A new option with a value needs both an entry in that list and a branch above
            // this one.
            o.armydata = value;
        }
    }
    if (o.scenario.empty()) return usage("name the scenario with --scenario");
    if (!o.armydata.empty() && !o.dataFolder.empty()) return usage("--armydata and --data name two sources: give one");
    // The order in these lists is the order of play and of the output: with "both", every Axis
    // table comes before the Allied ones.
    if (side == "axis") o.sides = {sideAxis};
    else if (side == "allies") o.sides = {sideAllied};
    else if (side == "both") o.sides = {sideAxis, sideAllied};
    else return usage("--side takes axis, allies or both");
    if (against == "pass") o.against = {TrialPlayer::pass};
    else if (against == "random") o.against = {TrialPlayer::random};
    else if (against == "computer") o.against = {TrialPlayer::computer};
    else if (against == "all") o.against = {TrialPlayer::pass, TrialPlayer::random, TrialPlayer::computer};
    else return usage("--against takes pass, random, computer or all");
    // Scenario names become file names.
    if (o.scenario.size() >= sizeof(gameState::scenarioName) ||
        !isSafeFileName(reinterpret_cast<const uint8_t*>(o.scenario.c_str()), static_cast<int>(o.scenario.size() + 1))) {
        return usage("a scenario name is letters, digits, '_', '-' and '.'");
    }
    return -1;
}

const char* sideLabel(int side) { return side == sideAxis ? "Axis" : "Allied"; }

void printTable(const Options& o, int side, TrialPlayer against, const std::vector<StrengthSeed>& seeds) {
    // The totals come from sumStrength, as in printJson, so that both forms of output agree.
    const StrengthSum sum = sumStrength(seeds, side);
    // The label has to match the baseline measureSeed plays: the random player in the computer's
    // seat against random, and both sides passing against the other two.
    const char* base = against == TrialPlayer::random ? "random in its seat" : "both passing";
    // The last seed is the first plus the count less one: 1 and 5 give "seeds 1-5".
    std::printf("%s, %s computer against %s, seeds %u-%u (baseline: %s)\n", o.scenario.c_str(), sideLabel(side),
                trialPlayerName(against), o.firstSeed, o.firstSeed + static_cast<uint32_t>(o.seeds) - 1, base);
    std::printf("  seed  margin    base    pass   lost u/s  destroyed u/s  combats  empty  no def  repeat  att.loss\n");
    const int enemy = side == sideAxis ? sideAllied : sideAxis;
    for (const StrengthSeed& s : seeds) {
        const GameSummary& g = s.game.summary;
        // Against the computer both seats have counts of their own; the table shows those of the
        // measured side.
        const TrialComputerCounts& c = s.game.computer[side];
        // 24 bytes are just enough for two 32-bit numbers of 11 characters each, the slash and the
        // closing zero. Units and steps are joined into one text so that the pair can be padded as
        // a single column.
        char lost[24];
        char destroyed[24];
        std::snprintf(lost, sizeof(lost), "%d/%d", trialUnitsLost(g, side), trialStepsLost(g, side));
        std::snprintf(destroyed, sizeof(destroyed), "%d/%d", trialUnitsLost(g, enemy), trialStepsLost(g, enemy));
        // "better" is tested first because such a seed also has atLeast set. With a baseline of 3,
        // a margin of 4 prints "better", 3 prints "equal" and 2 prints "worse".
        std::printf("  %4u  %6d  %6d  %6d  %9s  %13s  %7u  %5u  %6u  %6u  %8u  %s%s\n", s.seed, s.margin, s.baselineMargin,
                    s.passMargin, lost, destroyed, c.combats, c.emptyCombats, c.undefendedCombats, c.repeatedAttacks, c.attackStepsLost, s.better ? "better" : (s.atLeast ? "equal" : "worse"),
                    s.game.ended ? "" : " (not ended)");
    }
    char lost[24];
    char destroyed[24];
    std::snprintf(lost, sizeof(lost), "%d/%d", sum.unitsLost, sum.stepsLost);
    std::snprintf(destroyed, sizeof(destroyed), "%d/%d", sum.unitsDestroyed, sum.stepsDestroyed);
    // StrengthSum keeps no total for the pass margin, so that column is bridged with blanks to
    // keep the later ones under their headings. A change to the widths in the row format above has
    // to be made here too.
    std::printf("  sum   %6d  %6d          %9s  %13s  %7u  %5u  %6u  %6u  %8u\n", sum.margin, sum.baselineMargin, lost, destroyed,
                sum.combats, sum.emptyCombats, sum.undefendedCombats, sum.repeatedAttacks, sum.attackStepsLost);
    std::printf("  better than the baseline in %d of %d seeds, at least equal in %d; refused messages %d\n\n", sum.better, sum.seeds,
                sum.atLeast, sum.refused);
}

// Prints one object on one line per call, so a run over several sides and opponents gives one line
// for each pair rather than a single document. The scenario name needs no escapes because
// parseOptions has checked its characters.
void printJson(const Options& o, int side, TrialPlayer against, const std::vector<StrengthSeed>& seeds) {
    const StrengthSum sum = sumStrength(seeds, side);
    const int enemy = side == sideAxis ? sideAllied : sideAxis;
    std::printf("{\"scenario\": \"%s\", \"side\": \"%s\", \"against\": \"%s\", \"baseline\": \"%s\", \"seeds\": [", o.scenario.c_str(),
                side == sideAxis ? "axis" : "allies", trialPlayerName(against), against == TrialPlayer::random ? "random" : "pass-only");
    for (size_t k = 0; k < seeds.size(); ++k) {
        const StrengthSeed& s = seeds[k];
        const GameSummary& g = s.game.summary;
        const TrialComputerCounts& c = s.game.computer[side];
        // The separator is printed before every entry but the first, which leaves no comma after
        // the last one.
        std::printf("%s{\"seed\": %u, \"ended\": %s, \"margin\": %d, \"baselineMargin\": %d, \"passMargin\": %d, "
                    "\"points\": %d, \"enemyPoints\": %d, \"unitsLost\": %d, \"stepsLost\": %d, \"unitsDestroyed\": %d, "
                    "\"stepsDestroyed\": %d, \"combats\": %u, \"emptyCombats\": %u, \"undefendedCombats\": %u, \"repeatedAttacks\": %u, "
                    "\"attackStepsLost\": %u, \"refused\": %d}",
                    k == 0 ? "" : ", ", s.seed, s.game.ended ? "true" : "false", s.margin, s.baselineMargin, s.passMargin,
                    trialPoints(g, side), trialPoints(g, enemy), trialUnitsLost(g, side), trialStepsLost(g, side), trialUnitsLost(g, enemy),
                    trialStepsLost(g, enemy), c.combats, c.emptyCombats, c.undefendedCombats, c.repeatedAttacks, c.attackStepsLost, s.game.refused);
    }
    // Closes the list of seeds, adds the totals and ends the line. Whether a game reached its end
    // is told per seed by "ended".
    std::printf("], \"sum\": {\"better\": %d, \"atLeast\": %d, \"margin\": %d, \"baselineMargin\": %d, \"unitsLost\": %d, "
                "\"stepsLost\": %d, \"unitsDestroyed\": %d, \"stepsDestroyed\": %d, \"combats\": %u, \"emptyCombats\": %u, "
                "\"undefendedCombats\": %u, \"repeatedAttacks\": %u, \"attackStepsLost\": %u, \"refused\": %d}}\n",
                sum.better, sum.atLeast, sum.margin, sum.baselineMargin, sum.unitsLost, sum.stepsLost, sum.unitsDestroyed,
                sum.stepsDestroyed, sum.combats, sum.emptyCombats, sum.undefendedCombats, sum.repeatedAttacks, sum.attackStepsLost, sum.refused);
}

} // namespace

int main(int argc, char** argv) {
    Options o;
    if (const int status = parseOptions(argc, argv, o); status >= 0) return status;

    // The scenario's source, read once and loaded afresh for every game.
    std::unique_ptr<GameFileStore> files;
    if (!o.armydata.empty()) {
#ifdef TAVIK_RUNNER_ARMYDATA
        // The store keeps its own type until the compiler has filled it, and is then moved into
        // the common pointer that the load function reads from.
        auto memory = std::make_unique<MemoryFileStore>();
        armydata::Diagnostics diagnostics;
        armydata::compileArmyData(o.armydata, *memory, diagnostics);
        // Errors are printed without ending the run; the probe game below finds out whether the
        // scenario can be loaded all the same.
        for (const std::string& e : diagnostics.errors) std::fprintf(stderr, "armydata: %s\n", e.c_str());
        files = std::move(memory);
#else
        std::fprintf(stderr, "tavik-strength: built without the army-data compiler; use the built data set (--data)\n");
        return 1;
#endif
    } else {
        const fs::path folder = o.dataFolder.empty() ? vorn::os::PathRoots::fromEnvironment().dataDir : fs::path(o.dataFolder);
        std::error_code ec;
        // Tested before anything is played, so that a wrong folder gives a message naming it and
        // status 1.
        if (!fs::is_regular_file(folder / "armydata" / "tavik.dat", ec)) {
            std::fprintf(stderr, "tavik-strength: no built data set in %s (no armydata/tavik.dat there); build the data set, or name "
                                 "it with --data or --armydata\n",
                         folder.string().c_str());
            return 1;
        }
        vorn::os::PathRoots roots;
        // The same folder serves as all three roots, so that files in the user's own folders
        // cannot change the measured games.
        roots.dataDir = folder;
        roots.userDir = folder;
        roots.configDir = folder;
        vorn::os::setPathResolver(std::make_shared<vorn::os::PathResolver>(roots));
        files = std::make_unique<EngineFileStore>();
    }
    TrialSetup setup;
    setup.lastTurn = o.lastTurn;
    // Called anew for every game, with a model that is already cleared. It refers to `files` and
    // `o` in main, so both must live as long as `setup` is in use.
    setup.load = [&](HeadlessMachine& machine, std::string& error) {
        GameModel& m = machine.model();
        // The name goes into the model before the load, as loadScenario has no parameter for it.
        // parseOptions has made sure that it is shorter than the field.
        std::strncpy(m.state.scenarioName, o.scenario.c_str(), sizeof(m.state.scenarioName) - 1);
        ScenarioLoadReport report;
        if (loadScenario(machine.dispatcher(), *files, ScenarioLoadOptions{}, &report) != scenarioLoaded) {
            error = report.error;
            return false;
        }
        return true;
    };
    // A first load says at once whether the scenario can be read.
    {
        // This plays a whole passing game, but only `loaded` and the error text are used. It keeps
        // an unreadable scenario, status 1, apart from games that did not end or had refusals,
        // status 3.
        const TrialGame probe = playTrialGame(setup, o.firstSeed, TrialPlayer::pass, TrialPlayer::pass);
        if (!probe.loaded) {
            std::fprintf(stderr, "scenario %s not loaded: %s\n", o.scenario.c_str(), probe.error.c_str());
            return 1;
        }
    }
    // Stays true while every measurement so far had no refused message and no unfinished game. One
    // bad pair turns it false for good, yet the remaining pairs are still played and printed.
    bool clean = true;
    for (const int side : o.sides) {
        for (const TrialPlayer against : o.against) {
            // With the defaults this runs for 2 sides and 3 opponents at 5 seeds each, which makes
            // 30 measured games besides their baselines.
            const std::vector<StrengthSeed> seeds = measureStrength(setup, side, against, o.firstSeed, o.seeds);
            const StrengthSum sum = sumStrength(seeds, side);
            clean = clean && sum.refused == 0 && sum.notEnded == 0;
            if (o.json) printJson(o, side, against, seeds);
            else printTable(o, side, against, seeds);
            // Output to a pipe or a file is usually held back in a buffer; flushing shows each
            // result as soon as it is ready, while the next measurement is still being played.
            std::fflush(stdout);
        }
    }
    return clean ? 0 : 3;
}
