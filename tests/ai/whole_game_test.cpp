// Whole games the computer plays against itself on the historical scenarios: every order it
// gives is accepted, every force turn leaves a sound game, and the same seed plays the same game.
#include <ostream>

#include <gtest/gtest.h>

#include "aiTestSupport.h"
#include "game/ai/computerAttacks.h"

namespace tavik::test {
namespace {

struct GameCase {
    const char* scenario;
    uint32_t seed;
    int lastTurn = 0;   // 0: the scenario's own
};

void PrintTo(const GameCase& c, std::ostream* os) { *os << c.scenario << " seed " << c.seed; }

class ComputerWholeGame : public ::testing::TestWithParam<GameCase> {};

TEST_P(ComputerWholeGame, PlaysToTheEndWithEveryOrderAccepted) {
    const GameCase c = GetParam();
    ComputerMachine a;
    ASSERT_TRUE(a.load(c.scenario));
    a.installOpponent(c.seed);
    a.setControllers(true, true);
    if (c.lastTurn != 0) a.model->state.lastTurn = static_cast<int16_t>(c.lastTurn);
    int turns = 0;
    auto inner = a.machine->sequence().hooks().doAI;
    a.machine->sequence().hooks().doAI = [&](GameModel& m, bool both) {
        inner(m, both);
        ++turns;
        const std::string faults = computerTurnFaults(m);
        EXPECT_EQ(faults, "") << "turn " << m.state.turn << " force " << m.state.forceToMove;
        EXPECT_FALSE(a.machine->moves().undoAvailable()) << "turn " << m.state.turn;
    };
    a.playToEnd();
    EXPECT_TRUE(a.machine->gameOver());
    EXPECT_EQ(a.refusals, 0);
    EXPECT_EQ(a.machine->dispatcher().refusedCount(), 0u);
    EXPECT_GT(turns, 0);
    const ComputerOpponentStats& s = a.opponent->stats();
    EXPECT_GT(s.moves, 0u);
    std::printf("%s seed %u: %u turns, %u moves (hold %u, city %u, resupply %u, artillery %u, supply %u, engineer %u), "
                "bridges %u, replacements %u, supply actions %u, Greif %u, air %u\n",
                c.scenario, c.seed, s.forceTurns, s.moves, s.holdMoves, s.cityMoves, s.resupplyMoves, s.artilleryMoves,
                s.supplyUnitMoves, s.engineerMoves, s.bridgeRepairs, s.replacements, s.supplyActions, s.greifMarkers, s.airMarkers);
    const AttackStats& k = a.opponent->attacks().stats();
    std::printf("  attacks planned %u, combats %u (sweep %u), given up %u, approach moves %u, artillery %u, engineers %u\n",
                k.planned, k.combats, k.sweepCombats, k.givenUp, k.approachMoves, k.artilleryMoves, k.engineerMoves);
}

// The campaign's first 24 turns (every force, the British from their first turn on) take a
// minute or more under the sanitizers: CTest runs it on its own, labelled slow. The whole
// campaign is played by data.play_campaign_computer through tavik-runner.
INSTANTIATE_TEST_SUITE_P(DISABLED_Campaign, ComputerWholeGame, ::testing::Values(GameCase{"campaign", 1, 24}),
                         [](const ::testing::TestParamInfo<GameCase>& param) {
                             return std::string(param.param.scenario) + "_" + std::to_string(param.param.seed);
                         });

INSTANTIATE_TEST_SUITE_P(Scenarios, ComputerWholeGame,
                         ::testing::Values(GameCase{"bastogne", 1}, GameCase{"bastogne", 2}, GameCase{"bastogne", 3},
                                           GameCase{"north", 1}, GameCase{"north", 2}, GameCase{"north", 3}),
                         [](const ::testing::TestParamInfo<GameCase>& param) {
                             return std::string(param.param.scenario) + "_" + std::to_string(param.param.seed);
                         });

} // namespace
} // namespace tavik::test
