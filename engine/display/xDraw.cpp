#include "engine/display/xDraw.h"

#include "engine/core/xDebug.h"
#include "engine/display/xDrawScreen.h"
#include "engine/display/xcBmapList.h"

#include <cstring>

namespace {

uint16_t gFillColour = 0;

// Runs `draw(origin, pitch)` on the locked rectangle (x, y, w, h) of the target, under the
// screen bracket for the screen. Nothing happens when the rectangle is not inside.
template <typename Draw>
void onSurface(int32_t target, int32_t x, int32_t y, int32_t w, int32_t h, Draw draw) {
    if (w <= 0 || h <= 0) return;
    if (target == 0) {
        xViewToScreen(x, y);
        xcScreenWrite write(x, y, w, h);
        if (!write.ok()) return;
        const xcScreenSurface& s = write.surface();
        if (x < 0 || y < 0 || x > s.width - w || y > s.height - h) {
            xDebugText(10, "xDraw: rectangle outside the screen\n");
            return;
        }
        draw(s.pixels + static_cast<size_t>(y) * static_cast<size_t>(s.pitch) + static_cast<size_t>(x), s.pitch);
        return;
    }
    xcBmap* bitmap = xFindBmap(target);
    if (bitmap == nullptr) return;
    int32_t pitch = 0;
    const xcRect r{x, y, x + w, y + h};
    uint8_t* origin = bitmap->xLock(&r, &pitch);
    if (origin == nullptr) return;
    draw(origin, pitch);
    bitmap->xUnlock();
}

inline uint8_t* at(uint8_t* origin, int32_t pitch, int32_t x, int32_t y) {
    return origin + static_cast<size_t>(y) * static_cast<size_t>(pitch) + static_cast<size_t>(x);
}

void fill(int32_t target, int32_t x, int32_t y, int32_t w, int32_t h, uint8_t colour) {
    onSurface(target, x, y, w, h, [&](uint8_t* origin, int32_t pitch) {
        for (int32_t row = 0; row < h; ++row) std::memset(at(origin, pitch, 0, row), colour, static_cast<size_t>(w));
    });
}

} // namespace

void xPixel(int32_t target, int32_t x, int32_t y, uint8_t colour) { fill(target, x, y, 1, 1, colour); }
void xPixelScr(int32_t x, int32_t y, uint8_t colour) { fill(0, x, y, 1, 1, colour); }

void xHLine(int32_t target, int32_t x, int32_t y, int32_t length, uint8_t colour) {
    fill(target, x, y, length, 1, colour);
}

void xVLine(int32_t target, int32_t x, int32_t y, int32_t length, uint8_t colour) {
    fill(target, x, y, 1, length, colour);
}

void xLine(int32_t target, int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint8_t colour) {
    if (x1 == x2 && y1 == y2) {
        xPixel(target, x1, y1, colour);
        return;
    }
    if (x1 == x2) {
        xVLine(target, x1, y1 < y2 ? y1 : y2, (y2 > y1 ? y2 - y1 : y1 - y2) + 1, colour);
        return;
    }
    if (y1 == y2) {
        xHLine(target, x1 < x2 ? x1 : x2, y1, (x2 > x1 ? x2 - x1 : x1 - x2) + 1, colour);
        return;
    }
    if (x1 >= x2) {
        int32_t t = x1;
        x1 = x2;
        x2 = t;
        t = y1;
        y1 = y2;
        y2 = t;
    }
    const int32_t dx = x2 - x1;
    const int32_t dy = y2 > y1 ? y2 - y1 : y1 - y2;
    const int32_t top = y1 < y2 ? y1 : y2;
    onSurface(target, x1, top, dx + 1, dy + 1, [&](uint8_t* origin, int32_t pitch) {
        // Two accumulators: the minor axis moves when its sum reaches its threshold, which
        // spreads its steps evenly and lands exactly on the end point after the major
        // axis's last step.
        const int32_t yStep = y1 < y2 ? 1 : -1;
        int32_t xAdd = 1, xLimit = 1, yAdd = 1, yLimit = 1;
        if (dx < dy) {
            xAdd = dx + 1;
            xLimit = dy + 1;
        } else {
            yAdd = dy + 1;
            yLimit = dx + 1;
        }
        const int32_t steps = dx > dy ? dx : dy;
        int32_t x = 0, y = y1 - top, xAcc = 0, yAcc = 0;
        *at(origin, pitch, x, y) = colour;
        for (int32_t i = 0; i < steps; ++i) {
            xAcc += xAdd;
            yAcc += yAdd;
            if (xAcc >= xLimit) {
                xAcc -= xLimit;
                ++x;
            }
            if (yAcc >= yLimit) {
                yAcc -= yLimit;
                y += yStep;
            }
            *at(origin, pitch, x, y) = colour;
        }
    });
}

void xLineScr(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint8_t colour) { xLine(0, x1, y1, x2, y2, colour); }

void xRect(int32_t target, int32_t x, int32_t y, int32_t w, int32_t h, uint8_t colour) {
    xBevelBox(target, x, y, w, h, colour, colour);
}

void xRectScr(int32_t x, int32_t y, int32_t w, int32_t h, uint8_t colour) { xRect(0, x, y, w, h, colour); }

void xFillRect(int32_t target, int32_t x, int32_t y, int32_t w, int32_t h, uint8_t colour) {
    fill(target, x, y, w, h, colour);
}

void xFillRectScr(int32_t x, int32_t y, int32_t w, int32_t h, uint8_t colour) { fill(0, x, y, w, h, colour); }

void xBevelBox(int32_t target, int32_t x, int32_t y, int32_t w, int32_t h, uint8_t light, uint8_t dark) {
    xLine(target, x, y, x + w - 1, y, light);
    xLine(target, x, y, x, y + h - 1, light);
    xLine(target, x + w - 1, y, x + w - 1, y + h - 1, dark);
    xLine(target, x, y + h - 1, x + w - 1, y + h - 1, dark);
}

void xBevelBoxScr(int32_t x, int32_t y, int32_t w, int32_t h, uint8_t light, uint8_t dark) {
    xBevelBox(0, x, y, w, h, light, dark);
}

void xSetFillColour(uint16_t colour) { gFillColour = colour; }
uint16_t xFillColour() { return gFillColour; }

void xFillWithFillColour(int32_t left, int32_t top, int32_t right, int32_t bottom) {
    fill(0, left, top, right - left + 1, bottom - top + 1, static_cast<uint8_t>(gFillColour));
}
