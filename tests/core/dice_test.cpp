#include "engine/core/xDice.h"

#include <gtest/gtest.h>

namespace {

TEST(Dice, TwoSixSidedDiceStayInRangeAndReachBothEnds) {
    vorn::Dice dice;
    dice.setSeed(12345);
    bool sawTwo = false, sawTwelve = false;
    for (int i = 0; i < 20000; ++i) {
        const int r = dice.roll(2, 6, 0, 0);
        ASSERT_GE(r, 2);
        ASSERT_LE(r, 12);
        sawTwo |= r == 2;
        sawTwelve |= r == 12;
    }
    EXPECT_TRUE(sawTwo);
    EXPECT_TRUE(sawTwelve);
}

TEST(Dice, ExtremeValuesGiveOneAndSides) {
    // Find seeds whose next value is 0 and 65535 and check the die they give.
    for (uint32_t seed = 0; seed < 65536; ++seed) {
        vorn::Dice probe;
        probe.setSeed(seed);
        const uint16_t v = probe.nextValue();
        if (v != 0 && v != 65535) continue;
        vorn::Dice dice;
        dice.setSeed(seed);
        EXPECT_EQ(dice.roll(1, 6, 0, 0), v == 0 ? 1 : 6) << "value " << v;
    }
}

TEST(Dice, NoDiceAnswersBonusAndStillSeeds) {
    vorn::Dice dice;
    EXPECT_FALSE(dice.isSeeded());
    EXPECT_EQ(dice.roll(0, 6, 3, 777), 3);
    EXPECT_TRUE(dice.isSeeded());
    EXPECT_EQ(dice.seed(), 777u);
}

TEST(Dice, SameSeedSameSequence) {
    vorn::Dice a, b;
    a.setSeed(99);
    b.setSeed(99);
    for (int i = 0; i < 100; ++i) EXPECT_EQ(a.roll(1, 10, 0, 0), b.roll(1, 10, 0, 0));
}

} // namespace
