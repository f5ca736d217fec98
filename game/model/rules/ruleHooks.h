#pragma once
// Combats and bridges end by rebuilding derived map state (zones of control, movement tables,
// occupancy, capture) and by noting the combat in the turn history. An empty hook runs the
// model's own rule (zones.h, fogOfWar.h, movement.h); a test or the program may put its own in
// place, and the hooks without a rule of the model (history, supply losses) do nothing
// until one is given.
//
// "A unit of side S stands on the hex" is read from the units themselves (OccupancyScan,
// sideOnHex) rather than from the hex's top unit, which leaves out units the mover does not
// see.
#include <cstdint>
#include <functional>

#include "game/model/records/GameModel.h"

namespace tavik {

class GameDispatcher;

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
    // A new order makes the pending move final on every machine, whether or not its poster
    // sent the commit first: an undo after a combat or a bridge would otherwise take back
    // part of what they did.
    std::function<void(GameModel&)> commitPendingUndo;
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

// Calls the hook or its fallback.
void runRecountHex(const RuleHooks& hooks, GameModel& model, int x, int y);
void runCaptureAfterCombat(const RuleHooks& hooks, GameModel& model, int x, int y);
void runRebuildZones(const RuleHooks& hooks, GameModel& model);
void runRebuildMoveTables(const RuleHooks& hooks, GameModel& model);

// A rule handler turns away the game message it is handling, with the reason, before it
// changed anything: the dispatcher logs and counts it as refused and tells no observer.
void logRefusal(GameDispatcher& dispatcher, int type, const char* why);

} // namespace tavik
