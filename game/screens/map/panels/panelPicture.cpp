#include "game/screens/map/panels/panelPicture.h"

#include "engine/core/xErrors.h"
#include "engine/display/xcBmap.h"
#include "engine/display/xcBmapList.h"
#include "game/screens/map/view/engineSurface.h"
#include "game/screens/map/view/mapServices.h"
#include "game/screens/map/view/miniMap.h"
#include "game/screens/map/panels/panelReport.h"
#include "game/screens/common/resourceIds.h"
#include "game/screens/map/panels/stackPanel.h"
#include "game/screens/map/panels/sidePanel.h"

namespace tavik {

PixelSurface panelPictureSurface() { return engineBitmapSurface(ids::bitmapPanelPicture); }
PixelSurface mapBackdropSurface() { return engineBitmapSurface(ids::bitmapMapBackdrop); }

void resetPanelPicture() {
    clearPanelReport();
    const PixelSurface picture = panelPictureSurface(), backdrop = mapBackdropSurface();
    if (!picture.valid() || !backdrop.valid()) return;
    copyRect(backdrop, 0, 0, backdrop.width, backdrop.height, picture, 0, 0, CopyMode::opaque);
}

void showPanelRect(int32_t x, int32_t y, int32_t w, int32_t h) {
    if (!mapScreenIsTop()) return;
    if (xcBmap* picture = xFindBmap(ids::bitmapPanelPicture)) picture->xBlitScrAbs(x, y, w, h, x, y);
}

void showPanels() {
    for (int slot = 0; slot < 3; ++slot) showPanelRect(stackSlotX[slot], stackPanelTop, stackSlotWidth, stackSlotHeight);
    showPanelRect(stackSlotX[summarySlot] - 2, stackPanelTop, stackSlotWidth + 2, stackSlotHeight);
    showPanelRect(forceStripX, forceStripY, forceStripWidth, forceStripHeight);
    showPanelRect(statusBoxX, statusBoxY, statusBoxWidth, statusBoxHeight);
    showPanelRect(minimapScreenX, minimapScreenY, minimapWidth, minimapHeight);
    if (panelReportOn()) showPanelRect(panelReportX, panelReportY, panelReportWidth, panelReportHeight);
}

} // namespace tavik
