// The font list: resource loading, slots, styles, alignment and effects (on box glyphs, so
// that every pixel can be predicted), cutting at the target's edges, and one real font.
#include "tests/display/display_fixture.h"

#include "engine/core/xErrors.h"
#include "engine/core/xcResFile.h"
#include "engine/text/xcFontList.h"

#ifdef VORN_HAVE_SDL
#include "platform/sdl/fontTtf.h"
#endif

#include <cstring>

namespace vorn::test {
namespace {

std::vector<uint8_t> fontEntries(int32_t count, int32_t height) {
    std::vector<uint8_t> bytes(static_cast<size_t>(count) * xk_RES_FONT_ENTRY_SIZE);
    for (int32_t i = 0; i < count; ++i) {
        xcResFontEntry e;
        e.id = 100 + i;
        std::strcpy(e.face, "Arial");
        e.height = height;
        e.xEncode(bytes.data() + static_cast<size_t>(i) * xk_RES_FONT_ENTRY_SIZE);
    }
    return bytes;
}

TEST_F(DisplayTest, FontSectionLoadsAtMostSevenEntries) {
    writeResources(xk_RES_FONTS, 12, xk_RES_FONT_ENTRY_SIZE, fontEntries(12, 10));
    xcResFile res;
    ASSERT_TRUE(res.xSetName("DATA\\TAVIK.RES"));
    ASSERT_EQ(res.xOpen(), 0);
    xcFontList fonts;
    ASSERT_EQ(fonts.xInit(res), 0);
    EXPECT_EQ(fonts.xFindFont(100), -1);  // entry 0 is not used
    for (int32_t id = 101; id <= 107; ++id) EXPECT_EQ(fonts.xFindFont(id), id - 101);
    EXPECT_EQ(fonts.xFindFont(108), -1);
    // One slot is left for the program's own font.
    EXPECT_EQ(fonts.xAddFont(500, "Arial", 12), 0);
    EXPECT_EQ(fonts.xFindFont(500), 7);
    EXPECT_EQ(fonts.xAddFont(501, "Arial", 12), xk_ERROR_NOFONTSLOT);
    EXPECT_EQ(fonts.xAddFont(101, "Times", 40), 0);  // the id exists: nothing changes
    EXPECT_EQ(fonts.xTextHeight("x", 101), 10);
}

TEST_F(DisplayTest, FontSectionErrors) {
    writeResources(xk_RES_BITMAPS, 1, xk_RES_BITMAP_ENTRY_SIZE, std::vector<uint8_t>(xk_RES_BITMAP_ENTRY_SIZE));
    xcResFile res;
    ASSERT_TRUE(res.xSetName("DATA\\TAVIK.RES"));
    ASSERT_EQ(res.xOpen(), 0);
    xcFontList fonts;
    EXPECT_EQ(fonts.xInit(res), xk_ERROR_NOFONTSECTION);
    // A count larger than the entries present.
    writeResources(xk_RES_FONTS, 4, xk_RES_FONT_ENTRY_SIZE, fontEntries(2, 10));
    ASSERT_EQ(res.xOpen(), 0);
    EXPECT_EQ(fonts.xInit(res), xk_ERROR_FONTNOTFOUND);
    writeResources(xk_RES_FONTS, 3, xk_RES_FONT_ENTRY_SIZE, fontEntries(3, -4));
    ASSERT_EQ(res.xOpen(), 0);
    xcFontList other;
    EXPECT_EQ(other.xInit(res), xk_ERROR_FONTCREATE);
}

class TextTest : public DisplayTest {
protected:
    void SetUp() override {
        DisplayTest::SetUp();
        clearScreen(0);
        ASSERT_EQ(fonts.xAddFont(1, "Arial", 8), 0);   // boxes 4 x 8, advance 5
        ASSERT_EQ(fonts.xAddFont(2, "Arial", 32), 0);  // boxes 16 x 32, advance 17
    }
    int32_t leftmostInk(int32_t row) const {
        for (int32_t x = 0; x < 640; ++x)
            if (pixel(x, row) != 0) return x;
        return -1;
    }
    xcFontList fonts;
};

TEST_F(TextTest, AlignmentMovesTheStart) {
    EXPECT_EQ(fonts.xTextWidth("0123456789", 1), 50);
    EXPECT_EQ(fonts.xTextWidth("abc", 2), 51);
    fonts.xSetStyle(1, 5, 0, 0, 0);
    fonts.xDrawText(200, 10, "0123456789", xk_TEXT_RIGHT);
    EXPECT_EQ(leftmostInk(12), 150);
    fonts.xSetStyle(2, 5, 0, 0, 0);
    fonts.xDrawText(200, 100, "abc", xk_TEXT_CENTRE);
    EXPECT_EQ(leftmostInk(110), 175);
    fonts.xDrawText(200, 200, "abc", xk_TEXT_LEFT);
    EXPECT_EQ(leftmostInk(210), 200);
}

TEST_F(TextTest, EffectsPlaceShadowsAroundTheText) {
    struct Case {
        int16_t effect;
        // Offsets of shadow colour 1 and 2 boxes, drawn before the text.
        std::vector<std::pair<int32_t, int32_t>> shadow1, shadow2;
    } cases[] = {{0, {}, {}},
                 {1, {{1, 1}}, {}},
                 {2, {{-1, -1}}, {}},
                 {32, {{-1, -1}, {0, -1}}, {{0, 1}, {1, 1}}},
                 {7, {}, {}}};
    for (const Case& c : cases) {
        clearScreen(0);
        fonts.xSetStyle(1, 5, 6, 7, c.effect);
        fonts.xDrawText(20, 20, "I", xk_TEXT_LEFT);
        auto inBox = [](int32_t x, int32_t y, int32_t bx, int32_t by) { return x >= bx && x < bx + 4 && y >= by && y < by + 8; };
        for (int32_t y = 10; y < 40; ++y)
            for (int32_t x = 10; x < 40; ++x) {
                uint8_t expected = 0;
                for (const auto& [ox, oy] : c.shadow1)
                    if (inBox(x, y, 20 + ox, 20 + oy)) expected = 6;
                for (const auto& [ox, oy] : c.shadow2)
                    if (inBox(x, y, 20 + ox, 20 + oy)) expected = 7;
                if (inBox(x, y, 20, 20)) expected = 5;
                ASSERT_EQ(pixel(x, y), expected) << "effect " << c.effect << " at " << x << "," << y;
            }
    }
}

TEST_F(TextTest, UnknownFontSilencesTextUntilAKnownOneIsSelected) {
    fonts.xSetStyle(99, 5, 0, 0, 0);
    EXPECT_EQ(fonts.xCurrentSlot(), -1);
    fonts.xDrawText(10, 10, "hello", xk_TEXT_LEFT);
    EXPECT_EQ(leftmostInk(12), -1);
    EXPECT_EQ(fonts.xTextWidth("hello"), 0);
    fonts.xSelectFont(1);
    fonts.xDrawText(10, 10, "hello", xk_TEXT_LEFT);
    EXPECT_EQ(leftmostInk(12), 10);
}

TEST_F(TextTest, TextIsCutAtTheEdgesOfItsTarget) {
    fonts.xSetStyle(2, 5, 6, 7, xk_EFFECT_OUTLINE);
    fonts.xDrawText(-10, -10, "WW", xk_TEXT_LEFT);
    fonts.xDrawText(630, 470, "WW", xk_TEXT_LEFT);
    EXPECT_EQ(pixel(0, 0), 5);
    EXPECT_EQ(pixel(639, 479), 5);
    xcBmap& b = makeBitmap(1, 10, 10, [](int32_t, int32_t) { return uint8_t{1}; });
    fonts.xSetStyle(1, 5, 6, 7, xk_EFFECT_SHADOW);
    fonts.xDrawText(8, 4, "II", xk_TEXT_LEFT, &b);
    const uint8_t* p = b.xLock(nullptr, nullptr);
    EXPECT_EQ(p[4 * 10 + 8], 5);
    EXPECT_EQ(p[9 * 10 + 9], 5);
    EXPECT_EQ(p[4 * 10 + 7], 1);
    b.xUnlock();
}

TEST_F(TextTest, Windows1252CodesWithoutACharacterTakeNoRoom) {
    EXPECT_EQ(fonts.xTextWidth("a\x81" "b", 1), fonts.xTextWidth("ab", 1));
    EXPECT_EQ(fonts.xTextWidth("\x80\xC4", 1), 10);  // euro sign and A-umlaut are characters
    EXPECT_EQ(fonts.xTextWidth("", 1), 0);
}

#ifdef VORN_HAVE_SDL
TEST_F(DisplayTest, RealFontWritesOnlyTextAndShadowInsideItsBox) {
    sdl::TtfFontRasteriser ttf;
    if (!ttf.ready()) GTEST_SKIP() << "SDL_ttf or fontconfig did not start";
    std::string file, family;
    int index = 0;
    if (!sdl::TtfFontRasteriser::resolve("Arial", file, index, family) || family.find("Liberation") == std::string::npos)
        GTEST_SKIP() << "fonts-liberation is not installed";
    ASSERT_TRUE(sdl::TtfFontRasteriser::resolve("MS Sans Serif", file, index, family));
    EXPECT_EQ(family, "Liberation Sans");

    xcFontList fonts(&ttf);
    ASSERT_EQ(fonts.xAddFont(3, "Arial", 16), 0);
    const char* text = "Bastogne \xC4rger 1944";  // Windows-1252 A-umlaut
    const int32_t w = fonts.xTextWidth(text, 3);
    const int32_t h = fonts.xTextHeight(text, 3);
    EXPECT_GT(w, 80);
    EXPECT_GE(h, 16);
    clearScreen(0);
    fonts.xSetStyle(3, 40, 41, 0, xk_EFFECT_SHADOW);
    fonts.xDrawText(300, 100, text, xk_TEXT_CENTRE);
    const int32_t left = 300 - w / 2;
    int text40 = 0, shadow41 = 0;
    for (int32_t y = 0; y < 480; ++y)
        for (int32_t x = 0; x < 640; ++x) {
            const uint8_t c = pixel(x, y);
            if (c == 0) continue;
            ASSERT_TRUE(c == 40 || c == 41) << int(c) << " at " << x << "," << y;
            ASSERT_TRUE(x >= left - 1 && x <= left + w + 1 && y >= 99 && y <= 100 + h + 1) << x << "," << y;
            (c == 40 ? text40 : shadow41)++;
        }
    EXPECT_GT(text40, 100);
    EXPECT_GT(shadow41, 20);
}
#endif

} // namespace
} // namespace vorn::test
