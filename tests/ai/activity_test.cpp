// How much the computer does over whole games, and whether it plays better than doing nothing
// or playing at random: ten seeds per historical scenario with the computer on both sides, and
// the computer on one side against a pass-only and against a random player. The floors were set
// once from the first measurements (each about half of the lowest value seen), so that a
// computer that stops attacking or moving fails here. Whole games under the sanitizers take
// minutes: CTest runs these on their own, labelled slow.
#include <algorithm>
#include <cstdio>
#include <memory>
#include <ostream>

#include <gtest/gtest.h>

#include "aiTestSupport.h"
#include "game/ai/computerAttacks.h"
#include "game/model/gameSession.h"
#include "game/model/randomPlayer.h"

namespace tavik::test {
namespace {

enum class Player { computer, pass, random };

struct GameRecord {
    int forceTurns = 0;
    uint32_t moves = 0;
    uint32_t combats = 0;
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

int pointsOf(const GameSummary& s, int side) { return side == sideAxis ? s.axisPoints : s.alliedPoints; }

struct StrengthCase {
    const char* scenario;
    int side;
    uint32_t firstSeed;  // five seeds against the random player from here: each half of the ten runs on its own
};

void PrintTo(const StrengthCase& c, std::ostream* os) {
    *os << c.scenario << (c.side == sideAxis ? " Axis" : " Allies") << " seeds " << c.firstSeed << "-" << c.firstSeed + 4;
}

class ComputerStrength : public ::testing::TestWithParam<StrengthCase> {};

// Both scenarios lean to the Allies on points: they hold most places from the start and score
// for every Axis step lost in attacking. "Winning" against the random player is read for each
// seed as: the computer's side wins the game, or it scores more points than the random player
// scores in the same seat against the same random opponent. Against a pass-only opponent the
// computer never scores less than passing, and the Axis, whose task is to take places, scores
// more; the Allies already hold every place a passing Axis could lose them.
TEST_P(ComputerStrength, BeatsPassingAndPlayingAtRandom) {
    const StrengthCase c = GetParam();
    const bool axisSide = c.side == sideAxis;
    const char* who = axisSide ? "Axis" : "Allies";
    if (c.firstSeed == 1) {
        const GameRecord passing = playGame(c.scenario, 1, Player::pass, Player::pass);
        const GameRecord computer =
            playGame(c.scenario, 1, axisSide ? Player::computer : Player::pass, axisSide ? Player::pass : Player::computer);
        std::printf("%s %s: pass-only %d points, computer against pass-only %d\n", c.scenario, who,
                    pointsOf(passing.summary, c.side), pointsOf(computer.summary, c.side));
        EXPECT_GE(pointsOf(computer.summary, c.side), pointsOf(passing.summary, c.side));
        if (axisSide) {
            EXPECT_GT(pointsOf(computer.summary, c.side), pointsOf(passing.summary, c.side));
        }
    }
    int wins = 0;
    for (uint32_t seed = c.firstSeed; seed < c.firstSeed + 5; ++seed) {
        const GameRecord r =
            playGame(c.scenario, seed, axisSide ? Player::computer : Player::random, axisSide ? Player::random : Player::computer);
        const GameRecord baseline = playGame(c.scenario, seed, Player::random, Player::random);
        const bool won = r.summary.winner == c.side || pointsOf(r.summary, c.side) > pointsOf(baseline.summary, c.side);
        std::printf("%s %s against random, seed %u: points Allied %d Axis %d (random in its seat: Allied %d Axis %d)%s\n",
                    c.scenario, who, seed, r.summary.alliedPoints, r.summary.axisPoints, baseline.summary.alliedPoints,
                    baseline.summary.axisPoints, won ? " won" : "");
        wins += won ? 1 : 0;
    }
    // At least 8 of the 10 seeds, and so at least 4 of each five.
    EXPECT_GE(wins, 4);
}

INSTANTIATE_TEST_SUITE_P(DISABLED_Scenarios, ComputerStrength,
                         ::testing::Values(StrengthCase{"bastogne", sideAxis, 1}, StrengthCase{"bastogne", sideAxis, 6},
                                           StrengthCase{"bastogne", sideAllied, 1}, StrengthCase{"bastogne", sideAllied, 6},
                                           StrengthCase{"north", sideAxis, 1}, StrengthCase{"north", sideAxis, 6},
                                           StrengthCase{"north", sideAllied, 1}, StrengthCase{"north", sideAllied, 6}),
                         [](const ::testing::TestParamInfo<StrengthCase>& param) {
                             return std::string(param.param.scenario) + (param.param.side == sideAxis ? "_axis_" : "_allies_") +
                                    std::to_string(param.param.firstSeed);
                         });

} // namespace
} // namespace tavik::test
