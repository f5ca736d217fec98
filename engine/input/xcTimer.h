#pragma once
// The engine's one timer: the 100 ms engine tick (tick event and four periodic callbacks
// of the game), and delays with their waits. Every wait runs the engine's message step,
// so the screen is presented, input reaches the ring, music streams and the session is
// polled while the caller waits. UI thread only.
#include "engine/input/xEvent.h"

#include <array>
#include <cstdint>
#include <optional>

using xcTimerCallback = void (*)();

class xcTimer {
public:
    static constexpr int32_t kSlots = 4;
    static constexpr int32_t kClosedTimerId = 666;
    static constexpr int32_t kEngineTimerId = 1;

    // Marks the timer open; its id becomes the view's timer 1. Always 0.
    int16_t xOpen();
    bool xIsOpen() const { return open_; }
    int32_t xGetTimerId() const { return timerId_; }
    // At exit: stops the platform timer when open, and marks the timer closed.
    void xClose();

    // Deadline := now + n units; units 0 = 100 ms, 1 = 50 ms, 2 = 10 ms, 3 = 2 ms; any
    // other unit: the deadline is now.
    void xSetDelay(int16_t n, int32_t unit);
    // Waits for the deadline, running the message step (with runIdle) or just yielding.
    // Returns at once when no delay was set.
    void xWaitDelay(int32_t runIdle);
    void xWait(int16_t n, int32_t unit);
    // Waits for the deadline already set while pumping; answers the first key (5), drag
    // start (11), left (19) or right (20) button event met, or nothing at the deadline.
    // Other events met are consumed. At least one pass is made.
    std::optional<xcEvent> xWaitInput();
    std::optional<xcEvent> xWaitOrInput(int16_t n, int32_t unit);

    // Slot 0..3; a null callback empties the slot. The count starts again from 0.
    void xSetCallback(int32_t slot, xcTimerCallback callback, int16_t period);
    // The engine tick, once per 100 ms.
    void xTick();

    // Whether a wait ended because the program is quitting; the main loop ends too.
    bool xQuitting() const;
    bool xHasDelay() const { return hasDeadline_; }
    uint32_t xGetDeadline() const { return deadline_; }

private:
    // Wrap-safe: the 32-bit millisecond count wraps after 49 days.
    bool deadlinePassed() const;
    std::optional<xcEvent> pumpingWait(bool atLeastOnce);

    bool open_ = false;
    int32_t timerId_ = kClosedTimerId;
    uint32_t deadline_ = 0;
    bool hasDeadline_ = false;
    std::array<xcTimerCallback, kSlots> callback_{};
    std::array<int16_t, kSlots> period_{};
    std::array<int16_t, kSlots> count_{};
};

// The engine's timer while the engine objects hold it; null otherwise.
extern xcTimer* xTimer;
