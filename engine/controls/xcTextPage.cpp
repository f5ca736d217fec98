#include "engine/controls/xcTextPage.h"

#include "engine/core/xDebug.h"
#include "engine/core/xMemory.h"
#include "engine/core/xcFile.h"
#include "engine/display/xcBmap.h"
#include "engine/controls/xcScreen.h"

#include <algorithm>
#include <cstring>

xcTextPage::~xcTextPage() { freeText(); }

void xcTextPage::freeText() {
    if (text_ != nullptr) xFree(text_);
    text_ = nullptr;
    textSize_ = 0;
}

xcReadResult xcTextPage::xRead(xcResStream& stream) {
    xcRecord<kRecordSize> r;
    if (!r.xLoad(stream)) return xcReadResult::Fail;
    id_ = r.i32(0);
    setRect(r.coord(4), r.coord(8), r.coord(12), r.coord(16));
    visible_ = r.i32(20) != 0 ? 1 : 0;
    defaults_.colour = r.i16(24);
    defaults_.shadow1 = r.i16(28);
    defaults_.shadow2 = r.i16(32);
    defaults_.font = r.i32(36);
    defaults_.effect = xEffectOfCode(r.i32(40));
    layout_.xSetup(nullptr, 0, left_, top_, width_, height_, defaults_);
    redraw_ = 1;
    return xcReadResult::Keep;
}

xcRichSink& xcTextPage::sink() {
    static xcScreenRichSink screenSink;
    if (sink_ != nullptr) return *sink_;
    screenSink.xSetPrefix(prefixId_);
    return screenSink;
}

void xcTextPage::xDraw() {
    if (visible_ == 0 || redraw_ == 0) return;
    redraw_ = 0;
    if (xScreenStack != nullptr) xScreenStack->xRedrawBackdrop(left_, top_, width_, height_);
    if (text_ != nullptr && text_[0] != '\0') layout_.xShowPage(page_, sink());
}

void xcTextPage::xClear() {
    page_ = 0;
    pageCount_ = 0;
    freeText();
    layout_.xSetup(nullptr, 0, left_, top_, width_, height_, defaults_);
    redraw_ = 1;
    xDraw();
}

void xcTextPage::xLoad(const char* fileName, int32_t prefixId) {
    if (fileName == nullptr || fileName[0] == '\0') {
        xClear();
        return;
    }
    xcFile file(fileName, xk_FILE_READ, prefixId);
    if (file.xOpen() == 0) {
        xDebugPrintf(5, "xcTextPage: cannot open %s\n", fileName);
        xClear();
        return;
    }
    // Compared as it stands, so that no size can wrap round the limit.
    const uint32_t size = file.xSize();
    if (size >= kTextLimit - 1) {
        xDebugPrintf(5, "xcTextPage: %s is too large (%u bytes)\n", fileName, static_cast<unsigned>(size));
        xClear();
        return;
    }
    auto* block = static_cast<char*>(xAlloc(size + 1));
    if (block == nullptr) {
        xClear();
        return;
    }
    const int32_t got = size > 0 ? file.xRead(block, static_cast<int32_t>(size)) : 0;
    block[std::clamp<int32_t>(got, 0, static_cast<int32_t>(size))] = '\0';
    freeText();
    text_ = block;
    textSize_ = static_cast<uint32_t>(std::clamp<int32_t>(got, 0, static_cast<int32_t>(size)));
    prefixId_ = prefixId;
    page_ = 0;
    layout_.xSetup(text_, textSize_, left_, top_, width_, height_, defaults_);
    pageCount_ = layout_.xCountPages(sink());
    redraw_ = 1;
    xDraw();
}

int32_t xcTextPage::xShowPage(int32_t n) {
    n = std::clamp(n, 0, std::max(pageCount_ - 1, 0));
    if (n == page_) return page_;
    page_ = n;
    redraw_ = 1;
    xDraw();
    return page_;
}

int32_t xcScreenRichSink::xWordWidth(int32_t font, const char* text) { return xElementTextWidth(font, text); }

int32_t xcScreenRichSink::xLineHeight(int32_t font) { return xElementTextHeight(font); }

void xcScreenRichSink::xDrawWord(const xcRichStyle& style, int32_t x, int32_t y, const char* text) {
    xcTextStyle s;
    s.fontId = style.font;
    s.colour = static_cast<uint8_t>(style.colour);
    s.shadow1 = static_cast<uint8_t>(style.shadow1);
    s.shadow2 = static_cast<uint8_t>(style.shadow2);
    s.effect = style.effect;
    xElementDrawText(s, x, y, text);
}

void xcScreenRichSink::xDrawPicture(const char* file, int32_t x, int32_t y, bool transparent) {
    xcFile probe(file, xk_FILE_READ, prefixId_);
    if (probe.xExists() == 0) return;
    // The bitmap reader adds the extension itself, so NAME.BMP or NAME.PCX is read.
    const size_t length = std::strlen(file);
    char base[xcBmap::kNameSize];
    const size_t keep = length > 4 ? length - 4 : length;
    if (keep >= sizeof base) return; // a bitmap record cannot name it; a cut name would be another file
    std::memcpy(base, file, keep);
    base[keep] = '\0';
    xcBmap picture;
    picture.xSetup(0, base, prefixId_, transparent ? 1 : 0, 0, 0, 0);
    if (picture.xLoad(0) != 0) return;
    picture.xDrawScr(0, 0, -1, -1, x, y, transparent);
    picture.xUnload();
}
