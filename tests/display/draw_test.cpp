// Lines, rectangles and bevelled boxes on the screen and on bitmaps, and the bracket every
// screen write goes through.
#include "tests/display/display_fixture.h"

#include "engine/display/xDraw.h"
#include "engine/display/xDrawScreen.h"
#include "engine/window/xcVorn.h"

#include <set>
#include <thread>
#include <utility>

namespace vorn::test {
namespace {

using Points = std::set<std::pair<int32_t, int32_t>>;

// The pixels of colour `c` in the top-left 64 x 64 corner of the screen.
Points paintedOnScreen(const platform::NullPresenter& p, uint8_t c) {
    Points out;
    for (int32_t y = 0; y < 64; ++y)
        for (int32_t x = 0; x < 64; ++x)
            if (p.pixelAt(x, y) == c) out.insert({x, y});
    return out;
}

TEST_F(DisplayTest, LinesFollowTheAccumulatorRule) {
    struct Case {
        const char* name;
        int32_t x1, y1, x2, y2;
        Points expected;
    } cases[] = {
        {"point", 5, 5, 5, 5, {{5, 5}}},
        {"backwards", 10, 2, 3, 2, {{3, 2}, {4, 2}, {5, 2}, {6, 2}, {7, 2}, {8, 2}, {9, 2}, {10, 2}}},
        {"vertical", 4, 6, 4, 3, {{4, 3}, {4, 4}, {4, 5}, {4, 6}}},
        {"steep", 0, 0, 1, 3, {{0, 0}, {0, 1}, {1, 2}, {1, 3}}},
        {"flat", 0, 0, 3, 1, {{0, 0}, {1, 0}, {2, 1}, {3, 1}}},
        {"upwards", 3, 0, 0, 3, {{0, 3}, {1, 2}, {2, 1}, {3, 0}}},
    };
    for (const Case& c : cases) {
        clearScreen(0);
        xLineScr(c.x1, c.y1, c.x2, c.y2, 9);
        EXPECT_EQ(paintedOnScreen(presenter, 9), c.expected) << c.name;
    }
}

TEST_F(DisplayTest, LongLinesEndExactlyOnTheirEndPoint) {
    for (const auto& [x2, y2] : std::vector<std::pair<int32_t, int32_t>>{{63, 1}, {1, 63}, {40, 63}, {63, 17}}) {
        clearScreen(0);
        xLineScr(0, 0, x2, y2, 9);
        const Points painted = paintedOnScreen(presenter, 9);
        EXPECT_TRUE(painted.count({x2, y2})) << x2 << "," << y2;
        EXPECT_EQ(painted.size(), static_cast<size_t>((x2 > y2 ? x2 : y2) + 1));
    }
}

TEST_F(DisplayTest, RectanglesAndBevelledBoxes) {
    clearScreen(0);
    xRectScr(0, 0, 1, 1, 4);
    EXPECT_EQ(paintedOnScreen(presenter, 4), (Points{{0, 0}}));
    clearScreen(0);
    xBevelBoxScr(2, 3, 4, 3, 6, 7);
    EXPECT_EQ(paintedOnScreen(presenter, 6), (Points{{2, 3}, {3, 3}, {4, 3}, {2, 4}}));
    // Right and bottom come last and cover the shared corners.
    EXPECT_EQ(paintedOnScreen(presenter, 7), (Points{{5, 3}, {5, 4}, {5, 5}, {2, 5}, {3, 5}, {4, 5}}));
    clearScreen(0);
    xFillRectScr(1, 1, 3, 2, 5);
    EXPECT_EQ(paintedOnScreen(presenter, 5), (Points{{1, 1}, {2, 1}, {3, 1}, {1, 2}, {2, 2}, {3, 2}}));
}

TEST_F(DisplayTest, PrimitivesOutsideTheSurfaceDrawNothing) {
    clearScreen(0);
    xFillRectScr(630, 470, 11, 5, 5);
    xFillRectScr(-1, 0, 5, 5, 5);
    xLineScr(639, 0, 640, 3, 5);
    xHLine(0, 0, 0, -4, 5);
    xPixelScr(0, 480, 5);
    for (int32_t y = 0; y < 480; ++y)
        for (int32_t x = 0; x < 640; ++x) ASSERT_EQ(pixel(x, y), 0) << x << "," << y;
    xcBmap& b = makeBitmap(3, 4, 4, [](int32_t, int32_t) { return uint8_t{1}; });
    xFillRect(3, 2, 2, 3, 3, 9);
    xLine(3, 0, 0, 4, 0, 9);
    xPixel(99, 0, 0, 9);  // unknown bitmap
    const uint8_t* p = b.xLock(nullptr, nullptr);
    for (int32_t i = 0; i < 16; ++i) EXPECT_EQ(p[i], 1);
    b.xUnlock();
    xBevelBox(3, 0, 0, 4, 4, 8, 9);
    p = b.xLock(nullptr, nullptr);
    EXPECT_EQ(p[0], 8);
    EXPECT_EQ(p[15], 9);
    EXPECT_EQ(p[5], 1);
    b.xUnlock();
}

TEST_F(DisplayTest, FillColourFillsAnInclusiveRectangle) {
    clearScreen(0);
    xSetFillColour(10);
    EXPECT_EQ(xFillColour(), 10);
    xFillWithFillColour(2, 2, 3, 2);
    EXPECT_EQ(paintedOnScreen(presenter, 10), (Points{{2, 2}, {3, 2}}));
}

// The cursor must be off every rectangle a screen write touches, and the view offset of
// the top pop-up moves view-relative drawing.
struct Bracket {
    static inline std::vector<std::string> events;
};

TEST_F(DisplayTest, ScreenWritesAreBracketedAndViewRelative) {
    Bracket::events.clear();
    xcScreenWriteHooks hooks;
    hooks.writeBegin = [](int32_t x, int32_t y, int32_t w, int32_t h) {
        // Another thread (the cursor's) must find the blit mutex taken.
        bool otherGotIt = true;
        std::thread([&] {
            otherGotIt = xBlitMutex.try_lock();
            if (otherGotIt) xBlitMutex.unlock();
        }).join();
        EXPECT_FALSE(otherGotIt);
        Bracket::events.push_back("begin " + std::to_string(x) + "," + std::to_string(y) + " " + std::to_string(w) +
                                  "x" + std::to_string(h));
    };
    hooks.writeEnd = [] { Bracket::events.push_back("end"); };
    hooks.modifyForOffset = [](int32_t& x, int32_t& y) {
        x += 100;
        y += 50;
    };
    xSetScreenWriteHooks(hooks);
    clearScreen(0);
    xFillRectScr(1, 2, 3, 4, 5);
    makeBitmap(1, 8, 8, [](int32_t, int32_t) { return uint8_t{6}; }).xBlitScr(0, 0, -1, -1, -10, 0);
    xSetScreenWriteHooks(xcScreenWriteHooks{});
    EXPECT_EQ(pixel(101, 52), 5);
    EXPECT_EQ(pixel(100, 52), 0);
    EXPECT_EQ(pixel(90, 50), 6);
    EXPECT_EQ(Bracket::events, (std::vector<std::string>{"begin 101,52 3x4", "end", "begin 90,50 8x8", "end"}));
}

} // namespace
} // namespace vorn::test
