#pragma once
// Supply: each force's supply range (flag bits 25-27 of the hexes) spreads from its entry
// points, from supply units that trace back to one, from supplying cities and from Axis
// resupply markers; units of the force in range at the phase start are supplied unless cut
// off, and a unit that moves into range is supplied on the spot.
#include "game/model/records/GameModel.h"

namespace tavik {

inline constexpr int supplyTraceFailed = 100;   // stored cost after a failed trace
inline constexpr int supplyNoPath = 10000;
inline constexpr int supplyTraceLimit = 24;     // a trace costing more tries the next entry point
inline constexpr int entryPointSupplyRange = 16;

// The supply bit of a force (1-3) on a hex; 0 for any other value.
uint32_t supplyBitOf(int force);

// 1 when the unit traces supply to an entry point of its force; the cost is stored in it.
int supplyTrace(GameModel& model, int unit);
// The same for a hex and a force (a garrison marker standing in for a city), cost in `cost`.
bool traceSupplyFrom(GameModel& model, int x, int y, int force, int& cost);
// Supply cost of the order's planned path from its hex: 100 when the path does not reach
// the destination, 10000 when there is no path.
int tracePathCost(const GameModel& model, const moveOrder& order);

void markSupplyRing(GameModel& model, int x, int y);
void markSupplyRange(GameModel& model, int range, int force);
void markEntryPointRanges(GameModel& model);

// Puts a supply unit back on the map at the best city of the side to move (see the .cpp);
// true when it was placed.
bool placeSupplyUnitAtCity(GameModel& model, int unit);

// Phase-start steps, for the force to move.
void citySupply(GameModel& model);
void supplyUnitsPhase(GameModel& model);
void unitSupply(GameModel& model);

// A unit without full supply entering (x, y) during its move; true when its state changed.
bool resupplyUnitAt(GameModel& model, int unit, int x, int y);

// The supply-range overlay of the map (cell flag bit 6, this machine only).
void toggleSupplyShading(GameModel& model);
void clearSupplyShading(GameModel& model);

} // namespace tavik
