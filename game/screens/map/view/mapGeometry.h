#pragma once
// Where hexes of the map sit on the map screen, and which hex a screen point belongs to.
//
// Hex (col, row) is a 38 x 32 picture whose slanted left and right edges overlap the
// neighbouring columns by 8 pixels; columns are 30 pixels apart and even columns sit half a
// hex (16 pixels) lower. The hex masks tile the plane exactly, so every pixel belongs to one
// hex: screenToHex answers that hex, the inverse of the masked copies.
#include <cstdint>

namespace tavik {

inline constexpr int32_t hexBoxWidth = 38, hexBoxHeight = 32;
inline constexpr int32_t hexColumnPitch = 30, hexRowPitch = 32;
// The 15 x 11 view at screen (3, 22), 458 x 368.
inline constexpr int32_t mapViewCols = 15, mapViewRows = 11;
inline constexpr int32_t mapViewScreenX = 3, mapViewScreenY = 22, mapViewWidth = 458, mapViewHeight = 368;

// Start of row i (0..31) of the hex mask; the row is 38 - 2 x hexMaskInset(i) wide.
constexpr int32_t hexMaskInset(int32_t i) {
    constexpr int8_t s[16] = {8, 7, 7, 6, 6, 5, 5, 4, 4, 3, 3, 2, 2, 1, 1, 0};
    return i < 0 || i > 31 ? 19 : (i < 16 ? s[i] : s[31 - i]);
}
// Whether (i, j) of a 38 x 32 box lies inside the hex.
constexpr bool inHexMask(int32_t i, int32_t j) {
    if (j < 0 || j > 31) return false;
    const int32_t s = hexMaskInset(j);
    return i >= s && i < hexBoxWidth - s;
}

// The general hex shape of width w, top width t and height h: row k of the upper half starts
// at (w - t) / 2 - j and is t + 2j wide, with j = (k + 1) / 2; row k of the lower half starts
// at j and is w - 2j wide, with j = (k - h/2 + 1) / 2 counted from the middle. With (38, 22,
// 32) this is the mask above.
struct HexSpan {
    int32_t start, width;
};
HexSpan hexShapeRow(int32_t w, int32_t t, int32_t h, int32_t k);

struct HexCoord {
    int32_t col, row;
    bool operator==(const HexCoord&) const = default;
};

// Screen place of the top-left of hex (col, row)'s box for a view whose origin is (originCol, originRow).
constexpr int32_t hexScreenX(int32_t col, int32_t originCol) { return (col - originCol) * hexColumnPitch + mapViewScreenX; }
constexpr int32_t hexScreenY(int32_t col, int32_t row, int32_t originRow) {
    return (row - originRow) * hexRowPitch + mapViewScreenY + ((col & 1) == 0 ? 16 : 0);
}

// The hex whose mask holds screen point (x, y) for the given origin (any point, in view or not).
HexCoord screenToHex(int32_t x, int32_t y, int32_t originCol, int32_t originRow);

// The playable rectangle, inclusive on every side (the campaign's is 1..61 x 1..49).
struct MapBounds {
    int32_t minCol = 1, minRow = 1, maxCol = 61, maxRow = 49;
    // The last origin that still shows only hexes of the rectangle; a rectangle smaller than
    // the view pins the origin at its minimum.
    int32_t maxOriginCol() const { return maxCol - mapViewCols + 1 > minCol ? maxCol - mapViewCols + 1 : minCol; }
    int32_t maxOriginRow() const { return maxRow - mapViewRows + 1 > minRow ? maxRow - mapViewRows + 1 : minRow; }
    int32_t clampCol(int32_t c) const { return c < minCol ? minCol : c > maxOriginCol() ? maxOriginCol() : c; }
    int32_t clampRow(int32_t r) const { return r < minRow ? minRow : r > maxOriginRow() ? maxOriginRow() : r; }
    bool contains(int32_t col, int32_t row) const { return col >= minCol && col <= maxCol && row >= minRow && row <= maxRow; }
};

// Bounds from the game state's four words, repaired when they are not a rectangle on the grid
// (a damaged file must not leave the view with nowhere to go).
MapBounds boundsFromState(const int32_t words[4]);

} // namespace tavik
