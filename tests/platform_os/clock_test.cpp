#include "platform/os/clock.h"
#include "platform/os/thread.h"

#include <atomic>
#include <vector>

#include <gtest/gtest.h>

namespace {

using vorn::os::VirtualClock;

TEST(VirtualClock, MovesOnlyWhenWaitedOnOrAdvanced) {
    VirtualClock clock(500, 1000);
    EXPECT_EQ(clock.nowMs64(), 500u);
    EXPECT_EQ(clock.nowMs64(), 500u);
    clock.sleepMs(20);
    EXPECT_EQ(clock.nowMs64(), 520u);
    clock.waitUntil(600);
    EXPECT_EQ(clock.nowMs64(), 600u);
    clock.waitUntil(100);  // a deadline already past returns without moving time back
    EXPECT_EQ(clock.nowMs64(), 600u);
    clock.advanceMs(2500);
    clock.setMs(50);       // ignored: time never runs backwards
    EXPECT_EQ(clock.nowMs64(), 3100u);
    EXPECT_EQ(clock.waitCount(), 3u);
    EXPECT_EQ(clock.calendarSeconds(), 1000 + 2);  // 2600 ms since the start
}

TEST(VirtualClock, ThirtyTwoBitFormWraps) {
    VirtualClock clock((uint64_t{1} << 32) + 5);
    EXPECT_EQ(clock.nowMs(), 5u);
    EXPECT_EQ(clock.nowMs64(), (uint64_t{1} << 32) + 5);
}

TEST(VirtualClock, WaitsFromSeveralThreadsAllCount) {
    VirtualClock clock;
    {
        std::vector<std::unique_ptr<vorn::os::Thread>> threads;
        for (int t = 0; t < 4; ++t) {
            threads.push_back(std::make_unique<vorn::os::Thread>([&clock] {
                for (int i = 0; i < 1000; ++i) clock.sleepMs(1);
            }));
        }
    }  // the Thread destructors join
    EXPECT_EQ(clock.nowMs64(), 4000u);
    EXPECT_EQ(clock.waitCount(), 4000u);
}

TEST(CurrentClock, ScopedClockInstallsAndRestores) {
    vorn::os::Clock* before = &vorn::os::currentClock();
    VirtualClock outer(10), inner(20);
    {
        vorn::os::ScopedClock useOuter(outer);
        EXPECT_EQ(vorn::os::nowMs64(), 10u);
        {
            vorn::os::ScopedClock useInner(inner);
            EXPECT_EQ(vorn::os::nowMs64(), 20u);
            vorn::os::currentClock().sleepMs(5);
            EXPECT_EQ(inner.nowMs64(), 25u);
        }
        EXPECT_EQ(vorn::os::nowMs64(), 10u);
    }
    EXPECT_EQ(&vorn::os::currentClock(), before);
}

TEST(RealClock, IsMonotonicAndGivesCalendarTime) {
    vorn::os::RealClock clock;
    uint64_t previous = clock.nowMs64();
    for (int i = 0; i < 1000; ++i) {
        const uint64_t now = clock.nowMs64();
        ASSERT_GE(now, previous);
        previous = now;
    }
    clock.waitUntil(0);  // already past: must not block
    EXPECT_GT(clock.calendarSeconds(), 1600000000);
}

TEST(RecursiveMutex, OwnerMayRelockOthersMayNot) {
    vorn::os::RecursiveMutex mutex;
    vorn::os::RecursiveLock outer(mutex);
    {
        vorn::os::RecursiveLock again(mutex);  // would deadlock with a plain mutex
    }
    std::atomic<bool> otherGotIt{true};
    vorn::os::Thread other([&] {
        otherGotIt = mutex.tryLock();
        if (otherGotIt) mutex.unlock();
    });
    other.join();
    EXPECT_FALSE(otherGotIt);
}

} // namespace
