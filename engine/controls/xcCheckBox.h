#pragma once
// Check boxes and radio buttons: a square box drawn from bitmap frames (state + 4 when
// checked) or with rectangles, a mark, and a label to the right.
#include "engine/controls/xcControl.h"

class xcCheckBox : public xcControl {
public:
    static constexpr int32_t kType = 5;
    static constexpr int32_t kRecordSize = 168;
    static constexpr size_t kLabelSize = 16;

    xcCheckBox() { type_ = kType; }
    void xDraw() override;
    xcReadResult xRead(xcResStream& stream) override;
    void xSetChecked(int32_t value);
    bool xIsChecked() const { return checked_ != 0; }
    int32_t xToggleCheck() override;
    const char* xLabel() const { return label_; }

protected:
    // Everything up to the colours, shared with the radio button's record.
    template <size_t N>
    void readHead(const xcRecord<N>& r);
    template <size_t N>
    void readTail(const xcRecord<N>& r, size_t at);
    void drawBox();
    void drawLabel();
    virtual void drawMark();

    int32_t checked_ = 0;
    int32_t drawn3D_ = 0;
    uint16_t colourA_ = 0, colourB_ = 0, colourC_ = 0;
    uint16_t textColour1_ = 0, textColour2_ = 0;
    int32_t fontId_ = 0;
    char label_[kLabelSize] = {};
    int32_t bitmapId_ = 0, sourceX_ = 0, sourceY_ = 0;
    int32_t keyed_ = 0;
};

class xcRadioButton : public xcCheckBox {
public:
    static constexpr int32_t kType = 4;
    static constexpr int32_t kRecordSize = 172;

    xcRadioButton() { type_ = kType; }
    xcReadResult xRead(xcResStream& stream) override;
    // On switches the rest of the group off first (drawn at once).
    void xSetOn(int32_t value);
    int32_t xToggleCheck() override { return checked_; }
    bool xIsOn() const override { return checked_ != 0; }
    void xSwitchOn() override { xSetOn(1); }
    void xSwitchOff() override { xSetOn(0); }
    int32_t xGetGroup() const override { return group_; }

protected:
    void drawMark() override;

private:
    int32_t group_ = 0;
};
