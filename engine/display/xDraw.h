#pragma once
// Pixel-level drawing in one palette index on the screen (target 0, view-relative
// coordinates) or on a bitmap (target = its id). A primitive whose bounding rectangle does
// not lie wholly inside its surface draws nothing: there is no clipping, and nothing is
// ever written outside a surface.
#include <cstdint>

void xPixel(int32_t target, int32_t x, int32_t y, uint8_t colour);
void xPixelScr(int32_t x, int32_t y, uint8_t colour);
// Both end points included.
void xLine(int32_t target, int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint8_t colour);
void xLineScr(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint8_t colour);
// `length` pixels from (x, y) to the right / downward.
void xHLine(int32_t target, int32_t x, int32_t y, int32_t length, uint8_t colour);
void xVLine(int32_t target, int32_t x, int32_t y, int32_t length, uint8_t colour);
// The outline of the w x h rectangle.
void xRect(int32_t target, int32_t x, int32_t y, int32_t w, int32_t h, uint8_t colour);
void xRectScr(int32_t x, int32_t y, int32_t w, int32_t h, uint8_t colour);
void xFillRect(int32_t target, int32_t x, int32_t y, int32_t w, int32_t h, uint8_t colour);
void xFillRectScr(int32_t x, int32_t y, int32_t w, int32_t h, uint8_t colour);
// A bevelled (3-D) box: top and left edges in `light`, right and bottom in `dark`.
void xBevelBox(int32_t target, int32_t x, int32_t y, int32_t w, int32_t h, uint8_t light, uint8_t dark);
void xBevelBoxScr(int32_t x, int32_t y, int32_t w, int32_t h, uint8_t light, uint8_t dark);

// The colour of screen areas without a backdrop bitmap.
void xSetFillColour(uint16_t colour);
uint16_t xFillColour();
// Fills the inclusive screen rectangle (view-relative) with the fill colour.
void xFillWithFillColour(int32_t left, int32_t top, int32_t right, int32_t bottom);
