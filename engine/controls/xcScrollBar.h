#pragma once
// Scroll bars: a value in a range, stepped by the arrows, paged by the track, dragged by the
// thumb. A bar linked to a list scrolls it; an unlinked one posts event 8. The bar under a
// press captures the mouse until the release and repeats its step on every engine tick.
#include "engine/controls/xcElement.h"

#include <cstdint>

class xcListBox;

class xcScrollBar : public xcElement {
public:
    static constexpr int32_t kRecordSize = 100;
    // Parts answered by xHitPart.
    static constexpr int32_t kEndArrow = 1;
    static constexpr int32_t kStartArrow = 2;
    static constexpr int32_t kPageForward = 3;
    static constexpr int32_t kPageBack = 4;
    static constexpr int32_t kThumb = 5;

    xcReadResult xRead(xcResStream& stream) override;
    virtual int32_t xHitPart(int32_t x, int32_t y) const;
    // Start and length of the track (inside its frame) and of the thumb along the long axis.
    void xTrackSpan(int32_t& start, int32_t& length) const;
    void xThumbSpan(int32_t& start, int32_t& length) const;
    virtual void xScrollTo(int32_t value);

    void xSetValue(int32_t value);
    void xSetRange(int32_t minimum, int32_t maximum, int32_t page);
    void xSetPage(int32_t page);
    void xEnable();
    void xDisable();

    bool xIsEnabled() const { return enabled_ != 0; }
    bool xIsVertical() const { return vertical_; }
    int32_t xValue() const { return value_; }
    int32_t xMinimum() const { return minimum_; }
    int32_t xMaximum() const { return maximum_; }
    int32_t xPageStep() const { return pageStep_; }
    int32_t xPressedPart() const { return pressedPart_; }
    bool xHasArrowKeys() const { return arrowKeys_ != 0; }
    bool xHasPageKeys() const { return pageKeys_ != 0; }
    xcListBox* xList() const { return list_; }
    void xSetList(xcListBox* list) { list_ = list; }
    void xSetPressedPart(int32_t part) { pressedPart_ = static_cast<int16_t>(part); }

protected:
    explicit xcScrollBar(bool vertical) : vertical_(vertical) {}
    void drawBar();

    bool vertical_;
    int32_t enabled_ = 1;
    int16_t pressedPart_ = 0;
    int16_t value_ = 0;
    int16_t pageStep_ = 10;
    int16_t minimum_ = 0;
    int16_t maximum_ = 100;
    int32_t arrowKeys_ = 0;
    int32_t pageKeys_ = 0;
    int32_t endArrowCut_[3] = {};
    int32_t startArrowCut_[3] = {};
    int32_t trackCut_ = 0;
    int32_t thumbCut_ = 0;
    uint16_t trackFill_ = 0;
    uint16_t thumbColour1_ = 0;
    uint16_t thumbColour2_ = 0;
    uint16_t trackFrame_ = 0;
    xcListBox* list_ = nullptr;
    // Along the long axis, absolute view coordinates: start arrow, track before the thumb,
    // thumb, track after the thumb, end arrow (start, length each).
    int32_t parts_[5][2] = {};
};

class xcHScrollBar : public xcScrollBar {
public:
    static constexpr int32_t kType = 11;
    xcHScrollBar() : xcScrollBar(false) { type_ = kType; }
    void xDraw() override { drawBar(); }
};

class xcVScrollBar : public xcScrollBar {
public:
    static constexpr int32_t kType = 12;
    xcVScrollBar() : xcScrollBar(true) { type_ = kType; }
    void xDraw() override { drawBar(); }
};

// The view's hooks. Points are window coordinates; each answers whether it took the message.
bool xScrollPress(int32_t x, int32_t y);
bool xScrollDrag(int32_t x, int32_t y);
bool xScrollRelease(int32_t x, int32_t y);
// Per engine tick: true when a held part acted (or the thumb is held), which ends the tick.
bool xScrollRepeat();
bool xScrollKey(int32_t key);
// The bar holding the mouse, or null.
xcScrollBar* xScrollCaptured();
// An element about to be destroyed: a capture of it is dropped.
void xScrollForget(const xcElement* element);
