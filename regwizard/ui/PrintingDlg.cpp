#include "regwizard/ui/PrintingDlg.h"

#include "regwizard/PelregApp.h"
#include "regwizard/WizardUi.h"
#include "regwizard/ui/WindowUtilities.h"

#include <wx/app.h>
#include <wx/evtloop.h>

namespace pelreg::ui {
namespace {

// One flag for the process: the job asks it without knowing which dialog is up.
bool userAbort = false;

class PrintingDialogAdapter final : public print::AbortDialog {
public:
    explicit PrintingDialogAdapter(wxWindow* parent) : dialog_(new CQrxPrintingDlg(parent)) {}
    ~PrintingDialogAdapter() override { dialog_->Destroy(); }
    void SetTexts(const std::string& title, const std::string& device, const std::string& port) override {
        dialog_->SetControlText(kPrintingTitleControl, title);
        dialog_->SetControlText(kPrintingDeviceControl, device);
        dialog_->SetControlText(kPrintingPortControl, port);
    }
    void SetPage(unsigned page) override {
        dialog_->SetControlText(kPrintingPageControl, "Page " + std::to_string(page));
        dialog_->Update();
    }
    bool UserAborted() override { return !CQrxPrintingDlg::KeepPrinting(); }

private:
    CQrxPrintingDlg* dialog_; // a top-level window: it deletes itself after Destroy
};

} // namespace

CQrxPrintingDlg::CQrxPrintingDlg(wxWindow* parent) : CBaseDlg(kPrintingDialogId, parent) {
    CreateModeless();
    userAbort = false;
    if (parent && parent->IsEnabled()) {
        parent->Disable();
        disabledParent_ = parent;
    }
}

CQrxPrintingDlg::~CQrxPrintingDlg() { EnableParentAgain(); }

bool CQrxPrintingDlg::Destroy() {
    EnableParentAgain();
    return CBaseDlg::Destroy();
}

void CQrxPrintingDlg::EnableParentAgain() {
    if (disabledParent_)
        disabledParent_->Enable();
    disabledParent_ = nullptr;
}

bool CQrxPrintingDlg::OnInitDialog() {
    SetTitle(wxString::FromUTF8(App().ApplicationName()));
    CenterWindowOn(this);
    CBaseDlg::OnInitDialog();
    ApplyMacrosToDialog();
    return true;
}

void CQrxPrintingDlg::OnCancel() {
    userAbort = true;
    EndDialog(kResultCancel);
}

bool CQrxPrintingDlg::UserAborted() { return userAbort; }

bool CQrxPrintingDlg::KeepPrinting() {
    wxEventLoopBase* loop = wxEventLoopBase::GetActive();
    while (!userAbort && wxTheApp) {
        // What the toolkit's handlers queued (a click delivered as an event) first, then one
        // waiting message at a time.
        wxTheApp->ProcessPendingEvents();
        if (userAbort || !loop || !loop->Pending())
            break;
        if (!loop->Dispatch())
            return false;
    }
    return !userAbort;
}

std::unique_ptr<print::AbortDialog> MakePrintingDialog(void* parent) {
    return std::make_unique<PrintingDialogAdapter>(static_cast<wxWindow*>(parent));
}

} // namespace pelreg::ui
