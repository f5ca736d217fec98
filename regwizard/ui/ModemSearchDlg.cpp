#include "regwizard/ui/ModemSearchDlg.h"

#include "regwizard/comms/CRegModem.h"
#include "regwizard/ui/ModemSupport.h"

namespace pelreg::ui {
namespace {

// Delay of the one-shot timer started on entering each state; -1: no timer.
constexpr int kStateDelays[] = {-1, 10, 2000, 3000, 3000, 500};
constexpr long kTestSpeeds[] = {1200, 2400};
constexpr int kFirstPort = 1;
constexpr int kLastPort = 8;
constexpr int kReplyWaitMs = 1000;
constexpr const char* kProbeCommand = "E1V1Q0";

} // namespace

CSearchDlg::CSearchDlg(wxWindow* parent) : CBaseDlg(5007, parent), timer_([this] { OnTick(); }) {}

CSearchDlg::~CSearchDlg() { timer_.Stop(); }

std::unique_ptr<CRegModem> CSearchDlg::MakeModem() { return std::make_unique<CRegModem>(); }

bool CSearchDlg::OnInitDialog() {
    CBaseDlg::OnInitDialog();
    CommonFinish();
    SetState(kSearchPorts);
    return true;
}

void CSearchDlg::SetState(int state) {
    state_ = state;
    timer_.Stop();
    const int delay = kStateDelays[state];
    if (delay >= 0)
        timer_.Start(ScaledDelay(delay));
}

void CSearchDlg::SetStatus(const std::string& text) {
    SetControlText(1020, text);
    ReportModemStatus(DialogId(), text);
}

void CSearchDlg::OnTick() {
    timer_.Stop();
    switch (state_) {
    case kSearchPorts:
        SearchPorts();
        break;
    case kTestSpeed:
        TestSpeed();
        break;
    case kStateFound:
        SetState(kIdle);
        EndDialog(kFound);
        break;
    case kStateNotFound:
        SetState(kIdle);
        EndDialog(kNotFound);
        break;
    case kStateCancelled:
        SetState(kIdle);
        EndDialog(kCancelled);
        break;
    default:
        break;
    }
}

void CSearchDlg::SearchPorts() {
    try {
        for (int com = kFirstPort; com <= kLastPort; ++com) {
            port_ = com;
            std::unique_ptr<CRegModem> modem = MakeModem();
            inUse_ = modem.get();
            modem->WaitForOk(kReplyWaitMs, "OK");
            int result = modem->OpenPort(com, kTestSpeeds[0]);
            if (Cancelled())
                result = kCommAborted;
            if (result == kCommOk) {
                SetStatus(ModemText(21, {com}));
                modem->WaitForOk(kReplyWaitMs, "OK");
                for (int attempt = 0; attempt < 2; ++attempt) {
                    CommTrace("Try write #%d...\n", attempt);
                    modem->SerialLayer()->RXFlush(0);
                    result = modem->Write(kProbeCommand, 1);
                    if (Cancelled())
                        result = kCommAborted;
                    if (result == kCommOk) {
                        inUse_ = nullptr;
                        SetStatus(ModemText(22, {com}));
                        SetState(kTestSpeed);
                        return;
                    }
                    CommTrace("nResult == %d (%d)\n", result, com);
                    if (result == kCommAborted)
                        break;
                }
            }
            inUse_ = nullptr;
            modem.reset();
            if (result == kCommAborted || state_ == kStateCancelled)
                return;
        }
    } catch (...) {
        inUse_ = nullptr;
        // Cancel already runs its own ending.
        if (Cancelled())
            return;
    }
    SetStatus(ModemText(23));
    SetState(kStateNotFound);
}

void CSearchDlg::TestSpeed() {
    try {
        std::unique_ptr<CRegModem> modem = MakeModem();
        inUse_ = modem.get();
        modem->WaitForOk(kReplyWaitMs, "OK");
        int result = modem->OpenPort(port_, kTestSpeeds[0]);
        speed_ = 0;
        if (Cancelled())
            result = kCommAborted;
        if (result == kCommOk) {
            modem->WaitForOk(kReplyWaitMs, "OK");
            for (const long speed : kTestSpeeds) {
                modem->SerialLayer()->SetBaudRate(speed);
                SetStatus(ModemText(24, {port_, static_cast<int32_t>(speed)}));
                for (int attempt = 0; attempt < 2; ++attempt) {
                    CommTrace("Speed %ld: Try write #%d...\n", speed, attempt);
                    modem->SerialLayer()->RXFlush(0);
                    result = modem->Write(kProbeCommand, 1);
                    if (Cancelled())
                        result = kCommAborted;
                    if (result == kCommOk) {
                        speed_ = static_cast<int>(speed);
                        break;
                    }
                    if (result == kCommAborted)
                        break;
                }
                // A speed that failed ends the test: a higher one is never tried without the lower.
                if (speed_ != speed)
                    break;
            }
        }
        inUse_ = nullptr;
        if (result == kCommAborted || state_ == kStateCancelled)
            return;
        if (speed_ == 0) {
            SetStatus(ModemText(25));
            SetState(kStateNotFound);
        } else {
            SetStatus(ModemText(26, {port_, speed_}));
            SetState(kStateFound);
        }
    } catch (...) {
        // An error in the speed test ends the search as "no modem" rather than leaving the dialog
        // waiting for Cancel.
        inUse_ = nullptr;
        if (Cancelled())
            return;
        speed_ = 0;
        SetStatus(ModemText(25));
        SetState(kStateNotFound);
    }
}

void CSearchDlg::OnCancel() {
    if (state_ == kStateCancelled)
        return;
    port_ = -1;
    speed_ = 0;
    SetStatus(ModemText(9));
    SetState(kStateCancelled);
    if (inUse_)
        inUse_->SetAbort(1);
}

} // namespace pelreg::ui
