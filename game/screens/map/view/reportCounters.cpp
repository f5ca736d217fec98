/*
 * Composes a unit's counter in the left cell of a work bitmap, makes a dimmed copy in the right
 * cell when asked, and sends one of the two to the screen. Each call overwrites the cells, so
 * nothing is kept between calls.
 */
#include "game/screens/map/view/reportCounters.h"

#include "engine/core/xErrors.h"
#include "engine/display/xcBmap.h"
#include "engine/display/xcBmapList.h"
#include "engine/display/xcPalette.h"
#include "game/model/records/GameModel.h"
#include "game/screens/map/view/engineSurface.h"
#include "game/screens/map/view/counterSheet.h"
#include "game/screens/map/view/mapServices.h"
#include "game/screens/map/view/mapSurfaces.h"
#include "game/screens/map/view/mapView.h"

namespace tavik::screens {

void drawReportCounter(int slot, int32_t x, int32_t y, bool dimmed) {
    const GameModel& m = gameModel();
    if (!validUnitSlot(slot) || m.unit(slot).id == 0) return;
    const PixelSurface work = engineBitmapSurface(kReportCounterBitmap);
    const PixelSurface parts = engineBitmapSurface(mapBitmap::parts);
    if (!work.holds(0, 0, 50, 25) || !parts.valid()) return;
    drawUnitCounter(m, slot, counterAllied, 0, mapScreenView().counters().choice(), parts, work, 0, 0);
    // Stays 0 when there is no palette or remap table, so the counter is then shown undimmed.
    int32_t from = 0;
    const uint8_t* dim = xPalette != nullptr ? xPalette->xRemapTable1() : nullptr;
    if (dimmed && dim != nullptr) {
        // The keyed copy skips key-coloured pixels, so without this fill parts of the previous
        // dimmed counter would show through.
        fillRect(work, 25, 0, 24, 24, mapKeyColour);
        copyRect(work, 0, 0, 24, 24, work, 25, 0, CopyMode::remappedKeyed, dim);
        from = 25;
    }
    if (xcBmap* b = xFindBmap(kReportCounterBitmap)) b->xTransScr(from, 0, 24, 24, x, y);
}

} // namespace tavik::screens
