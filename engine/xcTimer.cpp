#include "engine/xcTimer.h"

#include "engine/xShell.h"
#include "engine/xcEventRing.h"
#include "engine/xcVorn.h"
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

// Hands the processor on between passes instead of spinning flat out; with a virtual
// clock this is what moves time forward.
void yieldPass() { engineClock().sleepMs(1); }

void presentOnly() {
    if (xVorn != nullptr && xVorn->xGetPlatform() != nullptr) xPresentScreen(xVorn->xGetPlatform()->presenter());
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
    while (!deadlinePassed() && !quitSeen()) {
        uint16_t handled = 0;
        if (runIdle != 0 && xVorn != nullptr) handled = xVorn->xPumpOnce(0);
        else presentOnly();
        if (handled == 0) yieldPass();
    }
}

void xcTimer::xWait(int16_t n, int32_t unit) {
    xSetDelay(n, unit);
    xWaitDelay(1);
}

std::optional<xcEvent> xcTimer::pumpingWait(bool atLeastOnce) {
    bool first = atLeastOnce;
    while ((first || (hasDeadline_ && !deadlinePassed())) && !quitSeen()) {
        first = false;
        const uint16_t handled = xVorn != nullptr ? xVorn->xPumpOnce(0) : 0;
        if (const std::optional<xcEvent> event = xTakeEvent(); event && endsWait(event->kind)) return event;
        if (quitSeen()) break;
        if (handled == 0 && (!hasDeadline_ || !deadlinePassed())) yieldPass();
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
