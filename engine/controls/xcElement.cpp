/*
 * Holds the rectangle arithmetic of screen elements and the route their text takes to the screen.
 * Measuring and drawing try the same three sources in the same order: the functions in gText, the
 * engine's font list, then the block font. Layout and painting therefore agree as long as the same
 * sources are available to both.
 */
#include "engine/controls/xcElement.h"

#include "engine/display/xDraw.h"
#include "engine/text/xcFontList.h"

#include <algorithm>
#include <cstring>

namespace {

// Each member is tested on its own, so setting only draw leaves widths and heights to the font
// list or the block font.
xcTextFns gText;

constexpr int32_t kCellWidth = 6;
constexpr int32_t kCellHeight = 8;

int32_t blockWidth(int32_t, const char* text) {
    return text == nullptr ? 0 : static_cast<int32_t>(std::strlen(text)) * kCellWidth;
}
int32_t blockHeight(int32_t) { return kCellHeight; }

// Outline and shadows go down first so that the main block covers their overlap. A space paints
// nothing but still takes a cell: in "A b" the second block starts at x + 12.
void blockDraw(const xcTextStyle& style, int32_t x, int32_t y, const char* text) {
    if (text == nullptr) return;
    for (int32_t i = 0; text[i] != '\0'; ++i) {
        if (text[i] == ' ') continue;
        const int32_t cx = x + i * kCellWidth;
        if ((style.effect & 32) != 0) xRectScr(cx - 1, y, 6, 8, style.shadow1);
        if ((style.effect & 2) != 0) xFillRectScr(cx + 1, y + 2, 4, 6, style.shadow1);
        if ((style.effect & 1) != 0) xFillRectScr(cx + 1, y + 2, 4, 6, style.shadow2);
        xFillRectScr(cx, y + 1, 4, 6, style.colour);
    }
}

// The engine's font list, when it holds this font.
xcFontList* fontsFor(int32_t fontId) {
    return xFontList != nullptr && xFontList->xFindFont(fontId) >= 0 ? xFontList : nullptr;
}

} // namespace

// Clamping comes before the sums, so the corners cannot overflow. The far corner is inclusive: x =
// 10 and w = 20 give right_ = 29. A negative size puts right_ or bottom_ below left_ or top_,
// which is why the tests below sort the corners with min and max.
void xcElement::setRect(int32_t x, int32_t y, int32_t w, int32_t h) {
    x = xClampCoord(x);
    y = xClampCoord(y);
    w = xClampCoord(w);
    h = xClampCoord(h);
    left_ = x;
    top_ = y;
    width_ = w;
    height_ = h;
    right_ = x + w - 1;
    bottom_ = y + h - 1;
}

bool xcElement::xContains(int32_t x, int32_t y) const {
    return x >= std::min(left_, right_) && x <= std::max(left_, right_) && y >= std::min(top_, bottom_) &&
           y <= std::max(top_, bottom_);
}

bool xcElement::xLiesInside(int32_t x1, int32_t y1, int32_t x2, int32_t y2) const {
    const int32_t lx = std::min(x1, x2), hx = std::max(x1, x2);
    const int32_t ly = std::min(y1, y2), hy = std::max(y1, y2);
    return left_ >= lx && left_ <= hx && right_ >= lx && right_ <= hx && top_ >= ly && top_ <= hy && bottom_ >= ly &&
           bottom_ <= hy;
}

bool xcElement::xOverlaps(int32_t left, int32_t top, int32_t right, int32_t bottom) const {
    return xLiesInside(left, top, right, bottom) || xContains(left, top) || xContains(right, top) ||
           xContains(left, bottom) || xContains(right, bottom);
}

void xSetElementTextFns(const xcTextFns& fns) { gText = fns; }

int32_t xElementTextWidth(int32_t fontId, const char* text) {
    if (gText.width != nullptr) return gText.width(fontId, text);
    if (xcFontList* fonts = fontsFor(fontId)) return fonts->xTextWidth(text != nullptr ? text : "", fontId);
    return blockWidth(fontId, text);
}

int32_t xElementTextHeight(int32_t fontId) {
    if (gText.height != nullptr) return gText.height(fontId);
    // A fixed sample is measured, so the height depends on the font and not on the label's own
    // text.
    if (xcFontList* fonts = fontsFor(fontId)) return fonts->xTextHeight("Ag", fontId);
    return blockHeight(fontId);
}

void xElementDrawText(const xcTextStyle& style, int32_t x, int32_t y, const char* text) {
    if (gText.draw != nullptr) {
        gText.draw(style, x, y, text);
    } else if (xcFontList* fonts = fontsFor(style.fontId)) {
        fonts->xSetStyle(style.fontId, style.colour, style.shadow1, style.shadow2, static_cast<int16_t>(style.effect));
        fonts->xDrawText(x, y, text != nullptr ? text : "", 0);
    } else {
        blockDraw(style, x, y, text);
    }
}

void xElementDrawTextAligned(const xcTextStyle& style, int32_t x, int32_t y, const char* text, int32_t alignment) {
    const int32_t w = xElementTextWidth(style.fontId, text);
    // A 30-pixel text centred on 100 starts at 85, and right-aligned it starts at 70. Other
    // alignment values leave x as the left edge.
    if (alignment == 1)
        x -= w / 2;
    else if (alignment == 2)
        x -= w;
    xElementDrawText(style, x, y, text);
}
