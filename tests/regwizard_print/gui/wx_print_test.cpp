// The form printed through the toolkit's print run: GTK's printer dialog is answered, its
// print-to-file printer writes the PDF, and the job's pages arrive there through their recordings.
#include "GtkPrintDriver.h"

#include "regwizard/print/ByMail.h"
#include "regwizard/print/PdfPrinter.h"
#include "regwizard/print/WxPrintJob.h"
#include "regwizard/ui/WxStartup.h"

#include <gtest/gtest.h>

#include <cairo-pdf.h>
#include <wx/modalhook.h>
#include <wx/printdlg.h>

#include <array>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

namespace {

using namespace pelreg;
using namespace pelreg::print;
using namespace pelreg::print::test;

// Initialised before main, and so before a test's SetUp starts the toolkit. Only the effect of the
// call matters, hence the unused value.
[[maybe_unused]] const bool kFilePrinterOnly = UseOnlyGtkFilePrinter();

// Lets pdftotext write to standard output and collects it through a pipe. If the pipe cannot be
// opened the text stays empty, and the caller's search for the form's values fails.
std::string PdfText(const std::string& path) {
    const std::string command = "pdftotext -layout '" + path + "' -";
    std::string text;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        std::array<char, 4096> buffer{};
        size_t n = 0;
        // The last read is usually shorter than the buffer, so only the n bytes received are
        // appended.
        while ((n = fread(buffer.data(), 1, buffer.size(), pipe)) > 0)
            text.append(buffer.data(), n);
        pclose(pipe);
    }
    return text;
}

// The words of a PDF with the top-left corners of their boxes, in points, one per line.
std::vector<std::string> PdfWordCorners(const std::string& path) {
    // Written beside the PDF, so it goes away with the test's folder in TearDown.
    const std::string html = path + ".html";
    EXPECT_EQ(std::system(("pdftotext -bbox '" + path + "' '" + html + "'").c_str()), 0);
    std::ifstream in(html);
    std::stringstream text;
    text << in.rdbuf();
    const std::string s = text.str();
    std::vector<std::string> words;
    // Finds name=" in the tag and reads the number after it; the 2 skips the equals sign and the
    // quote, and stod stops at the closing quote. A missing attribute gives 0.
    auto attribute = [](const std::string& tag, const char* name) {
        const size_t at = tag.find(std::string(name) + "=\"");
        return at == std::string::npos ? 0.0 : std::stod(tag.substr(at + std::strlen(name) + 2));
    };
    for (size_t at = s.find("<word "); at != std::string::npos; at = s.find("<word ", at + 1)) {
        const size_t close = s.find('>', at);
        const size_t end = s.find("</word>", close);
        // A word without its closing tag ends the scan, as the substr calls below need both
        // positions.
        if (close == std::string::npos || end == std::string::npos)
            break;
        const std::string tag = s.substr(at, close - at);
        char corner[64];
        // Rounded to whole points, so that tiny differences between two PDFs do not count: "Ada"
        // at xMin 72.3, yMin 100.8 becomes "Ada 72 101".
        std::snprintf(corner, sizeof corner, " %.0f %.0f", attribute(tag, "xMin"), attribute(tag, "yMin"));
        words.push_back(s.substr(close + 1, end - close - 1) + corner);
    }
    return words;
}

MailOwner Ada() {
    MailOwner owner;
    owner.firstName = "Ada";
    owner.lastName = "Lovelace";
    owner.address1 = "12 Byron Street";
    owner.city = "Springfield";
    owner.state = "XX";
    owner.zip = "55501";
    owner.countryName = "United States";
    owner.countryId = 1222;
    owner.phone = "123 555-6789";
    return owner;
}

FormExtras December14() {
    FormExtras extras;
    extras.productCode = "CR3-1944";
    // The tm fields count years from 1900 and months from 0, so 96 and 11 mean December 1996. Hour
    // 16 is the 4:00:00 PM that ExpectTheForm looks for.
    extras.now.tm_year = 96;
    extras.now.tm_mon = 11;
    extras.now.tm_mday = 14;
    extras.now.tm_hour = 16;
    return extras;
}

// (pdftotext gives runs of blanks as one.)
void ExpectTheForm(const std::string& text) {
    for (const char* value : {"Printed 12/14/1996 4:00:00 PM", "Ada Lovelace", "12 Byron Street", "Springfield, XX 55501",
                              "123 555-6789", "CR3-1944", "Fold Back and Outside", "Do Not Staple", "Fold Back and Inside"})
        EXPECT_NE(text.find(value), std::string::npos) << value << " in\n" << text;
}

struct WxPrint : ::testing::Test {
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(ui::EnsureWxStarted(&error)) << error << " (run under xvfb-run)";
        // One folder per process; the tests in it use different file names.
        folder = std::filesystem::temp_directory_path() / ("pelreg-wxprint-" + std::to_string(getpid()));
        std::filesystem::create_directories(folder);
    }
    void TearDown() override {
        // Set PELREG_KEEP_PDF to look at the PDFs after a run.
        if (!std::getenv("PELREG_KEEP_PDF"))
            std::filesystem::remove_all(folder);
    }
    std::filesystem::path folder;
};

// The printer a recording device stands for: it hands the job a page of a Letter printer at 300 dpi.
struct RecordingDialog final : PrinterDialog {
    std::unique_ptr<RecordingPrintDevice> device;
    // Not the way in here: the job is handed its device by RunJob below.
    std::unique_ptr<PrintDevice> Run(CQrxPrintInfo&, void*) override { return nullptr; }
    // Keeps the device in a member, so that the recorded pages can still be replayed after Print
    // has returned. True tells the job that the dialog was confirmed.
    bool RunJob(CQrxPrintInfo&, void*, const std::function<void(PrintDevice&)>& job) override {
        // 2550 by 3300 pixels at 300 dpi are 8.5 by 11 inches.
        device = std::make_unique<RecordingPrintDevice>(PaperPageGeometry(300, 2550, 3300), kPortrait);
        job(*device);
        return true;
    }
};

TEST_F(WxPrint, RecordedPagesReplayOntoAPrinterPageFromThePaperCorner) {
    CRegForm form;
    FillRegForm(form, Ada(), December14());
    RecordingDialog dialog;
    form.SetUi({&dialog, nullptr, nullptr});
    ASSERT_TRUE(form.Print(nullptr));
    ASSERT_TRUE(dialog.device->DocumentEnded());
    ASSERT_EQ(dialog.device->PageCount(), 1u);
    EXPECT_EQ(dialog.device->Title(), "Registration Form");

    // What the toolkit's page callback does: a context in device pixels from the paper's corner.
    const std::string path = (folder / "replayed.pdf").string();
    // The same Letter page in points: 8.5 x 72 = 612 and 11 x 72 = 792.
    cairo_surface_t* surface = cairo_pdf_surface_create(path.c_str(), 612, 792);
    cairo_t* cairo = cairo_create(surface);
    // The recording is in device pixels and the PDF in points, so 300 pixels must become 72
    // points; the full width of 2550 then gives 612.
    cairo_scale(cairo, 72.0 / 300, 72.0 / 300);
    // Replay counts pages from 0, so the only page of the form has index 0.
    dialog.device->Replay(0, cairo);
    dialog.device->Replay(1, cairo); // no such page: nothing
    cairo_destroy(cairo);
    // Finishing the surface writes out the rest of the PDF, which has to happen before pdftotext
    // reads the file.
    cairo_surface_finish(surface);
    cairo_surface_destroy(surface);
    ExpectTheForm(PdfText(path));

    // The same printer drawn on directly: 300 dpi, a quarter inch unprintable all round. Every word
    // lands where the replay put it.
    const std::string direct = (folder / "direct.pdf").string();
    PdfPrinterSettings settings;
    settings.path = direct;
    PdfPrinterDialog pdf(settings);
    form.SetUi({&pdf, nullptr, nullptr});
    ASSERT_TRUE(form.Print(nullptr));
    const auto replayed = PdfWordCorners(path);
    // Two empty lists would compare equal, so this makes sure that words were found at all.
    EXPECT_GT(replayed.size(), 50u);
    EXPECT_EQ(replayed, PdfWordCorners(direct));
}

TEST_F(WxPrint, GtkPrinterDialogConfirmedPrintsTheFormToItsFilePrinter) {
    const std::string path = (folder / "gtk.pdf").string();
    // Goes into the print data shared by the whole process, and must be there before Print opens
    // the dialog.
    PrintToFileNext(WxPrinterDialog::ProcessPrintData(), path);
    CRegForm form;
    FillRegForm(form, Ada(), December14());
    WxPrinterDialog dialog;
    std::vector<std::string> messages;
    // Keeps the second text of SetTexts, the device name, in the test's own string, which outlives
    // this dialog. It never aborts, so the job runs to its end.
    struct NamesPrinter final : AbortDialog {
        std::string& device;
        explicit NamesPrinter(std::string& d) : device(d) {}
        void SetTexts(const std::string&, const std::string& name, const std::string&) override { device = name; }
        void SetPage(unsigned) override {}
        bool UserAborted() override { return false; }
    };
    std::string printer;
    form.SetUi({&dialog, [&](void*) { return std::make_unique<NamesPrinter>(printer); },
                [&](const std::string& m) { messages.push_back(m); }});
    bool answered = false;
    // Arranged before Print, because Print does not return until the dialog has been answered. The
    // callback's flag shows that the dialog really was found and answered.
    AnswerGtkPrintDialog(kGtkResponseOk, [&](bool ok) { answered = ok; });
    EXPECT_TRUE(form.Print(nullptr));
    EXPECT_TRUE(answered);
    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(printer, "Print to File"); // the "Printing" dialog names the printer chosen in GTK's dialog
    ASSERT_TRUE(std::filesystem::exists(path));
    ExpectTheForm(PdfText(path));
}

TEST_F(WxPrint, GtkPrinterDialogCancelledPrintsNothing) {
    const std::string path = (folder / "cancelled.pdf").string();
    // The file is named as in the confirmed case, so its absence below is due to the cancel and
    // not to a missing path.
    PrintToFileNext(WxPrinterDialog::ProcessPrintData(), path);
    CRegForm form;
    FillRegForm(form, Ada(), December14());
    WxPrinterDialog dialog;
    form.SetUi({&dialog, nullptr, nullptr});
    bool answered = false;
    AnswerGtkPrintDialog(kGtkResponseCancel, [&](bool ok) { answered = ok; });
    EXPECT_FALSE(form.Print(nullptr));
    EXPECT_TRUE(answered);
    EXPECT_FALSE(std::filesystem::exists(path));
}

// Cancel in the "Printing" dialog after the pages were drawn: the toolkit's job is dropped.
TEST_F(WxPrint, AJobStoppedBetweenPagesSendsNothingToThePrinter) {
    struct StopAtOnce final : AbortDialog {
        void SetTexts(const std::string&, const std::string&, const std::string&) override {}
        void SetPage(unsigned) override {}
        // Already true at the first question, so the job stops as early as an abort can stop it.
        bool UserAborted() override { return true; }
    };
    const std::string path = (folder / "stopped.pdf").string();
    PrintToFileNext(WxPrinterDialog::ProcessPrintData(), path);
    CRegForm form;
    FillRegForm(form, Ada(), December14());
    WxPrinterDialog dialog;
    form.SetUi({&dialog, [](void*) { return std::make_unique<StopAtOnce>(); }, nullptr});
    AnswerGtkPrintDialog(kGtkResponseOk, [](bool) {});
    // True although nothing was printed, so only the missing file shows that the job was dropped.
    EXPECT_TRUE(form.Print(nullptr)); // the dialog was confirmed
    EXPECT_FALSE(std::filesystem::exists(path));
}

} // namespace

namespace {

TEST_F(WxPrint, UnattendedRunsPrintToThePdfTheEnvironmentNames) {
    const std::string path = (folder / "unattended.pdf").string();
    ::setenv("PELREG_PRINT_TO_PDF", path.c_str(), 1);
    // The variable is needed only during this call: the dialog keeps the path, and the print below
    // runs after the variable is gone. Unsetting it at once also keeps it from turning later tests
    // of this process to the PDF printer.
    auto printer = MakeWizardPrinterDialog();
    ::unsetenv("PELREG_PRINT_TO_PDF");
    ASSERT_NE(dynamic_cast<PdfPrinterDialog*>(printer.get()), nullptr);
    CRegForm form;
    FillRegForm(form, Ada(), December14());
    form.SetUi({printer.get(), nullptr, nullptr});
    EXPECT_TRUE(form.Print(nullptr));
    ExpectTheForm(PdfText(path));
    // Without the variable the same factory gives the toolkit's printer dialog.
    EXPECT_NE(dynamic_cast<WxPrinterDialog*>(MakeWizardPrinterDialog().get()), nullptr);
}

} // namespace
