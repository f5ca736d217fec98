#pragma once
// The options pop-up (14): map detail, grid, city labels, the counter display choice and
// whether the computer plays the British force, each with its lamp. OK applies and saves
// them; Cancel puts back what was there when the pop-up opened.
#include <cstdint>

#include "engine/input/xEvent.h"

class xcElementList;

namespace tavik::screens {

namespace optionsControl {
inline constexpr int32_t ok = 1, cancel = 2, plainTiles = 3, grid = 4, labels = 5, firstChoice = 6, lastChoice = 8;
inline constexpr int32_t weather = 9, reinforcements = 10, computerBritish = 11;
} // namespace optionsControl

// Opens the pop-up over the current screen.
void openOptionsScreen();
bool optionsPopupIsOpen();

// Words 0-2 compared with the copy made when the pop-up opened: a changed map detail or grid
// or labels setting reaches the map; then options.dat is saved and the working copies derived.
void applyOptions();

int16_t optionsPopupEvent(const xcEvent* event);
void optionsPopupRedraw(xcElementList* screen);
void optionsPopupPhase(int32_t phase);

} // namespace tavik::screens
