// Feeds arbitrary text to the rich-text layout: the first four bytes choose the area's width
// and height and the glyph sizes, the rest is the text (at most the 15998 bytes a page takes).
// Counting the pages and showing the first, a middle and the last page must end, draw only
// words the line can hold, and never read or write out of bounds.
#include "engine/xRichText.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

class FuzzSink : public xcRichSink {
public:
    int32_t charWidth = 6;
    int32_t height = 10;
    int32_t xWordWidth(int32_t font, const char* text) override {
        int32_t w = 0;
        for (const char* p = text; *p != '\0'; ++p) w += charWidth + ((font & 3) ^ (static_cast<unsigned char>(*p) & 3));
        return w;
    }
    int32_t xLineHeight(int32_t font) override { return height + (font & 7); }
    void xDrawWord(const xcRichStyle&, int32_t, int32_t, const char* text) override {
        const size_t n = std::strlen(text);
        if (n == 0 || n > xcRichText::kWordChars) std::abort();
        ++words;
    }
    void xDrawPicture(const char* file, int32_t, int32_t, bool) override {
        if (std::strlen(file) > xcRichText::kFileChars) std::abort();
    }
    long words = 0;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 4) return 0;
    FuzzSink sink;
    const int32_t width = data[0] * 3;         // 0 .. 765, narrower than a word included
    const int32_t height = data[1] * 2;        // 0 .. 510
    sink.charWidth = data[2] & 15;             // zero-width glyphs included
    sink.height = (data[3] & 63) - 4;          // negative heights included
    const std::string text(reinterpret_cast<const char*>(data + 4), std::min<size_t>(size - 4, 15998));

    xcRichText layout;
    layout.xSetup(text.c_str(), text.size(), 10, 10, width, height, xcRichStyle{1, 10, 0, 0, 0});
    const int32_t pages = layout.xCountPages(sink);
    if (pages < 1 || pages > xcRichText::kMaxPages) std::abort();
    layout.xShowPage(0, sink);
    layout.xShowPage(pages / 2, sink);
    layout.xShowPage(pages - 1, sink);
    layout.xShowPage(pages, sink);
    return 0;
}
