/*
 * Checks the null screen, event source and message boxes, which need no display and let a test
 * read back what they were given. In the screen tests, pixels and palette entries are set, areas
 * are marked dirty, and present() is judged by its count and the rectangle it last showed. The
 * event tests share a virtual clock that the source itself moves forward when asked to wait, so
 * order and timing are checked without real time passing. Each test builds its own objects, so
 * none depends on what another left behind.
 */
#include "platform/null/nullPlatform.h"

#include <gtest/gtest.h>

using namespace vorn::platform;
using vorn::os::VirtualClock;

namespace {

TEST(NullPresenter, FramebufferIsReadableAndHostileAreasAreCut) {
    NullPresenter screen;
    EXPECT_FALSE(screen.open(0, 480));
    EXPECT_FALSE(screen.open(640, 100000));
    EXPECT_FALSE(screen.isOpen());
    ASSERT_TRUE(screen.open(640, 480));
    ASSERT_EQ(screen.pitch(), 640);
    // The last byte of the buffer: with a pitch of 640, row 479 and column 639 are its far corner.
    screen.pixels()[479 * 640 + 639] = 42;
    EXPECT_EQ(screen.pixelAt(639, 479), 42);
    EXPECT_EQ(screen.pixelAt(640, 0), 0); // outside reads nothing, never past the buffer

    screen.markDirty(Rect{-50, -50, 10, 20});
    // The two areas are cut to {0, 0, 10, 20} and {600, 470, 640, 480}. One present() shows the
    // rectangle around both, which is the whole screen.
    screen.markDirty(Rect{600, 470, 9000, 9000});
    screen.present();
    EXPECT_EQ(screen.presentCount(), 1);
    Rect shown = screen.lastPresented();
    EXPECT_EQ(shown.left, 0);
    EXPECT_EQ(shown.top, 0);
    EXPECT_EQ(shown.right, 640);
    EXPECT_EQ(shown.bottom, 480);
    screen.present(); // nothing new: nothing presented
    EXPECT_EQ(screen.presentCount(), 1);
}

TEST(NullPresenter, PaletteIgnoresEntriesOutsideTheTable) {
    NullPresenter screen;
    ASSERT_TRUE(screen.open(8, 8));
    PaletteColour colours[4] = {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}, {10, 11, 12}};
    // Entries 254 and 255 take the first two colours; the other two would land on 256 and 257 and
    // are dropped.
    screen.setPalette(254, 4, colours);
    EXPECT_EQ(screen.paletteEntry(254).red, 1);
    EXPECT_EQ(screen.paletteEntry(255).blue, 6);
    // The colours stay tied to their entries when the front is cut: -2 and -1 are skipped, so
    // entry 0 gets the third colour, {7, 8, 9}.
    screen.setPalette(-2, 3, colours);
    EXPECT_EQ(screen.paletteEntry(0).green, 8);
}

// A new colour is shown again only where the screen uses it: cycling entries no pixel shows,
// or setting a palette again unchanged, presents nothing.
TEST(NullPresenter, PaletteChangesArePresentedOnlyWhereTheScreenUsesThem) {
    NullPresenter screen;
    ASSERT_TRUE(screen.open(64, 48));
    screen.markDirty(Rect{0, 0, 64, 48});
    screen.present();
    const PaletteColour cycled[5] = {{10, 0, 0}, {20, 0, 0}, {30, 0, 0}, {40, 0, 0}, {50, 0, 0}};
    struct Step {
        const char* what;
        int32_t x1, y1, x2, y2; // two pixels given a cycled colour first; -1: none
        int32_t first, count;   // the entries set then, from the cycled colours turned `turn` places
        int32_t turn;
        bool presented;
        Rect shown;
    };
    // Steps build on each other, as pixels and palette carry over. Pixels (10, 20) and (30, 5)
    // give {10, 5, 31, 21}, since right and bottom lie one past the last pixel; the later corner
    // pixel (63, 47) stretches that to {10, 5, 64, 48}.
    const Step steps[] = {
        {"cycled colours nobody shows", -1, -1, -1, -1, 235, 5, 1, false, {}},
        {"the same colours again", -1, -1, -1, -1, 235, 5, 1, false, {}},
        {"two pixels of the run", 10, 20, 30, 5, 236, 2, 3, true, {10, 5, 31, 21}},
        {"one pixel in a corner", 63, 47, -1, -1, 235, 5, 4, true, {10, 5, 64, 48}},
        {"an entry the whole screen uses", -1, -1, -1, -1, 0, 1, 0, true, {0, 0, 64, 48}},
        {"many entries at once (a fade)", -1, -1, -1, -1, 230, 16, 0, true, {10, 5, 64, 48}},
    };
    int presents = screen.presentCount();
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        // The pixels were drawn and shown before the colours change.
        if (step.x1 >= 0) screen.pixels()[step.y1 * 64 + step.x1] = 236;
        if (step.x2 >= 0) screen.pixels()[step.y2 * 64 + step.x2] = 237;
        screen.markDirty(Rect{0, 0, 64, 48});
        screen.present();
        // Counted after the full present above, so the difference below comes from the palette
        // change alone.
        presents = screen.presentCount();
        PaletteColour colours[16];
        for (int32_t i = 0; i < step.count; ++i)
            colours[i] = step.first == 0 ? PaletteColour{1, 2, 3} : cycled[(i + step.turn) % 5];
        screen.setPalette(step.first, step.count, colours);
        screen.present();
        EXPECT_EQ(screen.presentCount() - presents, step.presented ? 1 : 0);
        if (!step.presented) continue;
        const Rect shown = screen.lastPresented();
        EXPECT_EQ(shown.left, step.shown.left);
        EXPECT_EQ(shown.top, step.shown.top);
        EXPECT_EQ(shown.right, step.shown.right);
        EXPECT_EQ(shown.bottom, step.shown.bottom);
    }
}

class NullEvents : public ::testing::Test {
protected:
    // Must stand before `events`, which is built from it: members are constructed in the order
    // they are declared.
    VirtualClock clock{1000};
    NullEventSource events{clock};
};

// Times are absolute on the clock, which starts at 1000. The key pushed second comes first because
// it is due at 1200, and the two messages due at 1500 keep the order they were pushed in.
TEST_F(NullEvents, ScriptedMessagesArriveInOrderAtTheirTime) {
    events.pushAt(1500, WindowMessage::keyMessage(MessageKind::KeyDown, 2));
    events.pushAt(1200, WindowMessage::keyMessage(MessageKind::KeyDown, 1));
    events.pushAt(1500, WindowMessage::keyMessage(MessageKind::KeyUp, 2));
    WindowMessage m;
    EXPECT_FALSE(events.nextMessage(m, 0));
    EXPECT_FALSE(events.nextMessage(m, 100)); // waits 100 virtual ms, still too early
    EXPECT_EQ(clock.nowMs64(), 1100u);
    // A wait of -1 has no limit, so the clock jumps from 1100 straight to the next due time, 1200.
    ASSERT_TRUE(events.nextMessage(m, -1));
    EXPECT_EQ(m.key, 1u);
    EXPECT_EQ(clock.nowMs64(), 1200u);
    ASSERT_TRUE(events.nextMessage(m, -1));
    EXPECT_EQ(m.kind, MessageKind::KeyDown);
    ASSERT_TRUE(events.nextMessage(m, -1));
    EXPECT_EQ(m.kind, MessageKind::KeyUp);
    EXPECT_FALSE(events.nextMessage(m, -1)); // nothing can come any more: no hang
}

TEST_F(NullEvents, TimerTicksDoNotBurstAfterABusySpell) {
    events.startTimer(1, 100);
    WindowMessage m;
    ASSERT_TRUE(events.nextMessage(m, 1000));
    EXPECT_EQ(m.kind, MessageKind::Timer);
    EXPECT_EQ(m.code, 1);
    EXPECT_EQ(clock.nowMs64(), 1100u);
    // Takes the clock from 1100 to 2100, past the ticks due at 1200, 1300 and so on.
    clock.advanceMs(1000); // the program was busy for ten periods
    ASSERT_TRUE(events.nextMessage(m, 0));
    EXPECT_EQ(m.kind, MessageKind::Timer);
    EXPECT_FALSE(events.nextMessage(m, 0)); // one tick, not ten
    events.stopTimer(1);
    // Five periods would fit into this wait, so a timer still running would show.
    EXPECT_FALSE(events.nextMessage(m, 500));
}

TEST_F(NullEvents, QuitComesAfterWhatWasQueuedAndWakeEndsAWait) {
    events.push(WindowMessage::mouse(MessageKind::MouseMove, 30, 40, 0));
    events.postQuit(3);
    WindowMessage m;
    ASSERT_TRUE(events.nextMessage(m, 0));
    EXPECT_EQ(m.kind, MessageKind::MouseMove);
    int32_t x = 0, y = 0;
    events.pointerPosition(x, y);
    EXPECT_EQ(x, 30);
    EXPECT_EQ(y, 40);
    ASSERT_TRUE(events.nextMessage(m, 0));
    EXPECT_EQ(m.kind, MessageKind::Quit);
    EXPECT_EQ(m.code, 3);

    // A wake is still delivered after the quit message has been taken, so quitting doesn't close
    // the queue.
    events.wake();
    EXPECT_TRUE(events.hasMessage());
    ASSERT_TRUE(events.nextMessage(m, 0));
    EXPECT_EQ(m.kind, MessageKind::Wake);
}

TEST(NullMessageBoxes, KeepsWhatWasShown) {
    NullMessageBoxes boxes;
    boxes.setEcho(false);
    boxes.show("Message...", "text");
    // An ASSERT, because reading shown()[0] from an empty list would be undefined.
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.shown()[0].caption, "Message...");
    EXPECT_EQ(boxes.shown()[0].text, "text");
}

} // namespace
