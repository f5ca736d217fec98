#include "regwizard/ui/BaseDlg.h"

#include "regwizard/Macros.h"
#include "regwizard/PelregApp.h"
#include "regwizard/ui/GroupBox.h"
#include "regwizard/ui/WindowUtilities.h"
#include "regwizard/ui/WxStartup.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/textctrl.h>
#include <wx/utils.h>

#include <algorithm>

namespace pelreg::ui {
namespace {

wxFont ToWxFont(const gdi::Font& font) {
    const int pixels = font.height < 0 ? -font.height : font.height;
    return wxFont(wxSize(0, pixels), wxFONTFAMILY_SWISS, wxFONTSTYLE_NORMAL,
                  font.weight >= 600 ? wxFONTWEIGHT_BOLD : wxFONTWEIGHT_NORMAL, false,
                  wxString::FromUTF8(gdi::ResolveFontFace(font.face)));
}

wxString ToWx(const std::string& text) {
    wxString out = wxString::FromUTF8(text);
    if (out.empty() && !text.empty())
        out = wxString(text.c_str(), wxConvISO8859_1);
    return out;
}

} // namespace

CBaseDlg::CBaseDlg(uint32_t dialogId, wxWindow* parent, int templateId)
    : dialogId_(dialogId), templateId_(templateId ? templateId : static_cast<int>(dialogId)), parent_(parent) {}

CBaseDlg::~CBaseDlg() = default;

void ApplyWizardLook(wxWindow& window, const gdi::Font& font) {
    // The wizard's windows are grey with black text whatever the desktop theme says.
    window.SetBackgroundColour(wxColour(192, 192, 192));
    window.SetForegroundColour(*wxBLACK);
    window.SetFont(ToWxFont(font));
}

CPelregApp& CBaseDlg::App() const { return PelregApp(); }

void CBaseDlg::Build() {
    if (built_)
        return;
    built_ = true;
    template_ = WizardTemplates().Find(templateId_);
    const DialogTemplate fallback;
    const DialogTemplate& dialog = template_ ? *template_ : fallback;
    font_ = TemplateFont(dialog);
    const BaseUnits units = MeasureBaseUnits(font_);
    const gdi::Rect size = DialogUnitsToPixels(units, 0, 0, std::max(dialog.width, 1), std::max(dialog.height, 1));
    Create(parent_, wxID_ANY, ToWx(dialog.caption), wxDefaultPosition, wxDefaultSize, wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX);
    SetClientSize(size.Width(), size.Height());
    ApplyWizardLook(*this, font_);
    for (const ControlTemplate& control : dialog.controls) {
        const gdi::Rect rect = DialogUnitsToPixels(units, control.x, control.y, control.width, control.height);
        if (wxWindow* window = CreateControl(control, rect)) {
            templateIds_[window] = control.id < 0 ? 0xFFFF : control.id;
            if (control.style & style::kTabStop)
                tabStops_.push_back(window);
            if (control.style & style::kDisabled)
                window->Disable();
        }
    }
    Bind(wxEVT_ACTIVATE, &CBaseDlg::OnActivate, this);
    Bind(wxEVT_CHAR_HOOK, &CBaseDlg::OnCharHook, this);
    Bind(wxEVT_BUTTON, &CBaseDlg::OnButton, this);
    Bind(wxEVT_CLOSE_WINDOW, &CBaseDlg::OnClose, this);
    if (hostWindow_)
        AttachToHostWindow(GetHandle(), hostWindow_);
}

wxWindow* CBaseDlg::CreateControl(const ControlTemplate& control, const gdi::Rect& rect) {
    const wxWindowID id = control.id < 0 ? wxID_ANY : control.id;
    const wxPoint position(rect.left, rect.top);
    const wxSize size(std::max(rect.Width(), 1), std::max(rect.Height(), 1));
    const uint32_t low = control.style & 0xF;
    if (IsClass(control, "Button")) {
        if (low == style::kButtonAutoCheckBox)
            return new wxCheckBox(this, id, ToWx(control.text), position, size);
        if (low == style::kButtonGroupBox) {
            auto* group = new CGroupBoxCtl(this, id, rect);
            group->SetGdiFont(font_);
            group->SetText(control.text);
            return group;
        }
        auto* button = new wxButton(this, id, ToWx(control.text), position, size);
        if (low == style::kButtonDefault)
            button->SetDefault();
        return button;
    }
    if (IsClass(control, "Edit")) {
        long flags = wxTE_PROCESS_ENTER;
        if (control.style & style::kEditReadOnly)
            flags |= wxTE_READONLY;
        auto* edit = new wxTextCtrl(this, id, ToWx(control.text), position, size, flags);
        return edit;
    }
    if (IsClass(control, "ComboBox")) {
        auto* list = new wxChoice(this, id, position, wxDefaultSize);
        list->SetSize(size.x, -1);
        return list;
    }
    if (IsClass(control, "Static")) {
        if (!StaticDrawTextFormat(control.style))
            return nullptr; // frames and icons carry nothing the wizard shows
        auto* text = new CPropCtl(this, id, rect, control.style);
        text->SetGdiFont(font_);
        text->SetText(control.text);
        return text;
    }
    if (IsClass(control, "PelregWmfControl")) {
        auto* shape = new CWmfCtl(this, id, rect);
        shape->SetText(control.text);
        return shape;
    }
    if (IsClass(control, "PelregBitmap")) {
        auto* picture = new CBmpCtl(this, id, rect, control.style);
        picture->SetText(control.text);
        return picture;
    }
    if (IsClass(control, "QrxProgressBar")) {
        auto* bar = new CProgBar(this, id, rect, control.style, control.text);
        bar->SetGdiFont(font_);
        return bar;
    }
    return nullptr;
}

int CBaseDlg::DoModal() {
    Build();
    if (OnInitDialog()) {
        // As the old dialog manager did: the first enabled tab stop takes the focus. Left to the
        // toolkit, it would go to the first control that can take it, a read-only field included.
        for (wxWindow* control : tabStops_) {
            if (control->IsEnabled() && control->IsShown()) {
                // Given before the window shows, the toolkit keeps it instead of choosing its own.
                control->SetFocus();
                break;
            }
        }
    }
    const int result = ShowModal();
    App().Notify(2, GetHandle(), dialogId_, 0);
    return result;
}

void CBaseDlg::CreateModeless() {
    Build();
    modeless_ = true;
    OnInitDialog();
    Show();
}

bool CBaseDlg::Destroy() {
    if (modeless_) {
        modeless_ = false;
        App().Notify(2, GetHandle(), dialogId_, 0);
    }
    return wxDialog::Destroy();
}

void CBaseDlg::EndDialog(int result) {
    if (IsModal())
        EndModal(result);
    else if (modeless_)
        Hide();
}

bool CBaseDlg::OnInitDialog() {
    App().Notify(1, GetHandle(), dialogId_, 0);
    return true;
}

void CBaseDlg::CommonFinish() {
    ApplyMacrosToDialog();
    CenterOverParent();
}

void CBaseDlg::CenterOverParent() { CenterWindowOn(this); }

void CBaseDlg::ApplyMacrosToDialog() {
    std::string caption(GetTitle().utf8_str());
    ExpandMacros(caption, App());
    SetTitle(ToWx(caption));
    for (wxWindow* child : GetChildren()) {
        auto* text = dynamic_cast<CPropCtl*>(child);
        if (!text)
            continue;
        std::string value = text->Text();
        CPropString properties;
        if (properties.SplitText(value))
            text->SetProperties(properties);
        ExpandMacros(value, App());
        text->SetText(value);
    }
}

wxWindow* CBaseDlg::GetControl(int id) const {
    for (const auto& [window, templateId] : templateIds_)
        if (templateId == id)
            return const_cast<wxWindow*>(window);
    return nullptr;
}

std::string CBaseDlg::GetControlText(int id) const {
    wxWindow* window = GetControl(id);
    if (auto* text = dynamic_cast<GdiWindow*>(window))
        return text->Text();
    if (auto* edit = dynamic_cast<wxTextCtrl*>(window))
        return std::string(edit->GetValue().utf8_str());
    if (window)
        return std::string(window->GetLabel().utf8_str());
    return {};
}

void CBaseDlg::SetControlText(int id, const std::string& text) {
    wxWindow* window = GetControl(id);
    if (auto* gdiWindow = dynamic_cast<GdiWindow*>(window))
        gdiWindow->SetText(text);
    else if (auto* edit = dynamic_cast<wxTextCtrl*>(window))
        edit->ChangeValue(ToWx(text));
    else if (window)
        window->SetLabel(ToWx(text));
}

int CBaseDlg::ControlTemplateId(const wxWindow* child) const {
    auto found = templateIds_.find(child);
    return found == templateIds_.end() ? 0 : found->second;
}

uint32_t CBaseDlg::HelpHitTest(const wxPoint& clientPoint) const {
    const wxSize client = GetClientSize();
    if (clientPoint.x < 0 || clientPoint.y < 0 || clientPoint.x >= client.x || clientPoint.y >= client.y)
        return 0;
    // The last child in creation order lies on top, as the old child-from-point search found it.
    const wxWindow* hit = nullptr;
    for (const wxWindow* child : GetChildren())
        if (child->IsShown() && child->GetRect().Contains(clientPoint))
            hit = child;
    if (hit) {
        const int id = ControlTemplateId(hit) & 0xFFFF;
        if (id != 0 && id != 0xFFFF)
            return static_cast<uint32_t>(id);
    }
    return dialogId_ + kHelpContextDialogBase;
}

void CBaseDlg::RequestHelp(const wxPoint& clientPoint) {
    const uint32_t context = HelpHitTest(clientPoint);
    if (context != 0)
        App().WinHelp(context, kHelpContextCommand);
}

std::vector<CPropCtl*> CBaseDlg::TextStatics() const {
    std::vector<CPropCtl*> statics;
    for (wxWindow* child : GetChildren())
        if (auto* text = dynamic_cast<CPropCtl*>(child))
            statics.push_back(text);
    return statics;
}

wxWindow* CBaseDlg::NextDialogControl(const wxWindow* from) const {
    auto at = std::find(tabStops_.begin(), tabStops_.end(), from);
    if (at == tabStops_.end() || tabStops_.empty())
        return nullptr;
    const size_t start = static_cast<size_t>(at - tabStops_.begin());
    for (size_t step = 1; step <= tabStops_.size(); ++step) {
        wxWindow* candidate = tabStops_[(start + step) % tabStops_.size()];
        if (candidate->IsEnabled() && candidate->IsShown())
            return candidate;
    }
    return nullptr;
}

void CBaseDlg::PressButton(int id) { OnCommand(id); }

void CBaseDlg::OnCommand(int id) {
    if (id == 1)
        OnOK();
    else if (id == 2)
        OnCancel();
}

void CBaseDlg::OnOK() {
    if (SaveData())
        EndDialog(1);
}

void CBaseDlg::OnCancel() { EndDialog(2); }

void CBaseDlg::SetEnterMovesNext(wxWindow* control, bool moves) {
    auto found = std::find(enterMovesNext_.begin(), enterMovesNext_.end(), control);
    if (moves && found == enterMovesNext_.end())
        enterMovesNext_.push_back(control);
    else if (!moves && found != enterMovesNext_.end())
        enterMovesNext_.erase(found);
}

void CBaseDlg::OnActivate(wxActivateEvent& event) {
    App().Notify(event.GetActive() ? 3 : 4, GetHandle(), dialogId_, 0);
    event.Skip();
}

void CBaseDlg::OnCharHook(wxKeyEvent& event) {
    const int key = event.GetKeyCode();
    if (key == WXK_F1) {
        RequestHelp(ScreenToClient(wxGetMousePosition()));
        return;
    }
    if (key == WXK_ESCAPE) {
        OnCommand(2);
        return;
    }
    if (key == WXK_RETURN || key == WXK_NUMPAD_ENTER) {
        // The key's window is the focused one; the focus query does not see inside every
        // native control (a drop-down list's button), so it is only the fallback.
        wxWindow* start = dynamic_cast<wxWindow*>(event.GetEventObject());
        if (!start || start == this)
            start = FindFocus();
        for (wxWindow* focus = start; focus && focus != this; focus = focus->GetParent()) {
            if (std::find(enterMovesNext_.begin(), enterMovesNext_.end(), focus) != enterMovesNext_.end()) {
                if (wxWindow* next = NextDialogControl(focus))
                    next->SetFocus();
                return;
            }
        }
        // Enter anywhere else presses the default button.
        for (wxWindow* child : GetChildren()) {
            auto* button = dynamic_cast<wxButton*>(child);
            if (button && button->IsEnabled() && GetDefaultItem() == button) {
                OnCommand(ControlTemplateId(button));
                return;
            }
        }
    }
    event.Skip();
}

void CBaseDlg::OnButton(wxCommandEvent& event) {
    const int id = ControlTemplateId(dynamic_cast<wxWindow*>(event.GetEventObject()));
    if (id != 0 && id != 0xFFFF)
        OnCommand(id);
}

void CBaseDlg::OnClose(wxCloseEvent&) { OnCommand(2); }

} // namespace pelreg::ui
