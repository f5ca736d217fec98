#pragma once
// The one timer of a dialog's state machine (the modem search and send steps). Their actions wait
// for the modem while keeping the dialog alive, so the message loop runs inside an action; a tick
// that arrives then must not run the machine a second time on top of itself. It is held back and
// delivered as soon as the action has returned.
#include <wx/timer.h>

#include <cstdint>
#include <functional>

namespace pelreg::ui {

inline constexpr int kStateTimerId = 1566;

class StateMachineTimer {
public:
    explicit StateMachineTimer(std::function<void()> onTick);
    ~StateMachineTimer();
    StateMachineTimer(const StateMachineTimer&) = delete;
    StateMachineTimer& operator=(const StateMachineTimer&) = delete;

    // One tick after the delay (a state's entry starts it with that state's delay).
    void Start(int milliseconds);
    void Stop();
    // Ticks held back while an action ran (diagnosis and tests).
    int HeldBack() const { return heldBack_; }

private:
    void OnTimer(wxTimerEvent& event);

    wxTimer timer_;
    std::function<void()> onTick_;
    int32_t inAction_ = 0; // the flag word of the re-entry guard
    bool pending_ = false;
    int heldBack_ = 0;
};

// The delays of the state machines and the time budgets of their modem steps, scaled by the factor
// in PELREG_TIME_SCALE (for instance 0.05 to run every wait twenty times faster in tests and
// demonstrations). Unset, or anything but a number above 0 and at most 100, leaves them as they are.
// A delay above 0 never becomes 0.
double StateTimeScale();
int ScaledDelay(int milliseconds);

// The message pump of a long operation: painting and the user's input (Cancel) get through, events
// queued inside the toolkit wait; a state machine's timer that fires meanwhile is held back by
// StateMachineTimer, so no machine is entered from inside one of its own actions.
void PumpUserInput();

} // namespace pelreg::ui
