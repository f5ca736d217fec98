/*
 * Reads label records, measures their text around an anchor point and draws it. Both label types
 * take the leading fields through readCommon. The fixed label also reads its text from the record
 * and gets its rectangle at once, while the dynamic one starts empty and gets a rectangle when it
 * is drawn with text.
 */
#include "engine/controls/xcLabel.h"

#include "engine/controls/xcScreen.h"

#include <cstring>

template <size_t N>
void xcTextLabel::readCommon(const xcRecord<N>& r) {
    id_ = r.i32(0);
    anchorX_ = r.coord(4);
    anchorY_ = r.coord(8);
    visible_ = r.i32(12) != 0 ? 1 : 0;
    colour_ = static_cast<uint16_t>(r.i16(16));
    shadow1_ = static_cast<uint16_t>(r.i16(20));
    shadow2_ = static_cast<uint16_t>(r.i16(24));
    fontId_ = r.i32(28);
    alignment_ = r.i16(32);
    effect_ = xEffectOfCode(r.i32(36));
}

xcReadResult xcTextLabel::xRead(xcResStream& stream) {
    xcRecord<kRecordSize> r;
    if (!r.xLoad(stream)) return xcReadResult::Fail;
    readCommon(r);
    r.text(40, text_);
    computeRect();
    return xcReadResult::Keep;
}

// Places the rectangle around the anchor: alignment 2 ends beside it, 1 centres on it, any other
// value starts at it. With anchorX_ 100 and a text 20 wide these give 80..99, 89..111 and 99..120,
// both ends included.
void xcTextLabel::computeRect() {
    const int32_t w = xElementTextWidth(fontId_, text_);
    const int32_t h = xElementTextHeight(fontId_);
    int32_t l = anchorX_ - 1, r = anchorX_ + w;
    if (alignment_ == 2) {
        l = anchorX_ - w;
        r = anchorX_ - 1;
    } else if (alignment_ == 1) {
        l = anchorX_ - w / 2 - 1;
        r = anchorX_ + w / 2 + 1;
    }
    left_ = l;
    right_ = r;
    top_ = anchorY_ - 1;
    bottom_ = anchorY_ + h;
    width_ = r - l + 1;
    height_ = h + 2;
}

void xcTextLabel::drawText() {
    xcTextStyle style;
    style.fontId = fontId_;
    style.colour = static_cast<uint8_t>(colour_);
    style.shadow1 = static_cast<uint8_t>(shadow1_);
    style.shadow2 = static_cast<uint8_t>(shadow2_);
    style.effect = effect_;
    xElementDrawTextAligned(style, anchorX_, anchorY_, text_, alignment_);
}

void xcTextLabel::xDraw() {
    if (visible_ == 0) return;
    drawText();
    redraw_ = 0;
}

// Null counts as an empty text. The rectangle is left alone, since xcDynamicLabel::xDraw still
// needs the old one to erase the old text.
int32_t xcTextLabel::xSetText(const char* text) {
    if (text == nullptr) text = "";
    if (std::strncmp(text, text_, kTextSize - 1) == 0) return 0;
    std::strncpy(text_, text, kTextSize - 1);
    text_[kTextSize - 1] = '\0';
    redraw_ = 1;
    return 1;
}

void xcTextLabel::xSetColours(int32_t colour, int32_t shadow1, int32_t shadow2) {
    if (colour == colour_ && (shadow1 < 0 || shadow1 == shadow1_) && (shadow2 < 0 || shadow2 == shadow2_)) return;
    colour_ = static_cast<uint16_t>(colour);
    if (shadow1 >= 0) shadow1_ = static_cast<uint16_t>(shadow1);
    if (shadow2 >= 0) shadow2_ = static_cast<uint16_t>(shadow2);
    redraw_ = 1;
}

xcDynamicLabel::xcDynamicLabel() {
    type_ = kType;
    left_ = top_ = 0;
    right_ = bottom_ = -1;
    width_ = height_ = 0;
}

xcReadResult xcDynamicLabel::xRead(xcResStream& stream) {
    xcRecord<kRecordSize> r;
    if (!r.xLoad(stream)) return xcReadResult::Fail;
    readCommon(r);
    return xcReadResult::Keep;
}

void xcDynamicLabel::xDraw() {
    if (visible_ == 0) return;
    redraw_ = 0;
    // Erasing must come before computeRect, which overwrites the rectangle the old text was drawn
    // in. A zero size means no text is showing.
    if (width_ > 0 && height_ > 0 && xScreenStack != nullptr)
        xScreenStack->xRedrawBackdrop(left_, top_, width_, height_);
    if (text_[0] == '\0') {
        left_ = top_ = 0;
        right_ = bottom_ = -1;
        width_ = height_ = 0;
        return;
    }
    computeRect();
    drawText();
}
