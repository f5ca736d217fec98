// The print job's "Printing" dialog: template 30722 on the wizard's base dialog, with its host
// notifications, and its Cancel stopping a running job so that nothing of it is printed.
#include "tests/regwizard_ui/DialogTestSupport.h"

#include "regwizard/print/PdfPrinter.h"
#include "regwizard/print/WxPrintJob.h"
#include "regwizard/ui/MailDialogs.h"
#include "regwizard/ui/PrintingDlg.h"

#include <wx/button.h>
#include <wx/frame.h>
#include <wx/time.h>

namespace pelreg::ui::test {
namespace {

using Pairs = std::vector<std::pair<int32_t, uint32_t>>;

CQrxPrintingDlg* OpenPrintingDialog() {
    for (wxWindow* window : wxTopLevelWindows)
        if (auto* dialog = dynamic_cast<CQrxPrintingDlg*>(window); dialog && dialog->IsShown())
            return dialog;
    return nullptr;
}

// The dialog whose native window the host was given.
CQrxPrintingDlg* PrintingDialogOf(void* handle) {
    for (wxWindow* window : wxTopLevelWindows)
        if (auto* dialog = dynamic_cast<CQrxPrintingDlg*>(window); dialog && dialog->GetHandle() == handle)
            return dialog;
    return nullptr;
}

// What a click on the dialog's Cancel does: an event the toolkit delivers while the job runs.
void ClickCancelSoon(CQrxPrintingDlg& dialog) {
    wxWindow* cancel = dialog.GetControl(2);
    ASSERT_NE(cancel, nullptr);
    auto* click = new wxCommandEvent(wxEVT_BUTTON, cancel->GetId());
    click->SetEventObject(cancel);
    cancel->GetEventHandler()->QueueEvent(click);
}

// The dialog as the user sees it in the middle of a job (for docs/regwizard).
void Screenshot(wxDialog& dialog, const std::string& file) {
    const wxLongLong until = wxGetLocalTimeMillis() + 400;
    while (wxGetLocalTimeMillis() < until)
        wxTheApp->Yield(true);
    const wxRect r = dialog.GetScreenRect();
    const std::string command = "import -window root -crop " + std::to_string(r.width) + "x" + std::to_string(r.height) +
                                "+" + std::to_string(r.x) + "+" + std::to_string(r.y) + " +repage " + file;
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
}

// Three pages; what the dialog shows is looked at while page 2 prints, and the user presses
// Cancel then.
class ThreePages final : public print::CQrxPrint {
public:
    std::vector<unsigned> printed;
    std::map<int, std::string> shown;
    bool parentDisabled = false;
    std::string caption;
    wxWindow* parent = nullptr;

protected:
    void OnPrint() override {
        const unsigned page = GetPrintInfo()->currentPage;
        printed.push_back(page);
        if (page != 2)
            return;
        CQrxPrintingDlg* dialog = OpenPrintingDialog();
        ASSERT_NE(dialog, nullptr);
        for (int id : {kPrintingTitleControl, kPrintingDeviceControl, kPrintingPortControl, kPrintingPageControl})
            shown[id] = dialog->GetControlText(id);
        caption = std::string(dialog->GetTitle().utf8_str());
        parentDisabled = parent && !parent->IsEnabled();
        if (const char* shots = std::getenv("PELREG_SCREENSHOT_DIR"))
            Screenshot(*dialog, std::string(shots) + "/printing-job.png");
        ClickCancelSoon(*dialog);
    }
    std::string GetTitle() override { return "Registration Form of Tavik, copy 2"; }
};

class PrintingDialogTest : public DialogTest {};

TEST_F(PrintingDialogTest, ShowsTheJobAndItsCancelStopsAfterTheCurrentPage) {
    auto* parent = new wxFrame(nullptr, wxID_ANY, "parent");
    parent->Show();
    const std::string pdf = dir_ + "/job.pdf";
    print::PdfPrinterSettings settings;
    settings.path = pdf;
    print::PdfPrinterDialog printer(settings);
    ThreePages job;
    job.parent = parent;
    job.SetUi({&printer, MakePrintingDialog, nullptr});
    print::CQrxPrintInfo info(parent);
    info.SetMinPage(1);
    info.SetMaxPage(3);
    EXPECT_TRUE(job.Print(info, parent)); // the printer dialog was confirmed

    EXPECT_EQ(job.printed, (std::vector<unsigned>{1, 2}));
    // The document's name is cut to 31 characters for the printer only.
    EXPECT_EQ(job.shown[kPrintingTitleControl], "Registration Form of Tavik, copy 2");
    EXPECT_EQ(job.shown[kPrintingDeviceControl], "PDF");
    EXPECT_EQ(job.shown[kPrintingPortControl], "on " + pdf);
    EXPECT_EQ(job.shown[kPrintingPageControl], "Page 2");
    EXPECT_EQ(job.caption, "Tavik");
    EXPECT_TRUE(job.parentDisabled);
    EXPECT_TRUE(CQrxPrintingDlg::UserAborted());
    // Usable again, and the stopped job left no file, not even a partial one.
    EXPECT_TRUE(parent->IsEnabled());
    EXPECT_FALSE(std::filesystem::exists(pdf));
    for (const auto& entry : std::filesystem::directory_iterator(dir_))
        EXPECT_EQ(entry.path().filename().string().find("job.pdf"), std::string::npos) << entry.path();
    EXPECT_EQ(OpenCloseNotes(), (Pairs{{1, 30722}, {2, 30722}}));
    parent->Destroy();
}

// Register by Mail, as the user meets it: the host hears of the "Printing" dialog, Cancel in it
// stops the job, and a form printed earlier to the same file is left as it was.
TEST_F(PrintingDialogTest, CancelWhilePrintingTheFormLeavesTheOldFileAndTellsTheHost) {
    ChooseCountry(1222);
    const std::string pdf = dir_ + "/form.pdf";
    std::ofstream(pdf) << "an earlier form";
    print::SetWizardPrinterDialogFactory([pdf]() -> std::unique_ptr<print::PrinterDialog> {
        print::PdfPrinterSettings settings;
        settings.path = pdf;
        return std::make_unique<print::PdfPrinterDialog>(settings);
    });
    // The host's callback: when the "Printing" dialog says it is up, the user presses its Cancel.
    static void* printingWindow = nullptr;
    printingWindow = nullptr;
    PelregApp().SetCallback([](int32_t code, void* window, uint32_t id, uint32_t data) {
        RecordNote(code, window, id, data);
        if (code == 1 && id == static_cast<uint32_t>(kPrintingDialogId)) {
            printingWindow = window;
            if (CQrxPrintingDlg* dialog = PrintingDialogOf(window))
                ClickCancelSoon(*dialog);
        }
    });
    Script script({
        {5001, [](wxDialog& d) {
             Type(d, 1005, "Ada");
             Type(d, 1006, "Lovelace");
             Type(d, 1009, "12 Byron Street");
             Type(d, 1011, "Springfield");
             Type(d, 1012, "XX");
             Type(d, 1013, "55501");
             Type(d, 1014, "123 555-6789");
             Press(d, 1027);
         }},
        {5033, [](wxDialog& d) { Press(d, 1); }},
    });
    CByMailDlg dialog(nullptr);
    EXPECT_EQ(dialog.DoModal(), kResultOk); // the printer dialog was confirmed
    print::SetWizardPrinterDialogFactory(nullptr);
    EXPECT_TRUE(script.Finished());
    EXPECT_NE(printingWindow, nullptr);
    EXPECT_EQ(OpenCloseNotes(), (Pairs{{1, 5001}, {1, 30722}, {2, 30722}, {1, 5033}, {2, 5033}, {2, 5001}}));
    for (const Note& note : Notes()) {
        if (note.id == static_cast<uint32_t>(kPrintingDialogId) && (note.code == 1 || note.code == 2)) {
            EXPECT_EQ(note.window, printingWindow);
        }
    }
    std::ifstream in(pdf);
    std::string text;
    std::getline(in, text);
    EXPECT_EQ(text, "an earlier form");
}

} // namespace
} // namespace pelreg::ui::test
