// The map screen's controls and its pointer modes: a bridge mode or a special-phase pick that
// is waiting ends before the control acts, so that no pick survives a report or another order,
// and the turn history shows a pending move as done.
#include "tests/screens/gameDataFixture.h"

#include <vector>

#include "engine/controls/xcControl.h"
#include "engine/controls/xcScreen.h"
#include "game/model/session/gameSession.h"
#include "game/model/records/hexGeometry.h"
#include "game/model/rules/fogOfWar.h"
#include "game/model/rules/movement.h"
#include "game/model/rules/ruleHooks.h"
#include "game/screens/map/orders/mapOrders.h"
#include "game/screens/map/view/mapGeometry.h"
#include "game/screens/play/mapScreen.h"
#include "game/screens/map/view/mapView.h"
#include "game/screens/map/panels/stackPanel.h"
#include "game/screens/play/turnScreen.h"

namespace screentest {
namespace {

using namespace tavik;

class MapControls : public GameDataTest {
protected:
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(bootWithScenario("bastogne")); }
    void TearDown() override {
        if (xScreenStack != nullptr) {
            xScreenStack->xCloseAllPopups();
            xScreenStack->xCloseScreen();
        }
    }
    void event(int32_t kind = xk_EVENT_TICK, int32_t code = 0) {
        xScreenStack->xDispatchEvent(xcEvent::make(kind, code, 0, 0, 0, 0, 0));
    }
    void openPhase() {
        doMapScreen(mapStartNew);
        event();  // the start kind
        event();  // the turn screen
        ASSERT_TRUE(turnScreenIsOpen());
        event(xk_EVENT_KEY, ' ');
        event();  // the phase start
        ASSERT_FALSE(turnScreenIsOpen());
    }
    // A stack of the force to move alone on its hex and an empty neighbour it can reach.
    bool findShortMove(int& unit, HexCoord& to) {
        GameModel& m = gameSession().model();
        for (int slot = 1; slot < unitCount; ++slot) {
            const unitRecord& u = m.unit(slot);
            int16_t stack[3];
            if (!onMapUnit(u) || static_cast<int>(u.force()) != m.state.forceToMove || u.operationPoints() == 0) continue;
            if (listStackAtHex(m, stack, 0, u.hexX, u.hexY) != 1) continue;
            buildMoveTables(m);
            floodFromUnit(m, slot, u.operationPoints(), false);
            for (int d = 0; d < 6; ++d) {
                const HexXY n = neighbourOf(u.hexX, u.hexY, d);
                int16_t there[3];
                const int cost = distanceAt(m, n.x, n.y) - floodStartValue;
                if (!isOnMap(m, n.x, n.y) || cost < 0 || cost > u.operationPoints() || listStackAtHex(m, there, 0, n.x, n.y) != 0 ||
                    sideOnHex(m, n.x, n.y, sideAllied) || sideOnHex(m, n.x, n.y, sideAxis))
                    continue;
                unit = slot;
                to = {n.x, n.y};
                return true;
            }
        }
        return false;
    }
    // Two units of the force to move on one hex, the second brought onto the first one's hex,
    // and no unit of the force in a stack group.
    void stackTwoUnits(int& lead, int& other) {
        GameModel& m = gameSession().model();
        lead = other = 0;
        for (int slot = 1; slot < unitCount && other == 0; ++slot) {
            const unitRecord& u = m.unit(slot);
            int16_t stack[3];
            if (!onMapUnit(u) || static_cast<int>(u.force()) != m.state.forceToMove || listStackAtHex(m, stack, 0, u.hexX, u.hexY) != 1)
                continue;
            (lead == 0 ? lead : other) = slot;
        }
        ASSERT_NE(other, 0) << "the scenario has too few units of the force to move";
        unitRecord& moved = m.unit(other);
        const int32_t oldX = moved.hexX, oldY = moved.hexY;
        moved.hexX = m.unit(lead).hexX;
        moved.hexY = m.unit(lead).hexY;
        recountHex(m, oldX, oldY);
        recountHex(m, moved.hexX, moved.hexY);
        for (int i = 1; i < unitCount; ++i) m.unit(i).setStackGroup(0);
    }
    void key(int32_t code) {
        xcEvent press = xcEvent::make(xk_EVENT_KEY, code, 0, 0, 0, 0, 0);
        mapScreenOnEvent(&press);
    }
};

TEST_F(MapControls, PointerModesEndBeforeTheControlActs) {
    ASSERT_NO_FATAL_FAILURE(openPhase());
    struct Case {
        int32_t control;
        bool endsBridge, endsSpecial;
    };
    // The order buttons 3-5 keep a special pick; every other control ends both kinds. The map
    // picture's own areas (17-25, 33) and the texts are no buttons.
    const Case cases[] = {
        {3, true, false},  {4, true, false},  {5, true, false},  {6, true, true},   {7, true, true},   {9, true, true},
        {12, true, true},  {13, true, true},  {14, true, true},  {15, true, true},  {28, true, true},  {29, true, true},
        {30, true, true},  {31, true, true},  {32, true, true},  {34, true, true},  {35, true, true},  {37, true, true},
        {38, true, true},  {39, true, true},  {26, false, false}, {40, false, false},
    };
    for (const Case& c : cases) {
        for (const bool bridge : {true, false}) {
            MapPointerModes& modes = mapOrdersState().modes;
            modes = MapPointerModes{};
            (bridge ? modes.blowMode : modes.footReplacementPick) = true;
            xcEvent click = xcEvent::make(xk_EVENT_CLICK, c.control, 0, 0, 0, 0, 0);
            mapScreenOnEvent(&click);
            const bool ended = bridge ? !modes.blowMode : !modes.footReplacementPick;
            EXPECT_EQ(ended, bridge ? c.endsBridge : c.endsSpecial) << "control " << c.control << (bridge ? " bridge" : " special");
            xScreenStack->xCloseAllPopups();
            modes = MapPointerModes{};
        }
    }
    // The keys that stand for buttons 12-15 end both kinds as the buttons do.
    for (const int32_t key : {'c', 'p', 's', 'u'}) {
        for (const bool bridge : {true, false}) {
            MapPointerModes& modes = mapOrdersState().modes;
            modes = MapPointerModes{};
            (bridge ? modes.blowMode : modes.footReplacementPick) = true;
            xcEvent press = xcEvent::make(xk_EVENT_KEY, key, 0, 0, 0, 0, 0);
            mapScreenOnEvent(&press);
            EXPECT_FALSE(bridge ? modes.blowMode : modes.footReplacementPick) << "key " << static_cast<char>(key) << (bridge ? " bridge" : " special");
            modes = MapPointerModes{};
        }
    }
}

TEST_F(MapControls, TheTurnHistoryMakesAPendingMoveFinal) {
    ASSERT_NO_FATAL_FAILURE(openPhase());
    GameSession& s = gameSession();
    for (const int32_t control : {mapControl::status, mapControl::history}) {
        int unit = 0;
        HexCoord to{};
        ASSERT_TRUE(findShortMove(unit, to)) << "no stack of the force to move with a free neighbour";
        selectStackOfUnit(unit);
        ASSERT_TRUE(s.moves().setDestination(to.col, to.row, true, false));
        ASSERT_TRUE(s.moves().undoAvailable()) << "the move is pending";
        xcEvent click = xcEvent::make(xk_EVENT_CLICK, control, 0, 0, 0, 0, 0);
        mapScreenOnEvent(&click);
        // Only the history commits: a look at the status report leaves the move open to undo.
        EXPECT_EQ(s.moves().undoAvailable(), control != mapControl::history) << control;
        xScreenStack->xCloseAllPopups();
    }
}

// A press on a unit slot of the stack panel: the unit goes with the selection or stays; the
// leading unit of the first slot hands the lead on when another unit moves, and says why it
// cannot stay when it moves alone.
TEST_F(MapControls, EverySlotOfTheStackPanelAnswersAPress) {
    ASSERT_NO_FATAL_FAILURE(openPhase());
    GameModel& m = gameSession().model();
    int lead = 0, other = 0;
    ASSERT_NO_FATAL_FAILURE(stackTwoUnits(lead, other));
    selectStackOfUnit(lead);
    const moveOrder& o = m.order;
    // A press and release on the stack's hex puts it down, another takes it up again: the
    // panel's slots and small counters take presses only while a stack is selected.
    auto controlState = [](int32_t id) {
        auto* c = dynamic_cast<xcControl*>(xScreenStack->xBase().xFindElement(id));
        return c != nullptr ? c->xGetState() : -1;
    };
    const HexCoord at{m.unit(lead).hexX, m.unit(lead).hexY};
    auto pressHex = [&] {
        const MapView& v = mapScreenView();
        const int32_t x = hexScreenX(at.col, v.originCol()) + 19, y = hexScreenY(at.col, at.row, v.originRow()) + 16;
        for (int32_t kind : {xk_EVENT_DRAG_START, xk_EVENT_DRAG_END}) {
            xcEvent e = xcEvent::make(kind, mapControl::map, 0, x, y, x - mapViewScreenX, y - mapViewScreenY);
            mapScreenOnEvent(&e);
        }
    };
    pressHex();
    ASSERT_EQ(o.selectionActive, 0);
    EXPECT_EQ(controlState(mapControl::unitPanel), 2);
    EXPECT_EQ(controlState(mapControl::unitSlots), 2);
    pressHex();
    ASSERT_NE(o.selectionActive, 0);
    ASSERT_EQ(o.units[0], lead);
    EXPECT_EQ(controlState(mapControl::unitPanel), 0);
    EXPECT_EQ(controlState(mapControl::unitSlots), 0);
    const int second = o.units[1];
    ASSERT_EQ(second, other);
    auto press = [&](int slot) {
        xcEvent e = xcEvent::make(xk_EVENT_DRAG_START, mapControl::unitPanel, 0, stackSlotX[slot] + 40, stackPanelTop + 30, 0, 0);
        mapScreenOnEvent(&e);
    };
    // Moving alone, the leader cannot stay: nothing changes, and an info box tells why.
    const int depth = xScreenStack->xDepth();
    press(0);
    EXPECT_EQ(o.units[0], lead);
    EXPECT_NE(o.moving[0], 0);
    EXPECT_EQ(o.moving[1], 0);
    EXPECT_GT(xScreenStack->xDepth(), depth) << "no word for the player";
    xScreenStack->xCloseAllPopups();
    // The second unit is taken along, then the leader stays: the second leads, the leader is
    // last and stays.
    press(1);
    EXPECT_NE(o.moving[1], 0);
    press(0);
    EXPECT_EQ(o.units[0], second);
    EXPECT_NE(o.moving[0], 0);
    int leadAt = -1;
    for (int k = 0; k < 3; ++k)
        if (o.units[k] == lead) leadAt = k;
    ASSERT_GT(leadAt, 0);
    EXPECT_EQ(o.moving[leadAt], 0);
    EXPECT_EQ(m.unit(lead).stackGroup(), 0u);
    // And the second unit, the leader now, can stay in its turn only when another one goes.
    press(leadAt);
    EXPECT_NE(o.moving[leadAt], 0) << "the old leader is taken along again";
}

// Space puts the moving units of the selection under the lowest stack group no unit of the
// force to move on the map uses, from 2 to 254 (0 is no group, and 1 and 255 are never handed
// out); with every number taken a message box says so and nothing changes. Backspace takes the
// group away.
TEST_F(MapControls, SpaceGivesTheLowestFreeStackGroupOrSaysNoneIsLeft) {
    ASSERT_NO_FATAL_FAILURE(openPhase());
    GameModel& m = gameSession().model();
    int lead = 0, other = 0;
    ASSERT_NO_FATAL_FAILURE(stackTwoUnits(lead, other));
    selectStackOfUnit(lead);
    const moveOrder& o = m.order;
    ASSERT_EQ(o.units[1], other);
    xcEvent along = xcEvent::make(xk_EVENT_DRAG_START, mapControl::unitPanel, 0, stackSlotX[1] + 40, stackPanelTop + 30, 0, 0);
    mapScreenOnEvent(&along);
    ASSERT_NE(o.moving[1], 0) << "the second unit goes with the selection";

    // One unit off the map, and the slots that carry the groups of a case: units of the force
    // to move on the map for it (the units on the map first, then the others put on the
    // leading unit's hex).
    int offMap = 0;
    for (int slot = 1; slot < unitCount && offMap == 0; ++slot)
        if (slot != lead && slot != other && m.unit(slot).id != 0 && !onMapUnit(m.unit(slot))) offMap = slot;
    ASSERT_NE(offMap, 0);
    std::vector<int> others;
    for (const bool onMap : {true, false})
        for (int slot = 1; slot < unitCount; ++slot)
            if (slot != lead && slot != other && slot != offMap && onMapUnit(m.unit(slot)) == onMap) others.push_back(slot);
    struct Case {
        const char* name;
        std::vector<unsigned> used;   // the groups of the other units on the map, in order
        unsigned offMapGroup;         // the group of a unit that is not on the map
        unsigned expected;            // 0: none is free
    };
    std::vector<unsigned> allButTop;
    for (unsigned g = 2; g <= 254; ++g) allButTop.push_back(g);
    const Case cases[] = {
        {"nothing used: 2, never 1", {}, 0, 2},
        {"1 and 2 used: 3", {1, 2}, 0, 3},
        {"a gap below the highest used", {2, 3, 5}, 0, 4},
        {"a unit off the map keeps no number", {2}, 3, 3},
        {"2 to 254 used: none, never 255", allButTop, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (int i = 1; i < unitCount; ++i) m.unit(i).setStackGroup(0);
        ASSERT_LE(c.used.size(), others.size());
        std::vector<unitRecord> kept;
        for (size_t k = 0; k < c.used.size(); ++k) {
            unitRecord& u = m.unit(others[k]);
            kept.push_back(u);
            if (!onMapUnit(u)) {
                u.setFlag(unitOnMap, true);
                u.hexX = m.unit(lead).hexX;
                u.hexY = m.unit(lead).hexY;
            }
            u.setForce(static_cast<unsigned>(m.state.forceToMove));
            u.setStackGroup(c.used[k]);
        }
        const unitRecord offMapBefore = m.unit(offMap);
        m.unit(offMap).setForce(static_cast<unsigned>(m.state.forceToMove));
        m.unit(offMap).setStackGroup(c.offMapGroup);
        const int depth = xScreenStack->xDepth();
        key(' ');
        EXPECT_EQ(m.unit(lead).stackGroup(), c.expected);
        EXPECT_EQ(m.unit(other).stackGroup(), c.expected);
        EXPECT_EQ(xScreenStack->xDepth() > depth, c.expected == 0) << "a message box only when none is free";
        xScreenStack->xCloseAllPopups();
        key(8);
        EXPECT_EQ(m.unit(lead).stackGroup(), 0u) << "Backspace takes the group away";
        EXPECT_EQ(m.unit(other).stackGroup(), 0u);
        for (size_t k = 0; k < kept.size(); ++k) m.unit(others[k]) = kept[k];
        m.unit(offMap) = offMapBefore;
    }
}

// A press on either replacement row (controls 21 and 22) first marks every unit of the force
// to move visited but the reduced ones, so that the next-unit search offers those first;
// whether the row may start a pick does not matter, and the supply row leaves the marks alone.
TEST_F(MapControls, TheReplacementRowsOfferReducedUnitsFirst) {
    ASSERT_NO_FATAL_FAILURE(openPhase());
    GameModel& m = gameSession().model();
    int full = 0, reduced = 0;
    for (int slot = 1; slot < unitCount && reduced == 0; ++slot) {
        const unitRecord& u = m.unit(slot);
        if (!onMapUnit(u) || static_cast<int>(u.force()) != m.state.forceToMove || u.highestStep == 0 || u.highestStep > 2) continue;
        if (full == 0 && u.step == u.highestStep) full = slot;
        else if (full != 0) reduced = slot;
    }
    ASSERT_NE(reduced, 0) << "the scenario has too few units of the force to move with steps";
    unitRecord& r = m.unit(reduced);
    const unitRecord before = r;
    r.step = 0;
    for (const int32_t control : {mapControl::footSteps, mapControl::armourSteps, mapControl::supplyActions}) {
        for (int i = 1; i < unitCount; ++i) m.unit(i).setFlag(unitVisited, false);
        xcEvent press = xcEvent::make(xk_EVENT_DRAG_START, control, 0, 0, 0, 0, 0);
        mapScreenOnEvent(&press);
        const bool marks = control != mapControl::supplyActions;
        EXPECT_EQ(m.unit(full).hasFlag(unitVisited), marks) << control;
        EXPECT_FALSE(m.unit(reduced).hasFlag(unitVisited)) << control;
        clearPointerModes(true, true);
        xScreenStack->xCloseAllPopups();
    }
    r = before;
}

} // namespace
} // namespace screentest
