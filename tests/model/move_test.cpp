// Move orders: path markers, planning and marking the executable steps, the checks of a
// received order and its execution on two machines.
#include <cstring>
#include <functional>
#include <memory>
#include <set>

#include <gtest/gtest.h>

#include "game/model/messages/GameDispatcher.h"
#include "game/harness/GameMsgBus.h"
#include "game/harness/fixtureModel.h"
#include "game/model/rules/movement.h"
#include "game/model/rules/ruleHandlers.h"
#include "game/model/messages/stateHash.h"
#include "msgTestSupport.h"

using namespace tavik;
using namespace tavik::test;

namespace {

// Runs move orders through two copies of one game joined by a message bus and checks that both end
// in the same state. Machines builds the fixture twice and applies the same adjustment to both
// copies before the dispatchers and the bus take references to them. The tests post an order on
// machine 1, the Axis side, let the bus deliver everything and compare the shared state hashes. A
// change made to one model only would make the hashes differ, so tests that compare them edit
// both. The bus is declared last and so is destroyed first, before the dispatchers and models it
// refers to.
struct Machines {
    std::unique_ptr<GameModel> models[2];
    std::unique_ptr<GameDispatcher> machines[2];
    ModelRules rules[2];
    std::unique_ptr<GameMsgBus> bus;

    explicit Machines(const std::function<void(GameModel&)>& adjust = {}) {
        for (int p = 0; p < 2; ++p) {
            models[p] = std::make_unique<GameModel>();
            buildFixtureModel(*models[p]);
            models[p]->state.allied.fogLevel = 2;
            models[p]->state.axis.fogLevel = 2;
            if (adjust) adjust(*models[p]);
            machines[p] = std::make_unique<GameDispatcher>(*models[p]);
            rules[p] = registerModelRules(*machines[p]);
        }
        bus = std::make_unique<GameMsgBus>(*machines[0], *machines[1]);
    }
    GameModel& axis() { return *models[1]; }
    MoveRules& axisMoves() { return *rules[1].moves; }
    bool same() const { return sharedStateHash(*models[0]) == sharedStateHash(*models[1]); }
    uint64_t hash() const { return sharedStateHash(*models[0]); }
};

// The unit goes into slot 0 of both the stack and its moving part; the other slots stay 0, which
// means empty.
moveOrder walk(int unit, int x, int y, std::initializer_list<int> directions) {
    moveOrder o{};
    o.units[0] = o.moving[0] = static_cast<int16_t>(unit);
    o.hexX = static_cast<int16_t>(x);
    o.hexY = static_cast<int16_t>(y);
    o.force = forceAxis;
    o.moveClass = 1;
    int n = 0;
    // A step is stored as direction + 1, which leaves 0 to end the path: dirN, direction 0,
    // becomes 1.
    for (int d : directions) o.path[n++] = static_cast<uint8_t>(d + 1);
    o.pathLength = static_cast<int16_t>(n);
    return o;
}

} // namespace

// Six directions give 6 * 5 = 30 ordered pairs of different directions. The spot values fit five
// markers for each a, counted over b with b == a left out: (3, 0) is 3 * 5 + 1 = 16.
TEST(MovePath, PieceMarkersNumberTheThirtyTurns) {
    std::set<int> seen;
    for (int a = 0; a < 6; ++a) {
        for (int b = 0; b < 6; ++b) {
            const int m = pathPieceMarker(a, b);
            if (a == b) {
                EXPECT_EQ(m, 0);
                continue;
            }
            EXPECT_GE(m, 1);
            EXPECT_LE(m, 30);
            seen.insert(m);
        }
    }
    // Thirty different values within 1 to 30 mean that no two turns share a marker.
    EXPECT_EQ(seen.size(), 30u);
    EXPECT_EQ(pathPieceMarker(0, 1), 1);
    EXPECT_EQ(pathPieceMarker(3, 0), 16);
    EXPECT_EQ(pathPieceMarker(5, 4), 30);
}

TEST(MoveExecution, OneStepOnBothMachines) {
    Machines m;
    const uint64_t before = m.hash();
    m.machines[1]->postRecord(gmMoveOrder, walk(5, 8, 5, {dirN}));
    m.bus->deliverAll();
    EXPECT_TRUE(m.same());
    // Without this check the test would also pass if both machines ignored the order.
    EXPECT_NE(m.hash(), before);
    for (auto& model : m.models) {
        const unitRecord& u = model->unit(5);
        EXPECT_EQ(u.hexX, 8);
        EXPECT_EQ(u.hexY, 4);
        EXPECT_TRUE(u.hasFlag(unitMoved));
        EXPECT_LT(u.operationPoints(), 10) << "the step was paid";
        EXPECT_EQ(model->unit(8).hexY, 5) << "a unit that does not move stays";
        // Units 5 and 8 both began on (8, 5), so one unit is left there and one has arrived on (8,
        // 4).
        EXPECT_EQ(model->cell(8, 5).unitsInHex(), 1u);
        EXPECT_EQ(model->cell(8, 4).unitsInHex(), 1u);
    }
}

TEST(MoveExecution, ReceivedPathStopsBeforeFullHexesAndNeverEntersEnemyHexes) {
    struct Case {
        const char* name;
        std::function<void(GameModel&)> adjust;
        int finalX, finalY;
    };
    // The path runs (8, 5), (7, 5), (6, 5), (5, 5), so the second hex is (6, 5). Three units there
    // leave no room for a fourth and the mover halts on (7, 5).
    const Case cases[] = {
        {"free road west", {}, 5, 5},
        // A path into the other side's hex is no move the rules give: refused whole.
        {"enemy on the second hex", [](GameModel& g) { placeFixtureUnit(g, 20, forceUS, 6, 5); }, 8, 5},
        {"three units on the second hex",
         [](GameModel& g) {
             for (int s = 20; s < 23; ++s) placeFixtureUnit(g, s, forceAxis, 6, 5);
         },
         7, 5},
    };
    for (const Case& c : cases) {
        Machines m([&](GameModel& g) {
            // Unit 2 and 3 of the U.S. stand on (5, 5): move them out of the way.
            g.unit(2).setFlag(unitOnMap, false);
            g.unit(3).setFlag(unitOnMap, false);
            // The cell keeps its own unit count and top unit apart from the unit records, so both
            // have to be cleared by hand.
            g.cell(5, 5).setUnitsInHex(0);
            g.cell(5, 5).setTopUnit(0);
            g.unit(8).setFlag(unitOnMap, false);
            g.cell(8, 5).setUnitsInHex(1);
            // Plenty of points, so that only the occupied hexes can shorten the move.
            g.unit(5).phasePoints = 200;
            if (c.adjust) c.adjust(g);
        });
        // (8, 5) west along row 5: SW then NW alternate on the odd/even columns.
        moveOrder o = walk(5, 8, 5, {dirNW, dirSW, dirNW});
        m.machines[1]->postRecord(gmMoveOrder, o);
        m.bus->deliverAll();
        EXPECT_TRUE(m.same()) << c.name;
        EXPECT_EQ(m.axis().unit(5).hexX, c.finalX) << c.name;
        EXPECT_EQ(m.axis().unit(5).hexY, c.finalY) << c.name;
    }
}

// Each case spoils one property of an otherwise valid two-step order, or of the model it meets. A
// refused order must leave both machines exactly as they were, with no part of the path walked.
TEST(MoveExecution, ReceivedOrdersAreChecked) {
    const std::pair<const char*, std::function<void(moveOrder&, GameModel&)>> cases[] = {
        {"path byte 7", [](moveOrder& o, GameModel&) { o.path[0] = 7; }},
        {"unit of the other force", [](moveOrder& o, GameModel&) { o.units[0] = o.moving[0] = 1; }},
        {"unit not on the stack hex", [](moveOrder& o, GameModel&) { o.units[0] = o.moving[0] = 6; }},
        {"unit twice", [](moveOrder& o, GameModel&) { o.units[1] = o.moving[1] = 5; }},
        {"moving unit in an empty slot", [](moveOrder& o, GameModel&) { o.moving[2] = 8; }},
        {"order of another force", [](moveOrder& o, GameModel&) { o.force = forceUS; }},
        {"stack hex moved", [](moveOrder& o, GameModel&) { o.hexX = 9; }},
        {"unit off the map", [](moveOrder&, GameModel& g) { g.unit(5).setFlag(unitOnMap, false); }},
        {"negative slot", [](moveOrder& o, GameModel&) { o.units[2] = -4; }},
    };
    for (const auto& [name, spoilOrder] : cases) {
        // A lambda may not capture a structured binding before C++20 compilers all allow it.
        const std::function<void(moveOrder&, GameModel&)>& spoil = spoilOrder;
        moveOrder o = walk(5, 8, 5, {dirN, dirN});
        Machines m([&](GameModel& g) {
            // Model changes have to reach both machines, while changes to the order are thrown
            // away here with the scratch copy.
            moveOrder scratch = o;
            spoil(scratch, g);
        });
        // This call spoils the order that is really sent. It changes the Axis model a second time,
        // but clearing a flag that is already clear keeps the two models equal.
        spoil(o, m.axis());
        const uint64_t before = m.hash();
        m.machines[1]->postRecord(gmMoveOrder, o);
        m.bus->deliverAll();
        EXPECT_EQ(sharedStateHash(*m.models[0]), before) << name;
        EXPECT_EQ(sharedStateHash(*m.models[1]), before) << name;
    }
}

TEST(MoveOrders, MarkedPathCountsOnlyTheReachableSteps) {
    Machines m([](GameModel& g) {
        g.unit(8).setFlag(unitOnMap, false);
        g.cell(8, 5).setUnitsInHex(1);
        g.unit(5).phasePoints = 5;
        g.unit(5).reservePoints = 0;
    });
    GameModel& g = m.axis();
    MoveRules& moves = m.axisMoves();
    const int16_t units[3] = {5, 0, 0};
    moves.selectStack(units);
    // A reference to the model's own order, so the values set by hand below are what markPath and
    // setDestination work with.
    moveOrder& sel = g.order;
    EXPECT_EQ(sel.movementLeft, 5);
    // Straight south four hexes to (8, 9), priced as the tables price the steps, the points
    // enough for two of them.
    buildMoveTables(g);
    buildMoveTables(*m.models[0]);
    // The start hex counts 10, and each entry adds the price of one more step; distances[2] - 10
    // is therefore the cost of the first two steps.
    int distances[5] = {10, 0, 0, 0, 0};
    for (int y = 5; y < 9; ++y) distances[y - 4] = distances[y - 5] + stepCostToward(g, 8, y, dirS, moveTableOfClass(sel.moveClass));
    for (auto& model : m.models) model->unit(5).phasePoints = static_cast<uint8_t>(distances[2] - 10);
    sel.movementLeft = static_cast<int16_t>(distances[2] - 10);
    // If the third step were free, the points for two steps would also pay for three.
    ASSERT_LT(distances[2], distances[3]);
    // The distances and the path are filled in by hand in place of a flood.
    for (int y = 5; y <= 9; ++y) g.rules.movement.distance[GameModel::cellIndex(8, y)] = static_cast<int16_t>(distances[y - 5]);
    for (int s = 0; s < 4; ++s) sel.path[s] = dirS + 1;
    sel.destX = 8;
    sel.destY = 9;
    // The key ties the path to its destination and move class.
    sel.pathKey[0] = 8;
    sel.pathKey[1] = 9;
    sel.pathKey[2] = sel.moveClass;
    moves.markPath(sel);
    EXPECT_EQ(sel.pathLength, 2) << "the whole way is marked, only the affordable part is executed";
    EXPECT_EQ(g.cell(8, 9).overlayMarker(), static_cast<unsigned>(destinationMarker));
    // The path comes into (8, 7) over its north side and leaves over its south side.
    EXPECT_EQ(g.cell(8, 7).overlayMarker(), static_cast<unsigned>(pathPieceMarker(dirN, dirS)));
    // Three units on the second hex: the stack stops on the first.
    for (auto& model : m.models) {
        for (int s = 20; s < 23; ++s) placeFixtureUnit(*model, s, forceAxis, 8, 7);
    }
    moves.markPath(sel);
    EXPECT_EQ(sel.pathLength, 1);
    // An enemy unit there: the stack stops before it too.
    for (auto& model : m.models) {
        for (int s = 20; s < 23; ++s) model->unit(s).setFlag(unitOnMap, false);
        // Clearing the flag on a unit does not lower the count kept in the cell.
        model->cell(8, 7).setUnitsInHex(0);
        placeFixtureUnit(*model, 20, forceUS, 8, 7);
    }
    moves.markPath(sel);
    EXPECT_EQ(sel.pathLength, 1);
    // The hex is emptied on both machines before the order is sent, or their hashes would differ.
    for (auto& model : m.models) {
        model->unit(20).setFlag(unitOnMap, false);
        model->cell(8, 7).setUnitsInHex(0);
        model->cell(8, 7).setTopUnit(0);
    }
    moves.markPath(sel);
    const int executable = sel.pathLength;
    ASSERT_EQ(executable, 2);
    // The destination is four hexes away but the points pay for two, so the stack ends on (8, 7).
    ASSERT_TRUE(moves.setDestination(8, 9, true, false));
    m.bus->deliverAll();
    EXPECT_TRUE(m.same());
    EXPECT_EQ(m.models[0]->unit(5).hexY, 5 + executable);
    EXPECT_EQ(g.order.hexY, 5 + executable) << "the selection follows its stack";
}

TEST(MoveOrders, StackGroupMovesTogether) {
    Machines m;
    MoveRules& moves = m.axisMoves();
    m.axis().unit(5).setStackGroup(4);
    m.axis().unit(8).setStackGroup(4);
    const int16_t both[3] = {5, 8, 0};
    moves.selectStack(both);
    EXPECT_EQ(m.axis().order.moving[1], 8);
    m.axis().unit(8).setStackGroup(0);
    moves.selectStack(both);
    EXPECT_EQ(m.axis().order.moving[1], 0) << "a unit outside the group stays";
    // The named unit takes the first slot, ahead of the unit that led the selection before.
    moves.selectStackOfUnit(8);
    EXPECT_EQ(m.axis().order.units[0], 8);
    EXPECT_EQ(m.axis().order.units[1], 5);
    // Starting from -1 shows that the call itself wrote the 0.
    int over = -1;
    EXPECT_EQ(moves.canMoveSelectionTo(8, 5, &over), 1) << "its own hex";
    EXPECT_EQ(over, 0);
}
