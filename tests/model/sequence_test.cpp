// The turn and force sequence: force order and turns, forces that start later, the phase
// start on the fixture, arrivals, and whole pass-only games solo and on two machines.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/harness/GameMsgBus.h"
#include "game/model/rules/combatResolution.h"
#include "game/harness/fixtureModel.h"
#include "game/harness/headlessPlay.h"
#include "game/model/records/hexGeometry.h"
#include "game/model/messages/stateHash.h"
#include "game/model/rules/turnSequence.h"
#include "movement_support.h"

using namespace tavik;
using namespace tavik::test;

namespace {

// The fixture as a solo game of two people.
std::unique_ptr<GameModel> soloFixture(int lastTurn = 4) {
    auto model = std::make_unique<GameModel>();
    buildFixtureModel(*model);
    // With a person on both sides, no force turn is played by the computer and the tests drive
    // every step themselves.
    model->state.allied.controller = controllerHuman;
    model->state.axis.controller = controllerHuman;
    model->state.lastTurn = static_cast<int16_t>(lastTurn);
    return model;
}

// One force turn. Force 3 is the Axis, 1 the U.S. and 2 the British; the defaulted comparison lets
// whole sequences be checked with one EXPECT_EQ.
struct Phase {
    int turn, force;
    bool operator==(const Phase&) const = default;
};

// Keeps the log lines that begin with a turn and a force, in log order. Lines such as "game over"
// yield fewer than two numbers and are dropped.
std::vector<Phase> phasesOf(const std::vector<std::string>& log) {
    std::vector<Phase> out;
    for (const std::string& line : log) {
        int turn = 0, force = 0;
        if (std::sscanf(line.c_str(), "turn %d force %d", &turn, &force) == 2) out.push_back({turn, force});
    }
    return out;
}

TEST(ForceSequence, AxisUSBritishThenTheNextTurn) {
    auto model = soloFixture();
    GameDispatcher d(*model);
    TurnSequence seq(*model, d);
    // This leaves the sequence just before the first force: the first advanceForce lands on turn
    // 1, Axis, and does not step past it.
    seq.initNewGameState();
    std::vector<Phase> seen;
    // Seven steps cover two full turns and the first force of the third, so the turn number is
    // seen to rise twice.
    for (int i = 0; i < 7; ++i) {
        seq.advanceForce();
        seen.push_back({model->state.turn, model->state.forceToMove});
    }
    const std::vector<Phase> expected = {{1, 3}, {1, 1}, {1, 2}, {2, 3}, {2, 1}, {2, 2}, {3, 3}};
    EXPECT_EQ(seen, expected);
    EXPECT_EQ(model->state.sideToMove, sideAxis);
}

TEST(ForceSequence, ForcesThatStartLaterAreSkipped) {
    struct Case {
        const char* name;
        int force, firstActive;
        std::vector<Phase> expected;
    };
    // A skipped force leaves no entry, but the turn still rises at the same place in the order.
    // With the Axis out until turn 3, {1, 2} is followed by {2, 1} although the force that
    // normally opens turn 2 is missing.
    const Case cases[] = {
        {"British from turn 3", forceBritish, 3, {{1, 3}, {1, 1}, {2, 3}, {2, 1}, {3, 3}, {3, 1}, {3, 2}, {4, 3}}},
        {"U.S. from turn 2", forceUS, 2, {{1, 3}, {1, 2}, {2, 3}, {2, 1}, {2, 2}, {3, 3}, {3, 1}, {3, 2}}},
        // The opening force itself: the held first advance must not wait on it for ever.
        {"Axis from turn 2", forceAxis, 2, {{1, 1}, {1, 2}, {2, 3}, {2, 1}, {2, 2}, {3, 3}, {3, 1}, {3, 2}}},
        {"Axis from turn 3", forceAxis, 3, {{1, 1}, {1, 2}, {2, 1}, {2, 2}, {3, 3}, {3, 1}, {3, 2}, {4, 3}}},
    };
    for (const Case& c : cases) {
        // A last turn of 10 keeps the end of the game clear of the longest case, which reaches
        // turn 4.
        auto model = soloFixture(10);
        model->state.firstActiveTurn[c.force] = static_cast<int16_t>(c.firstActive);
        GameDispatcher d(*model);
        TurnSequence seq(*model, d);
        seq.initNewGameState();
        std::vector<Phase> seen;
        for (size_t i = 0; i < c.expected.size(); ++i) {
            seq.advanceForce();
            seen.push_back({model->state.turn, model->state.forceToMove});
        }
        EXPECT_EQ(seen, c.expected) << c.name;
    }
}

TEST(ForceSequence, LateForceCountdownsShortenOnce) {
    auto model = soloFixture(10);
    model->state.firstActiveTurn[forceAxis] = 2;
    model->unit(9).arrivalCountdown = 5;   // the fixture's Axis reinforcement
    GameDispatcher d(*model);
    TurnSequence seq(*model, d);
    seq.initNewGameState();
    seq.advanceForce();   // U.S., turn 1
    // Still 5: the advance to another force must not touch the countdown of one that has yet to
    // start.
    EXPECT_EQ(model->unit(9).arrivalCountdown, 5);
    seq.advanceForce();   // British
    seq.advanceForce();   // Axis, turn 2: now active
    EXPECT_EQ(model->state.forceToMove, forceAxis);
    // The countdown drops from 5 to 3 on the advance that brings the force in, a cut of 2, which
    // here equals its start turn. firstActiveTurn goes to 0 in the same step, so the force no
    // longer counts as late.
    EXPECT_EQ(model->unit(9).arrivalCountdown, 3);
    EXPECT_EQ(model->state.firstActiveTurn[forceAxis], 0);
}

TEST(PassOnlyGame, FixturePlaysToItsEnd) {
    auto model = soloFixture(4);
    HeadlessMachine machine(*model);
    const auto log = playPassOnly(machine, 100);
    std::vector<Phase> expected;
    for (int turn = 1; turn <= 4; ++turn)
        for (int force : {3, 1, 2}) expected.push_back({turn, force});
    EXPECT_EQ(phasesOf(log), expected);
    EXPECT_EQ(log.back(), "game over");
    EXPECT_EQ(model->state.endOfGameShown, 1);
    // The game ends by moving past the last turn, not on reaching it, so all three forces still
    // play turn 4.
    EXPECT_GT(model->state.turn, model->state.lastTurn);
}

TEST(PassOnlyGame, InactiveForceAndASecondGameInTheSameRun) {
    auto model = soloFixture(4);
    model->state.firstActiveTurn[forceBritish] = 3;
    model->state.firstActiveTurn[forceAxis] = 2;
    // Copied before play, because a game uses up its own setup: firstActiveTurn, for one, is
    // cleared when a late force joins.
    auto saved = std::make_unique<GameModel>(*model);
    HeadlessMachine machine(*model);
    const auto first = playPassOnly(machine, 100);
    // Turn 1 holds the U.S. alone, turn 2 adds the Axis and turn 3 the British: 1 + 2 + 3 + 3 = 9
    // phases.
    const std::vector<Phase> expected = {{1, 1}, {2, 3}, {2, 1}, {3, 3}, {3, 1}, {3, 2}, {4, 3}, {4, 1}, {4, 2}};
    EXPECT_EQ(phasesOf(first), expected);
    EXPECT_EQ(first.back(), "game over");
    // The same game again in the same machine: the very same phases and states.
    *model = *saved;
    const auto second = playPassOnly(machine, 100);
    // Compares the complete logs, not just the phases, so anything the machine carried over from
    // the first game and that reaches the log would show.
    EXPECT_EQ(second, first);
}

TEST(PhaseStart, FixtureSnapshotsOfTheFirstTurns) {
    auto model = soloFixture(10);
    HeadlessMachine machine(*model);
    std::vector<std::string> notes;
    // Called once the work at the start of a phase is done, which is why the first note already
    // shows countdown 2 for a unit that began at 3.
    machine.onPhaseStart = [&](int turn, int force, uint64_t) {
        const GameModel& m = *model;
        char line[160];
        // The supply column lists units 1, 5 and 4. Unit 4 still reads 1 in the first two notes
        // and turns 0 in the first British phase, so its supply is settled when its own force
        // comes up. The countdown and Ardel's turnsHeld change once a turn, by the Axis phase.
        std::snprintf(line, sizeof(line), "t%d f%d weather %d supply %d/%d/%d late %d@%d,%d cd %d zone85 %u own76 %u ardel %u",
                      turn, force, m.state.weatherCode, m.unit(1).hasFlag(unitInSupply), m.unit(5).hasFlag(unitInSupply),
                      m.unit(4).hasFlag(unitInSupply), m.unit(9).hasFlag(unitOnMap), m.unit(9).hexX, m.unit(9).hexY,
                      m.unit(9).arrivalCountdown, m.cell(8, 5).zoneOfControl(), m.cell(7, 6).owner(), m.cities[1].turnsHeld);
        notes.emplace_back(line);
    };
    machine.startNewGame();
    // A phase takes one key on the turn screen and one pass to leave it. Seven notes need 7 keys
    // and 6 passes, 13 steps, so 14 is enough and also stops a sequence that hangs.
    for (int step = 0; step < 14 && notes.size() < 7; ++step) {
        if (machine.turnScreenShown()) machine.turnScreenKey();
        else machine.passTurn();
        // The key and the pass may leave commands queued; they must run before the next look at
        // turnScreenShown.
        machine.runQueuedCommands();
    }
    // The Axis stack at (8, 5) is an enemy hex (zone 9) only in Allied phases; the British
    // unit has no entry point or supply unit of its own and stays out of supply; the Axis
    // reinforcement counts 3, 2, 1 and enters at its deployment hex on turn 3.
    const std::vector<std::string> expected = {
        "t1 f3 weather 1 supply 1/1/1 late 0@12,9 cd 2 zone85 0 own76 2 ardel 8",
        "t1 f1 weather 1 supply 1/1/1 late 0@12,9 cd 2 zone85 9 own76 2 ardel 8",
        "t1 f2 weather 1 supply 1/1/0 late 0@12,9 cd 2 zone85 9 own76 2 ardel 8",
        "t2 f3 weather 2 supply 1/1/0 late 0@12,9 cd 1 zone85 0 own76 2 ardel 9",
        "t2 f1 weather 2 supply 1/1/0 late 0@12,9 cd 1 zone85 9 own76 2 ardel 9",
        "t2 f2 weather 2 supply 1/1/0 late 0@12,9 cd 1 zone85 9 own76 2 ardel 9",
        "t3 f3 weather 3 supply 1/1/0 late 1@12,9 cd 0 zone85 0 own76 2 ardel 10",
    };
    EXPECT_EQ(notes, expected);
}

TEST(Arrivals, FullEntryHexWaitsAPhase) {
    auto model = soloFixture(10);
    GameDispatcher d(*model);
    TurnSequence seq(*model, d);
    // The Axis reinforcement arrives now at (12, 9); its hex and every neighbour hold three
    // Axis units already.
    model->unit(9).arrivalCountdown = 1;
    // The entry hex comes first, then those neighbours that lie on the map.
    std::vector<HexXY> hexes = {HexXY{12, 9}};
    for (int dir = 0; dir < 6; ++dir) {
        const HexXY n = neighbourOf(12, 9, dir);
        if (isOnMap(*model, n.x, n.y)) hexes.push_back(n);
    }
    // Slots from 20 up stay clear of the fixture's own units. With six neighbours on the map the
    // loop fills 7 x 3 = 21 of them, and slot ends one past the last, which the clean-up below
    // relies on.
    int slot = 20;
    for (const HexXY& h : hexes)
        for (int k = 0; k < 3; ++k) placeFixtureUnit(*model, slot++, forceAxis, h.x, h.y);
    seq.arrivals();
    EXPECT_FALSE(model->unit(9).hasFlag(unitOnMap));
    // The countdown stays at 1 rather than running to 0, so the unit remains due and tries again
    // in a later phase.
    EXPECT_EQ(model->unit(9).arrivalCountdown, 1);
    EXPECT_TRUE(model->cell(12, 9).hasFlag(cellAxisArrival));

    // Next phase two neighbours are free; the one with a road is taken.
    model->unit(9).arrivalCountdown = 1;
    // A hex keeps its own count of units apart from the unit records, so both must be cleared to
    // free it. The count is zeroed again for each unit found there, which does no harm.
    for (int i = 20; i < slot; ++i) {
        const unitRecord& u = model->unit(i);
        if ((u.hexX == 11 && u.hexY == 9) || (u.hexX == 11 && u.hexY == 10)) {
            model->cell(u.hexX, u.hexY).setUnitsInHex(0);
            model->unit(i).flags = 0;
        }
    }
    // Gives (11, 9) a road while (11, 10) is just as free, so the road alone decides between the
    // two.
    model->cell(11, 9).setRoadLinks(1);
    model->cell(11, 9).setRoadClass(2);
    seq.arrivals();
    EXPECT_TRUE(model->unit(9).hasFlag(unitOnMap));
    EXPECT_TRUE(model->unit(9).arrived());
    EXPECT_EQ(model->unit(9).hexX, 11);
    EXPECT_EQ(model->unit(9).hexY, 9);
    // The mask asks for all of its bits at once and ignores any other flag the unit may carry.
    EXPECT_EQ(model->unit(9).flags & 0x4a1, 0x4a1);
    // The count was zeroed above, so the 1 comes from the arrival itself.
    EXPECT_EQ(model->cell(11, 9).unitsInHex(), 1u);
}

TEST(PhaseStart, SupplyUnitLostInCombatComesBackAtACity) {
    auto model = soloFixture(10);
    GameDispatcher d(*model);
    TurnSequence seq(*model, d);
    placeFixtureUnit(*model, 30, forceUS, 4, 6);
    unitRecord& u = model->unit(30);
    // The unit is placed as an ordinary one and then made a supply unit; this has to come before
    // eliminateUnit so that the loss is that of a supply unit.
    u.unitClass = classSupply;
    u.highestStep = 1;
    eliminateUnit(*model, 30, RuleHooks{});
    // The return can only be tested on a unit that is really gone, so the test stops here if the
    // elimination did not take.
    ASSERT_TRUE(u.eliminated());
    ASSERT_FALSE(u.hasFlag(unitOnMap));
    // A withdrawn supply unit has left the battle and stays away.
    placeFixtureUnit(*model, 31, forceUS, 4, 6);
    model->unit(31).unitClass = classSupply;
    eliminateUnit(*model, 31, RuleHooks{});
    // Unit 31 gets the same hex, class and loss as unit 30. Only the withdrawn mark and the
    // untouched highestStep set it apart.
    model->unit(31).setWithdrawn(true);

    // The Axis phase leaves the U.S. supply unit where it is.
    model->state.sideToMove = sideAxis;
    // Side and force are written directly, without advanceForce, so the two must be kept in
    // agreement by hand: force 3 with the Axis side, 1 with the Allied side.
    model->state.forceToMove = forceAxis;
    seq.runStartOfPhase(0);
    EXPECT_FALSE(u.hasFlag(unitOnMap));

    model->state.sideToMove = sideAllied;
    model->state.forceToMove = forceUS;
    seq.runStartOfPhase(0);
    EXPECT_TRUE(u.hasFlag(unitOnMap));
    EXPECT_FALSE(u.eliminated());
    // It returns at step 1, the highestStep given to it above.
    EXPECT_EQ(u.step, 1);
    // At Ardel (2, 2): Brevin is nearer its last hex, but Axis units stand within 3 hexes of it.
    EXPECT_EQ(u.hexX, 2);
    EXPECT_EQ(u.hexY, 2);
    EXPECT_EQ(model->cell(2, 2).unitsInHex(), 1u);
    EXPECT_FALSE(model->unit(31).hasFlag(unitOnMap));
}

TEST(CityTurnsHeld, ComputerSidesGainTwiceAsFast) {
    for (int controller : {controllerHuman, controllerComputer}) {
        auto model = soloFixture(10);
        model->state.turn = 3;
        // Only the Axis controller varies; soloFixture leaves the Allies human. Allied-held Ardel
        // gains 2 all the same (4 to 6), so one computer side is enough to double the rate for the
        // cities of both.
        model->state.axis.controller = static_cast<int16_t>(controller);
        model->cities[3].turnsHeld = 4;   // Corlay, Axis-held
        model->cities[1].turnsHeld = 4;   // Ardel, Allied-held
        GameDispatcher d(*model);
        TurnSequence seq(*model, d);
        seq.cityDefendedMarks();
        EXPECT_EQ(model->cities[3].turnsHeld, controller == controllerComputer ? 6 : 5);
        EXPECT_EQ(model->cities[1].turnsHeld, controller == controllerComputer ? 6 : 5);
        // Only the owner of the hex changes here. The city still carries its Allied flag and its
        // count until the next call notices the difference, sets the count to 0 and drops the
        // flag.
        model->cell(2, 2).setOwner(sideAxis);   // Ardel lost
        seq.cityDefendedMarks();
        EXPECT_EQ(model->cities[1].turnsHeld, 0);
        EXPECT_FALSE(model->cities[1].hasFlag(cityHeldByAllies));
    }
}

TEST(ComputerTurns, BothComputerRunsManyForceTurnsWithoutFog) {
    auto model = soloFixture(30);
    model->state.allied.controller = controllerComputer;
    model->state.axis.controller = controllerComputer;
    HeadlessMachine machine(*model);
    int aiCalls = 0;
    // Stands in for the computer player: it counts the calls and moves nothing. It must be set
    // before startNewGame, which plays the game through before it returns.
    machine.sequence().hooks().doAI = [&](GameModel& m, bool both) {
        EXPECT_TRUE(both);
        EXPECT_EQ(m.state.allied.fogLevel, 2);
        ++aiCalls;
    };
    machine.startNewGame();
    // 30 turns of 3 forces give 90 calls.
    EXPECT_EQ(aiCalls, 90);   // the whole game in one call
    EXPECT_TRUE(machine.gameOver());
    // The Allied controller, set to computer above, has been handed back to a human by the time
    // the game is over.
    EXPECT_EQ(model->state.allied.controller, controllerHuman);
    // A unit of either side is fully seen.
    EXPECT_EQ(model->unit(5).hiddenLevel(), 0u);
}

TEST(SequenceOnTwoMachines, PassOnlyGameKeepsHashesEqualAfterEveryMessage) {
    auto hostModel = std::make_unique<GameModel>();
    auto guestModel = std::make_unique<GameModel>();
    buildFixtureModel(*hostModel);
    hostModel->state.lastTurn = 3;
    hostModel->state.firstActiveTurn[forceBritish] = 2;
    *guestModel = *hostModel;
    HeadlessMachine host(*hostModel);
    HeadlessMachine guest(*guestModel);
    // Joins the two dispatchers, so a message posted on one machine also reaches the other once
    // the bus delivers it.
    GameMsgBus bus(host.dispatcher(), guest.dispatcher());
    // Different viewers on the two machines must not matter.
    hostModel->state.viewingSide = sideAllied;
    // The two models now differ in viewingSide while equal hashes are demanded below, so the hash
    // has to leave that field out.
    guestModel->state.viewingSide = sideAxis;

    host.startNewGame();
    guest.startNewGame();
    int messages = 0;
    int phases = 0;
    // The first phase waits behind the turn screen, so a hook set after startNewGame still counts
    // it. Only the host's phases are counted.
    host.onPhaseStart = [&](int, int, uint64_t) { ++phases; };
    // Brings both machines to rest before comparing them. Queued commands can post messages of
    // their own, hence the second delivery; a hash taken earlier could catch one machine a message
    // ahead of the other.
    auto settle = [&] {
        bus.deliverAll();
        host.runQueuedCommands();
        guest.runQueuedCommands();
        bus.deliverAll();
        ASSERT_EQ(sharedStateHash(*hostModel), sharedStateHash(*guestModel)) << "after message " << messages;
    };
    settle();
    // The step limit ends the test if the two machines keep sending messages without ever
    // finishing.
    for (int step = 0; step < 400 && !(host.gameOver() && guest.gameOver()); ++step) {
        HeadlessMachine* machines[2] = {&host, &guest};
        bool acted = false;
        for (HeadlessMachine* m : machines) {
            // The count of handled messages tells whether this machine's step did anything; the
            // screen and pass calls are not asked for a result.
            const uint32_t before = m->dispatcher().handledCount();
            if (m->turnScreenShown()) {
                m->turnScreenTick();
                // The tick goes first, as it reports this machine ready. The key is tried when the
                // tick had nothing left to send and the local player is the one to move.
                if (m->dispatcher().handledCount() == before && m->localPlayerMayAct()) m->turnScreenKey();
            } else if (m->phaseRunning()) {
                m->passTurn();
            }
            if (m->dispatcher().handledCount() != before) {
                acted = true;
                ++messages;
                settle();
            }
        }
        // If neither machine handled a message, another round would find the same state. Leaving
        // here makes a stall show up in the gameOver checks below.
        if (!acted) break;
    }
    EXPECT_TRUE(host.gameOver());
    EXPECT_TRUE(guest.gameOver());
    // Turn 1 has two phases, turns 2 and 3 have three each: 8 in all.
    EXPECT_EQ(phases, 3 + 3 + 2);   // the British join in turn 2
    EXPECT_GT(messages, 30);
    // In a game played by the rules neither side should ever send something the other has to turn
    // down.
    EXPECT_EQ(bus.machine(0).refusedCount(), 0u);
    EXPECT_EQ(bus.machine(1).refusedCount(), 0u);
}

} // namespace

namespace {

TEST(TurnMessages, NetworkTurnScreenNeedsBothReadyAndTheMover) {
    auto hostModel = std::make_unique<GameModel>();
    auto guestModel = std::make_unique<GameModel>();
    buildFixtureModel(*hostModel);   // Allies: player 0, Axis: player 1
    *guestModel = *hostModel;
    HeadlessMachine host(*hostModel);
    HeadlessMachine guest(*guestModel);
    GameMsgBus bus(host.dispatcher(), guest.dispatcher());
    // A message 6 that changes nothing says so in each machine's log.
    std::vector<std::string> hostLog, guestLog;
    host.dispatcher().hooks().log = [&](int, const char* text) { hostLog.emplace_back(text); };
    guest.dispatcher().hooks().log = [&](int, const char* text) { guestLog.emplace_back(text); };
    // Both texts must stand in the same line, so a refusal of message 6 for another reason does
    // not count as a match.
    auto logged = [](const std::vector<std::string>& lines, const char* what) {
        for (const std::string& line : lines)
            if (line.find("refused game message 6") != std::string::npos && line.find(what) != std::string::npos)
                return true;
        return false;
    };
    host.startNewGame();
    guest.startNewGame();
    ASSERT_TRUE(guest.localPlayerMayAct());   // the Axis opens

    // Before both are ready the key does nothing; a forced message 6 is ignored.
    guest.dispatcher().postWord(gmTurnScreenDone, 1);
    bus.deliverAll();
    host.runQueuedCommands();
    guest.runQueuedCommands();
    EXPECT_EQ(guest.phasesStarted(), 0);
    EXPECT_TRUE(guest.turnScreenShown());
    EXPECT_TRUE(logged(hostLog, "ready")) << "the host's log says why the guest's 6 did nothing";
    EXPECT_TRUE(logged(guestLog, "ready"));

    // Both ready: the host (not to move) may not start the Axis phase.
    host.turnScreenTick();
    bus.deliverAll();
    guest.turnScreenTick();
    bus.deliverAll();
    ASSERT_TRUE(hostModel->rules.sequence.readyFlags[0] && hostModel->rules.sequence.readyFlags[1]);
    // Emptied so that the matches below can come only from the host's message and not from the
    // guest's earlier one.
    hostLog.clear();
    guestLog.clear();
    host.dispatcher().postWord(gmTurnScreenDone, 0);
    bus.deliverAll();
    host.runQueuedCommands();
    // Both players are ready now, so the refusal rests on the sender alone: the host plays the
    // Allies and the Axis is to move.
    EXPECT_EQ(host.phasesStarted(), 0);
    EXPECT_TRUE(logged(hostLog, "player to move"));
    EXPECT_TRUE(logged(guestLog, "player to move")) << "the guest's log says why the host's 6 did nothing";

    // The same message now comes from the player to move with both ready, and starts the phase on
    // both machines.
    guest.turnScreenKey();
    bus.deliverAll();
    host.runQueuedCommands();
    guest.runQueuedCommands();
    EXPECT_EQ(host.phasesStarted(), 1);
    EXPECT_EQ(guest.phasesStarted(), 1);
    // The flags are cleared as the phase starts, so the next turn screen has to wait for both
    // players again.
    EXPECT_FALSE(hostModel->rules.sequence.readyFlags[0]);
    EXPECT_EQ(sharedStateHash(*hostModel), sharedStateHash(*guestModel));
    // The watching host views its own side.
    EXPECT_EQ(hostModel->state.viewingSide, sideAllied);
    EXPECT_EQ(guestModel->state.viewingSide, sideAxis);
}

} // namespace
