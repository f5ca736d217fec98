// The flat calls: every one with an id nobody has (and with no objects at all) does nothing
// and answers its default; with real elements they reach the right object; pop-ups are
// placed inside the screen.
#include "tests/screens_engine/screenFixture.h"

#include "engine/xVornCalls.h"
#include "engine/controls/xcButton.h"
#include "engine/core/xErrors.h"
#include "engine/controls/xcEntryField.h"
#include "engine/text/xcFontList.h"
#include "engine/controls/xcLabel.h"
#include "engine/controls/xcListBox.h"
#include "engine/controls/xcScrollBar.h"

#include <functional>
#include <string>

namespace screentest {
namespace {

// Fixture for tests that go through the flat calls alone. A test describes the elements of screen
// 1 as a stream, open() builds them, and the test then reaches them by id and checks the objects
// themselves through find<>().
class VornCallsTest : public ScreenTest {
protected:
    // The screen and pop-up entries and the stream have to be in place before writeRes(), because
    // xOpenScreen() reads what was written. Pop-up 3 is only registered with its size here, not
    // opened. The last drain() throws away events left by opening, so a later drain() shows only
    // what the test itself caused.
    void open(const Stream& s) {
        screenEntry(1, 1);
        popupEntry(3, 0, 200, 100);
        streams[1] = s;
        writeRes();
        ASSERT_EQ(stack.xOpenScreen(1, nullptr, nullptr, nullptr, nullptr, nullptr), 0);
        drain();
    }
};

// Calls every flat call that takes an id with one that does not exist; answers as a number.
struct Call {
    const char* name;
    // Answers are widened to int64_t so that calls returning nothing, numbers, string lengths and
    // a pair of coordinates fit one table.
    std::function<int64_t()> call;
    int64_t expected;
};

std::vector<Call> unknownIdCalls() {
    // An id that no test element or bitmap here uses; the blit rows also use kNone + 1 for a
    // target that does not exist.
    constexpr int32_t kNone = 4711;
    // Static because the lambdas run after this function has returned and still write into the
    // buffer.
    static char text[40];
    // Fills the buffer with 'x' and leaves no terminator, so strlen can answer 0 only if the call
    // under test wrote an empty string itself. A call that left the buffer untouched would not
    // pass as one that cleared it.
    auto filled = [] {
        std::memset(text, 'x', sizeof text);
        return text;
    };
    // Wraps a call without a result so that it answers 0. For such rows the comparison with the
    // expected value says nothing; what counts is that the call returns and that the test finds no
    // event, no new pixel and no change of depth afterwards.
    auto none = [](auto fn) { return [fn] { fn(); return int64_t{0}; }; };
    return {
        {"xControlMarkDirty", none([] { xControlMarkDirty(kNone); }), 0},
        {"xControlSetState", none([] { xControlSetState(kNone, 1); }), 0},
        {"xControlAt", [] { return int64_t{xControlAt(5, 5, 0)}; }, 0},
        {"xControlHide", none([] { xControlHide(kNone); }), 0},
        {"xControlShow", none([] { xControlShow(kNone); }), 0},
        {"xEntryGetText", [=] { xEntryGetText(kNone, filled(), sizeof text); return int64_t(std::strlen(text)); }, 0},
        {"xEntrySetText", none([] { xEntrySetText(kNone, "abc"); }), 0},
        {"xEntryBeginEdit", none([] { xEntryBeginEdit(kNone); }), 0},
        {"xLabelSetText", [] { return int64_t{xLabelSetText(kNone, "abc")}; }, 0},
        {"xLabelPrintf", [] { return int64_t{xLabelPrintf(kNone, "%d", 7)}; }, 0},
        {"xLabelSetColours", [] { return int64_t{xLabelSetColours(kNone, 12, 1, 2)}; }, 0},
        {"xPageLoadFile", none([] { xPageLoadFile(kNone, "A.TXT", 0); }), 0},
        {"xPageNext", [] { return int64_t{xPageNext(kNone)}; }, 0},
        {"xPagePrev", [] { return int64_t{xPagePrev(kNone)}; }, 0},
        {"xListAddItem", none([] { xListAddItem(kNone, "abc"); xListAddItem(kNone, nullptr); }), 0},
        {"xListClear", none([] { xListClear(kNone); }), 0},
        {"xListSelect", none([] { xListSelect(kNone, 3); }), 0},
        {"xListGetItem", [] { return int64_t(std::strlen(xListGetItem(kNone, 0))); }, 0},
        {"xListGetItem copy", [=] { xListGetItem(kNone, -1, filled(), sizeof text); return int64_t(std::strlen(text)); },
         0},
        {"xScrollSetRange", none([] { xScrollSetRange(kNone, 0, 10); }), 0},
        {"xScrollSetValue", none([] { xScrollSetValue(kNone, 3); }), 0},
        {"xScrollEnable", none([] { xScrollEnable(kNone); }), 0},
        {"xScrollDisable", none([] { xScrollDisable(kNone); }), 0},
        {"xTextWidth", [] { return int64_t{xTextWidth("abc", kNone)}; }, 0},
        {"xTextHeight", [] { return int64_t{xTextHeight("abc", kNone)}; }, 0},
        {"xTextSetStyle", none([] { xTextSetStyle(kNone, 1, 2, 3, 0); }), 0},
        {"xTextDraw", none([] { xTextDraw(5, 5, "abc"); xTextDrawCentred(50, 5, "abc"); }), 0},
        {"xTextDrawBmap",
         none([] {
             xTextDrawBmap(kNone, 1, 1, "a");
             xTextDrawBmapCentred(kNone, 1, 1, "a");
             xTextDrawBmapRight(kNone, 1, 1, "a");
         }),
         0},
        {"xBmapLoad", [] { return int64_t{xBmapLoad(kNone)}; }, 0},
        {"xBmapUnload", none([] { xBmapUnload(kNone); }), 0},
        {"xBmapSetFile", none([] { xBmapSetFile(kNone, "OTHER", 0); }), 0},
        {"xBmapBlit", [] { return int64_t{xBmapBlit(kNone, 0, 0, -1, -1, kNone + 1, 0, 0)}; }, 0},
        {"xBmapTransBlit", [] { return int64_t{xBmapTransBlit(kNone, 0, 0, -1, -1, kNone + 1, 0, 0)}; }, 0},
        {"xBmapBlitScr", none([] { xBmapBlitScr(kNone, 0, 0, -1, -1, 0, 0); }), 0},
        {"xBmapTransScr", none([] { xBmapTransScr(kNone, 0, 0, -1, -1, 0, 0); }), 0},
        {"xBmapGrabScr", none([] { xBmapGrabScr(kNone, 0, 0, 10, 10, 0, 0); }), 0},
        {"xBmapScroll", [] { return int64_t{xBmapScroll(kNone, 2, 4, 0)}; }, 0},
        {"xPopupPlaceNear",
         [] {
             // Starting from -1 shows that both outputs are written. For an unknown pop-up the
             // wanted point comes back unchanged: 30 * 1000 + 40 = 30040, whereas untouched
             // outputs would give -1001.
             int32_t x = -1, y = -1;
             xPopupPlaceNear(kNone, 30, 40, &x, &y);
             return int64_t{x} * 1000 + y;
         },
         30040},
        {"xPopupClose", none([] { xPopupClose(); }), 0},
    };
}

TEST_F(VornCallsTest, UnknownIdsDoNothingAndGiveDefaults) {
    // A label and a list are on the screen so that a call falling back to some existing element
    // would show in the events or the picture.
    open(Stream{}.add(dynamicLabel(1, 10, 10, 0)).add(textList(2, 10, 40, 100, 42, 0, 2, 20)));
    const std::string before = framebuffer();
    for (const Call& c : unknownIdCalls()) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.call(), c.expected);
    }
    EXPECT_TRUE(drain().empty());
    EXPECT_EQ(stack.xDepth(), 0);
    EXPECT_EQ(framebuffer(), before);

    // Without a screen stack, bitmap list or font list at all.
    stack.xCloseScreen();
    // The same table runs again with the global pointers cleared, so the calls must check for the
    // object itself before they look up an id in it. The screen was closed first, while its stack
    // was still installed.
    xInstallScreenStack(nullptr);
    xBmapList = nullptr;
    for (const Call& c : unknownIdCalls()) {
        SCOPED_TRACE(std::string("no objects: ") + c.name);
        EXPECT_EQ(c.call(), c.expected);
    }
    // The fixture's own objects go back in, so that whatever runs after the test body finds them
    // installed.
    xBmapList = &bitmaps;
    xInstallScreenStack(&stack);
}

TEST_F(VornCallsTest, PopupsArePlacedEightPixelsInsideTheScreen) {
    open(Stream{});
    struct Case {
        int32_t x, y, outX, outY;
    };
    // Pop-up 3 is 200 x 100 on the 640 x 480 screen.
    for (const Case& c : {Case{5, 5, 8, 8}, Case{635, 475, 432, 372}, Case{320, 240, 220, 190}}) {
        int32_t x = 0, y = 0;
        xPopupPlaceNear(3, c.x, c.y, &x, &y);
        EXPECT_EQ(x, c.outX) << c.x;
        EXPECT_EQ(y, c.outY) << c.y;
    }
}

TEST_F(VornCallsTest, LabelsTakeBoundedTextAndColours) {
    open(Stream{}.add(dynamicLabel(1, 10, 10, 0)));
    auto* label = find<xcDynamicLabel>(1);
    // The answer tells whether the text changed: setting the same text a second time gives 0.
    EXPECT_NE(xLabelSetText(1, "Turn 3"), 0);
    EXPECT_EQ(xLabelSetText(1, "Turn 3"), 0);
    EXPECT_NE(xLabelPrintf(1, "Turn %d of %d", 4, 35), 0);
    EXPECT_STREQ(label->xText(), "Turn 4 of 35");
    // Output longer than the label holds is cut, never written past it.
    const std::string longName(300, 'z');
    // 301 characters are formatted and 63 remain, so the closing exclamation mark is lost with the
    // rest.
    EXPECT_NE(xLabelPrintf(1, "%s!", longName.c_str()), 0);
    EXPECT_EQ(std::string(label->xText()), std::string(63, 'z'));
    // Negative shadow colours keep theirs.
    EXPECT_EQ(xLabelSetColours(1, 33, -1, -1), 33);
    EXPECT_EQ(label->xShadow1(), 82);
    EXPECT_EQ(label->xShadow2(), 83);
    // The two shadow colours are judged separately: 5 replaces the first while -1 leaves the
    // second.
    EXPECT_EQ(xLabelSetColours(1, 33, 5, -1), 33);
    EXPECT_EQ(label->xShadow1(), 5);
}

TEST_F(VornCallsTest, EntriesListsAndBarsCopyWithinTheirSizes) {
    // The list is 42 high with rows of 20, so it shows two rows. Bar 3 serves the list; bar 4
    // stands alone for the range checks below.
    open(Stream{}
             .add(entry(1, 10, 10, 200, 20, 1, 40))
             .add(textList(2, 10, 40, 100, 42, 3, 2, 20))
             .add(scrollBar(12, 3, 110, 40, 16, 42, 0, 100))
             .add(scrollBar(12, 4, 200, 40, 16, 42, 0, 100)));
    xEntrySetText(1, "Bastogne crossroads");
    // Room for eight characters and the terminator, so the text is cut exactly after "Bastogne".
    // The size is not passed but taken from the array.
    char small[9];
    xEntryGetText(1, small);
    EXPECT_STREQ(small, "Bastogne");
    char whole[xcEntryField::kTextSize];
    xEntryGetText(1, whole);
    EXPECT_STREQ(whole, "Bastogne crossroads");

    xListAddItem(2, "St. Vith");
    xListAddItem(2, "Houffalize");
    xListAddItem(2, "Clervaux");
    EXPECT_TRUE(find<xcScrollBar>(3)->xIsEnabled()); // three items over two rows
    const char* first = xListGetItem(2, 0);
    const char* second = xListGetItem(2, 1);
    EXPECT_EQ(first, second); // one shared buffer: the second call overwrote the first
    EXPECT_STREQ(first, "Houffalize");
    xListSelect(2, 2);
    // Index -1 asks for the selected item, here the third, as indices count from 0.
    EXPECT_STREQ(xListGetItem(2, -1), "Clervaux");
    // Three characters and the terminator fit, which leaves "St." of "St. Vith".
    char item[4];
    xListGetItem(2, 0, item, sizeof item);
    EXPECT_STREQ(item, "St.");
    xListClear(2);
    EXPECT_STREQ(xListGetItem(2, 0), "");

    auto* bar = find<xcScrollBar>(4);
    struct Case {
        int32_t minimum, maximum, outMin, outMax, page;
    };
    // An empty range is widened by one (10..10 becomes 10..11) and a reversed one is swapped
    // (100..0 becomes 0..100). The page step is a tenth of the range but at least 1: 100 / 10 =
    // 10, while 5 / 10 would be 0 and becomes 1.
    for (const Case& c : {Case{10, 10, 10, 11, 1}, Case{100, 0, 0, 100, 10}, Case{0, 5, 0, 5, 1}}) {
        xScrollSetRange(4, c.minimum, c.maximum);
        EXPECT_EQ(bar->xMinimum(), c.outMin);
        EXPECT_EQ(bar->xMaximum(), c.outMax);
        EXPECT_EQ(bar->xPageStep(), c.page);
        EXPECT_TRUE(bar->xNeedsRedraw());
    }
    // The range is still 0..5 from the last case above, so 99 is held at 5.
    xScrollSetValue(4, 99);
    EXPECT_EQ(bar->xValue(), 5);
    xScrollDisable(4);
    EXPECT_FALSE(bar->xIsEnabled());
    xScrollEnable(4);
    EXPECT_TRUE(bar->xIsEnabled());
    EXPECT_TRUE(drain().empty()); // setting a value posts nothing
}

TEST_F(VornCallsTest, ControlsAreFoundHiddenShownAndSet) {
    // The buttons overlap: the first covers x 10 to 69 and y 10 to 29, the second x 40 to 99 and y
    // 15 to 34. The point 45,20 lies in both and 80,32 only in the second, so the answers show
    // which button a mode passes over.
    open(Stream{}
             .add(drawnButton(1, 10, 10, 60, 20, 0, 1, "One"))
             .add(drawnButton(2, 40, 15, 60, 20, 0, 1, "Two"))
             .add(dynamicLabel(3, 20, 20, 0)));
    // Buttons start "not drawn yet" (-1) until the game gives them a state.
    EXPECT_EQ(xControlAt(45, 20, 1), 0);
    xControlSetState(2, 0);
    EXPECT_EQ(xControlAt(45, 20, 0), 1); // the first in list order
    EXPECT_EQ(xControlAt(80, 32, 0), 2);
    EXPECT_EQ(xControlAt(300, 300, 0), 0);
    xControlSetState(1, 2);
    drain();
    struct Case {
        int32_t mode, expected;
    };
    // Mode 0 ignores the state and finds button 1. Modes 1 and 2 pass over it in state 2 and reach
    // button 2, which is in state 0.
    for (const Case& c : {Case{0, 1}, Case{1, 2}, Case{2, 2}}) EXPECT_EQ(xControlAt(45, 20, c.mode), c.expected);
    xControlSetState(1, 3);
    EXPECT_EQ(xControlAt(45, 20, 1), 1);
    xControlSetState(1, 1);
    // The queue was emptied before state 3 was set, so states 3 and 1 together must yield exactly
    // one event, the press.
    auto events = drain();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].kind, xk_EVENT_CONTROL_PRESSED);
    EXPECT_EQ(events[0].code, 1);

    xControlHide(1);
    // Hidden elements are passed over even in mode 0, which otherwise takes the first in the list
    // whatever its state.
    EXPECT_EQ(xControlAt(45, 20, 0), 2);
    xControlShow(1);
    EXPECT_EQ(xControlAt(45, 20, 0), 1);
    EXPECT_TRUE(find<xcDrawnButton>(1)->xNeedsRedraw());
    xControlMarkDirty(3);
    EXPECT_TRUE(find<xcDynamicLabel>(3)->xNeedsRedraw());
}

TEST_F(VornCallsTest, BitmapsAndTextByIdReachTheirObjects) {
    open(Stream{});
    // The left half of the 8 x 4 source is colour 11, the key, and the right half is 60, so one
    // copy shows both a skipped and a copied pixel.
    makeBitmap(1, 8, 4, [](int32_t x, int32_t) { return static_cast<uint8_t>(x < 4 ? 11 : 60); }, 1);
    xcBmap& target = makeBitmap(2, 16, 8, [](int32_t, int32_t) { return uint8_t{20}; });
    // w, h < 0: the whole source; the keyed copy leaves the target under colour 11 alone.
    EXPECT_EQ(xBmapTransBlit(1, 0, 0, -1, -1, 2, 8, 4), 0);
    const uint8_t* p = target.xSurface();
    // The copy lands at 8,4, so target column 9 is source column 1 (colour 11, skipped) and column
    // 13 is source column 5 (colour 60, copied).
    EXPECT_EQ(p[5 * 16 + 9], 20);
    EXPECT_EQ(p[5 * 16 + 13], 60);
    EXPECT_EQ(xBmapBlit(1, 0, 0, -1, -1, 2, 0, 0), 0);
    // The plain copy ignores the key and writes colour 11 too.
    EXPECT_EQ(p[0], 11);
    EXPECT_EQ(xBmapBlit(1, 0, 0, 9, 4, 2, 0, 0), xk_ERROR_DDRAW); // wider than the source
    // A target that is not loaded is not loaded behind the caller's back.
    xBmapUnload(2);
    EXPECT_EQ(xBmapBlit(1, 0, 0, -1, -1, 2, 0, 0), xk_ERROR_SURFACE);
    // Loading answers true on success, unlike the blits, where 0 is success and other values are
    // error codes.
    EXPECT_TRUE(xBmapLoad(2));
    // A new file: unloaded, the key flag kept, the next load reads the new name.
    xBmapSetFile(1, "NOFILE", 0);
    EXPECT_FALSE(xFindBmap(1)->xIsLoaded());
    EXPECT_STREQ(xFindBmap(1)->xGetName(), "NOFILE");
    EXPECT_TRUE(xFindBmap(1)->xHasColourKeyFlag());
    EXPECT_FALSE(xBmapLoad(1));
    EXPECT_EQ(xBmapScroll(2, 2, 4, 33), 0);
    // The pixels laid bare by scrolling take the fill colour 33, the top left one among them.
    EXPECT_EQ(xFindBmap(2)->xSurface()[0], 33);

    xcFontList fonts;
    ASSERT_EQ(fonts.xAddFont(5, "Arial", 8), 0);
    // The global points at a local list, so it has to be cleared before the test returns. The
    // ASSERT stands before this line because it leaves the function on failure; the checks after
    // it are EXPECTs, which go on to the reset.
    xFontList = &fonts;
    EXPECT_GT(xTextWidth("Bastogne", 5), 0);
    EXPECT_EQ(xTextWidth("Bastogne", 6), 0);
    EXPECT_GT(xTextHeight("Bastogne", 5), 0);
    // xTextDrawBmap takes no font id: the text comes out in the font and colour chosen here. The
    // bitmap starts as all 0, so a pixel of 44 can only come from the text.
    xTextSetStyle(5, 44, 0, 0, 0);
    makeBitmap(3, 64, 16, [](int32_t, int32_t) { return uint8_t{0}; });
    xTextDrawBmap(3, 0, 0, "MM");
    int32_t inked = 0;
    for (int32_t i = 0; i < 64 * 16; ++i) inked += xFindBmap(3)->xSurface()[i] == 44 ? 1 : 0;
    EXPECT_GT(inked, 0);
    xFontList = nullptr;
}

} // namespace
} // namespace screentest
