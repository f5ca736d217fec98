#pragma once
// Zones of control, capture of hexes after moves and combats, and encirclement: the derived
// ownership and influence state that the movement costs read.
#include "game/model/records/GameModel.h"

namespace tavik {

inline constexpr unsigned zoneNextToEnemyOwnHex = 5;    // own hex next to an enemy combat unit
inline constexpr unsigned zoneNextToEnemyOtherHex = 8;  // any other hex next to one
inline constexpr unsigned zoneEnemyHex = 9;             // a hex holding an enemy unit

// Recounts the occupancy and rebuilds every zone field for the side to move. With `all`, or
// while the computer plays the side to move, every enemy unit counts; otherwise enemy units
// the mover fully misses (hidden level 3) are left out.
void rebuildZones(GameModel& model, bool all);

// 4 (strong), 2 (weak) or 0: the enemy's defended mark on the hex, else on the first
// neighbour (directions 5 down to 0) that carries one.
int defendedZoneValue(const GameModel& model, int x, int y);

// After a step of a move (byMover false), at the phase start (true) and for attackers after
// a combat (false): the hex and the free enemy hexes around it pass to the mover, contested
// (owner 3) unless byMover.
void captureAround(GameModel& model, int x, int y, bool byMover);

// Enemy-owned pockets surrounded by the side of the force to move pass to it (two rounds at
// most). Marks them with flag bit 30.
void markEncirclements(GameModel& model);

// Contested hexes pass to the side to move (end of a force turn).
void contestedToMover(GameModel& model);

// Whether a unit of the side not to move is the rules' top unit of (x, y).
bool enemyOnTop(const GameModel& model, int x, int y);

} // namespace tavik
