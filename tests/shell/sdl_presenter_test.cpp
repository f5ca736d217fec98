// The SDL back-end under SDL's dummy video driver: what the window shows is the 8-bit
// screen through the palette, scaled by a whole number and centred in the window.
#ifdef VORN_HAVE_SDL
#include "platform/sdl/sdlPlatform.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

using namespace vorn::platform;

TEST(SdlPresenter, ShowsThePaletteColoursOfTheScreenScaled) {
    ::setenv("SDL_VIDEODRIVER", "dummy", 1);
    vorn::os::VirtualClock clock;
    std::string error;
    SdlOptions options;
    options.windowed = true;
    auto sdl = SdlPlatform::create(options, clock, error);
    ASSERT_NE(sdl, nullptr) << error;
    Presenter& screen = sdl->presenter();
    ASSERT_TRUE(screen.open(320, 200)) << screen.lastError();

    const PaletteColour colours[2] = {{10, 20, 30}, {200, 100, 50}};
    screen.setPalette(0, 2, colours);
    screen.pixels()[0] = 1;                 // top-left pixel
    screen.pixels()[199 * 320 + 319] = 1;   // bottom-right pixel
    screen.markDirty(Rect{0, 0, 320, 200});
    screen.present();

    std::vector<uint32_t> shown;
    int32_t width = 0, height = 0;
    ASSERT_TRUE(sdl->readShown(shown, width, height));
    ASSERT_EQ(width % 320, 0);
    const int32_t scale = width / 320;
    ASSERT_GE(scale, 1);
    ASSERT_EQ(height, 200 * scale);
    auto at = [&](int32_t x, int32_t y) { return shown[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)] & 0xFFFFFFu; };
    EXPECT_EQ(at(0, 0), 0xC86432u);
    EXPECT_EQ(at(scale - 1, scale - 1), 0xC86432u);
    EXPECT_EQ(at(scale, 0), 0x0A141Eu);
    EXPECT_EQ(at(width - 1, height - 1), 0xC86432u);
    EXPECT_EQ(at(width / 2, height / 2), 0x0A141Eu);

    // Only the dirty rectangle is converted again, and the rest stays as it was.
    screen.pixels()[100 * 320 + 160] = 1;
    screen.markDirty(Rect{160, 100, 161, 101});
    screen.present();
    ASSERT_TRUE(sdl->readShown(shown, width, height));
    EXPECT_EQ(at(160 * scale, 100 * scale), 0xC86432u);
    EXPECT_EQ(at(0, 0), 0xC86432u);
    EXPECT_EQ(at(scale, scale), 0x0A141Eu);
}

TEST(SdlPresenter, AScreenLargerThanTheDesktopIsShownWholeAndSmaller) {
    ::setenv("SDL_VIDEODRIVER", "dummy", 1); // a 1024 x 768 desktop
    for (const bool windowed : {false, true}) {
        SCOPED_TRACE(windowed ? "windowed" : "fullscreen");
        vorn::os::VirtualClock clock;
        std::string error;
        SdlOptions options;
        options.windowed = windowed;
        auto sdl = SdlPlatform::create(options, clock, error);
        ASSERT_NE(sdl, nullptr) << error;
        Presenter& screen = sdl->presenter();
        ASSERT_TRUE(screen.open(2048, 1536)) << screen.lastError();
        const PaletteColour colours[2] = {{10, 20, 30}, {200, 100, 50}};
        screen.setPalette(0, 2, colours);
        // The top-left corner in one colour, the rest in the other.
        for (int32_t y = 0; y < 256; ++y)
            for (int32_t x = 0; x < 256; ++x) screen.pixels()[y * 2048 + x] = 1;
        screen.markDirty(Rect{0, 0, 2048, 1536});
        screen.present();

        std::vector<uint32_t> shown;
        int32_t width = 0, height = 0;
        ASSERT_TRUE(sdl->readShown(shown, width, height));
        EXPECT_LE(width, 1024);
        EXPECT_LE(height, 768);
        ASSERT_GT(width, 512);
        auto at = [&](int32_t x, int32_t y) { return shown[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)] & 0xFFFFFFu; };
        EXPECT_EQ(at(10, 10), 0xC86432u);                   // the corner is on the window
        EXPECT_EQ(at(width - 10, height - 10), 0x0A141Eu);  // and so is the far one
        EXPECT_EQ(at(width / 2, height / 2), 0x0A141Eu);
    }
}

TEST(SdlShownArea, CentredAtTheLargestWholeScaleOrShrunkToFit) {
    struct Case {
        int32_t width, height, outputWidth, outputHeight;
        ShownArea expected;
    };
    const Case cases[] = {
        {640, 480, 640, 480, {0, 0, 640, 480, 1, false}},        // exactly once
        {640, 480, 1280, 960, {0, 0, 1280, 960, 2, false}},      // twice
        {640, 480, 1920, 1080, {320, 60, 1280, 960, 2, false}},  // twice, letterboxed on all sides
        {640, 480, 1279, 1200, {319, 360, 640, 480, 1, false}},  // a pixel short of twice: once
        {2048, 1536, 1024, 768, {0, 0, 1024, 768, 0, true}},     // larger: shrunk, its shape kept
        {2000, 1000, 1000, 1000, {0, 250, 1000, 500, 0, true}},  // shrunk to the width
        {640, 480, 0, 0, {}},                                    // no output: nothing shown
    };
    for (const Case& c : cases) {
        const ShownArea area = shownAreaFor(c.width, c.height, c.outputWidth, c.outputHeight);
        EXPECT_EQ(area, c.expected) << c.width << "x" << c.height << " on " << c.outputWidth << "x" << c.outputHeight
                                    << ": " << area.x << "," << area.y << " " << area.width << "x" << area.height
                                    << " scale " << area.scale;
    }
}

TEST(SdlWindowSize, FullscreenTakesTheDesktopAndAWindowFitsIt) {
    struct Case {
        int32_t width, height;
        bool windowed, knowDesktop;
        WindowSize expected;
    };
    const Case cases[] = {
        {640, 480, false, true, {1920, 1080}},  // fullscreen: the desktop, even without a window manager
        {640, 480, true, true, {1280, 960}},    // twice, when it fits
        {800, 600, true, true, {800, 600}},     // once
        {3840, 2160, true, true, {1920, 1080}}, // larger than the desktop: shrunk to fit
        {2000, 2000, true, true, {1080, 1080}}, // keeping its shape
        {640, 480, true, false, {640, 480}},    // no desktop known
    };
    for (const Case& c : cases) {
        const WindowSize size = windowSizeFor(c.width, c.height, c.windowed, c.knowDesktop, 1920, 1080);
        EXPECT_EQ(size.width, c.expected.width) << c.width << "x" << c.height << " windowed " << c.windowed;
        EXPECT_EQ(size.height, c.expected.height) << c.width << "x" << c.height << " windowed " << c.windowed;
    }
}

} // namespace
#endif
