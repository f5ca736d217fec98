#pragma once
// Sending Registration Information (dialog 5011): one modem call. It opens the modem the search found
// at the speed found, dials the registration line of the owner's country, sends the request packet
// by Zmodem, receives the answer into the same file and hangs up. A timer-driven state machine inside
// the modal dialog; a transfer monitor drives the progress bar and carries Cancel into the transfer.
#include "regwizard/ui/BaseDlg.h"
#include "regwizard/ui/ModemSupport.h"
#include "regwizard/ui/StateTimer.h"

#include <memory>
#include <string>

class CRegModem;
class CRegMonitor;

namespace pelreg::ui {

class CProgBarView;

class CSendDlg : public CBaseDlg {
public:
    // Dialog results.
    static constexpr int kDone = 1;
    static constexpr int kCancelled = 2;
    static constexpr int kFailed = 3;

    enum State { kIdle = 0, kStateDone = 1, kStateCancelled = 2, kStateFailed = 3, kOpen = 4, kDial = 5, kSend = 6, kReceive = 7 };

    // The budget for the answer to the dial, before time scaling.
    static constexpr int kConnectBudgetMs = 50000;

    CSendDlg(int port, int speed, std::string fileName, wxWindow* parent);
    ~CSendDlg() override;

    const std::string& FileName() const { return fileName_; }
    // The progress bar as the monitor last set it (tests and diagnosis).
    const CProgBarView* Progress() const { return progress_.get(); }

protected:
    bool OnInitDialog() override;
    void OnCancel() override;

private:
    void SetState(int state);
    void SetStatus(const std::string& text);
    void Fail();
    void Finish(int result);
    void HangUp();
    void OnTick();
    void RunStateAction();
    // The result of a library call as the state machine takes it: aborted once Cancel was pressed.
    int Checked(int result) const;
    // Whether a step's checked result lets the call go on. An aborted step stops without more
    // (Cancel has set the state); any other failure fails the call.
    bool Succeeded(int result);
    void OpenModem();
    void Dial();
    void Send();
    void Receive();

    int port_;
    int speed_;
    std::string fileName_;
    int state_ = kIdle;
    int onLine_ = 0;
    // Finish has begun: Cancel is ignored, the line is always dropped.
    bool finishing_ = false;
    std::unique_ptr<CRegModem> modem_;
    std::unique_ptr<CProgBarView> progress_;
    std::unique_ptr<CRegMonitor> monitor_;
    StateMachineTimer timer_;
    // The dialog stays alive while a modem command waits.
    ScopedModemPump pump_;
};

} // namespace pelreg::ui
