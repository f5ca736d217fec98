#include "regwizard/gdi/Gdi.h"

#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace pelreg::gdi {
namespace {

char LowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool SameNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (LowerAscii(a[i]) != LowerAscii(b[i]))
            return false;
    return true;
}

// The old "&" prefix convention: "&x" underlines x, "&&" is a plain "&". Answers the shown text and
// the byte index of the underlined character (-1 when none).
std::string StripPrefix(std::string_view text, int& underlined) {
    std::string out;
    underlined = -1;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '&' && i + 1 < text.size()) {
            ++i;
            if (text[i] != '&' && underlined < 0)
                underlined = static_cast<int>(out.size());
        } else if (text[i] == '&') {
            continue;
        }
        out += text[i];
    }
    return out;
}

// Pango needs valid UTF-8; the wizard's texts are Windows-1252 at heart, so anything invalid is
// read as Latin-1 rather than dropped.
std::string ToUtf8(std::string_view text) {
    if (g_utf8_validate(text.data(), static_cast<gssize>(text.size()), nullptr))
        return std::string(text);
    std::string out;
    for (unsigned char c : text) {
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

bool IsLight(Colour c) { return RedOf(c) + GreenOf(c) + BlueOf(c) > 3 * 127; }

} // namespace

int MulDiv(int number, int numerator, int denominator) {
    if (denominator == 0)
        return -1;
    long long product = static_cast<long long>(number) * numerator;
    long long divisor = denominator;
    const bool negative = (product < 0) != (divisor < 0);
    product = std::llabs(product);
    divisor = std::llabs(divisor);
    const long long result = (product + divisor / 2) / divisor;
    return static_cast<int>(negative ? -result : result);
}

std::string ResolveFontFace(std::string_view face) {
    static constexpr std::pair<const char*, const char*> kFaces[] = {
        {"MS Sans Serif", "Liberation Sans"}, {"MS Shell Dlg", "Liberation Sans"}, {"Arial", "Liberation Sans"},
        {"Helv", "Liberation Sans"},          {"System", "Liberation Sans"},       {"Times New Roman", "Liberation Serif"},
        {"Tms Rmn", "Liberation Serif"},      {"Courier New", "Liberation Mono"},  {"Courier", "Liberation Mono"},
    };
    for (const auto& [old, now] : kFaces)
        if (SameNoCase(face, old))
            return now;
    return face.empty() ? std::string("Liberation Sans") : std::string(face);
}

DeviceContext::DeviceContext(cairo_t* cairo) : DeviceContext(cairo ? cairo_reference(cairo) : nullptr, nullptr, false) {}

DeviceContext::DeviceContext(cairo_t* cairo, cairo_surface_t* surface, bool monochrome)
    : cairo_(cairo), ownSurface_(surface), monochrome_(monochrome) {
    if (cairo_) {
        cairo_save(cairo_); // the caller's state comes back when this context ends
        cairo_set_antialias(cairo_, CAIRO_ANTIALIAS_NONE);
    }
}

DeviceContext DeviceContext::MakeBitmap(int width, int height, bool monochrome) {
    width = std::max(width, 1);
    height = std::max(height, 1);
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
    cairo_t* cairo = cairo_create(surface);
    DeviceContext dc(cairo, surface, monochrome);
    dc.FillRect({0, 0, width, height}, Rgb(0, 0, 0)); // a new bitmap is black, as the old ones were
    return dc;
}

DeviceContext::DeviceContext(DeviceContext&& other) noexcept
    : cairo_(other.cairo_), ownSurface_(other.ownSurface_), monochrome_(other.monochrome_), state_(other.state_),
      saved_(std::move(other.saved_)) {
    other.cairo_ = nullptr;
    other.ownSurface_ = nullptr;
}

DeviceContext::~DeviceContext() {
    if (cairo_) {
        cairo_restore(cairo_);
        cairo_destroy(cairo_);
    }
    if (ownSurface_)
        cairo_surface_destroy(ownSurface_);
}

int DeviceContext::SaveDC() {
    saved_.push_back(state_);
    return static_cast<int>(saved_.size());
}

bool DeviceContext::RestoreDC(int saved) {
    if (saved < 0)
        saved = static_cast<int>(saved_.size()) + 1 + saved;
    if (saved <= 0 || saved > static_cast<int>(saved_.size()))
        return false;
    state_ = saved_[static_cast<size_t>(saved - 1)];
    saved_.resize(static_cast<size_t>(saved - 1));
    ApplyTransform();
    return true;
}

Pen DeviceContext::SelectPen(const Pen& pen) { return std::exchange(state_.pen, pen); }
Brush DeviceContext::SelectBrush(const Brush& brush) { return std::exchange(state_.brush, brush); }
Font DeviceContext::SelectFont(const Font& font) { return std::exchange(state_.font, font); }
Colour DeviceContext::SetTextColour(Colour colour) { return std::exchange(state_.textColour, colour); }
Colour DeviceContext::SetBackgroundColour(Colour colour) { return std::exchange(state_.backgroundColour, colour); }
BackgroundMode DeviceContext::SetBackgroundMode(BackgroundMode mode) { return std::exchange(state_.backgroundMode, mode); }
unsigned DeviceContext::SetTextAlign(unsigned align) { return std::exchange(state_.textAlign, align); }

MapMode DeviceContext::SetMapMode(MapMode mode) {
    const MapMode old = std::exchange(state_.mapMode, mode);
    ApplyTransform();
    return old;
}
void DeviceContext::SetWindowOrigin(int x, int y) {
    state_.windowOrigin = {x, y};
    ApplyTransform();
}
void DeviceContext::SetWindowExtent(int x, int y) {
    state_.windowExtent = {x, y};
    ApplyTransform();
}
void DeviceContext::SetViewportOrigin(int x, int y) {
    state_.viewportOrigin = {x, y};
    ApplyTransform();
}
void DeviceContext::SetViewportExtent(int x, int y) {
    state_.viewportExtent = {x, y};
    ApplyTransform();
}

Point DeviceContext::LogicalToDevice(Point p) const {
    if (state_.mapMode == MapMode::Text || state_.windowExtent.x == 0 || state_.windowExtent.y == 0)
        return {p.x - state_.windowOrigin.x + state_.viewportOrigin.x, p.y - state_.windowOrigin.y + state_.viewportOrigin.y};
    return {MulDiv(p.x - state_.windowOrigin.x, state_.viewportExtent.x, state_.windowExtent.x) + state_.viewportOrigin.x,
            MulDiv(p.y - state_.windowOrigin.y, state_.viewportExtent.y, state_.windowExtent.y) + state_.viewportOrigin.y};
}

void DeviceContext::ApplyTransform() {
    if (!cairo_)
        return;
    // The caller's matrix was saved by the constructor; every mapping starts again from it.
    cairo_restore(cairo_);
    cairo_save(cairo_);
    cairo_set_antialias(cairo_, CAIRO_ANTIALIAS_NONE);
    double sx = 1;
    double sy = 1;
    if (state_.mapMode == MapMode::Anisotropic && state_.windowExtent.x != 0 && state_.windowExtent.y != 0) {
        sx = static_cast<double>(state_.viewportExtent.x) / state_.windowExtent.x;
        sy = static_cast<double>(state_.viewportExtent.y) / state_.windowExtent.y;
    }
    cairo_translate(cairo_, state_.viewportOrigin.x, state_.viewportOrigin.y);
    cairo_scale(cairo_, sx, sy);
    cairo_translate(cairo_, -state_.windowOrigin.x, -state_.windowOrigin.y);
}

void DeviceContext::SetSource(Colour colour) {
    if (monochrome_)
        colour = IsLight(colour) ? Rgb(255, 255, 255) : Rgb(0, 0, 0);
    cairo_set_source_rgb(cairo_, RedOf(colour) / 255.0, GreenOf(colour) / 255.0, BlueOf(colour) / 255.0);
}

int DeviceContext::PenPixels() const {
    if (state_.pen.style == PenStyle::Null)
        return 0;
    return std::max(state_.pen.width, 1);
}

void DeviceContext::FillRect(const Rect& rect, Colour colour) {
    if (!cairo_ || rect.IsEmpty())
        return;
    SetSource(colour);
    cairo_rectangle(cairo_, rect.left, rect.top, rect.Width(), rect.Height());
    cairo_fill(cairo_);
}

void DeviceContext::FrameRect(const Rect& rect, Colour colour) {
    if (!cairo_ || rect.IsEmpty())
        return;
    SetSource(colour);
    cairo_set_fill_rule(cairo_, CAIRO_FILL_RULE_EVEN_ODD);
    cairo_rectangle(cairo_, rect.left, rect.top, rect.Width(), rect.Height());
    if (rect.Width() > 2 && rect.Height() > 2)
        cairo_rectangle(cairo_, rect.left + 1, rect.top + 1, rect.Width() - 2, rect.Height() - 2);
    cairo_fill(cairo_);
    cairo_set_fill_rule(cairo_, CAIRO_FILL_RULE_WINDING);
}

void DeviceContext::Rectangle(const Rect& rect) {
    if (!cairo_ || rect.IsEmpty())
        return;
    if (!state_.brush.isNull)
        FillRect(rect, state_.brush.colour);
    const int pen = PenPixels();
    if (pen == 0)
        return;
    SetSource(state_.pen.colour);
    cairo_set_fill_rule(cairo_, CAIRO_FILL_RULE_EVEN_ODD);
    cairo_rectangle(cairo_, rect.left, rect.top, rect.Width(), rect.Height());
    if (rect.Width() > 2 * pen && rect.Height() > 2 * pen)
        cairo_rectangle(cairo_, rect.left + pen, rect.top + pen, rect.Width() - 2 * pen, rect.Height() - 2 * pen);
    cairo_fill(cairo_);
    cairo_set_fill_rule(cairo_, CAIRO_FILL_RULE_WINDING);
}

namespace {
void EllipsePath(cairo_t* cairo, double left, double top, double right, double bottom) {
    const double width = right - left;
    const double height = bottom - top;
    if (width <= 0 || height <= 0)
        return;
    cairo_save(cairo);
    cairo_translate(cairo, left + width / 2, top + height / 2);
    cairo_scale(cairo, width / 2, height / 2);
    cairo_new_sub_path(cairo);
    cairo_arc(cairo, 0, 0, 1, 0, 2 * M_PI);
    cairo_close_path(cairo);
    cairo_restore(cairo);
}
} // namespace

void DeviceContext::Ellipse(const Rect& rect) {
    if (!cairo_ || rect.IsEmpty())
        return;
    if (!state_.brush.isNull) {
        SetSource(state_.brush.colour);
        EllipsePath(cairo_, rect.left, rect.top, rect.right, rect.bottom);
        cairo_fill(cairo_);
    }
    const int pen = PenPixels();
    if (pen == 0)
        return;
    // The outline is the ring between the ellipse and the ellipse shrunk by the pen: it stays inside.
    SetSource(state_.pen.colour);
    cairo_set_fill_rule(cairo_, CAIRO_FILL_RULE_EVEN_ODD);
    EllipsePath(cairo_, rect.left, rect.top, rect.right, rect.bottom);
    EllipsePath(cairo_, rect.left + pen, rect.top + pen, rect.right - pen, rect.bottom - pen);
    cairo_fill(cairo_);
    cairo_set_fill_rule(cairo_, CAIRO_FILL_RULE_WINDING);
}

void DeviceContext::Polygon(const std::vector<Point>& points) {
    if (!cairo_ || points.size() < 2)
        return;
    auto path = [&] {
        cairo_new_path(cairo_);
        cairo_move_to(cairo_, points[0].x + 0.5, points[0].y + 0.5);
        for (size_t i = 1; i < points.size(); ++i)
            cairo_line_to(cairo_, points[i].x + 0.5, points[i].y + 0.5);
        cairo_close_path(cairo_);
    };
    if (!state_.brush.isNull) {
        SetSource(state_.brush.colour);
        cairo_set_fill_rule(cairo_, CAIRO_FILL_RULE_EVEN_ODD);
        path();
        cairo_fill(cairo_);
        cairo_set_fill_rule(cairo_, CAIRO_FILL_RULE_WINDING);
    }
    const int pen = PenPixels();
    if (pen == 0)
        return;
    SetSource(state_.pen.colour);
    cairo_set_line_width(cairo_, pen);
    cairo_set_line_join(cairo_, CAIRO_LINE_JOIN_MITER);
    path();
    cairo_stroke(cairo_);
    // Vertices are pixels of the outline even where a thin stroke samples past them.
    for (const Point& p : points) {
        cairo_rectangle(cairo_, p.x, p.y, 1, 1);
    }
    cairo_fill(cairo_);
}

void DeviceContext::MoveTo(int x, int y) { state_.position = {x, y}; }

void DeviceContext::LineTo(int x, int y) {
    const int pen = PenPixels();
    if (cairo_ && pen > 0) {
        SetSource(state_.pen.colour);
        cairo_set_line_width(cairo_, pen);
        cairo_set_line_cap(cairo_, CAIRO_LINE_CAP_SQUARE);
        cairo_move_to(cairo_, state_.position.x + 0.5, state_.position.y + 0.5);
        cairo_line_to(cairo_, x + 0.5, y + 0.5);
        cairo_stroke(cairo_);
        cairo_set_line_cap(cairo_, CAIRO_LINE_CAP_BUTT);
    }
    state_.position = {x, y};
}

void DeviceContext::SetPixel(int x, int y, Colour colour) { FillRect({x, y, x + 1, y + 1}, colour); }

void* DeviceContext::MakeLayout(std::string_view text) const {
    PangoLayout* layout = pango_cairo_create_layout(cairo_);
    cairo_font_options_t* options = cairo_font_options_create();
    // Sizes must not depend on the surface a control happens to paint on.
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
    cairo_font_options_set_antialias(options, monochrome_ ? CAIRO_ANTIALIAS_NONE : CAIRO_ANTIALIAS_GRAY);
    pango_cairo_context_set_font_options(pango_layout_get_context(layout), options);
    cairo_font_options_destroy(options);
    pango_layout_context_changed(layout);

    PangoFontDescription* font = pango_font_description_new();
    const std::string face = ResolveFontFace(state_.font.face);
    pango_font_description_set_family(font, face.c_str());
    int pixels = state_.font.height < 0 ? -state_.font.height : (state_.font.height * 7 + 4) / 8;
    if (pixels == 0)
        pixels = 11;
    pango_font_description_set_absolute_size(font, pixels * PANGO_SCALE);
    pango_font_description_set_weight(font, state_.font.weight >= 600 ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
    pango_font_description_set_style(font, state_.font.italic ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
    pango_layout_set_font_description(layout, font);
    pango_font_description_free(font);
    const std::string utf8 = ToUtf8(text);
    pango_layout_set_text(layout, utf8.c_str(), static_cast<int>(utf8.size()));
    if (state_.font.underline) {
        PangoAttrList* attributes = pango_attr_list_new();
        pango_attr_list_insert(attributes, pango_attr_underline_new(PANGO_UNDERLINE_SINGLE));
        pango_layout_set_attributes(layout, attributes);
        pango_attr_list_unref(attributes);
    }
    return layout;
}

Point DeviceContext::GetTextExtent(std::string_view text) {
    if (!cairo_)
        return {};
    PangoLayout* layout = static_cast<PangoLayout*>(MakeLayout(text));
    int width = 0;
    int height = 0;
    pango_layout_get_pixel_size(layout, &width, &height);
    g_object_unref(layout);
    return {width, height};
}

void DeviceContext::TextOut(int x, int y, std::string_view text) {
    if (!cairo_)
        return;
    PangoLayout* layout = static_cast<PangoLayout*>(MakeLayout(text));
    int width = 0;
    int height = 0;
    pango_layout_get_pixel_size(layout, &width, &height);
    if ((state_.textAlign & 6) == kTaCenter)
        x -= width / 2;
    else if ((state_.textAlign & 6) == kTaRight)
        x -= width;
    if ((state_.textAlign & kTaBaseline) == kTaBaseline)
        y -= pango_layout_get_baseline(layout) / PANGO_SCALE;
    if (state_.backgroundMode == BackgroundMode::Opaque)
        FillRect({x, y, x + width, y + height}, state_.backgroundColour);
    SetSource(state_.textColour);
    cairo_move_to(cairo_, x, y);
    pango_cairo_show_layout(cairo_, layout);
    g_object_unref(layout);
}

int DeviceContext::DrawText(std::string_view text, Rect& rect, unsigned format) {
    if (!cairo_)
        return 0;
    int underlined = -1;
    std::string shown = (format & kDtNoPrefix) ? std::string(text) : StripPrefix(text, underlined);
    if (format & kDtSingleLine)
        std::replace_if(shown.begin(), shown.end(), [](char c) { return c == '\r' || c == '\n'; }, ' ');
    else
        shown.erase(std::remove(shown.begin(), shown.end(), '\r'), shown.end());
    PangoLayout* layout = static_cast<PangoLayout*>(MakeLayout(shown));
    if (underlined >= 0) {
        const std::string utf8 = ToUtf8(shown.substr(0, static_cast<size_t>(underlined)));
        PangoAttrList* attributes = pango_attr_list_new();
        PangoAttribute* line = pango_attr_underline_new(PANGO_UNDERLINE_SINGLE);
        line->start_index = static_cast<guint>(utf8.size());
        line->end_index = line->start_index + 1;
        pango_attr_list_insert(attributes, line);
        pango_layout_set_attributes(layout, attributes);
        pango_attr_list_unref(attributes);
    }
    const bool wrap = (format & kDtWordBreak) && !(format & kDtSingleLine);
    PangoAlignment alignment = (format & kDtCenter) ? PANGO_ALIGN_CENTER : (format & kDtRight) ? PANGO_ALIGN_RIGHT : PANGO_ALIGN_LEFT;
    pango_layout_set_alignment(layout, alignment);
    if (wrap) {
        pango_layout_set_width(layout, std::max(rect.Width(), 1) * PANGO_SCALE);
        pango_layout_set_wrap(layout, PANGO_WRAP_WORD);
    }
    int width = 0;
    int height = 0;
    pango_layout_get_pixel_size(layout, &width, &height);
    if (shown.empty())
        width = 0;
    if (format & kDtCalcRect) {
        if (!wrap)
            rect.right = rect.left + width;
        rect.bottom = rect.top + height;
        g_object_unref(layout);
        return height;
    }
    int x = rect.left;
    if (!wrap) {
        if (format & kDtCenter)
            x = rect.left + (rect.Width() - width) / 2;
        else if (format & kDtRight)
            x = rect.right - width;
    }
    int y = rect.top;
    if (format & kDtSingleLine) {
        if (format & kDtVCenter)
            y = rect.top + (rect.Height() - height) / 2;
        else if (format & kDtBottom)
            y = rect.bottom - height;
    }
    cairo_save(cairo_);
    if (!(format & kDtNoClip)) {
        cairo_rectangle(cairo_, rect.left, rect.top, rect.Width(), rect.Height());
        cairo_clip(cairo_);
    }
    if (state_.backgroundMode == BackgroundMode::Opaque && !shown.empty())
        FillRect({wrap ? rect.left : x, y, wrap ? rect.right : x + width, y + height}, state_.backgroundColour);
    SetSource(state_.textColour);
    cairo_move_to(cairo_, x, y);
    pango_cairo_show_layout(cairo_, layout);
    cairo_restore(cairo_);
    g_object_unref(layout);
    return height;
}

void DeviceContext::BitBlt(int x, int y, int width, int height, const DeviceContext& src, int srcX, int srcY, RasterOp op) {
    cairo_surface_t* source = src.Surface();
    if (!cairo_ || !source || width <= 0 || height <= 0)
        return;
    cairo_surface_flush(source);
    const int sourceWidth = cairo_image_surface_get_width(source);
    const int sourceHeight = cairo_image_surface_get_height(source);
    // Only the part that lies inside the source is copied.
    if (srcX < 0) {
        x -= srcX;
        width += srcX;
        srcX = 0;
    }
    if (srcY < 0) {
        y -= srcY;
        height += srcY;
        srcY = 0;
    }
    width = std::min(width, sourceWidth - srcX);
    height = std::min(height, sourceHeight - srcY);
    if (width <= 0 || height <= 0)
        return;
    cairo_surface_t* copy = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
    const unsigned char* in = cairo_image_surface_get_data(source);
    const int inStride = cairo_image_surface_get_stride(source);
    unsigned char* out = cairo_image_surface_get_data(copy);
    const int outStride = cairo_image_surface_get_stride(copy);
    auto pack = [](Colour c) {
        return (static_cast<uint32_t>(RedOf(c)) << 16) | (static_cast<uint32_t>(GreenOf(c)) << 8) | BlueOf(c);
    };
    const uint32_t ink = pack(state_.textColour);
    const uint32_t paper = pack(state_.backgroundColour);
    for (int row = 0; row < height; ++row) {
        const uint32_t* from = reinterpret_cast<const uint32_t*>(in + static_cast<size_t>(srcY + row) * inStride) + srcX;
        uint32_t* to = reinterpret_cast<uint32_t*>(out + static_cast<size_t>(row) * outStride);
        for (int column = 0; column < width; ++column) {
            uint32_t pixel = from[column] & 0xFFFFFF;
            if (src.IsMonochrome()) {
                bool white = pixel == 0xFFFFFF;
                if (op == RasterOp::NotSourceCopy)
                    white = !white;
                pixel = white ? paper : ink;
            } else if (op == RasterOp::NotSourceCopy) {
                pixel = ~pixel & 0xFFFFFF;
            }
            to[column] = pixel;
        }
    }
    cairo_surface_mark_dirty(copy);
    cairo_save(cairo_);
    cairo_set_source_surface(cairo_, copy, x, y);
    cairo_pattern_set_filter(cairo_get_source(cairo_), CAIRO_FILTER_NEAREST);
    cairo_rectangle(cairo_, x, y, width, height);
    cairo_fill(cairo_);
    cairo_restore(cairo_);
    cairo_surface_destroy(copy);
}

void DeviceContext::StretchBlt(const Rect& dst, cairo_surface_t* src, const Rect& srcRect) {
    if (!cairo_ || !src || dst.IsEmpty() || srcRect.IsEmpty())
        return;
    cairo_save(cairo_);
    cairo_rectangle(cairo_, dst.left, dst.top, dst.Width(), dst.Height());
    cairo_clip(cairo_);
    cairo_translate(cairo_, dst.left, dst.top);
    cairo_scale(cairo_, static_cast<double>(dst.Width()) / srcRect.Width(), static_cast<double>(dst.Height()) / srcRect.Height());
    cairo_set_source_surface(cairo_, src, -srcRect.left, -srcRect.top);
    cairo_pattern_set_filter(cairo_get_source(cairo_), CAIRO_FILTER_NEAREST);
    cairo_paint(cairo_);
    cairo_restore(cairo_);
}

} // namespace pelreg::gdi
