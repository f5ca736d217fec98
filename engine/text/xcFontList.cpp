/*
 * Draws and measures single-byte text in up to eight fonts. Fonts enter the slots through
 * xAddFont, directly or from the resource section by way of xInit, and xSetStyle or xSelectFont
 * then picks the current slot. Measuring and drawing both walk the string through the same glyph
 * cache, so a label's measured width equals the distance its pen travels. Drawing goes either to
 * the screen or to a locked bitmap, and both end in the same clipped pixel loop. The glyph mutex
 * guards adding fonts, measuring and drawing.
 */
#include "engine/text/xcFontList.h"

#include "engine/core/xDebug.h"
#include "engine/core/xErrors.h"
#include "engine/core/xcResFile.h"
#include "engine/display/xDrawScreen.h"
#include "engine/display/xcBmap.h"
#include "engine/window/xcVorn.h"
#include "platform/api/text1252.h"

#include <cstring>

xcFontList* xFontList = nullptr;

namespace {

// Ignores the code point except for the space, so text metrics depend on the height alone. At
// height 16 a character is 8 wide and advances 9.
class BoxFace final : public vorn::platform::FontFace {
public:
    explicit BoxFace(int32_t height) : height_(height) {}
    int32_t cellHeight() const override { return height_; }
    bool renderGlyph(uint32_t codePoint, vorn::platform::Glyph& out) override {
        // Height 1 would halve to 0, so the width is held at 1 at least.
        const int32_t w = height_ / 2 > 0 ? height_ / 2 : 1;
        out = vorn::platform::Glyph{};
        out.advance = w + 1;
        // The space keeps its advance but has zero width and height and no ink, which drawing
        // passes over.
        if (codePoint == ' ') return true;
        out.width = w;
        out.height = height_;
        out.ink.assign(static_cast<size_t>(w) * static_cast<size_t>(height_), 1);
        return true;
    }

private:
    int32_t height_;
};

class BoxRasteriser final : public vorn::platform::FontRasteriser {
public:
    std::unique_ptr<vorn::platform::FontFace> openFace(const char*, int32_t pixelHeight) override {
        // Refuses heights above 512 although xAddFont lets up to 2048 through; a font between the
        // two fails there with xk_ERROR_FONTCREATE.
        if (pixelHeight <= 0 || pixelHeight > 512) return nullptr;
        return std::make_unique<BoxFace>(pixelHeight);
    }
};

// The Unicode code point of a Windows-1252 byte; 0 for the five codes the page leaves out.
uint32_t codePointOf(uint8_t code) {
    // Outside 0x80 to 0x9F the page agrees with Unicode, so the byte is its own code point; only
    // those 32 codes need the table. 0x41 stays 0x41, while 0x85 reads entry 5.
    if (code < 0x80 || code >= 0xA0) return code;
    return vorn::platform::detail::kHigh1252[code - 0x80];
}

} // namespace

std::unique_ptr<vorn::platform::FontRasteriser> xMakeBoxFontRasteriser() { return std::make_unique<BoxRasteriser>(); }

// The box rasteriser is always built, so xAddFont has a source even when none was passed in.
xcFontList::xcFontList(vorn::platform::FontRasteriser* rasteriser) : rasteriser_(rasteriser), boxes_(xMakeBoxFontRasteriser()) {}

xcFontList::~xcFontList() = default;

// Fonts already added keep the face they were opened with.
void xcFontList::xSetRasteriser(vorn::platform::FontRasteriser* rasteriser) { rasteriser_ = rasteriser; }

int16_t xcFontList::xInit(xcResFile& resources) {
    xcResSectionHeader header;
    if (resources.xFindSection(xk_RES_FONTS, 0, &header) == 0) return xk_ERROR_NOFONTSECTION;
    const int32_t count = header.count < kSlots ? header.count : kSlots;
    // Entry 0 is never read. With a count of 12 the limit becomes 8 and entries 1 to 7 load; a
    // count of 0 or 1 loads nothing and still succeeds. The first failure ends the loop and leaves
    // the fonts loaded so far in place.
    for (int32_t i = 1; i < count; ++i) {
        uint8_t raw[xk_RES_FONT_ENTRY_SIZE];
        if (resources.xReadEntry(xk_RES_FONTS, 0, i, raw, xk_RES_FONT_ENTRY_SIZE) == 0) return xk_ERROR_FONTNOTFOUND;
        xcResFontEntry entry;
        entry.xDecode(raw);
        if (xAddFont(entry.id, entry.face, entry.height) != xk_OK) return xk_ERROR_FONTCREATE;
    }
    return xk_OK;
}

int16_t xcFontList::xAddFont(int32_t id, const char* face, int32_t height) {
    std::lock_guard<std::recursive_mutex> lock(glyphMutex_);
    // A known id succeeds without comparing face or height, so adding it again cannot change the
    // font.
    if (xFindFont(id) >= 0) return xk_OK;
    int32_t free = -1;
    for (int32_t i = 0; i < kSlots; ++i)
        if (!slots_[static_cast<size_t>(i)].inUse) {
            free = i;
            break;
        }
    if (free < 0) return xk_ERROR_NOFONTSLOT;
    Slot& slot = slots_[static_cast<size_t>(free)];
    // Zeroes the face buffer, which lets the copy of at most 31 characters below always end in a
    // zero, and drops any old glyphs.
    slot = Slot{};
    std::strncpy(slot.face, face != nullptr ? face : "", kFaceSize - 1);
    vorn::platform::FontRasteriser* source = rasteriser_ != nullptr ? rasteriser_ : boxes_.get();
    // Heights beyond any screen are no font; the 16-bit field could not hold them either.
    if (height <= 0 || height > 2048) return xk_ERROR_FONTCREATE;
    slot.font = source->openFace(slot.face, height);
    if (!slot.font) {
        xDebugPrintf(0, "xcFontList::xAddFont: no font for \"%s\" %d\n", slot.face, static_cast<int>(height));
        slot = Slot{};
        return xk_ERROR_FONTCREATE;
    }
    slot.id = id;
    slot.height = static_cast<int16_t>(height);
    // Set last, so a slot counts as taken only once its font is open; every failure before this
    // leaves it free.
    slot.inUse = true;
    return xk_OK;
}

int32_t xcFontList::xFindFont(int32_t id) const {
    for (int32_t i = 0; i < kSlots; ++i)
        if (slots_[static_cast<size_t>(i)].inUse && slots_[static_cast<size_t>(i)].id == id) return i;
    return -1;
}

// -1 stands for the current font and so cannot be looked up as an id. The result may itself be -1
// when no font is current.
int32_t xcFontList::slotOf(int32_t fontId) const { return fontId == -1 ? current_ : xFindFont(fontId); }

const char* xcFontList::xFaceName(int32_t slot) const {
    if (slot < 0 || slot >= kSlots || !slots_[static_cast<size_t>(slot)].inUse) return "";
    return slots_[static_cast<size_t>(slot)].face;
}

// An unknown id makes the current slot -1: xDrawText then draws nothing and measuring with the
// default font gives 0. Colours and effect are stored all the same.
void xcFontList::xSetStyle(int32_t fontId, int16_t textColour, int16_t shadowColour1, int16_t shadowColour2,
                           int16_t effect) {
    current_ = static_cast<int16_t>(xFindFont(fontId));
    textColour_ = textColour;
    shadowColour1_ = shadowColour1;
    shadowColour2_ = shadowColour2;
    effect_ = effect;
}

void xcFontList::xSelectFont(int32_t fontId) { current_ = static_cast<int16_t>(xFindFont(fontId)); }

// Returns the cached glyph, rendering it on the first request. Callers hold glyphMutex_, since
// this writes to the cache. A glyph that fails is cached as an empty one, so it is not tried again
// for each drawing.
const vorn::platform::Glyph* xcFontList::glyph(Slot& slot, uint8_t code) {
    std::unique_ptr<vorn::platform::Glyph>& cached = slot.glyphs[code];
    if (!cached) {
        cached = std::make_unique<vorn::platform::Glyph>();
        const uint32_t codePoint = codePointOf(code);
        // A code the page leaves out, or one the face cannot show, takes no room.
        if (codePoint == 0 || !slot.font->renderGlyph(codePoint, *cached)) *cached = vorn::platform::Glyph{};
        // drawPass indexes the ink by width and height without further checks, so a glyph whose
        // ink does not fill exactly that rectangle is replaced by an empty one.
        if (cached->ink.size() != static_cast<size_t>(cached->width < 0 ? 0 : cached->width) *
                                      static_cast<size_t>(cached->height < 0 ? 0 : cached->height)) {
            *cached = vorn::platform::Glyph{};
        }
    }
    return cached.get();
}

int32_t xcFontList::width(Slot& slot, const char* text) {
    int32_t total = 0;
    // Read as unsigned, or codes from 0x80 up would turn negative where char is signed.
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p != 0; ++p) total += glyph(slot, *p)->advance;
    return total;
}

// Sums the advances, not the inked extents. Two box characters at height 16 measure 18, including
// the gap after the last one.
int32_t xcFontList::xTextWidth(const char* text, int32_t fontId) {
    std::lock_guard<std::recursive_mutex> lock(glyphMutex_);
    const int32_t s = slotOf(fontId);
    if (s < 0 || text == nullptr) return 0;
    return width(slots_[static_cast<size_t>(s)], text);
}

// The text is tested only for null; the answer is the cell height of the font whatever the string
// holds, even an empty one.
int32_t xcFontList::xTextHeight(const char* text, int32_t fontId) {
    std::lock_guard<std::recursive_mutex> lock(glyphMutex_);
    const int32_t s = slotOf(fontId);
    if (s < 0 || text == nullptr) return 0;
    return slots_[static_cast<size_t>(s)].font->cellHeight();
}

// Draws the string once in one colour. The caller provides pixels that stay writable for the whole
// call and holds glyphMutex_.
void xcFontList::drawPass(Slot& slot, const char* text, int32_t x, int32_t y, uint8_t colour, uint8_t* pixels,
                          int32_t pitch, int32_t surfaceW, int32_t surfaceH) {
    int32_t pen = x;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p != 0; ++p) {
        const vorn::platform::Glyph* g = glyph(slot, *p);
        const int32_t gx = pen + g->left;
        const int32_t gy = y + g->top;
        // Moved on before clipping, so characters off the surface still push the later ones to
        // their places.
        pen += g->advance;
        // Only the part of the glyph that lies on the surface is written.
        const int32_t x0 = gx < 0 ? -gx : 0;
        // Rows and columns are clipped in glyph coordinates. A glyph 8 wide at gx = -3 draws
        // columns 3 to 7; at gx = 636 on a 640 surface x1 is 4, so columns 0 to 3. Wholly outside,
        // the end is not above the start and the loops do not run.
        const int32_t y0 = gy < 0 ? -gy : 0;
        const int32_t x1 = gx + g->width > surfaceW ? surfaceW - gx : g->width;
        const int32_t y1 = gy + g->height > surfaceH ? surfaceH - gy : g->height;
        for (int32_t row = y0; row < y1; ++row) {
            const uint8_t* ink = g->ink.data() + static_cast<size_t>(row) * static_cast<size_t>(g->width);
            uint8_t* out = pixels + static_cast<size_t>(gy + row) * static_cast<size_t>(pitch) + static_cast<size_t>(gx);
            for (int32_t col = x0; col < x1; ++col)
                if (ink[col] != 0) out[col] = colour;
        }
    }
}

void xcFontList::xDrawText(int32_t x, int32_t y, const char* text, int32_t alignment, xcBmap* target) {
    if (text == nullptr || current_ < 0) return;
    if (target == nullptr) {
        if (xScreenDisplay() == nullptr) return;
        // Only screen text is converted; coordinates for a bitmap are used as given.
        xViewToScreen(x, y);
    }
    std::lock_guard<std::recursive_mutex> lock(glyphMutex_);
    Slot& slot = slots_[static_cast<size_t>(current_)];
    const int32_t w = width(slot, text);
    const int32_t h = slot.font->cellHeight();
    // Alignment moves the left edge by the measured width: with x = 100 and a width of 18, centred
    // text starts at 91 and right-aligned text at 82. Any other value leaves x as the left edge.
    if (alignment == xk_TEXT_CENTRE) x -= w / 2;
    if (alignment == xk_TEXT_RIGHT) x -= w;

    auto passes = [&](uint8_t* pixels, int32_t pitch, int32_t surfaceW, int32_t surfaceH) {
        auto pass = [&](int32_t px, int32_t py, int16_t colour) {
            drawPass(slot, text, px, py, static_cast<uint8_t>(colour), pixels, pitch, surfaceW, surfaceH);
        };
        // Shadow passes come before the text pass, which must be last so that the text covers them
        // where they overlap. The outline uses the first shadow colour above and to the left, the
        // second below and to the right.
        switch (effect_) {
        case xk_EFFECT_SHADOW:
            pass(x + 1, y + 1, shadowColour1_);
            break;
        case xk_EFFECT_SHADOW_UPLEFT:
            pass(x - 1, y - 1, shadowColour1_);
            break;
        case xk_EFFECT_OUTLINE:
            pass(x - 1, y - 1, shadowColour1_);
            pass(x, y - 1, shadowColour1_);
            pass(x, y + 1, shadowColour2_);
            pass(x + 1, y + 1, shadowColour2_);
            break;
        default:
            break;
        }
        pass(x, y, textColour_);
    };

    if (target == nullptr) {
        // No effect shifts a pass by more than one pixel, so the text cell grown by one on each
        // side covers them all. A larger offset would need a larger rectangle here.
        xcScreenWrite write(x - 1, y - 1, w + 2, h + 2);
        if (!write.ok()) return;
        const xcScreenSurface& s = write.surface();
        passes(s.pixels, s.pitch, s.width, s.height);
        return;
    }
    // Text into a bitmap holds the blit mutex too, so that it never interleaves with the
    // cursor thread.
    std::lock_guard<vorn::os::RecursiveMutex> blit(xBlitMutex);
    // The blit mutex is taken after glyphMutex_ and held until the bitmap is unlocked. A null
    // result from xLock returns without xUnlock.
    int32_t pitch = 0;
    uint8_t* pixels = target->xLock(nullptr, &pitch);
    if (pixels == nullptr) return;
    passes(pixels, pitch, target->xGetWidth(), target->xGetHeight());
    target->xUnlock();
}
