#include "game/screens/map/view/assaultViews.h"

#include <algorithm>

#include "engine/core/xErrors.h"
#include "engine/xVornCalls.h"
#include "engine/display/xcBmap.h"
#include "engine/display/xcBmapList.h"
#include "engine/display/xcPalette.h"
#include "game/model/records/GameModel.h"
#include "game/screens/map/view/engineSurface.h"
#include "game/screens/map/view/mapServices.h"
#include "game/screens/map/view/mapView.h"
#include "game/screens/common/resourceIds.h"

namespace tavik {

namespace {

// Where the frame's picture starts in the work bitmap: the close view's origin hex.
constexpr int32_t kFrameX = viewBitmapVisibleX, kFrameY = viewBitmapVisibleY;
// Bitmap 33: the frame (keyed) and the ground tile under the zoomed map.
constexpr int32_t kCombatSheet = 33, kFrameSourceX = 321, kFrameSourceY = 201;
constexpr int32_t kGroundX = 40, kGroundY = 200, kGroundSize = 50;
// Bitmap 34: the overview map, hex (c, r) at (8 c + 3, 8 r + 2), 4 lower in even columns.
constexpr int32_t kOverviewMap = 34, kOverviewX = 3, kOverviewY = 2, kHexPixels = 8;
// Bitmap 35: the unit dots, 7 x 7.
constexpr int32_t kOverviewMarkers = 35, kDotSize = 7, kDotShown = 242, kDotOwn = 235, kDotClassBase = 130;

int32_t floorDiv(int32_t a, int32_t b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }

// The work bitmap stands in for the view bitmap; every other sheet is the engine's own.
class AssaultSheets final : public MapSheets {
public:
    PixelSurface surface(int32_t id) override { return engineBitmapSurface(id == mapBitmap::view ? assaultWorkBitmap : id); }
    const uint8_t* dimTable() override { return xPalette != nullptr ? xPalette->xRemapTable1() : nullptr; }
    int32_t labelTextWidth(const char* name) override { return xTextWidth(name, ids::fontSmall); }
    // The close view shows no city names: the label sheet stays the map view's.
    void drawLabelName(int, const char*) override {}
};

// The overview pixel of the frame's top-left.
int32_t zoomOriginX(const AssaultZoomWindow& w) { return kHexPixels * w.firstCol + kOverviewX - 1; }
int32_t zoomOriginY(const AssaultZoomWindow& w) { return kHexPixels * w.firstRow + kOverviewY - 1; }

xcBmap* loaded(int32_t id) {
    xcBmap* b = xFindBmap(id);
    return b != nullptr && b->xLoad(0) == xk_OK && b->xSurface() != nullptr ? b : nullptr;
}

// The frame over the work bitmap's view area, then the area onto the screen.
void showFrame(xcBmap& work) {
    if (xcBmap* sheet = loaded(kCombatSheet))
        sheet->xTransBlit(kFrameSourceX, kFrameSourceY, assaultViewWidth, assaultViewHeight, work, kFrameX, kFrameY);
    work.xBlitScrAbs(kFrameX, kFrameY, assaultViewWidth, assaultViewHeight, assaultViewX, assaultViewY);
}

} // namespace

int assaultStripSlotAt(int32_t x, int units) {
    if (x < assaultStripFirstX) return -1;
    const int32_t dx = x - assaultStripFirstX;
    if (dx % assaultStripPitch > assaultStripSlotWidth) return -1;
    const int slot = static_cast<int>(dx / assaultStripPitch);
    return slot < units && slot < assaultStripSlots ? slot : -1;
}

AssaultZoomWindow assaultZoomWindow(int32_t col, int32_t row) {
    AssaultZoomWindow w{};
    w.firstCol = std::max<int32_t>(playMinX, col - 11);
    w.lastCol = std::min<int32_t>(playMaxX, col + 11);
    w.firstRow = std::max<int32_t>(playMinY, row - 11);
    w.lastRow = std::min<int32_t>(playMaxY, row + 11);
    return w;
}

HexCoord assaultCloseViewHexAt(int32_t targetCol, int32_t targetRow, int32_t x, int32_t y) {
    // The frame's (0, 0) is where the map screen's view shows its origin hex.
    return screenToHex(x + mapViewScreenX, y + mapViewScreenY, targetCol - 2, targetRow - 2);
}

HexCoord assaultZoomHexAt(const AssaultZoomWindow& w, int32_t x, int32_t y) {
    if (x < 0 || y < 0 || x >= assaultViewWidth || y >= assaultViewHeight) return {-1, -1};
    const int32_t px = x + zoomOriginX(w), py = y + zoomOriginY(w);
    const int32_t col = floorDiv(px - kOverviewX, kHexPixels);
    const int32_t row = floorDiv(py - kOverviewY - ((col & 1) == 0 ? 4 : 0), kHexPixels);
    if (col < w.firstCol || col > w.lastCol || row < w.firstRow || row > w.lastRow) return {-1, -1};
    return {col, row};
}

HexCoord assaultZoomCellOf(const AssaultZoomWindow& w, int32_t col, int32_t row) {
    return {kHexPixels * col + kOverviewX - zoomOriginX(w),
            kHexPixels * row + kOverviewY + ((col & 1) == 0 ? 4 : 0) - zoomOriginY(w)};
}

MapView& assaultCloseView() {
    static AssaultSheets sheets;
    static MapView view(sheets);
    return view;
}

void drawAssaultCloseView(const GameModel& model, int32_t targetCol, int32_t targetRow) {
    xcBmap* work = loaded(assaultWorkBitmap);
    if (work == nullptr) return;
    MapView& v = assaultCloseView();
    // The map screen's choices (tiles, grid, counters), but no range display or cost marker.
    const MapView& map = mapScreenView();
    v.display() = map.display();
    v.display().labels = false;
    v.display().rangeDisplay = false;
    v.counters().setChoice(map.counters().choice());
    // Any origin the close view needs, also before the first column of the play area.
    v.setBounds(MapBounds{-2, -2, mapColumns + 16, mapRows + 12});
    v.moveOrigin(targetCol - 2, targetRow - 2);
    v.redraw(model, true);
    showFrame(*work);
}

void drawAssaultZoomMap(const GameModel& model, int32_t targetCol, int32_t targetRow, int32_t shownCol, int32_t shownRow) {
    xcBmap* work = loaded(assaultWorkBitmap);
    if (work == nullptr) return;
    const AssaultZoomWindow w = assaultZoomWindow(targetCol, targetRow);
    // Ground first, for what lies beyond the overview map.
    if (xcBmap* sheet = loaded(kCombatSheet)) {
        for (int32_t y = 0; y < assaultViewHeight; y += kGroundSize)
            for (int32_t x = 0; x < assaultViewWidth; x += kGroundSize)
                sheet->xBlit(kGroundX, kGroundY, std::min(kGroundSize, assaultViewWidth - x),
                             std::min(kGroundSize, assaultViewHeight - y), *work, kFrameX + x, kFrameY + y);
    }
    if (xcBmap* overview = loaded(kOverviewMap)) {
        const int32_t sx = zoomOriginX(w), sy = zoomOriginY(w);
        // The window's hexes only: the last column and row end the copy.
        const int32_t right = kHexPixels * (w.lastCol + 1) + kOverviewX, bottom = kHexPixels * (w.lastRow + 1) + kOverviewY + 4;
        const int32_t width = std::min({assaultViewWidth, right - sx, overview->xGetWidth() - sx});
        const int32_t height = std::min({assaultViewHeight, bottom - sy, overview->xGetHeight() - sy});
        if (width > 0 && height > 0) overview->xBlit(sx, sy, width, height, *work, kFrameX, kFrameY);
    }
    if (xcBmap* dots = loaded(kOverviewMarkers)) {
        const int force = model.state.forceToMove;
        // Units that need not take part first, so that those in support range lie on top.
        for (int pass = 0; pass < 2; ++pass)
            for (int slot = 1; slot < unitCount; ++slot) {
                const unitRecord& u = model.unit(slot);
                if (!onMapUnit(u) || u.hasFlag(unitInSupportRange) != (pass == 1)) continue;
                if (u.hexX < w.firstCol || u.hexX > w.lastCol || u.hexY < w.firstRow || u.hexY > w.lastRow) continue;
                // An enemy the viewer cannot see gives no dot away.
                if (static_cast<int>(u.force()) != force && u.hiddenLevel() == 3) continue;
                const HexCoord cell = assaultZoomCellOf(w, u.hexX, u.hexY);
                if (cell.col < 0 || cell.row < 0 || cell.col + kDotSize > assaultViewWidth || cell.row + kDotSize > assaultViewHeight)
                    continue;
                int32_t sx = kDotOwn;
                if (u.hexX == shownCol && u.hexY == shownRow) sx = kDotShown;
                else if (pass == 1 || static_cast<int>(u.force()) != force) sx = std::min<int32_t>(u.unitClass, 15) * kDotSize + kDotClassBase;
                const int32_t sy = u.force() == forceUS ? 0 : u.force() == forceBritish ? 7 : 14;
                dots->xTransBlit(sx, sy, kDotSize, kDotSize, *work, kFrameX + cell.col, kFrameY + cell.row);
            }
    }
    showFrame(*work);
}

} // namespace tavik
