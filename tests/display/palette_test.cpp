// The palette: fades under the virtual clock, rotation, the nearest-colour search and the
// remap routines.
#include "tests/display/display_fixture.h"

#include "engine/core/xErrors.h"
#include "platform/os/clock.h"

#include <cstring>

namespace vorn::test {
namespace {

class PaletteTest : public DisplayTest {
protected:
    void SetUp() override {
        DisplayTest::SetUp();
        steps.clear();
        xcPalette::xSetFadeWait(nullptr);
    }
    void TearDown() override {
        xcPalette::xSetFadeWait(nullptr);
        DisplayTest::TearDown();
    }
    void setEntry(int32_t e, uint8_t r, uint8_t g, uint8_t b) {
        const uint8_t c[3] = {r, g, b};
        palette.xSetEntries(e, 1, c);
    }
    // Palette files with recognisable remap tables: table 1 adds one, table 2 mirrors.
    void loadRemapPalette() {
        std::vector<uint8_t> f(1280, 0);
        for (int i = 0; i < 256; ++i) {
            f[768 + static_cast<size_t>(i)] = static_cast<uint8_t>(i + 1);
            f[1024 + static_cast<size_t>(i)] = static_cast<uint8_t>(255 - i);
        }
        writeData("REMAP.PAL", f);
        ASSERT_EQ(palette.xLoad("REMAP.PAL", 0), 0);
    }

    static inline std::vector<platform::PaletteColour> steps;
    static inline platform::NullPresenter* watched = nullptr;
};

TEST_F(PaletteTest, FadeToBlackStepsOneUnitAtATimeOnTheVirtualClock) {
    os::VirtualClock clock(1000);
    os::ScopedClock scoped(clock);
    setEntry(20, 40, 10, 0);
    setEntry(250, 63, 63, 63);
    watched = &presenter;
    xcPalette::xSetFadeWait([](int32_t ms) {
        steps.push_back(watched->paletteEntry(20));
        os::currentClock().sleepMs(static_cast<uint32_t>(ms));
    });
    palette.xFadeToBlack(10);
    // The working values of every entry up to 245 move, the key colour's 63 (252 on the
    // working scale) the furthest: 252 steps and a last one that finds nothing left to
    // move, each waiting 10 ms (5 units of 2 ms).
    ASSERT_EQ(steps.size(), 253u);
    EXPECT_EQ(clock.nowMs64(), 1000u + 253u * 10u);
    EXPECT_EQ(steps[0].red, 159);
    EXPECT_EQ(steps[0].green, 39);
    for (size_t i = 1; i < steps.size(); ++i) EXPECT_LE(steps[i].red, steps[i - 1].red);
    EXPECT_EQ(steps.back().red, 0);
    uint8_t r = 9, g = 9, b = 9;
    palette.xGetEntry(20, &r, &g, &b);
    EXPECT_EQ(r + g + b, 0);
    // Key colour and the system's entries keep their colours.
    EXPECT_EQ(presenter.paletteEntry(11).red, 255);
    EXPECT_EQ(presenter.paletteEntry(11).blue, 255);
    palette.xGetEntry(250, &r, &g, &b);
    EXPECT_EQ(r, 63);
    EXPECT_TRUE(logged("xSmoothFade: delay=10, dir=-1 range=0-255"));
}

TEST_F(PaletteTest, FadeDelayIsCountedInTwoMillisecondUnits) {
    os::VirtualClock clock;
    os::ScopedClock scoped(clock);
    setEntry(30, 1, 0, 0);
    palette.xFadeToBlack(1);
    EXPECT_EQ(clock.nowMs64(), 0u);  // delay 1: 0 units per step
    setEntry(30, 1, 0, 0);
    palette.xFadeToBlack(11);
    EXPECT_EQ(clock.nowMs64(), 253u * 10u);  // 5 units a step
}

TEST_F(PaletteTest, FadeUpArrivesTogetherAndIncludesEntry245) {
    os::VirtualClock clock;
    os::ScopedClock scoped(clock);
    palette.xSetBlack();
    std::vector<uint8_t> target(768, 0);
    for (size_t i = 30; i < 738; ++i) target[i] = static_cast<uint8_t>(i % 64);
    writeData("UP.PAL", target);
    watched = &presenter;
    xcPalette::xSetFadeWait([](int32_t) { steps.push_back(watched->paletteEntry(245)); });
    palette.xFadeToFile("UP.PAL", 0, 2, 1, 10, 246);
    // Every value starts 255 below its target: 255 moving steps and one that finds rest.
    EXPECT_EQ(steps.size(), 256u);
    for (int32_t e : {10, 100, 245}) {
        uint8_t r = 0, g = 0, b = 0;
        palette.xGetEntry(e, &r, &g, &b);
        EXPECT_EQ(r, target[static_cast<size_t>(e) * 3]) << e;
        EXPECT_EQ(g, target[static_cast<size_t>(e) * 3 + 1]) << e;
        EXPECT_EQ(b, target[static_cast<size_t>(e) * 3 + 2]) << e;
    }
    EXPECT_EQ(steps.back().blue, static_cast<uint8_t>(target[737] << 2));
}

TEST_F(PaletteTest, FadeToGreyUsesTheAverage) {
    os::VirtualClock clock;
    os::ScopedClock scoped(clock);
    setEntry(40, 30, 0, 60);
    palette.xFadeToGrey(0, 40, 41);
    uint8_t r = 0, g = 0, b = 0;
    palette.xGetEntry(40, &r, &g, &b);
    EXPECT_EQ(r, 30);
    EXPECT_EQ(g, 30);
    EXPECT_EQ(b, 30);
}

TEST_F(PaletteTest, RotateMovesTheRunDownByOne) {
    for (uint8_t e = 16; e < 20; ++e) setEntry(e, e, 0, 0);
    palette.xRotate(16, 4);
    const uint8_t expected[4] = {17, 18, 19, 16};
    for (int32_t i = 0; i < 4; ++i) {
        uint8_t r = 0;
        palette.xGetEntry(16 + i, &r, nullptr, nullptr);
        EXPECT_EQ(r, expected[i]);
        EXPECT_EQ(presenter.paletteEntry(16 + i).red, static_cast<uint8_t>(expected[i] << 2));
    }
    palette.xRotate(16, 1);
    uint8_t r = 0;
    palette.xGetEntry(16, &r, nullptr, nullptr);
    EXPECT_EQ(r, 17);
}

TEST_F(PaletteTest, NearestColourHonoursBias) {
    std::vector<uint8_t> white(255 * 3, 63);
    palette.xSetEntries(1, 255, white.data());
    setEntry(20, 8, 5, 5);  // brighter than (5, 5, 5), distance 27
    setEntry(40, 1, 5, 5);  // darker, distance 48
    setEntry(60, 7, 5, 5);  // brighter, distance 12: only 36 better than entry 40
    setEntry(70, 7, 5, 5);  // a tie keeps the lower entry
    EXPECT_EQ(palette.xNearestColour(5, 5, 5, 0), 60);
    EXPECT_EQ(palette.xNearestColour(5, 5, 5, 1), 60);
    // Darker only for big improvements: 20 and 60 are refused from far away, 40 taken,
    // then 60 is near enough (an improvement of at most 100) to win anyway.
    EXPECT_EQ(palette.xNearestColour(5, 5, 5, -1), 60);
    setEntry(60, 63, 63, 63);
    setEntry(70, 63, 63, 63);
    EXPECT_EQ(palette.xNearestColour(5, 5, 5, 0), 20);
    EXPECT_EQ(palette.xNearestColour(5, 5, 5, 1), 20);
    EXPECT_EQ(palette.xNearestColour(5, 5, 5, -1), 40);
    EXPECT_EQ(palette.xNearestColour(255, 0, 255, 0), 11);
    EXPECT_EQ(palette.xNearestColour(255, 0, 255, -3), 11);
    // Nothing within reach: entry 1.
    EXPECT_EQ(palette.xNearestColour(0, 63, 0, 0), 1);
}

TEST_F(PaletteTest, RemapCopiesThroughTheTables) {
    loadRemapPalette();
    auto source = [](int32_t x, int32_t y) { return static_cast<uint8_t>(x == y ? 11 : 30 + x + 4 * y); };
    makeBitmap(1, 4, 4, source);
    makeBitmap(2, 8, 8, [](int32_t, int32_t) { return uint8_t{200}; });
    xRemapCopyKeyed(1, 0, 0, 4, 4, 2, 2, 2);
    const uint8_t* d = list.xFind(2)->xLock(nullptr, nullptr);
    for (int32_t y = 0; y < 4; ++y)
        for (int32_t x = 0; x < 4; ++x)
            EXPECT_EQ(d[(y + 2) * 8 + x + 2], x == y ? 200 : source(x, y) + 1) << x << "," << y;
    list.xFind(2)->xUnlock();
    xRemapCopy(1, 0, 0, 4, 4, 2, 0, 0);
    d = list.xFind(2)->xLock(nullptr, nullptr);
    EXPECT_EQ(d[0], 12);  // colour 11 is remapped by the unkeyed copy
    list.xFind(2)->xUnlock();

    clearScreen(7);
    xRemapCopyToScreenKeyed2(1, 0, 0, 4, 4, 10, 10);
    xRemapCopyToScreen(1, 0, 0, 4, 4, 20, 10);
    for (int32_t y = 0; y < 4; ++y)
        for (int32_t x = 0; x < 4; ++x) {
            EXPECT_EQ(pixel(10 + x, 10 + y), x == y ? 7 : 255 - source(x, y));
            EXPECT_EQ(pixel(20 + x, 10 + y), source(x, y) + 1);
        }
    xRemapScreen(10, 10, 2, 1);
    EXPECT_EQ(pixel(10, 10), 8);
    EXPECT_EQ(pixel(11, 10), 255 - source(1, 0) + 1);
}

TEST_F(PaletteTest, RemapRefusesRectanglesOutsideTheirSurfaces) {
    loadRemapPalette();
    makeBitmap(1, 4, 4, [](int32_t, int32_t) { return uint8_t{50}; });
    clearScreen(7);
    xRemapRect(1, 2, 2, 3, 3);
    xRemapRect(1, -1, 0, 2, 2);
    xRemapRect(99, 0, 0, 2, 2);
    xRemapCopyToScreen(1, 0, 0, 4, 4, 638, 0);
    xRemapCopyToScreen(1, 0, 0, 5, 4, 0, 0);
    xRemapScreen(630, 470, 20, 20);
    xRemapCopy(1, 0, 0, 4, 4, 1, 1, 1);
    const uint8_t* p = list.xFind(1)->xLock(nullptr, nullptr);
    for (int32_t i = 0; i < 16; ++i) EXPECT_EQ(p[i], 50);
    list.xFind(1)->xUnlock();
    for (int32_t y = 0; y < 480; y += 1)
        for (int32_t x : {0, 1, 4, 630, 639}) ASSERT_EQ(pixel(x, y), 7);
    xRemapRect(0, 0, 0, 1, 1);  // bitmap id 0 is the screen
    EXPECT_EQ(pixel(0, 0), 8);
}

TEST_F(PaletteTest, AttachNeedsAnOpenDisplay) {
    xcPalette other;
    EXPECT_EQ(other.xAttach(nullptr), xk_ERROR_PALETTE);
    const uint8_t c[3] = {1, 2, 3};
    other.xSetEntries(30, 1, c);  // not attached: nothing is stored or sent
    uint8_t r = 9;
    other.xGetEntry(30, &r, nullptr, nullptr);
    EXPECT_EQ(r, 0);
}

} // namespace
} // namespace vorn::test
