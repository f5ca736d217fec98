#pragma once
// The sound pop-up (15): effects and music on or off with their lamps, and a volume slider
// for each. A slider is dragged to a position 4-109 within its area; the level is the
// position / 7 (0-15), so the far left is silence. OK saves and switches the music off or
// back on as chosen; Cancel puts the four sound settings back as they were.
#include <cstdint>

#include "engine/input/xEvent.h"

class xcElementList;

namespace tavik::screens {

namespace soundControl {
inline constexpr int32_t cancel = 1, ok = 2, effectsSlider = 3, musicSlider = 4, effectsOn = 5, musicOn = 6;
} // namespace soundControl

// Where the sliders' drag areas lie in the pop-up (128 x 32 each).
inline constexpr int32_t kSliderX = 86, kEffectsSliderY = 104, kMusicSliderY = 210;

// The level of a slider position (the pointer's x within the slider, clamped to 4-109).
int16_t sliderLevel(int32_t position);

void openSoundScreen();
bool soundPopupIsOpen();

int16_t soundPopupEvent(const xcEvent* event);
void soundPopupRedraw(xcElementList* screen);
void soundPopupPhase(int32_t phase);

} // namespace tavik::screens
