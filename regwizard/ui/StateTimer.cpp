#include "regwizard/ui/StateTimer.h"

#include "regwizard/Utility.h"

#include <wx/evtloop.h>

#include <cmath>
#include <cstdlib>

namespace pelreg::ui {

StateMachineTimer::StateMachineTimer(std::function<void()> onTick) : timer_(), onTick_(std::move(onTick)) {
    timer_.Bind(wxEVT_TIMER, &StateMachineTimer::OnTimer, this);
}

StateMachineTimer::~StateMachineTimer() { timer_.Stop(); }

void StateMachineTimer::Start(int milliseconds) {
    pending_ = false;
    timer_.StartOnce(milliseconds < 1 ? 1 : milliseconds);
}

void StateMachineTimer::Stop() {
    pending_ = false;
    timer_.Stop();
}

void StateMachineTimer::OnTimer(wxTimerEvent&) {
    CReentryGuard guard(&inAction_);
    if (!guard.TryEnter()) {
        // Delivered when the running action returns, unless the action stopped or restarted us.
        pending_ = true;
        ++heldBack_;
        return;
    }
    onTick_();
    guard.Leave();
    if (pending_ && !timer_.IsRunning()) {
        pending_ = false;
        timer_.StartOnce(1);
    }
}

double StateTimeScale() {
    const char* text = std::getenv("PELREG_TIME_SCALE");
    if (!text || !*text)
        return 1.0;
    char* end = nullptr;
    const double scale = std::strtod(text, &end);
    if (end == text || *end != '\0' || !std::isfinite(scale) || scale <= 0.0 || scale > 100.0)
        return 1.0;
    return scale;
}

int ScaledDelay(int milliseconds) {
    if (milliseconds <= 0)
        return milliseconds;
    const double scaled = std::round(milliseconds * StateTimeScale());
    if (scaled < 1.0)
        return 1;
    if (scaled > 2e9)
        return 2000000000;
    return static_cast<int>(scaled);
}

void PumpUserInput() {
    if (wxEventLoopBase* loop = wxEventLoopBase::GetActive())
        loop->YieldFor(wxEVT_CATEGORY_UI | wxEVT_CATEGORY_USER_INPUT);
}

} // namespace pelreg::ui
