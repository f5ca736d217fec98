#include "engine/controls/xcButton.h"

#include "engine/display/xDraw.h"
#include "engine/display/xcBmapList.h"
#include "engine/controls/xcCut.h"
#include "engine/controls/xcScreen.h"

template <size_t N>
void xcBitmapButton::readCommon(const xcRecord<N>& r) {
    id_ = r.i32(0);
    setRect(r.i32(4), r.i32(8), r.i32(32), r.i32(36));
    setVisible(r.i32(12));
    keyed_ = r.i32(16);
    bitmapId_ = r.i32(20);
    sourceX_ = r.coord(24);
    sourceY_ = r.coord(28);
    isDefault_ = r.i32(40);
    r.text(44, helpTitle_);
    r.text(60, helpText_);
    hotKey_ = r.i16(124);
    state_ = -1;
}

xcReadResult xcBitmapButton::xRead(xcResStream& stream) {
    xcRecord<kRecordSize> r;
    if (!r.xLoad(stream)) return xcReadResult::Fail;
    readCommon(r);
    return xcReadResult::Keep;
}

void xcBitmapButton::xSetSource(int32_t sx, int32_t sy) {
    if (sx == sourceX_ && sy == sourceY_) return;
    sourceX_ = sx;
    sourceY_ = sy;
    redraw_ = 1;
}

void xcBitmapButton::drawBitmap() {
    if (bitmapId_ == 0) return;
    xcBmap* bitmap = xFindBmap(bitmapId_);
    if (bitmap == nullptr) return;
    // The default look sits in the fifth row of the bitmap itself, whatever the record's
    // own rows start at.
    const int32_t sy = (isDefault_ != 0 && state_ == 0) ? 4 * height_ : sourceY_ + state_ * height_;
    bitmap->xDrawScr(sourceX_, sy, width_, height_, left_, top_, keyed_ != 0);
}

void xcBitmapButton::xDraw() {
    if (!beginDraw()) return;
    drawBitmap();
}

xcReadResult xcLabelButton::xRead(xcResStream& stream) {
    xcRecord<kRecordSize> r;
    if (!r.xLoad(stream)) return xcReadResult::Fail;
    readCommon(r);
    shadow2_ = static_cast<uint16_t>(r.i16(128));
    shadow1_ = static_cast<uint16_t>(r.i16(132));
    colourNormal_ = static_cast<uint16_t>(r.i16(140));
    colourActive_ = static_cast<uint16_t>(r.i16(144));
    fontId_ = r.i32(148);
    shadowed_ = r.i32(152);
    r.text(156, label_);
    return xcReadResult::Keep;
}

void xcLabelButton::xDraw() {
    if (!beginDraw()) return;
    drawBitmap();
    if (fontId_ == 0 || label_[0] == '\0') return;
    const int32_t h = xElementTextHeight(fontId_);
    const int32_t cx = left_ + width_ / 2;
    int32_t by = top_ + height_ / 2 - h / 2 - 2;
    xcTextStyle style;
    style.fontId = fontId_;
    if (state_ == 2) {
        style.colour = static_cast<uint8_t>(shadow1_);
    } else {
        style.colour = static_cast<uint8_t>(state_ == 0 ? colourNormal_ : colourActive_);
        if (shadowed_ != 0) {
            style.effect = 2;
            style.shadow1 = static_cast<uint8_t>(shadow1_);
            style.shadow2 = static_cast<uint8_t>(shadow2_);
        }
    }
    if (state_ == 1) ++by;
    xElementDrawTextAligned(style, cx, by, label_, 1);
}

xcReadResult xcDrawnButton::xRead(xcResStream& stream) {
    xcRecord<kRecordSize> r;
    if (!r.xLoad(stream)) return xcReadResult::Fail;
    id_ = r.i32(0);
    setRect(r.i32(4), r.i32(8), r.i32(16), r.i32(20));
    setVisible(r.i32(12));
    isDefault_ = r.i32(24);
    r.text(28, helpTitle_);
    r.text(44, helpText_);
    hotKey_ = r.i16(108);
    light_ = static_cast<uint16_t>(r.i16(112));
    dark_ = static_cast<uint16_t>(r.i16(116));
    face_ = static_cast<uint16_t>(r.i16(120));
    colourNormal_ = static_cast<uint16_t>(r.i16(124));
    colourActive_ = static_cast<uint16_t>(r.i16(128));
    fontId_ = r.i32(132);
    outlined_ = r.i32(136);
    r.text(140, label_);
    state_ = -1;
    return xcReadResult::Keep;
}

void xcDrawnButton::xDraw() {
    if (!beginDraw()) return;
    const int32_t x = left_, y = top_, w = width_, h = height_;
    const auto light = static_cast<uint8_t>(light_), dark = static_cast<uint8_t>(dark_);
    xFillRectScr(x + 2, y + 2, w - 4, h - 4, static_cast<uint8_t>(face_));
    if (isDefault_ != 0 && state_ != 2) xRectScr(x, y, w, h, 10);
    switch (state_) {
    case 1:
        xBevelBoxScr(x + 1, y + 1, w - 2, h - 2, dark, light);
        if (isDefault_ == 0) xBevelBoxScr(x, y, w, h, dark, light);
        break;
    case 2:
        xRectScr(x + 1, y + 1, w - 2, h - 2, dark);
        xRectScr(x, y, w, h, dark);
        break;
    default:
        xBevelBoxScr(x + 1, y + 1, w - 2, h - 2, light, dark);
        if (isDefault_ == 0) xBevelBoxScr(x, y, w, h, light, dark);
        break;
    }
    if (fontId_ == 0 || label_[0] == '\0') return;
    xcTextStyle style;
    style.fontId = fontId_;
    if (state_ == 2) {
        style.colour = dark;
    } else {
        style.colour = static_cast<uint8_t>(state_ == 0 ? colourNormal_ : colourActive_);
        if (outlined_ != 0) {
            style.effect = 32;
            style.shadow1 = dark;
            style.shadow2 = light;
        }
    }
    int32_t ty = y + h / 2 - xElementTextHeight(fontId_) / 2;
    if (state_ == 1) ++ty;
    xElementDrawTextAligned(style, x + w / 2, ty, label_, 1);
}

xcReadResult xcDragPicture::xRead(xcResStream& stream) {
    xcRecord<kRecordSize> r;
    if (!r.xLoad(stream)) return xcReadResult::Fail;
    id_ = r.i32(0);
    setRect(r.i32(4), r.i32(8), r.i32(20), r.i32(24));
    setVisible(r.i32(12));
    cutId_ = r.i32(16);
    r.text(28, helpTitle_);
    r.text(44, helpText_);
    state_ = -1;
    return xcReadResult::Keep;
}

void xcDragPicture::xDraw() {
    xcScreenBusy busy;
    if (!beginDraw() || cutId_ == 0) return;
    const xcCut* cut = xFindCut(cutId_);
    if (cut == nullptr) return;
    if (cut->keyed != 0 && xScreenStack != nullptr) xScreenStack->xRedrawBackdrop(left_, top_, width_, height_);
    cut->xDraw(left_, top_, id_);
}
