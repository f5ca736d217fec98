/*
 * Opens a presenter, or adopts one that is already open, and fills clipped rectangles in its 8-bit
 * pixel buffer. Size and ready flag are set once in the constructor, and xFillAbs does nothing
 * when opening failed.
 */
#include "engine/display/xcDirectDraw.h"

#include "engine/window/xcVorn.h"

#include <cstring>
#include <mutex>

xcDirectDraw::xcDirectDraw(vorn::platform::Presenter& presenter, int32_t width, int32_t height)
    : presenter_(presenter) {
    ready_ = presenter_.isOpen() || presenter_.open(width, height);
    if (ready_) {
        // An already open presenter ignores the requested size, so the real one is read back;
        // clipping depends on it.
        width_ = presenter_.width();
        height_ = presenter_.height();
    }
}

void xcDirectDraw::xFillAbs(int32_t left, int32_t top, int32_t width, int32_t height, uint8_t colour) {
    if (!ready_ || width <= 0 || height <= 0) return;
    const vorn::platform::Rect area = vorn::platform::clipToScreen(
        vorn::platform::Rect{left, top, left + width, top + height}, width_, height_);
    if (area.empty()) return;
    std::lock_guard<vorn::os::RecursiveMutex> lock(xBlitMutex);
    uint8_t* base = presenter_.pixels();
    const int32_t pitch = presenter_.pitch();
    for (int32_t y = area.top; y < area.bottom; ++y)
        std::memset(base + static_cast<size_t>(y) * static_cast<size_t>(pitch) + static_cast<size_t>(area.left),
                    colour, static_cast<size_t>(area.right - area.left));
    presenter_.markDirty(area);
}
