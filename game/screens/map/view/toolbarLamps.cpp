#include "game/screens/map/view/toolbarLamps.h"

#include "game/screens/common/messageBox.h"

namespace tavik::screens {

namespace {

struct Lamp {
    int32_t x, y, size;
    LampHelp help;
};

// The wells of the backdrop the map screen lights the lamps in (17 x 17 at x 295 and 352, y 1),
// one pixel of their rim included. Texts fit the help box (a title of 15 characters, a text of 63).
constexpr Lamp kLamps[] = {
    {294, 0, 19, {"Arrivals", "Lit when units arrived this turn: see them in the schedule"}},
    {351, 0, 19, {"Messages", "Lit for new lines in the message log (LG), e-mail and net play"}},
};

} // namespace

const LampHelp* toolbarLampAt(int32_t x, int32_t y) {
    for (const Lamp& lamp : kLamps)
        if (x >= lamp.x && x < lamp.x + lamp.size && y >= lamp.y && y < lamp.y + lamp.size) return &lamp.help;
    return nullptr;
}

bool showToolbarLampHelp(int32_t x, int32_t y) {
    const LampHelp* help = toolbarLampAt(x, y);
    if (help == nullptr) return false;
    showInfoBox(help->title, help->text, x, y);
    return true;
}

} // namespace tavik::screens
