#pragma once
// The text page (element type 20): a rich-text file laid out in the element's rectangle and
// shown one page at a time (engine/text/xRichText.h has the layout).
#include "engine/text/xRichText.h"
#include "engine/controls/xcElement.h"

#include <cstdint>

class xcTextPage : public xcElement {
public:
    static constexpr int32_t kType = 20;
    static constexpr int32_t kRecordSize = 44;
    // A file must be smaller than this, counting the zero that ends the text.
    static constexpr uint32_t kTextLimit = 16000;

    xcTextPage() { type_ = kType; }
    ~xcTextPage() override;

    xcReadResult xRead(xcResStream& stream) override;
    // While visible and marked: the backdrop over the rectangle, then the current page.
    void xDraw() override;
    // Reads the file (with the path prefix) whole, counts its pages and shows page 0. An
    // empty or null name, a missing file or one of kTextLimit - 1 bytes or more clears.
    void xLoad(const char* fileName, int32_t prefixId);
    void xClear();
    // Clamps n to the pages there are; answers the page shown.
    int32_t xShowPage(int32_t n);
    int32_t xCurrentPage() const { return page_; }
    int32_t xPageCount() const { return pageCount_; }
    bool xHasText() const { return text_ != nullptr; }
    const xcRichStyle& xDefaultStyle() const { return defaults_; }

    // Where the page measures and draws; null: the element text functions and the bitmaps.
    // Not owned. For tests and tools.
    void xSetSink(xcRichSink* sink) { sink_ = sink; }

private:
    xcRichSink& sink();
    void freeText();

    xcRichStyle defaults_;
    char* text_ = nullptr;
    uint32_t textSize_ = 0;
    int32_t page_ = 0;
    int32_t pageCount_ = 0;
    int32_t prefixId_ = 0;
    xcRichText layout_;
    xcRichSink* sink_ = nullptr;
};

// Measures and draws with the element text functions; pictures are read as bitmaps from
// the page's folder and put on the screen.
class xcScreenRichSink : public xcRichSink {
public:
    explicit xcScreenRichSink(int32_t prefixId = 0) : prefixId_(prefixId) {}
    void xSetPrefix(int32_t prefixId) { prefixId_ = prefixId; }
    int32_t xWordWidth(int32_t font, const char* text) override;
    int32_t xLineHeight(int32_t font) override;
    void xDrawWord(const xcRichStyle& style, int32_t x, int32_t y, const char* text) override;
    void xDrawPicture(const char* file, int32_t x, int32_t y, bool transparent) override;

private:
    int32_t prefixId_ = 0;
};
