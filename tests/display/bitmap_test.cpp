// Bitmap records and their blits onto the headless screen: clipping, colour keys, groups,
// locks and scrolling.
#include "tests/display/display_fixture.h"

#include "engine/core/xErrors.h"

namespace vorn::test {
namespace {

uint8_t pattern(int32_t x, int32_t y) { return static_cast<uint8_t>(20 + (x * 7 + y * 13) % 200); }

struct ClipCase {
    const char* name;
    int32_t bitmapW, bitmapH;
    int32_t dx, dy;
    bool offscreen;
};

class BlitClipTest : public DisplayTest, public ::testing::WithParamInterface<ClipCase> {};

// Every screen pixel is either the source pixel that belongs there or untouched: a blit
// that covers too little, too much or the wrong source shows up somewhere.
TEST_P(BlitClipTest, DrawsExactlyTheVisiblePart) {
    const ClipCase& c = GetParam();
    clearScreen(3);
    xcBmap& b = makeBitmap(7, c.bitmapW, c.bitmapH, pattern);
    b.xBlitScrAbs(0, 0, -1, -1, c.dx, c.dy);
    for (int32_t y = 0; y < 480; ++y)
        for (int32_t x = 0; x < 640; ++x) {
            const int32_t bx = x - c.dx, by = y - c.dy;
            const bool inside = bx >= 0 && by >= 0 && bx < c.bitmapW && by < c.bitmapH;
            ASSERT_EQ(pixel(x, y), inside ? pattern(bx, by) : 3) << c.name << " at " << x << "," << y;
        }
    EXPECT_EQ(logged("xBlitScrAbs: completely offscreen"), c.offscreen) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Cases, BlitClipTest,
                         ::testing::Values(ClipCase{"inside", 100, 100, 30, 40, false},
                                           ClipCase{"upperLeft", 100, 100, -10, -20, false},
                                           ClipCase{"lowerRight", 100, 100, 600, 450, false},
                                           ClipCase{"widerThanScreen", 700, 10, -10, 5, false},
                                           ClipCase{"tallerThanScreen", 10, 500, 5, -7, false},
                                           ClipCase{"atScreenWidth", 100, 100, 640, 0, true},
                                           ClipCase{"leftOfScreen", 100, 100, -100, 0, true},
                                           ClipCase{"belowScreen", 100, 100, 0, 480, true},
                                           ClipCase{"farAway", 100, 100, 2000000000, -2000000000, true}),
                         [](const ::testing::TestParamInfo<ClipCase>& caseInfo) { return std::string(caseInfo.param.name); });

TEST_F(DisplayTest, BlitOfLowerRightPartAtOrigin) {
    clearScreen(0);
    xcBmap& b = makeBitmap(1, 100, 100, pattern);
    b.xBlitScrAbs(0, 0, 100, 100, -10, -20);
    EXPECT_EQ(pixel(0, 0), pattern(10, 20));
    EXPECT_EQ(pixel(89, 79), pattern(99, 99));
    EXPECT_EQ(pixel(90, 0), 0);
    EXPECT_EQ(pixel(0, 80), 0);
}

TEST_F(DisplayTest, SourceRectangleOutsideTheBitmapIsRefused) {
    clearScreen(3);
    xcBmap& b = makeBitmap(1, 10, 10, pattern);
    b.xBlitScrAbs(5, 5, 10, 10, 0, 0);
    b.xTransScrAbs(-1, 0, 4, 4, 0, 0);
    for (int32_t y = 0; y < 20; ++y)
        for (int32_t x = 0; x < 20; ++x) ASSERT_EQ(pixel(x, y), 3);
}

TEST_F(DisplayTest, KeyedBlitLeavesScreenUnderKeyColour) {
    clearScreen(5);
    auto checker = [](int32_t x, int32_t y) { return static_cast<uint8_t>((x + y) % 2 == 0 ? 11 : 40 + x); };
    xcBmap& keyed = makeBitmap(1, 8, 8, checker, 1);
    EXPECT_EQ(keyed.xGetColourKey(), 11);
    keyed.xTransScrAbs(0, 0, -1, -1, 100, 100);
    xcBmap& opaque = makeBitmap(2, 8, 8, checker);
    opaque.xTransScrAbs(0, 0, -1, -1, 200, 100);
    for (int32_t y = 0; y < 8; ++y)
        for (int32_t x = 0; x < 8; ++x) {
            EXPECT_EQ(pixel(100 + x, 100 + y), (x + y) % 2 == 0 ? 5 : 40 + x);
            // Without a colour key on the surface, the keyed blit has nothing to skip.
            EXPECT_EQ(pixel(200 + x, 100 + y), checker(x, y));
        }
}

TEST_F(DisplayTest, BitmapToBitmapBlitsCheckBothSurfaces) {
    xcBmap& src = makeBitmap(1, 8, 8, [](int32_t x, int32_t) { return static_cast<uint8_t>(x == 0 ? 11 : 50 + x); }, 1);
    xcBmap& dst = makeBitmap(2, 16, 16, [](int32_t, int32_t) { return uint8_t{9}; });
    EXPECT_EQ(src.xTransBlit(0, 0, 8, 8, dst, 4, 4), 0);
    int32_t pitch = 0;
    const uint8_t* p = dst.xLock(nullptr, &pitch);
    EXPECT_EQ(p[4 * pitch + 4], 9);  // key pixel skipped
    EXPECT_EQ(p[4 * pitch + 5], 51);
    dst.xUnlock();
    EXPECT_EQ(src.xBlit(0, 0, 8, 8, dst, 9, 0), xk_ERROR_DDRAW);
    EXPECT_EQ(src.xBlit(0, 0, 9, 8, dst, 0, 0), xk_ERROR_DDRAW);
    EXPECT_EQ(src.xBlit(0, 0, 8, 8, dst, -1, 0), xk_ERROR_DDRAW);
    xcBmap& unloaded = list.xAdd(3, "None", 0, 0, 16, 16, 0);
    EXPECT_EQ(src.xBlit(0, 0, 8, 8, unloaded, 0, 0), xk_ERROR_SURFACE);
    EXPECT_FALSE(unloaded.xIsLoaded());
}

TEST_F(DisplayTest, BlankBitmapNamedNoneHasTheRecordSize) {
    for (const char* name : {"none", "NONE", ""}) {
        xcBmap b;
        b.xSetup(4, name, 0, 0, 33, 17, 0);
        ASSERT_EQ(b.xLoad(0), 0) << name;
        EXPECT_EQ(b.xGetWidth(), 33);
        EXPECT_EQ(b.xGetHeight(), 17);
        int32_t pitch = 0;
        const uint8_t* p = b.xLock(nullptr, &pitch);
        ASSERT_NE(p, nullptr);
        for (int32_t i = 0; i < 33; ++i) EXPECT_EQ(p[16 * pitch + i], 0);
        b.xUnlock();
        // Blank bitmaps keep their size when unloaded.
        b.xUnload();
        EXPECT_EQ(b.xGetWidth(), 33);
    }
}

TEST_F(DisplayTest, LoadingOneOfAGroupUnloadsTheOther) {
    xcBmap& a = list.xAdd(1, "None", 0, 0, 4, 4, 3);
    xcBmap& b = list.xAdd(2, "None", 0, 0, 4, 4, 3);
    xcBmap& other = list.xAdd(3, "None", 0, 0, 4, 4, 4);
    ASSERT_EQ(b.xLoad(0), 0);
    ASSERT_EQ(other.xLoad(0), 0);
    ASSERT_EQ(a.xLoad(0), 0);
    EXPECT_TRUE(a.xIsLoaded());
    EXPECT_FALSE(b.xIsLoaded());
    EXPECT_TRUE(other.xIsLoaded());
    EXPECT_EQ(list.xFindLoadedInGroup(3), &a);
    // A first use by a blit loads too, and takes the group over again.
    b.xBlitScrAbs(0, 0, -1, -1, 0, 0);
    EXPECT_TRUE(b.xIsLoaded());
    EXPECT_FALSE(a.xIsLoaded());
    list.xUnloadAll();
    EXPECT_FALSE(b.xIsLoaded());
    EXPECT_FALSE(other.xIsLoaded());
}

TEST_F(DisplayTest, MissingFileAnswersNotFound) {
    xcBmap& b = list.xAdd(1, "NOPE", 0, 0, 0, 0, 0);
    EXPECT_EQ(b.xLoad(0), xk_ERROR_FILENOTFOUND);
    EXPECT_FALSE(b.xIsLoaded());
    EXPECT_EQ(b.xLock(nullptr, nullptr), nullptr);
}

TEST_F(DisplayTest, LockChecksItsRectangle) {
    xcBmap& b = makeBitmap(1, 10, 10, pattern);
    int32_t pitch = 0;
    const xcRect inside{2, 3, 10, 10};
    uint8_t* p = b.xLock(&inside, &pitch);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(*p, pattern(2, 3));
    b.xUnlock();
    for (const xcRect& r : {xcRect{0, 0, 11, 10}, xcRect{-1, 0, 5, 5}, xcRect{5, 5, 5, 6}, xcRect{3, 3, 2, 4}})
        EXPECT_EQ(b.xLock(&r, &pitch), nullptr) << r.left << "," << r.top << "," << r.right << "," << r.bottom;
}

TEST_F(DisplayTest, GrabCopiesTheScreenAndShiftsForNegativeCorners) {
    clearScreen(0);
    makeBitmap(1, 100, 100, pattern).xBlitScrAbs(0, 0, -1, -1, 0, 0);
    xcBmap& grab = makeBitmap(2, 20, 20, [](int32_t, int32_t) { return uint8_t{1}; });
    grab.xGrabScrAbs(-5, -5, 20, 20, 0, 0);
    int32_t pitch = 0;
    const uint8_t* p = grab.xLock(nullptr, &pitch);
    EXPECT_EQ(p[0], 1);  // off-screen part left alone
    EXPECT_EQ(p[5 * pitch + 5], pattern(0, 0));
    EXPECT_EQ(p[19 * pitch + 19], pattern(14, 14));
    grab.xUnlock();
}

TEST_F(DisplayTest, ScrollMovesContentsInAllEightDirections) {
    // Direction codes run clockwise from up; (dx, dy) is where the contents go.
    const int32_t moves[8][2] = {{0, -1}, {1, -1}, {1, 0}, {1, 1}, {0, 1}, {-1, 1}, {-1, 0}, {-1, -1}};
    const int32_t w = 5, h = 4, n = 2;
    for (int32_t code = 0; code < 8; ++code) {
        list.xClear();
        xcBmap& b = makeBitmap(1, w, h, [](int32_t x, int32_t y) { return static_cast<uint8_t>(1 + x + y * 10); });
        ASSERT_EQ(b.xScroll(code, n, 99), 0);
        int32_t pitch = 0;
        const uint8_t* p = b.xLock(nullptr, &pitch);
        for (int32_t y = 0; y < h; ++y)
            for (int32_t x = 0; x < w; ++x) {
                const int32_t ox = x - moves[code][0] * n, oy = y - moves[code][1] * n;
                const uint8_t expected =
                    (ox >= 0 && oy >= 0 && ox < w && oy < h) ? static_cast<uint8_t>(1 + ox + oy * 10) : uint8_t{99};
                EXPECT_EQ(p[y * pitch + x], expected) << "code " << code << " at " << x << "," << y;
            }
        b.xUnlock();
    }
}

TEST_F(DisplayTest, ScrollFurtherThanTheBitmapFillsItAll) {
    xcBmap& b = makeBitmap(1, 3, 3, pattern);
    ASSERT_EQ(b.xScroll(3, 50, 7), 0);
    const uint8_t* p = b.xLock(nullptr, nullptr);
    for (int32_t i = 0; i < 9; ++i) EXPECT_EQ(p[i], 7);
    b.xUnlock();
}

TEST_F(DisplayTest, LongNamesAreCutToTheField) {
    xcBmap b;
    b.xSetup(1, "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789", 0, 0, 0, 0, 0);
    EXPECT_STREQ(b.xGetName(), "ABCDEFGHIJKLMNOPQRSTUVWXYZ01234");
}

} // namespace
} // namespace vorn::test
