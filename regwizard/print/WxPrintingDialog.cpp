#include "regwizard/print/WxPrintingDialog.h"

#include <wx/app.h>
#include <wx/button.h>
#include <wx/dialog.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

namespace pelreg::print {
namespace {

// The modeless "Printing" dialog. Cancel only sets the flag; the job looks at it between pages.
class WxAbortDialog final : public AbortDialog {
public:
    explicit WxAbortDialog(wxWindow* parent) : parent_(parent) {
        dialog_ = new wxDialog(parent, wxID_ANY, wxTheApp ? wxTheApp->GetAppDisplayName() : wxString("Printing"));
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        for (wxStaticText** text : {&title_, &device_, &port_, &page_}) {
            *text = new wxStaticText(dialog_, wxID_ANY, wxEmptyString);
            sizer->Add(*text, 0, wxALL | wxALIGN_CENTRE_HORIZONTAL, 4);
        }
        auto* cancel = new wxButton(dialog_, wxID_CANCEL, "Cancel");
        sizer->Add(cancel, 0, wxALL | wxALIGN_CENTRE_HORIZONTAL, 8);
        cancel->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { aborted_ = true; });
        dialog_->SetSizerAndFit(sizer);
        if (parent_)
            parent_->Disable();
        dialog_->CentreOnParent();
        dialog_->Show();
    }
    ~WxAbortDialog() override {
        if (parent_)
            parent_->Enable();
        dialog_->Destroy();
    }
    void SetTexts(const std::string& title, const std::string& device, const std::string& port) override {
        title_->SetLabel(wxString::FromUTF8(title));
        device_->SetLabel(wxString::FromUTF8(device));
        port_->SetLabel(wxString::FromUTF8(port));
        dialog_->Fit();
    }
    void SetPage(unsigned page) override { page_->SetLabel(wxString::Format("Page %u", page)); }
    bool UserAborted() override {
        // Only the dialog's own input gets through while a page prints.
        wxSafeYield(dialog_, true);
        return aborted_;
    }

private:
    wxWindow* parent_ = nullptr;
    wxDialog* dialog_ = nullptr;
    wxStaticText* title_ = nullptr;
    wxStaticText* device_ = nullptr;
    wxStaticText* port_ = nullptr;
    wxStaticText* page_ = nullptr;
    bool aborted_ = false;
};

} // namespace

std::unique_ptr<AbortDialog> MakeWxAbortDialog(void* parent) {
    return std::make_unique<WxAbortDialog>(static_cast<wxWindow*>(parent));
}

} // namespace pelreg::print
