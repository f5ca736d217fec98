#pragma once
// A 640 x 480 in-memory screen filled with a pattern, and a cursor without its thread
// (tests step it) or with it.
#include "engine/display/xDrawScreen.h"
#include "engine/window/xShell.h"
#include "engine/input/xcAnimCursor.h"
#include "engine/display/xcDirectDraw.h"
#include "platform/null/nullPlatform.h"
#include "platform/os/clock.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace cursortest {

inline constexpr int32_t kWidth = 640;
inline constexpr int32_t kHeight = 480;

// Frames of `size` x `size` in a bitmap `columns` frames wide: frame n is filled with
// colour 100 + n, except a transparent (11) square in its top-left quarter.
struct FrameSheet {
    FrameSheet(int32_t size, int32_t columns, int32_t rows) : width(size * columns), height(size * rows) {
        pixels.resize(static_cast<size_t>(width) * static_cast<size_t>(height));
        for (int32_t y = 0; y < height; ++y)
            for (int32_t x = 0; x < width; ++x) {
                const int32_t n = (y / size) * columns + x / size;
                const bool hole = x % size < size / 4 && y % size < size / 4;
                pixels[static_cast<size_t>(y * width + x)] = static_cast<uint8_t>(hole ? 11 : 100 + n);
            }
    }
    xcCursorPixels view() const { return xcCursorPixels{pixels.data(), width, height, width}; }
    int32_t width, height;
    std::vector<uint8_t> pixels;
};

class CursorFixture : public ::testing::Test {
protected:
    void SetUp() override {
        xResetShellGlobals();
        ASSERT_TRUE(platform.presenter().open(kWidth, kHeight));
        display = std::make_unique<xcDirectDraw>(platform.presenter(), kWidth, kHeight);
        ASSERT_TRUE(display->xIsReady());
        xDisplay = display.get();
        uint8_t* p = display->xPixels();
        for (int32_t y = 0; y < kHeight; ++y)
            for (int32_t x = 0; x < kWidth; ++x) p[y * kWidth + x] = background(x, y);
        xcScreenWriteHooks hooks;
        hooks.writeBegin = &xcAnimCursor::xScreenWriteBegin;
        hooks.writeEnd = &xcAnimCursor::xScreenWriteEnd;
        xSetScreenWriteHooks(hooks);
    }
    void TearDown() override {
        cursor.reset();
        xSetScreenWriteHooks(xcScreenWriteHooks{});
        xDisplay = nullptr;
        xResetShellGlobals();
    }

    // Never 11 and never a frame colour, so any leftover of the pointer shows.
    static uint8_t background(int32_t x, int32_t y) { return static_cast<uint8_t>(20 + (x * 7 + y * 13) % 60); }

    void makeCursor(bool runThread = false) {
        cursor = std::make_unique<xcAnimCursor>(32, runThread);
        xAnimCursor = cursor.get();
    }
    uint8_t at(int32_t x, int32_t y) { return platform.nullPresenter().pixelAt(x, y); }
    std::vector<uint8_t> snapshot() {
        return std::vector<uint8_t>(display->xPixels(), display->xPixels() + kWidth * kHeight);
    }
    // Pixels that differ from the background pattern.
    int droppings() {
        int n = 0;
        for (int32_t y = 0; y < kHeight; ++y)
            for (int32_t x = 0; x < kWidth; ++x) n += at(x, y) != background(x, y);
        return n;
    }

    vorn::os::VirtualClock clock{5000};
    vorn::os::ScopedClock scoped{clock};
    vorn::platform::NullPlatform platform{clock};
    std::unique_ptr<xcDirectDraw> display;
    std::unique_ptr<xcAnimCursor> cursor;
};

} // namespace cursortest
