// How much the computer does over whole games, and whether it plays better than doing nothing
// or playing at random: ten seeds per historical scenario with the computer on both sides, and
// the computer on one side against a pass-only and against a random player. The floors were set
// once from the first measurements (each about half of the lowest value seen), so that a
// computer that stops attacking or moving fails here. Whole games under the sanitizers take
// minutes: CTest runs these on their own, labelled slow.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <ostream>

#include <gtest/gtest.h>

#include "aiTestSupport.h"
#include "game/ai/computerAttacks.h"
#include "tools/runner/lib/strengthTrial.h"
#include "game/model/session/gameSession.h"
#include "game/harness/randomPlayer.h"

namespace tavik::test {
namespace {

enum class Player { computer, pass, random };

struct GameRecord {
    int forceTurns = 0;
    uint32_t moves = 0;
    uint32_t combats = 0;
    uint32_t repeatedAttacks = 0;     // combats at a hex one group had already fought at in its turn
    uint32_t alliedCombats = 0;
    uint32_t alliedCombatsLate = 0;   // in the second half of the game
    int placesChanged = 0;            // owner changes of places seen at the end of force turns
    int axisPlacesEarly = 0;          // places the Axis took from the Allies within the first third
    int lastTurn = 0;
    GameSummary summary;
};

// Plays a whole game of `scenario` with the given players; counts what the computer did.
GameRecord playGame(const char* scenario, uint32_t seed, Player axis, Player allies, int lastTurn = 0) {
    GameRecord rec;
    ComputerMachine a;
    if (!a.load(scenario)) return rec;
    a.installOpponent(seed);
    a.setControllers(axis == Player::computer, allies == Player::computer);
    if (lastTurn != 0) a.model->state.lastTurn = static_cast<int16_t>(lastTurn);
    rec.lastTurn = a.model->state.lastTurn;
    GameModel& m = *a.model;
    uint8_t ownerAtStart[cityCount] = {};
    uint8_t ownerSeen[cityCount] = {};
    for (int c = 1; c < cityCount; ++c) {
        const cityRecord& city = m.cities[c];
        if (!city.used() || !onGrid(city.hexX, city.hexY)) continue;
        ownerAtStart[c] = ownerSeen[c] = static_cast<uint8_t>(m.cell(city.hexX, city.hexY).owner());
    }
    auto inner = a.machine->sequence().hooks().doAI;
    a.machine->sequence().hooks().doAI = [&](GameModel& g, bool both) {
        const uint32_t before = a.opponent->attacks().stats().combats;
        inner(g, both);
        const uint32_t made = a.opponent->attacks().stats().combats - before;
        ++rec.forceTurns;
        if (g.state.sideToMove == sideAllied) {
            rec.alliedCombats += made;
            if (2 * g.state.turn > rec.lastTurn) rec.alliedCombatsLate += made;
        }
        for (int c = 1; c < cityCount; ++c) {
            if (ownerAtStart[c] == 0) continue;
            const cityRecord& city = g.cities[c];
            const auto now = static_cast<uint8_t>(g.cell(city.hexX, city.hexY).owner());
            if (now != ownerSeen[c]) {
                ++rec.placesChanged;
                ownerSeen[c] = now;
                if (now == sideAxis && ownerAtStart[c] == sideAllied && 3 * g.state.turn <= rec.lastTurn) ++rec.axisPlacesEarly;
            }
        }
    };
    std::unique_ptr<RandomPlayer> random;
    if (axis == Player::random || allies == Player::random) {
        random = std::make_unique<RandomPlayer>(a.machine->dispatcher(), a.machine->moves(), seed * 31u + 7u);
    }
    a.machine->startNewGame();
    for (int guard = 0; guard < 20000; ++guard) {
        a.machine->runQueuedCommands();
        if (a.machine->gameOver()) break;
        if (a.machine->turnScreenShown()) {
            a.machine->turnScreenKey();
        } else if (a.machine->phaseRunning()) {
            const Player p = m.state.sideToMove == sideAxis ? axis : allies;
            if (a.machine->sequence().sideToMoveIsComputer()) {
                a.machine->sequence().hooks().doAI(m, a.machine->sequence().bothComputer());
            } else if (p == Player::random) {
                for (int k = 0; k < 40 && random->act() != RandomPlayer::none; ++k) {
                }
                if (a.machine->moves().undoAvailable()) a.machine->moves().sendMoveCommit(0);
                a.machine->moves().clearSelection(false);
            }
            a.machine->passTurn();
        } else {
            break;
        }
    }
    EXPECT_TRUE(a.machine->gameOver()) << scenario << " seed " << seed;
    EXPECT_EQ(a.refusals, 0) << scenario << " seed " << seed;
    rec.moves = a.opponent->stats().moves;
    rec.combats = a.opponent->attacks().stats().combats;
    rec.repeatedAttacks = a.opponent->attacks().stats().repeatedAttacks;
    rec.summary = summarizeGame(a.machine->session());
    return rec;
}

struct Floors {
    const char* scenario;
    int lastTurn;                 // 0: the scenario's own
    uint32_t firstSeed;           // five seeds from here: each half of the ten runs on its own
    double movesPerForceTurn;
    uint32_t combatsPerGame;
    int placesChanged;
    int axisPlacesEarlySeeds;     // of the five, seeds in which the Axis takes a place within the first third
    int alliedLateSeeds;          // of the five, seeds in which the Allies attack in the second half
};

void PrintTo(const Floors& f, std::ostream* os) { *os << f.scenario << " seeds " << f.firstSeed << "-" << f.firstSeed + 4; }

class ComputerActivity : public ::testing::TestWithParam<Floors> {};

TEST_P(ComputerActivity, FiveSeedsWithTheComputerOnBothSides) {
    const Floors f = GetParam();
    int axisEarly = 0;
    int alliedLate = 0;
    for (uint32_t seed = f.firstSeed; seed < f.firstSeed + 5; ++seed) {
        const GameRecord r = playGame(f.scenario, seed, Player::computer, Player::computer, f.lastTurn);
        ASSERT_GT(r.forceTurns, 0);
        const double perTurn = static_cast<double>(r.moves) / r.forceTurns;
        std::printf("%s seed %u: %.1f moves a force turn, %u combats (Allied %u, late %u), %d places changed hands, "
                    "Axis places in the first third %d, points Allied %d Axis %d\n",
                    f.scenario, seed, perTurn, r.combats, r.alliedCombats, r.alliedCombatsLate, r.placesChanged, r.axisPlacesEarly,
                    r.summary.alliedPoints, r.summary.axisPoints);
        EXPECT_GE(perTurn, f.movesPerForceTurn) << "seed " << seed;
        EXPECT_GE(r.combats, f.combatsPerGame) << "seed " << seed;
        EXPECT_GE(r.placesChanged, f.placesChanged) << "seed " << seed;
        EXPECT_EQ(r.repeatedAttacks, 0u) << "seed " << seed;
        axisEarly += r.axisPlacesEarly > 0 ? 1 : 0;
        alliedLate += r.alliedCombatsLate > 0 ? 1 : 0;
    }
    EXPECT_GE(axisEarly, f.axisPlacesEarlySeeds);
    EXPECT_GE(alliedLate, f.alliedLateSeeds);
}

// The campaign is played for its first 12 turns: ten whole campaigns take too long under the
// sanitizers (data.play_campaign_computer plays it whole). Floors: about half the lowest value
// over the ten seeds, measured once both sides had their plans and the advance (lowest seen:
// bastogne 18.3 moves a force turn, 101 combats, 17 places; north 38.0, 69, 18; campaign 62.2,
// 197, 45; every seed with Axis places early and Allied attacks late); the north's combat floor
// stays at the 36 of the earlier, thinner measurements.
INSTANTIATE_TEST_SUITE_P(DISABLED_Scenarios, ComputerActivity,
                         ::testing::Values(Floors{"bastogne", 0, 1, 9, 50, 9, 4, 4}, Floors{"bastogne", 0, 6, 9, 50, 9, 4, 4},
                                           Floors{"north", 0, 1, 19, 36, 9, 4, 4}, Floors{"north", 0, 6, 19, 36, 9, 4, 4},
                                           Floors{"campaign", 12, 1, 31, 98, 22, 4, 4}, Floors{"campaign", 12, 6, 31, 98, 22, 4, 4}),
                         [](const ::testing::TestParamInfo<Floors>& param) {
                             return std::string(param.param.scenario) + "_" + std::to_string(param.param.firstSeed);
                         });

// ---- strength -------------------------------------------------------------------------------

// The trials of tavik-strength (tools/runner/lib/strengthTrial.h) on the historical scenarios.
TrialSetup historicalTrial(const char* scenario, int lastTurn) {
    TrialSetup setup;
    setup.lastTurn = lastTurn;
    setup.load = [scenario](HeadlessMachine& machine, std::string& error) {
        GameModel& m = machine.model();
        std::memcpy(m.state.scenarioName, scenario, std::min(std::strlen(scenario), sizeof(m.state.scenarioName) - 1));
        ScenarioLoadReport report;
        if (loadScenario(machine.dispatcher(), historicalArmyData(), ScenarioLoadOptions{}, &report) != scenarioLoaded) {
            error = report.error;
            return false;
        }
        return true;
    };
    return setup;
}

struct StrengthCase {
    const char* scenario;
    int lastTurn;        // 0: the scenario's own
    uint32_t firstSeed;  // five seeds from here: each half of the ten runs on its own
    bool axisWinsAgainstPass = false;   // the Axis ends ahead (margin above 0), not only above passing
};

void PrintTo(const StrengthCase& c, std::ostream* os) { *os << c.scenario << " seeds " << c.firstSeed << "-" << c.firstSeed + 4; }

class ComputerStrength : public ::testing::TestWithParam<StrengthCase> {};

void printSeed(const char* what, const StrengthSeed& s, int side) {
    const int enemy = side == sideAxis ? sideAllied : sideAxis;
    const TrialComputerCounts& c = s.game.computer[side];
    std::printf("  %s seed %u: margin %d (baseline %d, passing %d); lost %d units %d steps, destroyed %d units %d steps; "
                "%u combats, %u at empty hexes (%u undefended), %u repeated\n",
                what, s.seed, s.margin, s.baselineMargin, s.passMargin, trialUnitsLost(s.game.summary, side),
                trialStepsLost(s.game.summary, side), trialUnitsLost(s.game.summary, enemy), trialStepsLost(s.game.summary, enemy),
                c.combats, c.emptyCombats, c.undefendedCombats, c.repeatedAttacks);
}

// The computer on each side against a pass-only player and against the random player, each
// beside its baseline of the same seed (both sides passing; the random player in the
// computer's seat; both baselines serve both sides). The Axis, whose task is to take places,
// beats the margin of passing; the Allies, who hold most places from the start, at least match
// it. Against the random player the computer's margin is better than the random player's in
// the same seat; the Allies, whom a random Axis that moves only as the rules allow may never
// reach in a short scenario, at least match it in a seed and beat it over the five together. Neither bleeds: units lost at most 1.5 times the enemy units destroyed, over
// its pass-only and random games. No group attacks one hex twice in its turn. Each half of the
// ten seeds needs 4 of its 5, which makes 8 of 10 (a little stricter). In Race for Bastogne the
// Axis must also end ahead of a side that only passes: a person pressing End Turn loses.
TEST_P(ComputerStrength, BeatsPassingAndPlayingAtRandomWithoutBleeding) {
    const StrengthCase c = GetParam();
    const TrialSetup setup = historicalTrial(c.scenario, c.lastTurn);
    struct Tally {
        int passWins = 0;
        int passVictories = 0;
        int randomWins = 0;
        int randomMargin = 0;
        int randomBaseline = 0;
        int lost = 0;
        int destroyed = 0;
    } tally[3];
    for (uint32_t seed = c.firstSeed; seed < c.firstSeed + 5; ++seed) {
        const TrialGame passing = playTrialGame(setup, seed, TrialPlayer::pass, TrialPlayer::pass);
        ASSERT_TRUE(passing.loaded) << passing.error;
        const TrialGame random = playTrialGame(setup, seed, TrialPlayer::random, TrialPlayer::random);
        for (const int side : {sideAxis, sideAllied}) {
            const char* who = side == sideAxis ? "Axis" : "Allies";
            const int enemy = side == sideAxis ? sideAllied : sideAxis;
            Tally& t = tally[side];
            for (const TrialPlayer against : {TrialPlayer::pass, TrialPlayer::random}) {
                const bool pass = against == TrialPlayer::pass;
                const StrengthSeed s = measureSeed(setup, side, against, seed, &passing, pass ? nullptr : &random);
                std::printf("%s %s", c.scenario, who);
                printSeed(pass ? "against pass-only" : "against random   ", s, side);
                EXPECT_TRUE(s.game.ended) << who << " seed " << seed;
                EXPECT_EQ(s.game.refused, 0) << who << " seed " << seed;
                EXPECT_EQ(s.game.computer[side].repeatedAttacks, 0u) << who << " seed " << seed;
                if (pass) {
                    t.passWins += (side == sideAxis ? s.better : s.atLeast) ? 1 : 0;
                    if (s.margin > 0) ++t.passVictories;
                } else {
                    t.randomWins += (side == sideAxis ? s.better : s.atLeast) ? 1 : 0;
                    t.randomMargin += s.margin;
                    t.randomBaseline += s.baselineMargin;
                }
                t.lost += trialUnitsLost(s.game.summary, side);
                t.destroyed += trialUnitsLost(s.game.summary, enemy);
            }
        }
    }
    for (const int side : {sideAxis, sideAllied}) {
        const char* who = side == sideAxis ? "Axis" : "Allies";
        const Tally& t = tally[side];
        std::printf("%s %s: %s passing in %d of 5, better than random in %d of 5; lost %d units, destroyed %d\n", c.scenario,
                    who, side == sideAxis ? "beats" : "matches", t.passWins, t.randomWins, t.lost, t.destroyed);
        EXPECT_GE(t.passWins, 4) << who;
        if (side == sideAxis && c.axisWinsAgainstPass) {
            EXPECT_GE(t.passVictories, 4) << who << " ended ahead of a side that only passes in " << t.passVictories << " of 5";
        }
        EXPECT_GE(t.randomWins, 4) << who;
        EXPECT_GT(t.randomMargin, t.randomBaseline) << who << ": the five games against the random player together";
        EXPECT_LE(2 * t.lost, 3 * t.destroyed) << who << ": units lost " << t.lost << ", enemy units destroyed " << t.destroyed;
    }
}

// The campaign is played for its first 12 turns, as in the activity test: longer games ten
// times over would take too long under the sanitizers.
INSTANTIATE_TEST_SUITE_P(DISABLED_Scenarios, ComputerStrength,
                         ::testing::Values(StrengthCase{"bastogne", 0, 1, true}, StrengthCase{"bastogne", 0, 6, true}, StrengthCase{"north", 0, 1},
                                           StrengthCase{"north", 0, 6}, StrengthCase{"campaign", 12, 1}, StrengthCase{"campaign", 12, 6}),
                         [](const ::testing::TestParamInfo<StrengthCase>& param) {
                             return std::string(param.param.scenario) + "_" + std::to_string(param.param.firstSeed);
                         });

} // namespace
} // namespace tavik::test
