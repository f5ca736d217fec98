// Odds columns, shifts, the results table and the number of table rolls.
#include <memory>

#include <gtest/gtest.h>

#include "engine/core/xDice.h"
#include "game/model/records/GameModel.h"
#include "game/model/rules/combatTable.h"
#include "game/harness/fixtureModel.h"

using namespace tavik;

// The pairs sit on both sides of each boundary. 10:15 is exactly 2:3 and enters column 1 while
// 9:15 stays in 0, and 15:10 enters column 3 while 14:10 stays in 2. From 3:1 (column 5) each
// further whole multiple adds a column until 10:1 reaches column 12, where 1000:1 stays as well. A
// defence of 0 has to give column 12 too.
TEST(CombatOdds, ColumnBoundariesInIntegers) {
    struct Case {
        int attack, defence, column;
    };
    const Case cases[] = {
        {0, 10, 0},    {9, 15, 0},   {10, 15, 1},  {2, 3, 1},    {9, 10, 1},   {10, 10, 2},  {14, 10, 2},
        {3, 2, 3},     {15, 10, 3},  {29, 10, 4},  {20, 10, 4},  {30, 10, 5},  {39, 10, 5},  {40, 10, 6},
        {50, 10, 7},   {60, 10, 8},  {70, 10, 9},  {80, 10, 10}, {90, 10, 11}, {99, 10, 11}, {100, 10, 12},
        {1000, 1, 12}, {1, 0, 12},   {5, 3, 3},    {4, 3, 2},    {31, 20, 3},  {29, 20, 2},  {14, 21, 1},
        {13, 20, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(baseOddsColumn(c.attack, c.defence), c.column) << c.attack << ":" << c.defence;
    }
}

TEST(CombatOdds, DirectionShiftsAndClamping) {
    // The index is the number of counting directions, 0 to 6. Two directions are neutral, fewer
    // cost the attacker columns and more gain some.
    const int shifts[7] = {-4, -2, 0, 1, 2, 3, 4};
    for (int n = 0; n <= 6; ++n) EXPECT_EQ(directionShiftFor(n), shifts[n]) << n;
    // A count outside 0-6 takes the value of the nearer end, so -1 acts like 0 and 9 like 6.
    EXPECT_EQ(directionShiftFor(-1), -4);
    EXPECT_EQ(directionShiftFor(9), 4);
    // A 2:1 attack (column 4) from no counting direction ends at column 0.
    EXPECT_EQ(shiftedColumn(baseOddsColumn(20, 10), directionShiftFor(0)), 0);
    // 4 - 5 would be column -1 and is held at 0; 11 + 4 below would be 15 and is held at 12.
    EXPECT_EQ(shiftedColumn(4, -5), 0);
    EXPECT_EQ(shiftedColumn(11, 4), 12);
    EXPECT_EQ(shiftedColumn(2, 1), 3);
}

TEST(CombatTable, SpotChecks) {
    struct Case {
        int column, terrain, die, attacker, defender;
    };
    const Case cases[] = {
        {0, 1, 1, 2, 0},  {0, 1, 6, 1, 5},  {1, 1, 6, 1, 6},  {5, 1, 6, 1, 7},  {12, 1, 1, 0, 6}, {3, 1, 5, 0, 5},
        {2, 2, 6, 0, 1},  {2, 4, 5, 1, 5},  {8, 5, 1, 1, 5},  {12, 5, 6, 0, 7}, {0, 3, 1, 2, 0},  {4, 6, 5, 2, 1},
        {10, 3, 1, 2, 1}, {0, 7, 5, 2, 0},  {12, 7, 6, 0, 7}, {10, 7, 1, 1, 5}, {6, 7, 4, 2, 1},  {9, 6, 1, 1, 5},
    };
    for (const Case& c : cases) {
        // No entry holds -1, so an output that the lookup failed to set shows up in the
        // comparisons below.
        int attacker = -1;
        int defender = -1;
        // The cases give the die as 1-6 but the table takes an index from 0, so die 6 is looked up
        // as 5.
        ASSERT_TRUE(combatTableEntry(c.column, c.terrain, c.die - 1, attacker, defender));
        EXPECT_EQ(attacker, c.attacker) << "column " << c.column << " terrain " << c.terrain << " die " << c.die;
        EXPECT_EQ(defender, c.defender) << "column " << c.column << " terrain " << c.terrain << " die " << c.die;
    }
    // The 9s make the first refused lookup prove that it clears both outputs: the sum is 0 only if
    // they were overwritten.
    int a = 9;
    int d = 9;
    // Terrain runs from 1 to 7, so 0 and 8 are the nearest values outside it.
    for (int terrain : {0, 8, 15}) {
        EXPECT_FALSE(combatTableEntry(5, terrain, 0, a, d)) << terrain;
        EXPECT_EQ(a + d, 0);
    }
    // Columns end at 12 and die indices at 5; 13, -1 and 6 are the first values past those ends.
    EXPECT_FALSE(combatTableEntry(13, 1, 0, a, d));
    EXPECT_FALSE(combatTableEntry(-1, 1, 0, a, d));
    EXPECT_FALSE(combatTableEntry(3, 1, 6, a, d));
}

TEST(CombatTable, EveryEntryIsALegalResult) {
    for (int terrain = 1; terrain <= 7; ++terrain) {
        for (int column = 0; column < oddsColumns; ++column) {
            for (int die = 0; die < 6; ++die) {
                int a = 0;
                int d = 0;
                ASSERT_TRUE(combatTableEntry(column, terrain, die, a, d));
                EXPECT_TRUE(a >= 0 && a <= 2);
                // Defender results have a gap, as 2, 3 and 4 do not occur. That is why the values
                // are listed one by one and not tested as a range.
                EXPECT_TRUE(d == 0 || d == 1 || d == 5 || d == 6 || d == 7);
            }
        }
    }
}

TEST(CombatTable, CombatBonusMovesTheDie) {
    auto model = std::make_unique<GameModel>();
    buildFixtureModel(*model);
    struct Case {
        // The shown die is the bonus plus the roll, held to 1-6: 3 + 4 = 7 shows 6, -2 + 1 = -1
        // shows 1, and -2 + 4 shows 2.
        int bonus, die, shown;
    };
    const Case cases[] = {{0, 1, 1}, {0, 6, 6}, {3, 4, 6}, {3, 5, 6}, {3, 1, 4}, {3, 3, 6}, {1, 6, 6}, {-2, 1, 1}, {-2, 4, 2}};
    for (const Case& c : cases) {
        model->state.axis.combatBonus = static_cast<int16_t>(c.bonus);   // the Axis is to move
        int a = 0;
        int d = 0;
        EXPECT_EQ(combatTableForDie(*model, c.die, 0, 1, a, d), c.shown) << c.bonus << "+" << c.die;
    }
    // The Allied bonus does not help the Axis attack.
    model->state.axis.combatBonus = 0;
    // If the wrong side's bonus were read, the roll of 2 below would show 5.
    model->state.allied.combatBonus = 3;
    int a = 0;
    int d = 0;
    EXPECT_EQ(combatTableForDie(*model, 2, 0, 1, a, d), 2);
}

TEST(CombatTable, RolledDieStaysInRange) {
    auto model = std::make_unique<GameModel>();
    buildFixtureModel(*model);
    vorn::Dice dice;
    // A fixed seed makes the 600 rolls the same on each run, so the check that all faces turn up
    // cannot fail by chance.
    dice.setSeed(7);
    model->dice = &dice;
    int seen[7] = {};
    for (int i = 0; i < 600; ++i) {
        int a = 0;
        int d = 0;
        const int shown = rollCombatTable(*model, 6, 2, a, d);
        // These two must end the test on failure, because the value is used as an index into seen
        // right after. Slot 0 of seen stays unused.
        ASSERT_GE(shown, 1);
        ASSERT_LE(shown, 6);
        ++seen[shown];
    }
    for (int face = 1; face <= 6; ++face) EXPECT_GT(seen[face], 0) << face;
}

// The cases follow one rule: each full four steps give a roll, and each step left over adds 25
// percent to the chance of one more. Seven steps are one group and three over, so a roll of 75
// gives 2 and 76 gives 1. Fewer than four steps, even 0, still give one roll.
TEST(CombatTable, RollsCountFromDefenderSteps) {
    struct Case {
        int steps, roll, rolls;
    };
    const Case cases[] = {
        {0, 1, 1},  {1, 25, 1}, {1, 100, 1}, {3, 75, 1}, {4, 1, 1},   {4, 100, 1}, {5, 25, 2},
        {5, 26, 1}, {6, 50, 2}, {6, 51, 1},  {7, 75, 2}, {7, 76, 1},  {8, 1, 2},   {8, 100, 2},
        {9, 1, 3},  {9, 25, 3}, {9, 26, 2},  {9, 100, 2}, {12, 50, 3},
    };
    for (const Case& c : cases) EXPECT_EQ(resultRollsFor(c.steps, c.roll), c.rolls) << c.steps << " steps, roll " << c.roll;
    // Nine steps give the third roll on exactly a quarter of the rolls 1-100.
    int third = 0;
    for (int roll = 1; roll <= 100; ++roll) third += resultRollsFor(9, roll) == 3 ? 1 : 0;
    EXPECT_EQ(third, 25);
}
