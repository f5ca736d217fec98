#include "engine/input/xcTimer.h"

#include "engine/window/xShell.h"
#include "engine/input/xcEventRing.h"
#include "engine/window/xcVorn.h"
#include "platform/os/clock.h"

xcTimer* xTimer = nullptr;

namespace {

constexpr uint32_t kUnitMs[] = {100, 50, 10, 2};

// The clock the platform's timers and scripted input run on, so that waits and ticks
// agree; the program's clock when no platform is attached.
vorn::os::Clock& engineClock() {
    if (xVorn != nullptr && xVorn->xGetPlatform() != nullptr) return xVorn->xGetPlatform()->clock();
    return vorn::os::currentClock();
}

bool quitSeen() { return xVorn != nullptr && xVorn->xQuitSeen(); }

bool endsWait(int32_t kind) {
    return kind == xk_EVENT_KEY || kind == xk_EVENT_DRAG_START || kind == xk_EVENT_LBUTTON ||
           kind == xk_EVENT_RBUTTON;
}

void presentOnly() {
    if (xVorn != nullptr && xVorn->xGetPlatform() != nullptr) xPresentScreen(xVorn->xGetPlatform()->presenter());
}

// A wait sleeps at most this long between passes, so that the idle work (music and
// sound streaming, the session poll) keeps running during long delays.
constexpr uint32_t kPassMs = 10;

uint32_t untilDeadline(uint32_t deadline) {
    const int32_t left = static_cast<int32_t>(deadline - engineClock().nowMs());
    if (left <= 0) return 0;
    return static_cast<uint32_t>(left) < kPassMs ? static_cast<uint32_t>(left) : kPassMs;
}

// One pass of a wait: a waiting message is handed to the shell, else the pass sleeps
// until one comes (or the time is up) and runs the idle work; what was drawn is presented.
// Sleeping instead of spinning keeps a core free, and with a virtual clock it is what moves
// time forward.
void waitPass(uint32_t sleepMs, bool pump) {
    if (pump && xVorn != nullptr && xVorn->xGetPlatform() != nullptr) {
        xVorn->xPumpWait(0, static_cast<int32_t>(sleepMs));
        return;
    }
    presentOnly();
    engineClock().sleepMs(sleepMs > 0 ? sleepMs : 1);
}


} // namespace

int16_t xcTimer::xOpen() {
    if (!open_) {
        open_ = true;
        timerId_ = kEngineTimerId;
    }
    return 0;
}

void xcTimer::xClose() {
    if (!open_) return;
    if (xVorn != nullptr && xVorn->xGetPlatform() != nullptr) xVorn->xGetPlatform()->events().stopTimer(timerId_);
    open_ = false;
}

void xcTimer::xSetDelay(int16_t n, int32_t unit) {
    const uint32_t now = engineClock().nowMs();
    uint32_t length = 0;
    if (unit >= 0 && unit <= 3) {
        // A negative count is a deadline in the past: the wait ends at once.
        const int32_t ms = static_cast<int32_t>(n) * static_cast<int32_t>(kUnitMs[unit]);
        length = static_cast<uint32_t>(ms);
    }
    deadline_ = now + length;
    hasDeadline_ = true;
}

bool xcTimer::deadlinePassed() const {
    const uint32_t now = engineClock().nowMs();
    return static_cast<int32_t>(now - deadline_) >= 0;
}

bool xcTimer::xQuitting() const { return quitSeen(); }

void xcTimer::xWaitDelay(int32_t runIdle) {
    if (!hasDeadline_) return;
    while (!deadlinePassed() && !quitSeen()) waitPass(untilDeadline(deadline_), runIdle != 0);
}

void xcTimer::xWait(int16_t n, int32_t unit) {
    xSetDelay(n, unit);
    xWaitDelay(1);
}

std::optional<xcEvent> xcTimer::pumpingWait(bool atLeastOnce) {
    bool first = atLeastOnce;
    while ((first || (hasDeadline_ && !deadlinePassed())) && !quitSeen()) {
        first = false;
        waitPass(hasDeadline_ ? untilDeadline(deadline_) : 0, true);
        // One event per pass, as the old loop took them; the caller gets a copy, so later
        // posts cannot change it under its feet.
        if (const std::optional<xcEvent> event = xTakeEvent(); event && endsWait(event->kind)) return event;
    }
    return std::nullopt;
}

std::optional<xcEvent> xcTimer::xWaitInput() { return pumpingWait(true); }

std::optional<xcEvent> xcTimer::xWaitOrInput(int16_t n, int32_t unit) {
    xSetDelay(n, unit);
    return pumpingWait(false);
}

void xcTimer::xSetCallback(int32_t slot, xcTimerCallback callback, int16_t period) {
    if (slot < 0 || slot >= kSlots) return;
    const auto i = static_cast<size_t>(slot);
    callback_[i] = callback;
    period_[i] = period;
    count_[i] = 0;
}

void xcTimer::xTick() {
    xPostEvent(xcEvent::make(xk_EVENT_TICK, 0, 0, xMouseX, xMouseY, -1, -1));
    for (size_t i = 0; i < static_cast<size_t>(kSlots); ++i) {
        const xcTimerCallback callback = callback_[i];
        if (callback == nullptr) continue;
        ++count_[i];
        if (count_[i] >= period_[i]) {
            count_[i] = 0;
            callback();
        }
    }
}
