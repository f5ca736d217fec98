#pragma once
// Text labels: fixed text read with the screen, and dynamic labels whose text the game sets
// at run time (the old text is erased with the backdrop before the new one is drawn).
#include "engine/controls/xcElement.h"

class xcTextLabel : public xcElement {
public:
    static constexpr int32_t kType = 18;
    static constexpr int32_t kRecordSize = 104;
    static constexpr size_t kTextSize = 64;

    xcTextLabel() { type_ = kType; }
    void xDraw() override;
    xcReadResult xRead(xcResStream& stream) override;
    // Nonzero when the text differed (then it is copied, cut to 63 characters, and marked).
    int32_t xSetText(const char* text);
    // Negative shadow colours keep theirs.
    void xSetColours(int32_t colour, int32_t shadow1, int32_t shadow2);
    const char* xText() const { return text_; }
    uint16_t xColour() const { return colour_; }
    uint16_t xShadow1() const { return shadow1_; }
    uint16_t xShadow2() const { return shadow2_; }
    int16_t xEffect() const { return effect_; }

protected:
    template <size_t N>
    void readCommon(const xcRecord<N>& r);
    void computeRect();
    void drawText();

    int32_t anchorX_ = 0;
    int32_t anchorY_ = 0;
    int16_t alignment_ = 0;
    int16_t effect_ = 0;
    char text_[kTextSize] = {};
    uint16_t colour_ = 10;
    uint16_t shadow1_ = 10;
    uint16_t shadow2_ = 10;
    int32_t fontId_ = 0;
};

class xcDynamicLabel : public xcTextLabel {
public:
    static constexpr int32_t kType = 19;
    static constexpr int32_t kRecordSize = 40;

    xcDynamicLabel();
    void xDraw() override;
    xcReadResult xRead(xcResStream& stream) override;
};
