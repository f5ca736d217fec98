#include "platform/sdl/fontTtf.h"

#include <SDL.h>
#include <SDL_ttf.h>
#include <fontconfig/fontconfig.h>

#include <mutex>

namespace vorn::sdl {

namespace {

// The families the game's resources name that have no alias of their own on a Linux
// desktop; the Liberation fonts are metric-compatible with the common Windows faces.
const char* const kAliases = R"(<?xml version="1.0"?>
<!DOCTYPE fontconfig SYSTEM "fonts.dtd">
<fontconfig>
  <alias binding="same"><family>MS Sans Serif</family><prefer><family>Liberation Sans</family></prefer></alias>
  <alias binding="same"><family>MS Serif</family><prefer><family>Liberation Serif</family></prefer></alias>
  <alias binding="same"><family>Small Fonts</family><prefer><family>Liberation Sans</family></prefer></alias>
  <alias binding="same"><family>System</family><prefer><family>Liberation Sans</family></prefer></alias>
  <alias binding="same"><family>Arial</family><prefer><family>Liberation Sans</family></prefer></alias>
  <alias binding="same"><family>Times New Roman</family><prefer><family>Liberation Serif</family></prefer></alias>
  <alias binding="same"><family>Courier New</family><prefer><family>Liberation Mono</family></prefer></alias>
</fontconfig>
)";

std::mutex gInitMutex;
int gUsers = 0;
FcConfig* gConfig = nullptr;

bool startLibraries() {
    std::lock_guard<std::mutex> lock(gInitMutex);
    if (gUsers == 0) {
        if (TTF_Init() != 0) return false;
        if (FcInit() != FcTrue) {
            TTF_Quit();
            return false;
        }
        gConfig = FcConfigGetCurrent();
        FcConfigParseAndLoadFromMemory(gConfig, reinterpret_cast<const FcChar8*>(kAliases), FcFalse);
    }
    ++gUsers;
    return true;
}

void stopLibraries() {
    std::lock_guard<std::mutex> lock(gInitMutex);
    if (gUsers > 0 && --gUsers == 0) {
        TTF_Quit();
        gConfig = nullptr;
    }
}

class TtfFace final : public platform::FontFace {
public:
    explicit TtfFace(TTF_Font* font) : font_(font) {}
    ~TtfFace() override { TTF_CloseFont(font_); }
    TtfFace(const TtfFace&) = delete;
    TtfFace& operator=(const TtfFace&) = delete;

    int32_t cellHeight() const override { return TTF_FontHeight(font_); }

    bool renderGlyph(uint32_t codePoint, platform::Glyph& out) override {
        int minX = 0, maxX = 0, minY = 0, maxY = 0, advance = 0;
        if (TTF_GlyphMetrics32(font_, codePoint, &minX, &maxX, &minY, &maxY, &advance) != 0) return false;
        out = platform::Glyph{};
        out.advance = advance;
        if (maxX <= minX || maxY <= minY) return true; // a space: room, no ink
        // Solid rendering gives an 8-bit surface with exactly two indices: 0 background, 1 ink.
        SDL_Surface* surface = TTF_RenderGlyph32_Solid(font_, codePoint, SDL_Color{255, 255, 255, 255});
        if (surface == nullptr) return false;
        // The surface spans the text cell; its left edge lies at the pen, or left of it when
        // the glyph reaches back.
        out.left = minX < 0 ? minX : 0;
        out.top = 0;
        out.width = surface->w;
        out.height = surface->h;
        out.ink.assign(static_cast<size_t>(surface->w) * static_cast<size_t>(surface->h), 0);
        if (SDL_LockSurface(surface) == 0) {
            const uint8_t* pixels = static_cast<const uint8_t*>(surface->pixels);
            for (int y = 0; y < surface->h; ++y)
                for (int x = 0; x < surface->w; ++x)
                    out.ink[static_cast<size_t>(y) * static_cast<size_t>(surface->w) + static_cast<size_t>(x)] =
                        pixels[static_cast<size_t>(y) * static_cast<size_t>(surface->pitch) + static_cast<size_t>(x)] != 0;
            SDL_UnlockSurface(surface);
        }
        SDL_FreeSurface(surface);
        return true;
    }

private:
    TTF_Font* font_;
};

} // namespace

TtfFontRasteriser::TtfFontRasteriser() { ready_ = startLibraries(); }

TtfFontRasteriser::~TtfFontRasteriser() {
    if (ready_) stopLibraries();
}

bool TtfFontRasteriser::resolve(const std::string& family, std::string& file, int& index, std::string& matchedFamily) {
    if (gConfig == nullptr) return false;
    FcPattern* pattern = FcPatternCreate();
    if (pattern == nullptr) return false;
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    // Outline fonts only: SDL_ttf cannot scale bitmap fonts to an arbitrary height.
    FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
    FcConfigSubstitute(gConfig, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(gConfig, pattern, &result);
    FcPatternDestroy(pattern);
    if (match == nullptr) return false;
    FcChar8* path = nullptr;
    FcChar8* name = nullptr;
    bool ok = FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch && path != nullptr;
    if (ok) {
        file = reinterpret_cast<const char*>(path);
        index = 0;
        FcPatternGetInteger(match, FC_INDEX, 0, &index);
        matchedFamily = FcPatternGetString(match, FC_FAMILY, 0, &name) == FcResultMatch && name != nullptr
                            ? reinterpret_cast<const char*>(name)
                            : "";
    }
    FcPatternDestroy(match);
    return ok;
}

std::unique_ptr<platform::FontFace> TtfFontRasteriser::openFace(const char* faceName, int32_t pixelHeight) {
    if (!ready_ || faceName == nullptr || pixelHeight <= 0) return nullptr;
    std::string file, family;
    int index = 0;
    if (!resolve(faceName, file, index, family)) return nullptr;
    // At 72 dpi a point is a pixel, so the size is the character (em) height in pixels, as
    // the old negative font height asked.
    TTF_Font* font = TTF_OpenFontIndexDPI(file.c_str(), pixelHeight, index, 72, 72);
    if (font == nullptr) return nullptr;
    TTF_SetFontHinting(font, TTF_HINTING_MONO);
    TTF_SetFontKerning(font, 0);
    return std::make_unique<TtfFace>(font);
}

} // namespace vorn::sdl
