#pragma once
// Printing through the toolkit's printer dialog. Under GTK a printer context exists only inside
// GTK's own print run, which calls the application back for each page; so the job runs from inside
// that run once the dialog is confirmed, draws each page onto a cairo recording surface laid out
// for the chosen printer's page, and the page callbacks replay the recordings onto the printer.
#include "regwizard/print/QrxPrint.h"

#include <cairo.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

class wxPrintData;

namespace pelreg::print {

// The page of a printer that reports only its paper: a quarter inch all round is taken as the
// part it cannot reach.
PageGeometry PaperPageGeometry(int dpi, int paperWidth, int paperHeight);

// A printer that keeps its pages as recordings in device pixels of the given geometry, measured
// from the corner of the printable area.
class RecordingPrintDevice final : public PrintDevice {
public:
    RecordingPrintDevice(PageGeometry geometry, int orientation, std::string deviceName = {}, std::string portName = {});
    ~RecordingPrintDevice() override;
    bool StartDoc(const std::string& title) override;
    bool StartPage() override;
    int EndPage() override;
    bool EndDoc() override {
        ended_ = !aborted_;
        return ended_;
    }
    void AbortDoc() override { aborted_ = true; }
    gdi::DeviceContext& Dc() override { return *dc_; }
    PageGeometry Geometry() const override { return geometry_; }
    int Orientation() const override { return orientation_; }
    void SetOrientation(int orientation) override;
    std::string DeviceName() const override { return deviceName_; }
    std::string PortName() const override { return portName_; }

    const std::string& Title() const { return title_; }
    size_t PageCount() const { return pages_.size(); }
    bool DocumentEnded() const { return ended_; }
    // Draws a recorded page onto cr, whose units are device pixels from the paper's corner.
    void Replay(size_t page, cairo_t* cr) const;

private:
    void DropOpenPage();
    PageGeometry geometry_;
    int orientation_;
    std::string deviceName_;
    std::string portName_;
    std::string title_;
    std::vector<cairo_surface_t*> pages_;
    cairo_surface_t* open_ = nullptr;
    cairo_t* cairo_ = nullptr;
    std::unique_ptr<gdi::DeviceContext> dc_;
    bool ended_ = false;
    bool aborted_ = false;
};

// The toolkit's printer dialog. With prompt off no dialog is shown and the printer the process
// chose last (or the toolkit's default) prints.
class WxPrinterDialog final : public PrinterDialog {
public:
    explicit WxPrinterDialog(bool prompt = true) : prompt_(prompt) {}
    // The printer context exists only inside the toolkit's run: see RunJob.
    std::unique_ptr<PrintDevice> Run(CQrxPrintInfo&, void*) override { return nullptr; }
    bool RunJob(CQrxPrintInfo& info, void* parent, const std::function<void(PrintDevice&)>& job) override;

    // The settings each print of the process starts from: the printer chosen last is kept.
    static wxPrintData& ProcessPrintData();

private:
    bool prompt_;
};

// The printer dialog of the wizard's print commands: the toolkit's, or, when PELREG_PRINT_TO_PDF
// names a file, that PDF file written without a dialog (unattended runs).
std::unique_ptr<PrinterDialog> MakeWizardPrinterDialog();
// Replaces what MakeWizardPrinterDialog makes (tests); null restores it.
void SetWizardPrinterDialogFactory(std::function<std::unique_ptr<PrinterDialog>()> factory);

} // namespace pelreg::print
