#pragma once
// The engine's event queue: 20 slots, at most 19 waiting. Each event is stamped with the
// screen that was on top when it was queued and is thrown away when taken for another
// screen. Moves, ticks, drag holds and repeated hovers are merged so that a busy program
// does not drown in stale pointer events. UI thread only.
#include "engine/input/xEvent.h"

#include <array>
#include <cstdint>
#include <optional>

using xFlushWatch = void (*)(const xcEvent& dropped);

class xcEventRing {
public:
    static constexpr int32_t kSlots = 20;

    void xPostEvent(const xcEvent& event);
    // The next event stamped with the current top screen, as a copy; events of other
    // screens met on the way are dropped.
    std::optional<xcEvent> xTakeEvent();
    // One event to the top screen's handler; its answer, 0 when none was taken.
    int16_t xDispatchEvent();
    // Drops every queued event, then handles the window messages the platform still holds
    // (close, repaint, timers) and drops the events they queued too: input gathered during
    // long work is thrown away while the window stays alive. `watch`, when given, sees each
    // dropped event (to notice a key that matters even then).
    void xFlushEvents(xFlushWatch watch = nullptr);
    // Drops every queued event without pumping.
    void xClear() { read_ = write_; }

    // Whether a key event with this code waits anywhere in the ring (nothing is taken).
    bool xHasKey(int32_t key) const;

    bool xIsEmpty() const { return read_ == write_; }
    int32_t xCount() const { return (write_ - read_ + kSlots) % kSlots; }

private:
    static int32_t next(int32_t index) { return (index + 1) % kSlots; }
    void dropAll(xFlushWatch watch);

    std::array<xcEvent, kSlots> slots_{};
    int32_t read_ = 0;
    int32_t write_ = 0;
};

// The engine's ring while the engine objects hold it; null otherwise.
extern xcEventRing* xEventRing;

// The ring's operations on the global ring (nothing, or nothing taken, without one).
void xPostEvent(const xcEvent& event);
std::optional<xcEvent> xTakeEvent();
int16_t xDispatchEvent();
void xFlushEvents(xFlushWatch watch = nullptr);
bool xKeyQueued(int32_t key);
