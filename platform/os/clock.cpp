#include "platform/os/clock.h"

#include <atomic>
#include <chrono>
#include <ctime>
#include <thread>

namespace vorn::os {

namespace {

int64_t steadyNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

RealClock& realClock() {
    // Made on first use; the first use is early in main, so "since program start" holds.
    static RealClock clock;
    return clock;
}

std::atomic<Clock*> installedClock{nullptr};

// Starts the real clock while the program loads rather than at its first reading.
[[maybe_unused]] const bool realClockStarted = (realClock(), true);

} // namespace

RealClock::RealClock() : startNs_(steadyNs()) {}

uint64_t RealClock::nowMs64() const {
    const int64_t elapsed = steadyNs() - startNs_;
    return elapsed > 0 ? static_cast<uint64_t>(elapsed / 1000000) : 0;
}

void RealClock::sleepMs(uint32_t ms) {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

void RealClock::waitUntil(uint64_t deadlineMs) {
    // Sleep in steps so a deadline computed from nowMs64 is met in its own units.
    for (uint64_t now = nowMs64(); now < deadlineMs; now = nowMs64()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(deadlineMs - now));
    }
}

int64_t RealClock::calendarSeconds() const {
    return static_cast<int64_t>(std::time(nullptr));
}

VirtualClock::VirtualClock(uint64_t startMs, int64_t calendarStart)
    : nowMs_(startMs), startMs_(startMs), calendarStart_(calendarStart) {}

uint64_t VirtualClock::nowMs64() const {
    std::lock_guard lock(mutex_);
    return nowMs_;
}

void VirtualClock::sleepMs(uint32_t ms) {
    std::lock_guard lock(mutex_);
    nowMs_ += ms;
    ++waits_;
}

void VirtualClock::waitUntil(uint64_t deadlineMs) {
    std::lock_guard lock(mutex_);
    if (deadlineMs > nowMs_) nowMs_ = deadlineMs;
    ++waits_;
}

int64_t VirtualClock::calendarSeconds() const {
    std::lock_guard lock(mutex_);
    return calendarStart_ + static_cast<int64_t>((nowMs_ - startMs_) / 1000);
}

void VirtualClock::advanceMs(uint64_t ms) {
    std::lock_guard lock(mutex_);
    nowMs_ += ms;
}

void VirtualClock::setMs(uint64_t ms) {
    std::lock_guard lock(mutex_);
    if (ms > nowMs_) nowMs_ = ms;
}

uint64_t VirtualClock::waitCount() const {
    std::lock_guard lock(mutex_);
    return waits_;
}

Clock& currentClock() {
    Clock* clock = installedClock.load(std::memory_order_acquire);
    return clock ? *clock : realClock();
}

void setCurrentClock(Clock* clock) {
    installedClock.store(clock, std::memory_order_release);
}

ScopedClock::ScopedClock(Clock& clock) : previous_(installedClock.load(std::memory_order_acquire)) {
    setCurrentClock(&clock);
}

ScopedClock::~ScopedClock() {
    setCurrentClock(previous_);
}

} // namespace vorn::os
