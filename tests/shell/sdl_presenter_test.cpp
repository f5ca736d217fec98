// The SDL back-end under SDL's dummy video driver: what the window shows is the 8-bit
// screen through the palette, scaled by a whole number.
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

} // namespace
#endif
