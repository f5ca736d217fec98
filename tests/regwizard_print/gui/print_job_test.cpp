/*
 * Runs print jobs against a fake printer, printer dialog and abort dialog, and compares the calls
 * they receive. The fakes and the job append to one shared Log, so a single list shows how dialog,
 * document, pages and cleanup follow each other. The fixture joins them through SetUi; a test then
 * sets switches on the log or the fakes and calls Print. The last test uses no fakes: it prints
 * the registration form through the PDF printer to real files in a temporary folder.
 */
#include "regwizard/print/ByMail.h"
#include "regwizard/print/PdfPrinter.h"
#include "regwizard/print/QrxPrint.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>

namespace {

using namespace pelreg;
using namespace pelreg::print;

// A printer that keeps a log of the job's calls and draws on an image.
struct Log {
    std::vector<std::string> calls;
    std::string title;
    // Kept here and not in the device, because each confirmed dialog makes a new FakeDevice and
    // the orientation has to outlast it.
    int orientation = kPortrait;
    int resets = 0;
    bool failStart = false;
    int failEndPage = 0; // the page number whose end fails, 0: none
};

class FakeDevice final : public PrintDevice {
public:
    explicit FakeDevice(Log& log) : log_(log) {}
    ~FakeDevice() override {
        cairo_destroy(cairo_);
        cairo_surface_destroy(surface_);
    }
    bool StartDoc(const std::string& title) override {
        log_.title = title;
        log_.calls.push_back("StartDoc");
        return !log_.failStart;
    }
    bool StartPage() override {
        log_.calls.push_back("StartPage");
        ++pages_;
        return true;
    }
    int EndPage() override {
        log_.calls.push_back("EndPage");
        // StartPage has already counted this page, so pages_ is 1 or more here and a failEndPage
        // of 0 never matches. With failEndPage 2, page 1 answers 1 and page 2 answers -1.
        return pages_ == log_.failEndPage ? -1 : 1;
    }
    bool EndDoc() override {
        log_.calls.push_back("EndDoc");
        return true;
    }
    void AbortDoc() override { log_.calls.push_back("AbortDoc"); }
    gdi::DeviceContext& Dc() override { return dc_; }
    PageGeometry Geometry() const override {
        PageGeometry g;
        // The same size as the image surface below, so the page the job sees is the area it can
        // draw on.
        g.width = 100;
        g.height = 130;
        return g;
    }
    int Orientation() const override { return log_.orientation; }
    void SetOrientation(int orientation) override {
        log_.orientation = orientation;
        ++log_.resets;
    }

private:
    Log& log_;
    // The next three members are each built from the one before, so their order of declaration
    // must stay.
    cairo_surface_t* surface_ = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 100, 130);
    cairo_t* cairo_ = cairo_create(surface_);
    gdi::DeviceContext dc_{cairo_};
    int pages_ = 0;
};

struct FakeDialog final : PrinterDialog {
    Log& log;
    bool cancel = false;
    unsigned from = 0;
    unsigned to = 0;
    explicit FakeDialog(Log& l) : log(l) {}
    std::unique_ptr<PrintDevice> Run(CQrxPrintInfo& info, void*) override {
        log.calls.push_back("Dialog");
        if (cancel)
            return nullptr;
        // Zero means the user left the range alone, and the info keeps what it had.
        if (from)
            info.SetFromPage(from);
        if (to)
            info.SetToPage(to);
        return std::make_unique<FakeDevice>(log);
    }
};

struct FakeAbort final : AbortDialog {
    Log& log;
    unsigned abortAfterPage;
    explicit FakeAbort(Log& l, unsigned after) : log(l), abortAfterPage(after) {}
    // Logs the moment the job lets go of the dialog; the tests expect this as the last entry,
    // after EndPrinting.
    ~FakeAbort() override { log.calls.push_back("AbortClosed"); }
    void SetTexts(const std::string&, const std::string&, const std::string&) override { log.calls.push_back("AbortShown"); }
    void SetPage(unsigned page) override {
        log.calls.push_back("Page " + std::to_string(page));
        current = page;
    }
    // Compares with the page last announced through SetPage. An abortAfterPage of 0 turns aborting
    // off.
    bool UserAborted() override { return abortAfterPage != 0 && current == abortAfterPage; }
    unsigned current = 0;
};

class RecordingJob final : public CQrxPrint {
public:
    Log& log;
    std::string title = "Short";
    explicit RecordingJob(Log& l) : log(l) {}

protected:
    void OnPrint() override { log.calls.push_back("Print " + std::to_string(GetPrintInfo()->currentPage)); }
    void OnEndPrinting() override { log.calls.push_back("EndPrinting"); }
    std::string GetTitle() override { return title; }
};

struct PrintJob : ::testing::Test {
    Log log;
    FakeDialog dialog{log};
    RecordingJob job{log};
    std::vector<std::string> messages;
    unsigned abortAfter = 0;
    void SetUp() override {
        // The factory reads abortAfter when a job asks for the dialog, so a test can still change
        // it after SetUp.
        job.SetUi({&dialog, [this](void*) { return std::make_unique<FakeAbort>(log, abortAfter); },
                   [this](const std::string& m) { messages.push_back(m); }});
    }
    std::vector<std::string> Printed() const {
        std::vector<std::string> out;
        for (const auto& c : log.calls)
            if (c.rfind("Print ", 0) == 0)
                out.push_back(c);
        return out;
    }
};

TEST_F(PrintJob, PagesPrintInTheChosenOrderBetweenDocumentCalls) {
    struct Case {
        unsigned min, max, from, to;
        std::vector<std::string> pages;
    } cases[] = {
        {1, 5, 3, 1, {"Print 3", "Print 2", "Print 1"}},
        {1, 5, 2, 4, {"Print 2", "Print 3", "Print 4"}},
        {1, 3, 1, 9, {"Print 1", "Print 2", "Print 3"}}, // to page lowered to the maximum
        {1, kPagesUnknown, 0, 0, {"Print 1"}},            // page count not given: one page
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.from);
        // All cases share the fixture's log, so entries of the previous case would spoil the
        // checks on its front and on the page list.
        log.calls.clear();
        dialog.from = c.from;
        dialog.to = c.to;
        // A fresh info for each case, as the dialog writes the chosen range into it.
        CQrxPrintInfo info(nullptr);
        info.SetMinPage(c.min);
        info.SetMaxPage(c.max);
        ASSERT_TRUE(job.Print(info, nullptr));
        EXPECT_EQ(Printed(), c.pages);
        EXPECT_EQ(log.calls.front(), "Dialog");
        // A finished job ends with EndDoc, EndPrinting, AbortClosed, so these are looked up from
        // the back whatever the number of pages.
        EXPECT_EQ(log.calls[log.calls.size() - 3], "EndDoc");
        EXPECT_EQ(log.calls[log.calls.size() - 2], "EndPrinting");
        EXPECT_EQ(log.calls.back(), "AbortClosed");
        // The job holds the print info only while Print runs; OnPrint may use it, a caller
        // afterwards may not.
        EXPECT_EQ(job.GetPrintInfo(), nullptr);
    }
}

TEST_F(PrintJob, CancelledDialogPrintsNothingAndAnswersFalse) {
    dialog.cancel = true;
    CQrxPrintInfo info(nullptr);
    EXPECT_FALSE(job.Print(info, nullptr));
    EXPECT_EQ(log.calls, std::vector<std::string>{"Dialog"});
}

TEST_F(PrintJob, ADocumentThatCannotStartShowsTheMessageAndStillCountsAsConfirmed) {
    log.failStart = true;
    CQrxPrintInfo info(nullptr);
    // Print answers whether the printer dialog was confirmed, not whether anything was printed.
    EXPECT_TRUE(job.Print(info, nullptr));
    EXPECT_EQ(messages, std::vector<std::string>{"Could not start print job."});
    EXPECT_TRUE(Printed().empty());
    EXPECT_EQ(std::count(log.calls.begin(), log.calls.end(), "EndDoc"), 0);
    EXPECT_EQ(log.calls.back(), "AbortClosed");
}

TEST_F(PrintJob, TitleIsCutTo31CharactersAndOrientationResetOnlyWhenItDiffers) {
    job.title = std::string(40, 'T');
    CQrxPrintInfo info(nullptr);
    info.SetMaxPage(1);
    ASSERT_TRUE(job.Print(info, nullptr));
    EXPECT_EQ(log.title, std::string(31, 'T'));
    // The log starts in portrait and the info was not changed, so the device is left as it is.
    // Landscape below differs and costs exactly one reset.
    EXPECT_EQ(log.resets, 0);
    info.SetOrientation(kLandscape);
    ASSERT_TRUE(job.Print(info, nullptr));
    EXPECT_EQ(log.resets, 1);
    EXPECT_EQ(log.orientation, kLandscape);
}

TEST_F(PrintJob, CancelInThePrintingDialogOrAFailedPageStopsWithoutEndingTheDocument) {
    for (bool userCancel : {true, false}) {
        SCOPED_TRACE(userCancel);
        log.calls.clear();
        // The first round has the user abort at page 2, the second has EndPage fail for page 2.
        // Both must print pages 1 and 2 of 5 and then stop.
        abortAfter = userCancel ? 2 : 0;
        log.failEndPage = userCancel ? 0 : 2;
        CQrxPrintInfo info(nullptr);
        info.SetMaxPage(5);
        dialog.from = 1;
        dialog.to = 5;
        ASSERT_TRUE(job.Print(info, nullptr));
        EXPECT_EQ(Printed(), (std::vector<std::string>{"Print 1", "Print 2"}));
        EXPECT_EQ(std::count(log.calls.begin(), log.calls.end(), "EndDoc"), 0);
        EXPECT_EQ(log.calls.back(), "AbortClosed");
    }
}

TEST(RegisterByMail, NoticeFollowsAConfirmedPrintEvenWhenTheJobCouldNotStart) {
    // The process id keeps test runs at the same time out of each other's folder.
    const std::string folder = (std::filesystem::temp_directory_path() / ("bymail_" + std::to_string(getpid()))).string();
    std::filesystem::create_directories(folder);
    struct Case {
        const char* what;
        bool cancel;
        std::string path;
        bool closes;
        int messages;
    } cases[] = {
        {"printed", false, folder + "/form.pdf", true, 0},
        {"cancelled", true, folder + "/cancelled.pdf", false, 0},
        {"could not start", false, folder + "/missing/form.pdf", true, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CRegForm form;
        FillRegForm(form, MailOwner{}, FormExtras{});
        PdfPrinterSettings settings;
        settings.path = c.path;
        PdfPrinterDialog dialog(settings);
        dialog.cancel = c.cancel;
        int messages = 0;
        form.SetUi({&dialog, nullptr, [&](const std::string&) { ++messages; }});
        int notices = 0;
        EXPECT_EQ(PrintRegistrationForm(form, nullptr, [&] { ++notices; }), c.closes);
        EXPECT_EQ(notices, c.closes ? 1 : 0);
        EXPECT_EQ(messages, c.messages);
        // A file may exist only for the "printed" case. The "missing" subfolder is never created,
        // so that job cannot open its file and reports one message instead.
        EXPECT_EQ(std::filesystem::exists(c.path), !c.cancel && c.messages == 0);
    }
    std::filesystem::remove_all(folder);
}

} // namespace
