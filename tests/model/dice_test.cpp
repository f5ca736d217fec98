// The rules roll the engine's dice: a model's own generator in tests, the global one otherwise.
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/xDice.h"
#include "game/model/records/GameModel.h"
#include "game/model/records/modelDice.h"

using namespace tavik;

TEST(ModelDice, EachModelRollsItsOwnSeededSequence) {
    auto a = std::make_unique<GameModel>();
    auto b = std::make_unique<GameModel>();
    a->clear();
    b->clear();
    vorn::Dice diceA, diceB, reference;
    diceA.setSeed(1944);
    diceB.setSeed(1944);
    // The reference has the same seed but belongs to no model, so it gives the values that both
    // models should roll.
    reference.setSeed(1944);
    a->dice = &diceA;
    b->dice = &diceB;
    for (int i = 0; i < 50; ++i) {
        // The reference rolls once for each roll of the model. A single extra or missing draw
        // inside rollModelDice would put the two out of step.
        const int16_t expected = reference.roll(1, 100, 0, 0);
        EXPECT_EQ(rollModelDice(*a, 1, 100, 0), expected);
        EXPECT_GE(expected, 1);
        EXPECT_LE(expected, 100);
    }
    // Rolling on one model leaves the other's sequence alone.
    EXPECT_EQ(rollPercent(*b), vorn::Dice(diceB).roll(1, 100, 0, 0));
    // The seed moves on with each roll. Fifty rolls on one and far fewer on the other must leave
    // them different.
    EXPECT_NE(diceA.seed(), diceB.seed());
}

TEST(ModelDice, WithoutItsOwnDiceAModelSharesTheEnginesGenerator) {
    auto model = std::make_unique<GameModel>();
    model->clear();
    vorn::globalDice().setSeed(77);
    const int16_t fromModel = rollModelDice(*model, 2, 6, 1);
    // Seeding again replays the sequence, so the two results agree only if the model drew from the
    // global generator.
    vorn::globalDice().setSeed(77);
    EXPECT_EQ(xRollDice(2, 6, 1), fromModel);
    EXPECT_EQ(&modelDice(*model), &vorn::globalDice());
}

TEST(ModelDice, UnseededGeneratorStartsFromZeroNotTheClock) {
    auto model = std::make_unique<GameModel>();
    model->clear();
    // Left without a seed on purpose of the check: its first roll must match that of a generator
    // set to 0.
    vorn::Dice fresh;
    model->dice = &fresh;
    vorn::Dice zero;
    zero.setSeed(0);
    EXPECT_EQ(rollPercent(*model), zero.roll(1, 100, 0, 0));
}
