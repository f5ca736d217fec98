#pragma once
// The odds columns, their shifts and the results table of an assault. Ratios are compared in
// integers (2a >= 3d rather than a >= 1.5d) so that both machines and every compiler agree on
// the boundaries.
#include "game/model/records/GameModel.h"

namespace tavik {

inline constexpr int oddsColumns = 13;   // 0 below 1:1.5 ... 12 at 10:1 and more

// Defender results of the table: 0 none, 1 one step lost, 5 retreat, 6 retreat with one
// step lost, 7 retreat with two steps lost.
inline constexpr int defenderRetreatThreshold = 5;

// The column of attack : defence before any shift.
int baseOddsColumn(int attack, int defence);
// Column shift for the number (0-6) of attack directions that count.
int directionShiftFor(int countingDirections);
// base + shift, kept within 0-12.
int shiftedColumn(int base, int shift);
// Table group of a terrain class: 0 class 1; 1 classes 2, 4, 5; 2 classes 3, 6; 3 class 7;
// -1 for any other class (nothing is looked up).
int terrainTableGroup(int terrainClass);
// The attacker and defender entries for column 0-12, terrain class and die index 0-5;
// false (outputs 0) when the class has no table or an argument is out of range.
bool combatTableEntry(int column, int terrainClass, int dieIndex, int& attackerEntry, int& defenderEntry);

// Rolls the table once for the side to move: a die 1-6, less 1, plus that side's combat
// bonus, at most 5 (and at least 0). Answers the die shown (index + 1).
int rollCombatTable(GameModel& model, int column, int terrainClass, int& attackerEntry, int& defenderEntry);
// The same with the die already rolled (1-6).
int combatTableForDie(const GameModel& model, int die, int column, int terrainClass, int& attackerEntry,
                      int& defenderEntry);

// Rolls of the results table for a count of defender steps: count / 4, plus one more with a
// chance of (count mod 4) quarters decided by `percentRoll` 1-100; at least 1.
int resultRollsFor(int defenderSteps, int percentRoll);

} // namespace tavik
