#pragma once
// An 8-bit picture on the game palette that the art tool draws into. Two ways of drawing:
// straight into the palette indices (pixel art: pointers, lamps, hard edges), or through a
// cairo layer (shapes, text, gradients) that is then folded onto the indices, either to the
// nearest colour or with an ordered dither for soft gradients. Partly covered layer pixels
// are blended with the colour already below them before they are matched, so antialiased
// edges stay smooth on any background; pixels left at index 11 stay the transparent key.
#include <cairo.h>

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "tools/datatools/palette.h"

namespace tavik::art {

using tavik::datatools::Palette;

inline constexpr uint8_t kKey = 11;

// Named entries of the game palette the art relies on (data/palette/tavik.txt).
namespace pal {
inline constexpr uint8_t black = 10, darkGrey = 12, midGrey = 13, lightGrey = 14, white = 15, ink = 16,
                         darkRed = 17, red = 18, greyedText = 19, highlight = 20, olive = 21, khaki = 22,
                         fieldGrey = 23, friendlyBlue = 24, hostileRed = 25, paper = 26, darkPaper = 27,
                         snow = 244, ice = 245;
// An entry of the 6 x 6 x 6 colour cube (each level 0-5 = 0, 51, ..., 255). The five places
// the cycled run 235-239 took give the nearest colour left: (5,4,3) and (5,4,4) -> (5,4,2),
// (5,4,5) -> (5,3,5), (5,5,0) and (5,5,1) -> (5,5,2).
constexpr uint8_t cube(int r, int g, int b) {
    const int index = 28 + 36 * r + 6 * g + b;
    constexpr uint8_t substitute[5] = {234, 234, 231, 240, 240};
    return datatools::isCycledColour(index) ? substitute[index - datatools::kCycledFirst] : static_cast<uint8_t>(index);
}
// The cycled run: only the selection marker's frames draw with it.
constexpr uint8_t cycled(int k) { return static_cast<uint8_t>(datatools::kCycledFirst + k); }
} // namespace pal

enum class Fold { Nearest, Dither };

class Canvas {
public:
    Canvas(const Palette& palette, int width, int height, uint8_t fill = kKey);
    ~Canvas();
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    int width() const { return width_; }
    int height() const { return height_; }
    const std::vector<uint8_t>& pixels() const { return pixels_; }
    const Palette& palette() const { return palette_; }

    uint8_t at(int x, int y) const;
    void set(int x, int y, uint8_t colour); // outside the picture: ignored
    void fillRect(int x, int y, int w, int h, uint8_t colour);
    void frameRect(int x, int y, int w, int h, uint8_t colour);
    // Top and left edges in `light`, bottom and right in `dark`, `depth` pixels thick.
    void bevel(int x, int y, int w, int h, uint8_t light, uint8_t dark, int depth = 1);
    void hLine(int x, int y, int length, uint8_t colour);
    void vLine(int x, int y, int length, uint8_t colour);
    // Pixel art from rows of characters; `legend` maps a character to a colour, '.' is left as it is.
    void sprite(int x, int y, const std::vector<std::string>& rows, const std::unordered_map<char, uint8_t>& legend);
    // Copies a rectangle of another canvas (keyed: index 11 of the source leaves the target).
    void copyFrom(const Canvas& source, int sx, int sy, int w, int h, int dx, int dy, bool keyed = false);
    // Every pixel recoloured through a table (remap table 1 of the palette darkens).
    void remapRect(int x, int y, int w, int h, const uint8_t* table);

    // A fresh transparent cairo layer the size of the picture, or of a rectangle of it (drawing
    // keeps the picture's coordinates; nothing outside the rectangle is kept); fold() writes it
    // onto the indices.
    cairo_t* layer();
    cairo_t* layer(int x, int y, int w, int h);
    void fold(Fold how = Fold::Nearest);

    // Cairo source colour of a palette entry.
    void source(cairo_t* cr, uint8_t colour, double alpha = 1.0) const;
    uint8_t nearest(int r, int g, int b);

private:
    const Palette& palette_;
    int width_, height_;
    std::vector<uint8_t> pixels_;
    cairo_surface_t* surface_ = nullptr;
    cairo_t* cr_ = nullptr;
    int layerX_ = 0, layerY_ = 0;
    std::unordered_map<uint32_t, uint8_t> cache_;
};

// Text through pango: `font` is a family and style ("DejaVu Serif Bold"), `px` the pixel size.
enum class Align { Left, Centre, Right };
struct TextStyle {
    const char* font = "DejaVu Sans Bold";
    double px = 12;
    Align align = Align::Left;
    double letterSpacing = 0; // extra pixels between letters
};
// Draws `text` with its top edge at y; answers the text's width.
double drawText(cairo_t* cr, double x, double y, const std::string& text, const TextStyle& style);
double textWidth(cairo_t* cr, const std::string& text, const TextStyle& style);
// Where the letters with closed counters (A, B, D, O, P, Q, R, 0, 4, 6, 8, 9) have their middle,
// as x offsets from the left of the text: a stencil leaves a bridge there.
std::vector<double> stencilBridges(cairo_t* cr, const std::string& text, const TextStyle& style);

} // namespace tavik::art
