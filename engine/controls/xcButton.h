#pragma once
// Buttons: drawn from bitmap frame rows (normal, pressed, disabled, highlighted, and the
// default look in row 4), bevelled with rectangles, with a label over a bitmap, and the
// draggable picture that shows an image cut.
#include "engine/controls/xcControl.h"

class xcBitmapButton : public xcControl {
public:
    static constexpr int32_t kType = 1;
    static constexpr int32_t kRecordSize = 128;

    xcBitmapButton() { type_ = kType; }
    void xDraw() override;
    xcReadResult xRead(xcResStream& stream) override;
    // Swaps the picture of the button.
    void xSetSource(int32_t sx, int32_t sy);
    int32_t xSourceX() const { return sourceX_; }
    int32_t xSourceY() const { return sourceY_; }

protected:
    template <size_t N>
    void readCommon(const xcRecord<N>& r);
    void drawBitmap();

    int32_t keyed_ = 0;
    int32_t bitmapId_ = 0;
    int32_t sourceX_ = 0;
    int32_t sourceY_ = 0;
};

class xcLabelButton : public xcBitmapButton {
public:
    static constexpr int32_t kType = 21;
    static constexpr int32_t kRecordSize = 172;
    static constexpr size_t kLabelSize = 16;

    xcLabelButton() { type_ = kType; }
    void xDraw() override;
    xcReadResult xRead(xcResStream& stream) override;
    const char* xLabel() const { return label_; }

private:
    uint16_t shadow2_ = 0;
    uint16_t shadow1_ = 0;
    uint16_t colourNormal_ = 0;
    uint16_t colourActive_ = 0;
    int32_t fontId_ = 0;
    int32_t shadowed_ = 0;
    char label_[kLabelSize] = {};
};

class xcDrawnButton : public xcControl {
public:
    static constexpr int32_t kType = 2;
    static constexpr int32_t kRecordSize = 156;
    static constexpr size_t kLabelSize = 16;

    xcDrawnButton() { type_ = kType; }
    void xDraw() override;
    xcReadResult xRead(xcResStream& stream) override;
    const char* xLabel() const { return label_; }

private:
    uint16_t light_ = 0;
    uint16_t dark_ = 0;
    uint16_t face_ = 0;
    uint16_t colourNormal_ = 0;
    uint16_t colourActive_ = 0;
    int32_t fontId_ = 0;
    int32_t outlined_ = 0;
    char label_[kLabelSize] = {};
};

class xcDragPicture : public xcControl {
public:
    static constexpr int32_t kType = 3;
    static constexpr int32_t kRecordSize = 108;

    xcDragPicture() { type_ = kType; }
    void xDraw() override;
    xcReadResult xRead(xcResStream& stream) override;
    int32_t xCutId() const { return cutId_; }

private:
    int32_t cutId_ = 0;
};
