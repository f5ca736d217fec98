/*
 * Keeps a control's state, shown flag and redraw flag in step, and posts events for states 0 and
 * 1. A change of state normally shows the control and marks it; beginDraw later clears the mark
 * and tells the draw whether to go on.
 */
#include "engine/controls/xcControl.h"

#include "engine/input/xcEventRing.h"
#include "engine/input/xcInput.h"
#include "engine/controls/xcScreen.h"

#include <cstring>

void xcControl::xSetState(int32_t state) {
    if (state == state_ && shown_ != 0) return;
    // The game may hide a control while the player holds it; the input state still sets
    // its state on release or leave, and that must not bring the hidden control back.
    if (shown_ == 0 && xInput != nullptr &&
        (xInput->xGetPressed() == this || xInput->xGetRightPressed() == this || xInput->xGetHovered() == this ||
         xInput->xGetDragged() == this)) {
        state_ = static_cast<int16_t>(state);
        return;
    }
    state_ = static_cast<int16_t>(state);
    shown_ = 1;
    redraw_ = 1;
    if (state == 0 || state == 1)
        xPostEvent(xcEvent::make(state == 0 ? xk_EVENT_CONTROL_NORMAL : xk_EVENT_CONTROL_PRESSED, id_, 0, 0, 0, 0, 0));
}

void xcControl::xHide() {
    if (shown_ == 0) return;
    if (xScreenStack != nullptr) xScreenStack->xRedrawBackdrop(left_, top_, width_, height_);
    // visible_ stays set; shown_ alone now keeps beginDraw from painting over the restored
    // backdrop.
    shown_ = 0;
    redraw_ = 0;
}

void xcControl::xShow() {
    if (shown_ != 0) return;
    shown_ = 1;
    visible_ = 1;
    redraw_ = 1;
}

void xcControl::xGetHelp(char* titleOut, char* textOut) const {
    // The full 16 and 64 bytes are copied whatever the text length, so the caller's buffers must
    // be that large; a null pointer skips its part.
    if (titleOut != nullptr) std::memcpy(titleOut, helpTitle_, kHelpTitleSize);
    if (textOut != nullptr) std::memcpy(textOut, helpText_, kHelpTextSize);
}

void xcControl::xGetCorners(int32_t& x1, int32_t& y1, int32_t& x2, int32_t& y2) const {
    x1 = left_;
    y1 = top_;
    x2 = right_;
    y2 = bottom_;
}

bool xcControl::beginDraw() {
    redraw_ = 0;
    return visible_ != 0 && shown_ != 0 && state_ != -1;
}

void xcControl::setVisible(int32_t visible) {
    visible_ = visible != 0 ? 1 : 0;
    shown_ = visible_;
}
