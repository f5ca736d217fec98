/*
 * Turns clicks and buttons on the map screen into selections and orders. A map event becomes a hex
 * and a press kind, which onMapEvent carries out; the order buttons are checked against their
 * state before they act. Changes to the game go mostly through the session's move rules and
 * dispatcher, while gOrders keeps the pointer modes, the last pointer type and the hex from which
 * the next unit is sought. A new selection ends the bridge mode first, because its highlights
 * belong to the old stack. A bridge order leaves a snapshot in gBridge, which takeBridgeResult
 * compares with the map afterwards.
 */
#include "game/screens/map/orders/mapOrders.h"

#include <array>

#include "engine/core/xDebug.h"
#include "engine/input/xcInputScreen.h"
#include "game/model/records/GameModel.h"
#include "game/model/rules/bridges.h"
#include "game/model/session/gameSession.h"
#include "game/model/records/hexGeometry.h"
#include "game/model/rules/moveOrders.h"
#include "game/model/rules/movement.h"
#include "game/model/records/rosterLookups.h"
#include "game/model/rules/ruleHooks.h"
#include "game/screens/common/cursors.h"
#include "game/screens/map/panels/hexCard.h"
#include "game/screens/map/view/mapServices.h"
#include "game/screens/common/messageBox.h"
#include "game/screens/map/orders/nextUnit.h"
#include "game/screens/map/orders/specialPanel.h"
#include "game/screens/map/panels/sidePanel.h"
#include "game/screens/map/panels/stackPanel.h"

namespace tavik {

using namespace mapControl;

namespace {

MapOrdersState gOrders;

// What a bridge order of this machine found before it was posted, to tell its result after.
struct PendingBridge {
    // `active` holds from the order until takeBridgeResult reads the outcome. A negative direction
    // means there is no hexside to compare.
    bool active = false, blow = false;
    int stackX = 0, stackY = 0, direction = -1;
    unsigned featureBefore = 0;
    uint16_t flagsBefore[3] = {};
} gBridge;

GameModel& model() { return gameSession().model(); }
MoveRules& moves() { return gameSession().moves(); }

// Two conditions must hold: the force viewed here is the one to move, and the dispatcher lets the
// player act. Outside a network game the dispatcher is asked about player 0.
bool localPlayerMayOrder() {
    GameSession& s = gameSession();
    const GameModel& m = s.model();
    return m.state.viewingForce == m.state.forceToMove &&
           s.dispatcher().mayPlayerAct(m.machine.networkGame ? m.machine.localPlayer : 0) != 0;
}

// Only the flags change here; the caller has to ask for the redraw that takes the highlights off
// the screen.
void clearHighlights() {
    for (mapCell& c : model().map) c.setFlag(cellHighlighted, false);
}

// The selected stack is brought into view (at least one hex inside the edges).
void keepSelectionInView() {
    const moveOrder& o = model().order;
    if (o.selectionActive == 0) return;
    const MapView& v = mapScreenView();
    // A stack already well inside the view leaves the map where it is, so selecting it does not
    // make the picture jump.
    if (v.hexInView(o.hexX, o.hexY, true)) return;
    const HexCoord c = v.centringOrigin(o.hexX, o.hexY);
    scrollMapViewTo(c.col, c.row);
}

void deselectUnit() {
    // The bridge mode goes with the stack whose hexes it highlighted. A special-phase pick does
    // not depend on the selection and stays.
    clearPointerModes(true, false);
    moves().clearSelection(false);
    markSelectedHex();
    requestMapRedraw(mapRedrawChanged);
}

// Selects the stack of `unit` (the unit first).
void selectUnit(int unit) {
    GameModel& m = model();
    clearPointerModes(true, false);
    moves().clearSelection(false);
    const unitRecord& u = m.unit(unit);
    int16_t list[3];
    listStackAtHex(m, list, unit, u.hexX, u.hexY);
    moves().selectStack(list);
    // The path to a destination the units still carry is shown again.
    if (m.order.destX != 0) moves().setDestination(m.order.destX, m.order.destY, false, false);
    markSelectedHex();
    // Has to follow selectStack: with the range display on, it floods the reach of whatever stack
    // is selected at that moment.
    refreshSelectionDistances();
    requestMapRedraw(mapRedrawChanged);
}

bool selectOwnUnitAt(int32_t col, int32_t row) {
    GameModel& m = model();
    int16_t list[3];
    const int top = isOnMap(m, col, row) ? static_cast<int>(m.cell(col, row).topUnit()) : 0;
    // The top unit leads the list only when it belongs to the force to move; otherwise 0 is passed
    // and no unit is asked for as leader.
    const int first = top > 0 && validUnitSlot(top) && static_cast<int>(m.unit(top).force()) == m.state.forceToMove ? top : 0;
    if (listStackAtHex(m, list, first, col, row) == 0) return false;
    selectUnit(list[0]);
    // The search for the next unit goes on from the hex clicked.
    gOrders.nextOriginCol = col;
    gOrders.nextOriginRow = row;
    keepSelectionInView();
    return true;
}

// Commits a pending move, then marks the assault on (col, row) through message 15; the
// assault screen opens when the message is applied here.
void tryAssault(int32_t col, int32_t row) {
    GameSession& s = gameSession();
    s.moves().sendMoveCommit(0);
    pumpWindowMsgs();
    // The message carries column and row, in that order, as two 32-bit numbers.
    const std::array<int32_t, 2> target{col, row};
    s.dispatcher().post(gmAssaultOpen, target.data(), static_cast<int>(sizeof target));
}

bool postBridgeOrder(bool blow, int32_t col, int32_t row) {
    GameModel& m = model();
    GameDispatcher& d = gameDispatcher();
    // Only a highlighted hex is a place the stack can act on.
    if (!isOnMap(m, col, row) || !m.cell(col, row).hasFlag(cellHighlighted)) return false;
    // The highlights go only after the test above has used them. A click on any other hex returns
    // earlier and leaves the mode on for another try.
    clearHighlights();
    gOrders.modes.blowMode = gOrders.modes.buildMode = false;
    moves().sendMoveCommit(0);
    const moveOrder& o = m.order;
    // The snapshot is taken after the pending move is committed and before the order is posted.
    // Taken later, it could already contain the order's effect, and takeBridgeResult would see no
    // difference.
    gBridge = PendingBridge{};
    gBridge.active = true;
    gBridge.blow = blow;
    gBridge.stackX = o.hexX;
    gBridge.stackY = o.hexY;
    gBridge.direction = directionToward(o.hexX, o.hexY, col, row);
    gBridge.featureBefore = gBridge.direction >= 0 ? m.cell(o.hexX, o.hexY).hexsideFeature(gBridge.direction) : 0;
    for (int i = 0; i < 3; ++i) gBridge.flagsBefore[i] = o.moving[i] > 0 ? m.unit(o.moving[i]).flags : 0;
    const bool posted = blow ? orderBlowBridge(d, col, row) : orderBuildBridge(d, col, row, false);
    requestMapRedraw(mapRedrawAll);
    return posted;
}

void clearDestination() {
    moves().clearDestination();
    requestMapRedraw(mapRedrawChanged);
}

// Passes the same origin and pick filter as selectNextUnit. Keep the two calls in step, or the
// button would be enabled for a unit the command does not find.
bool anyUnitCanAct() {
    const MapOrdersState& s = gOrders;
    return findNextUnit(model(), s.nextOriginCol, s.nextOriginRow, s.modes.footReplacementPick || s.modes.armourReplacementPick || s.modes.supplyPick,
                        false) != 0;
}

// A stack that can take no further step: no destination left and no neighbour it can afford.
bool selectionCannotGoOn() {
    // With 3 movement points left, neighbours costing 0, 4 and 5 leave the stack stuck, while one
    // costing 3 does not; a cost of 0 means the step is not possible. Hexes held by the enemy side
    // are passed over. A stack with a destination still planned is not counted as stuck.
    GameModel& m = model();
    const moveOrder& o = m.order;
    if (o.selectionActive == 0 || o.destX != 0) return false;
    const int enemy = sideOfForce(o.force) == sideAxis ? sideAllied : sideAxis;
    for (int d = 0; d < 6; ++d) {
        const HexXY n = neighbourOf(o.hexX, o.hexY, d);
        if (!isOnMap(m, n.x, n.y) || sideOnHex(m, n.x, n.y, enemy)) continue;
        const int cost = moveCostInDirection(m, o.hexX, o.hexY, d, o.moveClass, 10);
        if (cost != 0 && cost <= o.movementLeft) return false;
    }
    return true;
}

void showNoFreeGroupBox() {
    showMsgBox(0, 1, "Stack", "Every stack group number is in use.", "Take another stack apart", "with Backspace first.", nullptr);
}

} // namespace

MapOrdersState& mapOrdersState() { return gOrders; }

SpecialPanel& specialPanel() {
    static SpecialPanel panel(gameSession(), mapOrdersState().modes);
    // The initialiser of a static runs once, so the hooks are set at the first call and later
    // calls only return the panel.
    static const bool hooked = [] {
        panel.hooks.redraw = [] { queueMapCommand(mapCommandTurnStatus); };
        panel.hooks.centreOn = [](int32_t col, int32_t row) {
            const HexCoord c = mapScreenView().centringOrigin(col, row);
            scrollMapViewTo(c.col, c.row);
        };
        // Goes through selectStackOfUnit and not selectUnit, so the unit is checked, the search
        // origin moves along and the stack comes into view.
        panel.hooks.selectUnit = [](int unit) { selectStackOfUnit(unit); };
        panel.hooks.marksChanged = [] { requestMapRedraw(mapRedrawChanged); };
        return true;
    }();
    (void)hooked;
    return panel;
}

namespace {
// The side panel's turn status draws the program's special-phase panel with its labels.
[[maybe_unused]] const bool gTurnStatusDrawsSpecialPanel =
    (setTurnStatusPanelDrawer([] { drawSpecialPhasePanel(specialPanel()); }), true);
} // namespace

void resetMapOrders() {
    gOrders.nextOriginCol = gOrders.nextOriginRow = 0;
    gOrders.modes = MapPointerModes{};
    specialPanel().reset();
}

MapPoint mapPointOnScreen(int32_t x, int32_t y, int32_t modifiers) {
    MapPoint p;
    // The left and top edges belong to the map, the right and bottom limits do not. The hex is
    // worked out even for a point outside, so overMap has to be looked at before col and row mean
    // anything.
    p.overMap = x >= mapViewScreenX && x < mapViewScreenX + mapViewWidth && y >= mapViewScreenY &&
                y < mapViewScreenY + mapViewHeight;
    const HexCoord hex = mapScreenView().hexAtScreen(x, y);
    p.col = hex.col;
    p.row = hex.row;
    p.ctrl = (modifiers & 2) != 0;
    p.mayAct = localPlayerMayOrder();
    return p;
}

int updateMapPointer(int32_t x, int32_t y, int32_t modifiers) {
    // A coordinate of -1 stands for no position; the type found last is answered and the cursor is
    // left alone.
    if (x == -1 || y == -1) return gOrders.pointerType;
    const MapPoint p = mapPointOnScreen(x, y, modifiers);
    int type = mapPointerAt(model(), gOrders.modes, p);
    // Off the map and without a mode the pointer is the controls' one.
    if (type == mapPointer::arrow && !p.overMap) {
        screens::setPointerForControls(x, y, static_cast<int16_t>(modifiers));
    } else {
        setCursorType(type);
    }
    gOrders.pointerType = type;
    return type;
}

bool onMapEvent(int32_t kind, int32_t x, int32_t y, int32_t flags) {
    // Every event with this bit ends here, so the right button can neither select nor order
    // anything.
    if ((flags & 1) != 0) {
        // The right button shows the hex card while it is held.
        if (kind == xk_EVENT_DRAG_START) openHexPopup(x, y);
        return false;
    }
    MapEvent event;
    switch (kind) {
    case xk_EVENT_DRAG_START: event = MapEvent::press; break;
    case xk_EVENT_DRAG: event = MapEvent::drag; break;
    case xk_EVENT_DRAG_END: event = MapEvent::release; break;
    case xk_EVENT_DRAG_HOLD: event = MapEvent::hold; break;
    default: return false;
    }
    // The event's flags serve as the modifiers: bit 1 was dealt with above, and bit 2 becomes
    // `ctrl`.
    const MapPoint p = mapPointOnScreen(x, y, flags);
    GameModel& m = model();
    const MapPress press = mapPressAt(m, gOrders.modes, p, event);
    if (event == MapEvent::press || event == MapEvent::release) {
        // Indexed by the value of MapPress, so the names must stay in the order of that
        // enumeration, with one for each value.
        static const char* const names[] = {"nothing", "select", "deselect", "retarget", "execute", "assault",
                                            "air marker", "Greif marker", "pick", "blow bridge", "build bridge"};
        xDebugPrintf(1, "map %s at %d,%d pointer %d: %s\n", event == MapEvent::press ? "press" : "release",
                     static_cast<int>(p.col), static_cast<int>(p.row), mapPointerAt(m, gOrders.modes, p),
                     names[static_cast<int>(press)]);
    }
    switch (press) {
    case MapPress::nothing: return false;
    case MapPress::select: return selectOwnUnitAt(p.col, p.row);
    case MapPress::deselect: deselectUnit(); return true;
    // Retarget and execute differ in the third argument of setDestination: false only plans the
    // path, true also sends the move.
    case MapPress::retarget: {
        const bool planned = moves().setDestination(p.col, p.row, false, false);
        requestMapRedraw(mapRedrawChanged);
        return planned;
    }
    case MapPress::execute: {
        const bool posted = moves().setDestination(p.col, p.row, true, false);
        // The executed move can leave the stack on another hex, so the mark is set anew.
        markSelectedHex();
        return posted;
    }
    case MapPress::assault: tryAssault(p.col, p.row); return true;
    case MapPress::airMarker:
    case MapPress::greifMarker: return specialPanel().onTargetClick(p.col, p.row);
    case MapPress::specialPick: return specialPanel().onMapPick(p.col, p.row);
    case MapPress::blowBridge: return postBridgeOrder(true, p.col, p.row);
    case MapPress::buildBridge: return postBridgeOrder(false, p.col, p.row);
    }
    return false;
}

bool doOrderCommand(int32_t id) {
    GameModel& m = model();
    // The test that disables the button guards the command too, so a call from elsewhere cannot
    // give an order the button would refuse.
    if (orderButtonState(id) != xk_STATE_NORMAL) return false;
    // The ids from orderRange to orderNextUnit only look around or change the selection, so a
    // special-phase pick survives them. The other commands end both kinds of mode.
    // beforeMapControl draws the same line.
    if (id >= orderRange && id <= orderNextUnit) clearPointerModes(true, false);
    else clearPointerModes(true, true);
    bool done = true;
    switch (id) {
    // Returns at once, since setMovementRangeShown refreshes the distances and asks for the redraw
    // itself.
    case orderRange: setMovementRangeShown(!mapScreenView().display().rangeDisplay); return true;
    case orderCentre: {
        const HexCoord c = mapScreenView().centringOrigin(m.order.hexX, m.order.hexY);
        scrollMapViewTo(c.col, c.row);
        break;
    }
    case orderNextUnit: selectNextUnit(); break;
    case orderMove:
        // Sends the destination already planned once more, this time to be carried out.
        done = moves().setDestination(m.order.destX, m.order.destY, true, false);
        markSelectedHex();
        break;
    case orderClear: clearDestination(); break;
    case orderUndo: done = moves().sendUndo(); break;
    case orderDeselect: deselectUnit(); break;
    case orderHold:
    case orderDone:
        // Has to come before selectNextUnit, which replaces the selection these marks are meant
        // for.
        moves().markMovingUnits(id == orderHold ? unitHoldMark : unitDoneMark);
        selectNextUnit();
        break;
    default: return false;
    }
    refreshSelectionDistances();
    return done;
}

int32_t orderButtonState(int32_t id) {
    GameSession& s = gameSession();
    const GameModel& m = s.model();
    const moveOrder& o = m.order;
    const bool selected = o.selectionActive != 0;
    bool on = false;
    switch (id) {
    case orderRange:
    case orderDeselect:
    case orderHold:
    case orderDone: on = selected; break;
    // Centring is offered only while the stack's hex is out of view.
    case orderCentre: on = selected && !mapScreenView().hexInView(o.hexX, o.hexY, false); break;
    case orderNextUnit: on = anyUnitCanAct(); break;
    case orderMove:
    // A destination alone is not enough: path[0] of 0 means there is no first step to take.
    case orderClear: on = selected && o.destX != 0 && o.path[0] != 0; break;
    // Undo does not ask for a selection, unlike the other orders on a stack.
    case orderUndo: on = s.moves().undoAvailable(); break;
    default: break;
    }
    return localPlayerMayOrder() && on ? xk_STATE_NORMAL : xk_STATE_DISABLED;
}

bool toggleBridgeMode(int32_t id) {
    GameModel& m = model();
    // Both kinds of mode use the same highlight flag on the cells, so a special pick has to end
    // before a bridge mode marks its own hexes.
    clearPointerModes(false, true);
    MapPointerModes& modes = gOrders.modes;
    const bool blow = id == blowBridge;
    if (modes.bridge()) {
        // An active mode is switched off, whichever button.
        clearPointerModes(true, false);
        return true;
    }
    if (bridgeButtonState(id) != xk_STATE_NORMAL || m.order.selectionActive == 0) return false;
    const moveOrder& o = m.order;
    // The last argument makes the check mark the hexes that qualify. postBridgeOrder accepts only
    // marked hexes, so without it the mode would accept no click.
    const int can = blow ? canBlowFrom(m, o.hexX, o.hexY, o.moving, true) : canBuildFrom(m, o.hexX, o.hexY, o.moving, true);
    if (can == 0) return false;
    (blow ? modes.blowMode : modes.buildMode) = true;
    requestMapRedraw(mapRedrawAll);
    return true;
}

int32_t bridgeButtonState(int32_t id) {
    GameModel& m = model();
    const MapPointerModes& modes = gOrders.modes;
    const bool blow = id == blowBridge;
    // The button of an active mode stays enabled whatever the selection, so the player can switch
    // the mode off with it.
    if (blow ? modes.blowMode : modes.buildMode) return xk_STATE_NORMAL;
    const moveOrder& o = m.order;
    if (!localPlayerMayOrder() || o.selectionActive == 0) return xk_STATE_DISABLED;
    // Asked without marking: the highlights of an active mode stay as they are.
    const int can = blow ? canBlowFrom(m, o.hexX, o.hexY, o.moving, false) : canBuildFrom(m, o.hexX, o.hexY, o.moving, false);
    return can != 0 ? xk_STATE_NORMAL : xk_STATE_DISABLED;
}

void clearPointerModes(bool bridge, bool special) {
    MapPointerModes& modes = gOrders.modes;
    // Each half does something only while one of its modes is on, so callers can clear modes
    // freely without causing a redraw of the whole map.
    if (bridge && modes.bridge()) {
        modes.blowMode = modes.buildMode = false;
        clearHighlights();
        requestMapRedraw(mapRedrawAll);
    }
    if (special && modes.special()) {
        specialPanel().cancelPending();
        modes.markerPickMode = modes.footReplacementPick = modes.armourReplacementPick = modes.supplyPick = false;
        clearHighlights();
        requestMapRedraw(mapRedrawAll);
    }
}

void beforeMapControl(int32_t id) {
    const bool orders = id >= orderRange && id <= orderNextUnit;
    // These ranges rest on the numeric order of the control ids: a new control placed inside one
    // of them will end both kinds of mode when it is used.
    const bool every = (id >= orderMove && id <= endTurn) || (id >= gameMenu && id <= history) || (id >= schedule && id <= minimise);
    if (orders) clearPointerModes(true, false);
    if (every) clearPointerModes(true, true);
    // A move still pending is committed before the history is used, but only for a player who may
    // give orders now.
    if (id == history && localPlayerMayOrder()) moves().sendMoveCommit(1);
}

bool groupOrUngroupStack(bool put) {
    GameModel& m = model();
    const moveOrder& o = m.order;
    if (o.selectionActive == 0 || !localPlayerMayOrder()) return false;
    int inPanel = 0;
    for (int16_t u : o.units) inPanel += u > 0 ? 1 : 0;
    // A group needs at least two units in the panel.
    if (inPanel < 2) return false;
    // Group 0 means no group, so taking a stack apart writes 0. findFreeGroupNumber answers 0 when
    // no number is left, which is why that case has to stop here and not go on as an ungrouping.
    int group = 0;
    if (put) {
        group = findFreeGroupNumber(m);
        if (group == 0) {
            showNoFreeGroupBox();
            return false;
        }
    }
    moves().setMovingStackGroup(static_cast<unsigned>(group));
    xDebugPrintf(0, "stack group %d for the moving units\n", group);
    return true;
}

// The stack selected again with its units' new groups, its planned destination kept.
static void reselectKeepingDestination(const int16_t* units) {
    const moveOrder& o = model().order;
    // Copied before selectStack, because `o` refers to the very order that call fills in again.
    const int16_t destX = o.destX, destY = o.destY;
    moves().selectStack(units);
    if (destX != 0) moves().setDestination(destX, destY, false, false);
    refreshSelectionDistances();
    requestMapRedraw(mapRedrawChanged);
}

// The first slot's unit leads the selection and always moves with it. Told to stay, it hands
// the lead to the next unit that moves with it and goes to the last slot; when no other unit
// moves, it cannot stay, and a message box tells the player why.
static bool leadStaysBehind() {
    GameModel& m = model();
    const moveOrder& o = m.order;
    int16_t units[3] = {};
    int n = 0;
    // Movers come first, then those that stay, and the old lead last. With units 12, 15 and 18, of
    // which only 18 moves along, the new order is 18, 15, 12. At most two slots are filled by
    // these loops, so the lead still fits.
    for (int k = 1; k < 3; ++k)
        if (o.units[k] > 0 && o.moving[k] != 0) units[n++] = o.units[k];
    if (n == 0) {
        showMsgBox(0, 1, "Stack", "The leading unit always moves.", "Take another unit along,", "then this one may stay.", nullptr);
        return false;
    }
    for (int k = 1; k < 3; ++k)
        if (o.units[k] > 0 && o.moving[k] == 0) units[n++] = o.units[k];
    units[n] = o.units[0];
    // Without a group the old lead no longer moves with the others once it has left the first
    // slot.
    m.unit(o.units[0]).setStackGroup(0);
    reselectKeepingDestination(units);
    return true;
}

bool onUnitSlotClick(int slot) {
    GameModel& m = model();
    moveOrder& o = m.order;
    if (slot < 0 || slot > 2 || o.selectionActive == 0 || o.units[slot] <= 0 || !localPlayerMayOrder()) return false;
    if (slot == 0) return leadStaysBehind();
    // A copy, since selecting again rewrites the order these numbers come from.
    const int16_t units[3] = {o.units[0], o.units[1], o.units[2]};
    unitRecord& lead = m.unit(units[0]);
    unitRecord& u = m.unit(units[slot]);
    if (o.moving[slot] != 0) {
        u.setStackGroup(0);
    } else {
        // Units move together by sharing the lead's group number. A lead in group 4 passes 4 on; a
        // lead without a group first gets a free number of its own.
        if (lead.stackGroup() == 0) {
            // The same numbers Space gives: never 0 (no group) or 1.
            const int group = findFreeGroupNumber(m);
            if (group == 0) {
                showNoFreeGroupBox();
                return false;
            }
            lead.setStackGroup(static_cast<unsigned>(group));
        }
        u.setStackGroup(lead.stackGroup());
        xDebugPrintf(0, "stack group %u: unit %d moves with unit %d\n", lead.stackGroup(), static_cast<int>(units[slot]),
                     static_cast<int>(units[0]));
    }
    reselectKeepingDestination(units);
    return true;
}

void refreshSelectionAfterCombat() {
    GameModel& m = model();
    const moveOrder& o = m.order;
    if (o.selectionActive == 0) return;
    // The units still on the selected hex are gathered at the front, so a lost leader is replaced:
    // if 12 is gone from 12, 15, 18, the list becomes 15, 18, 0 and 15 leads. Units lost or moved
    // away drop out, and with none left the selection ends.
    int16_t units[3] = {};
    int n = 0;
    for (int16_t u : o.units)
        if (u > 0 && validUnitSlot(u) && onMapUnit(m.unit(u)) && m.unit(u).hexX == o.hexX && m.unit(u).hexY == o.hexY) units[n++] = u;
    if (n == 0) {
        deselectUnit();
        drawStackPanel();
        return;
    }
    // Selecting again works the sums out afresh; the moving marks come from the stack groups
    // as before, and the destination stays.
    const int16_t destX = o.destX, destY = o.destY;
    moves().selectStack(units);
    markSelectedHex();
    if (destX != 0) moves().setDestination(destX, destY, false, false);
    refreshSelectionDistances();
    drawStackPanel();
    requestMapRedraw(mapRedrawChanged);
}

void selectStackOfUnit(int unit) {
    // Numbers that name no unit on the map are ignored, and the present selection stays.
    if (unit <= 0 || !validUnitSlot(unit) || !onMapUnit(model().unit(unit))) return;
    selectUnit(unit);
    const unitRecord& u = model().unit(unit);
    gOrders.nextOriginCol = u.hexX;
    gOrders.nextOriginRow = u.hexY;
    keepSelectionInView();
}

bool selectNextUnit() {
    MapOrdersState& s = gOrders;
    const int unit = findNextUnit(model(), s.nextOriginCol, s.nextOriginRow,
                                  s.modes.footReplacementPick || s.modes.armourReplacementPick || s.modes.supplyPick, true);
    // With nobody left to act, the old selection is dropped and the map shading goes off.
    if (unit == 0) {
        deselectUnit();
        mapScreenView().display().mapShading = false;
        return false;
    }
    const unitRecord& u = model().unit(unit);
    // The found unit's hex becomes the new origin, so repeated calls search onward from there.
    s.nextOriginCol = u.hexX;
    s.nextOriginRow = u.hexY;
    selectUnit(unit);
    keepSelectionInView();
    return true;
}

void recentreOnSelection() {
    const moveOrder& o = model().order;
    if (o.selectionActive == 0) return;
    const HexCoord c = mapScreenView().centringOrigin(o.hexX, o.hexY);
    scrollMapViewTo(c.col, c.row);
}

void setMovementRangeShown(bool shown) {
    mapScreenView().display().rangeDisplay = shown;
    refreshSelectionDistances();
    // The reach can cover hexes anywhere on the map, so the whole map is redrawn and not just what
    // changed.
    requestMapRedraw(mapRedrawAll);
}

void afterOwnMove() {
    GameModel& m = model();
    const moveOrder& o = m.order;
    // A move of the force this player is not viewing must not touch the selection or the search
    // origin.
    if (o.selectionActive == 0 || m.state.viewingForce != m.state.forceToMove) return;
    gOrders.nextOriginCol = o.hexX;
    gOrders.nextOriginRow = o.hexY;
    // A stack that is stuck gets the hold mark and the next one is selected, so the player need
    // not dismiss it by hand.
    if (selectionCannotGoOn()) {
        moves().markMovingUnits(unitHoldMark);
        selectNextUnit();
    }
}

void markSelectedHex() { moves().markSelectedHex(); }

void showPathAfterUndo() {
    GameSession& s = gameSession();
    const GameModel& m = s.model();
    const moveOrder& o = m.order;
    // The next-unit search measures from where the taken-back units stand again, not from the
    // hex they had moved to.
    const moveUndoRecord& undone = s.moves().undoRecord();
    // The lead is read from the undo record and not from the present selection, which may be
    // another stack by now.
    const int lead = undone.order.units[0];
    if (viewsForceToMove(m) && !undone.marker && lead > 0 && validUnitSlot(lead) && onMapUnit(m.unit(lead))) {
        gOrders.nextOriginCol = m.unit(lead).hexX;
        gOrders.nextOriginRow = m.unit(lead).hexY;
    }
    // The restored cells bring back the path marks they carried when the move was made: the
    // path is marked again from the restored stack, or erased.
    if (o.selectionActive != 0 && o.destX != 0) s.moves().setDestination(o.destX, o.destY, false, false);
    else s.moves().erasePathMarks();
}

// Does nothing while the range display is off, so it can follow any change of selection or
// destination.
void refreshSelectionDistances() {
    // Every hex the stack can reach, not only the way to its destination.
    if (mapScreenView().display().rangeDisplay) moves().floodSelectionReach();
}

int takeBridgeResult() {
    if (!gBridge.active) return bridgeNothingTried;
    // Cleared first, so each order is reported once and a second call answers bridgeNothingTried.
    gBridge.active = false;
    const GameModel& m = model();
    if (gBridge.direction < 0 || !onGrid(gBridge.stackX, gBridge.stackY)) return bridgeNothingTried;
    const unsigned after = m.cell(gBridge.stackX, gBridge.stackY).hexsideFeature(gBridge.direction);
    // Features from hexsideRiverBlown upward count as blown. The outcome is read from the change:
    // not blown before and blown after is a destroyed bridge, the reverse a built one. A building
    // order that changes nothing is answered with bridgeNothingTried.
    const bool blownBefore = gBridge.featureBefore >= hexsideRiverBlown, blownAfter = after >= hexsideRiverBlown;
    if (!gBridge.blow) return blownBefore && !blownAfter ? bridgeBuilt : bridgeNothingTried;
    if (!blownBefore && blownAfter) return bridgeDestroyed;
    // An attempt uses the unit that made it.
    const moveOrder& o = m.order;
    // The bridge still stands, so a changed flag on a moving unit shows that the attempt was made
    // and failed. The slots are compared one by one, which needs the same units in `moving` as
    // when the order was posted.
    for (int i = 0; i < 3; ++i)
        if (o.moving[i] > 0 && m.unit(o.moving[i]).flags != gBridge.flagsBefore[i]) return bridgeFailed;
    return bridgeNothingTried;
}

} // namespace tavik
