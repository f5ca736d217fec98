#pragma once
// A bitmap of the engine's list as a plain pixel surface, for the drawing that works on pixels.
#include <cstdint>

#include "game/screens/map/view/mapSurfaces.h"

namespace tavik {

// The bitmap `id`, loaded when it was not; an empty surface when it is missing or cannot load.
PixelSurface engineBitmapSurface(int32_t id);

} // namespace tavik
