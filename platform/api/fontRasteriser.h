#pragma once
// Where glyphs come from. The engine's font list draws and measures text itself, glyph by
// glyph, from masks a rasteriser supplies; the back-end behind it (fontconfig and SDL_ttf on
// the desktop, plain boxes headless) is chosen by whoever builds the engine objects. Header
// only, so that a back-end can implement it without linking the engine.
#include <cstdint>
#include <memory>
#include <vector>

namespace vorn::platform {

// One glyph as a two-level mask (no antialiasing: a pixel is ink or not), placed relative
// to the pen position at the top of the text cell.
struct Glyph {
    int32_t left = 0;
    int32_t top = 0;
    int32_t width = 0;
    int32_t height = 0;
    int32_t advance = 0;
    std::vector<uint8_t> ink; // width * height, nonzero = ink
};

class FontFace {
public:
    virtual ~FontFace() = default;
    // The height of a line of text (ascent plus descent) in pixels.
    virtual int32_t cellHeight() const = 0;
    // The glyph of a Unicode code point; false when the face cannot give one.
    virtual bool renderGlyph(uint32_t codePoint, Glyph& out) = 0;
};

class FontRasteriser {
public:
    virtual ~FontRasteriser() = default;
    // A face of the named family with characters `pixelHeight` pixels high (the em size);
    // null when none can be made.
    virtual std::unique_ptr<FontFace> openFace(const char* faceName, int32_t pixelHeight) = 0;
};

} // namespace vorn::platform
