#pragma once
// Combats and bridges end by rebuilding derived map state (zones of control, movement tables,
// occupancy, capture) and by noting the combat in the turn history. Those rules belong to
// other parts of the model; the handlers here reach them through these hooks so that each
// part can be built and tested alone. An empty hook falls back to the small built-in rule
// where one exists (occupancy recount, capture), else does nothing.
//
// Rules here never read the shown (top) unit of a hex: it depends on what the viewing side
// sees, so two machines can differ in it. "A unit of side S stands on the hex" is read from
// the units themselves (OccupancyScan).
#include <cstdint>
#include <functional>

#include "game/model/GameModel.h"

namespace tavik {

struct RuleHooks {
    // Recount the occupancy and rebuild every zone-of-control field.
    std::function<void(GameModel&)> rebuildZones;
    // Rebuild the movement tables after a change of roads or hexsides.
    std::function<void(GameModel&)> rebuildMoveTables;
    // Count the units of one hex and choose its shown unit.
    std::function<void(GameModel&, int x, int y)> recountHex;
    // Capture around (x, y) after a combat (byMover 0: the hexes become contested).
    std::function<void(GameModel&, int x, int y)> captureAfterCombat;
    // The turn history notes a combat at (x, y).
    std::function<void(GameModel&, int x, int y)> recordCombat;
    // A supply unit of `side` was eliminated.
    std::function<void(GameModel&, int side)> supplyUnitLost;
};

// Sides with a unit on the map on each hex, from one pass over the units.
struct OccupancyScan {
    uint8_t sides[mapCells];    // bit 0 Allied, bit 1 Axis
    uint8_t count[mapCells];

    void build(const GameModel& model);
    bool hasSide(int x, int y, int side) const {
        return onGrid(x, y) && (sides[GameModel::cellIndex(x, y)] & sideBit(side)) != 0;
    }
    int units(int x, int y) const { return onGrid(x, y) ? count[GameModel::cellIndex(x, y)] : 0; }
    static constexpr uint8_t sideBit(int side) { return side == sideAllied ? 1 : side == sideAxis ? 2 : 0; }
};

// A unit of `side` stands on (x, y).
bool sideOnHex(const GameModel& model, int x, int y, int side);
// A unit of `side` stands on some neighbour of (x, y) that is on the grid.
bool sideNextTo(const GameModel& model, int x, int y, int side);

// The built-in occupancy recount: units on the map there (at most 3), the shown unit kept
// while it still stands there, else the lowest class (first slot on ties).
void recountHexBasic(GameModel& model, int x, int y);
// The built-in capture after a combat (contested owner for the hexes taken).
void captureAfterCombatBasic(GameModel& model, int x, int y);

// Calls the hook or its fallback.
void runRecountHex(const RuleHooks& hooks, GameModel& model, int x, int y);
void runCaptureAfterCombat(const RuleHooks& hooks, GameModel& model, int x, int y);
void runRebuildZones(const RuleHooks& hooks, GameModel& model);
void runRebuildMoveTables(const RuleHooks& hooks, GameModel& model);

} // namespace tavik
