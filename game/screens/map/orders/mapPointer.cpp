/*
 * Sorts a map point into a pointer type and turns an event there into an action. mapPressAt first
 * asks mapPointerAt for the type; the pick, bridge and deselect types it settles itself, the
 * others go to onMapButton, which tests the hex again. Both read the force to move, the
 * selection's hex and the destination from the model and change nothing. The caller must therefore
 * store a new destination before the next event is judged.
 */
#include "game/screens/map/orders/mapPointer.h"

#include "game/model/records/GameModel.h"
#include "game/model/records/hexGeometry.h"

namespace tavik {

namespace {

// The unit the side to move sees on top of the hex (0 for none or off the map).
int topUnitAt(const GameModel& m, int32_t col, int32_t row) {
    // This test must come before the cell is read. Likewise the slot number is checked below
    // before it indexes a unit, and a top unit no longer on the map counts as none.
    if (!isOnMap(m, col, row)) return 0;
    const int u = static_cast<int>(m.cell(col, row).topUnit());
    return u > 0 && validUnitSlot(u) && onMapUnit(m.unit(u)) ? u : 0;
}

bool ownUnitAt(const GameModel& m, int32_t col, int32_t row) {
    const int u = topUnitAt(m, col, row);
    return u != 0 && static_cast<int>(m.unit(u).force()) == m.state.forceToMove;
}

// A unit of the other force of the side to move (the British while the U.S. moves).
bool friendlyOtherForceAt(const GameModel& m, int32_t col, int32_t row) {
    const int u = topUnitAt(m, col, row);
    return u != 0 && m.unit(u).side() == sideOfForce(m.state.forceToMove) &&
           static_cast<int>(m.unit(u).force()) != m.state.forceToMove;
}

bool anyAssaultEligible(const GameModel& m) {
    // Empty entries are skipped, and one eligible unit is enough for the whole stack.
    for (int16_t u : m.order.units)
        if (u > 0 && assaultEligible(m, u)) return true;
    return false;
}

// An event on the map that the map's own press rules judge (pointers 5, 7, 12, 13 and 16).
MapPress onMapButton(const GameModel& m, const MapPoint& p, MapEvent event) {
    if (m.state.viewingForce != m.state.forceToMove || !isOnMap(m, p.col, p.row)) return MapPress::nothing;
    const moveOrder& o = m.order;
    const bool selected = o.selectionActive != 0;
    if (enemyAtHex(m, p.col, p.row, nullptr) != 0) {
        // An adjacent enemy hex is assaulted on the press alone: a drag or hold over it, or the
        // release that ends the press, opens nothing more.
        if (!selected) return MapPress::nothing;
        // An enemy hex at distance 2 or more falls through to the destination rules below, so it
        // can be targeted like open ground.
        if (hexDistance(p.col, p.row, o.hexX, o.hexY) <= 1) {
            if (event != MapEvent::press || p.ctrl || !anyAssaultEligible(m)) return MapPress::nothing;
            return MapPress::assault;
        }
    } else if (friendlyOtherForceAt(m, p.col, p.row)) {
        return MapPress::nothing;
    }
    if (!selected) return event == MapEvent::release && ownUnitAt(m, p.col, p.row) ? MapPress::select : MapPress::nothing;
    // With Ctrl, a release on an own stack selects it. Elsewhere a Ctrl press or drag still sets
    // the destination, but the release does not move the stack.
    if (p.ctrl) {
        if (ownUnitAt(m, p.col, p.row)) return event == MapEvent::release ? MapPress::select : MapPress::nothing;
        if (event == MapEvent::release) return MapPress::nothing;
    }
    // A press or drag re-targets and shows the path; the release on the destination moves.
    if (event == MapEvent::hold) return MapPress::nothing;
    // With the destination at (4, 6), a press on (5, 6) answers retarget; once the caller has
    // stored (5, 6), the release there answers execute. A release on any other hex only
    // re-targets.
    const bool onDestination = p.col == o.destX && p.row == o.destY;
    if (onDestination) return event == MapEvent::release ? MapPress::execute : MapPress::nothing;
    return MapPress::retarget;
}

} // namespace

bool assaultEligible(const GameModel& m, int unit) {
    if (unit <= 0 || !validUnitSlot(unit)) return false;
    const unitRecord& u = m.unit(unit);
    return onMapUnit(u) && u.hasFlag(unitReady) && u.attackAtStep() > 0;
}

int enemyAtHex(const GameModel& m, int32_t col, int32_t row, int* mark) {
    // The mark stays 0 when an enemy unit is on top, so a caller must read the answer, not the
    // mark, to learn whether the hex is held.
    if (mark != nullptr) *mark = 0;
    if (!isOnMap(m, col, row)) return 0;
    const int u = topUnitAt(m, col, row);
    const int side = sideOfForce(m.state.forceToMove);
    if (u != 0 && m.unit(u).side() != side) return 1;
    const mapCell& c = m.cell(col, row);
    int value = 0;
    if (side == sideAllied) {
        const bool weak = c.hasFlag(cellAxisWeakDefended), strong = c.hasFlag(cellAxisStrongDefended);
        value = weak && strong ? 7 : strong ? 4 : weak ? 3 : 0;
    } else {
        // A strong mark alone gives 0 + 2 = 2. The value 3 means both marks here but weak alone in
        // the Allied branch, so it can be read only together with the side to move.
        value = (c.hasFlag(cellAlliedWeakDefended) ? 1 : 0) + (c.hasFlag(cellAlliedStrongDefended) ? 2 : 0);
    }
    if (mark != nullptr) *mark = value;
    return value != 0 ? 1 : 0;
}

int mapPointerAt(const GameModel& m, const MapPointerModes& modes, const MapPoint& p) {
    if (!p.mayAct) return mapPointer::arrow;
    // The modes are tested before the map bounds, so their pointer also shows outside the map
    // picture.
    if (modes.blowMode) return mapPointer::blowBridge;
    if (modes.buildMode) return mapPointer::buildBridge;
    if (modes.footReplacementPick) return mapPointer::footPick;
    if (modes.markerPickMode) return m.state.forceToMove == forceAxis ? mapPointer::greifMarker : mapPointer::airMarker;
    if (modes.armourReplacementPick) return mapPointer::armourPick;
    if (modes.supplyPick) return mapPointer::supplyPick;
    if (!p.overMap || !isOnMap(m, p.col, p.row)) return mapPointer::arrow;
    const moveOrder& o = m.order;
    const bool own = ownUnitAt(m, p.col, p.row);
    if (o.selectionActive == 0) return own ? mapPointer::ownUnit : mapPointer::arrow;
    // Tested before Ctrl, so a Ctrl release on the selected stack's own hex deselects it.
    if (p.col == o.hexX && p.row == o.hexY) return mapPointer::ownStack;
    if (p.ctrl && own) return mapPointer::ownUnit;
    if (enemyAtHex(m, p.col, p.row, nullptr) != 0) {
        if (hexDistance(p.col, p.row, o.hexX, o.hexY) > 1) return mapPointer::enemyFar;
        // The crosshair promises an assault: only where a press opens one. Otherwise a press
        // next to the enemy does nothing, and the pointer says so.
        return !p.ctrl && anyAssaultEligible(m) ? mapPointer::attack : mapPointer::arrow;
    }
    return mapPointer::destination;
}

MapPress mapPressAt(const GameModel& m, const MapPointerModes& modes, const MapPoint& p, MapEvent event) {
    // Needed here because a mode's pointer type does not depend on overMap.
    if (!p.overMap || !p.mayAct) return MapPress::nothing;
    const bool release = event == MapEvent::release;
    switch (mapPointerAt(m, modes, p)) {
    case mapPointer::airMarker: return release ? MapPress::airMarker : MapPress::nothing;
    case mapPointer::greifMarker: return release ? MapPress::greifMarker : MapPress::nothing;
    case mapPointer::armourPick:
    case mapPointer::footPick:
    case mapPointer::supplyPick: return release ? MapPress::specialPick : MapPress::nothing;
    case mapPointer::blowBridge: return release ? MapPress::blowBridge : MapPress::nothing;
    case mapPointer::buildBridge: return release ? MapPress::buildBridge : MapPress::nothing;
    case mapPointer::ownStack: return release ? MapPress::deselect : MapPress::nothing;
    case mapPointer::ownUnit: return release ? onMapButton(m, p, event) : MapPress::nothing;
    default: return onMapButton(m, p, event);
    }
}

int listStackAtHex(const GameModel& m, int16_t list[3], int first, int32_t col, int32_t row) {
    list[0] = list[1] = list[2] = 0;
    int n = 0;
    // The hex and force of `first` are not checked; the caller vouches for them.
    if (first > 0 && validUnitSlot(first)) list[n++] = static_cast<int16_t>(first);
    // Slot 0 means no unit, so the search starts at 1. With `first` 7 and units 4, 7 and 9 on the
    // hex, the list is 7, 4, 9; the skip of `first` keeps it from appearing twice.
    for (int i = 1; i < unitCount && n < 3; ++i) {
        const unitRecord& u = m.unit(i);
        if (i == first || !onMapUnit(u) || u.hexX != col || u.hexY != row) continue;
        if (static_cast<int>(u.force()) != m.state.forceToMove) continue;
        list[n++] = static_cast<int16_t>(i);
    }
    return n;
}

} // namespace tavik
