#include "regwizard/ui/Controls.h"

#include "regwizard/ui/Templates.h"

#include <wx/dcclient.h>
#include <wx/image.h>

namespace pelreg::ui {
namespace {

std::string& PictureFolder() {
    static std::string folder;
    return folder;
}

wxRect ToWx(const gdi::Rect& r) { return {r.left, r.top, std::max(r.Width(), 1), std::max(r.Height(), 1)}; }

} // namespace

wxBitmap SurfaceToBitmap(cairo_surface_t* surface) {
    cairo_surface_flush(surface);
    const int width = cairo_image_surface_get_width(surface);
    const int height = cairo_image_surface_get_height(surface);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    wxImage image(width, height, false);
    unsigned char* out = image.GetData();
    for (int y = 0; y < height; ++y) {
        const uint32_t* row = reinterpret_cast<const uint32_t*>(data + static_cast<size_t>(y) * stride);
        for (int x = 0; x < width; ++x) {
            *out++ = static_cast<unsigned char>(row[x] >> 16);
            *out++ = static_cast<unsigned char>(row[x] >> 8);
            *out++ = static_cast<unsigned char>(row[x]);
        }
    }
    return wxBitmap(image);
}

gdi::Colour PixelAt(cairo_surface_t* surface, int x, int y) {
    cairo_surface_flush(surface);
    if (x < 0 || y < 0 || x >= cairo_image_surface_get_width(surface) || y >= cairo_image_surface_get_height(surface))
        return 0xFFFFFFFF;
    const unsigned char* data = cairo_image_surface_get_data(surface);
    const uint32_t pixel = reinterpret_cast<const uint32_t*>(data + static_cast<size_t>(y) * cairo_image_surface_get_stride(surface))[x];
    return gdi::Rgb(static_cast<uint8_t>(pixel >> 16), static_cast<uint8_t>(pixel >> 8), static_cast<uint8_t>(pixel));
}

GdiWindow::GdiWindow(wxWindow* parent, wxWindowID id, const gdi::Rect& rect)
    : wxWindow(parent, id, ToWx(rect).GetPosition(), ToWx(rect).GetSize(), wxBORDER_NONE | wxFULL_REPAINT_ON_RESIZE) {
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    // The toolkit asks whether a window takes the focus while it is being built, before the
    // override answers; tell it again.
    SetCanFocus(false);
    Bind(wxEVT_PAINT, &GdiWindow::OnPaint, this);
}

void GdiWindow::SetText(const std::string& text) {
    text_ = text;
    OnTextChanged();
}

gdi::Colour GdiWindow::ParentBackground() const {
    const wxColour colour = GetParent() ? GetParent()->GetBackgroundColour() : wxColour(192, 192, 192);
    return gdi::Rgb(colour.Red(), colour.Green(), colour.Blue());
}

cairo_surface_t* GdiWindow::RenderImage() {
    const wxSize size = GetClientSize();
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, std::max(size.x, 1), std::max(size.y, 1));
    cairo_t* cairo = cairo_create(surface);
    {
        gdi::DeviceContext dc(cairo);
        // What lies behind a control that does not cover its whole client area.
        dc.FillRect({0, 0, size.x, size.y}, ParentBackground());
        dc.SelectFont(font_);
        Paint(dc, {0, 0, size.x, size.y});
    }
    cairo_destroy(cairo);
    return surface;
}

void GdiWindow::OnPaint(wxPaintEvent&) {
    wxPaintDC paint(this);
    cairo_surface_t* surface = RenderImage();
    paint.DrawBitmap(SurfaceToBitmap(surface), 0, 0, false);
    cairo_surface_destroy(surface);
}

CPropCtl::CPropCtl(wxWindow* parent, wxWindowID id, const gdi::Rect& rect, uint32_t staticStyle)
    : GdiWindow(parent, id, rect), style_(staticStyle) {}

unsigned CPropCtl::DrawTextFormat() const {
    unsigned format = StaticDrawTextFormat(style_).value_or(gdi::kDtWordBreak);
    if (style_ & style::kStaticNoPrefix)
        format |= gdi::kDtNoPrefix;
    return format;
}

gdi::Colour CPropCtl::TextColour() const {
    Colour colour = 0;
    if (coloured_)
        properties_.GetColour(0, colour, GetSystemColour(8));
    return colour;
}

gdi::Colour CPropCtl::BackgroundColour() const {
    if (!coloured_)
        return ParentBackground();
    Colour colour = 0;
    properties_.GetColour(1, colour, GetSystemColour(5));
    return colour;
}

int CPropCtl::NeededHeight() {
    gdi::DeviceContext dc = gdi::DeviceContext::MakeBitmap(4, 4, false);
    dc.SelectFont(GdiFont());
    gdi::Rect rect{0, 0, GetClientSize().x, GetClientSize().y};
    return dc.DrawText(Text(), rect, DrawTextFormat() | gdi::kDtCalcRect);
}

void CPropCtl::Paint(gdi::DeviceContext& dc, const gdi::Rect& client) {
    PaintStaticText(dc, client, Text(), DrawTextFormat(), GdiFont(), TextColour(), BackgroundColour());
}

void CWmfCtl::Paint(gdi::DeviceContext& dc, const gdi::Rect& client) {
    if (!parsed_)
        parsed_ = ParseShapeText(Text(), spec_);
    if (parsed_)
        PaintShape(dc, client, spec_);
}

CBmpCtl::CBmpCtl(wxWindow* parent, wxWindowID id, const gdi::Rect& rect, uint32_t style)
    : GdiWindow(parent, id, rect), style_(style) {}

void CBmpCtl::SetPictureFolder(const std::string& folder) { PictureFolder() = folder; }

void CBmpCtl::OnTextChanged() {
    dib_ = LoadWizardPicture(Text(), PictureFolder());
    if (dib_.IsValid() && !(style_ & kKeepSize)) {
        // Grow or shrink about the template's centre so the client area equals the picture.
        const wxSize client = GetClientSize();
        const int dx = dib_.Width() - client.x;
        const int dy = dib_.Height() - client.y;
        wxRect rect = GetRect();
        rect.x -= dx / 2;
        rect.y -= dy / 2;
        rect.width += dx;
        rect.height += dy;
        SetSize(rect);
    }
    Refresh(false);
}

void CBmpCtl::Paint(gdi::DeviceContext& dc, const gdi::Rect& client) {
    if (!dib_.IsValid() || client.IsEmpty())
        return;
    const gdi::Rect source{0, 0, dib_.Width(), dib_.Height()};
    const gdi::Rect destination = (style_ & kStretch) ? client : gdi::Rect{0, 0, dib_.Width(), dib_.Height()};
    dc.StretchBlt(destination, dib_.Surface(), source);
}

CProgBar::CProgBar(wxWindow* parent, wxWindowID id, const gdi::Rect& rect, uint32_t style, const std::string& text)
    : GdiWindow(parent, id, rect) {
    if (style & kSettingsInText)
        ParseProgressText(text.c_str(), spec_);
    // The owner shows the bar when there is progress to show.
    Hide();
}

void CProgBar::SetRange(uint32_t minimum, uint32_t maximum, uint32_t position) {
    spec_.minimum = minimum;
    spec_.maximum = maximum;
    spec_.position = position;
    Redraw();
}

void CProgBar::SetPos(uint32_t position) {
    spec_.position = position;
    Redraw();
}

void CProgBar::Redraw() {
    Refresh(false);
    if (IsShownOnScreen())
        Update();
}

void CProgBar::Paint(gdi::DeviceContext& dc, const gdi::Rect& client) { PaintProgressBar(dc, client, spec_); }

} // namespace pelreg::ui
