#pragma once
// CBaseDlg: every wizard dialog. It builds itself from its template, tells the host when it is
// initialised, destroyed, activated and deactivated, turns F1 into a help request for the control
// under the pointer, and runs modally.
#include "regwizard/ui/Controls.h"
#include "regwizard/ui/Templates.h"

#include <wx/dialog.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

class wxChoice;

namespace pelreg {
class CPelregApp;
}

namespace pelreg::ui {

// Help contexts of whole dialogs start here (the old framework's resource help base).
inline constexpr uint32_t kHelpContextDialogBase = 0x20000;
// The help command of a context request.
inline constexpr uint32_t kHelpContextCommand = 1;

// Grey with black text in the given font (the dialogs' own by default): the wizard's look, given to
// every dialog and message box of the wizard instead of the desktop theme's.
void ApplyWizardLook(wxWindow& window, const gdi::Font& font = gdi::Font{});

class CBaseDlg : public wxDialog {
public:
    // dialogId is what the host hears and the help context; the template is usually the same id.
    CBaseDlg(uint32_t dialogId, wxWindow* parent, int templateId = 0);
    ~CBaseDlg() override;

    // Builds the window, initialises it and runs it modally; answers the EndDialog result.
    int DoModal();
    // Builds the window, initialises it and shows it without waiting (the print job's "Printing"
    // dialog); Destroy then sends notification 2.
    void CreateModeless();
    bool Destroy() override;
    // Ends a modal dialog with result; hides a modeless one.
    void EndDialog(int result);

    uint32_t DialogId() const { return dialogId_; }
    const DialogTemplate* Template() const { return template_; }
    // The host window for dialogs whose parent is the host's (the first screens of a run).
    void SetHostWindow(void* hostWindow) { hostWindow_ = hostWindow; }

    wxWindow* GetControl(int id) const;
    std::string GetControlText(int id) const;
    void SetControlText(int id, const std::string& text);
    // The template id of a child (statics without an id answer 0xFFFF).
    int ControlTemplateId(const wxWindow* child) const;
    // The help context for a point in client coordinates: 0 outside the dialog, a control's id, or
    // the dialog's context.
    uint32_t HelpHitTest(const wxPoint& clientPoint) const;
    void RequestHelp(const wxPoint& clientPoint);
    // Every static text, for layout checks.
    std::vector<CPropCtl*> TextStatics() const;
    // The next enabled control with a tab stop after the given one, in template order, wrapping
    // around (what Enter moves to in the edits that ask for it).
    wxWindow* NextDialogControl(const wxWindow* from) const;
    // Runs the handler of a button as a click would.
    void PressButton(int id);
    void CenterOverParent();

protected:
    // The base initialisation: host notification 1. Concrete dialogs call it first, then their own
    // set-up, then CommonFinish (macros and centring).
    virtual bool OnInitDialog();
    void CommonFinish();
    virtual void OnCommand(int id);
    virtual void OnOK();
    virtual void OnCancel();
    // Data exchange when saving; false keeps the dialog open.
    virtual bool SaveData() { return true; }
    void ApplyMacrosToDialog();
    // Edits and lists in which Enter moves to the next control instead of pressing OK.
    void SetEnterMovesNext(wxWindow* control, bool moves);
    CPelregApp& App() const;

private:
    void Build();
    wxWindow* CreateControl(const ControlTemplate& control, const gdi::Rect& rect);
    void OnActivate(wxActivateEvent& event);
    void OnCharHook(wxKeyEvent& event);
    void OnButton(wxCommandEvent& event);
    void OnClose(wxCloseEvent& event);

    uint32_t dialogId_;
    int templateId_;
    const DialogTemplate* template_ = nullptr;
    wxWindow* parent_;
    void* hostWindow_ = nullptr;
    gdi::Font font_;
    std::map<const wxWindow*, int> templateIds_;
    std::vector<wxWindow*> enterMovesNext_;
    std::vector<wxWindow*> tabStops_;
    bool built_ = false;
    bool modeless_ = false;
};

} // namespace pelreg::ui
