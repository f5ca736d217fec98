// The game session switches on every rule the turn sequence, the combats and the saves hand
// to hooks: played through messages alone, cities pay their points at the turn change, the
// history records the phases, withdrawals and held-back divisions happen at their phase
// starts, combats note their sites and lost supply units; a game of two computer sides runs
// to its end however many force turns it takes; observers hear every applied message.
#include <array>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/harness/GameMsgBus.h"
#include "game/model/rules/combatResolution.h"
#include "game/model/rules/combatSetup.h"
#include "game/model/session/gameSession.h"
#include "game/harness/headlessPlay.h"
#include "game/model/rules/movement.h"
#include "game/model/files/saveFiles.h"
#include "game/model/messages/stateHash.h"
#include "game/model/rules/zones.h"
#include "game/model/files/scenarioFiles.h"
#include "game/model/rules/victoryPoints.h"
#include "game/model/rules/withdrawals.h"
#include "combat_fixture.h"
#include "whole_game_support.h"

using namespace tavik;
using namespace tavik::test;

namespace {

constexpr int corlay = 3;   // the fixture's Axis city, at (10, 4)
constexpr int ardel = 1;    // an Allied city, at (2, 2)

// The whole-game fixture with scoring cities, a withdrawal on the Axis turn 2, one held-back
// Axis division of two units (ids 950, 951) and three British units lost, so that the first
// British phase start releases the division.
void bookkeepingFixture(GameModel& m) {
    wholeGameFixture(m, 3);
    m.state.allied.controller = controllerHuman;
    m.state.axis.controller = controllerHuman;
    m.victory.cities[corlay].axisPoints[0] = 3;
    m.victory.cities[ardel].alliedPoints[0] = 2;
    m.victory.withdrawals[0] = withdrawalEntry{forceAxis, 2, {12, 0, 0, 0, 0, 0}};
    divisionRecord& d = m.block.divisions[0];
    d.key = 1001;
    for (int i = 0; i < 2; ++i) {
        unitRecord& u = m.unit(50 + i);
        u = unitRecord{};
        u.id = static_cast<int16_t>(950 + i);
        u.setForce(forceAxis);
        u.unitClass = classInfantry;
        u.moveClass = 1;
        u.step = u.highestStep = 1;
        u.hexX = 11;
        u.hexY = static_cast<uint8_t>(8 + i);
        d.members[i] = u.id;
    }
    scriptElement& e = m.block.script[0];
    e.type = 24;
    e.force = forceAxis;
    e.value[1] = 1;     // armour bonus
    e.value[2] = 1;     // infantry bonus
    e.value[4] = 1001;
    holdBackScenarioDivisions(m);
    for (int i = 0; i < 3; ++i) {
        unitRecord& u = m.unit(60 + i);
        u = unitRecord{};
        u.id = static_cast<int16_t>(960 + i);
        u.setForce(forceBritish);
        u.setEliminated(true);
    }
}

TEST(GameSession, PhaseStartsAndTurnChangesKeepTheBooks) {
    auto model = std::make_unique<GameModel>();
    bookkeepingFixture(*model);
    HeadlessMachine machine(*model);
    ASSERT_TRUE(model->unit(50).withdrawn() && !model->unit(50).hasFlag(unitOnMap));

    // Turn 1 (Axis, U.S., British), then the Axis phase of turn 2.
    const auto log = playPassOnly(machine, 4);
    ASSERT_EQ(log.size(), 5u);
    EXPECT_EQ(log.back(), "stopped");
    const SessionCounts& counts = machine.session().counts();

    // The turn change paid the holders of the scoring cities once, and the totals follow.
    EXPECT_EQ(model->victory.cities[corlay].axisAccumulated, 3);
    EXPECT_EQ(model->victory.cities[ardel].alliedAccumulated, 2);
    // The Axis total at turn 1: what Corlay paid, and what its window is worth this turn.
    EXPECT_EQ(model->victory.axisHistory[1], 3 + 3);
    EXPECT_EQ(counts.turnChanges, 1);

    // The history holds the U.S. and the Axis phases of turn 1 and the Axis phase of turn 2.
    const GameSummary summary = summarizeGame(machine.session());
    EXPECT_EQ(summary.historyEntries, 3);
    const unitRecord& axisUnit = model->unit(5);
    EXPECT_EQ(model->history.block[1][1][5], historyEntry(axisUnit.hexX, axisUnit.hexY, 3));

    // The British phase start released the division (three British units lost) and gave the
    // Axis its bonus; its units arrived at the next Axis phase start.
    EXPECT_EQ(counts.divisionsReleased, 1);
    EXPECT_EQ(model->block.script[0].value[4], 0);
    EXPECT_EQ(model->block.script[0].value[0], 1);
    for (int slot : {50, 51}) {
        const unitRecord& u = model->unit(slot);
        EXPECT_FALSE(u.withdrawn() || u.eliminated()) << slot;
        EXPECT_TRUE(u.hasFlag(unitOnMap)) << slot;
    }

    // The Axis turn-2 withdrawal took unit 12 out of play, with the map screen's message.
    EXPECT_EQ(counts.withdrawalsMade, 1);
    EXPECT_TRUE(model->unit(12).withdrawn());
    EXPECT_FALSE(model->unit(12).hasFlag(unitOnMap));
    EXPECT_EQ(machine.withdrawalMessages(), 1);
    EXPECT_EQ(summary.axisUnitsLost, 0) << "a withdrawn unit is no loss";
}

// ---- combats -------------------------------------------------------------------------------

constexpr int tx = 4;
constexpr int ty = 4;

TEST(GameSession, CombatsNoteTheirSitesAndLostSupplyUnits) {
    auto model = emptyBattlefield();
    GameModel& m = *model;
    m.dice = nullptr;
    putUnit(m, 10, forceUS, tx, ty, 2, 1, 0);
    const HexXY north = neighbourOf(tx, ty, dirN);
    const HexXY south = neighbourOf(tx, ty, dirS);
    putUnit(m, 20, forceAxis, north.x, north.y, 20, 3, 2);
    putUnit(m, 21, forceAxis, south.x, south.y, 20, 3, 2);
    // A U.S. supply unit alone on another hex, next to an Axis unit.
    constexpr int sx = 8;
    constexpr int sy = 8;
    putUnit(m, 11, forceUS, sx, sy, 0, 1, 0, classSupply);
    const HexXY east = neighbourOf(sx, sy, dirNE);
    putUnit(m, 22, forceAxis, east.x, east.y, 20, 3, 2);
    vorn::Dice dice;
    dice.setSeed(11);
    m.dice = &dice;
    GameSession session(m);
    SoloMsgPort port;
    session.dispatcher().setPort(&port);

    // A real combat: set up, rolled and resolved by the attacking machine, applied through
    // message 19.
    CombatSession combat(m);
    combat.combatSetNationality(forceAxis);
    const int16_t group[3] = {20, 21, 0};
    combat.setAssaultGroup(group);
    combat.combatSetupAtHex(tx, ty, false);
    ASSERT_TRUE(combat.combatResolveAndSend(session.dispatcher()));
    ASSERT_EQ(session.dispatcher().refusedCount(), 0u) << session.dispatcher().lastRefusal();
    const int turn = m.state.turn;
    const uint16_t* sites = m.history.block[1][turn] + historyUnitWords + historyDefendedWords;
    EXPECT_EQ(sites[0], tx | ty << 6);
    EXPECT_EQ(sites[1], 0);
    EXPECT_EQ(session.counts().combatsRecorded, 1);

    // The supply unit at its last step takes a loss: it is gone and counted for the Allies.
    // The record is what the rules give for a die that costs the defender a step.
    combatResult r{};
    for (int die = 1; die <= 6 && r.defenderLossShare[0] == 0; ++die) r = ruledCombat(m, sx, sy, {22}, die);
    ASSERT_EQ(r.defenders[0], 11);
    ASSERT_GE(r.defenderLossShare[0], 1);
    ASSERT_EQ(checkCombatRecord(m, r), nullptr);
    session.dispatcher().postRecord(gmCombatResult, r);
    ASSERT_EQ(session.dispatcher().refusedCount(), 0u) << session.dispatcher().lastRefusal();
    EXPECT_TRUE(m.unit(11).eliminated());
    EXPECT_EQ(m.victory.tallyOf(sideAllied).word[tallySupplyLost], 1);
    EXPECT_EQ(m.victory.tallyOf(sideAxis).word[tallySupplyLost], 0);
    EXPECT_EQ(sites[1], sx | sy << 6);
    const GameSummary summary = summarizeGame(session);
    EXPECT_EQ(summary.alliedSupplyLost, 1);
    EXPECT_GE(summary.alliedUnitsLost, 1);
    EXPECT_EQ(summary.combatSites, 2);
    EXPECT_EQ(summary.counts.supplyUnitsLost, 1);
}

// ---- long games of two computer sides ------------------------------------------------------

// Two computer sides over a long game need more force turns in a row than one call of the
// sequence runs (200): the campaign's 202 (70 turns, the British from turn 3) among them. The
// game must still end, on "game over" and never on a turn screen nobody would answer.
TEST(GameSession, TwoComputerSidesPlayAGameOfAnyLengthToItsEnd) {
    struct Case {
        int turns;
        int britishFrom;   // first active turn of the British force (0: from the start)
        int forceTurns;
    };
    const Case cases[] = {{3, 0, 9}, {67, 0, 201}, {68, 3, 202}, {70, 0, 210}};
    for (const Case& c : cases) {
        auto model = std::make_unique<GameModel>();
        wholeGameFixture(*model, c.turns);
        model->state.allied.controller = controllerComputer;
        model->state.axis.controller = controllerComputer;
        model->state.firstActiveTurn[forceBritish] = static_cast<int16_t>(c.britishFrom);
        HeadlessMachine machine(*model);
        int turnScreens = 0;
        machine.sequence().hooks().showTurnScreen = [&turnScreens](int) { ++turnScreens; };
        machine.startNewGame();
        machine.runQueuedCommands();
        EXPECT_TRUE(machine.gameOver()) << c.turns << " turns";
        EXPECT_EQ(turnScreens, 0) << c.turns << " turns";
        EXPECT_EQ(machine.computerForceTurns(), c.forceTurns) << c.turns << " turns";
        EXPECT_EQ(model->state.turn, c.turns + 1);
        EXPECT_EQ(summarizeGame(machine.session()).historyEntries, 2 * std::min(c.turns, maxTurns - 1)) << c.turns << " turns";
    }
}

// ---- saving and warnings ---------------------------------------------------------------------

// A save holds no undo record: the saving mover makes its pending move final on both machines
// (message 11), so the live game goes on as the saved one would; a watcher's save changes
// nothing of the shared game.
TEST(GameSession, ASaveCommitsThePendingMoveOnEveryMachine) {
    std::unique_ptr<GameModel> models[2];
    std::unique_ptr<GameSession> sessions[2];
    for (int p = 0; p < 2; ++p) {
        models[p] = std::make_unique<GameModel>();
        buildFixtureModel(*models[p]);
        models[p]->state.allied.fogLevel = models[p]->state.axis.fogLevel = 2;
        models[p]->unit(5).phasePoints = 200;
        rebuildZones(*models[p], false);
        sessions[p] = std::make_unique<GameSession>(*models[p]);
    }
    GameMsgBus bus(sessions[0]->dispatcher(), sessions[1]->dispatcher());
    // The Axis (player 1) moves unit 5 one hex east.
    const unitRecord& u = models[1]->unit(5);
    moveOrder o{};
    o.units[0] = o.moving[0] = 5;
    o.hexX = u.hexX;
    o.hexY = u.hexY;
    o.force = static_cast<int16_t>(u.force());
    o.moveClass = u.moveClass;
    o.path[0] = dirSE + 1;
    o.pathLength = 1;
    sessions[1]->dispatcher().postRecord(gmMoveOrder, o);
    bus.deliverAll();
    ASSERT_TRUE(sessions[0]->moves().undoAvailable());
    ASSERT_TRUE(sessions[1]->moves().undoAvailable());

    MemoryFileStore files;
    // The watching Allied machine saves: it may not commit the mover's move.
    ASSERT_TRUE(saveToSlot(*models[0], files, "watcher", 1, saveViewState{}));
    bus.deliverAll();
    EXPECT_TRUE(sessions[0]->moves().undoAvailable());
    EXPECT_TRUE(sessions[1]->moves().undoAvailable());
    // The mover saves: both machines commit.
    ASSERT_TRUE(saveToSlot(*models[1], files, "mover", 2, saveViewState{}));
    bus.deliverAll();
    EXPECT_FALSE(sessions[0]->moves().undoAvailable());
    EXPECT_FALSE(sessions[1]->moves().undoAvailable());
    EXPECT_EQ(sharedStateHash(*models[0]), sharedStateHash(*models[1]));
}

// The last move of a force turn becomes final at End Turn as message 11 makes a move final:
// on both machines its mover is seen by the enemy as it stands, not as it stood before.
TEST(GameSession, EndTurnCommitsTheLastMoveSoTheEnemySeesTheMover) {
    std::unique_ptr<GameModel> models[2];
    std::unique_ptr<GameSession> sessions[2];
    for (int p = 0; p < 2; ++p) {
        models[p] = std::make_unique<GameModel>();
        GameModel& g = *models[p];
        buildFixtureModel(g);
        g.state.axis.fogLevel = 0;
        g.state.allied.fogLevel = 2;
        g.unit(5).phasePoints = 200;
        g.unit(5).setHiddenLevel(3);
        placeFixtureUnit(g, 20, forceUS, 5, 5);
        rebuildZones(g, false);
        sessions[p] = std::make_unique<GameSession>(g);
    }
    GameMsgBus bus(sessions[0]->dispatcher(), sessions[1]->dispatcher());
    // The Axis (player 1) moves unit 5 from (8, 5) one hex nearer the U.S. unit on (5, 5).
    moveOrder o{};
    o.units[0] = o.moving[0] = 5;
    o.hexX = 8;
    o.hexY = 5;
    o.force = forceAxis;
    o.moveClass = models[1]->unit(5).moveClass;
    o.path[0] = dirNW + 1;
    o.pathLength = 1;
    sessions[1]->dispatcher().postRecord(gmMoveOrder, o);
    bus.deliverAll();
    for (int p = 0; p < 2; ++p) {
        ASSERT_EQ(models[p]->unit(5).hexX, 7) << "player " << p;
        ASSERT_EQ(models[p]->unit(5).hiddenLevel(), 3u) << "not seen before the move is final";
        ASSERT_TRUE(sessions[p]->moves().undoAvailable());
    }
    sessions[1]->dispatcher().postWord(gmEndTurn, 0);
    bus.deliverAll();
    for (int p = 0; p < 2; ++p) {
        EXPECT_FALSE(sessions[p]->moves().undoAvailable()) << "player " << p;
        EXPECT_EQ(models[p]->unit(5).hiddenLevel(), 1u) << "player " << p;
    }
    EXPECT_EQ(sharedStateHash(*models[0]), sharedStateHash(*models[1]));
}

TEST(GameSession, TheMovementDataWarningReachesTheWarningBox) {
    auto model = std::make_unique<GameModel>();
    buildFixtureModel(*model);
    GameSession session(*model);
    std::vector<std::string> boxes;
    session.dispatcher().hooks().warning = [&boxes](const char* text) { boxes.emplace_back(text); };
    buildMoveTables(*model);
    moveCostInDirection(*model, 4, 4, dirN, 9, 77);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], "MoveData Error [0] 77, 9");
}

// ---- observers ----------------------------------------------------------------------------

TEST(GameSession, ObserversHearEveryAppliedMessageAndWhoSentIt) {
    auto start = std::make_unique<GameModel>();
    wholeGameFixture(*start, 2);
    auto hostModel = std::make_unique<GameModel>(*start);
    auto guestModel = std::make_unique<GameModel>(*start);
    GameSession host(*hostModel);
    GameSession guest(*guestModel);
    GameMsgBus bus(host.dispatcher(), guest.dispatcher());
    struct Heard {
        int type;
        bool own;
    };
    std::vector<Heard> heard[2];
    int removedAfter = 0;
    const int hostId = host.dispatcher().addObserver([&](const gameMsg& msg, int length, bool own) {
        EXPECT_EQ(length, 2);
        heard[0].push_back({msg.type, own});
    });
    int guestId = 0;
    guestId = guest.dispatcher().addObserver([&](const gameMsg& msg, int, bool own) {
        heard[1].push_back({msg.type, own});
        // An observer may take itself off while it is told.
        if (msg.type == gmPlayerReady && ++removedAfter == 2) guest.dispatcher().removeObserver(guestId);
    });
    host.dispatcher().postWord(gmPlayerReady, 0);
    host.dispatcher().postWord(gmTimeLimit, 99);   // refused: nobody hears it
    bus.deliverAll();
    guest.dispatcher().postWord(gmPlayerReady, 1);
    guest.dispatcher().postWord(gmPlayerReady, 1);
    bus.deliverAll();
    ASSERT_EQ(heard[0].size(), 3u);
    EXPECT_TRUE(heard[0][0].own);
    EXPECT_FALSE(heard[0][1].own);
    ASSERT_EQ(heard[1].size(), 2u);
    EXPECT_FALSE(heard[1][0].own);
    EXPECT_TRUE(heard[1][1].own);
    host.dispatcher().removeObserver(hostId);
    host.dispatcher().postWord(gmPlayerReady, 0);
    bus.deliverAll();
    EXPECT_EQ(heard[0].size(), 3u);
    EXPECT_EQ(heard[1].size(), 2u);
}

} // namespace
