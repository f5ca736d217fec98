#pragma once
// The program's sense of time. Everything that waits or stamps goes through a Clock so
// that tests can swap in a VirtualClock and never really sleep.
#include <cstdint>
#include <memory>
#include <mutex>

namespace vorn::os {

class Clock {
public:
    virtual ~Clock() = default;

    // Monotonic milliseconds since the clock was made (the program's start for the real one).
    virtual uint64_t nowMs64() const = 0;
    // The same, in the 32-bit form the engine stores; it wraps after about 49 days.
    uint32_t nowMs() const { return static_cast<uint32_t>(nowMs64()); }

    virtual void sleepMs(uint32_t ms) = 0;
    // Returns once nowMs64() >= deadlineMs (at once when it already is).
    virtual void waitUntil(uint64_t deadlineMs) = 0;

    // Seconds since 1970-01-01 UTC: what the old code took from time(); seeds the dice.
    virtual int64_t calendarSeconds() const = 0;
};

// steady_clock based; sleeping really sleeps.
class RealClock final : public Clock {
public:
    RealClock();
    uint64_t nowMs64() const override;
    void sleepMs(uint32_t ms) override;
    void waitUntil(uint64_t deadlineMs) override;
    int64_t calendarSeconds() const override;

private:
    int64_t startNs_;
};

// Time moves only when someone waits or a test advances it. Every wait advances the clock
// by exactly what was asked, so code that waits in a loop makes progress and tests stay fast.
// Safe to share between threads.
class VirtualClock final : public Clock {
public:
    explicit VirtualClock(uint64_t startMs = 0, int64_t calendarStart = 946684800 /* 2000-01-01 */);
    uint64_t nowMs64() const override;
    void sleepMs(uint32_t ms) override;
    void waitUntil(uint64_t deadlineMs) override;
    // Wall-clock seconds move with the virtual milliseconds.
    int64_t calendarSeconds() const override;

    void advanceMs(uint64_t ms);
    void setMs(uint64_t ms);  // never moves backwards: an earlier value is ignored
    // How many sleeps and waits were served; lets a test see that code did wait.
    uint64_t waitCount() const;

private:
    mutable std::mutex mutex_;
    uint64_t nowMs_;
    uint64_t startMs_;
    int64_t calendarStart_;
    uint64_t waits_ = 0;
};

// The program's current clock: a RealClock unless something was installed.
Clock& currentClock();
// Installs `clock` (not owned; must outlive its use) or, with null, the real clock again.
void setCurrentClock(Clock* clock);

// Installs a clock for one scope, typically a test.
class ScopedClock {
public:
    explicit ScopedClock(Clock& clock);
    ~ScopedClock();
    ScopedClock(const ScopedClock&) = delete;
    ScopedClock& operator=(const ScopedClock&) = delete;

private:
    Clock* previous_;
};

// Shorthands for the current clock.
inline uint32_t nowMs() { return currentClock().nowMs(); }
inline uint64_t nowMs64() { return currentClock().nowMs64(); }
inline int64_t calendarSeconds() { return currentClock().calendarSeconds(); }

} // namespace vorn::os
