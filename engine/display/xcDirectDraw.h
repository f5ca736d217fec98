#pragma once
// The display object: the engine's one 8-bit screen. It wraps the platform's presenter so
// that the engine writes palette indices straight into the screen, as it always did, and
// the back-end decides how they become visible. The bitmaps, blits and locking that draw
// on it build on this object.
#include "platform/api/presenter.h"

#include <cstdint>

class xcDirectDraw {
public:
    // Opens the presenter at width x height; `xIsReady` tells whether that worked.
    xcDirectDraw(vorn::platform::Presenter& presenter, int32_t width, int32_t height);
    virtual ~xcDirectDraw() = default;
    xcDirectDraw(const xcDirectDraw&) = delete;
    xcDirectDraw& operator=(const xcDirectDraw&) = delete;

    bool xIsReady() const { return ready_; }
    int32_t xWidth() const { return width_; }
    int32_t xHeight() const { return height_; }
    int32_t xPitch() const { return presenter_.pitch(); }
    uint8_t* xPixels() { return ready_ ? presenter_.pixels() : nullptr; }
    vorn::platform::Presenter& xPresenter() { return presenter_; }

    // Fills a rectangle of the screen (absolute coordinates, cut to the screen) with one
    // palette index, under the blit mutex, and marks it for the next present.
    void xFillAbs(int32_t left, int32_t top, int32_t width, int32_t height, uint8_t colour);
    // The whole screen.
    void xFillScreen(uint8_t colour) { xFillAbs(0, 0, width_, height_, colour); }

private:
    vorn::platform::Presenter& presenter_;
    int32_t width_ = 0;
    int32_t height_ = 0;
    bool ready_ = false;
};
