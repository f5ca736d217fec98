#pragma once
// The map tool bar's two lamps (drawn by the map screen, not controls of their own): where they
// sit and what a right click on them tells.
#include <cstdint>

namespace tavik::screens {

struct LampHelp {
    const char* title;
    const char* text;
};

// The lamp at screen point (x, y) with its help, or null when the point is on neither.
const LampHelp* toolbarLampAt(int32_t x, int32_t y);
// Shows the lamp's help in the help box; false when (x, y) is on no lamp.
bool showToolbarLampHelp(int32_t x, int32_t y);

} // namespace tavik::screens
