#pragma once
// The wizard's own print job: the printer dialog, the document and page calls with per-page hooks,
// and the "Printing" dialog whose Cancel is looked at between pages. The printer itself is behind
// PrintDevice: the wx printer dialog gives one that draws through GTK, tests use a PDF device.
#include "regwizard/gdi/Gdi.h"

#include <functional>
#include <memory>
#include <string>

namespace pelreg::print {

inline constexpr int kPortrait = 1;
inline constexpr int kLandscape = 2;
inline constexpr unsigned kPagesUnknown = 0xFFFF;
inline constexpr size_t kMaxTitleLength = 31;

// What the device tells the page about itself (device pixels).
struct PageGeometry {
    int dpiX = 300;
    int dpiY = 300;
    int width = 0;  // printable area
    int height = 0;
    int physicalWidth = 0; // 0: the device cannot say
    int physicalHeight = 0;
    bool hasOffset = false;
    int offsetX = 0; // printable area from the paper's corner
    int offsetY = 0;
};

class PrintDevice {
public:
    virtual ~PrintDevice() = default;
    virtual bool StartDoc(const std::string& title) = 0;
    virtual bool StartPage() = 0;
    // Negative on failure.
    virtual int EndPage() = 0;
    // False when the document could not be completed (nothing of it is kept then).
    virtual bool EndDoc() = 0;
    // Drops a document that will not be ended: nothing of it reaches the printer or the file.
    virtual void AbortDoc() {}
    virtual gdi::DeviceContext& Dc() = 0;
    virtual PageGeometry Geometry() const = 0;
    virtual int Orientation() const = 0;
    virtual void SetOrientation(int orientation) = 0;
    virtual std::string DeviceName() const { return {}; }
    virtual std::string PortName() const { return {}; }
};

class CQrxPrintInfo;

// The printer dialog: answers the chosen printer, or null when it was cancelled. It may change
// the info's from and to pages.
class PrinterDialog {
public:
    virtual ~PrinterDialog() = default;
    virtual std::unique_ptr<PrintDevice> Run(CQrxPrintInfo& info, void* parent) = 0;
    // Shows the dialog and, when it is confirmed, runs job with the chosen printer; answers whether
    // it was confirmed. A toolkit whose print run calls the application back for its pages (GTK)
    // runs job from inside that run, where the printer's page is known.
    virtual bool RunJob(CQrxPrintInfo& info, void* parent, const std::function<void(PrintDevice&)>& job) {
        std::unique_ptr<PrintDevice> device = Run(info, parent);
        if (!device)
            return false;
        job(*device);
        return true;
    }
};

// The modeless "Printing" dialog.
class AbortDialog {
public:
    virtual ~AbortDialog() = default;
    virtual void SetTexts(const std::string& title, const std::string& device, const std::string& port) = 0;
    virtual void SetPage(unsigned page) = 0;
    // The job's abort procedure, asked as each page goes to the printer: keeps the dialog
    // responsive and answers whether the user pressed Cancel (the page then counts as failed).
    virtual bool UserAborted() = 0;
};

class CQrxPrintInfo {
public:
    explicit CQrxPrintInfo(void* parent) : parent_(parent) {}
    void SetMinPage(unsigned page) { minPage_ = page & 0xFFFF; }
    void SetMaxPage(unsigned page) { maxPage_ = page & 0xFFFF; }
    void SetOrientation(int orientation) { orientation_ = orientation; }
    void SetFromPage(unsigned page) { fromPage_ = page & 0xFFFF; }
    void SetToPage(unsigned page) { toPage_ = page & 0xFFFF; }
    unsigned MinPage() const { return minPage_; }
    unsigned MaxPage() const { return maxPage_; }
    unsigned FromPage() const { return fromPage_; }
    unsigned ToPage() const { return toPage_; }
    int Orientation() const { return orientation_; }
    void* Parent() const { return parent_; }

    bool continuePrinting = true;
    unsigned currentPage = 1;
    gdi::Rect drawingRect;

private:
    void* parent_ = nullptr;
    unsigned minPage_ = 1;
    unsigned maxPage_ = kPagesUnknown;
    unsigned fromPage_ = 1;
    unsigned toPage_ = kPagesUnknown;
    int orientation_ = kPortrait;
};

class CQrxPrint {
public:
    // The printer dialog and abort dialog the job uses, and where its one message goes.
    struct Ui {
        PrinterDialog* printerDialog = nullptr;
        std::function<std::unique_ptr<AbortDialog>(void* parent)> makeAbortDialog;
        std::function<void(const std::string&)> showMessage;
    };

    CQrxPrint() = default;
    virtual ~CQrxPrint();
    CQrxPrint(const CQrxPrint&) = delete;
    CQrxPrint& operator=(const CQrxPrint&) = delete;

    void SetUi(Ui ui) { ui_ = std::move(ui); }

    virtual bool Print(CQrxPrintInfo& info, void* parent);
    CQrxPrintInfo* GetPrintInfo() { return info_; }

protected:
    // The printer dialog; once it is confirmed, job runs with Device() set. Answers whether it was
    // confirmed.
    virtual bool DoPreparePrinting(const std::function<void()>& job);
    virtual void OnPrepareDC();
    virtual void OnBeginPrinting();
    virtual void OnPrint() {}
    virtual void OnEndPrinting() {}
    virtual void CreateAbortDialog();
    virtual void DestroyAbortDialog();
    virtual void UpdatePageNumber();
    virtual std::string GetTitle() { return {}; }

    PrintDevice* Device() { return device_; }

private:
    // Everything after a confirmed printer dialog: the document, its pages and the hooks.
    void RunDocument();

    CQrxPrintInfo* info_ = nullptr;
    void* parent_ = nullptr;
    std::unique_ptr<AbortDialog> abortDialog_;
    PrintDevice* device_ = nullptr; // the dialog's printer, while the job runs
    Ui ui_;
};

// The job's texts.
inline constexpr const char* kCouldNotStartPrintJob = "Could not start print job.";
inline constexpr const char* kCouldNotFinishPrintJob = "Could not finish print job.";

} // namespace pelreg::print
