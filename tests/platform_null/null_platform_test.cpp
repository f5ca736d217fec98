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
    screen.pixels()[479 * 640 + 639] = 42;
    EXPECT_EQ(screen.pixelAt(639, 479), 42);
    EXPECT_EQ(screen.pixelAt(640, 0), 0); // outside reads nothing, never past the buffer

    screen.markDirty(Rect{-50, -50, 10, 20});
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
    screen.setPalette(254, 4, colours);
    EXPECT_EQ(screen.paletteEntry(254).red, 1);
    EXPECT_EQ(screen.paletteEntry(255).blue, 6);
    screen.setPalette(-2, 3, colours);
    EXPECT_EQ(screen.paletteEntry(0).green, 8);
}

class NullEvents : public ::testing::Test {
protected:
    VirtualClock clock{1000};
    NullEventSource events{clock};
};

TEST_F(NullEvents, ScriptedMessagesArriveInOrderAtTheirTime) {
    events.pushAt(1500, WindowMessage::keyMessage(MessageKind::KeyDown, 2));
    events.pushAt(1200, WindowMessage::keyMessage(MessageKind::KeyDown, 1));
    events.pushAt(1500, WindowMessage::keyMessage(MessageKind::KeyUp, 2));
    WindowMessage m;
    EXPECT_FALSE(events.nextMessage(m, 0));
    EXPECT_FALSE(events.nextMessage(m, 100)); // waits 100 virtual ms, still too early
    EXPECT_EQ(clock.nowMs64(), 1100u);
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
    clock.advanceMs(1000); // the program was busy for ten periods
    ASSERT_TRUE(events.nextMessage(m, 0));
    EXPECT_EQ(m.kind, MessageKind::Timer);
    EXPECT_FALSE(events.nextMessage(m, 0)); // one tick, not ten
    events.stopTimer(1);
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

    events.wake();
    EXPECT_TRUE(events.hasMessage());
    ASSERT_TRUE(events.nextMessage(m, 0));
    EXPECT_EQ(m.kind, MessageKind::Wake);
}

TEST(NullMessageBoxes, KeepsWhatWasShown) {
    NullMessageBoxes boxes;
    boxes.setEcho(false);
    boxes.show("Message...", "text");
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.shown()[0].caption, "Message...");
    EXPECT_EQ(boxes.shown()[0].text, "text");
}

} // namespace
