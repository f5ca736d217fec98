// The display objects in the engine's start: palette (step 5), fonts (8) and bitmaps (9).
#include "tests/display/display_fixture.h"

#include "engine/core/xErrors.h"
#include "engine/core/xcResFile.h"
#include "engine/xDrawObjects.h"
#include "engine/xEngineObjects.h"
#include "engine/window/xShellHooks.h"
#include "engine/text/xcFontList.h"
#include "engine/media/xcMediaObjects.h"
#include "tests/engine/open_step_stand_ins.h"

#include <cstring>

namespace vorn::test {
namespace {

class OpenSteps : public ::testing::Test {
protected:
    void SetUp() override {
        xResetShellGlobals();
        xSetShellHooks(nullptr);
        ASSERT_TRUE(platform.presenter().open(640, 480));
        display = std::make_unique<xcDirectDraw>(platform.presenter(), 640, 480);
        xDisplay = display.get();
        engine.vorn().xAttachPlatform(&platform);

        std::vector<uint8_t> f(xk_RES_SIGNATURE, xk_RES_SIGNATURE + xk_RES_SIGNATURE_SIZE);
        std::vector<uint8_t> fonts(2 * xk_RES_FONT_ENTRY_SIZE);
        xcResFontEntry font;
        font.id = 30;
        std::strcpy(font.face, "Arial");
        font.height = 12;
        font.xEncode(fonts.data() + xk_RES_FONT_ENTRY_SIZE);
        appendSection(f, xk_RES_FONTS, 2, xk_RES_FONT_ENTRY_SIZE, fonts);
        std::vector<uint8_t> bitmaps(3 * xk_RES_BITMAP_ENTRY_SIZE);
        xcResBitmapEntry bitmap;
        bitmap.id = 400;
        std::strcpy(bitmap.fileName, "None");
        bitmap.width = 16;
        bitmap.height = 8;
        bitmap.preload = 1;
        bitmap.xEncode(bitmaps.data() + xk_RES_BITMAP_ENTRY_SIZE);
        bitmap.id = 401;
        std::strcpy(bitmap.fileName, "LATER");
        bitmap.preload = 0;
        bitmap.group = 2;
        bitmap.xEncode(bitmaps.data() + 2 * xk_RES_BITMAP_ENTRY_SIZE);
        appendSection(f, xk_RES_BITMAPS, 3, xk_RES_BITMAP_ENTRY_SIZE, bitmaps);
        TempRoots::write(roots.roots.dataDir / "DATA" / "TAVIK.RES", std::string(f.begin(), f.end()));
        std::vector<uint8_t> pal(768, 33);
        TempRoots::write(roots.roots.dataDir / "GAME.PAL", std::string(pal.begin(), pal.end()));
        ASSERT_TRUE(resources.xSetName("DATA\\TAVIK.RES"));
        ASSERT_EQ(resources.xOpen(), 0);
    }
    void TearDown() override {
        xDisplay = nullptr;
        xSetShellHooks(nullptr);
    }

    TempRoots roots;
    os::VirtualClock clock;
    platform::NullPlatform platform{clock};
    std::unique_ptr<xcDirectDraw> display;
    xcEngineObjects engine;
    // The resource file, media and image cuts are not what these tests are about.
    OpenStepStandIns standIns{7, 10, 11};
    xcResFile resources;
};

TEST_F(OpenSteps, PaletteFontsAndBitmapsComeUpWithTheEngine) {
    xcDisplayObjects objects(&resources, nullptr);
    EXPECT_EQ(xPalette, &objects.palette());
    ASSERT_EQ(xVorn->xOpen(nullptr, "T", nullptr, "GAME.PAL", nullptr), 0);
    EXPECT_EQ(platform.presenter().paletteEntry(100).red, 132);
    EXPECT_EQ(platform.presenter().paletteEntry(11).green, 0);
    EXPECT_EQ(xFontList->xFindFont(30), 0);
    ASSERT_NE(xFindBmap(400), nullptr);
    EXPECT_TRUE(xFindBmap(400)->xIsLoaded());
    EXPECT_EQ(xFindBmap(400)->xGetWidth(), 16);
    ASSERT_NE(xFindBmap(401), nullptr);
    EXPECT_FALSE(xFindBmap(401)->xIsLoaded());
    // Films map their colours through the engine palette.
    EXPECT_EQ(xMediaNearestColour(33, 33, 33), 10);
}

TEST_F(OpenSteps, FailuresEndTheStartAtTheirStep) {
    {
        xcDisplayObjects objects(&resources, nullptr);
        EXPECT_EQ(xVorn->xOpen(nullptr, "T", nullptr, "MISSING.PAL", nullptr), 5);
    }
    {
        xcDisplayObjects objects(nullptr, nullptr);
        EXPECT_EQ(xVorn->xOpen(nullptr, "T", nullptr, nullptr, nullptr), 8);
    }
    // Unplugged again: the engine's own palette step blacks the palette out but loads no
    // file, and nothing loads the fonts.
    EXPECT_EQ(xPalette, nullptr);
    EXPECT_EQ(xVorn->xOpen(nullptr, "T", nullptr, "GAME.PAL", nullptr), 5);
    EXPECT_EQ(xVorn->xOpen(nullptr, "T", nullptr, nullptr, nullptr), 8);
}

} // namespace
} // namespace vorn::test
