#pragma once
// One-line text entry: a block caret that blinks while the field has the keyboard, a maximum
// length, an optional numeric mode whose value is clamped to a range, and a Tab order.
#include "engine/controls/xcControl.h"

class xcEntryField : public xcControl {
public:
    static constexpr int32_t kType = 6;
    static constexpr int32_t kRecordSize = 160;
    static constexpr size_t kTextSize = 80;
    static constexpr int32_t kMaxLength = static_cast<int32_t>(kTextSize) - 1;

    xcEntryField() { type_ = kType; }
    void xDraw() override;
    xcReadResult xRead(xcResStream& stream) override;

    void xSetText(const char* text);
    const char* xText() const { return text_; }
    void xBeginEdit() override;
    int16_t xEndEdit() override;
    // Answers whether the key was taken.
    bool xKey(int32_t key);
    bool xTakeKey(int32_t key) override { return xKey(key); }
    void xBlink(bool toggle);
    void xBlinkCaret() override { xBlink(true); }
    void xTabNext();

    bool xIsEditing() const { return editing_ != 0; }
    int32_t xTabOrder() const { return tabOrder_; }
    int32_t xMaxLength() const { return maxLength_; }
    bool xIsNumeric() const { return numeric_ != 0; }
    int32_t xMinimum() const { return minimum_; }
    int32_t xMaximum() const { return maximum_; }
    int32_t xCaretPhase() const { return caretPhase_; }
    // The value a numeric field posts for its text: parsed with saturation, clamped to the
    // range; a text without digits gives the minimum.
    int32_t xNumericValue() const;

private:
    void drawCaret();
    void postChange();

    int32_t drawn3D_ = 0;
    uint16_t boxColour2_ = 0, boxColour1_ = 0;
    uint16_t fillColour_ = 0, textColour_ = 0, frameColour_ = 0;
    uint16_t caretColour1_ = 0, caretColour2_ = 0;
    int32_t fontId_ = 0;
    char text_[kTextSize] = {};
    int16_t tabOrder_ = 0;
    int16_t maxLength_ = 0;
    int32_t numeric_ = 0;
    int32_t minimum_ = 0, maximum_ = 0;
    int32_t editing_ = 0;
    int16_t caretPhase_ = 0;
};
