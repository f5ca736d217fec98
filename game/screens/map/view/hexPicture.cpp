/*
 * Cuts a hex-shaped picture out of a sheet in two stages: the scratch box is cleared to the key
 * colour and filled through the hex mask, then the finished box is drawn to the top screen.
 * drawHexTerrainPicture finds the tile of a map hex and hands its place in the sheet to
 * drawHexPicture.
 */
#include "game/screens/map/view/hexPicture.h"

#include "engine/display/xcBmap.h"
#include "engine/display/xcBmapList.h"
#include "engine/core/xErrors.h"
#include "game/screens/map/view/engineSurface.h"
#include "game/model/records/GameModel.h"
#include "game/screens/map/view/mapServices.h"
#include "game/screens/map/view/mapSurfaces.h"
#include "game/screens/map/view/mapView.h"

namespace tavik {

bool drawHexPicture(int32_t sheet, int32_t sx, int32_t sy, int32_t x, int32_t y) {
    const PixelSurface src = engineBitmapSurface(sheet);
    const PixelSurface scratch = engineBitmapSurface(hexPictureScratchBitmap);
    // Both boxes are checked up front because copyHex reports nothing when it refuses a source; a
    // false answer thus leaves the scratch box untouched.
    if (!src.holds(sx, sy, hexPictureWidth, hexPictureHeight) ||
        !scratch.holds(hexPictureScratchX, hexPictureScratchY, hexPictureWidth, hexPictureHeight))
        return false;
    // Outside the hex the box stays transparent.
    fillRect(scratch, hexPictureScratchX, hexPictureScratchY, hexPictureWidth, hexPictureHeight, mapKeyColour);
    copyHex(src, sx, sy, scratch, hexPictureScratchX, hexPictureScratchY, CopyMode::opaque);
    if (x == 0 && y == 0) return true;
    if (xcBmap* b = xFindBmap(hexPictureScratchBitmap))
        b->xTransScr(hexPictureScratchX, hexPictureScratchY, hexPictureWidth, hexPictureHeight, x, y);
    return true;
}

bool drawHexTerrainPicture(const GameModel& model, int32_t col, int32_t row, int32_t x, int32_t y) {
    if (!isOnMap(model, col, row)) return false;
    const MapView& v = mapScreenView();
    const MapView::TileSource t = v.terrainTileSource(v.tileOf(model.cell(col, row)));
    return drawHexPicture(t.bitmap, t.x, t.y, x, y);
}

} // namespace tavik
