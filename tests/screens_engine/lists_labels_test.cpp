// Lists and scroll bars (ranges, presses, repeat on ticks, keys), labels, pictures, image
// cuts, and element records that lie about themselves.
#include "tests/screens_engine/screenFixture.h"

#include "engine/controls/xcEntryField.h"
#include "engine/controls/xcLabel.h"
#include "engine/controls/xcListBox.h"
#include "engine/controls/xcPicture.h"
#include "engine/controls/xcScrollBar.h"

#include <string>

namespace screentest {
namespace {

// Loads lists, scroll bars, labels and pictures from records in stream 1 and drives them through
// xListPress, the xScroll functions and xKeyInput, checking values, events and pixels. open()
// hands celDraw to the screen as its drawing callback; it notes its arguments in cels() and draws
// nothing. That list is static and outlives a test, so it is cleared just before the drawing under
// test. The last test feeds in records with bad sizes, ranges and texts and checks the values they
// are loaded with.
class ListTest : public ScreenTest {
protected:
    void open(const Stream& s) {
        screenEntry(1, 1);
        streams[1] = s;
        writeRes();
        ASSERT_EQ(stack.xOpenScreen(1, nullptr, nullptr, nullptr, nullptr, celDraw), 0);
        drain();
    }
    static void celDraw(int32_t id, int32_t x, int32_t y, int32_t index) {
        cels().push_back({id, x, y, index});
    }
    // celDraw is static and has no fixture object to write to, so the notes live in a
    // function-local static.
    static std::vector<std::array<int32_t, 4>>& cels() {
        static std::vector<std::array<int32_t, 4>> c;
        return c;
    }
    void fill(xcTextList& list, int n) {
        for (int i = 0; i < n; ++i) list.xAddItem(("Item " + std::to_string(i)).c_str());
    }
};

TEST_F(ListTest, LinkedBarRangeAndEnabledFollowTheItemCount) {
    open(Stream{}.add(textList(1, 10, 10, 200, 102, 2, 5, 20)).add(scrollBar(12, 2, 210, 10, 16, 102, 0, 100)));
    auto* list = find<xcTextList>(1);
    auto* bar = find<xcScrollBar>(2);
    ASSERT_EQ(list->xBar(), bar);
    EXPECT_FALSE(bar->xIsEnabled());
    struct Case {
        int items, minimum, maximum, page;
        bool enabled;
    };
    // Five rows are visible, so the page step is 4 and the highest top row is the item count minus
    // 5. Twelve items give 0..7. Five items would give 0..0, which the bar widens to 0..1. Three
    // items give 3 - 5 = -2, below the minimum 0, and the bar swaps the two into -2..0. In the
    // last two cases the items fit and the bar is disabled.
    for (const Case& c : {Case{3, -2, 0, 4, false}, Case{5, 0, 1, 4, false}, Case{12, 0, 7, 4, true}}) {
        list->xClear();
        fill(*list, c.items);
        EXPECT_EQ(bar->xMinimum(), c.minimum) << c.items;
        EXPECT_EQ(bar->xMaximum(), c.maximum) << c.items;
        EXPECT_EQ(bar->xPageStep(), c.page) << c.items;
        EXPECT_EQ(bar->xIsEnabled(), c.enabled) << c.items;
    }
    // Items past 1000 are ignored, texts cut to 32 characters, a bad index reads "".
    list->xClear();
    list->xAddItem(std::string(40, 'w').c_str());
    // Room for the 32 characters that are kept and the terminator.
    char buffer[33];
    list->xGetItem(0, buffer);
    EXPECT_EQ(std::string(buffer), std::string(32, 'w'));
    list->xGetItem(1, buffer);
    EXPECT_STREQ(buffer, "");
    list->xGetItem(-1, buffer);
    EXPECT_STREQ(buffer, "");
    fill(*list, 1200);
    EXPECT_EQ(list->xCount(), 1000);
}

TEST_F(ListTest, SelectActivateAndRightClick) {
    open(Stream{}.add(textList(1, 10, 10, 200, 102, 0, 5, 20)));
    auto* list = find<xcTextList>(1);
    fill(*list, 20);
    list->xScrollTo(10);
    // List top 10, one frame line, two rows of 20 and 5 pixels into the next. With item 10
    // scrolled to the top, row 2 is item 12.
    const int32_t y = 10 + 1 + 2 * 20 + 5; // row 2
    EXPECT_TRUE(xListPress(50, y, false, false));
    auto events = drain();
    ASSERT_EQ(events.size(), 1u);
    // The stamp is cleared so that the whole event can be compared with one built here.
    events[0].stamp = 0;
    EXPECT_EQ(events[0], xcEvent::make(xk_EVENT_LIST_SELECT, 1, 12, 50, y, 50, y));
    EXPECT_EQ(list->xSelected(), 12);
    EXPECT_EQ(pixel(12, y), 62); // the selection colour
    // The row is already selected, so the press is taken but posts nothing.
    EXPECT_TRUE(xListPress(50, y, false, false));
    EXPECT_TRUE(drain().empty());
    EXPECT_TRUE(xListPress(50, y, true, false));
    events = drain();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].kind, xk_EVENT_LIST_ACTIVATE);
    // One row further down is item 13: the right click reports it in flags but leaves the
    // selection at 12.
    EXPECT_TRUE(xListPress(50, y + 20, false, true));
    events = drain();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].kind, xk_EVENT_LIST_RCLICK);
    EXPECT_EQ(events[0].flags, 13);
    EXPECT_EQ(list->xSelected(), 12);
    // Below the rows in use of a short list: taken, nothing else.
    list->xClear();
    fill(*list, 2);
    EXPECT_TRUE(xListPress(50, 10 + 1 + 4 * 20, false, false));
    EXPECT_TRUE(drain().empty());
    EXPECT_FALSE(xListPress(500, 300, false, false));
}

TEST_F(ListTest, ClearingAScrolledListShowsNewItemsFromTheTop) {
    open(Stream{}.add(textList(1, 10, 10, 200, 102, 0, 5, 20)));
    auto* list = find<xcTextList>(1);
    fill(*list, 20);
    list->xScrollTo(30);
    // 30 is past the end; the last top row that fills the view is 20 - 5 = 15.
    EXPECT_EQ(list->xTopRow(), 15);
    list->xClear();
    fill(*list, 3);
    // If the old top row 15 survived xClear, the three new items would lie above the view and the
    // list would look empty.
    EXPECT_EQ(list->xTopRow(), 0);
    EXPECT_EQ(list->xRowsShown(), 3);
    EXPECT_EQ(list->xLastRow(), 2);
}

TEST_F(ListTest, PictureListRowsAreDrawnByTheScreen) {
    open(Stream{}.add(pictureList(4, 10, 10, 100, 62, 0, 3, 20)));
    auto* list = find<xcPictureList>(4);
    cels().clear();
    list->xAddItem();
    list->xAddItem();
    list->xDraw();
    // Rows start 6 pixels in from the left edge and 1 below the top: (16, 11), then 20 lower for
    // the second. The third row has no item, so the callback is not called for it.
    EXPECT_EQ(cels(), (std::vector<std::array<int32_t, 4>>{{4, 16, 11, 0}, {4, 16, 31, 1}}));
}

TEST_F(ListTest, HeldPageRepeatsOnTicksUntilTheThumbPassesThePointer) {
    open(Stream{}.add(scrollBar(11, 5, 0, 100, 216, 16, 0, 100)));
    auto* bar = find<xcScrollBar>(5);
    bar->xDraw();
    // Track from x 1 to 214 (L = 214), thumb 14 wide: value v puts it at 1 + 200 v / 100.
    const int32_t px = 150;
    ASSERT_TRUE(xScrollPress(px, 105));
    EXPECT_EQ(bar->xValue(), 0); // nothing at the press
    std::vector<int32_t> values;
    for (int tick = 0; tick < 12; ++tick) {
        xScrollRepeat();
        values.push_back(bar->xValue());
    }
    // Each tick moves one page of 10. At 60 the thumb covers 121 to 134, still short of the
    // pointer at 150; at 70 it covers 141 to 154, so the remaining ticks change nothing.
    EXPECT_EQ(values, (std::vector<int32_t>{10, 20, 30, 40, 50, 60, 70, 70, 70, 70, 70, 70}));
    EXPECT_TRUE(xScrollRelease(px, 105));
    EXPECT_FALSE(xScrollRepeat());
    auto events = drain();
    ASSERT_EQ(events.size(), 7u); // an unlinked bar posts each change
    events[0].stamp = 0;
    EXPECT_EQ(events[0], xcEvent::make(xk_EVENT_SCROLL, 5, 10, -1, -1, -1, -1));
    // The bar already stands at 70, so this neither moves it nor posts an event.
    bar->xScrollTo(70);
    EXPECT_TRUE(drain().empty());
}

TEST_F(ListTest, ThumbDragFollowsThePointer) {
    open(Stream{}.add(scrollBar(11, 5, 0, 100, 216, 16, 0, 100)));
    auto* bar = find<xcScrollBar>(5);
    bar->xDraw();
    ASSERT_TRUE(xScrollPress(5, 105)); // on the thumb at value 0
    EXPECT_EQ(bar->xPressedPart(), xcScrollBar::kThumb);
    EXPECT_TRUE(xScrollRepeat()); // a held thumb ends the tick
    xScrollDrag(5 + 100, 105);
    // The thumb can travel 214 - 14 = 200 pixels over a range of 100, so dragging it 100 pixels
    // gives 50. The far drag below stops at the maximum.
    EXPECT_EQ(bar->xValue(), 50);
    xScrollDrag(5000, 105);
    EXPECT_EQ(bar->xValue(), 100);
    xScrollRelease(0, 0);
    EXPECT_EQ(bar->xPressedPart(), 0);
}

TEST_F(ListTest, KeysGoToTheFirstBarThatTakesThem) {
    Stream s;
    // The last two arguments choose the keys a bar takes: arrow keys for the vertical bar, paging
    // keys for the horizontal one. End therefore passes over the vertical bar although it comes
    // first, and Down goes to it.
    s.add(scrollBar(12, 1, 0, 0, 16, 200, 0, 50, 1, 0)).add(scrollBar(11, 2, 100, 0, 200, 16, 0, 30, 0, 1));
    open(s);
    auto* vertical = find<xcScrollBar>(1);
    auto* horizontal = find<xcScrollBar>(2);
    xKeyInput(xk_KEY_END);
    EXPECT_EQ(horizontal->xValue(), 30);
    xKeyInput(xk_KEY_DOWN);
    EXPECT_EQ(vertical->xValue(), 1);
    xKeyInput(xk_KEY_PAGEUP);
    EXPECT_EQ(horizontal->xValue(), 20); // the page step a bar starts with
    drain();
    xKeyInput(xk_KEY_LEFT); // no horizontal bar with arrow keys
    auto events = drain();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].kind, xk_EVENT_KEY);
    EXPECT_EQ(events[0].code, xk_KEY_LEFT);
}

TEST_F(ListTest, LabelRectanglesTextAndColours) {
    Stream s;
    s.add(label(1, 100, 50, 2, 1, "abcdefghijklmnopqrstuvwxyz0123456789abcd"))   // 40 characters: 240 px
        .add(label(2, 100, 80, 1, 2, "1234567"))                                  // 42 px
        .add(label(3, 100, 110, 0, 9, "x"))
        .add(dynamicLabel(4, 300, 200, 0));
    open(s);
    auto* right = find<xcTextLabel>(1);
    // 40 characters of 6 pixels make 240, and the text ends just before x 100. The left edge
    // becomes -140 and is not cut off at the screen's edge.
    EXPECT_EQ(right->xLeft(), 100 - 240);
    EXPECT_EQ(right->xRight(), 99);
    EXPECT_EQ(right->xTop(), 49);
    EXPECT_EQ(right->xBottom(), 58);
    EXPECT_EQ(right->xEffect(), 2);
    auto* centred = find<xcTextLabel>(2);
    // 42 pixels centred on 100 reach 21 to each side, and the rectangle is one pixel wider at both
    // ends.
    EXPECT_EQ(centred->xLeft(), 100 - 21 - 1);
    EXPECT_EQ(centred->xRight(), 100 + 21 + 1);
    EXPECT_EQ(centred->xEffect(), 1);
    EXPECT_EQ(find<xcTextLabel>(3)->xEffect(), 0); // codes outside 0..3 draw plain
    centred->xSetColours(12, -1, 7);
    EXPECT_EQ(centred->xColour(), 12);
    // The -1 is not stored as a colour: this shadow reads 82, while 12 and 7 are taken as given.
    EXPECT_EQ(centred->xShadow1(), 82);
    EXPECT_EQ(centred->xShadow2(), 7);

    auto* dynamic = find<xcDynamicLabel>(4);
    EXPECT_EQ(dynamic->xWidth(), 0);
    EXPECT_NE(dynamic->xSetText("Turn 3"), 0);
    stack.xDrawDirty();
    EXPECT_EQ(pixel(300, 201), 81);
    // The result tells whether the text changed. Setting the same text again returns 0 and leaves
    // the label unmarked, so it is not redrawn.
    EXPECT_EQ(dynamic->xSetText("Turn 3"), 0);
    EXPECT_FALSE(dynamic->xNeedsRedraw());
    dynamic->xSetText("");
    stack.xDrawDirty();
    EXPECT_EQ(pixel(300, 201), 10); // erased with the backdrop
    EXPECT_EQ(dynamic->xWidth(), 0);
    // Long texts are cut to 63 characters.
    dynamic->xSetText(std::string(100, 'q').c_str());
    EXPECT_EQ(std::string(dynamic->xText()).size(), 63u);
}

TEST_F(ListTest, PicturesTakeTheirCutsSizeAndSpecialCutsGoToTheScreen) {
    makeBitmap(3, 64, 64, [](int32_t x, int32_t) { return static_cast<uint8_t>(x < 32 ? 11 : 140); }, 1);
    // The cut begins at bitmap column 16 and is 32 wide, so its first 16 columns have colour 11
    // and the rest 140. Colour 11 is left out when drawn: screen x 100 shows the backdrop, and x
    // 120, bitmap column 36, shows 140.
    cuts.xAdd(xcCut{21, 16, 0, 32, 10, 1, 0, 3});
    cuts.xAdd(xcCut{22, 0, 0, 12, 8, 0, 1, 0});
    open(Stream{}.add(picture(55, 20, 20, 22)).add(picture(56, 100, 20, 21)).add(picture(57, 200, 20, 99)));
    EXPECT_EQ(find<xcPicture>(56)->xWidth(), 32);
    // No cut 99 was added, so the picture falls back to cut 0 and has no width.
    EXPECT_EQ(find<xcPicture>(57)->xCutId(), 0);
    EXPECT_EQ(find<xcPicture>(57)->xWidth(), 0);
    EXPECT_EQ(pixel(100, 20), 10);  // keyed half: the backdrop
    EXPECT_EQ(pixel(120, 20), 140); // solid half
    cels().clear();
    find<xcPicture>(55)->xDraw();
    ASSERT_EQ(cels().size(), 1u);
    // For a special cut the callback's last argument is the cut id, 22, where a picture list
    // passes the row index.
    EXPECT_EQ(cels()[0], (std::array<int32_t, 4>{55, 20, 20, 22}));
}

TEST_F(ListTest, MalformedRecordsLoadClean) {
    Rec noTerminator = label(1, 10, 10, 0, 0, "");
    // Overwrites the text up to the end of the record, so no zero ends it. The loader has to stop
    // by length, and 63 characters are kept.
    std::fill(noTerminator.bytes.begin() + 4 + 40, noTerminator.bytes.end(), 'z');
    Stream s;
    s.add(textList(2, 10, 100, 100, 60, 0, 3, 0))           // row height 0
        .add(scrollBar(11, 3, 10, 200, 200, 16, 5, 5))      // maximum = minimum
        .add(scrollBar(12, 4, 300, 0, 16, 200, 9, -9))      // reversed
        .add(entry(5, 10, 300, 600, 20, 1, 200))            // maxLength 200
        .add(noTerminator)
        .add(drawnButton(6, 10, 400, 60, 20, 0, 1, std::string(16, 'L')));
    Rec raw = drawnButton(7, 10, 430, 60, 20, 0, 1, "");
    // These 80 bytes hold the help title and the help text, 16 and 64 bytes with their
    // terminators. Without zeros they must still load as two strings, of 15 and 63 characters.
    std::fill(raw.bytes.begin() + 4 + 28, raw.bytes.begin() + 4 + 108, 'h'); // help without zeros
    s.add(raw);
    open(s);
    auto* list = find<xcTextList>(2);
    // Row height 0 is loaded as 1, so the presses below meet rows one pixel high.
    EXPECT_EQ(list->xRowHeight(), 1);
    fill(*list, 3);
    EXPECT_TRUE(xListPress(20, 100, false, false)); // the frame line: no row, no crash
    EXPECT_TRUE(xListPress(20, 102, false, false));
    auto* flat = find<xcScrollBar>(3);
    EXPECT_EQ(flat->xMinimum(), 5);
    // Equal limits are widened by one, 5..5 to 5..6, and reversed ones are swapped, 9..-9 to
    // -9..9, so both bars can be drawn with a range that is not empty.
    EXPECT_EQ(flat->xMaximum(), 6);
    auto* reversed = find<xcScrollBar>(4);
    EXPECT_EQ(reversed->xMinimum(), -9);
    EXPECT_EQ(reversed->xMaximum(), 9);
    flat->xDraw();
    reversed->xDraw();
    auto* field = find<xcEntryField>(5);
    EXPECT_EQ(field->xMaxLength(), 79);
    field->xBeginEdit();
    for (int i = 0; i < 100; ++i) xKeyInput('7');
    // 79 characters of 6 pixels take 474 of the field's 600, so it is the length limit and not the
    // width that stops the typing.
    EXPECT_EQ(std::string(field->xText()).size(), 79u);
    EXPECT_EQ(std::string(find<xcTextLabel>(1)->xText()).size(), 63u);
    EXPECT_EQ(std::string(find<xcControl>(7)->xHelpText()).size(), 63u);
    EXPECT_EQ(std::string(find<xcControl>(7)->xHelpTitle()).size(), 15u);
    stack.xMarkAll();
    for (int32_t id = 6; id <= 7; ++id) find<xcControl>(id)->xSetState(0);
    stack.xDrawDirty();
}

} // namespace
} // namespace screentest
