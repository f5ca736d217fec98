// tavik-runner: plays a game headless through game messages only, with scripted players
// (pass-only for now), prints one line per phase start with the state hash, so that a run
// can be compared with an earlier one or with another machine, and reports the game at its
// end: the winner, victory points, losses, the history, withdrawals and released divisions.
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

#include "game/ai/computerAttacks.h"
#include "game/ai/computerOpponent.h"
#include "game/harness/GameMsgBus.h"
#include "game/model/records/fileBytes.h"
#include "game/harness/fixtureModel.h"
#include "game/harness/headlessPlay.h"
#include "game/model/files/scenarioFiles.h"
#include "game/model/messages/stateHash.h"
#include "platform/os/pathResolver.h"
#ifdef TAVIK_RUNNER_ARMYDATA
#include "tools/armydata/lib/armyCompiler.h"
#endif

using namespace tavik;
namespace fs = std::filesystem;

namespace {

// The limits in this text, such as 1-70 for turns, are written out by hand, and so are those in
// the messages of parseOptions, while the checks use maxTurns. A change of that constant, of a
// default in Options or of an exit status in main has to be carried over here as well.
const char* const helpText =
    "tavik-runner: plays a Tavik game headless to its end and reports it.\n"
    "\n"
    "usage: tavik-runner [--scenario <name>] [options]\n"
    "\n"
    "  --scenario <name>     the scenario to play: campaign, north, bastogne, or any other\n"
    "                        .scn of the data set; without it the runner plays its small\n"
    "                        built-in fixture\n"
    "  --data <folder>       the built data set (a folder holding armydata/); default: the\n"
    "                        game's own data folder ($TAVIK_DATA_DIR, else the build's gamedata\n"
    "                        folder found beside or above this program)\n"
    "  --armydata <folder>   compile the scenario from army-data sources (data/armydata)\n"
    "                        instead of reading the built data set\n"
    "  --computer [axis|allies|both|british]\n"
    "                        the computer opponent plays that side (both without a value);\n"
    "                        british: the option \"Computer plays British\" of a solo game,\n"
    "                        the computer takes the British force of the Allied people;\n"
    "                        default: both sides are people who pass\n"
    "  --seed <n>            seeds the computer's choices and the rules' dice (default 1)\n"
    "  --last-turn <1-70>    end the game after this turn\n"
    "  --first-active <force 1-3>:<turn 0-70>\n"
    "                        the first turn a force (1 U.S., 2 British, 3 Axis) moves\n"
    "  --max-phases <n>      stop after n phase starts when the game has not ended\n"
    "  --json                print only the report, as one JSON object\n"
    "  -h, --help            this text\n"
    "\n"
    "Exit status: 0 the game ended, 1 the scenario could not be read, 2 a wrong option,\n"
    "3 the game stopped before its end.\n";

const char* forceName(int force) {
    switch (force) {
    case forceUS: return "U.S.";
    case forceBritish: return "British";
    case forceAxis: return "Axis";
    default: return "?";
    }
}

// A value that is neither side comes out as "none", which is how both reports show a game whose
// summary names no side as winner.
const char* sideName(int side) { return side == sideAllied ? "Allied" : side == sideAxis ? "Axis" : "none"; }

// Takes a whole decimal number or nothing: strtol leaves `end` at the first character it could not
// use, so "12x" fails because `end` stops at the x, and an empty text fails because `end` has not
// moved. `out` is written on success alone, so a failed parse leaves the caller's default in
// place.
bool parseInt(const char* text, int low, int high, int& out) {
    char* end = nullptr;
    const long v = std::strtol(text, &end, 10);
    if (end == text || *end != '\0' || v < low || v > high) return false;
    out = static_cast<int>(v);
    return true;
}

// Returns the exit status for a wrong option, so that a caller can report and leave in one
// statement. The text goes to stderr and keeps stdout free for the report.
int usage(const char* why) {
    std::fprintf(stderr, "tavik-runner: %s\n(tavik-runner --help lists the options)\n", why);
    return 2;
}

// Scenario names become file names: letters, digits, '_', '-' and '.' only.
bool safeScenarioName(const std::string& name, size_t fieldSize) {
    // The name must be shorter than the field so that a byte is left for the closing zero: a field
    // of 16 bytes takes 15 characters at most. The length handed to isSafeFileName counts that
    // zero too, hence the + 1.
    return !name.empty() && name.size() < fieldSize &&
           isSafeFileName(reinterpret_cast<const uint8_t*>(name.c_str()), static_cast<int>(name.size() + 1));
}

// What the command line asked for, with the values that hold when an option is absent. main
// applies the game settings after the scenario is loaded, so that they override what the scenario
// brought.
struct Options {
    std::string armydata;
    std::string dataFolder;
    std::string scenario;
    bool computerAxis = false;
    bool computerAllies = false;
    bool computerBritish = false;
    uint32_t seed = 1;
    bool json = false;
    // 0 means not given and leaves the scenario's own last turn; the option itself accepts nothing
    // below 1, so the two cannot be confused.
    int lastTurn = 0;
    // Three phase starts for each turn, one per force, and three more as a margin: with 70 turns
    // that is 213. It bounds the loop in main should a game not reach its end.
    int maxPhases = 3 * maxTurns + 3;
    // Indexed by force number 1 to 3, with element 0 unused. Not given is -1 here because turn 0
    // is a value the option accepts.
    int firstActive[4] = {-1, -1, -1, -1};
};

// Answers -1 to go on, else the exit status.
int parseOptions(int argc, char** argv, Options& o) {
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "-h" || arg == "--help") {
            // Help ends the parsing at once with status 0, so options after it are not looked at;
            // a wrong option before it has already ended the run with status 2.
            std::fputs(helpText, stdout);
            return 0;
        }
        if (arg == "--json") {
            o.json = true;
            continue;
        }
        if (arg == "--computer") {
            // The side is optional: "--computer" alone is both.
            const std::string side = i + 1 < argc ? argv[i + 1] : "";
            // This sets a flag of its own and leaves computerAllies alone: the British choice
            // becomes a game option in main, while the other words choose the controller of a
            // whole side.
            if (side == "british") {
                ++i;
                o.computerBritish = true;
                continue;
            }
            // The next argument is consumed only when it is one of the known words. In "--computer
            // --json" the word is not a side, so i stays where it is, both sides go to the
            // computer and the loop reads --json next.
            const bool named = side == "axis" || side == "allies" || side == "both";
            if (named) ++i;
            // Each line adds to what is already set, so "--computer axis --computer allies" ends
            // with both. For "axis" alone, the first line gives true because the word is not
            // "allies", and the second keeps its old value.
            o.computerAxis = o.computerAxis || !named || side != "allies";
            o.computerAllies = o.computerAllies || !named || side != "axis";
            continue;
        }
        const bool takesValue = arg == "--armydata" || arg == "--data" || arg == "--scenario" || arg == "--last-turn" ||
                                arg == "--max-phases" || arg == "--first-active" || arg == "--seed";
        if (!takesValue) return usage(("unknown option " + arg).c_str());
        if (i + 1 >= argc) return usage((arg + " needs a value").c_str());
        // The next argument is taken as the value whatever it looks like, even if it begins with
        // dashes. The ++i also keeps the loop from reading it as an option.
        const char* value = argv[++i];
        if (arg == "--armydata") {
            o.armydata = value;
        } else if (arg == "--data") {
            o.dataFolder = value;
        } else if (arg == "--scenario") {
            o.scenario = value;
        } else if (arg == "--seed") {
            // parseInt fills an int, so the seed is read into one first; the range starts at 0,
            // and the cast to unsigned therefore keeps the value.
            int seed = 0;
            if (!parseInt(value, 0, 2147483647, seed)) return usage("--seed takes 0-2147483647");
            o.seed = static_cast<uint32_t>(seed);
        } else if (arg == "--last-turn") {
            if (!parseInt(value, 1, maxTurns, o.lastTurn)) return usage("--last-turn takes 1-70");
        } else if (arg == "--max-phases") {
            if (!parseInt(value, 1, 100000, o.maxPhases)) return usage("--max-phases takes 1-100000");
        } else {
            const char* colon = std::strchr(value, ':');
            int force = 0;
            int turn = 0;
            // The part before the colon is copied into a string of its own because parseInt
            // demands that the number reach the end of its text. "2:14" gives force 2 and turn 14,
            // while "2:" fails on the empty turn. The range 1-3 also keeps the index into
            // firstActive within the array.
            if (colon == nullptr || !parseInt(std::string(value, colon).c_str(), 1, 3, force) || !parseInt(colon + 1, 0, maxTurns, turn)) {
                return usage("--first-active takes <force 1-3>:<turn 0-70>");
            }
            o.firstActive[force] = turn;
        }
    }
    // These checks wait until the loop is over because the options may come in any order.
    if (!o.armydata.empty() && !o.dataFolder.empty()) return usage("--armydata and --data name two sources: give one");
    // Without a scenario main plays the built-in fixture and reads no data, so a named source
    // would be silently ignored.
    if ((!o.armydata.empty() || !o.dataFolder.empty()) && o.scenario.empty()) return usage("name the scenario with --scenario");
    return -1;
}

// The built data set: the named folder, else the game's own data folder.
bool readBuiltScenario(const Options& o, HeadlessMachine& machine, std::string& error) {
    fs::path folder = o.dataFolder.empty() ? vorn::os::PathRoots::fromEnvironment().dataDir : fs::path(o.dataFolder);
    std::error_code ec;
    // The error_code form of the test does not throw: a missing folder and one that cannot be read
    // both count as no data set. Testing before the load lets the message name the folder that was
    // tried.
    if (!fs::is_regular_file(folder / "armydata" / "tavik.dat", ec)) {
        error = "no built data set in " + folder.string() + " (no armydata/tavik.dat there); build the data set, or name it with --data";
        return false;
    }
    // The game's own file layer reads it, through a resolver over that folder alone.
    vorn::os::PathRoots roots;
    // All three roots point at the same folder, so that a file cannot be picked up from the user's
    // own folders and change the game being played. The resolver has to be set before loadScenario
    // reads through the store.
    roots.dataDir = folder;
    roots.userDir = folder;
    roots.configDir = folder;
    vorn::os::setPathResolver(std::make_shared<vorn::os::PathResolver>(roots));
    EngineFileStore files;
    ScenarioLoadReport report;
    if (loadScenario(machine.dispatcher(), files, ScenarioLoadOptions{}, &report) != scenarioLoaded) {
        error = report.error;
        return false;
    }
    // Warnings do not stop the load, and they go to stderr so that the output of --json stays a
    // single object.
    for (const std::string& w : report.warnings) std::fprintf(stderr, "scenario warning: %s\n", w.c_str());
    return true;
}

// The counterpart of readBuiltScenario for --armydata, with the same contract: true with the model
// filled, or false with `error` set. A build without the compiler still has the function, so main
// needs no conditional code and such a run ends with status 1.
bool compileAndReadScenario(const Options& o, HeadlessMachine& machine, std::string& error) {
#ifdef TAVIK_RUNNER_ARMYDATA
    MemoryFileStore files;
    armydata::Diagnostics diagnostics;
    armydata::compileArmyData(o.armydata, files, diagnostics);
    // Compiler errors are printed but do not end the function; whether the run goes on is decided
    // by loadScenario, which reads from the store the compiler has just filled.
    for (const std::string& e : diagnostics.errors) std::fprintf(stderr, "armydata: %s\n", e.c_str());
    ScenarioLoadReport report;
    if (loadScenario(machine.dispatcher(), files, ScenarioLoadOptions{}, &report) != scenarioLoaded) {
        error = report.error;
        return false;
    }
    for (const std::string& w : report.warnings) std::fprintf(stderr, "scenario warning: %s\n", w.c_str());
    return true;
#else
    (void)o;
    (void)machine;
    error = "this runner was built without the army-data compiler; use the built data set (--data)";
    return false;
#endif
}

void printReport(const GameSummary& s) {
    std::printf("winner: %s\n", sideName(s.winner));
    std::printf("victory points: Allied %d (cities %d), Axis %d (cities %d)\n", s.alliedPoints, s.alliedCityPoints, s.axisPoints,
                s.axisCityPoints);
    std::printf("losses: Allied %d units, %d steps, %d supply units; Axis %d units, %d steps, %d supply units\n", s.alliedUnitsLost,
                s.alliedStepsLost, s.alliedSupplyLost, s.axisUnitsLost, s.axisStepsLost, s.axisSupplyLost);
    std::printf("history: %d entries, %d combat sites\n", s.historyEntries, s.combatSites);
    std::printf("withdrawals: %d units withdrawn\n", s.counts.withdrawalsMade);
    std::printf("held-back divisions released: %d\n", s.counts.divisionsReleased);
}

// What the computer opponent did over the game, and the places each side kept and lost.
struct ComputerReport {
    ComputerOpponentStats stats;
    AttackStats attacks;
    int refused = 0;
    int held[2] = {0, 0};   // Allied, Axis: places still held at the end
    int lost[2] = {0, 0};
};

void printComputerReport(const ComputerReport& c) {
    const ComputerOpponentStats& s = c.stats;
    std::printf("computer: %u force turns, %u moves (%u holding, %u to places, %u to supply, %u artillery, %u supply units, "
                "%u engineers), %u bridge repairs\n",
                s.forceTurns, s.moves, s.holdMoves, s.cityMoves, s.resupplyMoves, s.artilleryMoves, s.supplyUnitMoves,
                s.engineerMoves, s.bridgeRepairs);
    std::printf("computer allotments: %u replacement steps, %u supply actions; markers: %u Greif, %u air\n", s.replacements,
                s.supplyActions, s.greifMarkers, s.airMarkers);
    const AttackStats& k = c.attacks;
    std::printf("computer attacks: %u planned, %u combats (%u in the sweep), %u given up; %u approach moves, "
                "%u artillery moves\n",
                k.planned, k.combats, k.sweepCombats, k.givenUp, k.approachMoves, k.artilleryMoves);
    std::printf("places: Allied held %d, lost %d; Axis held %d, lost %d\n", c.held[0], c.lost[0], c.held[1], c.lost[1]);
    std::printf("refused messages: %d\n", c.refused);
}

// The object is printed in two calls: the first leaves it open after a comma, and the second adds
// the computer's figures and closes it, so neither is valid JSON alone. The hash is a string of 16
// hex digits because many JSON readers keep numbers as doubles and would round a 64-bit value.
void printJson(const GameSummary& s, const char* scenario, bool ended, int phases, int computerTurns, uint64_t hash,
               const ComputerReport& c) {
    // The scenario name passed safeScenarioName (or is the fixture's own), so it needs no escapes.
    std::printf("{\"scenario\": \"%s\", \"result\": \"%s\", \"turn\": %d, \"lastTurn\": %d, \"phases\": %d, "
                "\"computerForceTurns\": %d, \"hash\": \"%016" PRIx64 "\", \"winner\": \"%s\", "
                "\"victoryPoints\": {\"allied\": %d, \"axis\": %d}, \"cityPoints\": {\"allied\": %d, \"axis\": %d}, "
                "\"losses\": {\"allied\": {\"units\": %d, \"steps\": %d, \"supplyUnits\": %d}, "
                "\"axis\": {\"units\": %d, \"steps\": %d, \"supplyUnits\": %d}}, "
                "\"historyEntries\": %d, \"combatSites\": %d, \"withdrawals\": %d, \"divisionsReleased\": %d, ",
                scenario, ended ? "game over" : "stopped", s.turn, s.lastTurn, phases, computerTurns, hash, sideName(s.winner),
                s.alliedPoints, s.axisPoints, s.alliedCityPoints, s.axisCityPoints, s.alliedUnitsLost, s.alliedStepsLost,
                s.alliedSupplyLost, s.axisUnitsLost, s.axisStepsLost, s.axisSupplyLost, s.historyEntries, s.combatSites,
                s.counts.withdrawalsMade, s.counts.divisionsReleased);
    const ComputerOpponentStats& a = c.stats;
    std::printf("\"refused\": %d, \"computer\": {\"moves\": %u, \"holdMoves\": %u, \"cityMoves\": %u, \"resupplyMoves\": %u, "
                "\"artilleryMoves\": %u, \"supplyUnitMoves\": %u, \"engineerMoves\": %u, \"bridgeRepairs\": %u, "
                "\"replacements\": %u, \"supplyActions\": %u, \"greifMarkers\": %u, \"airMarkers\": %u, "
                "\"attacksPlanned\": %u, \"combats\": %u, \"sweepCombats\": %u, \"attacksGivenUp\": %u}, "
                "\"places\": {\"allied\": {\"held\": %d, \"lost\": %d}, \"axis\": {\"held\": %d, \"lost\": %d}}}\n",
                c.refused, a.moves, a.holdMoves, a.cityMoves, a.resupplyMoves, a.artilleryMoves, a.supplyUnitMoves, a.engineerMoves,
                a.bridgeRepairs, a.replacements, a.supplyActions, a.greifMarkers, a.airMarkers, c.attacks.planned,
                c.attacks.combats, c.attacks.sweepCombats, c.attacks.givenUp, c.held[0], c.lost[0], c.held[1],
                c.lost[1]);
}

} // namespace

int main(int argc, char** argv) {
    Options o;
    // Any status from 0 up ends the program here, including 0 after the help text; -1 alone goes
    // on.
    if (const int status = parseOptions(argc, argv, o); status >= 0) return status;

    auto model = std::make_unique<GameModel>();
    // The fixture is what gets played when no scenario is named; otherwise the model is cleared
    // again below before the load.
    buildFixtureModel(*model);
    HeadlessMachine machine(*model);
    // This hook serves while the scenario loads. It is replaced further down by one that also
    // counts refusals, so what is logged during the load does not enter that count.
    machine.dispatcher().hooks().log = [](int level, const char* text) {
        if (level == 0) std::fprintf(stderr, "log: %s\n", text);
    };
    machine.dispatcher().hooks().warning = [](const char* text) { std::fprintf(stderr, "warning: %s\n", text); };
    SoloMsgPort solo;
    machine.dispatcher().setPort(&solo);

    if (!o.scenario.empty()) {
        if (!safeScenarioName(o.scenario, sizeof(model->state.scenarioName))) return usage("a scenario name is letters, digits, '_', '-' and '.'");
        model->clear();
        // loadScenario is not passed a name, so the model has to carry it. It is written after the
        // clear and before the load.
        std::strncpy(model->state.scenarioName, o.scenario.c_str(), sizeof(model->state.scenarioName) - 1);
        std::string error;
        const bool read = o.armydata.empty() ? readBuiltScenario(o, machine, error) : compileAndReadScenario(o, machine, error);
        if (!read) {
            std::fprintf(stderr, "scenario %s not loaded: %s\n", o.scenario.c_str(), error.c_str());
            return 1;
        }
    }
    // Both controllers are set whatever the loaded scenario holds, so a side not given to the
    // computer is a human one, whose turns the loop below passes.
    model->state.allied.controller = o.computerAllies ? controllerComputer : controllerHuman;
    model->state.axis.controller = o.computerAxis ? controllerComputer : controllerHuman;
    // The options of the machine, as the program's options file gives them to its game.
    model->options = defaultGameOptions;
    model->options.computerBritish = o.computerBritish ? 1 : 0;
    // The computer opponent plays through the same turn-sequence hook as in the program.
    vorn::Dice ruleDice;
    // The computer gets dice apart from those of the rules, so that its choices do not use up the
    // rolls of the rules' dice. Both start from the one --seed value, which reaches the computer
    // through the host.
    vorn::Dice computerDice;
    ruleDice.setSeed(o.seed);
    model->dice = &ruleDice;
    int refused = 0;
    machine.dispatcher().hooks().log = [&refused](int level, const char* text) {
        // Refusals are recognised by the word "refused" in the log text, so rewording those log
        // messages would change the count. Lines of every level are counted, though only level 0
        // is printed.
        if (std::strstr(text, "refused") != nullptr) ++refused;
        if (level == 0) std::fprintf(stderr, "log: %s\n", text);
    };
    ComputerOpponentHost host;
    host.dispatcher = &machine.dispatcher();
    host.moves = &machine.moves();
    host.dice = &computerDice;
    host.seed = o.seed;
    // Installed before the game starts, so that the hook is there for the first phase. The
    // returned pointer is kept because the statistics are read from it once the game is over.
    const std::shared_ptr<ComputerOpponent> opponent = installComputerOpponent(machine.sequence(), host);
    // The owner of each place before the first move, to compare with at the end. An entry stays 0
    // for an unused record or one off the grid; the grid test must come before the cell is read.
    int heldAtStart[cityCount] = {};
    for (int c = 1; c < cityCount; ++c) {
        const cityRecord& city = model->cities[c];
        if (city.used() && onGrid(city.hexX, city.hexY)) heldAtStart[c] = static_cast<int>(model->cell(city.hexX, city.hexY).owner());
    }
    if (o.lastTurn != 0) model->state.lastTurn = static_cast<int16_t>(o.lastTurn);
    // Like the last turn above, these are written after the load, which might otherwise replace
    // them, and before startNewGame, so that they hold from the first turn.
    for (int f = 1; f <= 3; ++f) {
        if (o.firstActive[f] >= 0) model->state.firstActiveTurn[f] = static_cast<int16_t>(o.firstActive[f]);
    }

    // strnlen stops at the end of the field, so a name that fills it without a closing zero is
    // still read within bounds.
    const std::string scenarioName(model->state.scenarioName, strnlen(model->state.scenarioName, sizeof(model->state.scenarioName)));
    if (!o.json) {
        std::printf("scenario %s, %d turns\n", scenarioName.c_str(), model->state.lastTurn);
        // Set before startNewGame so that the first phase gets its line too. With --json it is
        // left unset, as these lines would spoil the output.
        machine.onPhaseStart = [](int turn, int force, uint64_t hash) {
            std::printf("turn %2d %-8s hash %016" PRIx64 "\n", turn, forceName(force), hash);
        };
    }
    machine.startNewGame();
    machine.runQueuedCommands();
    // Each round takes one step, either leaving the turn screen or passing the turn, and then runs
    // the commands that step queued. When neither is possible the loop breaks, as it could make no
    // progress. The limit counts starts: with --max-phases 3 it ends once the third phase has
    // begun, without passing it.
    while (!machine.gameOver() && machine.phasesStarted() < o.maxPhases) {
        if (machine.turnScreenShown()) machine.turnScreenKey();
        else if (machine.phaseRunning()) machine.passTurn();
        else break;
        machine.runQueuedCommands();
    }
    const bool ended = machine.gameOver();
    ComputerReport computer;
    computer.stats = opponent->stats();
    computer.attacks = opponent->attacks().stats();
    computer.refused = refused + static_cast<int>(machine.dispatcher().refusedCount());
    for (int c = 1; c < cityCount; ++c) {
        const cityRecord& city = model->cities[c];
        // A place nobody owned at the start counts for neither side, even if it was taken later.
        // The skip also covers places off the grid, so the cell below can be read without another
        // test.
        if (heldAtStart[c] == 0) continue;
        const int now = static_cast<int>(model->cell(city.hexX, city.hexY).owner());
        // The place is booked to the side that owned it at the start. One that began Axis and ends
        // Allied adds 1 to lost[1] and nothing to held[0], so held and lost together make up what
        // a side began with.
        const int k = heldAtStart[c] == sideAxis ? 1 : 0;
        if (now == heldAtStart[c]) ++computer.held[k];
        else ++computer.lost[k];
    }
    const uint64_t hash = sharedStateHash(*model);
    const GameSummary summary = summarizeGame(machine.session());
    if (o.json) {
        printJson(summary, scenarioName.c_str(), ended, machine.phasesStarted(), static_cast<int>(computer.stats.forceTurns), hash, computer);
    } else {
        if (ended) std::printf("game over after turn %d, hash %016" PRIx64 "\n", model->state.lastTurn, hash);
        else std::printf("stopped after %d phases, hash %016" PRIx64 "\n", machine.phasesStarted(), hash);
        printReport(summary);
        printComputerReport(computer);
    }
    // A game cut off by --max-phases or stuck without a next step still prints its report, and the
    // status alone tells a script that the figures are not final.
    return ended ? 0 : 3;
}
