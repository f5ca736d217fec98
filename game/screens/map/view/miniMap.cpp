/*
 * Keeps two cached pictures of the map in one bitmap, plain and dotted, and composes the chosen
 * one with the view frame in a third area of it. A refresh compares a signature of the owners with
 * the one stored at the last build, rebuilds if needed, copies a picture over the composition and
 * draws the frame last. The frame goes into the composition alone, so the cached pictures can be
 * reused without a rebuild.
 */
#include "game/screens/map/view/miniMap.h"

#include <algorithm>

#include "game/model/records/hexGeometry.h"
#include "game/screens/map/view/mapView.h"

namespace tavik {

namespace {

constexpr int32_t kMinimapBitmap = 58, kIconsBitmap = 11;
constexpr int32_t kPlainX = 124, kDotsX = 248;

struct Rect {
    int32_t x, y, w, h;
};

// A copy cut to a rectangle of the source and one of the destination: nothing outside the
// small map is read and nothing outside the picture written.
void clippedCopy(const PixelSurface& src, int32_t sx, int32_t sy, int32_t w, int32_t h, Rect srcClip,
                 const PixelSurface& dst, int32_t dx, int32_t dy, Rect dstClip, CopyMode mode,
                 const uint8_t* remap = nullptr) {
    auto cut = [&](int32_t& s, int32_t& d, int32_t& n, int32_t sLo, int32_t sHi, int32_t dLo, int32_t dHi) {
        // Source and destination both move by the larger overshoot, so they stay aligned. With
        // owned columns 0 to 5, s = 492, d = 124 and n = 12; the source starts at 494, so s
        // becomes 494, d 126 and n 10.
        const int32_t front = std::max({0, sLo - s, dLo - d});
        s += front;
        d += front;
        n -= front;
        n = std::min({n, sHi - s, dHi - d});
    };
    cut(sx, dx, w, srcClip.x, srcClip.x + srcClip.w, dstClip.x, dstClip.x + dstClip.w);
    cut(sy, dy, h, srcClip.y, srcClip.y + srcClip.h, dstClip.y, dstClip.y + dstClip.h);
    if (w <= 0 || h <= 0) return;
    copyRect(src, sx, sy, w, h, dst, dx, dy, mode, remap);
}

constexpr Rect kSmallMap{smallMapX, smallMapY, smallMapWidth, smallMapHeight};
// The pictures abut at x 0, 124 and 248, with line and dot art from x 372 and below y 100, so an
// uncut copy could spoil a neighbour or the art.
constexpr Rect kPlainPicture{kPlainX, 0, minimapWidth, minimapHeight};
constexpr Rect kDotsPicture{kDotsX, 0, minimapWidth, minimapHeight};
constexpr Rect kComposition{0, 0, minimapWidth, minimapHeight};

} // namespace

HexCoord minimapPixelOf(int32_t col, int32_t row) { return {2 * col, 2 * row + ((col & 1) == 0 ? 1 : 0)}; }

bool isOwnershipBorderHex(const GameModel& model, int32_t col, int32_t row) {
    if (!onGrid(col, row)) return false;
    const unsigned owner = model.cell(col, row).owner();
    if (owner == 0) return false;
    for (int d = 0; d < 6; ++d) {
        const HexXY n = neighbourOf(col, row, d);
        if (!onGrid(n.x, n.y)) continue;
        const mapCell& other = model.cell(n.x, n.y);
        // Unowned neighbours and those with terrain tile 0 make no border.
        if (other.terrainTile() != 0 && other.owner() != 0 && other.owner() != owner) return true;
    }
    return false;
}

void Minimap::requestRebuild() {
    pending_ = true;
    // With ready_ false, blitMinimap builds at once; pending_ stays set, so the next refresh
    // builds again.
    ready_ = false;
}

// Hashes what the dots depend on: the side to move, which colours contested hexes, and each hex's
// owner and whether its terrain tile is 0.
uint32_t Minimap::ownerSignature(const GameModel& model) const {
    uint32_t h = 2166136261u ^ static_cast<uint32_t>(model.state.sideToMove);
    for (int i = 0; i < mapCells; ++i) h = (h ^ (model.map[i].owner() | (model.map[i].terrainTile() != 0 ? 8u : 0u))) * 16777619u;
    return h;
}

bool Minimap::refresh(const GameModel& model, bool dots, int32_t originCol, int32_t originRow) {
    if (ready_ && ownerSignature(model) != owners_) pending_ = true;
    if (pending_) buildMinimap(model);
    pending_ = false;
    if (!ready_) return false;
    const PixelSurface sheet = sheets_.surface(kMinimapBitmap);
    copyRect(sheet, dots ? kDotsX : kPlainX, 0, minimapWidth, minimapHeight, sheet, 0, 0, CopyMode::opaque);
    // The copy wiped the old frame. Without this reset an unmoved origin would match the stored
    // position and no frame would be drawn; -1 matches no origin, as a frame's x is even.
    frameX_ = frameY_ = -1;
    drawMinimapFrame(originCol, originRow);
    return true;
}

void Minimap::buildMinimap(const GameModel& model) {
    ++builds_;
    const PixelSurface sheet = sheets_.surface(kMinimapBitmap);
    const PixelSurface icons = sheets_.surface(kIconsBitmap);
    // The extents of the owned hexes.
    int32_t minRow = mapRows, maxRow = -1, minCol = mapColumns, maxCol = -1;
    for (int32_t col = 0; col < mapColumns; ++col)
        for (int32_t row = 0; row < mapRows; ++row)
            if (model.cell(col, row).owner() != 0) {
                minRow = std::min(minRow, row);
                maxRow = std::max(maxRow, row);
                minCol = std::min(minCol, col);
                maxCol = std::max(maxCol, col);
            }
    // The whole map dimmed, then the owned rectangle plain over it.
    fillRect(sheet, kPlainX, 0, minimapWidth, minimapHeight, 0);
    // Without a dim table the unowned part stays filled with 0.
    if (const uint8_t* dim = sheets_.dimTable())
        clippedCopy(icons, smallMapX, smallMapY, smallMapWidth, smallMapHeight, kSmallMap, sheet, kPlainX + 2, 2,
                    kPlainPicture, CopyMode::remapped, dim);
    // maxCol stays -1 when no hex is owned. The height's extra pixel covers the lower even
    // columns: columns 10 to 12 and rows 5 to 7 give 6 x 7 pixels, copied from (512, 104) to (144,
    // 10).
    if (maxCol >= 0)
        clippedCopy(icons, 492 + 2 * minCol, 94 + 2 * minRow, 2 * (maxCol - minCol) + 2, 2 * (maxRow - minRow) + 3, kSmallMap,
                    sheet, kPlainX + 2 * minCol, 2 * minRow, kPlainPicture, CopyMode::opaque);
    copyRect(sheet, kPlainX, 0, minimapWidth, minimapHeight, sheet, kDotsX, 0, CopyMode::opaque);
    drawMinimapOwnership(model);
    owners_ = ownerSignature(model);
    frameX_ = frameY_ = -1;
    ready_ = true;
}

// Only adds dots, so the plain picture must be copied over the dotted one first, or dots of former
// borders remain.
void Minimap::drawMinimapOwnership(const GameModel& model) {
    const PixelSurface sheet = sheets_.surface(kMinimapBitmap);
    for (int32_t col = mapColumns - 1; col >= 0; --col)
        for (int32_t row = mapRows - 1; row >= 0; --row) {
            if (!isOwnershipBorderHex(model, col, row)) continue;
            unsigned owner = model.cell(col, row).owner();
            if (owner == sideContested) owner = static_cast<unsigned>(model.state.sideToMove);
            if (owner != sideAllied && owner != sideAxis) continue;
            const HexCoord p = minimapPixelOf(col, row);
            clippedCopy(sheet, 374, owner == sideAxis ? 2 : 0, 2, 2, Rect{374, 0, 2, 4}, sheet, kDotsX + p.col, p.row,
                        kDotsPicture, CopyMode::keyed);
        }
}

bool Minimap::drawMinimapFrame(int32_t originCol, int32_t originRow) {
    const HexCoord f = minimapPixelOf(originCol, originRow);
    // An earlier frame is not erased here, so a moved one needs a fresh composition first, as
    // refresh makes.
    if (f.col == frameX_ && f.row == frameY_) return false;
    const PixelSurface sheet = sheets_.surface(kMinimapBitmap);
    // For origin (10, 5) the outer lines lie at x 20 and 48, y 11 and 32, the inner ones 1 pixel
    // further right and down.
    const Rect vertical{372, 0, 2, 21}, horizontal{0, 101, 28, 2};
    // Inner lines first, then the frame over them.
    clippedCopy(sheet, 0, 102, 28, 1, horizontal, sheet, f.col + 1, f.row + 1, kComposition, CopyMode::keyed);
    clippedCopy(sheet, 0, 102, 28, 1, horizontal, sheet, f.col + 1, f.row + 22, kComposition, CopyMode::keyed);
    clippedCopy(sheet, 373, 0, 1, 21, vertical, sheet, f.col + 1, f.row + 1, kComposition, CopyMode::keyed);
    clippedCopy(sheet, 373, 0, 1, 21, vertical, sheet, f.col + 29, f.row + 1, kComposition, CopyMode::keyed);
    clippedCopy(sheet, 0, 101, 28, 1, horizontal, sheet, f.col, f.row, kComposition, CopyMode::keyed);
    clippedCopy(sheet, 0, 101, 28, 1, horizontal, sheet, f.col, f.row + 21, kComposition, CopyMode::keyed);
    clippedCopy(sheet, 372, 0, 1, 21, vertical, sheet, f.col, f.row, kComposition, CopyMode::keyed);
    clippedCopy(sheet, 372, 0, 1, 21, vertical, sheet, f.col + 28, f.row, kComposition, CopyMode::keyed);
    frameX_ = f.col;
    frameY_ = f.row;
    return true;
}

void Minimap::blitMinimap(const GameModel& model, const PixelSurface& target, int32_t x, int32_t y, bool dots) {
    // The signature is not checked here, so changed owners wait for the next refresh.
    if (!ready_) buildMinimap(model);
    copyRect(sheets_.surface(kMinimapBitmap), dots ? kDotsX : kPlainX, 0, minimapWidth, minimapHeight, target, x, y,
             CopyMode::opaque);
}

HexCoord minimapCentringOrigin(const MapView& view, int32_t x, int32_t y) {
    const MapBounds& b = view.bounds();
    // Truncated like the pixels: a point left of the first column is that column.
    const int32_t col = std::clamp((x - minimapScreenX) / 2, b.minCol, std::max(b.minCol, b.maxCol - 1));
    // The upper bounds are exclusive; the inner max keeps the limits in order on an empty axis,
    // since std::clamp is undefined with low above high.
    const int32_t row = std::clamp((y - minimapScreenY) / 2, b.minRow, std::max(b.minRow, b.maxRow - 1));
    return view.centringOrigin(col, row);
}

} // namespace tavik
