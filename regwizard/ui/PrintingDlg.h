#pragma once
// The print job's modeless "Printing" dialog (template 30722) on the wizard's base dialog: it names
// the document, the printer and its port, shows the page being printed and offers Cancel. While it
// is up its parent is disabled, so the only input that reaches the wizard is this dialog's.
#include "regwizard/print/QrxPrint.h"
#include "regwizard/ui/BaseDlg.h"

#include <memory>

namespace pelreg::ui {

inline constexpr int kPrintingDialogId = 30722;
inline constexpr int kPrintingTitleControl = 201;
inline constexpr int kPrintingDeviceControl = 202;
inline constexpr int kPrintingPortControl = 203;
inline constexpr int kPrintingPageControl = 204;

class CQrxPrintingDlg final : public CBaseDlg {
public:
    // Created and shown at once; the parent (may be null) is disabled until the window goes.
    explicit CQrxPrintingDlg(wxWindow* parent);
    ~CQrxPrintingDlg() override;
    bool Destroy() override;

    // The abort procedure the job calls while it prints: lets the waiting input through (so Cancel
    // can be pressed) and answers whether printing should go on. False also when the application
    // is quitting.
    static bool KeepPrinting();
    // Set by Cancel; cleared by every new "Printing" dialog.
    static bool UserAborted();

protected:
    bool OnInitDialog() override;
    void OnCancel() override;

private:
    void EnableParentAgain();
    wxWindow* disabledParent_ = nullptr;
};

// The print job's abort dialog: a CQrxPrintingDlg over parent (a wxWindow*, or null).
std::unique_ptr<print::AbortDialog> MakePrintingDialog(void* parent);

} // namespace pelreg::ui
