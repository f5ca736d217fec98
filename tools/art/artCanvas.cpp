/*
 * Keeps a picture as palette indices and lets cairo and pango draw on it through a temporary
 * 32-bit layer. Direct drawing ends in set(), which drops pixels outside the picture, so the
 * callers need no clipping of their own. For smooth shapes the order is layer(), drawing with the
 * returned context, then fold(), which blends, matches colours through nearest() and frees the
 * layer. The text functions below work on any cairo context and use whatever source colour is set
 * on it.
 */
#include "tools/art/artCanvas.h"

#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>

namespace tavik::art {

namespace {
// Widens a 6-bit palette level to 8 bits by repeating its top bits at the bottom, so both ends are
// exact: 0 stays 0, 63 becomes 252 | 3 = 255, and 32 becomes 130.
int to8(uint8_t v6) { return v6 << 2 | v6 >> 4; }
} // namespace

// The palette is held by reference, so it must outlive the canvas.
Canvas::Canvas(const Palette& palette, int width, int height, uint8_t fill)
    : palette_(palette), width_(width), height_(height),
      pixels_(static_cast<size_t>(width) * static_cast<size_t>(height), fill) {}

Canvas::~Canvas() {
    if (cr_ != nullptr) cairo_destroy(cr_);
    if (surface_ != nullptr) cairo_surface_destroy(surface_);
}

// A place outside the picture reads as the key colour, so copies and remaps may run over the
// border without a bounds test.
uint8_t Canvas::at(int x, int y) const {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return kKey;
    return pixels_[static_cast<size_t>(y) * static_cast<size_t>(width_) + static_cast<size_t>(x)];
}

void Canvas::set(int x, int y, uint8_t colour) {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
    pixels_[static_cast<size_t>(y) * static_cast<size_t>(width_) + static_cast<size_t>(x)] = colour;
}

void Canvas::fillRect(int x, int y, int w, int h, uint8_t colour) {
    for (int j = y; j < y + h; ++j)
        for (int i = x; i < x + w; ++i) set(i, j, colour);
}

void Canvas::hLine(int x, int y, int length, uint8_t colour) { fillRect(x, y, length, 1, colour); }
void Canvas::vLine(int x, int y, int length, uint8_t colour) { fillRect(x, y, 1, length, colour); }

void Canvas::frameRect(int x, int y, int w, int h, uint8_t colour) { bevel(x, y, w, h, colour, colour); }

// Each turn draws one ring a pixel further in. The dark lines start one pixel late, which leaves
// the top right and bottom left corners light. A rectangle too small for the depth stops early: 6
// pixels wide gives rings of 6, 4 and 2, and then nothing.
void Canvas::bevel(int x, int y, int w, int h, uint8_t light, uint8_t dark, int depth) {
    for (int d = 0; d < depth; ++d) {
        const int xx = x + d, yy = y + d, ww = w - 2 * d, hh = h - 2 * d;
        if (ww <= 0 || hh <= 0) break;
        hLine(xx, yy, ww, light);
        vLine(xx, yy, hh, light);
        hLine(xx + 1, yy + hh - 1, ww - 1, dark);
        vLine(xx + ww - 1, yy + 1, hh - 1, dark);
    }
}

void Canvas::sprite(int x, int y, const std::vector<std::string>& rows,
                    const std::unordered_map<char, uint8_t>& legend) {
    for (size_t j = 0; j < rows.size(); ++j)
        for (size_t i = 0; i < rows[j].size(); ++i) {
            const auto it = legend.find(rows[j][i]);
            if (it != legend.end()) set(x + static_cast<int>(i), y + static_cast<int>(j), it->second);
        }
}

// Without `keyed`, index 11 is copied like any colour, so source pixels that are transparent or
// lie outside the source punch holes into the target.
void Canvas::copyFrom(const Canvas& source, int sx, int sy, int w, int h, int dx, int dy, bool keyed) {
    for (int j = 0; j < h; ++j)
        for (int i = 0; i < w; ++i) {
            const uint8_t c = source.at(sx + i, sy + j);
            if (keyed && c == kKey) continue;
            set(dx + i, dy + j, c);
        }
}

// The table is indexed by the pixel's palette index, so it must have an entry for every index the
// rectangle can hold, and for 11 when it crosses the border.
void Canvas::remapRect(int x, int y, int w, int h, const uint8_t* table) {
    for (int j = y; j < y + h; ++j)
        for (int i = x; i < x + w; ++i) set(i, j, table[at(i, j)]);
}

cairo_t* Canvas::layer() { return layer(0, 0, width_, height_); }

// Starting a layer throws away an earlier one that was not folded, and the context handed out for
// it becomes invalid. The canvas owns the returned context; callers must not destroy it.
cairo_t* Canvas::layer(int x, int y, int w, int h) {
    if (cr_ != nullptr) cairo_destroy(cr_);
    if (surface_ != nullptr) cairo_surface_destroy(surface_);
    // Keep the rectangle inside the picture; an empty one still gets a (1 x 1) surface.
    const int left = std::clamp(x, 0, width_), top = std::clamp(y, 0, height_);
    // Using left and top as lower bounds keeps a negative size from turning the range round. With
    // x = -5 and w = 20, left is 0 and right 15, so the layer is 15 wide.
    const int right = std::clamp(x + w, left, width_), bottom = std::clamp(y + h, top, height_);
    layerX_ = left;
    layerY_ = top;
    surface_ = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, std::max(1, right - left), std::max(1, bottom - top));
    // The offset moves picture position (left, top) to the surface's first pixel, which is why
    // drawing code can keep using picture coordinates.
    cairo_surface_set_device_offset(surface_, -left, -top);
    cr_ = cairo_create(surface_);
    return cr_;
}

// Blending and dithering can push a channel outside 0-255, and the cache key packs 8 bits per
// channel, so the clamp must come first. The cache spares a palette search for colours met before.
uint8_t Canvas::nearest(int r, int g, int b) {
    r = std::clamp(r, 0, 255);
    g = std::clamp(g, 0, 255);
    b = std::clamp(b, 0, 255);
    const uint32_t rgb = static_cast<uint32_t>(r) << 16 | static_cast<uint32_t>(g) << 8 | static_cast<uint32_t>(b);
    auto it = cache_.find(rgb);
    if (it == cache_.end()) it = cache_.emplace(rgb, palette_.nearestProgramColour(r, g, b)).first;
    return it->second;
}

// Works through the layer pixel by pixel: untouched pixels are skipped, partly covered ones are
// blended, and the result is matched to the palette. Without a layer it does nothing, so a second
// call is harmless.
void Canvas::fold(Fold how) {
    if (surface_ == nullptr) return;
    cairo_surface_flush(surface_);
    const uint8_t* data = cairo_image_surface_get_data(surface_);
    const int stride = cairo_image_surface_get_stride(surface_);
    // 4 x 4 Bayer thresholds, centred on zero.
    static constexpr int bayer[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
    const int lw = cairo_image_surface_get_width(surface_), lh = cairo_image_surface_get_height(surface_);
    for (int ly = 0; ly < lh; ++ly) {
        const auto* row = reinterpret_cast<const uint32_t*>(data + static_cast<ptrdiff_t>(ly) * stride);
        const int y = layerY_ + ly;
        for (int lx = 0; lx < lw; ++lx) {
            const int x = layerX_ + lx;
            const uint32_t p = row[lx];
            const int a = static_cast<int>(p >> 24);
            if (a == 0) continue;
            // Premultiplied colour over what lies below.
            int r = static_cast<int>(p >> 16 & 0xFF), g = static_cast<int>(p >> 8 & 0xFF), b = static_cast<int>(p & 0xFF);
            const uint8_t below = at(x, y);
            if (a < 255) {
                if (below == kKey) {
                    // The key has no colour to blend with, so coverage below one half is dropped
                    // and the rest becomes solid. Dividing by the alpha undoes the
                    // premultiplication: a red of 100 at alpha 200 becomes 127.
                    if (a < 128) continue;
                    r = r * 255 / a;
                    g = g * 255 / a;
                    b = b * 255 / a;
                } else {
                    const auto& c = palette_.colours[below];
                    r += to8(c.r) * (255 - a) / 255;
                    g += to8(c.g) * (255 - a) / 255;
                    b += to8(c.b) * (255 - a) / 255;
                }
            }
            if (how == Fold::Dither) {
                // Picture coordinates choose the threshold, so the pattern runs on unbroken across
                // neighbouring layers. Threshold 0 gives -22 and 15 gives +22; the same shift on
                // all three channels changes brightness rather than hue.
                const int d = (bayer[y & 3][x & 3] * 2 - 15) * 3 / 2; // about +-22
                r += d;
                g += d;
                b += d;
            }
            set(x, y, nearest(r, g, b));
        }
    }
    cairo_destroy(cr_);
    cr_ = nullptr;
    cairo_surface_destroy(surface_);
    surface_ = nullptr;
}

void Canvas::source(cairo_t* cr, uint8_t colour, double alpha) const {
    const auto& c = palette_.colours[colour];
    cairo_set_source_rgba(cr, to8(c.r) / 255.0, to8(c.g) / 255.0, to8(c.b) / 255.0, alpha);
}

namespace {
// The caller owns the layout and must release it with g_object_unref. The size is absolute, in
// pango units, so it does not depend on the screen's resolution.
PangoLayout* makeLayout(cairo_t* cr, const std::string& text, const TextStyle& style) {
    PangoLayout* layout = pango_cairo_create_layout(cr);
    PangoFontDescription* desc = pango_font_description_from_string(style.font);
    pango_font_description_set_absolute_size(desc, style.px * PANGO_SCALE);
    pango_layout_set_font_description(layout, desc);
    pango_font_description_free(desc);
    if (style.letterSpacing != 0) {
        PangoAttrList* attrs = pango_attr_list_new();
        pango_attr_list_insert(attrs, pango_attr_letter_spacing_new(static_cast<int>(style.letterSpacing * PANGO_SCALE)));
        pango_layout_set_attributes(layout, attrs);
        pango_attr_list_unref(attrs);
    }
    pango_layout_set_text(layout, text.c_str(), -1);
    return layout;
}
} // namespace

double textWidth(cairo_t* cr, const std::string& text, const TextStyle& style) {
    PangoLayout* layout = makeLayout(cr, text, style);
    PangoRectangle ink, logical;
    pango_layout_get_pixel_extents(layout, &ink, &logical);
    g_object_unref(layout);
    // Pango counts the spacing for every letter; taking one off leaves only the gaps between them.
    // Four letters at 2 pixels count 6, not 8. drawText must use the same rule, or measured and
    // drawn widths would differ.
    return logical.width - style.letterSpacing;
}

std::vector<double> stencilBridges(cairo_t* cr, const std::string& text, const TextStyle& style) {
    std::vector<double> out;
    PangoLayout* layout = makeLayout(cr, text, style);
    static const std::string closed = "ABDOPQR04689";
    for (size_t i = 0; i < text.size(); ++i) {
        if (closed.find(text[i]) == std::string::npos) continue;
        PangoRectangle pos;
        pango_layout_index_to_pos(layout, static_cast<int>(i), &pos);
        // Positions come in pango units. The spacing is left out of the cell before halving: x
        // 10240, width 12288 and spacing 2 give (10240 + 5120) / 1024 = 15 pixels.
        out.push_back((pos.x + (pos.width - style.letterSpacing * PANGO_SCALE) / 2.0) / PANGO_SCALE);
    }
    g_object_unref(layout);
    return out;
}

double drawText(cairo_t* cr, double x, double y, const std::string& text, const TextStyle& style) {
    PangoLayout* layout = makeLayout(cr, text, style);
    PangoRectangle ink, logical;
    pango_layout_get_pixel_extents(layout, &ink, &logical);
    const double w = logical.width - style.letterSpacing;
    double left = x;
    if (style.align == Align::Centre) left = x - w / 2;
    if (style.align == Align::Right) left = x - w;
    // Whole pixel positions keep small text from smearing over two rows or columns. Centred on 100
    // with a width of 41, the left edge 79.5 becomes 80.
    cairo_move_to(cr, std::round(left), std::round(y));
    pango_cairo_show_layout(cr, layout);
    g_object_unref(layout);
    return w;
}

} // namespace tavik::art
