#pragma once
// The settings summary (pop-up 19), opened from the game menu: who plays each side, the four
// settings of each side, and the time limit of the game.
#include <cstdint>

#include "engine/input/xEvent.h"

class xcElementList;

namespace tavik {

namespace summaryControl {
inline constexpr int32_t alliedFirst = 1, axisFirst = 6, timeLimit = 11, close = 12;
} // namespace summaryControl

void openSettingsSummary();

int16_t settingsSummaryEvent(const xcEvent* event);
void settingsSummaryRedraw(xcElementList* screen);
void settingsSummaryPhase(int32_t phase);

} // namespace tavik
