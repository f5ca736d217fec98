#include "regwizard/print/WxPrintingDialog.h"
#include "regwizard/ui/WxStartup.h"

#include <gtest/gtest.h>

#include <wx/button.h>
#include <wx/dialog.h>
#include <wx/frame.h>
#include <wx/stattext.h>

namespace {

wxDialog* OpenPrintingDialog() {
    for (wxWindow* window : wxTopLevelWindows)
        if (auto* dialog = dynamic_cast<wxDialog*>(window); dialog && dialog->IsShown())
            return dialog;
    return nullptr;
}

TEST(PrintingDialog, CancelIsSeenBetweenPagesAndTheParentIsUsableAfterwards) {
    std::string error;
    ASSERT_TRUE(pelreg::ui::EnsureWxStarted(&error)) << error;
    auto* parent = new wxFrame(nullptr, wxID_ANY, "parent");
    parent->Show();
    {
        auto abort = pelreg::print::MakeWxAbortDialog(parent);
        EXPECT_FALSE(parent->IsEnabled());
        abort->SetTexts("Registration Form", "PDF", "on /tmp/x.pdf");
        abort->SetPage(2);
        EXPECT_FALSE(abort->UserAborted());
        wxDialog* dialog = OpenPrintingDialog();
        ASSERT_NE(dialog, nullptr);
        bool pageShown = false;
        for (wxWindow* child : dialog->GetChildren())
            if (auto* text = dynamic_cast<wxStaticText*>(child))
                pageShown |= text->GetLabel() == "Page 2";
        EXPECT_TRUE(pageShown);
        auto* cancel = dynamic_cast<wxButton*>(dialog->FindWindow(wxID_CANCEL));
        ASSERT_NE(cancel, nullptr);
        wxCommandEvent click(wxEVT_BUTTON, wxID_CANCEL);
        click.SetEventObject(cancel);
        cancel->GetEventHandler()->ProcessEvent(click);
        EXPECT_TRUE(abort->UserAborted());
    }
    EXPECT_TRUE(parent->IsEnabled());
    parent->Destroy();
}

} // namespace
