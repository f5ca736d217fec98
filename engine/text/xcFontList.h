#pragma once
// Up to eight fonts described by resource section 1 and the current text style: font, text
// colour, two shadow colours and an effect (0 plain, 1 shadow down-right, 2 shadow up-left,
// 32 outline). Text is Windows-1252, drawn in palette indices without antialiasing, cut to
// the target surface. Glyphs are cached per font, so measuring and drawing a label costs
// only the copying of its pixels.
#include "platform/api/fontRasteriser.h"

#include <array>
#include <cstdint>
#include <memory>
#include <mutex>

class xcBmap;
class xcResFile;

enum : int32_t {
    xk_TEXT_LEFT = 0,
    xk_TEXT_CENTRE = 1,
    xk_TEXT_RIGHT = 2,
};

enum : int16_t {
    xk_EFFECT_NONE = 0,
    xk_EFFECT_SHADOW = 1,
    xk_EFFECT_SHADOW_UPLEFT = 2,
    xk_EFFECT_OUTLINE = 32,
};

class xcFontList {
public:
    static constexpr int32_t kSlots = 8;
    static constexpr size_t kFaceSize = 32; // including the terminating zero

    // Without a rasteriser the fonts are plain boxes (headless runs and tests).
    explicit xcFontList(vorn::platform::FontRasteriser* rasteriser = nullptr);
    ~xcFontList();
    xcFontList(const xcFontList&) = delete;
    xcFontList& operator=(const xcFontList&) = delete;

    // Fonts added later come from this rasteriser (not owned; null: boxes).
    void xSetRasteriser(vorn::platform::FontRasteriser* rasteriser);

    // Loads entries 1 .. min(count, 8) - 1 of section 1: 0, xk_ERROR_NOFONTSECTION,
    // xk_ERROR_FONTNOTFOUND or xk_ERROR_FONTCREATE.
    int16_t xInit(xcResFile& resources);
    // 0 (also when the id exists already), xk_ERROR_NOFONTSLOT or xk_ERROR_FONTCREATE.
    // A face name longer than 31 characters is cut.
    int16_t xAddFont(int32_t id, const char* face, int32_t height);
    // The slot holding this id, or -1.
    int32_t xFindFont(int32_t id) const;

    void xSetStyle(int32_t fontId, int16_t textColour, int16_t shadowColour1, int16_t shadowColour2, int16_t effect);
    void xSelectFont(int32_t fontId);
    int16_t xCurrentSlot() const { return current_; }

    // Draws in the current style; x, y view-relative on the screen, or bitmap coordinates
    // with a target. y is the top of the text cell; x the left edge, centre or right edge.
    void xDrawText(int32_t x, int32_t y, const char* text, int32_t alignment, xcBmap* target = nullptr);
    // Extent in the font (-1: the current one); 0 when there is no such font.
    int32_t xTextWidth(const char* text, int32_t fontId = -1);
    int32_t xTextHeight(const char* text, int32_t fontId = -1);

    const char* xFaceName(int32_t slot) const;

private:
    struct Slot {
        int32_t id = 0;
        char face[kFaceSize] = {};
        int16_t height = 0;
        std::unique_ptr<vorn::platform::FontFace> font;
        bool inUse = false;
        // The glyph of every Windows-1252 code, made on first use.
        std::array<std::unique_ptr<vorn::platform::Glyph>, 256> glyphs;
    };
    int32_t slotOf(int32_t fontId) const;
    const vorn::platform::Glyph* glyph(Slot& slot, uint8_t code);
    int32_t width(Slot& slot, const char* text);
    void drawPass(Slot& slot, const char* text, int32_t x, int32_t y, uint8_t colour, uint8_t* pixels, int32_t pitch,
                  int32_t surfaceW, int32_t surfaceH);

    vorn::platform::FontRasteriser* rasteriser_ = nullptr;
    std::unique_ptr<vorn::platform::FontRasteriser> boxes_;
    std::array<Slot, kSlots> slots_;
    int16_t current_ = -1;
    int16_t effect_ = 0;
    int16_t textColour_ = 0;
    int16_t shadowColour1_ = 0;
    int16_t shadowColour2_ = 0;
    std::recursive_mutex glyphMutex_;
};

// The engine's one font list while the display objects hold it; null otherwise.
extern xcFontList* xFontList;

// Plain box glyphs: each character a filled box of about half the height's width, with a
// one-pixel gap, and a space empty. Deterministic, so tests can count pixels.
std::unique_ptr<vorn::platform::FontRasteriser> xMakeBoxFontRasteriser();
