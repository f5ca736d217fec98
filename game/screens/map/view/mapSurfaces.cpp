/*
 * Copies and fills 8-bit pixels row by row. Both public copies first check the source rectangle,
 * the destination and the remap table, then narrow each row to the part inside the destination and
 * pass it to copyRow, which checks nothing itself and relies on them.
 */
#include "game/screens/map/view/mapSurfaces.h"

#include <algorithm>
#include <cstring>

#include "game/screens/map/view/mapGeometry.h"

namespace tavik {

namespace {

// Copies n pixels of one row.
inline void copyRow(const uint8_t* s, uint8_t* d, int32_t n, CopyMode mode, const uint8_t* remap) {
    switch (mode) {
    case CopyMode::opaque: std::memcpy(d, s, static_cast<size_t>(n)); break;
    case CopyMode::keyed:
        for (int32_t i = 0; i < n; ++i)
            if (s[i] != mapKeyColour) d[i] = s[i];
        break;
    case CopyMode::remapped:
        for (int32_t i = 0; i < n; ++i) d[i] = remap[s[i]];
        break;
    case CopyMode::remappedKeyed:
        for (int32_t i = 0; i < n; ++i)
            if (s[i] != mapKeyColour) d[i] = remap[s[i]];
        break;
    }
}

// The remapped modes look up each pixel they write in the table, so they need one; the other two
// never read it.
bool usable(CopyMode mode, const uint8_t* remap) {
    return remap != nullptr || mode == CopyMode::opaque || mode == CopyMode::keyed;
}

} // namespace

void copyRect(const PixelSurface& src, int32_t sx, int32_t sy, int32_t w, int32_t h, const PixelSurface& dst,
              int32_t dx, int32_t dy, CopyMode mode, const uint8_t* remap) {
    if (!src.holds(sx, sy, w, h) || !dst.valid() || !usable(mode, remap)) return;
    // Clip to the destination, moving the source along.
    if (dx < 0) {
        // dx is negative here, so subtracting it moves the source right: dx = -5 with w = 38 gives
        // sx + 5, w = 33 and dx = 0.
        sx -= dx;
        w += dx;
        dx = 0;
    }
    if (dy < 0) {
        sy -= dy;
        h += dy;
        dy = 0;
    }
    w = std::min(w, dst.width - dx);
    h = std::min(h, dst.height - dy);
    if (w <= 0 || h <= 0) return;
    for (int32_t j = 0; j < h; ++j) copyRow(src.row(sy + j) + sx, dst.row(dy + j) + dx, w, mode, remap);
}

void copyThroughHex(const PixelSurface& src, int32_t sx, int32_t sy, int32_t w, int32_t h, const PixelSurface& dst,
                    int32_t dx, int32_t dy, int32_t hx, int32_t hy, CopyMode mode, const uint8_t* remap) {
    if (!src.holds(sx, sy, w, h) || !dst.valid() || !usable(mode, remap)) return;
    for (int32_t j = 0; j < h; ++j) {
        const int32_t y = dy + j, maskRow = y - hy;
        if (y < 0 || y >= dst.height || maskRow < 0 || maskRow >= hexBoxHeight) continue;
        const int32_t inset = hexMaskInset(maskRow);
        // With dx = hx = -10, w = 38 and mask row 0 (inset 8), x0 = max(-10, -2, 0) = 0 and x1 =
        // min(28, 20, width) = 20 on a wide enough surface, so 20 pixels are copied from 10 into
        // the source row.
        int32_t x0 = std::max({dx, hx + inset, int32_t{0}});
        int32_t x1 = std::min({dx + w, hx + hexBoxWidth - inset, dst.width});
        if (x1 <= x0) continue;
        copyRow(src.row(sy + j) + sx + (x0 - dx), dst.row(y) + x0, x1 - x0, mode, remap);
    }
}

void fillRect(const PixelSurface& dst, int32_t x, int32_t y, int32_t w, int32_t h, uint8_t colour) {
    if (!dst.valid()) return;
    const int32_t x0 = std::max(x, int32_t{0}), y0 = std::max(y, int32_t{0});
    const int32_t x1 = std::min(x + w, dst.width), y1 = std::min(y + h, dst.height);
    // A rectangle wholly outside leaves y1 <= y0 or x1 <= x0 and writes nothing; the width test
    // also keeps a negative count from memset.
    for (int32_t j = y0; j < y1; ++j)
        if (x1 > x0) std::memset(dst.row(j) + x0, colour, static_cast<size_t>(x1 - x0));
}

} // namespace tavik
