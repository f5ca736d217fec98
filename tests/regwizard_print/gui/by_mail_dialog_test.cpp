// Register by Mail from the method menu with the real dialogs: the print command checks and saves
// the owner's details, prints the form, and only a confirmed printer dialog brings the notice and
// closes the dialog.
#include "GtkPrintDriver.h"

#include "tests/regwizard_ui/DialogTestSupport.h"

#include "regwizard/print/PdfPrinter.h"
#include "regwizard/print/WxPrintJob.h"
#include "regwizard/ui/MailDialogs.h"

#include <array>

namespace pelreg::ui::test {
namespace {

using Pairs = std::vector<std::pair<int32_t, uint32_t>>;
using print::PdfPrinterDialog;
using print::PdfPrinterSettings;

// Lets pdftotext write the page text to a pipe, with -layout so that words printed side by side
// stay on one line. If the pipe cannot be opened the result is empty, and the callers' searches
// then fail.
std::string PdfText(const std::string& path) {
    std::string text;
    if (FILE* pipe = popen(("pdftotext -layout '" + path + "' -").c_str(), "r")) {
        std::array<char, 4096> buffer{};
        size_t n = 0;
        // A read may fill only part of the buffer, so just the n bytes received are appended; a
        // count of 0 ends the loop.
        while ((n = fread(buffer.data(), 1, buffer.size(), pipe)) > 0)
            text.append(buffer.data(), n);
        pclose(pipe);
    }
    return text;
}

// A static text of the dialog that reads text.
bool Shows(wxDialog& dialog, const std::string& text) {
    for (CPropCtl* control : Base(dialog).TextStatics())
        if (control->Text() == text)
            return true;
    return false;
}

// Fills the owner's fields except the phone. The first name is a parameter because the tests vary
// it: blanks around it, a second name after a cancel, or nothing at all. Fields 1007 and 1010 stay
// empty, and the print must still be accepted.
void FillOwner(wxDialog& d, const std::string& first) {
    Type(d, 1005, first);
    Type(d, 1006, "Lovelace");
    Type(d, 1007, "");
    Type(d, 1009, "12 Byron Street");
    Type(d, 1010, "");
    Type(d, 1011, "Springfield");
    Type(d, 1012, "XX");
    Type(d, 1013, "55501");
}

// Swaps the wizard's printer dialog for one that writes a PDF into the test's folder, with the
// confirm or cancel answer fixed in advance. Tests compare printersMade_ to learn how often a
// print command got as far as asking for a printer.
class ByMailTest : public DialogTest {
protected:
    void TearDown() override {
        // The factory is global and the one set by PrintersInTurn captures this fixture, so it
        // must be gone before the fixture is.
        print::SetWizardPrinterDialogFactory(nullptr);
        DialogTest::TearDown();
    }
    // The printers the next print commands get, in turn.
    void PrintersInTurn(std::vector<PdfPrinterSettings> settings, std::vector<bool> cancel) {
        // The two lists are copied into the factory and outlive this call, while the turn counter
        // stays in the fixture for the tests to read.
        print::SetWizardPrinterDialogFactory([this, settings, cancel]() -> std::unique_ptr<print::PrinterDialog> {
            // Further requests reuse the last entry: with two settings the turns are 0, 1, 1 and
            // so on. settings must therefore not be empty, and cancel needs an entry for each
            // setting.
            const size_t turn = std::min(printersMade_++, settings.size() - 1);
            auto dialog = std::make_unique<PdfPrinterDialog>(settings[turn]);
            dialog->cancel = cancel[turn];
            return dialog;
        });
    }
    PdfPrinterSettings Pdf(const std::string& name) const {
        PdfPrinterSettings settings;
        settings.path = dir_ + "/" + name;
        return settings;
    }
    size_t printersMade_ = 0;
};

TEST_F(ByMailTest, ConfirmedPrintShowsTheNoticeAndEndsMailAndMenu) {
    ChooseCountry(1222);
    PrintersInTurn({Pdf("form.pdf")}, {false});
    bool noticeText = false;
    uint32_t noticeParent = 0;
    Script script({
        {5000, [](wxDialog& d) { Press(d, 1001); }},
        {5001, [](wxDialog& d) {
             // The blanks around the name and the loose form of the phone number are deliberate:
             // the checks below expect them saved as "Ada" and "123 555-6789".
             FillOwner(d, "  Ada ");
             Type(d, 1014, "(123) 555 6789");
             Press(d, 1027);
         }},
        {5033, [&](wxDialog& d) {
             // The text and the parent are read while the notice is open; the checks wait until
             // all dialogs have closed.
             noticeText = Shows(d, "Fax or mail your printed registration form to Pelloran.");
             noticeParent = IdOf(static_cast<wxDialog*>(d.GetParent()));
             Press(d, 1);
         }},
    });
    CRegisterDlg menu(nullptr);
    EXPECT_EQ(menu.DoModal(), kResultOk);
    EXPECT_TRUE(script.Finished());
    EXPECT_TRUE(noticeText);
    EXPECT_EQ(noticeParent, 5001u);
    // The first number of a pair is 1 for opening and 2 for closing. Dialog 30722 must have come
    // and gone before the notice 5033 opens, and mail 5001 closes ahead of the menu 5000 that
    // opened it.
    EXPECT_EQ(OpenCloseNotes(), (Pairs{{1, 5000}, {1, 5001}, {1, 30722}, {2, 30722}, {1, 5033}, {2, 5033}, {2, 5001}, {2, 5000}}));
    EXPECT_EQ(Owner("CustomerInformation", "FirstName"), "Ada");
    EXPECT_EQ(Owner("CustomerInformation", "Phone"), "123 555-6789");
    const std::string text = PdfText(dir_ + "/form.pdf");
    for (const char* value : {"Printed ", "Ada Lovelace", "12 Byron Street", "Springfield, XX 55501", "123 555-6789",
                              "CR3-1944", "Tavik Registration", "P.O. Box 555", "the Tavik Battle Atlas!",
                              "to 212-555-0144"})
        EXPECT_NE(text.find(value), std::string::npos) << value << " in\n" << text;
    // The country field of the bottom third only: country 1222 has no country line in the address.
    const size_t country = text.find("United States");
    EXPECT_NE(country, std::string::npos);
    // Searching again from one character past the first hit proves that the country is printed
    // exactly once.
    EXPECT_EQ(text.find("United States", country + 1), std::string::npos);
}

// Prints twice from one open dialog, cancelling the first time. The name is changed in between, so
// the second form shows whether the entries are read afresh for each print.
TEST_F(ByMailTest, CancelledPrinterDialogKeepsTheDialogAndTheNextPrintTakesTheNewEntries) {
    ChooseCountry(1222);
    PrintersInTurn({Pdf("cancelled.pdf"), Pdf("second.pdf")}, {true, false});
    bool openAfterCancel = false;
    Script script({
        {5001, [&](wxDialog& d) {
             FillOwner(d, "Ada");
             Press(d, 1027);
             // Press has returned, so the cancelled print command is over, and the dialog must
             // still be visible and in its modal loop.
             openAfterCancel = d.IsShown() && d.IsModal();
             Type(d, 1005, "Augusta");
             Press(d, 1027);
         }},
        {5033, [](wxDialog& d) { Press(d, 1); }},
    });
    CByMailDlg dialog(nullptr);
    EXPECT_EQ(dialog.DoModal(), kResultOk);
    EXPECT_TRUE(script.Finished());
    EXPECT_TRUE(openAfterCancel);
    EXPECT_EQ(printersMade_, 2u);
    // A cancelled print must not even create its file.
    EXPECT_FALSE(std::filesystem::exists(dir_ + "/cancelled.pdf"));
    EXPECT_NE(PdfText(dir_ + "/second.pdf").find("Augusta Lovelace"), std::string::npos);
}

// The PDF is aimed at a folder that does not exist, so the job fails after the printer dialog was
// confirmed. The failure is told in a message box, yet the notice follows and the dialog still
// ends with OK.
TEST_F(ByMailTest, JobThatCannotStartStillBringsTheNotice) {
    ChooseCountry(1222);
    PrintersInTurn({Pdf("no such folder/form.pdf")}, {false});
    std::string message;
    Script script({
        {5001, [](wxDialog& d) {
             FillOwner(d, "Ada");
             Press(d, 1027);
         }},
        {0, [&](wxDialog& d) {
             // Only the wizard's own box supplies the text. Any other dialog is closed as well,
             // but leaves message empty so that the comparison fails instead of the test hanging.
             if (auto* box = dynamic_cast<WizardMessageBox*>(&d))
                 message = box->Text();
             d.EndModal(wxID_OK);
         }},
        {5033, [](wxDialog& d) { Press(d, 1); }},
    });
    CByMailDlg dialog(nullptr);
    EXPECT_EQ(dialog.DoModal(), kResultOk);
    EXPECT_TRUE(script.Finished());
    EXPECT_EQ(message, "Could not start print job.");
}

TEST_F(ByMailTest, MissingFieldsStopThePrintBeforeThePrinterDialog) {
    ChooseCountry(1222);
    PrintersInTurn({Pdf("form.pdf")}, {false});
    Script script({
        {5001, [](wxDialog& d) {
             FillOwner(d, "");
             Press(d, 1027);
         }},
        {5022, [](wxDialog& d) {
             // The parent is fetched before the press, because 5022 closes with it. Cancelling the
             // mail dialog is put off until later, since its print command is still running
             // underneath 5022.
             auto* mail = static_cast<wxDialog*>(d.GetParent());
             Press(d, 1);
             Later(*mail, [mail] { Press(*mail, 2); });
         }},
    });
    CByMailDlg dialog(nullptr);
    EXPECT_EQ(dialog.DoModal(), kResultCancel);
    EXPECT_TRUE(script.Finished());
    // The missing name was found before any printer was asked for.
    EXPECT_EQ(printersMade_, 0u);
}

// The toolkit's own printer dialog: cancelled first (the dialog stays), then confirmed with GTK's
// print-to-file printer.
TEST_F(ByMailTest, GtkPrinterDialogCancelledThenConfirmed) {
    ChooseCountry(1222);
    const std::string path = dir_ + "/gtk.pdf";
    // This changes the print data shared by the whole process, from which the printer dialog
    // created below starts.
    print::test::PrintToFileNext(print::WxPrinterDialog::ProcessPrintData(), path);
    print::SetWizardPrinterDialogFactory([] { return std::make_unique<print::WxPrinterDialog>(); });
    bool cancelAnswered = false;
    bool okAnswered = false;
    bool openAfterCancel = false;
    wxDialog* mail = nullptr;
    // The two entries with id 0 stand for GTK's printer dialog, which has no wizard id. They only
    // start a timer that answers it, because the dialog may not have chosen its printer yet when
    // the entry runs.
    Script script({
        {5001, [&](wxDialog& d) {
             mail = &d;
             FillOwner(d, "Ada");
             Press(d, 1027);
         }},
        {0, [&](wxDialog&) {
             print::test::AnswerGtkPrintDialog(print::test::kGtkResponseCancel, [&](bool answered) {
                 cancelAnswered = answered;
                 // The second print waits until the cancelled printer dialog has returned to the
                 // print command; pressing the button here would start it inside the first one.
                 Soon([&] {
                     openAfterCancel = mail->IsShown();
                     Press(*mail, 1027);
                 });
             });
         }},
        {0, [&](wxDialog&) { print::test::AnswerGtkPrintDialog(print::test::kGtkResponseOk, [&](bool answered) { okAnswered = answered; }); }},
        {5033, [](wxDialog& d) { Press(d, 1); }},
    });
    CByMailDlg dialog(nullptr);
    EXPECT_EQ(dialog.DoModal(), kResultOk);
    EXPECT_TRUE(script.Finished());
    EXPECT_TRUE(cancelAnswered);
    EXPECT_TRUE(openAfterCancel);
    EXPECT_TRUE(okAnswered);
    EXPECT_NE(PdfText(path).find("Ada Lovelace"), std::string::npos);
}

} // namespace
} // namespace pelreg::ui::test
