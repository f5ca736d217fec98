#pragma once
// The periodic timers of an event source, kept apart from any clock so that the SDL and
// the headless back-ends share one rule: a timer is due when its time has come; taking
// its tick schedules the next one a full period later, so a busy program gets one tick,
// not a burst of the ticks it missed.
#include <cstdint>
#include <vector>

namespace vorn::platform {

class TimerSet {
public:
    void start(int32_t id, int32_t periodMs, int64_t nowMs) {
        if (periodMs < 1) periodMs = 1;
        for (Timer& t : timers_) {
            if (t.id == id) {
                t.periodMs = periodMs;
                t.dueMs = nowMs + periodMs;
                return;
            }
        }
        timers_.push_back(Timer{id, periodMs, nowMs + periodMs});
    }

    void stop(int32_t id) {
        for (size_t i = 0; i < timers_.size(); ++i) {
            if (timers_[i].id == id) {
                timers_.erase(timers_.begin() + static_cast<std::ptrdiff_t>(i));
                return;
            }
        }
    }

    bool anyDue(int64_t nowMs) const {
        for (const Timer& t : timers_)
            if (t.dueMs <= nowMs) return true;
        return false;
    }

    // Takes the tick of the timer that has waited longest; false when none is due.
    bool takeDue(int64_t nowMs, int32_t& id) {
        Timer* best = nullptr;
        for (Timer& t : timers_)
            if (t.dueMs <= nowMs && (best == nullptr || t.dueMs < best->dueMs)) best = &t;
        if (best == nullptr) return false;
        id = best->id;
        best->dueMs += best->periodMs;
        if (best->dueMs <= nowMs) best->dueMs = nowMs + best->periodMs;
        return true;
    }

    // Milliseconds until the next timer is due (0 when one is due), or -1 without timers.
    int64_t msUntilNext(int64_t nowMs) const {
        int64_t best = -1;
        for (const Timer& t : timers_) {
            int64_t left = t.dueMs > nowMs ? t.dueMs - nowMs : 0;
            if (best < 0 || left < best) best = left;
        }
        return best;
    }

    bool empty() const { return timers_.empty(); }

private:
    struct Timer {
        int32_t id;
        int32_t periodMs;
        int64_t dueMs;
    };
    std::vector<Timer> timers_;
};

} // namespace vorn::platform
