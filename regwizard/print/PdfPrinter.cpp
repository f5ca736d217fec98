#include "regwizard/print/PdfPrinter.h"

#include "regwizard/Utility.h"

#include <cairo-pdf.h>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace pelreg::print {
namespace {
constexpr int kLetterWidthInches100 = 850;
constexpr int kLetterHeightInches100 = 1100;
} // namespace

PdfPrintDevice::PdfPrintDevice(PdfPrinterSettings settings) : settings_(std::move(settings)) {}

PdfPrintDevice::~PdfPrintDevice() { AbortDoc(); }

cairo_status_t PdfPrintDevice::Write(void* closure, const unsigned char* data, unsigned int length) {
    auto* self = static_cast<PdfPrintDevice*>(closure);
    while (length > 0 && self->fd_ >= 0) {
        const ssize_t put = ::write(self->fd_, data, length);
        if (put < 0 && errno == EINTR)
            continue;
        if (put <= 0)
            break;
        data += put;
        length -= static_cast<unsigned>(put);
    }
    if (length > 0)
        self->writeFailed_ = true;
    return length > 0 ? CAIRO_STATUS_WRITE_ERROR : CAIRO_STATUS_SUCCESS;
}

void PdfPrintDevice::DropTemporary() {
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
    if (!temporary_.empty())
        ::unlink(temporary_.c_str());
    temporary_.clear();
}

void PdfPrintDevice::AbortDoc() {
    Close();
    DropTemporary();
}

void PdfPrintDevice::Close() {
    dc_.reset();
    if (cairo_)
        cairo_destroy(cairo_);
    cairo_ = nullptr;
    if (surface_) {
        cairo_surface_finish(surface_);
        cairo_surface_destroy(surface_);
    }
    surface_ = nullptr;
}

void PdfPrintDevice::SetOrientation(int orientation) {
    settings_.orientation = orientation;
}

PageGeometry PdfPrintDevice::Geometry() const {
    PageGeometry g;
    g.dpiX = g.dpiY = settings_.dpi;
    int pw = settings_.dpi * kLetterWidthInches100 / 100;
    int ph = settings_.dpi * kLetterHeightInches100 / 100;
    if (settings_.orientation == kLandscape)
        std::swap(pw, ph);
    g.width = pw - 2 * settings_.marginX;
    g.height = ph - 2 * settings_.marginY;
    if (settings_.reportsPhysicalPage) {
        g.physicalWidth = pw;
        g.physicalHeight = ph;
        g.hasOffset = true;
        g.offsetX = settings_.marginX;
        g.offsetY = settings_.marginY;
    }
    return g;
}

bool PdfPrintDevice::StartDoc(const std::string& title) {
    title_ = title;
    double w = kLetterWidthInches100 * 72 / 100.0;
    double h = kLetterHeightInches100 * 72 / 100.0;
    if (settings_.orientation == kLandscape)
        std::swap(w, h);
    AbortDoc();
    // "<folder>/.<name>.pdf-XXXXXX" beside the target, so the final rename stays on one volume.
    std::string directory, name, extension;
    SplitPath(settings_.path, nullptr, &directory, &name, &extension);
    if (name.empty() && extension.empty())
        return false;
    MakePath(temporary_, "", directory.empty() ? "./" : directory, "." + name + extension + "-XXXXXX", "");
    fd_ = ::mkostemp(temporary_.data(), O_CLOEXEC);
    if (fd_ < 0) {
        temporary_.clear();
        return false;
    }
    writeFailed_ = false;
    surface_ = cairo_pdf_surface_create_for_stream(&PdfPrintDevice::Write, this, w, h);
    if (cairo_surface_status(surface_) != CAIRO_STATUS_SUCCESS) {
        AbortDoc();
        return false;
    }
    cairo_pdf_surface_set_metadata(surface_, CAIRO_PDF_METADATA_TITLE, title.c_str());
    return true;
}

bool PdfPrintDevice::StartPage() {
    if (!surface_)
        return false;
    cairo_ = cairo_create(surface_);
    // Device pixels at the chosen resolution, from the corner of the printable area.
    cairo_scale(cairo_, 72.0 / settings_.dpi, 72.0 / settings_.dpi);
    cairo_translate(cairo_, settings_.marginX, settings_.marginY);
    dc_ = std::make_unique<gdi::DeviceContext>(cairo_);
    return true;
}

int PdfPrintDevice::EndPage() {
    if (!cairo_)
        return -1;
    dc_.reset();
    cairo_show_page(cairo_);
    cairo_destroy(cairo_);
    cairo_ = nullptr;
    return 1;
}

bool PdfPrintDevice::EndDoc() {
    const bool drawn = surface_ && cairo_surface_status(surface_) == CAIRO_STATUS_SUCCESS;
    Close(); // finishing the surface writes the rest of the file
    bool ok = drawn && !writeFailed_ && fd_ >= 0 && ::fsync(fd_) == 0;
    ok = fd_ >= 0 && ::close(fd_) == 0 && ok;
    fd_ = -1;
    ok = ok && ::rename(temporary_.c_str(), settings_.path.c_str()) == 0;
    if (ok)
        temporary_.clear();
    DropTemporary();
    ended_ = ok;
    return ok;
}

std::unique_ptr<PrintDevice> PdfPrinterDialog::Run(CQrxPrintInfo& info, void*) {
    ++runs;
    if (cancel)
        return nullptr;
    if (fromPage)
        info.SetFromPage(fromPage);
    if (toPage)
        info.SetToPage(toPage);
    auto device = std::make_unique<PdfPrintDevice>(settings_);
    lastDevice = device.get();
    return device;
}

} // namespace pelreg::print
