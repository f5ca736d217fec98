#pragma once
// Fonts for the desktop: a face name of the resource file (the old Windows families) is
// resolved through fontconfig to an installed font file, and glyphs are rendered by
// SDL_ttf as two-level masks (no antialiasing: text keeps to its one palette index).
#include "platform/api/fontRasteriser.h"

#include <string>

namespace vorn::sdl {

class TtfFontRasteriser final : public platform::FontRasteriser {
public:
    TtfFontRasteriser();
    ~TtfFontRasteriser() override;
    TtfFontRasteriser(const TtfFontRasteriser&) = delete;
    TtfFontRasteriser& operator=(const TtfFontRasteriser&) = delete;

    // False when SDL_ttf or fontconfig could not start; openFace then answers null.
    bool ready() const { return ready_; }
    std::unique_ptr<platform::FontFace> openFace(const char* faceName, int32_t pixelHeight) override;

    // The font file fontconfig picks for a family, and the family it really is (which
    // differs when fontconfig fell back to a substitute). Empty when nothing matched.
    static bool resolve(const std::string& family, std::string& file, int& index, std::string& matchedFamily);

private:
    bool ready_ = false;
};

} // namespace vorn::sdl
