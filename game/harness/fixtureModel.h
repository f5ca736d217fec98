#pragma once
// A small, fully valid game built in code: a 12 x 10 patch of clear terrain, the Allied side
// holding columns 1-6 and the Axis columns 7-12, four units a side, three cities, a weather
// schedule and an Axis turn in progress. For tests and fuzzers that need a loaded game
// before any scenario file exists.
#include "game/model/records/GameModel.h"

namespace tavik {

inline constexpr int fixtureColumns = 12;
inline constexpr int fixtureRows = 10;

// Clears the model and fills it. The Allied side is controlled by network player 0, the
// Axis side by player 1 (controller 2 + player), which solo play reads as help levels.
void buildFixtureModel(GameModel& model);

// Puts a unit of `force` on (x, y) in `slot`, ready and in supply, and counts it in the hex.
void placeFixtureUnit(GameModel& model, int slot, int force, int x, int y);

} // namespace tavik
