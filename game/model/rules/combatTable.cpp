/*
 * Resolves odds into table results: an attack and a defence total become a base column, the
 * direction shift moves that column within the table, and column, terrain group and die index then
 * pick the same cell in the attacker and defender tables. The tables are constant; what is read
 * from the model is the side to move and its combat bonus. Only the roll draws from the model's
 * dice, so the other functions can be called repeatedly with the same answer.
 */
#include "game/model/rules/combatTable.h"

#include <cstdint>

#include "game/model/records/modelDice.h"
#include "game/model/records/deterministic.h"

namespace tavik {

namespace {

// [terrain group][column][die index]
constexpr uint8_t attackerTable[4][oddsColumns][6] = {
    {   // terrain class 1
        {2, 1, 1, 1, 1, 1}, {2, 1, 1, 1, 1, 1}, {1, 1, 1, 1, 1, 1}, {1, 1, 1, 1, 0, 0}, {1, 1, 1, 0, 1, 0},
        {1, 1, 0, 1, 1, 1}, {1, 0, 1, 1, 0, 1}, {1, 1, 1, 0, 0, 0}, {1, 1, 0, 0, 1, 0}, {0, 0, 0, 1, 1, 0},
        {1, 0, 1, 1, 0, 0}, {1, 1, 1, 0, 0, 0}, {0, 1, 0, 0, 0, 0},
    },
    {   // terrain classes 2, 4, 5
        {2, 1, 1, 1, 1, 1}, {2, 1, 1, 1, 1, 1}, {1, 1, 1, 1, 1, 0}, {1, 1, 1, 1, 1, 1}, {1, 1, 1, 1, 1, 1},
        {1, 1, 1, 1, 0, 1}, {1, 1, 1, 0, 1, 0}, {1, 1, 0, 1, 1, 1}, {1, 0, 1, 1, 1, 1}, {1, 1, 1, 1, 0, 1},
        {1, 1, 1, 0, 1, 0}, {0, 1, 0, 1, 1, 0}, {1, 0, 1, 1, 0, 0},
    },
    {   // terrain classes 3, 6
        {2, 2, 2, 1, 1, 1}, {2, 1, 1, 1, 1, 2}, {2, 1, 1, 1, 1, 1}, {1, 1, 1, 1, 1, 1}, {1, 1, 1, 1, 2, 0},
        {1, 1, 1, 2, 1, 1}, {1, 1, 2, 1, 1, 1}, {1, 2, 1, 1, 0, 1}, {1, 1, 1, 0, 1, 0}, {1, 1, 0, 1, 1, 1},
        {2, 0, 1, 1, 1, 1}, {1, 1, 1, 1, 0, 0}, {1, 1, 1, 0, 0, 0},
    },
    {   // terrain class 7
        {2, 2, 2, 2, 2, 1}, {2, 2, 1, 1, 1, 1}, {2, 1, 1, 1, 1, 2}, {2, 1, 1, 1, 2, 1}, {2, 1, 1, 1, 1, 1},
        {1, 1, 1, 1, 2, 0}, {1, 1, 1, 2, 1, 2}, {1, 1, 2, 1, 1, 1}, {1, 2, 1, 1, 0, 1}, {1, 1, 1, 0, 2, 1},
        {1, 1, 0, 2, 1, 0}, {2, 0, 1, 1, 1, 1}, {1, 0, 1, 1, 1, 0},
    },
};

// Within a row the results worsen in the order 0, 5, 1, 6, 7, not in numeric order: a bare retreat
// ranks below a lost step. A higher die index therefore never gives the defender a milder result,
// which is what makes a positive combat bonus help the attacker. Keep that order when editing a
// row.
constexpr uint8_t defenderTable[4][oddsColumns][6] = {
    {   // terrain class 1
        {0, 0, 0, 0, 0, 5}, {0, 0, 0, 0, 0, 6}, {0, 0, 0, 5, 5, 6}, {0, 0, 5, 5, 5, 6}, {0, 5, 5, 5, 6, 6},
        {0, 5, 5, 6, 6, 7}, {0, 5, 6, 6, 6, 7}, {5, 6, 6, 6, 6, 7}, {5, 6, 6, 6, 7, 7}, {5, 6, 6, 7, 7, 7},
        {6, 6, 7, 7, 7, 7}, {6, 7, 7, 7, 7, 7}, {6, 7, 7, 7, 7, 7},
    },
    {   // terrain classes 2, 4, 5
        {0, 0, 0, 0, 0, 1}, {0, 0, 0, 0, 0, 1}, {0, 0, 0, 0, 5, 1}, {0, 0, 0, 5, 1, 6}, {0, 0, 5, 1, 1, 6},
        {0, 5, 1, 1, 1, 6}, {0, 1, 1, 1, 6, 6}, {0, 1, 1, 6, 6, 7}, {5, 1, 6, 6, 6, 7}, {1, 6, 6, 6, 6, 7},
        {1, 6, 6, 6, 7, 7}, {1, 6, 6, 7, 7, 7}, {6, 6, 7, 7, 7, 7},
    },
    {   // terrain classes 3, 6
        {0, 0, 0, 0, 0, 5}, {0, 0, 0, 0, 0, 1}, {0, 0, 0, 0, 0, 1}, {0, 0, 0, 0, 5, 1}, {0, 0, 0, 5, 1, 1},
        {0, 0, 5, 1, 1, 6}, {0, 5, 1, 1, 1, 6}, {0, 1, 1, 1, 1, 6}, {0, 1, 1, 1, 6, 6}, {5, 1, 1, 6, 6, 7},
        {1, 1, 6, 6, 6, 7}, {1, 6, 6, 6, 6, 7}, {1, 6, 6, 6, 7, 7},
    },
    {   // terrain class 7
        {0, 0, 0, 0, 0, 5}, {0, 0, 0, 0, 0, 5}, {0, 0, 0, 0, 0, 1}, {0, 0, 0, 0, 0, 1}, {0, 0, 0, 0, 5, 1},
        {0, 0, 0, 5, 1, 1}, {0, 0, 5, 1, 1, 6}, {0, 5, 1, 1, 1, 6}, {0, 1, 1, 1, 1, 6}, {0, 1, 1, 1, 6, 6},
        {5, 1, 1, 6, 6, 6}, {1, 1, 6, 6, 6, 7}, {1, 6, 6, 6, 6, 7},
    },
};

} // namespace

// Tries whole ratios from 10:1 downwards, so the first that holds is the best one, and k:1 lies in
// column k + 2. Attack 7 against defence 3 fails 3:1 (7 < 9), passes 2:1 (7 >= 6) and gives column
// 4. With a defence of 0 the first test already holds for an attack of 0 or more, giving column
// 12.
int baseOddsColumn(int attack, int defence) {
    const long a = attack;
    const long d = defence;
    for (int k = 10; k >= 2; --k) {
        if (a >= k * d) return k + 2;
    }
    // Fractional ratios are cross-multiplied: 5 against 3 gives 10 >= 9, column 3, and 2 against 3
    // gives 6 >= 6, column 1.
    if (2 * a >= 3 * d) return 3;
    if (a >= d) return 2;
    if (3 * a >= 2 * d) return 1;
    return 0;
}

// Two counting directions are neutral; fewer cost columns, down to -4 for none.
int directionShiftFor(int countingDirections) {
    constexpr int8_t shifts[7] = {-4, -2, 0, 1, 2, 3, 4};
    if (countingDirections < 0) countingDirections = 0;
    if (countingDirections > 6) countingDirections = 6;
    return shifts[countingDirections];
}

// Base 11 with shift 3 gives 14 and stays at 12; base 1 with shift -4 stays at 0.
int shiftedColumn(int base, int shift) {
    const int column = base + shift;
    if (column <= 0) return 0;
    return column > oddsColumns - 1 ? oddsColumns - 1 : column;
}

int terrainTableGroup(int terrainClass) {
    switch (terrainClass) {
    case 1: return 0;
    case 2: case 4: case 5: return 1;
    case 3: case 6: return 2;
    case 7: return 3;
    default: return -1;
    }
}

// Both outputs are zeroed before the checks, so a caller that ignores the answer, as
// combatTableForDie does, reads "no result" instead of stale values.
bool combatTableEntry(int column, int terrainClass, int dieIndex, int& attackerEntry, int& defenderEntry) {
    attackerEntry = 0;
    defenderEntry = 0;
    const int group = terrainTableGroup(terrainClass);
    if (group < 0 || column < 0 || column >= oddsColumns || dieIndex < 0 || dieIndex > 5) return false;
    attackerEntry = attackerTable[group][column][dieIndex];
    defenderEntry = defenderTable[group][column][dieIndex];
    return true;
}

int combatTableForDie(const GameModel& model, int die, int column, int terrainClass, int& attackerEntry,
                      int& defenderEntry) {
    // The bonus moves the index, not the column: die 5 with bonus 2 gives 6, is held at 5 and is
    // shown as a 6.
    int index = die - 1 + model.state.setupOf(model.sideToMove()).combatBonus;
    if (index > 5) index = 5;
    if (index < 0) index = 0;   // a negative bonus from a scenario file must not index before the row
    combatTableEntry(column, terrainClass, index, attackerEntry, defenderEntry);
    return index + 1;
}

// The die is drawn before the terrain class is looked at, so a class without a table still uses up
// a roll.
int rollCombatTable(GameModel& model, int column, int terrainClass, int& attackerEntry, int& defenderEntry) {
    const int die = rollModelDice(model, 1, 6, 0);
    return combatTableForDie(model, die, column, terrainClass, attackerEntry, defenderEntry);
}

// Seven steps give one sure roll and a remainder of 3, so a percentile roll up to 75 adds a
// second. Below four steps the answer is 1 whatever the percentile roll, because of the minimum.
int resultRollsFor(int defenderSteps, int percentRoll) {
    if (defenderSteps < 0) defenderSteps = 0;
    int rolls = defenderSteps / 4;
    // (count mod 4) quarters: a roll 1-100 at or below 25, 50 or 75 gives exactly 25, 50 or 75 %.
    if (percentRoll <= (defenderSteps % 4) * 25) ++rolls;
    return rolls < 1 ? 1 : rolls;
}

} // namespace tavik
