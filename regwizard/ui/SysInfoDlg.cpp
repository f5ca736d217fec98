#include "regwizard/ui/SysInfoDlg.h"

#include "regwizard/HelperDll.h"
#include "regwizard/PelregApp.h"

#include <wx/checkbox.h>

namespace pelreg::ui {

void CInfoEdit::Attach(wxWindow* edit) {
    if (!edit)
        return;
    // Swallowing the clicks keeps the native field from taking the focus or a text cursor.
    auto swallow = [](wxMouseEvent&) {};
    for (const auto type : {wxEVT_LEFT_DOWN, wxEVT_LEFT_UP, wxEVT_LEFT_DCLICK, wxEVT_MIDDLE_DOWN, wxEVT_MIDDLE_UP,
                            wxEVT_MIDDLE_DCLICK, wxEVT_RIGHT_DOWN, wxEVT_RIGHT_UP, wxEVT_RIGHT_DCLICK})
        edit->Bind(type, swallow);
    edit->SetCursor(wxCursor(wxCURSOR_ARROW));
    // Nor may the keyboard put a text cursor in it.
    edit->SetCanFocus(false);
}

CSysInfoDlg::CSysInfoDlg(wxWindow* parent)
    : CBaseDlg(5037, parent), cpuinf_(std::make_unique<CCpuinfDll>(PelregApp().LibraryFolder())) {}

CSysInfoDlg::~CSysInfoDlg() = default;

std::unique_ptr<ISystemProbe> CSysInfoDlg::MakeProbe() { return std::make_unique<LinuxSystemProbe>(cpuinf_.get()); }

bool CSysInfoDlg::OnInitDialog() {
    include_ = 1;
    CBaseDlg::OnInitDialog();
    CommonFinish();
    for (const int id : kFieldIds)
        CInfoEdit::Attach(GetControl(id));
    if (auto* box = dynamic_cast<wxCheckBox*>(GetControl(1044)))
        box->SetValue(include_ != 0);
    std::unique_ptr<ISystemProbe> probe = MakeProbe();
    const SystemInfoReport report = MeasureSystem(*probe);
    for (size_t i = 0; i < report.fields.size(); ++i)
        SetControlText(kFieldIds[i], report.fields[i]);
    code_ = report.code;
    return true;
}

bool CSysInfoDlg::SaveData() {
    if (auto* box = dynamic_cast<wxCheckBox*>(GetControl(1044)))
        include_ = box->GetValue() ? 1 : 0;
    return true;
}

} // namespace pelreg::ui
