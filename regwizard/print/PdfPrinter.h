#pragma once
// A printer that writes a PDF file: US Letter at a chosen resolution with chosen unprintable
// margins, so a page is laid out as on a real printer and can be checked with pdftotext -bbox
// (PDF points: device pixel x 72 / resolution, measured from the paper's corner). The document is
// written to a temporary file beside the target and takes its name only when it was ended: a job
// that is stopped or fails leaves whatever file was there before.
#include "regwizard/print/QrxPrint.h"

#include <string>

namespace pelreg::print {

struct PdfPrinterSettings {
    std::string path;
    int dpi = 300;
    int marginX = 75; // device pixels the printer cannot reach on each side
    int marginY = 75;
    bool reportsPhysicalPage = true; // a printer may not answer the page-size and offset queries
    int orientation = kPortrait;
};

class PdfPrintDevice final : public PrintDevice {
public:
    explicit PdfPrintDevice(PdfPrinterSettings settings);
    ~PdfPrintDevice() override;
    bool StartDoc(const std::string& title) override;
    bool StartPage() override;
    int EndPage() override;
    bool EndDoc() override;
    void AbortDoc() override;
    gdi::DeviceContext& Dc() override { return *dc_; }
    PageGeometry Geometry() const override;
    int Orientation() const override { return settings_.orientation; }
    void SetOrientation(int orientation) override;
    std::string DeviceName() const override { return "PDF"; }
    std::string PortName() const override { return settings_.path; }

    const std::string& Title() const { return title_; }
    bool DocumentEnded() const { return ended_; }

private:
    void Close();
    void DropTemporary();
    static cairo_status_t Write(void* closure, const unsigned char* data, unsigned int length);
    PdfPrinterSettings settings_;
    std::string temporary_; // the file being written, until it is renamed or removed
    int fd_ = -1;
    bool writeFailed_ = false;
    cairo_surface_t* surface_ = nullptr;
    cairo_t* cairo_ = nullptr;
    std::unique_ptr<gdi::DeviceContext> dc_;
    std::string title_;
    bool ended_ = false;
};

// A printer dialog that is confirmed (or cancelled) without a window; it can also ask for pages.
class PdfPrinterDialog final : public PrinterDialog {
public:
    explicit PdfPrinterDialog(PdfPrinterSettings settings) : settings_(std::move(settings)) {}
    std::unique_ptr<PrintDevice> Run(CQrxPrintInfo& info, void* parent) override;

    bool cancel = false;
    unsigned fromPage = 0; // 0: keep what the job asked for
    unsigned toPage = 0;
    int runs = 0;
    PdfPrintDevice* lastDevice = nullptr; // valid while the job runs

private:
    PdfPrinterSettings settings_;
};

} // namespace pelreg::print
