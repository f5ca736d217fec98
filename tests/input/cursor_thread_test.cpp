// The cursor thread against a busy UI thread. Built with -fsanitize=thread this is the race
// check of the blit mutex, the busy bracket and the pointer hand-over.
#include "cursorFixture.h"

#include "engine/xEngineObjects.h"
#include "engine/window/xShellHooks.h"
#include "engine/window/xcVorn.h"
#include "shell/vaskelApp.h"

#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>

namespace cursortest {
namespace {

using Steady = std::chrono::steady_clock;

// Spins (the UI thread is "busy") until `done` holds or five seconds of real time passed:
// only the cursor thread can make it true.
template <typename Done>
bool busyUntil(Done done) {
    const auto limit = Steady::now() + std::chrono::seconds(5);
    while (!done()) {
        if (Steady::now() > limit) return false;
        std::this_thread::yield();
    }
    return true;
}

class CursorThreadTest : public CursorFixture {};

TEST_F(CursorThreadTest, HundredThousandBlitsWithTheThreadRunningLeaveNoDroppings) {
    FrameSheet sheet(24, 4, 1);
    makeCursor(true);
    std::atomic<int> wakes{0};
    cursor->xSetWakeCallback([&wakes] { wakes.fetch_add(1); });
    ASSERT_EQ(cursor->xCreateTypeFromPixels(1, sheet.view(), 24, 24, 12, 12, 4, 0, 0, 0), 0);
    ASSERT_EQ(cursor->xCreateTypeFromPixels(2, sheet.view(), 12, 12, 0, 0, 1, 0, 24, 0), 0);
    // What the screen must hold once the pointer is off it (taken while nothing draws).
    std::vector<uint8_t> expected = snapshot();
    cursor->xSetType(1);
    uint32_t seed = 12345;
    auto next = [&seed](uint32_t range) {
        seed = seed * 1103515245u + 12345u;
        return static_cast<int32_t>((seed >> 8) % range);
    };
    // At least 100,000 writes, and on until the thread has drawn a good number of times
    // in between (on a fast machine 100,000 writes take less than its 10 ms beat a few times).
    const auto limit = Steady::now() + std::chrono::seconds(5);
    for (int i = 0; i < 100000 || (wakes.load() < 25 && Steady::now() < limit); ++i) {
        // Most writes land round the pointer, where the thread draws.
        const int32_t x = next(200) + 100 - 20;
        const int32_t y = next(200) + 100 - 20;
        const int32_t w = next(40) + 1;
        const int32_t h = next(40) + 1;
        const auto colour = static_cast<uint8_t>(20 + next(60));
        {
            xcScreenWrite write(x, y, w, h);
            ASSERT_TRUE(write.ok());
            uint8_t* p = write.surface().pixels;
            for (int32_t row = y; row < y + h; ++row) {
                std::memset(p + row * kWidth + x, colour, static_cast<size_t>(w));
                std::memset(expected.data() + row * kWidth + x, colour, static_cast<size_t>(w));
            }
        }
        if (i % 64 == 0) cursor->xSetPointer(100 + next(200), 100 + next(200));
        if (i % 1000 == 0) clock.advanceMs(1); // lets the frames turn
        if (i % 5000 == 0) {
            cursor->xPushType(2);
            cursor->xHide();
            cursor->xShow();
            cursor->xPopType();
        }
    }
    // The thread was really drawing: it follows the pointer to a place no blit reached.
    cursor->xSetPointer(500, 400);
    EXPECT_TRUE(busyUntil([&] { return cursor->xGetX() == 500 - 12 && cursor->xIsOnScreen(); }));
    EXPECT_GT(wakes.load(), 0);
    cursor->xHide();
    EXPECT_TRUE(snapshot() == expected) << "the pointer left pixels behind";
    cursor.reset(); // stops and joins the thread
}

TEST_F(CursorThreadTest, TheThreadSleepsWhileNothingMovesOrAnimates) {
    FrameSheet sheet(16, 4, 1);
    makeCursor(true);
    ASSERT_EQ(cursor->xCreateTypeFromPixels(1, sheet.view(), 16, 16, 0, 0, 1, 1, 0, 0), 0);
    ASSERT_EQ(cursor->xCreateTypeFromPixels(2, sheet.view(), 16, 16, 0, 0, 4, 1, 0, 0), 0);
    cursor->xSetType(1);
    cursor->xSetPointer(40, 30);
    ASSERT_TRUE(busyUntil([&] { return cursor->xGetX() == 40 && cursor->xIsOnScreen(); }));
    // A still pointer that is reported again and again where it is (as every engine tick
    // does) gives the thread nothing to do: it must not step at all.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    const uint32_t before = cursor->xThreadSteps();
    for (int i = 0; i < 30; ++i) {
        cursor->xSetPointer(40, 30);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_EQ(cursor->xThreadSteps(), before);
    // A move wakes it.
    cursor->xSetPointer(300, 200);
    EXPECT_TRUE(busyUntil([&] { return cursor->xGetX() == 300; }));
    EXPECT_GT(cursor->xThreadSteps(), before);
    // An animated type keeps it turning frames as the clock runs.
    cursor->xSetType(2);
    for (int32_t frame : {1, 2, 3, 0}) {
        clock.advanceMs(150);
        EXPECT_TRUE(busyUntil([&] { return cursor->xGetFrame() == frame; })) << frame;
    }
}

TEST_F(CursorThreadTest, DestroyingTheCursorStopsItsThreadPromptly) {
    makeCursor(true);
    EXPECT_TRUE(cursor->xIsThreadRunning());
    const auto start = Steady::now();
    cursor.reset();
    EXPECT_LT(Steady::now() - start, std::chrono::seconds(1));
    EXPECT_EQ(xAnimCursor, nullptr);
}

// The whole road: scripted mouse messages reach the view, the view tells the cursor, and
// the cursor thread moves the picture while the UI thread is busy with other work.
TEST(CursorInTheShell, PointerMovesWhileTheUiThreadIsBusy) {
    xResetShellGlobals();
    vorn::os::VirtualClock clock{1000};
    vorn::os::ScopedClock scoped{clock};
    vorn::platform::NullPlatform platform{clock};
    platform.nullMessageBoxes().setEcho(false);
    tavik::shell::GameHooks game;
    game.init = [] { return 1; };
    game.main = []() -> int16_t { return xOpenAnimCursor(*xVorn, nullptr) == 0 ? 0 : 4; };
    {
        tavik::shell::CVaskelApp app(platform, game);
        xcEngineObjects objects;
        ASSERT_TRUE(app.InitApplication());
        ASSERT_TRUE(app.InitInstance());
        app.DispatchMessage(vorn::platform::WindowMessage::simple(vorn::platform::MessageKind::Timer, 1));
        ASSERT_NE(xAnimCursor, nullptr);
        ASSERT_TRUE(xAnimCursor->xIsThreadRunning());

        FrameSheet sheet(16, 1, 1);
        ASSERT_EQ(xAnimCursor->xCreateTypeFromPixels(1, sheet.view(), 16, 16, 0, 0, 1, 1, 0, 0), 0);
        xAnimCursor->xSetType(1);
        for (const auto& to : {std::pair{40, 30}, std::pair{300, 200}, std::pair{620, 460}}) {
            SCOPED_TRACE(::testing::Message() << to.first << "," << to.second);
            platform.nullEvents().push(vorn::platform::WindowMessage::mouse(vorn::platform::MessageKind::MouseMove,
                                                                            to.first, to.second, 0));
            // A pump, as a long loop of the game does now and then (the thread's wake-up
            // may come first); then busy again.
            while (platform.nullEvents().pendingCount() > 0) xVorn->xPumpOnce(0);
            EXPECT_TRUE(busyUntil([&] { return xAnimCursor->xGetX() == to.first && xAnimCursor->xGetY() == to.second; }));
            EXPECT_TRUE(busyUntil([&] {
                std::lock_guard<vorn::os::RecursiveMutex> lock(xBlitMutex);
                return platform.nullPresenter().pixelAt(to.first + 8, to.second + 8) == 100;
            }));
            // The thread asks the UI thread to present what it drew (just after it let go
            // of the mutex).
            EXPECT_TRUE(busyUntil([&] { return platform.events().hasMessage(); }));
        }
    }
    EXPECT_EQ(xAnimCursor, nullptr);
    xResetShellGlobals();
}

} // namespace
} // namespace cursortest
