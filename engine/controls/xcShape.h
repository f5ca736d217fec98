#pragma once
// Passive shapes: a line, a filled box, an outline and a two-colour (bevelled) box.
#include "engine/controls/xcElement.h"

class xcShape : public xcElement {
public:
    static constexpr int32_t kRecordSize = 28;
    xcReadResult xRead(xcResStream& stream) override;
    void xDraw() override;
    uint16_t xColour() const { return colour_; }
    uint16_t xColour2() const { return colour2_; }

protected:
    explicit xcShape(int32_t type) { type_ = type; }
    bool twoColours() const { return type_ == 10; }

    // The line keeps the record's end points in their order.
    int32_t x1_ = 0, y1_ = 0, x2_ = 0, y2_ = 0;
    uint16_t colour_ = 10;
    uint16_t colour2_ = 10;
};

class xcShapeLine : public xcShape {
public:
    static constexpr int32_t kType = 7;
    xcShapeLine() : xcShape(kType) {}
};
class xcShapeFilledBox : public xcShape {
public:
    static constexpr int32_t kType = 8;
    xcShapeFilledBox() : xcShape(kType) {}
};
class xcShapeBox : public xcShape {
public:
    static constexpr int32_t kType = 9;
    xcShapeBox() : xcShape(kType) {}
};
class xcShape3DBox : public xcShape {
public:
    static constexpr int32_t kType = 10;
    xcShape3DBox() : xcShape(kType) {}
};
