// The real presenter under an X server (Xvfb in CI): the engine's picture is shown scaled by
// a whole number, and a screenshot of the window taken by an outside program holds exactly
// the framebuffer's colours.
#ifdef VORN_HAVE_SDL
#include "tests/display/display_fixture.h"

#include "engine/display/xDraw.h"
#include "engine/text/xcFontList.h"
#include "engine/window/xcVorn.h"
#include "platform/sdl/sdlPlatform.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace vorn::test {
namespace {

// Reads a binary PPM (P6, maxval 255).
bool readPpm(const std::string& path, int32_t& w, int32_t& h, std::vector<uint8_t>& rgb) {
    std::ifstream in(path, std::ios::binary);
    std::string magic;
    int maxval = 0;
    if (!(in >> magic >> w >> h >> maxval) || magic != "P6" || maxval != 255 || w <= 0 || h <= 0) return false;
    in.get();
    rgb.resize(static_cast<size_t>(w) * static_cast<size_t>(h) * 3);
    return static_cast<bool>(in.read(reinterpret_cast<char*>(rgb.data()), static_cast<std::streamsize>(rgb.size())));
}

TEST(RealWindow, ScreenshotOfTheWindowMatchesTheFramebuffer) {
    const char* xDisplayName = std::getenv("DISPLAY");
    if (xDisplayName == nullptr || *xDisplayName == '\0') GTEST_SKIP() << "no X display (run under xvfb-run)";
    if (std::system("command -v import >/dev/null 2>&1") != 0) GTEST_SKIP() << "ImageMagick import is not installed";
#if defined(__SANITIZE_ADDRESS__)
    // The X11 and D-Bus libraries keep process-wide caches that the leak checker would
    // report; they are not ours to free.
    struct NoLeakCheck {
        NoLeakCheck() { __lsan_disable(); }
        ~NoLeakCheck() { __lsan_enable(); }
    } noLeakCheck;
#endif
    // The X11 driver even where the other tests ask SDL for its dummy one.
    setenv("SDL_VIDEODRIVER", "x11", 1);
    TempRoots roots;
    os::RealClock clock;
    std::string error;
    platform::SdlOptions options;
    options.windowed = true;
    options.title = "Tavik display check";
    auto sdl = platform::SdlPlatform::create(options, clock, error);
    if (!sdl) GTEST_SKIP() << "no SDL window: " << error;
    platform::Presenter& presenter = sdl->presenter();
    ASSERT_TRUE(presenter.open(320, 200));

    xcDirectDraw display(presenter, 320, 200);
    xDisplay = &display;
    xcBmapList list;
    xBmapList = &list;
    xcPalette palette;
    xPalette = &palette;
    ASSERT_EQ(palette.xAttach(&display), 0);
    std::vector<uint8_t> ramp(256 * 3);
    for (size_t e = 0; e < 256; ++e) {
        ramp[e * 3] = static_cast<uint8_t>(e % 64);
        ramp[e * 3 + 1] = static_cast<uint8_t>((e * 3) % 64);
        ramp[e * 3 + 2] = static_cast<uint8_t>(63 - e % 64);
    }
    palette.xSetEntries(10, 236, ramp.data() + 30);

    display.xFillScreen(12);
    xcBmap& picture = list.xAdd(1, "None", 0, 1, 64, 48, 0);
    ASSERT_EQ(picture.xLoad(0), 0);
    uint8_t* p = picture.xLock(nullptr, nullptr);
    for (int32_t i = 0; i < 64 * 48; ++i) p[i] = static_cast<uint8_t>(i % 9 == 0 ? 11 : 20 + (i * 7) % 200);
    picture.xUnlock();
    picture.xTransScrAbs(0, 0, -1, -1, 30, 20);
    picture.xBlitScrAbs(0, 0, -1, -1, 290, 170);
    xBevelBoxScr(100, 100, 80, 40, 200, 30);
    xcFontList fonts;
    fonts.xAddFont(1, "Arial", 10);
    fonts.xSetStyle(1, 240, 15, 0, 1);
    fonts.xDrawText(160, 150, "Tavik", 1);

    // Let the window appear, then show the picture again so that nothing is left unpainted. On
    // a loaded machine the window may be mapped late: a picture shown before that is lost until
    // the window's exposure repaints it, as the program's main loop does at its next pass, so the
    // shot is taken again after a further pass while the window still shows something else.
    platform::WindowMessage message;
    for (int i = 0; i < 20; ++i) sdl->events().nextMessage(message, 10);
    const std::string shot = (roots.base / "shot.ppm").string();
    const std::string command = "import -window '" + options.title + "' -depth 8 'ppm:" + shot + "' 2>/dev/null";
    const uint8_t* fb = display.xPixels();
    std::vector<std::string> differences;
    for (int attempt = 0; attempt < 10; ++attempt) {
        presenter.markDirty(platform::Rect{0, 0, 320, 200});
        xPresentScreen(presenter);
        for (int i = 0; i < 5; ++i) sdl->events().nextMessage(message, 10 + 40 * attempt);
        xPresentScreen(presenter);

        ASSERT_EQ(std::system(command.c_str()), 0);
        int32_t w = 0, h = 0;
        std::vector<uint8_t> rgb;
        ASSERT_TRUE(readPpm(shot, w, h, rgb));
        // Scaled by a whole number: the window is that many times the logical screen.
        ASSERT_EQ(w % 320, 0);
        const int32_t scale = w / 320;
        // A window asks for twice the logical size whenever the desktop has room, as any X
        // screen of 640 x 400 or more has.
        ASSERT_EQ(scale, 2);
        ASSERT_EQ(h, 200 * scale);
        differences.clear();
        for (int32_t y = 0; y < h && differences.size() < 5; ++y)
            for (int32_t x = 0; x < w && differences.size() < 5; ++x) {
                const platform::PaletteColour c = presenter.paletteEntry(fb[(y / scale) * display.xPitch() + x / scale]);
                const uint8_t* s = rgb.data() + (static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)) * 3;
                if (s[0] != c.red || s[1] != c.green || s[2] != c.blue) {
                    differences.push_back("at " + std::to_string(x) + "," + std::to_string(y) + ": shown " +
                                          std::to_string(s[0]) + "," + std::to_string(s[1]) + "," + std::to_string(s[2]) +
                                          " expected " + std::to_string(c.red) + "," + std::to_string(c.green) + "," +
                                          std::to_string(c.blue));
                }
            }
        if (differences.empty()) break;
    }
    for (const std::string& d : differences) ADD_FAILURE() << d;
    EXPECT_TRUE(differences.empty());

    xPalette = nullptr;
    xBmapList = nullptr;
    xDisplay = nullptr;
}

// The desktop destroys the window (`xdotool windowclose`, a window manager's destroy): the
// program is not ended by Xlib's error handler when it next draws into the window, but gets one
// close request, as from the close button, and can end the ordinary way.
TEST(RealWindow, AWindowDestroyedFromOutsideIsOneCloseRequest) {
    const char* xDisplayName = std::getenv("DISPLAY");
    if (xDisplayName == nullptr || *xDisplayName == '\0') GTEST_SKIP() << "no X display (run under xvfb-run)";
    if (std::system("command -v xdotool >/dev/null 2>&1") != 0) GTEST_SKIP() << "xdotool is not installed";
#if defined(__SANITIZE_ADDRESS__)
    struct NoLeakCheck {
        NoLeakCheck() { __lsan_disable(); }
        ~NoLeakCheck() { __lsan_enable(); }
    } noLeakCheck;
#endif
    setenv("SDL_VIDEODRIVER", "x11", 1);
    os::RealClock clock;
    std::string error;
    platform::SdlOptions options;
    options.windowed = true;
    options.title = "Tavik destroy check";
    auto sdl = platform::SdlPlatform::create(options, clock, error);
    if (!sdl) GTEST_SKIP() << "no SDL window: " << error;
    platform::Presenter& presenter = sdl->presenter();
    ASSERT_TRUE(presenter.open(320, 200));
    platform::WindowMessage message;
    for (int i = 0; i < 10; ++i) sdl->events().nextMessage(message, 10);

    const std::string command = "xdotool search --name '^" + options.title + "$' windowclose 2>/dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0);
    int closes = 0;
    for (int pass = 0; pass < 100; ++pass) {
        // Drawing goes on as the engine's loop does, into a window that may be gone.
        std::memset(presenter.pixels(), pass % 200, 320 * 200);
        presenter.markDirty(platform::Rect{0, 0, 320, 200});
        presenter.present();
        presenter.setTitle("Tavik destroy check");
        while (sdl->events().nextMessage(message, 10))
            if (message.kind == platform::MessageKind::Close) ++closes;
    }
    EXPECT_EQ(closes, 1);
    // Taking the gone window down ends the program's use of X quietly too.
    sdl.reset();
}

} // namespace
} // namespace vorn::test
#endif
