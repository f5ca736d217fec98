// The engine timer on a virtual clock: delays, the pumping waits, the tick and its
// callback slots.
#include "engine/input/xcTimer.h"
#include "engine/window/xcVorn.h"
#include "inputFixture.h"
#include "platform/null/nullPlatform.h"
#include "platform/os/clock.h"

#include <algorithm>

namespace inputtest {
namespace {

using vorn::platform::MessageKind;
using vorn::platform::WindowMessage;

// A headless engine whose window procedure does what the view does with the messages the
// waits meet: timer 1 is the engine tick, presses nobody takes become button events.
class TimerTest : public InputFixture {
protected:
    void SetUp() override {
        InputFixture::SetUp();
        screenStack().push_back(&screen);
        ASSERT_TRUE(platform.presenter().open(64, 48));
        vorn.xAttachPlatform(&platform);
        vorn.xSetMessageHandler([this](const WindowMessage& m) { handle(m); });
        xVorn = &vorn;
        xTimer = &timer;
        timer.xOpen();
        platform.events().startTimer(1, 100);
    }
    void TearDown() override {
        xTimer = nullptr;
        xVorn = nullptr;
        InputFixture::TearDown();
    }
    void handle(const WindowMessage& m) {
        switch (m.kind) {
        case MessageKind::Timer:
            if (m.code == timer.xGetTimerId()) timer.xTick();
            break;
        case MessageKind::LeftButtonDown: xPostEvent(xcEvent::make(xk_EVENT_LBUTTON, 1, 0, m.x, m.y, m.x, m.y)); break;
        case MessageKind::RightButtonDown: xPostEvent(xcEvent::make(xk_EVENT_RBUTTON, 1, 0, m.x, m.y, m.x, m.y)); break;
        case MessageKind::MouseMove: input.xMouseMove(m.x, m.y, m.mouseFlags); break;
        case MessageKind::Char: xKeyInput(static_cast<int32_t>(m.key)); break;
        default: break;
        }
    }
    uint64_t now() const { return clock.nowMs64(); }

    vorn::os::VirtualClock clock{1000};
    vorn::os::ScopedClock scoped{clock};
    vorn::platform::NullPlatform platform{clock};
    xcVorn vorn;
    xcTimer timer;
    FakeScreen screen{1};
};

TEST_F(TimerTest, DelayUnitsSetTheDeadline) {
    struct Row {
        int16_t n;
        int32_t unit;
        int32_t ms;
    };
    for (const Row& row : {Row{3, 1, 150}, Row{5, 3, 10}, Row{2, 0, 200}, Row{4, 2, 40}, Row{7, 4, 0}, Row{7, -1, 0},
                           Row{-1, 0, -100}}) {
        SCOPED_TRACE(::testing::Message() << row.n << " units of " << row.unit);
        timer.xSetDelay(row.n, row.unit);
        EXPECT_EQ(static_cast<int32_t>(timer.xGetDeadline() - clock.nowMs()), row.ms);
    }
}

TEST_F(TimerTest, WaitOfThreeFiftiesLastsOneHundredFiftyMilliseconds) {
    platform.presenter().markDirty(vorn::platform::Rect{0, 0, 8, 8}); // something was drawn
    const uint64_t start = now();
    timer.xWait(3, 1);
    EXPECT_GE(now() - start, 150u);
    EXPECT_LT(now() - start, 160u);
    // The waits pumped: the tick of timer 1 ran and what was drawn was presented.
    EXPECT_GT(platform.nullPresenter().presentCount(), 0);
    EXPECT_EQ(drain().size(), 1u); // the one tick event the ring keeps
}

TEST_F(TimerTest, WaitDelayWithoutADelayReturnsAtOnce) {
    const uint64_t start = now();
    timer.xWaitDelay(1);
    EXPECT_EQ(now(), start);
    EXPECT_FALSE(timer.xHasDelay());
}

TEST_F(TimerTest, DeadlinesSurviveTheThirtyTwoBitWrap) {
    vorn::os::VirtualClock late{0xFFFFFFFFull - 40};
    vorn::platform::NullPlatform latePlatform{late};
    vorn.xAttachPlatform(&latePlatform);
    const uint64_t start = late.nowMs64();
    timer.xWait(1, 0); // the deadline lies past the wrap
    EXPECT_GE(late.nowMs64() - start, 100u);
    EXPECT_LT(late.nowMs64() - start, 110u);
    vorn.xAttachPlatform(&platform);
}

std::vector<int> gFired;
int gTick = 0;
void recordA() { gFired.push_back(gTick); }
void recordB() { gFired.push_back(-gTick); }

TEST_F(TimerTest, PeriodicCallbacksRunEveryNthTickAndRestartWhenReinstalled) {
    gFired.clear();
    timer.xSetCallback(0, &recordA, 10);
    for (gTick = 1; gTick <= 25; ++gTick) timer.xTick();
    EXPECT_EQ(gFired, (std::vector<int>{10, 20}));

    gFired.clear();
    timer.xSetCallback(0, &recordA, 10);
    for (gTick = 1; gTick <= 5; ++gTick) timer.xTick();
    timer.xSetCallback(0, &recordA, 10); // reinstalled half way: counting starts again
    for (; gTick <= 20; ++gTick) timer.xTick();
    EXPECT_EQ(gFired, (std::vector<int>{15}));

    gFired.clear();
    timer.xSetCallback(0, nullptr, 10);
    timer.xSetCallback(3, &recordB, 0); // 0 and 1 run on every tick
    timer.xSetCallback(4, &recordA, 1); // no such slot
    timer.xSetCallback(-1, &recordA, 1);
    for (gTick = 1; gTick <= 3; ++gTick) timer.xTick();
    EXPECT_EQ(gFired, (std::vector<int>{-1, -2, -3}));
    timer.xSetCallback(3, nullptr, 0);
}

TEST_F(TimerTest, TickPostsOneWaitingTickEventWithThePointer) {
    xMouseX = 12;
    xMouseY = 34;
    timer.xTick();
    timer.xTick();
    const std::vector<xcEvent> got = drain();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0], (xcEvent{xk_EVENT_TICK, 0, 0, 12, 34, -1, -1, 1}));
    xMouseX = xMouseY = 0;
}

TEST_F(TimerTest, CallbacksRunFromTheTicksADelayMeets) {
    gFired.clear();
    timer.xSetCallback(1, &recordA, 1);
    gTick = 7;
    timer.xWait(10, 0); // one second: timer 1 ticks ten times
    EXPECT_EQ(gFired.size(), 10u);
    timer.xSetCallback(1, nullptr, 0);
}

TEST_F(TimerTest, LeftPressDuringWaitOrInputEndsItWithKindNineteen) {
    auto& script = platform.nullEvents();
    script.pushAt(1020, WindowMessage::mouse(MessageKind::MouseMove, 5, 6, 0));
    script.pushAt(1050, WindowMessage::mouse(MessageKind::LeftButtonDown, 7, 8, 1));
    const std::optional<xcEvent> got = timer.xWaitOrInput(10, 0);
    ASSERT_TRUE(got.has_value());
    EXPECT_EQ(got->kind, xk_EVENT_LBUTTON);
    EXPECT_EQ(got->code, 1);
    EXPECT_EQ(got->x, 7);
    EXPECT_GE(now(), 1050u);
    EXPECT_LT(now(), 1100u);
    // The move met on the way was consumed.
    EXPECT_TRUE(drain().empty());
}

TEST_F(TimerTest, KeysAndRightPressesEndTheWaitOtherEventsDoNot) {
    struct Row {
        WindowMessage message;
        int32_t kind;
    };
    uint64_t at = now();
    for (const Row& row : {Row{WindowMessage::keyMessage(MessageKind::Char, 'x'), xk_EVENT_KEY},
                           Row{WindowMessage::mouse(MessageKind::RightButtonDown, 1, 1, 2), xk_EVENT_RBUTTON}}) {
        at += 30;
        platform.nullEvents().pushAt(at, row.message);
        const std::optional<xcEvent> got = timer.xWaitOrInput(5, 0);
        ASSERT_TRUE(got.has_value());
        EXPECT_EQ(got->kind, row.kind);
    }
    // Ticks and moves alone let the wait run to its deadline.
    platform.nullEvents().pushAt(now() + 10, WindowMessage::mouse(MessageKind::MouseMove, 3, 3, 0));
    const uint64_t start = now();
    EXPECT_FALSE(timer.xWaitOrInput(3, 0).has_value());
    EXPECT_GE(now() - start, 300u);
}

TEST_F(TimerTest, WaitInputMakesOnePassWhenTheDeadlineHasPassed) {
    timer.xSetDelay(0, 0);
    platform.nullEvents().push(WindowMessage::keyMessage(MessageKind::Char, 'q'));
    const std::optional<xcEvent> got = timer.xWaitInput();
    ASSERT_TRUE(got.has_value());
    EXPECT_EQ(got->code, 'q');
    EXPECT_FALSE(timer.xWaitInput().has_value());
}

TEST_F(TimerTest, AQuitMetInsideAWaitEndsItAndStaysInForce) {
    platform.nullEvents().pushAt(1040, WindowMessage::simple(MessageKind::Quit, 3));
    const uint64_t start = now();
    EXPECT_FALSE(timer.xWaitOrInput(50, 0).has_value()); // five seconds asked for
    EXPECT_LT(now() - start, 100u);
    EXPECT_TRUE(timer.xQuitting());
    // Later waits do not hold the program up either.
    timer.xWait(50, 0);
    EXPECT_LT(now() - start, 100u);
    // The main loop still sees the quit.
    WindowMessage m;
    bool quit = false;
    while (platform.events().nextMessage(m, 0)) quit = quit || (m.kind == MessageKind::Quit && m.code == 3);
    EXPECT_TRUE(quit);
}

TEST_F(TimerTest, FlushDiscardsInputStillWaitingInThePlatform) {
    // Gathered during long work: one event already queued, a click and a key still with
    // the platform.
    xPostEvent(xcEvent::make(xk_EVENT_KEY, 'a', 0, -1, -1, -1, -1));
    platform.nullEvents().push(WindowMessage::mouse(MessageKind::LeftButtonDown, 5, 5, 1));
    platform.nullEvents().push(WindowMessage::keyMessage(MessageKind::Char, 'b'));
    xFlushEvents();
    EXPECT_TRUE(ring.xIsEmpty());
    EXPECT_EQ(platform.nullEvents().pendingCount(), 0u);
    // Nothing of it reaches the screen afterwards.
    EXPECT_FALSE(timer.xWaitOrInput(2, 0).has_value());
    EXPECT_TRUE(screen.handled.empty());
}

std::vector<int32_t> gDropped;
std::vector<bool> gStaleSeenByTick;
void recordDropped(const xcEvent& e) { gDropped.push_back(e.kind == xk_EVENT_KEY ? e.code : -e.kind); }
void tickLooksForStaleKey() { gStaleSeenByTick.push_back(xKeyQueued('a')); }

TEST_F(TimerTest, FlushDropsWhatWaitedBeforeTheWindowMessagesRunAndShowsEachDrop) {
    gDropped.clear();
    gStaleSeenByTick.clear();
    timer.xSetCallback(1, &tickLooksForStaleKey, 1);
    xPostEvent(xcEvent::make(xk_EVENT_KEY, 'a', 0, -1, -1, -1, -1));
    platform.nullEvents().push(WindowMessage::simple(MessageKind::Timer, timer.xGetTimerId()));
    platform.nullEvents().push(WindowMessage::keyMessage(MessageKind::Char, 'b'));
    xFlushEvents(&recordDropped);
    timer.xSetCallback(1, nullptr, 0);
    // The timer still ran while the flush handled the window's messages, and by then the key
    // queued before the flush was gone: nothing stale can reach a screen from there.
    EXPECT_EQ(gStaleSeenByTick, std::vector<bool>{false});
    // Every dropped event was shown to the watch, the old key first, the typed one later.
    ASSERT_FALSE(gDropped.empty());
    EXPECT_EQ(gDropped.front(), 'a');
    EXPECT_NE(std::find(gDropped.begin() + 1, gDropped.end(), 'b'), gDropped.end());
    EXPECT_TRUE(ring.xIsEmpty());
}

TEST_F(TimerTest, FlushStopsAtAQuitAndLeavesItInForce) {
    platform.nullEvents().push(WindowMessage::simple(MessageKind::Quit, 0));
    platform.nullEvents().push(WindowMessage::keyMessage(MessageKind::Char, 'b'));
    xFlushEvents(); // must not spin on the quit it keeps in force
    EXPECT_TRUE(timer.xQuitting());
    EXPECT_TRUE(ring.xIsEmpty());
}

TEST_F(TimerTest, OpenSwitchesToTheViewsTimerAndCloseStopsIt) {
    xcTimer fresh;
    EXPECT_EQ(fresh.xGetTimerId(), 666);
    EXPECT_EQ(fresh.xOpen(), 0);
    EXPECT_EQ(fresh.xGetTimerId(), 1);
    EXPECT_EQ(fresh.xOpen(), 0);
    fresh.xClose();
    EXPECT_FALSE(fresh.xIsOpen());
}

} // namespace
} // namespace inputtest
