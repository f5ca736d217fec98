#include "game/screens/map/view/mapGeometry.h"

#include <initializer_list>

#include "game/model/records/records.h"

namespace tavik {

HexSpan hexShapeRow(int32_t w, int32_t t, int32_t h, int32_t k) {
    const int32_t half = h / 2;
    if (k < 0 || k >= h) return {0, 0};
    if (k < half) {
        const int32_t j = (k + 1) / 2;
        return {(w - t) / 2 - j, t + 2 * j};
    }
    const int32_t j = (k - half + 1) / 2;
    return {j, w - 2 * j};
}

namespace {

int32_t floorDiv(int32_t a, int32_t b) {
    int32_t q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
    return q;
}

} // namespace

HexCoord screenToHex(int32_t x, int32_t y, int32_t originCol, int32_t originRow) {
    // The box of column k starts at 30 k; a point lies in the boxes of at most two columns.
    const int32_t px = x - mapViewScreenX, py = y - mapViewScreenY;
    const int32_t k0 = floorDiv(px, hexColumnPitch);
    for (int32_t k : {k0, k0 - 1}) {
        const int32_t col = originCol + k;
        const int32_t ly = py - ((col & 1) == 0 ? 16 : 0);
        const int32_t r = floorDiv(ly, hexRowPitch);
        const int32_t i = px - k * hexColumnPitch, j = ly - r * hexRowPitch;
        if (inHexMask(i, j)) return {col, originRow + r};
    }
    // Unreachable while the masks tile the plane; answer the nearer column's hex anyway.
    const int32_t col = originCol + k0;
    return {col, originRow + floorDiv(py - ((col & 1) == 0 ? 16 : 0), hexRowPitch)};
}

MapBounds boundsFromState(const int32_t words[4]) {
    MapBounds b{words[0], words[1], words[2], words[3]};
    auto inRange = [](int32_t v, int32_t lo, int32_t hi) { return v >= lo && v <= hi; };
    if (!inRange(b.minCol, playMinX, playMaxX) || !inRange(b.maxCol, b.minCol, playMaxX) ||
        !inRange(b.minRow, playMinY, playMaxY) || !inRange(b.maxRow, b.minRow, playMaxY)) {
        return MapBounds{};
    }
    return b;
}

} // namespace tavik
