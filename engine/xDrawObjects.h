#pragma once
// The display side of the engine's global objects: the palette, the bitmap list and the
// font list. Building it sets the globals (xPalette, xBmapList, xFontList), plugs open
// steps 5 (palette), 8 (fonts) and 9 (bitmaps) into xcVorn, and offers the palette to the
// media part (nearest colour for films, the palette put back after one). Only one may exist
// at a time; the destructor unplugs and clears everything it set.
#include <cstdint>
#include <memory>

class xcBmapList;
class xcFontList;
class xcPalette;
class xcResFile;
class xcVorn;

namespace vorn::platform {
class FontRasteriser;
}

class xcDisplayObjects {
public:
    // `resources` is the open resource file of step 7; `rasteriser` gives the fonts' glyphs
    // (null: box glyphs, for headless runs). Neither is owned.
    xcDisplayObjects(xcResFile* resources, vorn::platform::FontRasteriser* rasteriser);
    ~xcDisplayObjects();
    xcDisplayObjects(const xcDisplayObjects&) = delete;
    xcDisplayObjects& operator=(const xcDisplayObjects&) = delete;

    xcPalette& palette() { return *palette_; }
    xcBmapList& bitmaps() { return *bitmaps_; }
    xcFontList& fonts() { return *fonts_; }
    void setResources(xcResFile* resources) { resources_ = resources; }

private:
    static int32_t stepPalette(xcVorn& vorn, const char* paletteFile);
    static int32_t stepFonts(xcVorn& vorn, const char* paletteFile);
    static int32_t stepBitmaps(xcVorn& vorn, const char* paletteFile);

    xcResFile* resources_;
    std::unique_ptr<xcBmapList> bitmaps_;
    std::unique_ptr<xcPalette> palette_;
    std::unique_ptr<xcFontList> fonts_;
};
