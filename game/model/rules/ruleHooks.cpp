/*
 * Answers which side stands where, straight from the unit records, and runs each rebuilding step
 * through its hook or, when the hook is empty, through the model's own rule. OccupancyScan gathers
 * the whole map in one pass and keeps the result, while sideOnHex walks the units anew for each
 * question and so reflects the units as they are at that moment.
 */
#include "game/model/rules/ruleHooks.h"

#include <cstdio>
#include <cstring>

#include "game/model/messages/GameDispatcher.h"
#include "game/model/rules/fogOfWar.h"
#include "game/model/records/hexGeometry.h"
#include "game/model/rules/movement.h"
#include "game/model/rules/zones.h"
#include "game/model/records/deterministic.h"

namespace tavik {

void OccupancyScan::build(const GameModel& model) {
    std::memset(sides, 0, sizeof(sides));
    std::memset(count, 0, sizeof(count));
    for (int i = 1; i < unitCount; ++i) {
        const unitRecord& u = model.unit(i);
        if (!onMapUnit(u)) continue;
        const int index = GameModel::cellIndex(u.hexX, u.hexY);
        // A unit of neither side adds no bit here but is still counted below.
        sides[index] = static_cast<uint8_t>(sides[index] | sideBit(u.side()));
        // Stops at 255 because the byte would otherwise wrap to 0 and the hex would look empty.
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
        // Neighbours beyond the grid edge need no test here, as sideOnHex answers false for them.
        if (sideOnHex(model, n.x, n.y, side)) return true;
    }
    return false;
}

void runRecountHex(const RuleHooks& hooks, GameModel& model, int x, int y) {
    if (hooks.recountHex) hooks.recountHex(model, x, y);
    else recountHex(model, x, y);
}

void runCaptureAfterCombat(const RuleHooks& hooks, GameModel& model, int x, int y) {
    if (hooks.captureAfterCombat) hooks.captureAfterCombat(model, x, y);
    else captureAround(model, x, y, false);
}

void runRebuildZones(const RuleHooks& hooks, GameModel& model) {
    if (hooks.rebuildZones) hooks.rebuildZones(model);
    else rebuildZones(model, false);
}

void runRebuildMoveTables(const RuleHooks& hooks, GameModel& model) {
    if (hooks.rebuildMoveTables) hooks.rebuildMoveTables(model);
    else buildMoveTables(model);
}

void logRefusal(GameDispatcher& dispatcher, int type, const char* why) {
    (void)type;
    dispatcher.refuseInHandler(why);
}

} // namespace tavik
