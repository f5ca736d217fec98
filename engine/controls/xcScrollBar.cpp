#include "engine/controls/xcScrollBar.h"

#include "engine/display/xDraw.h"
#include "engine/window/xShell.h"
#include "engine/controls/xcCut.h"
#include "engine/input/xcEventRing.h"
#include "engine/controls/xcListBox.h"
#include "engine/controls/xcScreen.h"

#include <algorithm>

namespace {

struct Capture {
    xcScrollBar* bar = nullptr;
    int32_t part = 0;
    int32_t lastX = 0;
    int32_t lastY = 0;
    int32_t press = 0;
    int32_t low = 0;
    int32_t high = 0;
};
Capture gCapture;

int32_t clamp16(int32_t v) { return std::clamp<int32_t>(v, INT16_MIN, INT16_MAX); }

void toView(int32_t& x, int32_t& y) {
    if (xScreenStack != nullptr) xScreenStack->xRemoveOffset(x, y);
}

// The first enabled bar of the top screen under the view-relative point.
xcScrollBar* barAt(int32_t x, int32_t y) {
    xcElementList* top = xScreenStack != nullptr ? xScreenStack->xTop() : nullptr;
    if (top == nullptr) return nullptr;
    for (size_t i = 0; i < top->xElementCount(); ++i) {
        xcElement* e = top->xElementAt(i);
        if (e->xGetType() != xcHScrollBar::kType && e->xGetType() != xcVScrollBar::kType) continue;
        auto* bar = static_cast<xcScrollBar*>(e);
        if (bar->xIsEnabled() && bar->xContains(x, y)) return bar;
    }
    return nullptr;
}

} // namespace

xcReadResult xcScrollBar::xRead(xcResStream& stream) {
    xcRecord<kRecordSize> r;
    if (!r.xLoad(stream)) return xcReadResult::Fail;
    id_ = r.i32(0);
    setRect(r.i32(4), r.i32(8), r.i32(20), r.i32(24));
    visible_ = r.i32(28) != 0 ? 1 : 0;
    enabled_ = visible_;
    minimum_ = r.i16(32);
    maximum_ = r.i16(36);
    // A bar's range is never empty: the thumb position divides by it.
    if (maximum_ < minimum_) std::swap(minimum_, maximum_);
    if (maximum_ == minimum_) {
        if (minimum_ == INT16_MAX) --minimum_;
        maximum_ = static_cast<int16_t>(minimum_ + 1);
    }
    value_ = minimum_;
    arrowKeys_ = r.i32(40);
    pageKeys_ = r.i32(44);
    for (int i = 0; i < 3; ++i) {
        endArrowCut_[i] = r.i32(52 + 4 * static_cast<size_t>(i));
        startArrowCut_[i] = r.i32(64 + 4 * static_cast<size_t>(i));
    }
    trackCut_ = r.i32(76);
    thumbCut_ = r.i32(80);
    trackFill_ = static_cast<uint16_t>(r.i16(84));
    thumbColour1_ = static_cast<uint16_t>(r.i16(88));
    thumbColour2_ = static_cast<uint16_t>(r.i16(92));
    trackFrame_ = static_cast<uint16_t>(r.i16(96));
    return xcReadResult::Keep;
}

void xcScrollBar::drawBar() {
    xcScreenBusy busy;
    if (visible_ == 0) return;
    redraw_ = 0;
    std::fill(&parts_[0][0], &parts_[0][0] + 10, 0);
    // Long axis a (x for a horizontal bar), short axis b.
    const int32_t a = vertical_ ? top_ : left_;
    const int32_t b = vertical_ ? left_ : top_;
    const int32_t length = vertical_ ? height_ : width_;
    const int32_t thick = vertical_ ? width_ : height_;
    auto at = [this](int32_t along, int32_t across, int32_t& x, int32_t& y) {
        x = vertical_ ? across : along;
        y = vertical_ ? along : across;
    };
    auto longSize = [this](const xcCut& c) { return vertical_ ? c.height : c.width; };
    auto shortSize = [this](const xcCut& c) { return vertical_ ? c.width : c.height; };

    int32_t s = 0, e = 0, x = 0, y = 0;
    if (startArrowCut_[0] != 0 && startArrowCut_[1] != 0 && startArrowCut_[2] != 0) {
        const int32_t which = !(enabled_ != 0 && value_ > minimum_) ? 2 : pressedPart_ == kStartArrow ? 1 : 0;
        if (const xcCut* cut = xFindCut(startArrowCut_[which])) {
            s = longSize(*cut);
            at(a, b, x, y);
            cut->xDraw(x, y, id_);
        }
    }
    if (endArrowCut_[0] != 0 && endArrowCut_[1] != 0 && endArrowCut_[2] != 0) {
        const int32_t which = !(enabled_ != 0 && value_ < maximum_) ? 2 : pressedPart_ == kEndArrow ? 1 : 0;
        if (const xcCut* cut = xFindCut(endArrowCut_[which])) {
            e = longSize(*cut);
            at(a + length - e, b, x, y);
            cut->xDraw(x, y, id_);
        }
    }
    parts_[0][0] = a;
    parts_[0][1] = s;
    parts_[4][0] = a + length - e;
    parts_[4][1] = e;
    if (s + e + 8 >= length) return;

    at(a + s, b, x, y);
    const xcCut* track = trackCut_ != 0 ? xFindCut(trackCut_) : nullptr;
    if (track != nullptr) {
        track->xDraw(x, y, id_);
    } else if (trackCut_ == 0) {
        const int32_t w = vertical_ ? thick : length - s - e;
        const int32_t h = vertical_ ? length - s - e : thick;
        xRectScr(x, y, w, h, static_cast<uint8_t>(trackFrame_));
        xFillRectScr(x + 1, y + 1, w - 2, h - 2, static_cast<uint8_t>(trackFill_));
    }
    const int32_t trackStart = a + s + 1;
    const int32_t L = length - s - e - 2;
    const int32_t range = std::max(1, maximum_ - minimum_);
    const int32_t offset = value_ - minimum_;
    int32_t left = trackStart, thumbLength = 0;
    if (enabled_ != 0) {
        const xcCut* thumb = thumbCut_ != 0 ? xFindCut(thumbCut_) : nullptr;
        if (thumb != nullptr) {
            thumbLength = longSize(*thumb);
            left = a + s + static_cast<int32_t>(static_cast<int64_t>(L - thumbLength) * offset / range) + 1;
            at(left, b + (thick - 2) / 2 - shortSize(*thumb) / 2 + 1, x, y);
            thumb->xDraw(x, y, id_);
        } else if (thumbCut_ == 0) {
            const int32_t q = thick - 2;
            thumbLength = q;
            left = a + s + static_cast<int32_t>(static_cast<int64_t>(L - q) * offset / range) + 1;
            const auto c1 = static_cast<uint8_t>(thumbColour1_), c2 = static_cast<uint8_t>(thumbColour2_);
            at(left, b + 1, x, y);
            xBevelBoxScr(x, y, q, q, c1, c2);
            at(left + 1, b + 2, x, y);
            xBevelBoxScr(x, y, q - 2, q - 2, c1, c2);
            at(left + 2, b + 3, x, y);
            xFillRectScr(x, y, q - 4, q - 4, static_cast<uint8_t>(trackFill_));
        }
    }
    parts_[1][0] = trackStart;
    parts_[1][1] = left - trackStart;
    parts_[2][0] = left;
    parts_[2][1] = thumbLength;
    parts_[3][0] = left + thumbLength;
    parts_[3][1] = trackStart + L - (left + thumbLength);
}

int32_t xcScrollBar::xHitPart(int32_t x, int32_t y) const {
    if (enabled_ == 0 || !xContains(x, y)) return 0;
    const int32_t p = vertical_ ? y : x;
    // Parts in the order start arrow, page back, thumb, page forward, end arrow.
    static constexpr int32_t kOrder[5][2] = {{0, kStartArrow}, {1, kPageBack}, {2, kThumb}, {3, kPageForward},
                                             {4, kEndArrow}};
    for (const auto& [slot, part] : kOrder) {
        const int32_t start = parts_[slot][0], len = parts_[slot][1];
        if (len > 0 && p >= start && p < start + len) return part;
    }
    return 0;
}

void xcScrollBar::xTrackSpan(int32_t& start, int32_t& length) const {
    start = parts_[1][0];
    length = parts_[1][1] + parts_[2][1] + parts_[3][1];
}

void xcScrollBar::xThumbSpan(int32_t& start, int32_t& length) const {
    start = parts_[2][0];
    length = parts_[2][1];
}

void xcScrollBar::xScrollTo(int32_t v) {
    v = std::clamp<int32_t>(v, minimum_, maximum_);
    if (v == value_) return;
    value_ = static_cast<int16_t>(v);
    drawBar();
    if (list_ != nullptr) {
        list_->xScrollTo(value_);
        list_->xDraw();
    } else {
        xPostEvent(xcEvent::make(xk_EVENT_SCROLL, id_, value_, -1, -1, -1, -1));
    }
}

void xcScrollBar::xSetValue(int32_t v) {
    value_ = static_cast<int16_t>(std::clamp<int32_t>(v, minimum_, maximum_));
    redraw_ = 1;
}

void xcScrollBar::xSetRange(int32_t minimum, int32_t maximum, int32_t page) {
    minimum = clamp16(minimum);
    maximum = clamp16(maximum);
    if (maximum < minimum) std::swap(minimum, maximum);
    if (maximum == minimum) {
        if (minimum == INT16_MAX) --minimum;
        maximum = minimum + 1;
    }
    minimum_ = static_cast<int16_t>(minimum);
    maximum_ = static_cast<int16_t>(maximum);
    value_ = static_cast<int16_t>(std::clamp<int32_t>(value_, minimum_, maximum_));
    xSetPage(page);
    redraw_ = 1;
}

void xcScrollBar::xSetPage(int32_t page) {
    if (page <= 0) page = (maximum_ - minimum_) / 10;
    pageStep_ = static_cast<int16_t>(std::clamp<int32_t>(page, 1, INT16_MAX));
}

void xcScrollBar::xEnable() {
    if (enabled_ != 0) return;
    enabled_ = 1;
    redraw_ = 1;
}

void xcScrollBar::xDisable() {
    if (enabled_ == 0) return;
    enabled_ = 0;
    redraw_ = 1;
}

bool xScrollPress(int32_t x, int32_t y) {
    toView(x, y);
    xcScrollBar* bar = barAt(x, y);
    if (bar == nullptr) return false;
    const int32_t part = bar->xHitPart(x, y);
    if (part == 0) return false;
    gCapture = Capture{bar, part, x, y, 0, 0, 0};
    bar->xSetPressedPart(part);
    if (part == xcScrollBar::kThumb) {
        int32_t trackStart = 0, trackLength = 0, thumbStart = 0, thumbLength = 0;
        bar->xTrackSpan(trackStart, trackLength);
        bar->xThumbSpan(thumbStart, thumbLength);
        const int32_t press = bar->xIsVertical() ? y : x;
        gCapture.press = press;
        gCapture.low = press + (trackStart - thumbStart);
        gCapture.high = press + (trackStart + trackLength - thumbLength - thumbStart) - 1;
    }
    return true;
}

bool xScrollDrag(int32_t x, int32_t y) {
    if (gCapture.bar == nullptr) return false;
    toView(x, y);
    gCapture.lastX = x;
    gCapture.lastY = y;
    if (gCapture.part == xcScrollBar::kThumb && gCapture.high != gCapture.low) {
        xcScrollBar& bar = *gCapture.bar;
        const int32_t p = std::clamp(bar.xIsVertical() ? y : x, std::min(gCapture.low, gCapture.high),
                                     std::max(gCapture.low, gCapture.high));
        const int64_t span = static_cast<int64_t>(bar.xMaximum()) - bar.xMinimum();
        bar.xScrollTo(bar.xMinimum() +
                      static_cast<int32_t>((p - gCapture.low) * span / (gCapture.high - gCapture.low)));
    }
    return true;
}

bool xScrollRelease(int32_t x, int32_t y) {
    (void)x, (void)y;
    if (gCapture.bar == nullptr) return false;
    xcScrollBar* bar = gCapture.bar;
    gCapture = Capture{};
    bar->xSetPressedPart(0);
    bar->xDraw();
    return true;
}

bool xScrollRepeat() {
    xcScrollBar* bar = gCapture.bar;
    if (bar == nullptr) return false;
    if (gCapture.part == xcScrollBar::kThumb) return true;
    if (bar->xHitPart(gCapture.lastX, gCapture.lastY) != gCapture.part) return false;
    switch (gCapture.part) {
    case xcScrollBar::kEndArrow: bar->xScrollTo(bar->xValue() + 1); break;
    case xcScrollBar::kStartArrow: bar->xScrollTo(bar->xValue() - 1); break;
    case xcScrollBar::kPageForward: bar->xScrollTo(bar->xValue() + bar->xPageStep()); break;
    case xcScrollBar::kPageBack: bar->xScrollTo(bar->xValue() - bar->xPageStep()); break;
    default: break;
    }
    return true;
}

bool xScrollKey(int32_t key) {
    if (!((key >= xk_KEY_UP && key <= xk_KEY_PAGEDOWN) || key == xk_KEY_HOME || key == xk_KEY_END)) return false;
    xcElementList* top = xScreenStack != nullptr ? xScreenStack->xTop() : nullptr;
    if (top == nullptr) return false;
    for (size_t i = 0; i < top->xElementCount(); ++i) {
        xcElement* e = top->xElementAt(i);
        if (e->xGetType() != xcHScrollBar::kType && e->xGetType() != xcVScrollBar::kType) continue;
        auto* bar = static_cast<xcScrollBar*>(e);
        if (!bar->xIsEnabled()) continue;
        const bool arrows = bar->xHasArrowKeys(), pages = bar->xHasPageKeys(), vertical = bar->xIsVertical();
        const int32_t v = bar->xValue();
        if (arrows && vertical && key == xk_KEY_UP) bar->xScrollTo(v - 1);
        else if (arrows && vertical && key == xk_KEY_DOWN) bar->xScrollTo(v + 1);
        else if (arrows && !vertical && key == xk_KEY_LEFT) bar->xScrollTo(v - 1);
        else if (arrows && !vertical && key == xk_KEY_RIGHT) bar->xScrollTo(v + 1);
        else if (pages && key == xk_KEY_PAGEUP) bar->xScrollTo(v - bar->xPageStep());
        else if (pages && key == xk_KEY_PAGEDOWN) bar->xScrollTo(v + bar->xPageStep());
        else if (pages && key == xk_KEY_HOME) bar->xScrollTo(bar->xMinimum());
        else if (pages && key == xk_KEY_END) bar->xScrollTo(bar->xMaximum());
        else continue;
        return true;
    }
    return false;
}

xcScrollBar* xScrollCaptured() { return gCapture.bar; }

void xScrollForget(const xcElement* element) {
    if (element != nullptr && gCapture.bar == element) gCapture = Capture{};
}
