#include "regwizard/ui/StateTimer.h"

#include <wx/evtloop.h>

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
    if (inAction_) {
        // Delivered when the running action returns, unless the action stopped or restarted us.
        pending_ = true;
        ++heldBack_;
        return;
    }
    inAction_ = true;
    onTick_();
    inAction_ = false;
    if (pending_ && !timer_.IsRunning()) {
        pending_ = false;
        timer_.StartOnce(1);
    }
}

void PumpUserInput() {
    if (wxEventLoopBase* loop = wxEventLoopBase::GetActive())
        loop->YieldFor(wxEVT_CATEGORY_UI | wxEVT_CATEGORY_USER_INPUT);
}

} // namespace pelreg::ui
