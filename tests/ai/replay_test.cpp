// The computer's turns seen from elsewhere: a machine that only applies what the computer
// posted ends each turn in the same state; an Escape ends the computer's part of the game; the
// quick save written before a computer turn plays that turn again the same way.
#include <gtest/gtest.h>

#include "aiTestSupport.h"
#include "game/ai/computerAttacks.h"
#include "game/model/rules/specialPhase.h"

namespace tavik::test {
namespace {

TEST(ComputerReplica, MachineApplyingOnlyThePostsEndsEveryTurnWithTheSameHash) {
    ComputerMachine a;
    ASSERT_TRUE(a.load("bastogne"));
    a.installOpponent(5);
    a.setControllers(true, true);
    ComputerTurnLog log;
    log.attach(a);
    a.playToEnd();
    ASSERT_TRUE(a.machine->gameOver());
    ASSERT_GT(log.turns.size(), 10u);

    // The replica thinks nothing: its computer turns apply the records the first machine posted.
    ComputerMachine b;
    ASSERT_TRUE(b.load("bastogne"));
    b.installOpponent(5);
    b.setControllers(true, true);
    size_t next = 0;
    int compared = 0;
    b.machine->sequence().hooks().doAI = [&](GameModel& m, bool) {
        ASSERT_LT(next, log.turns.size());
        const ComputerTurnLog::Turn& t = log.turns[next++];
        ASSERT_EQ(t.turn, m.state.turn);
        ASSERT_EQ(t.force, m.state.forceToMove);
        for (const RecordingPort::Record& r : t.posted) b.machine->dispatcher().dispatch(r.msg, r.length);
        // Only the opponent's own bookkeeping is copied.
        for (int i = 0; i < unitCount; ++i) {
            m.unit(i).aiGroup = t.unitGroups[i][0];
            m.unit(i).aiObjective = t.unitGroups[i][1];
        }
        for (int c = 0; c < cityCount; ++c) {
            m.victory.cities[c].axisGroup = t.cityGroups[c][0];
            m.victory.cities[c].alliedGroup = t.cityGroups[c][1];
        }
        EXPECT_EQ(sharedStateHash(m), t.hash) << "turn " << t.turn << " force " << t.force;
        ++compared;
    };
    b.playToEnd();
    EXPECT_TRUE(b.machine->gameOver());
    EXPECT_EQ(static_cast<size_t>(compared), log.turns.size());
    EXPECT_EQ(b.refusals, 0);
}

bool isOrder(int type) {
    return type == gmMoveOrder || type == gmBridgeBuild || type == gmBridgeBlow || type == gmUnitAction || type == gmGreifMarker ||
           type == gmAirMarker || type == gmCombatResult || type == gmAssaultOpen;
}

TEST(ComputerAbort, EscapeStopsTheComputerAndPeoplePlayOnToTheEnd) {
    for (int k : {1, 40}) {
        ComputerMachine a;
        ASSERT_TRUE(a.load("north"));
        a.installOpponent(3);
        a.setControllers(true, true);
        a.escapeAfterPolls = k;
        size_t sentAtAbort = 0;
        bool seen = false;
        int computerTurnsAfter = 0;
        auto inner = a.machine->sequence().hooks().doAI;
        a.machine->sequence().hooks().doAI = [&](GameModel& m, bool both) {
            if (seen) ++computerTurnsAfter;
            inner(m, both);
            if (a.opponent->aborted() && !seen) {
                seen = true;
                sentAtAbort = a.port.sent.size();
            }
        };
        a.playToEnd();
        ASSERT_TRUE(seen) << "k " << k;
        EXPECT_EQ(a.opponent->stats().aborts, 1u);
        EXPECT_EQ(a.model->state.axis.controller, controllerHuman);
        EXPECT_EQ(a.model->state.allied.controller, controllerHuman);
        EXPECT_EQ(computerTurnsAfter, 0);
        EXPECT_TRUE(a.machine->gameOver());
        EXPECT_EQ(a.refusals, 0);
        EXPECT_GT(sentAtAbort, 0u);
    }
}

TEST(ComputerAbort, NothingIsOrderedAfterTheEscapePoll) {
    ComputerMachine a;
    ASSERT_TRUE(a.load("north"));
    a.installOpponent(3);
    a.setControllers(true, true);
    size_t sentAtEscape = 0;
    a.escapeAfterPolls = 25;
    a.opponent.reset();
    // The poll itself notes how much was posted when it first answers Escape.
    ComputerOpponentHost host;
    host.dispatcher = &a.machine->dispatcher();
    host.moves = &a.machine->moves();
    host.dice = &a.aiDice;
    host.seed = 3;
    int polls = 0;
    host.escapePressed = [&] {
        if (++polls == 26) sentAtEscape = a.port.sent.size();
        return polls > 25;
    };
    a.opponent = installComputerOpponent(a.machine->sequence(), host);
    a.machine->startNewGame();
    ASSERT_TRUE(a.opponent->aborted());
    ASSERT_GT(sentAtEscape, 0u);
    bool orderAfter = false;
    for (size_t i = sentAtEscape; i < a.port.sent.size(); ++i) {
        if (isOrder(a.port.sent[i].msg.type)) {
            orderAfter = true;
            ADD_FAILURE() << "message " << a.port.sent[i].msg.type << " after Escape, record " << i << " of " << a.port.sent.size();
        }
    }
    EXPECT_FALSE(orderAfter);
    EXPECT_EQ(a.model->state.axis.controller, controllerHuman);
}

TEST(ComputerQuickSave, ResumedTurnPostsWhatTheUninterruptedTurnPosted) {
    ComputerMachine a;
    ASSERT_TRUE(a.load("bastogne"));
    a.installOpponent(9);
    a.setControllers(true, true);
    a.keepQuickSaves = true;
    ComputerTurnLog log;
    log.attach(a);
    // Six computer turns are enough; people play the rest of the game quickly.
    auto logged = a.machine->sequence().hooks().doAI;
    a.machine->sequence().hooks().doAI = [&](GameModel& m, bool both) {
        logged(m, both);
        if (log.turns.size() == 6) a.setControllers(false, false);
    };
    a.playToEnd();
    ASSERT_GE(a.quickSaves.size(), 6u);
    ASSERT_GE(log.turns.size(), 6u);
    for (size_t k : {size_t{0}, size_t{4}, size_t{5}}) {
        ComputerMachine b;
        b.installOpponent(9);
        SaveFileInfo info;
        ASSERT_EQ(loadSaveBytes(*b.model, a.quickSaves[k], info), saveLoaded);
        b.model->dice = &b.modelDice;
        b.modelDice.setSeed(a.quickSaveDice[k]);
        // Whatever the planner remembered before (hexes attacked or given up, calls counted) is not carried
        // into the resumed turn.
        ComputerAttacks& planner = b.opponent->attacks();
        for (int i = 1; i < unitCount && planner.attackedCount() < attackedHexSlots; ++i) {
            const unitRecord& u = b.model->unit(i);
            if (u.hasFlag(unitOnMap) && u.side() != b.model->state.sideToMove) planner.recordAttackedHex(u.hexX, u.hexY);
        }
        for (int g = 0; g < 12; ++g) planner.planGroupAttack(1, false, 13);
        const size_t first = b.port.sent.size();
        ASSERT_TRUE(resumeComputerTurn(b.machine->sequence(), *b.opponent));
        // The resumed turn ends with the commit of its last move and nothing after it but the
        // sequence's own messages; compare the turn's records.
        std::vector<RecordingPort::Record> resumed(b.port.sent.begin() + static_cast<long>(first),
                                                   b.port.sent.begin() + static_cast<long>(first + log.turns[k].posted.size()));
        EXPECT_TRUE(samePosts(resumed, log.turns[k].posted)) << "turn record " << k;
        EXPECT_EQ(b.refusals, 0);
        if (k != 5) continue;
        // People play on from there to the end.
        for (int guard = 0; guard < 2000 && !b.machine->gameOver(); ++guard) {
            if (b.machine->turnScreenShown()) b.machine->turnScreenKey();
            else if (b.machine->phaseRunning()) b.machine->passTurn();
            else break;
            b.machine->runQueuedCommands();
        }
        EXPECT_TRUE(b.machine->gameOver());
    }
}

} // namespace
} // namespace tavik::test
