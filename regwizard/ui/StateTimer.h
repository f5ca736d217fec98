#pragma once
// The one timer of a dialog's state machine (the modem search and send steps). Their actions wait
// for the modem while keeping the dialog alive, so the message loop runs inside an action; a tick
// that arrives then must not run the machine a second time on top of itself. It is held back and
// delivered as soon as the action has returned.
#include <wx/timer.h>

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
    bool InAction() const { return inAction_; }
    // Ticks held back while an action ran (diagnosis and tests).
    int HeldBack() const { return heldBack_; }

private:
    void OnTimer(wxTimerEvent& event);

    wxTimer timer_;
    std::function<void()> onTick_;
    bool inAction_ = false;
    bool pending_ = false;
    int heldBack_ = 0;
};

// The message pump of a long operation: painting and the user's input (Cancel) get through, timers
// do not, so no state machine is entered from inside one of its own actions.
void PumpUserInput();

} // namespace pelreg::ui
