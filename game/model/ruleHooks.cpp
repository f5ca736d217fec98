#include "game/model/ruleHooks.h"

#include <cstring>

#include "game/model/hexGeometry.h"
#include "game/model/deterministic.h"

namespace tavik {

void OccupancyScan::build(const GameModel& model) {
    std::memset(sides, 0, sizeof(sides));
    std::memset(count, 0, sizeof(count));
    for (int i = 1; i < unitCount; ++i) {
        const unitRecord& u = model.unit(i);
        if (!u.hasFlag(unitOnMap) || !onGrid(u.hexX, u.hexY)) continue;
        const int index = GameModel::cellIndex(u.hexX, u.hexY);
        sides[index] = static_cast<uint8_t>(sides[index] | sideBit(u.side()));
        if (count[index] < 255) ++count[index];
    }
}

bool sideOnHex(const GameModel& model, int x, int y, int side) {
    if (!onGrid(x, y)) return false;
    for (int i = 1; i < unitCount; ++i) {
        const unitRecord& u = model.unit(i);
        if (u.hasFlag(unitOnMap) && u.hexX == x && u.hexY == y && u.side() == side) return true;
    }
    return false;
}

bool sideNextTo(const GameModel& model, int x, int y, int side) {
    for (int d = 0; d < 6; ++d) {
        const HexXY n = neighbourOf(x, y, d);
        if (sideOnHex(model, n.x, n.y, side)) return true;
    }
    return false;
}

void recountHexBasic(GameModel& model, int x, int y) {
    if (!onGrid(x, y)) return;
    mapCell& c = model.cell(x, y);
    int count = 0;
    int best = 0;
    bool shownStays = false;
    const unsigned shown = c.topUnit();
    for (int i = 1; i < unitCount; ++i) {
        const unitRecord& u = model.unit(i);
        if (!u.hasFlag(unitOnMap) || u.hexX != x || u.hexY != y) continue;
        ++count;
        if (static_cast<unsigned>(i) == shown) shownStays = true;
        if (best == 0 || u.unitClass < model.unit(best).unitClass) best = i;
    }
    c.setUnitsInHex(static_cast<unsigned>(count > 3 ? 3 : count));
    c.setTopUnit(shownStays ? shown : static_cast<unsigned>(best));
}

void captureAfterCombatBasic(GameModel& model, int x, int y) {
    if (!isOnMap(model, x, y)) return;
    const int mover = model.sideToMove();
    const int enemy = model.sideNotToMove();
    const unsigned contested = sideContested;
    mapCell& here = model.cell(x, y);
    if (here.owner() != static_cast<unsigned>(mover)) here.setOwner(contested);
    constexpr uint32_t defendedMarks =
        cellAlliedWeakDefended | cellAlliedStrongDefended | cellAxisWeakDefended | cellAxisStrongDefended;
    for (int d = 5; d >= 0; --d) {
        const HexXY n = neighbourOf(x, y, d);
        if (!isOnMap(model, n.x, n.y)) continue;
        mapCell& c = model.cell(n.x, n.y);
        if (c.owner() == sideNone || c.owner() == static_cast<unsigned>(mover)) continue;
        if (c.hasFlag(defendedMarks) || sideOnHex(model, n.x, n.y, enemy) || sideNextTo(model, n.x, n.y, enemy)) continue;
        c.setOwner(contested);
    }
}

void runRecountHex(const RuleHooks& hooks, GameModel& model, int x, int y) {
    if (hooks.recountHex) hooks.recountHex(model, x, y);
    else recountHexBasic(model, x, y);
}

void runCaptureAfterCombat(const RuleHooks& hooks, GameModel& model, int x, int y) {
    if (hooks.captureAfterCombat) hooks.captureAfterCombat(model, x, y);
    else captureAfterCombatBasic(model, x, y);
}

void runRebuildZones(const RuleHooks& hooks, GameModel& model) {
    if (hooks.rebuildZones) hooks.rebuildZones(model);
}

void runRebuildMoveTables(const RuleHooks& hooks, GameModel& model) {
    if (hooks.rebuildMoveTables) hooks.rebuildMoveTables(model);
}

} // namespace tavik
