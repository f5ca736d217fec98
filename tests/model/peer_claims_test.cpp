// What the other machine's orders claim is held to this machine's own rules for the game as
// it stands: an order the rules would not give is refused whole, logged, changes nothing and
// reaches no handler or observer; every order the program's own planner gives is taken.
#include <array>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "combat_fixture.h"
#include "game/harness/GameMsgBus.h"
#include "game/harness/fixtureModel.h"
#include "game/model/messages/GameDispatcher.h"
#include "game/model/messages/stateHash.h"
#include "game/model/rules/moveOrders.h"
#include "game/model/rules/movement.h"
#include "game/model/rules/ruleHandlers.h"
#include "msgTestSupport.h"

using namespace tavik;
using namespace tavik::test;

namespace {

// The host (player 0) plays the Allies and watches; the guest (player 1) moves the Axis. Both
// run every rule of the model; the host's observer and log record what reaches its screens.
struct Peers {
    std::unique_ptr<GameModel> models[2];
    std::unique_ptr<GameDispatcher> machines[2];
    ModelRules rules[2];
    std::unique_ptr<GameMsgBus> bus;
    std::vector<int> seenByHost;
    std::vector<std::string> hostLog;

    explicit Peers(const std::function<void(GameModel&)>& adjust = {}, bool battlefield = false) {
        for (int p = 0; p < 2; ++p) {
            if (battlefield) {
                models[p] = emptyBattlefield();
            } else {
                models[p] = std::make_unique<GameModel>();
                buildFixtureModel(*models[p]);
            }
            models[p]->state.allied.fogLevel = 2;
            models[p]->state.axis.fogLevel = 2;
            if (adjust) adjust(*models[p]);
            machines[p] = std::make_unique<GameDispatcher>(*models[p]);
            rules[p] = registerModelRules(*machines[p]);
        }
        bus = std::make_unique<GameMsgBus>(*machines[0], *machines[1]);
        host().addObserver([this](const gameMsg& msg, int, bool) { seenByHost.push_back(msg.type); });
        host().hooks().log = [this](int, const char* text) { hostLog.emplace_back(text); };
    }
    GameDispatcher& host() { return *machines[0]; }
    GameDispatcher& guest() { return *machines[1]; }
    uint64_t hostHash() const { return sharedStateHash(*models[0]); }
    bool same() const { return sharedStateHash(*models[0]) == sharedStateHash(*models[1]); }

    // The record arrives at the host as the guest's, as the session layer hands it over.
    void fromGuest(Msg m) {
        m.msg.sender = 1;
        host().dispatch(m.msg, m.length);
    }
};

moveOrder path(int unit, int x, int y, std::initializer_list<int> directions) {
    moveOrder o{};
    o.units[0] = o.moving[0] = static_cast<int16_t>(unit);
    o.hexX = static_cast<int16_t>(x);
    o.hexY = static_cast<int16_t>(y);
    o.force = forceAxis;
    o.moveClass = 1;
    int n = 0;
    for (int d : directions) o.path[n++] = static_cast<uint8_t>(d + 1);
    o.pathLength = static_cast<int16_t>(n);
    return o;
}

// Unit 5 alone on (8, 5), the fixture's Axis unit that moves.
void aloneOnItsHex(GameModel& g) {
    g.unit(8).setFlag(unitOnMap, false);
    g.cell(8, 5).setUnitsInHex(1);
}

struct ForgedCase {
    const char* name;
    std::function<void(GameModel&)> adjust;
    std::function<Msg()> make;
    const char* why;
};

void expectRefusedWhole(const ForgedCase& c, bool battlefield = false) {
    SCOPED_TRACE(c.name);
    Peers t(c.adjust, battlefield);
    const uint64_t before = t.hostHash();
    const uint32_t refused = t.host().refusedCount();
    t.fromGuest(c.make());
    EXPECT_EQ(t.host().refusedCount(), refused + 1);
    EXPECT_STREQ(t.host().lastRefusal(), c.why);
    EXPECT_EQ(t.hostHash(), before) << "a refused order changes nothing";
    EXPECT_TRUE(t.seenByHost.empty()) << "no observer hears of a refused order";
    ASSERT_FALSE(t.hostLog.empty());
    EXPECT_EQ(t.hostLog.back(), std::string("refused game message ") + std::to_string(c.make().msg.type) +
                                    " from player 1: " + c.why);
}

} // namespace

TEST(PeerClaims, ForgedMovesAreRefusedWhole) {
    const ForgedCase cases[] = {
        {"twenty steps back and forth on ten operation points", aloneOnItsHex,
         [] {
             moveOrder o = path(5, 8, 5, {});
             for (int s = 0; s < 20; ++s) o.path[s] = static_cast<uint8_t>((s % 2 == 0 ? dirN : dirS) + 1);
             o.pathLength = 20;
             return record(gmMoveOrder, 1, o);
         },
         "not enough operation points for the path"},
        {"a claimed class that crosses a major river the units' own class cannot",
         [](GameModel& g) {
             aloneOnItsHex(g);
             g.unit(5).phasePoints = 200;
             g.unit(5).allowancePhase = 100;
             putHexside(g, 8, 4, dirN, hexsideMajorRiver);
         },
         [] {
             moveOrder o = path(5, 8, 5, {dirN, dirN});
             o.moveClass = 0;
             return record(gmMoveOrder, 1, o);
         },
         "step the movement tables do not allow"},
        {"into a hex the other side holds",
         [](GameModel& g) {
             aloneOnItsHex(g);
             placeFixtureUnit(g, 20, forceUS, 8, 4);
         },
         [] { return record(gmMoveOrder, 1, path(5, 8, 5, {dirN})); }, "step into a hex the other side holds"},
        {"ending on a full hex",
         [](GameModel& g) {
             aloneOnItsHex(g);
             for (int slot = 20; slot < 23; ++slot) placeFixtureUnit(g, slot, forceAxis, 8, 4);
         },
         [] { return record(gmMoveOrder, 1, path(5, 8, 5, {dirN})); }, "the stack would be over the limit where it ends"},
        {"a step dearer than the units' allowance",
         [](GameModel& g) {
             aloneOnItsHex(g);
             g.unit(5).allowancePhase = 1;
             g.unit(5).allowanceReserve = 0;
         },
         [] { return record(gmMoveOrder, 1, path(5, 8, 5, {dirN})); }, "step dearer than the units' allowance"},
        {"a path length beyond its steps", aloneOnItsHex,
         [] {
             moveOrder o = path(5, 8, 5, {dirN});
             o.pathLength = 3;
             return record(gmMoveOrder, 1, o);
         },
         "path shorter than its length"},
        {"a unit whose own class pays more than its points",
         [](GameModel& g) {
             // Unit 8 plans the stack's steps in the dearest-terrain class 0, where the road
             // step north costs 1; unit 5 pays 2 for it in class 4 and has 1 point.
             g.unit(8).moveClass = 0;
             g.unit(5).moveClass = 4;
             g.unit(5).phasePoints = 1;
             g.unit(5).reservePoints = 0;
         },
         [] {
             moveOrder o = path(5, 8, 5, {dirN});
             o.units[1] = o.moving[1] = 8;
             return record(gmMoveOrder, 1, o);
         },
         "not enough operation points for the path"},
        {"a path without a moving unit", aloneOnItsHex,
         [] {
             moveOrder o = path(5, 8, 5, {dirN});
             o.moving[0] = 0;
             return record(gmMoveOrder, 1, o);
         },
         "a path without a moving unit"},
    };
    for (const ForgedCase& c : cases) expectRefusedWhole(c);
}

TEST(PeerClaims, ForgedOrdersOfEveryOtherKindAreRefusedWhole) {
    const ForgedCase cases[] = {
        {"a commit with nothing pending", {}, [] { return words(gmMoveCommit, 1, {0}); }, "no pending action to commit"},
        {"an undo with nothing pending", {}, [] { return record(gmMoveUndo, 1, fixtureMove()); }, "no pending action to undo"},
        {"a bridge built without an engineer or a blown bridge", {},
         [] {
             bridgeOrder b{};
             b.stackX = 8;
             b.stackY = 5;
             b.targetX = 8;
             b.targetY = 4;
             b.units[0] = 5;
             return record(gmBridgeBuild, 1, b);
         },
         "no ready engineer"},
        {"a bridge blown where no crossing is", {},
         [] {
             bridgeOrder b{};
             b.stackX = 8;
             b.stackY = 5;
             b.targetX = 8;
             b.targetY = 4;
             b.units[0] = 5;
             b.rolls[0] = 10;
             return record(gmBridgeBlow, 1, b);
         },
         "no crossing to blow toward the target"},
        {"an assault on a hex of the side to move", {}, [] { return longs(gmAssaultOpen, 1, {9, 5}); },
         "nothing of the other side to assault"},
        {"an assault far from every unit of the side to move", {}, [] { return longs(gmAssaultOpen, 1, {3, 3}); },
         "no unit of the side to move next to the target"},
        {"a close where no assault is open", {}, [] { return longs(gmAssaultClose, 1, {5, 5}); }, "no assault open on the hex"},
        {"an allotment of no kind", {},
         [] {
             phaseAction a = fixtureAction(actionInfantryReplacement, 0);
             a.kind = 7;
             return record(gmUnitAction, 1, a);
         },
         "not an allotment"},
        {"a replacement step for a unit elsewhere",
         [](GameModel& g) { g.unit(5).highestStep = 2; },
         [] {
             phaseAction a = fixtureAction(actionInfantryReplacement, 0);
             a.hexX = 9;
             a.hexY = 9;
             return record(gmUnitAction, 1, a);
         },
         "allotment hex is not the unit's"},
        {"a replacement step for a unit at full strength", {},
         [] { return record(gmUnitAction, 1, fixtureAction(actionInfantryReplacement, 0)); }, "unit may not take this allotment"},
        {"a Greif marker on a hex of the side to move", {},
         [] {
             phaseAction a = fixtureAction(actionGreifMarker, 0);
             a.hexX = 9;
             a.hexY = 5;
             return record(gmGreifMarker, 1, a);
         },
         "hex held by the side to move"},
    };
    for (const ForgedCase& c : cases) expectRefusedWhole(c);
}

TEST(PeerClaims, ForgedCombatsAreRefusedBeforeAnyObserver) {
    // An Allied hex (3, 5) with a U.S. unit, Axis units north and south of it; a second U.S.
    // unit stands next to the Allied hex (5, 5) held by another U.S. unit.
    constexpr int targetX = 3, targetY = 5;
    auto battle = [](GameModel& g) {
        putUnit(g, 10, forceUS, targetX, targetY, 2, 3);
        const HexXY n = neighbourOf(targetX, targetY, dirN);
        const HexXY s = neighbourOf(targetX, targetY, dirS);
        putUnit(g, 20, forceAxis, n.x, n.y, 20, 3);
        putUnit(g, 21, forceAxis, s.x, s.y, 20, 3);
        putUnit(g, 11, forceUS, 5, 5, 2, 3);
        const HexXY w = neighbourOf(5, 5, dirN);
        putUnit(g, 12, forceUS, w.x, w.y, 6, 3);
        g.state.combatAircraft[forceAxis] = 1;
    };
    const ForgedCase cases[] = {
        {"an attacker of the side not to move", battle,
         [&] {
             auto g = emptyBattlefield();
             battle(*g);
             return record(gmCombatResult, 1, ruledCombat(*g, 5, 5, {12}, 3));
         },
         "attacker not of the side to move"},
        {"aircraft the attacking force no longer has",
         [&](GameModel& g) {
             battle(g);
             g.state.combatAircraft[forceAxis] = 0;
         },
         [&] {
             // Priced when the force still had its aircraft.
             auto g = emptyBattlefield();
             battle(*g);
             combatResult chosen = ruledCombat(*g, targetX, targetY, {20, 21}, 4);
             chosen.aircraftSupport = 1;
             combatResult out{};
             EXPECT_EQ(combatOutcomeFor(*g, chosen, out), nullptr);
             return record(gmCombatResult, 1, out);
         },
         "no combat aircraft left"},
    };
    for (const ForgedCase& c : cases) expectRefusedWhole(c, true);
}

TEST(PeerClaims, RulesAbidingOrdersAreTakenAndSeen) {
    Peers t(aloneOnItsHex);
    t.guest().postRecord(gmMoveOrder, path(5, 8, 5, {dirN}));
    t.bus->deliverAll();
    t.guest().postRecord(gmMoveUndo, path(5, 8, 4, {}));
    t.bus->deliverAll();
    t.guest().postRecord(gmMoveOrder, path(5, 8, 5, {dirN, dirN}));
    t.bus->deliverAll();
    t.guest().postWord(gmMoveCommit, 0);
    t.bus->deliverAll();
    EXPECT_EQ(t.host().refusedCount(), 0u) << t.host().lastRefusal();
    EXPECT_EQ(t.guest().refusedCount(), 0u) << t.guest().lastRefusal();
    EXPECT_TRUE(t.same());
    EXPECT_EQ(t.models[0]->unit(5).hexY, 3);
    EXPECT_EQ(t.seenByHost, (std::vector<int>{gmMoveOrder, gmMoveUndo, gmMoveOrder, gmMoveCommit}));
}

TEST(PeerClaims, ThePlannersOrdersAreNeverRefused) {
    // Every third hex of the patch as a destination of each Axis stack, planned and sent by
    // the guest's own planner, its plan kept from a flood of another class (a stale plan):
    // the order is cut to what the rules allow before it leaves, and both machines take it.
    struct Stack {
        const char* name;
        int unit;
        std::function<void(GameModel&)> adjust;
    };
    const Stack stacks[] = {
        {"unit 5", 5, {}},
        {"unit 6", 6, {}},
        {"unit 7", 7, {}},
        // Unit 8 plans in class 0 and unit 5 pays in class 4, with few points.
        {"a stack of two classes", 5,
         [](GameModel& g) {
             g.unit(8).moveClass = 0;
             g.unit(5).moveClass = 4;
             g.unit(5).setStackGroup(3);
             g.unit(8).setStackGroup(3);
             g.unit(5).phasePoints = 3;
         }},
    };
    for (const Stack& stack : stacks) {
        for (int x = 1; x <= fixtureColumns; x += 3) {
            for (int y = 1; y <= fixtureRows; y += 2) {
                SCOPED_TRACE(std::string(stack.name) + " to " + std::to_string(x) + "," + std::to_string(y));
                Peers t(stack.adjust);
                GameModel& g = *t.models[1];
                MoveRules& moves = *t.rules[1].moves;
                moves.selectStackOfUnit(stack.unit);
                const int16_t ownClass = g.order.moveClass;
                g.order.moveClass = static_cast<int16_t>(ownClass == 0 ? 4 : 0);
                moves.setDestination(x, y, false, false);
                g.order.moveClass = ownClass;
                g.order.pathKey[2] = ownClass;
                moves.setDestination(x, y, true, false);
                t.bus->deliverAll();
                EXPECT_EQ(t.host().refusedCount(), 0u) << t.host().lastRefusal();
                EXPECT_EQ(t.guest().refusedCount(), 0u) << t.guest().lastRefusal();
                EXPECT_TRUE(t.same());
            }
        }
    }
}

TEST(PeerClaims, AMessageItsHandlerTurnsAwayReachesNoObserver) {
    auto model = std::make_unique<GameModel>();
    buildFixtureModel(*model);
    GameDispatcher d(*model);
    std::vector<std::string> log;
    d.hooks().log = [&](int, const char* text) { log.emplace_back(text); };
    int seen = 0;
    d.addObserver([&](const gameMsg&, int, bool) { ++seen; });
    bool refuse = true;
    d.setHandler(GameHandler::chatLog, [&](GameDispatcher& self, const gameMsg& msg, int) {
        if (refuse) logRefusal(self, msg.type, "not for this handler");
    });
    const Msg chat = text(gmChatLine, 0, "hello", chatLineSize);
    d.dispatch(chat.msg, chat.length);
    EXPECT_EQ(seen, 0);
    EXPECT_EQ(d.refusedCount(), 1u);
    EXPECT_EQ(d.handledCount(), 0u);
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.back(), "refused game message 26 from player 0: not for this handler");
    refuse = false;
    d.dispatch(chat.msg, chat.length);
    EXPECT_EQ(seen, 1);
    EXPECT_EQ(d.refusedCount(), 1u);
}
