// Feeds arbitrary text to the rich-text layout: the first four bytes choose the area's width
// and height and the glyph sizes, the rest is the text (at most the 15998 bytes a page takes).
// Counting the pages and showing the first, a middle and the last page must end, draw only
// words the line can hold, and never read or write out of bounds. The last page is then
// drawn for real, with the element font and picture files, onto an in-memory screen.
#include "engine/text/xRichText.h"
#include "engine/controls/xcTextPage.h"
#include "fuzz/vorn_core/fuzzFileSupport.h"
#include "fuzz/vorn_engine/headlessScreen.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// A 2 x 2 8-bit picture that tags may name ("P.BMP").
std::vector<uint8_t> picture() {
    std::vector<uint8_t> b;
    auto u32 = [&](uint32_t v) {
        for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
    };
    auto u16 = [&](uint16_t v) {
        b.push_back(static_cast<uint8_t>(v));
        b.push_back(static_cast<uint8_t>(v >> 8));
    };
    b.push_back('B');
    b.push_back('M');
    u32(14 + 40 + 1024 + 8);
    u32(0);
    u32(14 + 40 + 1024);
    u32(40);
    u32(2);
    u32(2);
    u16(1);
    u16(8);
    u32(0);
    u32(8);
    u32(0);
    u32(0);
    u32(256);
    u32(0);
    b.insert(b.end(), 1024, 0);
    for (uint8_t px : {11, 50, 0, 0, 50, 11, 0, 0}) b.push_back(px);
    return b;
}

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

    static vorn::headless::EngineScreen canvas;
    static const bool pictureWritten = [] {
        const std::vector<uint8_t> bytes = picture();
        vorn::fuzz::writeInput("P.BMP", bytes.data(), bytes.size());
        return true;
    }();
    (void)pictureWritten;
    xcScreenRichSink screen;
    layout.xSetup(text.c_str(), text.size(), static_cast<int8_t>(data[2]) * 8, static_cast<int8_t>(data[3]) * 6, width,
                  height, xcRichStyle{data[3], 40, 41, 42, static_cast<int16_t>(data[2] & 3)});
    layout.xShowPage(layout.xCountPages(screen) - 1, screen);
    return 0;
}
