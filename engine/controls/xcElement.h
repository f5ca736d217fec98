#pragma once
// The root of every screen element, the bounded record reader the element readers share,
// and the text adapter the elements draw their labels through.
#include "engine/core/xcResFile.h"

#include <cstdint>
#include <cstring>

class xcResStream;

inline int32_t xClampCoord(int32_t v) { return v < -32768 ? -32768 : v > 32767 ? 32767 : v; }

// What an element's read made of its record.
enum class xcReadResult : uint8_t {
    Keep, // read; the element stays on the screen
    Drop, // read; the element is not wanted
    Fail, // the stream ended inside the record: the screen cannot be built
};

class xcElement {
public:
    xcElement() = default;
    virtual ~xcElement() = default;
    xcElement(const xcElement&) = delete;
    xcElement& operator=(const xcElement&) = delete;

    virtual void xDraw() { redraw_ = 0; }
    virtual xcReadResult xRead(xcResStream& stream) { (void)stream; return xcReadResult::Keep; }

    int32_t xGetType() const { return type_; }
    int32_t xGetId() const { return id_; }
    int32_t xLeft() const { return left_; }
    int32_t xTop() const { return top_; }
    int32_t xRight() const { return right_; }
    int32_t xBottom() const { return bottom_; }
    int32_t xWidth() const { return width_; }
    int32_t xHeight() const { return height_; }
    bool xIsVisible() const { return visible_ != 0; }
    bool xNeedsRedraw() const { return redraw_ != 0; }
    void xMarkRedraw() { redraw_ = 1; }

    // On the inclusive rectangle, whichever corners hold the smaller values.
    bool xContains(int32_t x, int32_t y) const;
    bool xLiesInside(int32_t x1, int32_t y1, int32_t x2, int32_t y2) const;
    // Lies inside the inclusive rectangle, or one of the rectangle's corners lies in it.
    bool xOverlaps(int32_t left, int32_t top, int32_t right, int32_t bottom) const;

protected:
    // Rectangle x, y to x + w - 1, y + h - 1.
    void setRect(int32_t x, int32_t y, int32_t w, int32_t h);

    int32_t type_ = 0;
    int32_t id_ = 0;
    int32_t left_ = 0;
    int32_t top_ = 0;
    int32_t right_ = 0;
    int32_t bottom_ = 0;
    int32_t width_ = 0;
    int32_t height_ = 0;
    int32_t visible_ = 1;
    int32_t redraw_ = 0;
};

// One element record taken whole from the stream, then decoded from memory: a short stream
// fails the read before any field is used, and no field can be read past the record.
template <size_t N>
class xcRecord {
public:
    bool xLoad(xcResStream& stream) { return stream.xRead(bytes_, N); }
    // A shorter record of the same family (the rest stays zero).
    bool xLoad(xcResStream& stream, uint32_t n) { return n <= N && stream.xRead(bytes_, n); }
    int32_t i32(size_t offset) const {
        static_assert(N >= 4);
        if (offset + 4 > N) return 0;
        return vorn::res::readInt32(bytes_ + offset);
    }
    // A position or size: records are outside input, and no screen is larger than this, so
    // the geometry sums of the draws cannot overflow.
    int32_t coord(size_t offset) const { return xClampCoord(i32(offset)); }
    // The low 16 bits, as the record's colours, rows and key codes use them.
    int16_t i16(size_t offset) const { return static_cast<int16_t>(i32(offset)); }
    // A fixed text field; the copy always ends in a zero even when the file's does not.
    template <size_t M>
    void text(size_t offset, char (&out)[M]) const {
        std::memset(out, 0, M);
        if (offset >= N) return;
        size_t n = N - offset < M - 1 ? N - offset : M - 1;
        std::memcpy(out, bytes_ + offset, n);
        out[M - 1] = '\0';
    }

private:
    uint8_t bytes_[N] = {};
};

// Text for labels: through the functions set here when set, else the engine's font list
// when it holds the font, else a plain block font (6 x 8 cells, one filled block per
// visible character) that keeps every element drawable and every layout rule testable
// without fonts.
struct xcTextStyle {
    int32_t fontId = 0;
    uint8_t colour = 0;
    uint8_t shadow1 = 0;
    uint8_t shadow2 = 0;
    int32_t effect = 0; // the font engine's effect bits: 1, 2 (shadow), 32 (outline)
};

// Record effect codes to the font engine's effects. Codes outside 0..3 draw plain.
inline int16_t xEffectOfCode(int32_t code) {
    switch (code) {
    case 1: return 2;
    case 2: return 1;
    case 3: return 32;
    default: return 0;
    }
}

struct xcTextFns {
    int32_t (*width)(int32_t fontId, const char* text) = nullptr;
    int32_t (*height)(int32_t fontId) = nullptr;
    // Left-aligned at the view-relative (x, y).
    void (*draw)(const xcTextStyle& style, int32_t x, int32_t y, const char* text) = nullptr;
};
// Null members fall back to the block font.
void xSetElementTextFns(const xcTextFns& fns);
int32_t xElementTextWidth(int32_t fontId, const char* text);
int32_t xElementTextHeight(int32_t fontId);
void xElementDrawText(const xcTextStyle& style, int32_t x, int32_t y, const char* text);
// Alignment 0 left at x, 1 centred on x, 2 right-aligned to x.
void xElementDrawTextAligned(const xcTextStyle& style, int32_t x, int32_t y, const char* text, int32_t alignment);
