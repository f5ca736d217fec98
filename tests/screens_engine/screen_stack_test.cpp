// The screen stack: phases, pop-up placement, save-unders, restoring the screen, the loader.
#include "tests/screens_engine/screenFixture.h"

#include "engine/core/xErrors.h"
#include "engine/controls/xcButton.h"
#include "engine/controls/xcListBox.h"
#include "engine/controls/xcScrollBar.h"
#include "engine/controls/xcShape.h"

#include <functional>

namespace screentest {
namespace {

class StackTest : public ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        screenEntry(1, 1);
        streams[1].add(shape(8, 1, 10, 10, 629, 469, 20)).add(drawnButton(2, 50, 50, 80, 24, 1, 1, "OK"));
        // Four pop-ups of different sizes and places, each with a visible element.
        popupEntry(1, 101, 200, 100, 0, 0);
        popupEntry(2, 102, 300, 200, 40, 30);
        popupEntry(3, 103, 100, 50, 520, 420);
        popupEntry(4, 104, 640, 480, 0, 0);
        popupEntry(5, 105, 50, 50);
        for (int32_t s = 101; s <= 105; ++s) streams[s].add(shape(8, 1, 2, 2, 20, 20, 100 + s % 100));
        writeRes();
    }
    int16_t openPopup(int32_t entry, int32_t x = -1, int32_t y = -1, int32_t whole = 0) {
        static const xPhaseFunc phases[] = {phaseOf<1>, phaseOf<2>, phaseOf<3>, phaseOf<4>, phaseOf<5>};
        return stack.xOpenPopup(entry, nullptr, nullptr, nullptr, phases[entry - 1], nullptr, x, y, 0, whole);
    }
};

TEST_F(StackTest, PhasesOfABaseScreenFourPopupsAndTheirClosing) {
    EXPECT_EQ(stack.xCurrentScreenId(), 0);
    ASSERT_EQ(stack.xOpenScreen(1, nullptr, nullptr, nullptr, phaseOf<0>, nullptr), 0);
    EXPECT_EQ(stack.xCurrentScreenId(), 1);
    for (int32_t p = 1; p <= 4; ++p) ASSERT_EQ(openPopup(p), 0) << p;
    EXPECT_EQ(stack.xCurrentScreenId(), 104);
    for (int32_t p = 1; p <= 4; ++p) stack.xClosePopup();
    stack.xCloseScreen();
    const std::vector<std::string> expected = {
        "0:1", "0:2",                       // base loads
        "0:5", "1:1", "1:2",                // pop-up 1 covers the base
        "1:5", "2:1", "2:2", "2:5", "3:1", "3:2", "3:5", "4:1", "4:2",
        "4:3", "4:4", "3:6",                // closing 4 uncovers 3
        "3:3", "3:4", "2:6", "2:3", "2:4", "1:6", "1:3", "1:4", "0:6",
        "0:3", "0:4"};
    EXPECT_EQ(trace(), expected);
    EXPECT_EQ(stack.xCurrentScreenId(), 0);
    EXPECT_EQ(stack.xViewX(), 0);
}

TEST_F(StackTest, FifthPopupGives39AndLeavesTheFourAlone) {
    ASSERT_EQ(stack.xOpenScreen(1, nullptr, nullptr, nullptr, nullptr, nullptr), 0);
    for (int32_t p = 1; p <= 4; ++p) ASSERT_EQ(openPopup(p), 0);
    const std::string before = framebuffer();
    const int32_t vx = stack.xViewX(), vy = stack.xViewY();
    trace().clear();
    EXPECT_EQ(openPopup(5), xk_ERROR_TOOMANYPOPUPS);
    EXPECT_TRUE(trace().empty()); // nobody was covered
    EXPECT_EQ(stack.xDepth(), 4);
    EXPECT_EQ(stack.xCurrentScreenId(), 104);
    EXPECT_EQ(stack.xViewX(), vx);
    EXPECT_EQ(stack.xViewY(), vy);
    for (int32_t level = 1; level <= 4; ++level) EXPECT_TRUE(stack.xPanel(level).xIsLoaded());
    EXPECT_TRUE(framebuffer() == before) << firstDifference(framebuffer(), before);
}

TEST_F(StackTest, PlacementAndSaveUnderRectangles) {
    ASSERT_EQ(stack.xOpenScreen(1, nullptr, nullptr, nullptr, nullptr, nullptr), 0);
    struct Case {
        int32_t entry, x, y, whole;
        int32_t px, py;                 // pop-up origin
        int32_t sx, sy, sw, sh;         // saved rectangle
    };
    const Case cases[] = {
        {1, -1, -1, 0, 220, 190, 212, 182, 216, 116}, // entry (0, 0): centred
        {1, 0, 0, 0, 0, 0, 0, 0, 216, 116},           // at the corner: cut at 0, not moved
        {2, -1, -1, 0, 40, 30, 32, 22, 316, 216},     // the entry's place
        {3, -1, -1, 0, 520, 420, 512, 412, 116, 66},  // the entry's place
        {3, 600, 460, 0, 600, 460, 592, 452, 48, 28}, // runs off the screen: shortened
        {4, -1, -1, 0, 0, 0, 0, 0, 640, 480},         // as large as the screen
        {1, 10, 10, 1, 10, 10, 0, 0, 640, 480},       // whole-screen save
    };
    for (const Case& c : cases) {
        ASSERT_EQ(openPopup(c.entry, c.x, c.y, c.whole), 0);
        EXPECT_EQ(stack.xViewX(), c.px) << c.entry;
        EXPECT_EQ(stack.xViewY(), c.py) << c.entry;
        const auto& save = stack.xSaveUnder(1);
        EXPECT_EQ(save.x, c.sx) << c.entry;
        EXPECT_EQ(save.y, c.sy) << c.entry;
        EXPECT_EQ(save.width, c.sw) << c.entry;
        EXPECT_EQ(save.height, c.sh) << c.entry;
        stack.xClosePopup();
    }
}

TEST_F(StackTest, ClosingEveryPopupRestoresTheScreenByteForByte) {
    ASSERT_EQ(stack.xOpenScreen(1, nullptr, nullptr, nullptr, nullptr, nullptr), 0);
    stack.xFindElement(2) != nullptr ? static_cast<xcControl*>(stack.xFindElement(2))->xSetState(0) : void();
    stack.xDrawDirty();
    std::vector<std::string> shots{framebuffer()};
    for (int32_t p = 1; p <= 4; ++p) {
        ASSERT_EQ(openPopup(p), 0);
        stack.xDrawPopupShadow();
        shots.push_back(framebuffer());
        EXPECT_FALSE(shots.back() == shots[shots.size() - 2]) << p;
    }
    for (int32_t p = 4; p >= 1; --p) {
        stack.xClosePopup();
        EXPECT_TRUE(framebuffer() == shots[static_cast<size_t>(p - 1)])
            << "after closing " << p << " at " << firstDifference(framebuffer(), shots[static_cast<size_t>(p - 1)]);
    }
}

TEST_F(StackTest, PopupOffsetsDrawingAndFillsWithColour10) {
    ASSERT_EQ(stack.xOpenScreen(1, nullptr, nullptr, nullptr, nullptr, nullptr), 0);
    ASSERT_EQ(openPopup(2), 0);
    // The pop-up's backdrop (no bitmap) is colour 10 over its area, its shape view-relative.
    EXPECT_EQ(pixel(40, 30), 10);
    EXPECT_EQ(pixel(40 + 299, 30 + 199), 10);
    EXPECT_EQ(pixel(40 + 5, 30 + 5), 102);
    int32_t x = 5, y = 6;
    stack.xModifyForOffset(x, y);
    EXPECT_EQ(x, 45);
    EXPECT_EQ(y, 36);
    stack.xRemoveOffset(x, y);
    EXPECT_EQ(x, 5);
}

TEST_F(StackTest, KeyedBackdropShadowFollowsTheShape) {
    // A pop-up whose backdrop is a 40 x 40 square with a keyed hole in its lower right part.
    makeBitmap(9, 40, 40, [](int32_t x, int32_t y) { return static_cast<uint8_t>(x >= 20 && y >= 20 ? 11 : 30); }, 1);
    uint8_t* remap = const_cast<uint8_t*>(palette.xRemapTable1());
    for (int i = 0; i < 256; ++i) remap[i] = static_cast<uint8_t>(i == 20 ? 99 : i);
    popupEntry(6, 106, 40, 40, 100, 100, 9, 1);
    streams[106];
    writeRes();
    ASSERT_EQ(stack.xOpenScreen(1, nullptr, nullptr, nullptr, nullptr, nullptr), 0);
    ASSERT_EQ(stack.xOpenPopup(6, nullptr, nullptr, nullptr, nullptr, nullptr), 0);
    EXPECT_EQ(pixel(125, 125), 20); // the base shows through the hole
    stack.xDrawPopupShadow();
    EXPECT_EQ(pixel(125, 125), 99);  // the shadow of the solid part falls into the hole
    EXPECT_EQ(pixel(110, 110), 30);  // the pop-up itself is not shadowed
    EXPECT_EQ(pixel(145, 115), 99);  // right strip
    EXPECT_EQ(pixel(146, 146), 20);  // under the hole nothing casts a shadow
}

TEST_F(StackTest, LoaderErrorPutsThePixelsBackAndClosesWhatWasBuilt) {
    popupEntry(6, 106, 100, 100, 50, 50);
    popupEntry(7, 999, 100, 100, 50, 50); // no such stream
    // A shape, then a drawn button cut off in the middle of its record.
    streams[106].add(shape(8, 1, 0, 0, 50, 50, 77));
    Rec cut = drawnButton(2, 0, 0, 10, 10, 0, 0, "");
    cut.bytes.resize(40);
    streams[106].add(cut);
    writeRes();
    ASSERT_EQ(stack.xOpenScreen(1, nullptr, nullptr, nullptr, nullptr, nullptr), 0);
    const std::string before = framebuffer();
    trace().clear();
    EXPECT_EQ(stack.xOpenPopup(6, nullptr, nullptr, nullptr, phaseOf<6>, nullptr), xk_ERROR_NOELEMENTSTREAM);
    EXPECT_EQ((std::vector<std::string>{"6:1", "6:3", "6:4"}), trace());
    EXPECT_EQ(stack.xDepth(), 0);
    EXPECT_EQ(stack.xViewX(), 0);
    EXPECT_EQ(stack.xCurrentScreenId(), 1);
    EXPECT_TRUE(framebuffer() == before) << firstDifference(framebuffer(), before);
    EXPECT_EQ(stack.xOpenPopup(7, nullptr, nullptr, nullptr, nullptr, nullptr), xk_ERROR_NOELEMENTSTREAM);
    EXPECT_TRUE(framebuffer() == before) << firstDifference(framebuffer(), before);
    EXPECT_EQ(stack.xOpenPopup(40, nullptr, nullptr, nullptr, nullptr, nullptr), xk_ERROR_POPUPNOTFOUND);
    EXPECT_EQ(stack.xOpenScreen(40, nullptr, nullptr, nullptr, nullptr, nullptr), xk_ERROR_SCREENNOTFOUND);
}

// An open asked while an element runs waits until it ends, yet its caller hears at once of
// every failure the open would meet: nothing that answered 0 fails later unheard.
TEST_F(StackTest, OpensAskedDuringAnElementOperationAnswerTheirFailuresAtOnce) {
    popupEntry(6, 106, 100, 100, 50, 50);
    popupEntry(7, 999, 100, 100, 50, 50); // no such stream
    Rec cut = drawnButton(2, 0, 0, 10, 10, 0, 0, "");
    cut.bytes.resize(40); // ends inside its record
    streams[106].add(shape(8, 1, 0, 0, 50, 50, 77)).add(cut);
    screenEntry(2, 106);
    writeRes();
    ASSERT_EQ(stack.xOpenScreen(1, nullptr, nullptr, nullptr, nullptr, nullptr), 0);
    const std::string before = framebuffer();
    {
        xcScreenBusy busy;
        struct Case {
            const char* what;
            std::function<int16_t()> open;
            int16_t answer;
        };
        const Case cases[] = {
            {"missing pop-up", [&] { return stack.xOpenPopup(40, nullptr, nullptr, nullptr, nullptr, nullptr); },
             xk_ERROR_POPUPNOTFOUND},
            {"missing screen", [&] { return stack.xOpenScreen(40, nullptr, nullptr, nullptr, nullptr, nullptr); },
             xk_ERROR_SCREENNOTFOUND},
            {"pop-up stream cut short", [&] { return stack.xOpenPopup(6, nullptr, nullptr, nullptr, nullptr, nullptr); },
             xk_ERROR_NOELEMENTSTREAM},
            {"pop-up stream missing", [&] { return stack.xOpenPopup(7, nullptr, nullptr, nullptr, nullptr, nullptr); },
             xk_ERROR_NOELEMENTSTREAM},
            {"screen stream cut short", [&] { return stack.xOpenScreen(2, nullptr, nullptr, nullptr, nullptr, nullptr); },
             xk_ERROR_NOELEMENTSTREAM},
            {"stream override missing",
             [&] { return stack.xOpenPopup(1, nullptr, nullptr, nullptr, nullptr, nullptr, -1, -1, 998); },
             xk_ERROR_NOELEMENTSTREAM},
            {"pop-up 1 waits", [&] { return openPopup(1); }, 0},
            {"pop-up 2 waits", [&] { return openPopup(2); }, 0},
            {"pop-up 3 waits", [&] { return openPopup(3); }, 0},
            {"pop-up 4 waits", [&] { return openPopup(4); }, 0},
            {"a fifth counts the waiting four", [&] { return openPopup(5); }, xk_ERROR_TOOMANYPOPUPS},
            {"a waiting close makes room", [&] { return stack.xClosePopup(); }, 0},
            {"so the fifth fits", [&] { return openPopup(5); }, 0},
        };
        for (const Case& c : cases) EXPECT_EQ(c.open(), c.answer) << c.what;
        // Nothing happened yet.
        EXPECT_EQ(stack.xDepth(), 0);
        EXPECT_TRUE(framebuffer() == before) << firstDifference(framebuffer(), before);
    }
    EXPECT_EQ(stack.xDepth(), 4);
    EXPECT_EQ(stack.xCurrentScreenId(), 105);
    // A waiting screen switch empties the plan: four pop-ups fit again over the new screen.
    {
        xcScreenBusy busy;
        EXPECT_EQ(stack.xOpenScreen(1, nullptr, nullptr, nullptr, nullptr, nullptr), 0);
        for (int32_t p = 1; p <= 4; ++p) EXPECT_EQ(openPopup(p), 0) << p;
        EXPECT_EQ(openPopup(5), xk_ERROR_TOOMANYPOPUPS);
    }
    EXPECT_EQ(stack.xDepth(), 4);
    EXPECT_EQ(stack.xCurrentScreenId(), 104);
}

TEST_F(StackTest, TypesWithoutRecordConsumeOnlyTheirTypeWord) {
    streams[1] = Stream{};
    streams[1].word(16).add(shape(8, 5, 1, 2, 3, 4, 9)).word(15).word(-7).add(shape(9, 6, 8, 8, 1, 1, 9));
    writeRes();
    ASSERT_EQ(stack.xOpenScreen(1, nullptr, nullptr, nullptr, nullptr, nullptr), 0);
    ASSERT_EQ(stack.xBase().xElementCount(), 2u);
    auto* box = find<xcShape>(5);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->xRight(), 3);
    auto* outline = find<xcShape>(6);
    ASSERT_NE(outline, nullptr);
    EXPECT_EQ(outline->xLeft(), 1); // corners ordered
    EXPECT_EQ(outline->xWidth(), 8);
}

TEST_F(StackTest, RepaintDrawsALevelAndTellsItsScreen) {
    ASSERT_EQ(stack.xOpenScreen(1, nullptr, nullptr, nullptr, phaseOf<0>, nullptr), 0);
    ASSERT_EQ(openPopup(2), 0);
    display->xFillScreen(0);
    trace().clear();
    stack.xRepaintLevel(0);
    stack.xRepaintLevel(1);
    EXPECT_EQ((std::vector<std::string>{"0:7", "2:7"}), trace());
    EXPECT_EQ(pixel(15, 15), 20);  // base shape
    EXPECT_EQ(pixel(45, 35), 102); // pop-up shape at its offset
    EXPECT_EQ(stack.xDepth(), 1);
    EXPECT_EQ(stack.xViewX(), 40);
}

// A cel-draw handler that closes its own screen from inside a list's draw, and a capture of
// a scroll bar on a screen that closes: nothing freed may be used afterwards (ASan).
xcScreenStack* gStack = nullptr;
void closingCelDraw(int32_t, int32_t, int32_t, int32_t) { gStack->xClosePopup(); }

TEST_F(StackTest, ClosingFromInsideADrawOrUnderACaptureLeavesNothingDangling) {
    gStack = &stack;
    popupEntry(6, 106, 200, 200, 100, 100);
    streams[106].add(pictureList(1, 10, 10, 100, 60, 2, 3, 20)).add(scrollBar(12, 2, 110, 10, 16, 60, 0, 10));
    writeRes();
    ASSERT_EQ(stack.xOpenScreen(1, nullptr, nullptr, nullptr, nullptr, nullptr), 0);
    ASSERT_EQ(stack.xOpenPopup(6, nullptr, nullptr, nullptr, nullptr, closingCelDraw), 0);
    auto* list = find<xcPictureList>(1);
    ASSERT_NE(list, nullptr);
    list->xAddItem();
    list->xAddItem();
    list->xAddItem();
    list->xAddItem(); // four rows for three: the bar is enabled
    list->xDraw();     // calls the handler, which closes the pop-up
    EXPECT_EQ(stack.xDepth(), 0);

    ASSERT_EQ(stack.xOpenPopup(6, nullptr, nullptr, nullptr, nullptr, nullptr), 0);
    list = find<xcPictureList>(1);
    for (int i = 0; i < 6; ++i) list->xAddItem();
    ASSERT_TRUE(xScrollPress(100 + 118, 100 + 65)); // the bar's page-forward part
    stack.xClosePopup();
    EXPECT_EQ(xScrollCaptured(), nullptr);
    EXPECT_FALSE(xScrollRepeat());
}

} // namespace
} // namespace screentest
