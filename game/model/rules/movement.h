#pragma once
// The movement model: what one hex step costs for each movement-cost class, the four
// precomputed movement tables, the reachability flood over them and the path read back from
// a flood. Step costs are computed once per rebuild for the whole map and stored as nibbles;
// the flood and the paths only read them.
#include <cstdint>

#include "game/model/records/GameModel.h"

namespace tavik {

// Cost table columns: 0 no terrain, 1-7 terrain class, 8 and 9 the two river hexside classes,
// 10 main road, 11 minor road.
inline constexpr int costColumns = 12;
inline constexpr int costRiverColumn = 8;
inline constexpr int costMajorRiverColumn = 9;
inline constexpr int costMainRoadColumn = 10;
inline constexpr int costMinorRoadColumn = 11;
inline constexpr int16_t costImpassable = -1;
enum moveTableId : int { moveTableA = 0, moveTableB = 1, moveTableC = 2, moveTableD = 3 };
extern const int16_t moveCostTables[moveTableCount][costColumns];

inline constexpr int maxStepCost = 15;        // a nibble
inline constexpr int floodStartValue = 10;    // distances are stored with the start's 10 added
inline constexpr int noStepLimit = 10000;
inline constexpr int maxPathWalk = 98;        // steps a path may hold (the record has 100 bytes)

// The cost table a movement class uses: class 0 D, 1 and 2 B, 3 C, 4 A; -1 for any other.
int moveTableOfClass(int moveClass);

// Called with the text of a "MoveData Error" (a system-modal box titled "Error" in the
// program). Null by default: the message is dropped and table A is used all the same.
using MoveDataWarning = void (*)(const char* text);
void setMoveDataWarning(MoveDataWarning fn);

// Fills all four movement tables from the current map and invalidates the flood cache; an
// active selection gets its path planned again.
void buildMoveTables(GameModel& model);
// The same, named for the phase start: enemy-topped hexes block (that rule is always on).
void rebuildMoveTablesVisible(GameModel& model);
// A rebuild without the zone-of-control term, which is switched on again afterwards.
void rebuildMoveTablesNoTraffic(GameModel& model);

// The stored cost (0 = impossible) of the step from (x, y) through eight-slot `slot` in
// table `table`; 0 off the grid.
int stepCostInSlot(const GameModel& model, int table, int x, int y, int slot);
// The stored cost of the step in hex direction d for a movement class (0 = impossible). An
// invalid class is reported as "MoveData Error [0] caller, class" and reads table A.
int moveCostInDirection(GameModel& model, int x, int y, int d, int moveClass, int caller);
// The same from the tables as they stand, for a table (moveTableOfClass) rather than a
// class; 0 when the tables were never built.
int stepCostToward(const GameModel& model, int x, int y, int d, int table);
// Entry costs of a hex for tables A, B and C: its zone plus the table's value at its road
// column (when it has a road link) or its terrain class.
void cellEntryCosts(const GameModel& model, int x, int y, int out[3]);

// |distance map value| at (x, y); 0 when never reached or off the grid. The cost of
// reaching a hex is distanceAt - 10.
int distanceAt(const GameModel& model, int x, int y);

// Floods. Budgets are in movement points; each call adds the start's 10 itself. A flood
// expands the hexes in order of distance (a shortest-path search over a bucket queue, since
// steps cost 1 to 15), so every distance it leaves is the shortest within the budget; a flood
// toward a target stops once the target is expanded, and a plan from the same start, key,
// step limit and budget goes on from there instead of starting over.
void floodFromUnit(GameModel& model, int unit, int budget, bool unlimited);
void floodFromHex(GameModel& model, int x, int y, int budget, int moveClass);
// From a supply unit over table A within its supply range.
void floodFromSupplyUnit(GameModel& model, int unit, int range);
// From every entry point of the force to move at once (the last one is the flood's start).
void floodFromEntryPoints(GameModel& model, int budget, int moveClass);

// Reads the path from the last flood's start to (tx, ty): directions 1-6 (forward direction
// + 1) ended by 0 in `path`, the step count in `length`. Answers true with an empty path when
// the target is the start or was never reached, true with the path when the walk reached the
// start within 98 steps, false (and a cleared path) otherwise.
bool extractPath(GameModel& model, int tx, int ty, uint8_t path[maxPathSteps], int16_t& length);

// The selection's path toward the order's destination (see the .cpp); true when a path was
// extracted.
bool planStackPath(GameModel& model, moveOrder& order, bool limited);

} // namespace tavik
