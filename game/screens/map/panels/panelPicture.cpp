/*
 * Finds both bitmaps by resource id on each call, so no surface is held here, and copies picture
 * rectangles to the same coordinates on the screen.
 */
#include "game/screens/map/panels/panelPicture.h"

#include "engine/core/xErrors.h"
#include "engine/display/xcBmap.h"
#include "engine/display/xcBmapList.h"
#include "game/screens/map/view/engineSurface.h"
#include "game/screens/map/view/mapServices.h"
#include "game/screens/common/resourceIds.h"

namespace tavik {

PixelSurface panelPictureSurface() { return engineBitmapSurface(ids::bitmapPanelPicture); }
PixelSurface mapBackdropSurface() { return engineBitmapSurface(ids::bitmapMapBackdrop); }

void showPanelRect(int32_t x, int32_t y, int32_t w, int32_t h) {
    // Drawing into the picture is unaffected; just the copy to the screen is skipped.
    if (!mapScreenIsTop()) return;
    if (xcBmap* picture = xFindBmap(ids::bitmapPanelPicture)) picture->xBlitScrAbs(x, y, w, h, x, y);
}

} // namespace tavik
