#pragma once
// The rules roll the engine's dice (the same generator as xRollDice), never a generator of
// their own. Each model may be given its own vorn::Dice so that tests can run two machines
// with separate, seeded sequences; the program's model uses the global one.
#include <cstdint>

#include "engine/core/xDice.h"
#include "game/model/records/GameModel.h"

namespace tavik {

inline vorn::Dice& modelDice(GameModel& model) {
    return model.dice != nullptr ? *model.dice : vorn::globalDice();
}

// Sum of `count` dice of `sides` sides plus `bonus`. The rules may not read the calendar
// clock: the program seeds the dice at start-up, and an unseeded generator starts from 0.
inline int16_t rollModelDice(GameModel& model, int count, int sides, int bonus) {
    return modelDice(model).roll(count, sides, bonus, 0);
}

// A percentile roll 1-100, the form most rules use.
inline int rollPercent(GameModel& model) { return rollModelDice(model, 1, 100, 0); }

} // namespace tavik
