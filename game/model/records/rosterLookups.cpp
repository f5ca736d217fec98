#include "game/model/records/rosterLookups.h"

#include "game/model/records/hexGeometry.h"
#include "game/model/records/unitLookup.h"
#include "game/model/records/deterministic.h"

namespace tavik {

namespace {

bool unitOnHex(const unitRecord& u, int x, int y) { return onMapUnit(u) && u.hexX == x && u.hexY == y; }

template <size_t N>
bool listsId(const int16_t (&members)[N], int id) {
    for (int16_t m : members)
        if (m == id) return true;
    return false;
}

} // namespace

int findUnitByNameId(const GameModel& model, int id) { return unitSlotOfId(model, id); }

int nextUnitWithRoster(const GameModel& model, int slot, int direction, int* division, int* army) {
    if (division != nullptr) *division = 0;
    if (army != nullptr) *army = 0;
    if (!validUnitSlot(slot)) slot = 0;
    const int step = direction == 0 ? 1 : direction == 1 ? -1 : 0;
    int wraps = 0;
    if (step != 0) slot += step;
    for (;;) {
        if (slot >= unitCount) {
            slot = 0;
            ++wraps;
        } else if (slot < 0) {
            slot = unitCount - 1;
            ++wraps;
        }
        if (wraps >= 2) return -1;
        if (model.unit(slot).id != 0) break;
        // Leaving the unit where it is still needs a unit there; an empty slot searches forward.
        slot += step != 0 ? step : 1;
    }
    const int id = model.unit(slot).id;
    if (division != nullptr) {
        for (int d = 0; d < divisionCount; ++d)
            if (listsId(model.block.divisions[d].members, id)) {
                *division = d;
                break;
            }
    }
    if (army != nullptr) {
        for (int a = 0; a < armyCount; ++a)
            if (listsId(model.block.armies[a].members, id)) {
                *army = a;
                break;
            }
    }
    return slot;
}

int rosterUnitIndices(const GameModel& model, int unit, int* division, int* army) {
    if (division != nullptr) *division = 0;
    if (army != nullptr) *army = 0;
    if (!validUnitSlot(unit)) return -1;
    return nextUnitWithRoster(model, unit, -1, division, army);
}

int divisionOfUnit(const GameModel& model, int unit) {
    if (!validUnitSlot(unit) || model.unit(unit).id == 0) return -1;
    const int id = model.unit(unit).id;
    for (int d = 0; d < divisionCount; ++d)
        if (listsId(model.block.divisions[d].members, id)) return d;
    return -1;
}

int countUnitsAtHex(const GameModel& model, int x, int y, int* atStepZero, int* defenceSum) {
    int count = 0, zero = 0, defence = 0;
    if (onGrid(x, y)) {
        for (int slot = 0; slot < unitCount; ++slot) {
            const unitRecord& u = model.unit(slot);
            if (!unitOnHex(u, x, y)) continue;
            ++count;
            if (u.step == 0) ++zero;
            const int d = u.defenceAtStep();
            if (u.hasFlag(unitEntrenched)) defence += d * 3 / 2;
            else if (u.hasFlag(unitFullDefence)) defence += d;
            else defence += (d + 1) / 2;
        }
    }
    if (atStepZero != nullptr) *atStepZero = zero;
    if (defenceSum != nullptr) *defenceSum = defence;
    return count;
}

void countStepsAtHex(const GameModel& model, int x, int y, int* active, int* all) {
    int a = 0, s = 0;
    if (onGrid(x, y)) {
        for (int slot = 0; slot < unitCount; ++slot) {
            const unitRecord& u = model.unit(slot);
            if (!unitOnHex(u, x, y)) continue;
            s += u.step + 1;
            if (u.attackAtStep() != 0) a += u.step + 1;
        }
    }
    if (active != nullptr) *active = a;
    if (all != nullptr) *all = s;
}

int nearestFilteredUnitDistance(const GameModel& model, int x, int y, int filter, bool includeHidden) {
    int best = farAway;
    const int notToMove = model.sideNotToMove();
    for (int slot = 0; slot < unitCount; ++slot) {
        const unitRecord& u = model.unit(slot);
        if (!onMapUnit(u)) continue;
        if (filter == nearestEnemyOfMover) {
            if (u.side() != notToMove) continue;
            if (!includeHidden && u.hiddenLevel() == 3) continue;
        } else if (filter == nearestOfForceToMove) {
            if (static_cast<int>(u.force()) != model.state.forceToMove) continue;
        }
        const int d = hexDistance(x, y, u.hexX, u.hexY);
        if (d < best) best = d;
    }
    return best;
}

bool isInfantryTypeUnit(const GameModel& model, int unit) {
    if (!validUnitSlot(unit)) return false;
    const int c = model.unit(unit).unitClass;
    return (c >= classMechanised && c <= classAntiTank) || (c >= classEngineer && c <= classLuftwaffe);
}

int unitStepCount(const GameModel& model, int unit) {
    if (!validUnitSlot(unit)) return 0;
    const unitRecord& u = model.unit(unit);
    if (u.step == 0 && u.highestStep > 0) return 0;
    switch (u.unitClass) {
    case classArmour:
    case classArtillery:
    case classRocket: return 2 * u.step + 2;
    case classEngineer:
    case classSupply: return 0;
    default: return u.step + 1;
    }
}

int findFreeGroupNumber(const GameModel& model) {
    bool used[256] = {};
    for (int slot = 0; slot < unitCount; ++slot) {
        const unitRecord& u = model.unit(slot);
        if (onMapUnit(u) && static_cast<int>(u.force()) == model.state.forceToMove) used[u.stackGroup()] = true;
    }
    for (int g = 2; g <= 254; ++g)
        if (!used[g]) return g;
    return 0;
}

int placeMarkerUnit(GameModel& model, int n, int x, int y) {
    if (n < 1 || n > markerUnitCount || !onGrid(x, y)) return 0;
    const int slot = findUnitByNameId(model, markerUnitIds[n - 1]);
    if (slot == 0 && model.unit(0).id != markerUnitIds[n - 1]) return 0;
    unitRecord& u = model.unit(slot);
    u.hexX = static_cast<uint8_t>(x);
    u.hexY = static_cast<uint8_t>(y);
    u.flags = static_cast<uint16_t>(u.flags | unitOnMap | unitReady | unitFullDefence);
    return slot;
}

void removeMarkerUnits(GameModel& model) {
    for (int16_t id : markerUnitIds) {
        const int slot = findUnitByNameId(model, id);
        if (slot != 0 || model.unit(0).id == id) model.unit(slot).setFlag(unitOnMap, false);
    }
}

} // namespace tavik
