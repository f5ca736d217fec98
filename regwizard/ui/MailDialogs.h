#pragma once
// Register by Mail: the print command of dialog 5001 (CByMailDlg, declared with the other owner
// dialogs) and the notice 5033 that follows a confirmed print.
#include "regwizard/print/ByMail.h"
#include "regwizard/ui/Dialogs.h"

#include <ctime>

namespace pelreg::ui {

class CFaxOrMailNoticeDlg : public CNoticeDlg {
public:
    explicit CFaxOrMailNoticeDlg(wxWindow* parent) : CNoticeDlg(5033, parent) {}
};

// The form's values that do not come from the owner's fields: the product code, the fax line and
// the bonus from the configuration, the chosen country's mail address, the time of printing.
print::FormExtras MailFormExtras(CPelregApp& app, const std::tm& now);

} // namespace pelreg::ui
