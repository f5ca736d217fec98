/*
 * Runs a single-line text field: it loads the record, paints the box, text and caret, and edits
 * the text one key at a time. xBeginEdit and xEndEdit keep editing_ in step with the input state's
 * focus, and the caret is painted only between them. An accepted key changes the text, redraws the
 * field at once and then posts a change event. Numeric fields report a value limited by the
 * record's bounds, while the text itself stays as typed.
 */
#include "engine/controls/xcEntryField.h"

#include "platform/api/text1252.h"

#include "engine/display/xDraw.h"
#include "engine/input/xcEventRing.h"
#include "engine/input/xcInput.h"
#include "engine/controls/xcScreen.h"

#include <algorithm>
#include <cstring>

xcReadResult xcEntryField::xRead(xcResStream& stream) {
    xcRecord<kRecordSize> r;
    if (!r.xLoad(stream)) return xcReadResult::Fail;
    id_ = r.i32(0);
    setRect(r.i32(4), r.i32(8), r.i32(16), r.i32(20));
    setVisible(r.i32(12));
    tabOrder_ = r.i16(24);
    r.text(28, helpTitle_);
    r.text(44, helpText_);
    drawn3D_ = r.i32(108);
    boxColour2_ = static_cast<uint16_t>(r.i16(112));
    boxColour1_ = static_cast<uint16_t>(r.i16(116));
    fillColour_ = static_cast<uint16_t>(r.i16(120));
    frameColour_ = static_cast<uint16_t>(r.i16(124));
    textColour_ = static_cast<uint16_t>(r.i16(128));
    caretColour1_ = static_cast<uint16_t>(r.i16(132));
    caretColour2_ = static_cast<uint16_t>(r.i16(136));
    fontId_ = r.i32(140);
    // The buffer holds 79 characters and the terminator, whatever the record asks.
    maxLength_ = static_cast<int16_t>(std::clamp<int32_t>(r.i16(144), 0, kMaxLength));
    numeric_ = r.i32(148);
    minimum_ = r.i32(152);
    maximum_ = r.i32(156);
    state_ = -1;
    return xcReadResult::Keep;
}

void xcEntryField::xSetText(const char* text) {
    if (text == nullptr) text = "";
    // Longer text is cut to maxLength_. Neither the digit rule nor the pixel width that xKey
    // enforces is applied here, and no change event is posted.
    const size_t n = strnlen(text, static_cast<size_t>(maxLength_));
    std::memcpy(text_, text, n);
    text_[n] = '\0';
    xDraw();
}

void xcEntryField::drawCaret() {
    if (editing_ == 0) return;
    const int32_t x = left_ + 6 + xElementTextWidth(fontId_, text_);
    const auto colour = static_cast<uint8_t>(caretPhase_ == 0 ? caretColour1_ : caretColour2_);
    xFillRectScr(x, top_ + 3, 6, std::max(height_ - 6, 1), colour);
}

void xcEntryField::xDraw() {
    if (!beginDraw()) return;
    const int32_t x = left_, y = top_, w = width_, h = height_;
    if (drawn3D_ != 0)
        xBevelBoxScr(x, y, w, h, static_cast<uint8_t>(boxColour1_), static_cast<uint8_t>(boxColour2_));
    else
        xRectScr(x, y, w, h, static_cast<uint8_t>(frameColour_));
    xRectScr(x + 1, y + 1, w - 2, h - 2, static_cast<uint8_t>(frameColour_));
    // The fill wipes the old text and caret, so it has to come before both are drawn.
    xFillRectScr(x + 2, y + 2, w - 4, h - 4, static_cast<uint8_t>(fillColour_));
    xcTextStyle style;
    style.fontId = fontId_;
    style.colour = static_cast<uint8_t>(textColour_);
    xElementDrawText(style, x + 3, y + 3, text_);
    drawCaret();
}

void xcEntryField::xBeginEdit() {
    if (editing_ != 0) return;
    // The running edit is ended before this field takes the focus; afterwards, the call would find
    // this field as the one being edited.
    if (xInput != nullptr) xInput->xEndEdit();
    editing_ = 1;
    caretPhase_ = 0;
    if (xInput != nullptr) xInput->xSetFocus(this);
    if (visible_ != 0 && shown_ != 0 && state_ != -1) drawCaret();
}

int16_t xcEntryField::xEndEdit() {
    if (editing_ == 0) return 0;
    // Cleared before xDraw, so that drawCaret returns early and the repaint removes the caret. The
    // result tells whether an edit was really ended.
    editing_ = 0;
    caretPhase_ = 0;
    if (xInput != nullptr && xInput->xGetFocus() == this) xInput->xClearFocus();
    xDraw();
    return 1;
}

void xcEntryField::xBlink(bool toggle) {
    // This repeats beginDraw's test without calling it, because beginDraw would clear a pending
    // redraw. The current phase is painted before the toggle, so a new colour shows at the next
    // paint.
    if (visible_ != 0 && shown_ != 0 && state_ != -1) drawCaret();
    if (toggle) caretPhase_ = static_cast<int16_t>(caretPhase_ == 0 ? 1 : 0);
}

int32_t xcEntryField::xNumericValue() const {
    // strtol would do, but "%ld" overflow is undefined in the old parse; saturate instead.
    const char* p = text_;
    while (*p == ' ' || *p == '\t') ++p;
    bool negative = false;
    if (*p == '-' || *p == '+') negative = *p++ == '-';
    // Text without a leading number, such as an empty field, counts as the lower bound: with
    // limits 1 and 99 it gives 1.
    if (*p < '0' || *p > '9') return minimum_ <= maximum_ ? minimum_ : maximum_;
    int64_t v = 0;
    for (; *p >= '0' && *p <= '9'; ++p) {
        v = v * 10 + (*p - '0');
        // Stopping past 2^40 keeps the next multiplication within 64 bits. The result is
        // unaffected, since such a value is already beyond any 32-bit limit.
        if (v > INT64_C(1) << 40) break;
    }
    if (negative) v = -v;
    const int64_t lo = std::min(minimum_, maximum_), hi = std::max(minimum_, maximum_);
    // Below the minimum gives the minimum, above the maximum the maximum.
    if (v < minimum_) return minimum_;
    if (v > maximum_) return maximum_;
    return static_cast<int32_t>(std::clamp<int64_t>(v, lo, hi));
}

void xcEntryField::postChange() {
    const int32_t flags = numeric_ != 0 ? xNumericValue() : 0;
    xPostEvent(xcEvent::make(xk_EVENT_ENTRY_CHANGED, id_, flags, -1, -1, -1, -1));
}

// Returns true when the key was used. Backspace (8) on an empty field and characters that are
// refused give false, with no redraw and no event.
bool xcEntryField::xKey(int32_t key) {
    const size_t len = std::strlen(text_);
    switch (key) {
    case 8:
        if (len == 0) return false;
        text_[len - 1] = '\0';
        xDraw();
        postChange();
        return true;
    case 9: xTabNext(); return true;
    case 27: xEndEdit(); return true;
    default: break;
    }
    const bool fits = numeric_ != 0 ? (key >= '0' && key <= '9') : vorn::platform::isTypedWindows1252(key);
    // With len below maxLength_, which is at most 79, the new character and its terminator still
    // fit the buffer.
    if (!fits || static_cast<int32_t>(len) >= maxLength_) return false;
    char next[kTextSize];
    std::memcpy(next, text_, len);
    next[len] = static_cast<char>(key);
    next[len + 1] = '\0';
    // The candidate is measured in a copy, so a refusal leaves text_ untouched. The 15 pixels make
    // room for the caret: in a field 100 wide, text of 85 puts it at left_ + 91 to 96, inside the
    // fill that ends at 97.
    if (xElementTextWidth(fontId_, next) > width_ - 15) return false;
    std::memcpy(text_, next, len + 2);
    xDraw();
    postChange();
    return true;
}

// Moves editing to the field with the next higher tab order on the top screen, or round to the
// lowest: with orders 1, 3 and 5, 3 leads to 5 and 5 to 1. The strict comparisons let the earlier
// element win a tie.
void xcEntryField::xTabNext() {
    xcElementList* top = xScreenStack != nullptr ? xScreenStack->xTop() : nullptr;
    if (top == nullptr) return;
    int32_t count = 0, smallest = 10000, nextOrder = 10000;
    xcEntryField* first = nullptr;
    xcEntryField* next = nullptr;
    for (size_t i = 0; i < top->xElementCount(); ++i) {
        xcElement* e = top->xElementAt(i);
        // The type test must precede the cast, because the list mixes all kinds of elements.
        if (e->xGetType() != kType) continue;
        auto* f = static_cast<xcEntryField*>(e);
        ++count;
        if (f->tabOrder_ < smallest) {
            smallest = f->tabOrder_;
            first = f;
        }
        if (f->tabOrder_ > tabOrder_ && f->tabOrder_ < nextOrder) {
            nextOrder = f->tabOrder_;
            next = f;
        }
    }
    if (count < 2) return;
    xcEntryField* target = next != nullptr ? next : first;
    if (target != nullptr && target != this) target->xBeginEdit();
}
