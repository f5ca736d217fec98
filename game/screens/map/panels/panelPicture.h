#pragma once
// The map screen's panel picture (bitmap 140, 640 x 480 in screen coordinates): the stack
// panel, the side panel and the minimap are drawn into it and shown from it. While a pop-up
// covers the map the picture still follows the game, and what is shown is brought up to date
// when the map is uncovered. The panels draw into it; what knows every panel area is the side
// panel's (sidePanel.h: resetPanelPicture, showPanels).
#include <cstdint>

#include "game/screens/map/view/mapSurfaces.h"

namespace tavik {

// The panel picture and the map screen's backdrop (bitmap 2); invalid when they cannot be had.
PixelSurface panelPictureSurface();
PixelSurface mapBackdropSurface();
// Copies a rectangle of the picture to the screen when the map screen is on top.
void showPanelRect(int32_t x, int32_t y, int32_t w, int32_t h);

} // namespace tavik
