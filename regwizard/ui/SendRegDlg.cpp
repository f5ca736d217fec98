#include "regwizard/ui/SendRegDlg.h"

#include "regwizard/PelregApp.h"
#include "regwizard/comms/CRegModem.h"
#include "regwizard/comms/CRegZmodem.h"
#include "regwizard/ui/ModemSupport.h"

#include <cstring>

namespace pelreg::ui {
namespace {

// Delay of the one-shot timer started on entering each state; -1: no timer.
constexpr int kStateDelays[] = {-1, 2000, 2000, 2000, 10, 0, 0, 0};
constexpr int kReplyWaitMs = 1000;
constexpr int kOverwriteOption = 3;

} // namespace

CSendDlg::CSendDlg(int port, int speed, std::string fileName, wxWindow* parent)
    : CBaseDlg(5011, parent), port_(port), speed_(speed), fileName_(std::move(fileName)), timer_([this] { OnTick(); }) {}

CSendDlg::~CSendDlg() {
    timer_.Stop();
    // The monitor refers to the modem and the bar: it goes first; the modem closes the port.
    monitor_.reset();
    modem_.reset();
}

bool CSendDlg::OnInitDialog() {
    CBaseDlg::OnInitDialog();
    CommonFinish();
    auto* bar = dynamic_cast<CProgBar*>(GetControl(1022));
    if (bar)
        bar->SetRange(0, 100, 0);
    modem_ = std::make_unique<CRegModem>();
    monitor_ = std::make_unique<CRegMonitor>();
    progress_ = std::make_unique<CProgBarView>(bar);
    monitor_->SetModem(modem_.get());
    monitor_->Attach(progress_.get());
    SetStatus(ModemText(13));
    SetState(kOpen);
    return true;
}

void CSendDlg::SetState(int state) {
    state_ = state;
    if (monitor_)
        monitor_->SetStage(state);
    timer_.Stop();
    const int delay = kStateDelays[state];
    if (delay >= 0)
        timer_.Start(ScaledDelay(delay));
}

void CSendDlg::SetStatus(const std::string& text) {
    SetControlText(1021, text);
    ReportModemStatus(DialogId(), text);
}

void CSendDlg::Fail() {
    SetStatus(ModemText(10));
    SetState(kStateFailed);
}

void CSendDlg::Finish(int result) {
    // From here on the call only ends: a Cancel pressed while the line is dropped (the modem's
    // wait lets the window system run) must not abort the hang-up.
    finishing_ = true;
    HangUp();
    SetState(kIdle);
    EndDialog(result);
}

void CSendDlg::HangUp() {
    if (!onLine_)
        return;
    onLine_ = 0;
    timer_.Stop();
    SetStatus(ModemText(17));
    // The hang-up itself must not be aborted by the Cancel that may have led here.
    modem_->SetAbort(0);
    modem_->HangUp();
}

int CSendDlg::Checked(int result) const { return state_ == kStateCancelled ? kCommAborted : result; }

bool CSendDlg::Succeeded(int result) {
    if (result == kCommAborted)
        return false;
    if (result != kCommOk) {
        Fail();
        return false;
    }
    return true;
}

void CSendDlg::OnTick() {
    timer_.Stop();
    const int running = state_;
    try {
        RunStateAction();
    } catch (...) {
        // A step that raised (memory) ends the call as failed, unless Cancel already ends it; an
        // ending that raised ends the dialog at once.
        if (running >= kOpen) {
            if (state_ != kStateCancelled)
                Fail();
        } else if (running != kIdle) {
            SetState(kIdle);
            EndDialog(running);
        }
    }
}

void CSendDlg::RunStateAction() {
    switch (state_) {
    case kStateDone:
        Finish(kDone);
        break;
    case kStateCancelled:
        Finish(kCancelled);
        break;
    case kStateFailed:
        Finish(kFailed);
        break;
    case kOpen:
        OpenModem();
        break;
    case kDial:
        Dial();
        break;
    case kSend:
        Send();
        break;
    case kReceive:
        Receive();
        break;
    default:
        break;
    }
}

void CSendDlg::OpenModem() {
    modem_->WaitForOk(kReplyWaitMs, "OK");
    const int result = Checked(modem_->OpenPort(port_, speed_));
    if (!Succeeded(result))
        return;
    SetState(kDial);
}

void CSendDlg::Dial() {
    std::string number;
    if (const CountryData* country = App().GetCountry())
        number = App().BuildDialNumber(*country, country->modem, true);
    SetStatus(ModemText(11));
    const int result = Checked(modem_->Dial(number.c_str()));
    if (!Succeeded(result))
        return;
    onLine_ = 1;
    int budget = ScaledDelay(kConnectBudgetMs);
    char line[GFModem::kMaxLine] = {};
    while (budget > 0) {
        budget = modem_->GetModemInput(line, sizeof line, budget);
        if (budget <= 0)
            break;
        CommTrace("GetModemInput: '%s'\n", line);
        if (std::strstr(line, "CONNECT")) {
            CommTrace("Found CONNECT... Breaking.\n");
            break;
        }
        if (std::strstr(line, "NO CARRIER") || std::strstr(line, "BUSY") || std::strstr(line, "NO DIALTONE")) {
            CommTrace("Found error string... Breaking.\n");
            budget = kCommLineError;
            break;
        }
    }
    if (Checked(budget) == kCommAborted)
        return;
    if (budget > 0)
        SetState(kSend);
    else
        Fail();
}

void CSendDlg::Send() {
    SetStatus(ModemText(12));
    auto zmodem = std::make_unique<CRegZmodem>(modem_->SerialLayer(), monitor_.get());
    zmodem->SetOverwriteOption(kOverwriteOption);
    const int result = Checked(zmodem->SendFile(fileName_.c_str()));
    zmodem.reset();
    if (!Succeeded(result))
        return;
    SetState(kReceive);
}

void CSendDlg::Receive() {
    SetStatus(ModemText(15));
    auto zmodem = std::make_unique<CRegZmodem>(modem_->SerialLayer(), monitor_.get());
    zmodem->SetOverwriteOption(kOverwriteOption);
    auto engine = std::make_unique<CRegFileEngine>();
    engine->SetFileName(fileName_);
    int result = kCommFileError;
    if (zmodem->ReplaceFileEngine(engine.get()) == 1)
        result = zmodem->ReceiveFile(nullptr);
    result = Checked(result);
    // The engine goes first: the transfer never owns it nor touches it afterwards.
    engine.reset();
    zmodem.reset();
    if (!Succeeded(result))
        return;
    SetStatus(ModemText(16));
    SetState(kStateDone);
}

void CSendDlg::OnCancel() {
    if (state_ == kStateCancelled || finishing_)
        return;
    SetStatus(ModemText(9));
    SetState(kStateCancelled);
    if (monitor_)
        monitor_->Abort();
    else if (modem_)
        modem_->SetAbort(1);
}

} // namespace pelreg::ui
