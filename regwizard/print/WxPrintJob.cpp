#include "regwizard/print/WxPrintJob.h"

#include "regwizard/print/PdfPrinter.h"

#include <wx/cmndata.h>
#include <wx/dc.h>
#include <wx/gtk/print.h>
#include <wx/log.h>
#include <wx/print.h>
#include <wx/window.h>

#include <dlfcn.h>

#include <algorithm>
#include <cstdlib>

namespace pelreg::print {
namespace {

// wx keeps the GTK print operation to itself; the one call it has no wrapper for is taken from
// the GTK library wx has already loaded.
void CancelToolkitJob(wxPrintData& data) {
    using CancelFunction = void (*)(GtkPrintOperation*);
    static const auto cancel = reinterpret_cast<CancelFunction>(dlsym(RTLD_DEFAULT, "gtk_print_operation_cancel"));
    auto* native = dynamic_cast<wxGtkPrintNativeData*>(data.GetNativeData());
    if (cancel && native && native->GetPrintJob())
        cancel(native->GetPrintJob());
}

// A printer that cannot start a document: a run of the toolkit that failed after its dialog.
class FailedDevice final : public PrintDevice {
public:
    bool StartDoc(const std::string&) override { return false; }
    bool StartPage() override { return false; }
    int EndPage() override { return -1; }
    bool EndDoc() override { return false; }
    gdi::DeviceContext& Dc() override { return dc_; }
    PageGeometry Geometry() const override { return {}; }
    int Orientation() const override { return kPortrait; }
    void SetOrientation(int) override {}

private:
    gdi::DeviceContext dc_{nullptr};
};

// The job's side of the toolkit's print run: runs the job when the printer's page is known, then
// replays its pages.
class ReplayPrintout final : public wxPrintout {
public:
    ReplayPrintout(CQrxPrintInfo& info, const std::function<void(PrintDevice&)>& job, wxPrintData& data, int orientation)
        : wxPrintout("Registration"), info_(info), job_(job), data_(data), orientation_(orientation) {}

    bool JobRan() const { return device_ != nullptr; }

    void OnPreparePrinting() override {
        int dpiX = 0;
        int dpiY = 0;
        GetPPIPrinter(&dpiX, &dpiY);
        int width = 0;
        int height = 0;
        GetPageSizePixels(&width, &height);
        // The settings now hold the dialog's choices (the toolkit shares them with our copy).
        data_.ConvertFromNative();
        const wxString printer = data_.GetPrinterName();
        device_ = std::make_unique<RecordingPrintDevice>(PaperPageGeometry(dpiX, width, height), orientation_,
                                                         std::string(printer.utf8_str()), std::string());
        job_(*device_);
        // A job the user stopped, or one that could not start, sends nothing to the printer.
        if (!Printable())
            CancelToolkitJob(data_);
    }

    void GetPageInfo(int* minPage, int* maxPage, int* fromPage, int* toPage) override {
        if (!device_) {
            // Before the dialog: the job's own page range (an unknown count leaves it to the toolkit).
            const auto known = [](unsigned page) { return page == kPagesUnknown ? 0 : static_cast<int>(page); };
            *minPage = known(info_.MinPage());
            *maxPage = known(info_.MaxPage());
            *fromPage = known(info_.FromPage());
            *toPage = known(info_.ToPage());
            return;
        }
        // The recorded pages, in the order the job printed them; never 0 pages, which the toolkit
        // takes as an error.
        const int count = std::max<int>(1, static_cast<int>(device_->PageCount()));
        *minPage = 1;
        *maxPage = count;
        *fromPage = 1;
        *toPage = count;
    }

    bool HasPage(int page) override {
        return Printable() && page >= 1 && static_cast<size_t>(page) <= device_->PageCount();
    }

    bool OnPrintPage(int page) override {
        if (!HasPage(page) || !GetDC())
            return false;
        auto* cairo = static_cast<cairo_t*>(GetDC()->GetImpl()->GetCairoContext());
        if (!cairo)
            return false;
        device_->Replay(static_cast<size_t>(page - 1), cairo);
        return true;
    }

private:
    bool Printable() const { return device_ && device_->DocumentEnded() && device_->PageCount() > 0; }

    CQrxPrintInfo& info_;
    const std::function<void(PrintDevice&)>& job_;
    wxPrintData& data_;
    int orientation_;
    std::unique_ptr<RecordingPrintDevice> device_;
};

std::function<std::unique_ptr<PrinterDialog>()>& Factory() {
    static std::function<std::unique_ptr<PrinterDialog>()> factory;
    return factory;
}

} // namespace

PageGeometry PaperPageGeometry(int dpi, int paperWidth, int paperHeight) {
    PageGeometry g;
    g.dpiX = g.dpiY = std::max(dpi, 1);
    const int margin = g.dpiX / 4;
    g.physicalWidth = paperWidth;
    g.physicalHeight = paperHeight;
    g.width = std::max(paperWidth - 2 * margin, 0);
    g.height = std::max(paperHeight - 2 * margin, 0);
    g.hasOffset = true;
    g.offsetX = margin;
    g.offsetY = margin;
    return g;
}

RecordingPrintDevice::RecordingPrintDevice(PageGeometry geometry, int orientation, std::string deviceName, std::string portName)
    : geometry_(geometry), orientation_(orientation), deviceName_(std::move(deviceName)), portName_(std::move(portName)) {}

RecordingPrintDevice::~RecordingPrintDevice() {
    DropOpenPage();
    for (cairo_surface_t* page : pages_)
        cairo_surface_destroy(page);
}

void RecordingPrintDevice::DropOpenPage() {
    dc_.reset();
    if (cairo_)
        cairo_destroy(cairo_);
    cairo_ = nullptr;
    if (open_)
        cairo_surface_destroy(open_);
    open_ = nullptr;
}

void RecordingPrintDevice::SetOrientation(int orientation) {
    if (orientation == orientation_)
        return;
    orientation_ = orientation;
    std::swap(geometry_.dpiX, geometry_.dpiY);
    std::swap(geometry_.width, geometry_.height);
    std::swap(geometry_.physicalWidth, geometry_.physicalHeight);
    std::swap(geometry_.offsetX, geometry_.offsetY);
}

bool RecordingPrintDevice::StartDoc(const std::string& title) {
    title_ = title;
    return geometry_.width > 0 && geometry_.height > 0;
}

bool RecordingPrintDevice::StartPage() {
    DropOpenPage();
    const cairo_rectangle_t extents{0, 0, static_cast<double>(geometry_.width), static_cast<double>(geometry_.height)};
    open_ = cairo_recording_surface_create(CAIRO_CONTENT_COLOR_ALPHA, &extents);
    cairo_ = cairo_create(open_);
    dc_ = std::make_unique<gdi::DeviceContext>(cairo_);
    return cairo_status(cairo_) == CAIRO_STATUS_SUCCESS;
}

int RecordingPrintDevice::EndPage() {
    if (!open_)
        return -1;
    dc_.reset();
    cairo_destroy(cairo_);
    cairo_ = nullptr;
    // (Finishing a recording would drop what it holds.)
    if (cairo_surface_status(open_) != CAIRO_STATUS_SUCCESS) {
        DropOpenPage();
        return -1;
    }
    pages_.push_back(open_);
    open_ = nullptr;
    return 1;
}

void RecordingPrintDevice::Replay(size_t page, cairo_t* cr) const {
    if (page >= pages_.size() || !cr)
        return;
    cairo_save(cr);
    cairo_translate(cr, geometry_.offsetX, geometry_.offsetY);
    cairo_set_source_surface(cr, pages_[page], 0, 0);
    cairo_paint(cr);
    cairo_restore(cr);
}

wxPrintData& WxPrinterDialog::ProcessPrintData() {
    // Reachable for the life of the process, as the chosen printer is.
    static wxPrintData* data = new wxPrintData();
    return *data;
}

bool WxPrinterDialog::RunJob(CQrxPrintInfo& info, void* parent, const std::function<void(PrintDevice&)>& job) {
    wxPrintDialogData dialogData(ProcessPrintData());
    // The job's orientation goes into the settings before the toolkit lays out its pages.
    dialogData.GetPrintData().SetOrientation(info.Orientation() == kLandscape ? wxLANDSCAPE : wxPORTRAIT);
    ReplayPrintout printout(info, job, dialogData.GetPrintData(), info.Orientation());
    wxPrinter printer(&dialogData);
    bool printed = false;
    {
        // The toolkit's own error boxes would come on top of ours.
        wxLogNull quiet;
        printed = printer.Print(static_cast<wxWindow*>(parent), &printout, prompt_);
    }
    if (printout.JobRan()) {
        ProcessPrintData() = printer.GetPrintDialogData().GetPrintData();
        return true;
    }
    if (!printed && wxPrinter::GetLastError() == wxPRINTER_CANCELLED)
        return false;
    // Confirmed, but the toolkit never got as far as the pages.
    FailedDevice failed;
    job(failed);
    return true;
}

std::unique_ptr<PrinterDialog> MakeWizardPrinterDialog() {
    if (Factory())
        return Factory()();
    if (const char* path = std::getenv("PELREG_PRINT_TO_PDF"); path && *path) {
        PdfPrinterSettings settings;
        settings.path = path;
        return std::make_unique<PdfPrinterDialog>(settings);
    }
    return std::make_unique<WxPrinterDialog>();
}

void SetWizardPrinterDialogFactory(std::function<std::unique_ptr<PrinterDialog>()> factory) { Factory() = std::move(factory); }

} // namespace pelreg::print
