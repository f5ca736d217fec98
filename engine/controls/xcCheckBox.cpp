/*
 * Loads check boxes and radio buttons from fixed-size records and draws each as a box, a mark and
 * a label. The two records share one layout apart from the radio button's group number, so the
 * xRead methods differ in where the tail starts. Setters only change checked_ and set redraw_; the
 * painting waits for xDraw, which picks frames and colours from state_ and checked_. The radio
 * button brings its own drawMark and clears its group before it turns on.
 */
#include "engine/controls/xcCheckBox.h"

#include "engine/display/xDraw.h"
#include "engine/display/xcBmapList.h"
#include "engine/input/xcInput.h"

template <size_t N>
void xcCheckBox::readHead(const xcRecord<N>& r) {
    id_ = r.i32(0);
    setRect(r.i32(4), r.i32(8), r.i32(16), r.i32(20));
    setVisible(r.i32(12));
    r.text(24, helpTitle_);
    r.text(40, helpText_);
    hotKey_ = r.i16(104);
    keyed_ = r.i32(108);
    bitmapId_ = r.i32(112);
    sourceX_ = r.coord(116);
    sourceY_ = r.coord(120);
    // With -1, beginDraw refuses to draw, so a freshly read control stays blank until xSetState
    // gives it a state.
    state_ = -1;
    isDefault_ = 0;
}

// The caller passes the offset of the first colour: 124 for a check box, 128 for a radio button,
// whose group sits at 124. The label ends exactly with the record: 124 + 28 + 16 = 168.
template <size_t N>
void xcCheckBox::readTail(const xcRecord<N>& r, size_t at) {
    colourA_ = static_cast<uint16_t>(r.i16(at));
    colourB_ = static_cast<uint16_t>(r.i16(at + 4));
    colourC_ = static_cast<uint16_t>(r.i16(at + 8));
    textColour1_ = static_cast<uint16_t>(r.i16(at + 12));
    textColour2_ = static_cast<uint16_t>(r.i16(at + 16));
    fontId_ = r.i32(at + 20);
    drawn3D_ = r.i32(at + 24);
    r.text(at + 28, label_);
}

xcReadResult xcCheckBox::xRead(xcResStream& stream) {
    xcRecord<kRecordSize> r;
    if (!r.xLoad(stream)) return xcReadResult::Fail;
    readHead(r);
    readTail(r, 124);
    return xcReadResult::Keep;
}

xcReadResult xcRadioButton::xRead(xcResStream& stream) {
    xcRecord<kRecordSize> r;
    if (!r.xLoad(stream)) return xcReadResult::Fail;
    readHead(r);
    group_ = r.i32(124);
    readTail(r, 128);
    return xcReadResult::Keep;
}

void xcCheckBox::xSetChecked(int32_t value) {
    checked_ = value;
    redraw_ = 1;
}

int32_t xcCheckBox::xToggleCheck() {
    checked_ = checked_ != 0 ? 0 : 1;
    redraw_ = 1;
    return checked_;
}

void xcRadioButton::xSetOn(int32_t value) {
    // The group is cleared before checked_ is written, so this button ends with the given value
    // even if the call switched it off too.
    if (value != 0 && xInput != nullptr) xInput->xRadioGroupOff(group_);
    checked_ = value;
    redraw_ = 1;
}

void xcCheckBox::drawBox() {
    const int32_t x = left_, y = top_, g = height_;
    if (bitmapId_ != 0) {
        xcBmap* bitmap = xFindBmap(bitmapId_);
        if (bitmap == nullptr) return;
        // Frames are stacked downwards, g pixels apart: pressed (1) and checked gives 1 + 4 = 5,
        // so a 16-pixel box is cut from sourceY_ + 80. This path returns before drawMark, so the
        // checked frames must carry the mark themselves.
        const int32_t index = state_ + (checked_ != 0 ? 4 : 0);
        bitmap->xDrawScr(sourceX_, sourceY_ + g * index, g, g, x, y, keyed_ != 0);
        return;
    }
    const uint16_t fill = state_ == 0 ? colourC_ : state_ == 2 ? colourB_ : colourA_;
    if (drawn3D_ != 0) {
        xBevelBoxScr(x, y, g, g, static_cast<uint8_t>(colourB_), static_cast<uint8_t>(colourA_));
        xRectScr(x + 1, y + 1, g - 2, g - 2, 10);
        xFillRectScr(x + 2, y + 2, g - 4, g - 4, static_cast<uint8_t>(fill));
    } else {
        xRectScr(x, y, g, g, 10);
        xFillRectScr(x + 1, y + 1, g - 2, g - 2, static_cast<uint8_t>(fill));
    }
    // The pressed box previews the state a release will give.
    const bool mark = state_ == 1 ? checked_ == 0 : checked_ != 0;
    if (mark) drawMark();
}

void xcCheckBox::drawMark() {
    const int32_t x = left_, y = top_, g = height_;
    if (drawn3D_ != 0) {
        xLineScr(x + 1, y + 1, x + g - 2, y + g - 2, 10);
        xLineScr(x + 1, y + g - 2, x + g - 2, y + 1, 10);
    } else {
        xLineScr(x, y, x + g - 1, y + g - 1, 10);
        xLineScr(x, y + g - 1, x + g - 1, y, 10);
    }
}

void xcRadioButton::drawMark() {
    const int32_t x = left_, y = top_, g = height_;
    // For g = 16 the 3D dot is an 8 x 8 frame, a 6 x 6 bevel and a 4 x 4 fill; flat buttons and
    // state 2 get a plain 8 x 8 square.
    if (drawn3D_ != 0 && state_ != 2) {
        xRectScr(x + 4, y + 4, g - 8, g - 8, 10);
        xBevelBoxScr(x + 5, y + 5, g - 10, g - 10, static_cast<uint8_t>(colourA_), static_cast<uint8_t>(colourB_));
        xFillRectScr(x + 6, y + 6, g - 12, g - 12, static_cast<uint8_t>(colourC_));
    } else {
        xFillRectScr(x + 4, y + 4, g - 8, g - 8, 10);
    }
}

void xcCheckBox::drawLabel() {
    if (fontId_ == 0 || label_[0] == '\0') return;
    const int32_t g = height_;
    xcTextStyle style;
    style.fontId = fontId_;
    if (state_ == 2) {
        if (drawn3D_ != 0) {
            style.colour = static_cast<uint8_t>(textColour1_);
            style.effect = 32;
            style.shadow1 = style.shadow2 = static_cast<uint8_t>(colourB_);
        } else {
            style.colour = static_cast<uint8_t>(colourB_);
        }
    } else {
        style.colour = static_cast<uint8_t>(state_ == 0 ? textColour1_ : textColour2_);
        if (drawn3D_ != 0) {
            style.effect = 32;
            style.shadow1 = static_cast<uint8_t>(colourB_);
            style.shadow2 = static_cast<uint8_t>(colourA_);
        }
    }
    // The box is as wide as it is high, so the text starts 8 pixels to its right. A 16-pixel box
    // and 8-pixel text give top_ + 8 - 4.
    xElementDrawText(style, left_ + g + 8, top_ + g / 2 - xElementTextHeight(fontId_) / 2, label_);
}

void xcCheckBox::xDraw() {
    if (!beginDraw()) return;
    drawBox();
    drawLabel();
}
