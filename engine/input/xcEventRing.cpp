#include "engine/input/xcEventRing.h"

#include "engine/input/xcInputScreen.h"
#include "engine/window/xcVorn.h"

xcEventRing* xEventRing = nullptr;

namespace {
xcTopScreenFn gTopScreen = nullptr;
// However busy the platform is, one flush hands on at most this many messages, so that a
// due timer met again and again cannot keep it going.
constexpr int kFlushMessageLimit = 256;
} // namespace

void xSetTopScreenFn(xcTopScreenFn top) { gTopScreen = top; }
xcInputScreen* xTopScreen() { return gTopScreen != nullptr ? gTopScreen() : nullptr; }
int32_t xCurrentScreenId() {
    const xcInputScreen* top = xTopScreen();
    return top != nullptr ? top->xGetScreenId() : 0;
}

void xcEventRing::xPostEvent(const xcEvent& event) {
    if (next(write_) == read_) return;
    if (event.kind == xk_EVENT_TICK || event.kind == xk_EVENT_DRAG_HOLD) {
        for (int32_t i = read_; i != write_; i = next(i))
            if (slots_[static_cast<size_t>(i)].kind == event.kind) return;
    }
    if (event.kind == xk_EVENT_HOVER) {
        int32_t lastCode = -1;
        for (int32_t i = read_; i != write_; i = next(i))
            if (slots_[static_cast<size_t>(i)].kind == xk_EVENT_HOVER) lastCode = slots_[static_cast<size_t>(i)].code;
        if (event.code == lastCode) return;
    }
    if (event.kind == xk_EVENT_MOVE) {
        for (int32_t i = read_; i != write_; i = next(i)) {
            xcEvent& slot = slots_[static_cast<size_t>(i)];
            if (slot.kind == xk_EVENT_MOVE) {
                slot = event;
                slot.stamp = xCurrentScreenId();
                return;
            }
        }
    }
    xcEvent& slot = slots_[static_cast<size_t>(write_)];
    slot = event;
    slot.stamp = xCurrentScreenId();
    write_ = next(write_);
}

std::optional<xcEvent> xcEventRing::xTakeEvent() {
    if (xIsEmpty()) return std::nullopt;
    const int32_t screen = xCurrentScreenId();
    const int32_t end = write_;
    while (read_ != end) {
        const xcEvent event = slots_[static_cast<size_t>(read_)];
        read_ = next(read_);
        if (event.stamp == screen) return event;
    }
    return std::nullopt;
}

int16_t xcEventRing::xDispatchEvent() {
    const std::optional<xcEvent> event = xTakeEvent();
    if (!event) return 0;
    xcInputScreen* top = xTopScreen();
    if (top == nullptr) return 0;
    return top->xHandleEvent(*event);
}

bool xcEventRing::xHasKey(int32_t key) const {
    for (int32_t i = read_; i != write_; i = next(i)) {
        const xcEvent& e = slots_[static_cast<size_t>(i)];
        if (e.kind == xk_EVENT_KEY && e.code == key) return true;
    }
    return false;
}

void xcEventRing::dropAll(xFlushWatch watch) {
    if (watch != nullptr)
        for (int32_t i = read_; i != write_; i = next(i)) watch(slots_[static_cast<size_t>(i)]);
    xClear();
}

void xcEventRing::xFlushEvents(xFlushWatch watch) {
    // What waited is dropped first, so that nothing the window messages below set off can
    // reach a screen with stale input.
    dropAll(watch);
    // The window's messages are handled (a close, a repaint, the timers keep working); the
    // input among them was made during the long work and is dropped as well.
    if (xVorn != nullptr && xVorn->xGetPlatform() != nullptr) {
        vorn::platform::EventSource& events = xVorn->xGetPlatform()->events();
        for (int n = 0; n < kFlushMessageLimit && events.hasMessage() && !xVorn->xQuitSeen(); ++n)
            xVorn->xPumpOnce(0);
    }
    dropAll(watch);
}

void xPostEvent(const xcEvent& event) {
    if (xEventRing != nullptr) xEventRing->xPostEvent(event);
}
std::optional<xcEvent> xTakeEvent() { return xEventRing != nullptr ? xEventRing->xTakeEvent() : std::nullopt; }
int16_t xDispatchEvent() { return xEventRing != nullptr ? xEventRing->xDispatchEvent() : 0; }
void xFlushEvents(xFlushWatch watch) {
    if (xEventRing != nullptr) xEventRing->xFlushEvents(watch);
}
bool xKeyQueued(int32_t key) { return xEventRing != nullptr && xEventRing->xHasKey(key); }
