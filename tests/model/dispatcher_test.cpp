// The dispatcher: routing, the checks in front of the handlers, the queue, and the load and
// restart handshakes.
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "game/model/messages/GameDispatcher.h"
#include "game/model/records/GameModel.h"
#include "game/harness/GameMsgBus.h"
#include "game/harness/fixtureModel.h"
#include "game/model/records/hexGeometry.h"
#include "game/model/messages/stateHash.h"
#include "combat_fixture.h"
#include "game/model/session/gameSession.h"
#include "msgTestSupport.h"

using namespace tavik;
using namespace tavik::test;

namespace {

// A fixture game behind a dispatcher whose handlers only record what reached them.
class Dispatching : public ::testing::Test {
protected:
    // Each test starts with a fresh fixture model and a dispatcher on it. The recording handlers
    // do none of the game's work, so whatever changes in the model comes from the dispatcher
    // itself.
    void SetUp() override {
        model = std::make_unique<GameModel>();
        buildFixtureModel(*model);
        dispatcher = std::make_unique<GameDispatcher>(*model);
        // Counting starts at 1, so no recorder is set for group 0.
        for (int g = 1; g < static_cast<int>(GameHandler::count); ++g) {
            // The group number is captured by value. A reference would leave all the handlers with
            // a loop variable that no longer exists.
            dispatcher->setHandler(static_cast<GameHandler>(g), [this, g](GameDispatcher&, const gameMsg& msg, int) {
                reached.emplace_back(msg.type, g);
            });
        }
        dispatcher->hooks().log = [this](int, const char* text) { logLines.emplace_back(text); };
    }
    // Sets the flags in the model directly and not through sessionOpened. The check that holds
    // messages back until the set-up opens therefore stays out of the way, and a time limit from
    // player 0 passes without openSetup.
    void network(int localPlayer) {
        model->machine.networkGame = true;
        model->machine.localPlayer = static_cast<int16_t>(localPlayer);
    }
    // Goes straight into dispatch, the way a port hands over a message that has arrived, and not
    // through post.
    void send(const Msg& m) { dispatcher->dispatch(m.msg, m.length); }

    // The dispatcher works on this model by reference. The model is declared first so that it is
    // destroyed after the dispatcher.
    std::unique_ptr<GameModel> model;
    std::unique_ptr<GameDispatcher> dispatcher;
    std::vector<std::pair<int, int>> reached;   // type, handler group
    std::vector<std::string> logLines;
};

} // namespace

// Types outside the catalogue and the types nobody sends reach no handler and are refused with
// a line in the log; the session layer's own notices (negative types) are not game messages at
// all and pass without a word.
TEST_F(Dispatching, TypesOutsideTheCatalogueAndUnusedTypesReachNoHandler) {
    // Counts the refusals to expect: the twelve types of 0 and above are sent twice each, which
    // makes 24, and the negative ones add none.
    int refusable = 0;
    // 0 must stay first and 43 last in this list, because the first and last log lines are
    // compared with these two types below.
    for (int type : {0, 44, 45, 32767, -1, -2, -3, -4, -5, -6, -7, -32768, 3, 9, 28, 38, 5, 17, 18, 43}) {
        Msg m = words(type, 0, {1});
        send(m);
        // The second send has no payload at all. The type alone must decide, whatever length comes
        // with it.
        m.length = 0;
        send(m);
        if (type >= 0) refusable += 2;
    }
    EXPECT_TRUE(reached.empty());
    EXPECT_EQ(dispatcher->refusedCount(), static_cast<uint32_t>(refusable));
    ASSERT_FALSE(logLines.empty());
    EXPECT_EQ(logLines.front(), "refused game message 0 from player 0: not a game message");
    EXPECT_EQ(logLines.back(), "refused game message 43 from player 0: a type nobody sends");
    // Refused types must not be counted as load reports either.
    EXPECT_EQ(model->machine.loadMessagesReceived, 0);
}

TEST_F(Dispatching, EachTypeReachesItsHandler) {
    struct Case {
        Msg msg;
        GameHandler handler;
    };
    phaseAction supply = fixtureAction(actionSupply, 0);
    // An Axis unit beside the U.S. units at (5, 5), so that the rules give a combat there.
    const HexXY north = neighbourOf(5, 5, dirN);
    // The unit has to stand on the map before ruledCombat runs, since the combat record is worked
    // out from the model as it is then.
    placeFixtureUnit(*model, 9, forceAxis, north.x, north.y);
    const combatResult combat = ruledCombat(*model, 5, 5, {9}, 4);
    // Nothing here runs in network play, so player 0 may send every one of these types. The values
    // are ones the checks accept, often the highest: time limit 15, Greif slot 2, air slot 3 and
    // 59 seconds.
    const Case cases[] = {
        {words(gmStartToggle, 0, {29}), GameHandler::setup},
        {words(gmStartCycle, 0, {22}), GameHandler::setup},
        {text(gmScenarioPick, 0, "winter.scn", scenarioNameFieldSize), GameHandler::setup},
        {words(gmTurnScreenDone, 0, {0}), GameHandler::turn},
        {words(gmPlayerReady, 0, {0}), GameHandler::turn},
        {words(gmStartGame, 0, {0}), GameHandler::setup},
        {record(gmMoveOrder, 0, fixtureMove()), GameHandler::move},
        {words(gmMoveCommit, 0, {1}), GameHandler::undo},
        {record(gmMoveUndo, 0, fixtureMove()), GameHandler::undo},
        {record(gmBridgeBuild, 0, bridgeOrder{5, 5, 6, 4, 0, {2, 3, 0}, {0, 0, 0}}), GameHandler::bridge},
        {record(gmBridgeBlow, 0, bridgeOrder{5, 5, 6, 4, 0, {2, 3, 0}, {17, 100, 0}}), GameHandler::bridge},
        {longs(gmAssaultOpen, 0, {5, 5}), GameHandler::assault},
        {longs(gmAssaultClose, 0, {5, 5}), GameHandler::assault},
        {record(gmCombatResult, 0, combat), GameHandler::combat},
        {words(gmEndTurn, 0, {0}), GameHandler::turn},
        {record(gmUnitAction, 0, supply), GameHandler::specialPhase},
        {record(gmGreifMarker, 0, fixtureAction(actionGreifMarker, 2)), GameHandler::specialPhase},
        {words(gmGreifRemove, 0, {2}), GameHandler::specialPhase},
        {words(gmAirRemove, 0, {3}), GameHandler::specialPhase},
        {record(gmAirMarker, 0, fixtureAction(actionAirMarker, 3)), GameHandler::specialPhase},
        {text(gmChatLine, 0, "hello", chatLineSize), GameHandler::chatLog},
        {words(gmPeerArrived, 0, {0}), GameHandler::startScreen},
        {text(gmNetFileName, 0, "game1", netGameNameFieldSize), GameHandler::netFileName},
        {words(gmNetFileCancel, 0, {0}), GameHandler::netFileName},
        {words(gmTimeLimit, 0, {15}), GameHandler::setup},
        {words(gmTurnClockStart, 0, {0}), GameHandler::turnClock},
        {longs(gmTimeLeft, 0, {3, 59}), GameHandler::turnClock},
        {words(gmPlayerQuit, 0, {0}), GameHandler::playerQuit},
        {words(gmVersion, 0, {100}), GameHandler::startScreen},
    };
    for (const Case& c : cases) {
        // Cleared for each case, so that exactly one entry afterwards means that this message
        // reached one handler once.
        reached.clear();
        send(c.msg);
        // Stops the test on failure because the entry is read next. The refusal text shows which
        // check turned the message away.
        ASSERT_EQ(reached.size(), 1u) << "type " << c.msg.msg.type << ": " << dispatcher->lastRefusal();
        EXPECT_EQ(reached[0].first, c.msg.msg.type);
        EXPECT_EQ(reached[0].second, static_cast<int>(c.handler)) << "type " << c.msg.msg.type;
        // The lookup by type must agree with the group that really received the message.
        EXPECT_EQ(handlerOfType(c.msg.msg.type), c.handler);
    }
    EXPECT_EQ(dispatcher->refusedCount(), 0u);
}

TEST_F(Dispatching, SoloPlayLetsEveryPlayerActAndCountsAsLocal) {
    // Without a network game the player number does not matter at all: even -1, 2 and 15, which
    // belong to no player, may act and count as local.
    for (int player : {-1, 0, 1, 2, 15}) {
        EXPECT_EQ(dispatcher->mayPlayerAct(player), 1) << player;
        EXPECT_EQ(dispatcher->isLocalPlayer(player), 1) << player;
    }
    // The program's own dispatcher starts in solo play as well.
    EXPECT_EQ(mayPlayerAct(1), 1);
    // These calls without an object ask the program's own dispatcher and not the one of this
    // fixture.
    EXPECT_EQ(isLocalPlayer(1), 1);
}

TEST_F(Dispatching, NetworkPlayActsByControllerOfTheSideToMove) {
    network(1);
    // Fixture: Allied controller 2 (player 0), Axis controller 3 (player 1); the Axis moves.
    EXPECT_EQ(dispatcher->mayPlayerAct(1), 1);
    // The local player plays no part in this answer. It depends on who controls the side to move,
    // so it changes for both players when the side changes below.
    EXPECT_EQ(dispatcher->mayPlayerAct(0), 0);
    model->state.sideToMove = sideAllied;
    EXPECT_EQ(dispatcher->mayPlayerAct(0), 1);
    EXPECT_EQ(dispatcher->mayPlayerAct(1), 0);
    // With no side to move there is no controller to match, and both players are turned away.
    model->state.sideToMove = sideNone;
    EXPECT_EQ(dispatcher->mayPlayerAct(0), 0);
    EXPECT_EQ(dispatcher->mayPlayerAct(1), 0);
    // Being local depends only on the number given to network() and holds even while nobody may
    // act.
    EXPECT_EQ(dispatcher->isLocalPlayer(1), 1);
    EXPECT_EQ(dispatcher->isLocalPlayer(0), 0);
}

// Every refused message leaves the shared state as it was and reaches no handler.
TEST_F(Dispatching, InvalidMessagesChangeNothingAndAreLogged) {
    network(0);   // the Axis (player 1) is to move
    // Starts from an order that is accepted, lets the caller spoil one field and sends it as
    // player 1, who may act. The spoilt field is then the only ground for a refusal.
    auto badOrder = [](auto spoil) {
        moveOrder o = fixtureMove();
        spoil(o);
        return record(gmMoveOrder, 1, o);
    };
    // The base for the combat cases. Those from player 1 copy it and spoil one field, while the
    // one from player 0 sends it as it is and is refused for its sender.
    combatResult combat{0, 1, 0, 5, 5, 4, 3, 0};
    struct Case {
        const char* name;
        Msg msg;
    };
    // Many cases lie one step past a value that other tests send with success: time limit 16 after
    // 15, Greif slot 3 after 2, air slot 4 after 3, 60 seconds after 59 and weather index 70 after
    // 69. When a limit changes, both sides of it need changing here.
    const Case cases[] = {
        {"short payload", words(gmTimeLimit, 0, {})},
        {"long payload", words(gmTimeLimit, 0, {3, 3})},
        {"move order one byte short", [] { Msg m = record(gmMoveOrder, 1, fixtureMove()); m.length -= 1; return m; }()},
        {"sender 2", words(gmChatLine, 2, {})},
        {"sender -1", words(gmVersion, -1, {100})},
        {"set-up from the guest", words(gmStartToggle, 1, {29})},
        {"time limit from the guest", words(gmTimeLimit, 1, {3})},
        {"weather roll from the guest", words(gmWeatherRoll, 1, {3, 2})},
        {"restart answer from the host", words(gmNetRestartAnswer, 0, {1})},
        {"move by the player who may not act", record(gmMoveOrder, 0, fixtureMove())},
        {"combat by the player who may not act", record(gmCombatResult, 0, combat)},
        {"end turn by the player who may not act", words(gmEndTurn, 0, {0})},
        {"marker by the player who may not act", record(gmGreifMarker, 0, fixtureAction(actionGreifMarker, 0))},
        {"toggle control 28", words(gmStartToggle, 0, {28})},
        {"cycle control 23", words(gmStartCycle, 0, {23})},
        {"ready for another player", words(gmPlayerReady, 0, {1})},
        {"start for another player", words(gmStartGame, 0, {1})},
        {"player number 2", words(gmTurnScreenDone, 0, {2})},
        {"loaded for another player", words(gmScenarioLoaded, 1, {0})},
        {"order unit slot 400", badOrder([](moveOrder& o) { o.units[1] = 400; })},
        {"order moving unit not in its slot", badOrder([](moveOrder& o) { o.moving[1] = 7; })},
        {"order hex outside", badOrder([](moveOrder& o) { o.hexX = 62; })},
        {"order destination outside", badOrder([](moveOrder& o) { o.destY = 50; })},
        {"order force 0", badOrder([](moveOrder& o) { o.force = 0; })},
        {"order path length 101", badOrder([](moveOrder& o) { o.pathLength = 101; })},
        {"order path direction 7", badOrder([](moveOrder& o) { o.path[0] = 7; })},
        {"bridge target outside", record(gmBridgeBuild, 1, bridgeOrder{5, 5, 0, 4, 0, {2, 0, 0}, {0, 0, 0}})},
        {"bridge roll 101", record(gmBridgeBlow, 1, bridgeOrder{5, 5, 6, 4, 0, {2, 0, 0}, {101, 0, 0}})},
        {"assault hex outside", longs(gmAssaultOpen, 1, {70000, 5})},
        {"combat column 13", [&] { combatResult c = combat; c.column = 13; return record(gmCombatResult, 1, c); }()},
        {"combat attacker slot", [&] { combatResult c = combat; c.attackers[17] = 999; return record(gmCombatResult, 1, c); }()},
        {"combat target outside", [&] { combatResult c = combat; c.targetY = 0; return record(gmCombatResult, 1, c); }()},
        {"Greif slot 3", record(gmGreifMarker, 1, fixtureAction(actionGreifMarker, 3))},
        {"air slot 4", record(gmAirMarker, 1, fixtureAction(actionAirMarker, 4))},
        {"Greif removal slot 3", words(gmGreifRemove, 1, {3})},
        {"air removal slot -1", words(gmAirRemove, 1, {-1})},
        {"replacement without a unit", [] { phaseAction a = fixtureAction(actionInfantryReplacement, 0); a.unit = 0; return record(gmUnitAction, 1, a); }()},
        {"action unit 400", [] { phaseAction a = fixtureAction(actionSupply, 0); a.unit = 400; return record(gmUnitAction, 1, a); }()},
        {"action hex outside", [] { phaseAction a = fixtureAction(actionSupply, 0); a.hexX = 0; return record(gmUnitAction, 1, a); }()},
        {"chat force 9", [] { Msg m = text(gmChatLine, 0, "hi", chatLineSize); m.msg.payload[79] = 9; return m; }()},
        {"scenario name with a path", text(gmScenarioPick, 0, "../save/x", scenarioNameFieldSize)},
        {"scenario name with a slash", text(gmScenarioPick, 0, "a/b.scn", scenarioNameFieldSize)},
        {"scenario name with a backslash", text(gmScenarioPick, 0, "a\\b.scn", scenarioNameFieldSize)},
        {"empty scenario name", text(gmScenarioPick, 0, "", scenarioNameFieldSize)},
        {"unterminated scenario name", text(gmScenarioPick, 0, "abcdefghijklmnopqrstuvwxyz", scenarioNameFieldSize)},
        {"network name with a space", text(gmNetFileName, 0, "my game", netGameNameFieldSize)},
        {"restart name starting with a dot", text(gmNetRestart, 0, ".hidden", netGameNameFieldSize)},
        {"time limit 16", words(gmTimeLimit, 0, {16})},
        {"time left 60 seconds", longs(gmTimeLeft, 0, {1, 60})},
        {"time left negative", longs(gmTimeLeft, 0, {-1, 0})},
        {"restart answer 2", words(gmNetRestartAnswer, 1, {2})},
        {"reinforcement slot 400", words(gmReinforceDelay, 0, {400, 3})},
        {"reinforcement countdown 0", words(gmReinforceDelay, 0, {9, 0})},
        {"reinforcement countdown 71", words(gmReinforceDelay, 0, {9, 71})},
        {"weather index 70", words(gmWeatherRoll, 0, {70, 2})},
        {"weather index -1", words(gmWeatherRoll, 0, {-1, 2})},
        {"weather code 0", words(gmWeatherRoll, 0, {3, 0})},
        {"weather code 4", words(gmWeatherRoll, 0, {3, 4})},
    };
    // Taken once before all the cases. Since no message may change anything, the same value has to
    // hold after each of them.
    const uint64_t before = sharedStateHash(*model);
    uint32_t refused = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        send(c.msg);
        ++refused;
        // Each message must add exactly one refusal, so a message dropped without being counted
        // fails here as well as one that is counted twice.
        EXPECT_EQ(dispatcher->refusedCount(), refused);
        EXPECT_TRUE(reached.empty());
        EXPECT_EQ(sharedStateHash(*model), before);
        ASSERT_FALSE(logLines.empty());
        EXPECT_NE(logLines.back().find("refused game message"), std::string::npos);
    }
    // Among the cases is a load report that player 1 sent in the name of player 0. It must have
    // set the flag of neither player.
    EXPECT_FALSE(model->machine.loadedFlags[0] || model->machine.loadedFlags[1]);
    // The same messages from the right machine pass.
    send(words(gmTimeLimit, 0, {3}));
    // This is the order badOrder starts from, unspoilt. That it passes shows that the spoilt ones
    // were refused for their one changed field.
    send(record(gmMoveOrder, 1, fixtureMove()));
    EXPECT_EQ(reached.size(), 2u);
}

TEST_F(Dispatching, RecordsFromTheWireAreBounded) {
    uint8_t wire[400] = {};
    // The type starts at byte 0 and the payload at byte 4 after the header. Six bytes are
    // therefore a time limit message with one word, 5.
    wire[0] = gmTimeLimit;
    wire[4] = 5;
    dispatcher->dispatchRecord(wire, 6);
    ASSERT_EQ(reached.size(), 1u);
    dispatcher->dispatchRecord(wire, 3);                 // shorter than the header
    dispatcher->dispatchRecord(nullptr, 10);
    // A record too short for a header and a null record are dropped without being counted, unlike
    // the oversized one below, which is a refusal.
    EXPECT_EQ(dispatcher->refusedCount(), 0u);
    dispatcher->dispatchRecord(wire, sizeof(wire));      // longer than any record
    EXPECT_EQ(dispatcher->refusedCount(), 1u);
    EXPECT_EQ(reached.size(), 1u);
    // A payload one byte over the maximum is turned down by post itself, which tells its caller by
    // returning false.
    EXPECT_FALSE(dispatcher->post(gmChatLine, wire, gameMsgMaxPayload + 1));
}

// A message posted while another is handled is applied after it; load messages at once.
TEST_F(Dispatching, MessagesPostedDuringAHandlerWaitForIt) {
    std::vector<std::string> order;
    // Posts two messages that must wait and one that must not. The texts pushed into order record
    // when each takes effect.
    dispatcher->setHandler(GameHandler::move, [&](GameDispatcher& d, const gameMsg&, int) {
        order.push_back("move begins");
        d.postWord(gmEndTurn, 0);
        d.postWord(gmTimeLimit, 0);
        // Both messages are still in the queue, which shows that post did not run their handlers
        // inside this one.
        EXPECT_EQ(d.queued(), 2u);
        d.postWords(gmWeatherRoll, 4, 3);
        // Reads the entry while the handler is still running, so the first text is possible only
        // if the weather roll skipped the queue.
        order.push_back(d.model().block.weather[4].code() == 3 ? "weather applied at once" : "weather waits");
        order.push_back("move ends");
    });
    dispatcher->setHandler(GameHandler::turn, [&](GameDispatcher& d, const gameMsg&, int) {
        order.push_back("end turn");
        // Joins the queue behind the time limit of 0 that the move handler posted earlier. The
        // limits must therefore arrive as 0 and then 7.
        d.postWord(gmTimeLimit, 7);
    });
    dispatcher->setHandler(GameHandler::setup, [&](GameDispatcher&, const gameMsg& msg, int) {
        order.push_back("time limit " + std::to_string(payloadWord(msg, 0)));
    });
    // The code is in the bits from 12 up. 0x2005 has code 2 and the low bits 0x005; a roll of 3
    // replaces the code alone and gives 0x3005.
    model->block.weather[4].word = 0x2005;
    send(record(gmMoveOrder, 0, fixtureMove()));
    const std::vector<std::string> expected = {"move begins", "weather applied at once", "move ends", "end turn",
                                               "time limit 0", "time limit 7"};
    EXPECT_EQ(order, expected);
    EXPECT_EQ(model->block.weather[4].word, 0x3005) << "bits 0-11 of the entry stay";
    // The one send also worked off all that the handlers posted, so nothing is left for a later
    // call.
    EXPECT_EQ(dispatcher->queued(), 0u);
}

TEST_F(Dispatching, AHandlerThatKeepsPostingCannotGrowTheQueueWithoutEnd) {
    int applied = 0;
    dispatcher->setHandler(GameHandler::setup, [&](GameDispatcher& d, const gameMsg&, int) {
        ++applied;
        const Msg limit = words(gmTimeLimit, 0, {1});
        if (applied == 1) {
            // The number must stay above maxQueued. Otherwise nothing would be refused, and the
            // unsigned subtraction at the end of the test could wrap round.
            for (int i = 0; i < 300; ++i) d.post(gmTimeLimit, limit.msg.payload, limit.length);
        }
    });
    send(words(gmTimeLimit, 0, {1}));
    // One run for the message sent from outside and one for each message that found room in the
    // queue. The rest are refused and not applied later.
    EXPECT_EQ(applied, 1 + static_cast<int>(GameDispatcher::maxQueued));
    EXPECT_EQ(dispatcher->refusedCount(), 300u - GameDispatcher::maxQueued);
}

TEST_F(Dispatching, LoadHandler) {
    send(words(gmReinforceDelay, 0, {9, 5}));
    EXPECT_EQ(model->unit(9).arrivalCountdown, 5);
    ASSERT_FALSE(logLines.empty());
    // The line break is part of the logged text, and the numbers are padded to two places.
    EXPECT_EQ(logLines.back(), "Unit  9, rein  5\n");
    // 69 is the last weather index taken. The code 1 at the top becomes 3 and the low bits 0xABC
    // stay, which gives 0x3ABC.
    model->block.weather[69].word = 0x1ABC;
    send(words(gmWeatherRoll, 0, {69, 3}));
    EXPECT_EQ(model->block.weather[69].word, 0x3ABC);
    send(words(gmScenarioLoaded, 0, {0}));
    // The same report twice: the flag simply stays set, but the counter goes up for each one and
    // ends at 2.
    send(words(gmScenarioLoaded, 0, {0}));
    EXPECT_TRUE(model->machine.loadedFlags[0]);
    EXPECT_FALSE(model->machine.loadedFlags[1]);
    EXPECT_EQ(model->machine.loadMessagesReceived, 2);
    EXPECT_TRUE(reached.empty()) << "the load messages are the model's own";
}

namespace {

// Two fixture games joined on the bus, with the hooks the handshakes call.
class TwoMachines : public ::testing::Test {
protected:
    // Index 0 is the host and index 1 the guest. The hooks write to separate lists for the two, so
    // a test can tell on which machine a box, a question or a restart happened.
    void SetUp() override {
        for (int p = 0; p < 2; ++p) {
            models[p] = std::make_unique<GameModel>();
            buildFixtureModel(*models[p]);
            dispatchers[p] = std::make_unique<GameDispatcher>(*models[p]);
            // The index is captured by value, so each hook keeps writing to its own machine's list
            // after the loop ends. The four texts are joined with bars and can be compared as one
            // string.
            dispatchers[p]->hooks().messageBox = [this, p](const char* a, const char* b, const char* c, const char* d) {
                boxes[p].push_back(std::string(a) + "|" + b + "|" + c + "|" + d);
            };
            dispatchers[p]->hooks().warning = [this, p](const char* text) { warnings[p].emplace_back(text); };
            dispatchers[p]->hooks().networkFileExists = [this, p](const char* name) {
                asked[p].emplace_back(name);
                // Read at the moment of the question, so a test may change the flag at any time
                // before it delivers the messages.
                return fileOnGuest;
            };
            dispatchers[p]->hooks().restartNetworkGame = [this, p](const char* name) { restarted[p].emplace_back(name); };
        }
        // The bus takes references to both dispatchers, so it can be made only after the loop.
        bus = std::make_unique<GameMsgBus>(*dispatchers[0], *dispatchers[1]);
    }

    std::unique_ptr<GameModel> models[2];
    std::unique_ptr<GameDispatcher> dispatchers[2];
    std::unique_ptr<GameMsgBus> bus;
    bool fileOnGuest = true;
    std::vector<std::string> boxes[2], warnings[2], asked[2], restarted[2];
};

} // namespace

TEST_F(TwoMachines, RestartWhenTheGuestHasTheFile) {
    // The ending from the underscore on is not part of the file's name: both the guest's search
    // and the restart must use just "bulge".
    const Msg name = text(gmNetRestart, 0, "bulge_0412", netGameNameFieldSize);
    dispatchers[0]->post(gmNetRestart, name.msg.payload, name.length);
    // Runs the whole exchange: the guest gets the name and looks for the file, answers yes, and
    // the host's go follows. No further call is needed before the checks.
    bus->deliverAll();
    EXPECT_TRUE(asked[0].empty()) << "only the guest looks for the file";
    ASSERT_EQ(asked[1].size(), 1u);
    EXPECT_EQ(asked[1][0], "bulge");
    ASSERT_EQ(restarted[0].size(), 1u);
    ASSERT_EQ(restarted[1].size(), 1u);
    EXPECT_EQ(restarted[0][0], "bulge");
    EXPECT_EQ(restarted[1][0], "bulge");
    EXPECT_TRUE(boxes[0].empty());
}

TEST_F(TwoMachines, RestartWhenTheGuestLacksTheFile) {
    // Has to be set before the messages are delivered, since the guest looks for the file during
    // deliverAll.
    fileOnGuest = false;
    const Msg name = text(gmNetRestart, 0, "bulge", netGameNameFieldSize);
    dispatchers[0]->post(gmNetRestart, name.msg.payload, name.length);
    bus->deliverAll();
    ASSERT_EQ(boxes[0].size(), 1u);
    // The box names the guest as player 2 although its index is 1, and it opens on the host alone,
    // which asked for the restart.
    EXPECT_EQ(boxes[0][0], "File Error|Player 2 does not|appear to have that file.|Cannot restart net game.");
    EXPECT_TRUE(boxes[1].empty());
    // A no must stop both machines. If one of them restarted alone, the two would no longer be in
    // the same game.
    EXPECT_TRUE(restarted[0].empty());
    EXPECT_TRUE(restarted[1].empty());
}

// Restart answers and goes that answer no question of this machine are refused: a guest's
// stray yes reloads nothing, a stream of noes opens no boxes, a go comes only after a yes,
// and a refused restart leaves no name behind for a later message to load.
TEST_F(TwoMachines, RestartMessagesNobodyAskedForAreRefused) {
    const Msg yes = words(gmNetRestartAnswer, 1, {1});
    const Msg no = words(gmNetRestartAnswer, 1, {0});
    const Msg go = words(gmNetRestartGo, 0, {0});
    const uint32_t refusedBefore = dispatchers[0]->refusedCount();
    bus->machine(1).post(gmNetRestartAnswer, yes.msg.payload, yes.length);
    for (int i = 0; i < 5; ++i) bus->machine(1).post(gmNetRestartAnswer, no.msg.payload, no.length);
    bus->deliverAll();
    // One yes and five noes make six refusals, as the host has no question open that they could
    // answer.
    EXPECT_EQ(dispatchers[0]->refusedCount(), refusedBefore + 6);
    EXPECT_TRUE(boxes[0].empty());
    EXPECT_TRUE(restarted[0].empty());
    EXPECT_TRUE(restarted[1].empty());
    // A go the guest never agreed to.
    bus->machine(0).post(gmNetRestartGo, go.msg.payload, go.length);
    bus->deliverAll();
    // The guest did not say yes to anything, so the go on its own must not make it load.
    EXPECT_TRUE(restarted[1].empty());

    // A refused restart: the name is gone on both, and a late yes loads nothing.
    fileOnGuest = false;
    const Msg name = text(gmNetRestart, 0, "bulge", netGameNameFieldSize);
    dispatchers[0]->post(gmNetRestart, name.msg.payload, name.length);
    bus->deliverAll();
    EXPECT_EQ(boxes[0].size(), 1u);
    // The name must be gone on both machines. If it stayed, the late yes sent next could restart a
    // game that was already turned down.
    EXPECT_STREQ(models[0]->machine.restartName, "");
    EXPECT_STREQ(models[1]->machine.restartName, "");
    bus->machine(1).post(gmNetRestartAnswer, yes.msg.payload, yes.length);
    bus->deliverAll();
    EXPECT_TRUE(restarted[0].empty());
    // Still the one box from the refused restart; the late yes opened no second one.
    EXPECT_EQ(boxes[0].size(), 1u);

    // An agreed restart happens once; a repeated yes afterwards is refused.
    fileOnGuest = true;
    dispatchers[0]->post(gmNetRestart, name.msg.payload, name.length);
    bus->deliverAll();
    // The agreed restart has used up both the question and the guest's yes. Repeating the answer
    // to the host and the go to the guest must leave each count at 1.
    bus->machine(1).post(gmNetRestartAnswer, yes.msg.payload, yes.length);
    bus->machine(0).post(gmNetRestartGo, go.msg.payload, go.length);
    bus->deliverAll();
    EXPECT_EQ(restarted[0].size(), 1u);
    EXPECT_EQ(restarted[1].size(), 1u);
}

// From the moment a session exists, the other machine's messages meet the phase of this one:
// before this machine's start screen opens nothing but the other start screen's arrival and
// version and a quit is taken (a guest's early game name must not start an empty game, nor a
// host's early start a load); once it is open, the set-up goes its way.
TEST_F(Dispatching, BeforeTheStartScreenOnlyArrivalVersionAndQuitAreTaken) {
    struct Case {
        Msg msg;
        bool taken;
    };
    // The test runs once as host and once as guest, because the rule holds for both. The messages
    // come from the other player each time.
    for (const int local : {0, 1}) {
        const int other = 1 - local;
        SCOPED_TRACE(local == 0 ? "this machine hosts" : "this machine joins");
        dispatcher->sessionOpened(local);
        EXPECT_TRUE(model->machine.networkGame);
        EXPECT_EQ(model->machine.localPlayer, local);
        // Built again in each round, since the sender and many payloads depend on who the other
        // player is.
        const Case cases[] = {
            {text(gmNetFileName, other, "Early", netGameNameFieldSize), false},
            {words(gmNetFileCancel, other, {other}), false},
            {words(gmStartGame, other, {other}), false},
            {text(gmScenarioPick, other, "winter.scn", scenarioNameFieldSize), false},
            {words(gmStartToggle, other, {29}), false},
            {words(gmTimeLimit, other, {9}), false},
            {words(gmPlayerReady, other, {other}), false},
            {words(gmTurnScreenDone, other, {other}), false},
            {text(gmChatLine, other, "hello", chatLineSize), false},
            {words(gmScenarioLoaded, other, {other}), false},
            {words(gmWeatherRoll, other, {2, 3}), false},
            {text(gmNetRestart, other, "bulge", netGameNameFieldSize), false},
            {words(gmNetRestartGo, other, {other}), false},
            {words(gmPeerArrived, other, {other}), true},
            {words(gmVersion, other, {100}), true},
            {words(gmPlayerQuit, other, {other}), true},
        };
        for (const Case& c : cases) {
            reached.clear();
            const uint32_t refused = dispatcher->refusedCount();
            send(c.msg);
            EXPECT_EQ(reached.size(), c.taken ? 1u : 0u) << "type " << c.msg.msg.type;
            // A refused message adds one to the count and a taken one adds nothing, so a message
            // that is dropped without a refusal fails here.
            EXPECT_EQ(dispatcher->refusedCount(), refused + (c.taken ? 0u : 1u)) << "type " << c.msg.msg.type;
        }
        EXPECT_EQ(model->machine.loadMessagesReceived, 0);
        // The restart go is the last refused case in the list. The three after it are taken and
        // log no refusal, so its line must still be the last one.
        EXPECT_EQ(logLines.back(), "refused game message " + std::to_string(gmNetRestartGo) + " from player " +
                                       std::to_string(other) + ": message before this machine's set-up opened");

        // The start screen opens: the host's set-up is taken now, the guest's never.
        dispatcher->openSetup();
        reached.clear();
        send(words(gmTimeLimit, 0, {9}));
        // An arrival is taken both before and after the opening, while the time limit of the host
        // passes only now. Together they make the two entries expected below.
        send(words(gmPeerArrived, other, {other}));
        EXPECT_EQ(reached.size(), 2u) << dispatcher->lastRefusal();
        // Opening the set-up is not enough for a game name: without a start before it, the name is
        // still refused, whichever machine this is.
        send(text(gmNetFileName, 1, "Early", netGameNameFieldSize));
        EXPECT_EQ(reached.size(), 2u) << "a name before any start";
        // Ends the session so that the next round opens its own and is again held back until its
        // set-up opens.
        dispatcher->sessionClosed();
        EXPECT_FALSE(model->machine.networkGame);
    }
}

// During a game the other machine's start screen messages, rolls and load reports are refused
// and logged; the load's are taken while a load is under way and until the other machine moves on.
TEST_F(TwoMachines, StartScreenMessagesAndLoadReportsDuringAGameAreRefused) {
    std::vector<std::string> logs;
    // Only the guest's log is collected, because in this test the guest is the one that has to
    // refuse.
    dispatchers[1]->hooks().log = [&](int, const char* text) { logs.emplace_back(text); };
    const uint32_t refusedAtStart = dispatchers[1]->refusedCount();
    // A game started and named on both machines; both loads report.
    bus->machine(0).postWord(gmStartGame, 0);
    bus->deliverAll();
    // The guest reports first and the host after it. With both reports delivered, the guest's own
    // load is over.
    bus->machine(1).postWord(gmScenarioLoaded, 1);
    bus->machine(0).postWord(gmScenarioLoaded, 0);
    bus->deliverAll();
    // The host's last reports reach the guest after its own load is over, but before
    // anything else the host sends: they still belong to the load.
    bus->machine(0).postWord(gmScenarioLoaded, 0);
    bus->machine(0).postWord(gmScenarioLoaded, 0);
    const Msg name = text(gmNetFileName, 0, "bulge", netGameNameFieldSize);
    bus->machine(0).post(gmNetFileName, name.msg.payload, name.length);
    bus->deliverAll();
    // Nothing so far may be refused: the start, the reports of both, the two late reports of the
    // host and the name all arrive in a permitted order.
    EXPECT_EQ(dispatchers[1]->refusedCount(), refusedAtStart) << dispatchers[1]->lastRefusal();
    EXPECT_TRUE(models[1]->machine.loadedFlags[0]);

    // The host moves on (it is ready to play); what comes after is not part of any load.
    bus->machine(0).postWord(gmPlayerReady, 0);
    bus->deliverAll();
    // Taken only after the host has moved on, since the reports before that were rightly counted.
    // The messages below must leave all three values as they are.
    const int reports = models[1]->machine.loadMessagesReceived;
    const uint16_t weather = models[1]->block.weather[2].word;
    const uint8_t countdown = models[1]->unit(9).arrivalCountdown;
    // These are types that a guest takes from the host at other times, and their values are in
    // range. What rules them out here is the moment at which they arrive.
    for (const Msg& m : {words(gmScenarioLoaded, 0, {0}), words(gmWeatherRoll, 0, {2, 3}), words(gmReinforceDelay, 0, {9, 4}),
                         words(gmPeerArrived, 0, {0}), words(gmVersion, 0, {100})}) {
        const int type = m.msg.type;
        const uint32_t refused = dispatchers[1]->refusedCount();
        // Delivered one at a time, so the new refusal and the last log line can be matched to this
        // type.
        bus->machine(0).post(type, m.msg.payload, m.length);
        bus->deliverAll();
        EXPECT_EQ(dispatchers[1]->refusedCount(), refused + 1) << "type " << type;
        ASSERT_FALSE(logs.empty());
        EXPECT_NE(logs.back().find("refused game message " + std::to_string(type) + " from player 0"), std::string::npos)
            << logs.back();
    }
    EXPECT_EQ(models[1]->machine.loadMessagesReceived, reports);
    EXPECT_EQ(models[1]->block.weather[2].word, weather);
    EXPECT_EQ(models[1]->unit(9).arrivalCountdown, countdown);

    // A restart reloads: its reports are taken again.
    const Msg again = text(gmNetRestart, 0, "bulge", netGameNameFieldSize);
    bus->machine(0).post(gmNetRestart, again.msg.payload, again.length);
    bus->deliverAll();
    // The guest has restarted, which opens a new load. This must be certain before the next report
    // is expected to pass.
    ASSERT_EQ(restarted[1].size(), 1u);
    const uint32_t refused = dispatchers[1]->refusedCount();
    bus->machine(0).postWord(gmScenarioLoaded, 0);
    bus->deliverAll();
    EXPECT_EQ(dispatchers[1]->refusedCount(), refused);
    // Exactly one more than before: the new report is counted, and none of the refused ones was
    // added late.
    EXPECT_EQ(models[1]->machine.loadMessagesReceived, reports + 1);
}

TEST_F(TwoMachines, LoadHandshakeEndsWhenBothHaveLoaded) {
    // The guest finishes its own load while the host waits.
    int pauses = 0;
    // The callback stands in for the time that passes on the other machine while the host waits.
    // The guest does nothing until the third pause.
    bus->onPause(0, [&] {
        if (++pauses == 3) {
            // Lets the guest take in the host's reports first; they set the flag checked at the
            // end. Its own report then ends the host's wait.
            bus->machine(1).poll();
            const Msg loaded = words(gmScenarioLoaded, 1, {1});
            bus->machine(1).post(gmScenarioLoaded, loaded.msg.payload, loaded.length);
        }
    });
    EXPECT_EQ(dispatchers[0]->runLoadHandshake(), 3);
    // Three pauses add up to 30 milliseconds, so each attempt waits 10.
    EXPECT_EQ(bus->pausedMilliseconds(0), 30);
    EXPECT_TRUE(warnings[0].empty());
    EXPECT_TRUE(models[1]->machine.loadedFlags[0]) << "the guest heard the host";
    // The guest's own wait ends at once.
    bus->onPause(1, [] {});
    // The host's report has already arrived, so the guest has nothing to wait for and makes no
    // pause.
    EXPECT_EQ(dispatchers[1]->runLoadHandshake(), 0);
}

TEST_F(TwoMachines, LoadHandshakeWarnsWhenTheOtherMachineIsLateOrSilent) {
    int pauses = 0;
    bus->onPause(0, [&] {
        // The answer does come, but so late that the wait ends with a warning although both
        // machines have loaded.
        if (++pauses == 1000) {
            const Msg loaded = words(gmScenarioLoaded, 1, {1});
            bus->machine(1).post(gmScenarioLoaded, loaded.msg.payload, loaded.length);
        }
    });
    EXPECT_EQ(dispatchers[0]->runLoadHandshake(), 1000);
    ASSERT_EQ(warnings[0].size(), 1u);
    // The brackets hold the load flags of players 0 and 1. Of the 1002 messages one is the
    // guest's, and the other 1001 are the host's own repeated reports.
    EXPECT_EQ(warnings[0][0], "Count 1000 in file loading [1 1] messages 1002");

    // Without an answer the wait gives up after attempt 1,001.
    dispatchers[1]->setPort(nullptr);
    // Cleared together with the counter so that nothing from the host's wait counts here. A flag
    // still set would end the guest's wait at once.
    models[1]->machine.loadedFlags[0] = false;
    models[1]->machine.loadMessagesReceived = 0;
    EXPECT_EQ(dispatchers[1]->runLoadHandshake(), 1002);
    ASSERT_EQ(warnings[1].size(), 1u);
    // Player 0 stays at 0 because nothing was heard from it. Player 1 is the guest itself, and all
    // 1002 messages are its own reports.
    EXPECT_EQ(warnings[1][0], "Count 1002 in file loading [0 1] messages 1002");
}

// The session layer's post sends and hands the record back itself: applied once.
TEST_F(Dispatching, APortThatDeliversLocallyIsNotAppliedTwice) {
    struct SessionLikePort : GameMsgPort {
        GameDispatcher* target = nullptr;
        int sent = 0;
        void send(const gameMsg& msg, int length) override {
            ++sent;
            // Hands the message back from inside send, so it has been applied by the time post
            // gets control again.
            target->dispatch(msg, length);
        }
        void poll() override {}
        void pause(int) override {}
        // Tells post to leave the applying to the port. With false here, the message would be
        // applied once by send and once more by post.
        bool deliversLocally() const override { return true; }
    } port;
    // The target must be set before any message is posted, because send uses it without a check.
    port.target = dispatcher.get();
    dispatcher->setPort(&port);
    const Msg limit = words(gmTimeLimit, 0, {4});
    EXPECT_TRUE(dispatcher->post(gmTimeLimit, limit.msg.payload, limit.length));
    EXPECT_EQ(port.sent, 1);
    EXPECT_EQ(reached.size(), 1u);
    // The port is a local of this test while the dispatcher lives on until the fixture is torn
    // down, so the pointer has to be withdrawn before the port goes.
    dispatcher->setPort(nullptr);
}
