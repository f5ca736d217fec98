#include "platform/null/nullPlatform.h"

#include <algorithm>
#include <cstdio>
#include <limits>

namespace vorn::platform {

namespace {
// Larger screens than this are a configuration mistake, not a display mode.
constexpr int32_t kMaxSide = 8192;
} // namespace

bool NullPresenter::open(int32_t width, int32_t height) {
    if (!failOpen_.empty()) {
        error_ = failOpen_;
        failOpen_.clear();
        return false;
    }
    if (width < 1 || height < 1 || width > kMaxSide || height > kMaxSide) {
        error_ = "screen size out of range";
        return false;
    }
    width_ = width;
    height_ = height;
    pixels_.assign(static_cast<size_t>(width) * static_cast<size_t>(height), 0);
    open_ = true;
    error_.clear();
    return true;
}

void NullPresenter::setPalette(int32_t first, int32_t count, const PaletteColour* colours) {
    if (colours == nullptr) return;
    for (int32_t i = 0; i < count; ++i) {
        int32_t index = first + i;
        if (index < 0) continue;
        if (index > 255) break;
        PaletteColour& entry = palette_[static_cast<size_t>(index)];
        const PaletteColour c = colours[i];
        if (entry.red == c.red && entry.green == c.green && entry.blue == c.blue) continue;
        entry = c;
        recolouring_.note(index);
    }
}

PaletteColour NullPresenter::paletteEntry(int32_t index) const {
    if (index < 0 || index > 255) return PaletteColour{};
    return palette_[static_cast<size_t>(index)];
}

void NullPresenter::markDirty(const Rect& area) {
    dirty_ = unite(dirty_, clipToScreen(area, width_, height_));
}

void NullPresenter::present() {
    // As on a real screen: a changed colour is shown again only where the screen uses it.
    if (recolouring_.any()) dirty_ = unite(dirty_, recolouring_.take(pixels(), width_, width_, height_));
    if (dirty_.empty()) return;
    lastPresented_ = dirty_;
    dirty_ = Rect{};
    ++presentCount_;
}

void NullPresenter::setIcon(const IconImage&, bool) { ++iconCount_; }

uint8_t NullPresenter::pixelAt(int32_t x, int32_t y) const {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return 0;
    return pixels_[static_cast<size_t>(y) * static_cast<size_t>(width_) + static_cast<size_t>(x)];
}

// ---------------------------------------------------------------------------------------

void NullEventSource::push(const WindowMessage& message) {
    std::lock_guard<std::mutex> lock(mutex_);
    ready_.push_back(message);
}

void NullEventSource::pushAt(uint64_t atMs, const WindowMessage& message) {
    std::lock_guard<std::mutex> lock(mutex_);
    auto after = std::upper_bound(script_.begin(), script_.end(), atMs,
                                  [](uint64_t t, const auto& entry) { return t < entry.first; });
    script_.insert(after, {atMs, message});
}

void NullEventSource::setPointer(int32_t x, int32_t y) {
    std::lock_guard<std::mutex> lock(mutex_);
    pointerX_ = x;
    pointerY_ = y;
}

size_t NullEventSource::pendingCount() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return ready_.size() + script_.size();
}

void NullEventSource::moveDueScriptLocked(uint64_t nowMs) {
    size_t due = 0;
    while (due < script_.size() && script_[due].first <= nowMs) {
        ready_.push_back(script_[due].second);
        ++due;
    }
    script_.erase(script_.begin(), script_.begin() + static_cast<std::ptrdiff_t>(due));
}

bool NullEventSource::takeReadyLocked(WindowMessage& message, uint64_t nowMs) {
    if (wakeRequested_.exchange(false)) {
        message = WindowMessage::simple(MessageKind::Wake);
        return true;
    }
    moveDueScriptLocked(nowMs);
    if (!ready_.empty()) {
        message = ready_.front();
        ready_.pop_front();
        if (static_cast<uint16_t>(message.kind) >= static_cast<uint16_t>(MessageKind::MouseMove) &&
            static_cast<uint16_t>(message.kind) <= static_cast<uint16_t>(MessageKind::RightButtonDoubleClick)) {
            pointerX_ = message.x;
            pointerY_ = message.y;
        }
        return true;
    }
    int32_t id = 0;
    if (timers_.takeDue(static_cast<int64_t>(nowMs), id)) {
        message = WindowMessage::simple(MessageKind::Timer, id);
        return true;
    }
    return false;
}

bool NullEventSource::nextMessage(WindowMessage& message, int32_t maxWaitMs) {
    const uint64_t start = clock_.nowMs64();
    const uint64_t limit = maxWaitMs < 0 ? std::numeric_limits<uint64_t>::max()
                                         : start + static_cast<uint64_t>(maxWaitMs);
    for (;;) {
        uint64_t target = limit;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            const uint64_t now = clock_.nowMs64();
            if (takeReadyLocked(message, now)) return true;
            if (maxWaitMs == 0 || now >= limit) return false;
            if (!script_.empty()) target = std::min(target, script_.front().first);
            const int64_t untilTimer = timers_.msUntilNext(static_cast<int64_t>(now));
            if (untilTimer >= 0) target = std::min(target, now + static_cast<uint64_t>(untilTimer));
            // Nothing scripted, no timer and no limit: nothing can ever arrive, and a
            // headless run must not hang on that.
            if (target == std::numeric_limits<uint64_t>::max()) return false;
        }
        // With a real clock this sleeps through a wake-up from another thread; the
        // headless back-end shows nothing, so a late present costs nothing.
        clock_.waitUntil(target);
    }
}

bool NullEventSource::hasMessage() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (wakeRequested_.load()) return true;
    const uint64_t now = clock_.nowMs64();
    moveDueScriptLocked(now);
    return !ready_.empty() || timers_.anyDue(static_cast<int64_t>(now));
}

void NullEventSource::postQuit(int32_t exitCode) {
    std::lock_guard<std::mutex> lock(mutex_);
    ready_.push_back(WindowMessage::simple(MessageKind::Quit, exitCode));
}

void NullEventSource::startTimer(int32_t id, int32_t periodMs) {
    std::lock_guard<std::mutex> lock(mutex_);
    timers_.start(id, periodMs, static_cast<int64_t>(clock_.nowMs64()));
}

void NullEventSource::stopTimer(int32_t id) {
    std::lock_guard<std::mutex> lock(mutex_);
    timers_.stop(id);
}

void NullEventSource::pointerPosition(int32_t& x, int32_t& y) const {
    std::lock_guard<std::mutex> lock(mutex_);
    x = pointerX_;
    y = pointerY_;
}

void NullEventSource::wake() { wakeRequested_.store(true); }

// ---------------------------------------------------------------------------------------

void NullMessageBoxes::show(const std::string& caption, const std::string& text) {
    shown_.push_back(Shown{caption, text});
    if (echo_) std::fprintf(stderr, "message box [%s] %s\n", caption.c_str(), text.c_str());
}

} // namespace vorn::platform
