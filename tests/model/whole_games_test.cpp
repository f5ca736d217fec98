// Whole games on two machines joined by the test bus: the turn screen's ready handshake, the
// phases of all three forces, the seeded random player acting for whichever machine holds
// the side to move, and the end of the game. After every message a player or a turn screen
// sends (with what its handlers post in turn) both shared states hash alike, nothing either
// machine sends is refused, every kind of action happens, and the game session's bookkeeping
// (history, victory points, combat sites) comes out the same on both machines.
#include <cstring>
#include <memory>

#include <gtest/gtest.h>

#include "game/harness/GameMsgBus.h"
#include "game/model/session/gameSession.h"
#include "game/model/files/scenarioFiles.h"
#include "game/model/messages/stateHash.h"
#include "tests/model/scenario_fixture.h"
#include "tests/model/whole_game_support.h"

using namespace tavik;
using namespace tavik::test;

namespace {

constexpr int gameTurns = 2;

struct GameTally {
    int actions[RandomPlayer::marker + 1] = {};
    int phases = 0;
    int messages = 0;
    int combatSites = 0;
};

class BusGame {
public:
    BusGame(const GameModel& start, uint32_t seed) {
        for (int p = 0; p < 2; ++p) {
            models_[p] = std::make_unique<GameModel>(start);
            modelDice_[p].setSeed(7000 + seed * 2 + static_cast<uint32_t>(p));
            models_[p]->dice = &modelDice_[p];
            machines_[p] = std::make_unique<PlayingMachine>(*models_[p]);
        }
        bus_ = std::make_unique<GameMsgBus>(machines_[0]->dispatcher(), machines_[1]->dispatcher());
        // The Allies are network player 0 (the host), the Axis player 1.
        for (int p = 0; p < 2; ++p) {
            players_[p] = std::make_unique<RandomPlayer>(machines_[p]->dispatcher(), machines_[p]->moves(), seed * 2 + static_cast<uint32_t>(p));
            players_[p]->onPosted = [this] { settle(); };
        }
        choices_.setSeed(seed + 99);
    }

    // Plays to the end; answers false when the game stopped short of it.
    bool play(GameTally& tally, int& failedAt) {
        machines_[1]->machine.onPhaseStart = [&tally](int, int, uint64_t) { ++tally.phases; };
        machines_[0]->machine.startNewGame();
        machines_[1]->machine.startNewGame();
        settle();
        for (int guard = 0; guard < 20000 && mismatchAt_ < 0; ++guard) {
            if (machines_[0]->machine.gameOver() && machines_[1]->machine.gameOver()) break;
            bool acted = false;
            for (int p = 0; p < 2 && mismatchAt_ < 0; ++p) {
                HeadlessMachine& m = machines_[p]->machine;
                const uint32_t before = m.dispatcher().handledCount();
                if (m.turnScreenShown()) {
                    m.turnScreenTick();
                    if (m.dispatcher().handledCount() == before && m.localPlayerMayAct()) m.turnScreenKey();
                } else if (m.phaseRunning() && m.localPlayerMayAct()) {
                    // One action a phase on average, then the turn ends: short games, each checked after every message.
                    RandomPlayer::Action a = RandomPlayer::none;
                    if (choices_.roll(1, 2, 0, 0) != 1) a = players_[p]->act();
                    ++tally.actions[a];
                    if (a == RandomPlayer::none) m.passTurn();
                }
                if (m.dispatcher().handledCount() != before) {
                    acted = true;
                    settle();
                }
            }
            if (!acted) break;
        }
        tally.messages += messages_;
        failedAt = mismatchAt_;
        return machines_[0]->machine.gameOver() && machines_[1]->machine.gameOver();
    }

    uint32_t refused() const { return machines_[0]->machine.dispatcher().refusedCount() + machines_[1]->machine.dispatcher().refusedCount(); }
    const char* lastRefusal() const {
        const char* host = machines_[0]->machine.dispatcher().lastRefusal();
        return host[0] != 0 ? host : machines_[1]->machine.dispatcher().lastRefusal();
    }
    const GameModel& model(int p) const { return *models_[p]; }
    GameSummary summary(int p) { return summarizeGame(machines_[p]->machine.session()); }

private:
    // Delivers what is on the bus, lets both map screens run their queued commands, and
    // compares the two machines.
    void settle() {
        for (int round = 0; round < 4; ++round) {
            bus_->deliverAll();
            machines_[0]->machine.runQueuedCommands();
            machines_[1]->machine.runQueuedCommands();
        }
        bus_->deliverAll();
        ++messages_;
        if (mismatchAt_ < 0 && sharedStateHash(*models_[0]) != sharedStateHash(*models_[1])) mismatchAt_ = messages_;
    }

    std::unique_ptr<GameModel> models_[2];
    vorn::Dice modelDice_[2];
    std::unique_ptr<PlayingMachine> machines_[2];
    std::unique_ptr<GameMsgBus> bus_;
    std::unique_ptr<RandomPlayer> players_[2];
    vorn::Dice choices_;
    int messages_ = 0;
    int mismatchAt_ = -1;
};

// Plays `games` games from `start`, each to its end after `turns` turns of three phases.
void playGames(const GameModel& start, uint32_t games, int turns, GameTally& tally) {
    for (uint32_t game = 0; game < games; ++game) {
        BusGame g(start, game);
        const int phasesBefore = tally.phases;
        int failedAt = -1;
        const bool ended = g.play(tally, failedAt);
        ASSERT_EQ(failedAt, -1) << "game " << game << ": the machines differ after message " << failedAt;
        ASSERT_TRUE(ended) << "game " << game << " stopped before its end";
        EXPECT_EQ(tally.phases - phasesBefore, 3 * turns) << "game " << game;
        EXPECT_EQ(g.refused(), 0u) << "game " << game << ": " << g.lastRefusal();
        EXPECT_EQ(g.model(0).state.turn, turns + 1);
        EXPECT_EQ(g.model(0).state.endOfGameShown, 1);
        // The turn's bookkeeping ran on both machines alike: every U.S. and Axis phase is in
        // the history, and the points were counted.
        const GameSummary host = g.summary(0);
        const GameSummary guest = g.summary(1);
        EXPECT_EQ(host.historyEntries, 2 * turns) << "game " << game;
        EXPECT_EQ(guest.historyEntries, host.historyEntries);
        EXPECT_EQ(guest.combatSites, host.combatSites);
        EXPECT_EQ(guest.alliedPoints, host.alliedPoints);
        EXPECT_EQ(guest.axisPoints, host.axisPoints);
        EXPECT_EQ(sharedStateHash(g.model(0)), sharedStateHash(g.model(1)));
        tally.combatSites += host.combatSites;
    }
}

TEST(WholeGames, TwoMachinesPlayRandomGamesToTheirEnd) {
    auto start = std::make_unique<GameModel>();
    wholeGameFixture(*start, gameTurns);
    GameTally tally;
    playGames(*start, 200, gameTurns, tally);
    // Every kind of action happened somewhere.
    for (int a = RandomPlayer::move; a <= RandomPlayer::marker; ++a) EXPECT_GT(tally.actions[a], 0) << "action " << a;
    EXPECT_GT(tally.combatSites, 0) << "combats note their sites in the history";
    EXPECT_GT(tally.messages, 200 * 3 * gameTurns);
}

// The compiled fixture scenario, read by the scenario loader: its schedules, reinforcements,
// entry points and cities, cut short after three turns.
TEST(WholeGames, TwoMachinesPlayTheCompiledScenarioToItsEnd) {
    constexpr int turns = 3;
    auto start = modelForFixture();
    GameDispatcher loader(*start);
    SoloMsgPort port;
    loader.setPort(&port);
    MemoryFileStore files = fixtureFiles();
    ScenarioLoadReport report;
    ASSERT_EQ(loadScenario(loader, files, ScenarioLoadOptions{}, &report), scenarioLoaded) << report.error;
    ASSERT_GT(start->state.lastTurn, turns);
    start->state.lastTurn = turns;
    // Network play: the Allies are player 0, the Axis player 1.
    start->state.allied.controller = controllerHelp1;
    start->state.axis.controller = controllerHelp2;
    GameTally tally;
    playGames(*start, 12, turns, tally);
    EXPECT_GT(tally.actions[RandomPlayer::move], 0);
}

} // namespace
