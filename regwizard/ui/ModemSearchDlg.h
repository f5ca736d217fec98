#pragma once
// Searching for Modem (dialog 5007): tries COM1 to COM8 with a Hayes command, then finds the highest
// of two speeds at which the modem found answers. A timer-driven state machine inside the modal
// dialog, so the dialog stays responsive and Cancel works while a command waits for the modem.
#include "regwizard/ui/BaseDlg.h"
#include "regwizard/ui/ModemSupport.h"
#include "regwizard/ui/StateTimer.h"

#include <memory>

class CRegModem;

namespace pelreg::ui {

class CSearchDlg : public CBaseDlg {
public:
    // Dialog results.
    static constexpr int kFound = 1;
    static constexpr int kCancelled = 2;
    static constexpr int kNotFound = 3;

    enum State { kIdle = 0, kSearchPorts = 1, kTestSpeed = 2, kStateFound = 3, kStateNotFound = 4, kStateCancelled = 5 };

    explicit CSearchDlg(wxWindow* parent);
    ~CSearchDlg() override;

    // The COM number found (-1 after Cancel) and the speed found (0 while none).
    int Port() const { return port_; }
    int Speed() const { return speed_; }

protected:
    bool OnInitDialog() override;
    void OnCancel() override;
    // A fresh modem object for each step.
    virtual std::unique_ptr<CRegModem> MakeModem();

private:
    void SetState(int state);
    void SetStatus(const std::string& text);
    void OnTick();
    void SearchPorts();
    void TestSpeed();
    bool Cancelled() const { return state_ == kStateCancelled || port_ == -1; }

    int port_ = 0;
    int speed_ = 0;
    int state_ = kIdle;
    CRegModem* inUse_ = nullptr;
    StateMachineTimer timer_;
    // The dialog stays alive while a modem command waits.
    ScopedModemPump pump_;
};

} // namespace pelreg::ui
