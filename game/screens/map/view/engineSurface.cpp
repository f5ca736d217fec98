/*
 * Finds an engine bitmap, loads it if needed and describes its own pixels without a copy, so
 * drawing changes the bitmap itself.
 */
#include "game/screens/map/view/engineSurface.h"

#include "engine/core/xErrors.h"
#include "engine/display/xcBmap.h"
#include "engine/display/xcBmapList.h"

namespace tavik {

PixelSurface engineBitmapSurface(int32_t id) {
    xcBmap* b = xFindBmap(id);
    if (b == nullptr || b->xLoad(0) != xk_OK || b->xSurface() == nullptr) return {};
    return {b->xSurface(), b->xGetWidth(), b->xGetHeight(), b->xSurfacePitch()};
}

} // namespace tavik
