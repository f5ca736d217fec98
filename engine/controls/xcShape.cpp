#include "engine/controls/xcShape.h"

#include "engine/display/xDraw.h"

#include <algorithm>
#include <cstdlib>

xcReadResult xcShape::xRead(xcResStream& stream) {
    xcRecord<kRecordSize + 4> r;
    const bool ok = r.xLoad(stream, twoColours() ? kRecordSize + 4 : kRecordSize);
    if (!ok) return xcReadResult::Fail;
    id_ = r.i32(0);
    x1_ = r.coord(4);
    y1_ = r.coord(8);
    x2_ = r.coord(12);
    y2_ = r.coord(16);
    visible_ = r.i32(20) != 0 ? 1 : 0;
    colour_ = static_cast<uint16_t>(r.i16(24));
    if (twoColours()) colour2_ = static_cast<uint16_t>(r.i16(28));
    const int32_t w = static_cast<int32_t>(std::abs(static_cast<int64_t>(x2_) - x1_) + 1);
    const int32_t h = static_cast<int32_t>(std::abs(static_cast<int64_t>(y2_) - y1_) + 1);
    setRect(std::min(x1_, x2_), std::min(y1_, y2_), w, h);
    return xcReadResult::Keep;
}

void xcShape::xDraw() {
    if (visible_ == 0) return;
    redraw_ = 0;
    const auto c = static_cast<uint8_t>(colour_);
    switch (type_) {
    case xcShapeLine::kType: xLineScr(x1_, y1_, x2_, y2_, c); break;
    case xcShapeFilledBox::kType: xFillRectScr(left_, top_, width_, height_, c); break;
    case xcShapeBox::kType: xRectScr(left_, top_, width_, height_, c); break;
    default: xBevelBoxScr(left_, top_, width_, height_, c, static_cast<uint8_t>(colour2_)); break;
    }
}
