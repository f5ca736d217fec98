// Buttons, check boxes, radio buttons and entry fields read from element records and driven
// through the input state; golden hashes of every control kind in states 0 to 3.
#include "tests/screens_engine/screenFixture.h"

#include "engine/controls/xcButton.h"
#include "engine/controls/xcCheckBox.h"
#include "engine/controls/xcEntryField.h"
#include "engine/controls/xcLabel.h"
#include "engine/controls/xcListBox.h"
#include "engine/controls/xcScrollBar.h"

#include <cstdlib>
#include <sstream>

namespace screentest {
namespace {

// Drives buttons, check boxes, radio buttons and entry fields from element records: open() puts
// the records into stream 1, writes the resource file and opens the screen, and the test then acts
// through input, xKeyInput or xSetState. Results are read from the event queue, from pixels and
// from the controls' getters. Draining the queue before an action drops the events of the setup,
// so that what follows can be counted exactly. The golden test draws its controls in four states
// and compares hashes of their rectangles.
class ControlTest : public ScreenTest {
protected:
    void open(const Stream& s) {
        screenEntry(1, 1);
        streams[1] = s;
        writeRes();
        ASSERT_EQ(stack.xOpenScreen(1, nullptr, nullptr, nullptr, nullptr, nullptr), 0);
        drain();
    }
    void click(int32_t x, int32_t y) {
        input.xLButtonDown(x, y, 1);
        input.xLButtonUp(x, y, 0);
    }
    // Empties the queue as it reads, so a second call reports only events posted since the first.
    std::vector<int32_t> kinds() {
        std::vector<int32_t> out;
        for (const xcEvent& e : drain()) out.push_back(e.kind);
        return out;
    }
};

TEST_F(ControlTest, BitmapButtonRowsByStateAndTheDefaultLook) {
    // Row r of the bitmap is filled with colour 100 + r / 20.
    makeBitmap(3, 40, 200, [](int32_t, int32_t y) { return static_cast<uint8_t>(100 + y / 20); });
    Stream s;
    s.add(bitmapButton(1, 10, 10, 40, 20, 3, 0, 40)).add(bitmapButton(2, 100, 10, 40, 20, 3, 0, 40, 1));
    open(s);
    auto* plain = find<xcBitmapButton>(1);
    auto* def = find<xcBitmapButton>(2);
    ASSERT_TRUE(plain && def);
    EXPECT_EQ(plain->xGetState(), -1);
    EXPECT_EQ(pixel(15, 15), 10); // only the backdrop until the screen gives it a state
    struct Case {
        xcBitmapButton* button;
        int32_t state, x;
        uint8_t colour;
    };
    // The button's source starts at bitmap row 40, which is band 2, so state s shows band 2 + s:
    // colour 102 for state 0, 104 for 2 and 105 for 3. The default button borrows the band of
    // state 2 while in state 0, hence 104, but pressed it shows the usual 103.
    for (const Case& c : {Case{plain, 0, 10, 102}, Case{plain, 2, 10, 104}, Case{plain, 3, 10, 105},
                          Case{def, 0, 100, 104}, Case{def, 1, 100, 103}}) {
        c.button->xSetState(c.state);
        stack.xDrawDirty();
        EXPECT_EQ(pixel(c.x + 5, 15), c.colour) << c.x << " state " << c.state;
    }
}

TEST_F(ControlTest, SetStatePostsOnlyForChangesToNormalOrPressed) {
    open(Stream{}.add(drawnButton(7, 10, 10, 60, 20, 0, 1, "Go")));
    auto* b = find<xcDrawnButton>(7);
    b->xSetState(1);
    b->xSetState(0);
    b->xSetState(0);
    b->xSetState(2);
    // Four calls, two events: 1 posts pressed and the first 0 posts normal, while the repeated 0
    // is no change and 2 posts nothing.
    EXPECT_EQ(kinds(), (std::vector<int32_t>{xk_EVENT_CONTROL_PRESSED, xk_EVENT_CONTROL_NORMAL}));
    b->xHide();
    EXPECT_FALSE(b->xIsShown());
    b->xSetState(2); // the same state, but hidden: shown again and marked
    EXPECT_TRUE(b->xIsShown());
    EXPECT_TRUE(b->xNeedsRedraw());
    char title[16], text[64];
    b->xGetHelp(title, text);
    EXPECT_STREQ(title, "Help");
    EXPECT_STREQ(text, "Drawn help");
}

TEST_F(ControlTest, AControlHiddenWhileHeldStaysHidden) {
    open(Stream{}.add(drawnButton(7, 10, 10, 60, 20, 0, 1, "Go")));
    auto* b = find<xcDrawnButton>(7);
    b->xSetState(0);
    stack.xDrawDirty();
    input.xLButtonDown(20, 15, 1);
    EXPECT_EQ(b->xGetState(), 1);
    b->xHide();
    // Taken after xHide but before the release, this is the area without the button. The release
    // and the redraw below must leave it as it is.
    const std::string hidden = region(10, 10, 60, 20);
    input.xLButtonUp(20, 15, 0);
    EXPECT_FALSE(b->xIsShown());
    stack.xDrawDirty();
    EXPECT_EQ(region(10, 10, 60, 20), hidden);
}

TEST_F(ControlTest, DisabledDefaultDrawnButtonHasNoOutline) {
    open(Stream{}.add(drawnButton(7, 10, 10, 60, 20, 1, 0, "")));
    auto* b = find<xcDrawnButton>(7);
    b->xSetState(0);
    stack.xDrawDirty();
    // In state 0 the corner still has the backdrop's value 10, so nothing was drawn over it.
    EXPECT_EQ(pixel(10, 10), 10);
    b->xSetState(2);
    stack.xDrawDirty();
    EXPECT_EQ(pixel(10, 10), 32); // the dark outline instead
}

TEST_F(ControlTest, CheckBoxAndRadioGroupThroughTheInputState) {
    Stream s;
    s.add(checkBox(1, 10, 10, 100, 16, 1, "Sound"))
        .add(radio(2, 10, 40, 100, 16, 7, 1, "One"))
        .add(radio(3, 10, 60, 100, 16, 7, 1, "Two"))
        .add(radio(4, 10, 80, 100, 16, 8, 1, "Other group"));
    open(s);
    for (int32_t id = 1; id <= 4; ++id) find<xcControl>(id)->xSetState(0);
    // Radio 4 is in group 8, while 2 and 3 share group 7. It is switched on beforehand to show
    // that clicks in group 7 leave it alone.
    find<xcRadioButton>(4)->xSetOn(1);
    drain();
    auto* box = find<xcCheckBox>(1);
    // Pressed, the unchecked box previews the mark it gets on release.
    input.xLButtonDown(12, 12, 1);
    stack.xDrawDirty();
    EXPECT_EQ(pixel(11, 11), 10);
    input.xLButtonUp(12, 12, 0);
    EXPECT_TRUE(box->xIsChecked());
    auto events = drain();
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.back().kind, xk_EVENT_CHECK);
    EXPECT_EQ(events.back().flags, 1);

    click(12, 42);
    EXPECT_TRUE(find<xcRadioButton>(2)->xIsOn());
    click(12, 62);
    EXPECT_FALSE(find<xcRadioButton>(2)->xIsOn());
    EXPECT_TRUE(find<xcRadioButton>(3)->xIsOn());
    EXPECT_TRUE(find<xcRadioButton>(4)->xIsOn()); // another group
    drain();
    click(12, 62); // already on: no event 18
    for (const xcEvent& e : drain()) EXPECT_NE(e.kind, xk_EVENT_RADIO);
}

TEST_F(ControlTest, EntryLimitsNumericClampAndBackspace) {
    Stream s;
    s.add(entry(1, 10, 10, 300, 20, 1, 8))                   // text, 8 characters
        .add(entry(2, 10, 40, 50, 20, 2, 40))                // narrow: 35 pixels of text
        .add(entry(3, 10, 70, 200, 20, 3, 10, 1, 1, 99))     // numeric 1..99
        .add(entry(4, 10, 100, 200, 20, 4, 20, 1, -5, 5));   // numeric, saturating parse
    open(s);
    for (int32_t id = 1; id <= 4; ++id) find<xcControl>(id)->xSetState(0);
    drain();
    auto* text = find<xcEntryField>(1);
    text->xBeginEdit();
    for (char c : std::string("abcdefghi")) xKeyInput(c);
    EXPECT_STREQ(text->xText(), "abcdefgh");
    auto events = drain();
    // Eight characters fit and post one event each; the refused ninth is passed on as a key event,
    // which makes nine.
    ASSERT_EQ(events.size(), 9u);
    EXPECT_EQ(events.back().kind, xk_EVENT_KEY); // the ninth went on
    EXPECT_EQ(events.back().code, 'i');

    auto* narrow = find<xcEntryField>(2);
    narrow->xBeginEdit();
    // One field is edited at a time: beginning here has ended the edit in the first field.
    EXPECT_FALSE(text->xIsEditing());
    for (char c : std::string("1234567")) xKeyInput(c);
    EXPECT_STREQ(narrow->xText(), "12345"); // 6 x 5 = 30 <= 35 < 36
    drain();

    auto* number = find<xcEntryField>(3);
    number->xBeginEdit();
    struct Step {
        int32_t key;
        const char* text;
        int32_t posted;
    };
    // The value posted is clamped to 1..99, but the text is left as typed; posted -1 marks a key
    // the field refuses. So "0" posts 1, 'x' goes on as a key event, backspace (8) leaves empty
    // text that also posts 1, "15" posts 15, and "150" stays in the field while 99 is posted.
    for (const Step& st : {Step{'0', "0", 1}, Step{'x', "0", -1}, Step{8, "", 1}, Step{'1', "1", 1},
                           Step{'5', "15", 15}, Step{'0', "150", 99}}) {
        xKeyInput(st.key);
        EXPECT_STREQ(number->xText(), st.text);
        events = drain();
        ASSERT_EQ(events.size(), 1u);
        if (st.posted < 0) {
            EXPECT_EQ(events[0].kind, xk_EVENT_KEY);
        } else {
            EXPECT_EQ(events[0].kind, xk_EVENT_ENTRY_CHANGED);
            EXPECT_EQ(events[0].flags, st.posted) << st.text;
        }
    }
    auto* big = find<xcEntryField>(4);
    // Twenty nines are more than 64 bits can hold. The parse has to stop at its limit instead of
    // wrapping round, so that the clamp to -5..5 gives 5 here and -5 for the negative text.
    big->xSetText("99999999999999999999");
    EXPECT_EQ(big->xNumericValue(), 5);
    big->xSetText("-99999999999999999999");
    EXPECT_EQ(big->xNumericValue(), -5);

    // Backspace on an empty field is not taken: event 5 with code 8.
    text->xSetText("");
    text->xBeginEdit();
    drain();
    xKeyInput(8);
    events = drain();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].kind, xk_EVENT_KEY);
    EXPECT_EQ(events[0].code, 8);
    // 27 is Escape: it ends the edit and gives up the focus as well.
    xKeyInput(27);
    EXPECT_FALSE(text->xIsEditing());
    EXPECT_EQ(input.xGetFocus(), nullptr);
}

TEST_F(ControlTest, TabOrderWrapsAndOneFieldDoesNothing) {
    // The tab numbers 9, 3 and 5 differ from the order of the records on purpose. Starting at 3,
    // Tab (key 9) goes to 5, then to 9, then wraps to 3, so the numbers decide and not the ids.
    open(Stream{}.add(entry(1, 10, 10, 100, 20, 9, 10)).add(entry(2, 10, 40, 100, 20, 3, 10)).add(entry(3, 10, 70, 100, 20, 5, 10)));
    auto* f9 = find<xcEntryField>(1);
    auto* f3 = find<xcEntryField>(2);
    auto* f5 = find<xcEntryField>(3);
    f3->xBeginEdit();
    xKeyInput(9);
    EXPECT_TRUE(f5->xIsEditing());
    xKeyInput(9);
    EXPECT_TRUE(f9->xIsEditing());
    xKeyInput(9);
    EXPECT_TRUE(f3->xIsEditing());
    EXPECT_FALSE(f9->xIsEditing());

    // Stream 1 is about to be replaced by a screen with a single field, so the first screen is
    // closed. Tab then finds no other field and the edit goes on.
    stack.xCloseScreen();
    open(Stream{}.add(entry(1, 10, 10, 100, 20, 9, 10)));
    auto* only = find<xcEntryField>(1);
    only->xBeginEdit();
    xKeyInput(9);
    EXPECT_TRUE(only->xIsEditing());
}

TEST_F(ControlTest, CaretBlinksInItsTwoColours) {
    open(Stream{}.add(entry(1, 10, 10, 100, 20, 1, 10)));
    auto* f = find<xcEntryField>(1);
    f->xSetState(0);
    f->xSetText("ab");
    f->xBeginEdit();
    // The field's left edge is 10, the text begins 6 pixels further in, and "ab" takes two
    // characters of 6 pixels, so the caret stands at 28.
    const int32_t caretX = 10 + 6 + 12;
    EXPECT_EQ(pixel(caretX, 13), 56);
    f->xBlink(true);
    f->xBlink(true);
    EXPECT_EQ(pixel(caretX, 13), 57);
    f->xEndEdit();
    EXPECT_EQ(pixel(caretX, 13), 53); // the fill colour again
}

// FNV-1a of a screen region.
uint64_t hashRegion(const std::string& px) {
    uint64_t h = 1469598103934665603ull;
    for (char c : px) {
        // The cast matters for pixel values from 128 up: where char is signed they would be
        // negative, and widening would set the upper bits of the operand.
        h ^= static_cast<uint8_t>(c);
        h *= 1099511628211ull;
    }
    return h;
}

TEST_F(ControlTest, RenderedStatesMatchTheGoldenHashes) {
    // The (x + y) % 3 term gives each band a diagonal pattern, so a copy shifted by one pixel
    // changes the hash too, not just a copy from the wrong band.
    makeBitmap(3, 40, 200, [](int32_t x, int32_t y) { return static_cast<uint8_t>(100 + y / 20 + (x + y) % 3); });
    makeBitmap(4, 16, 128, [](int32_t x, int32_t y) { return static_cast<uint8_t>(120 + y / 16 + (x == y % 16)); });
    Stream s;
    s.add(bitmapButton(1, 10, 10, 40, 20, 3, 0, 0))
        .add(labelButton(2, 60, 10, 40, 20, 3, 1, "Lbl"))
        .add(drawnButton(3, 110, 10, 80, 24, 0, 1, "Drawn"))
        .add(checkBox(4, 200, 10, 80, 16, 1, "Chk"))
        .add(checkBox(5, 200, 40, 80, 16, 1, "Flat", 0))
        .add(radio(6, 300, 10, 80, 20, 1, 1, "Rad"))
        .add(radio(7, 300, 40, 80, 20, 2, 1, "Flat", 0))
        .add(entry(8, 400, 10, 100, 20, 1, 10));
    Rec bitmapBox = checkBox(9, 200, 70, 80, 16, 1, "Bmp");
    vorn::res::writeInt32(bitmapBox.bytes.data() + 4 + 112, 4); // frames from bitmap 4
    s.add(bitmapBox);
    open(s);
    find<xcEntryField>(8)->xSetText("Text");
    std::ostringstream got;
    for (int32_t id = 1; id <= 9; ++id) {
        auto* c = find<xcControl>(id);
        // Ids 4 to 7 get a second pass with checked 1, and the other five ids get one pass. With
        // four states per pass that is 4 x 8 + 5 x 4 = 52 lines, and the golden file expects them
        // in this order.
        for (int32_t checked = 0; checked <= (id >= 4 && id <= 7 ? 1 : 0); ++checked) {
            if (auto* box = dynamic_cast<xcCheckBox*>(c)) box->xSetChecked(checked);
            for (int32_t state = 0; state <= 3; ++state) {
                c->xSetState(state);
                c->xDraw();
                got << id << ' ' << checked << ' ' << state << ' ' << std::hex
                    << hashRegion(region(c->xLeft(), c->xTop(), c->xWidth(), c->xHeight())) << std::dec << '\n';
            }
        }
    }
    expectGolden("control_states.txt", got.str());
}

} // namespace
} // namespace screentest
