/*
 * Turns mouse messages, timer ticks and keys into state changes of the top screen's controls and
 * into events on the ring. The mouse methods remember the raw position, convert it to the screen's
 * coordinates, hit-test the controls and post the result. Between press and release they share
 * pointers to the hovered, pressed, right-pressed and dragged control, and the button that goes
 * down first locks out the other until it is released. A key is offered to the focus, the default
 * button, the hot keys and the scroll handler in turn, and is queued as an event when none takes
 * it.
 */
#include "engine/input/xcInput.h"

#include "engine/input/xcEventRing.h"

xcInput* xInput = nullptr;

namespace {

xcScrollKeyFn gScrollKeys = nullptr;

// Gates both the hit test and the hot keys. It relies on the numeric values of the element types,
// so a type numbered within 1 to 6 takes input without being named here.
bool isInteractive(int32_t type) { return (type >= 1 && type <= 6) || type == xk_ELEMENT_LABEL_BUTTON; }
bool isButton(int32_t type) {
    return type == xk_ELEMENT_BITMAP_BUTTON || type == xk_ELEMENT_DRAWN_BUTTON || type == xk_ELEMENT_LABEL_BUTTON;
}
// A control already pressed is not idle, so a hot key cannot click one that the mouse is holding
// down.
bool idle(int32_t state) { return state == xk_STATE_NORMAL || state == xk_STATE_LIT; }

} // namespace

void xSetScrollKeyFn(xcScrollKeyFn fn) { gScrollKeys = fn; }

void xKeyInput(int32_t key) {
    if (xInput != nullptr && xInput->xKey(key)) return;
    if (gScrollKeys != nullptr && gScrollKeys(key)) return;
    // The list boxes take no keys.
    xPostEvent(xcEvent::make(xk_EVENT_KEY, key, 0, -1, -1, -1, -1));
}

// Bit 0 of the result stays clear because drag events put their button there. Key flags 12 (8 and
// 4) give 2 | 4 = 6, and a right-button drag then posts 7.
int16_t xcInput::xModifiers(uint32_t keyFlags) {
    return static_cast<int16_t>(((keyFlags & 8u) != 0 ? 2 : 0) | ((keyFlags & 4u) != 0 ? 4 : 0));
}

void xcInput::post(int32_t kind, int32_t code, int32_t flags, int32_t x, int32_t y, int32_t x2, int32_t y2) {
    xPostEvent(xcEvent::make(kind, code, flags, x, y, x2, y2));
}

// Converts in place; without a top screen the coordinates stay as they are.
void xcInput::toView(int32_t& x, int32_t& y) {
    if (const xcInputScreen* top = xTopScreen()) top->xRemoveOffset(x, y);
}

void xcInput::offsetIn(const xcInputControl& control, int32_t x, int32_t y, int32_t& ox, int32_t& oy) {
    int32_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    control.xGetCorners(x1, y1, x2, y2);
    // The corners may come in either order, so the offset is measured from the smaller one: with
    // x1 = 50, x2 = 10 and x = 15 it is 5.
    ox = x - (x1 < x2 ? x1 : x2);
    oy = y - (y1 < y2 ? y1 : y2);
}

// The first match in the screen's control order wins where controls overlap. Both edges count as
// inside, so corners 10 and 20 take x = 10 as well as x = 20. A control whose state does not suit
// `mode` is passed over and the search goes on to those behind it.
xcInputControl* xcInput::xHitTest(int32_t x, int32_t y, int32_t mode) {
    xcInputScreen* top = xTopScreen();
    if (top == nullptr) return nullptr;
    const size_t count = top->xControlCount();
    for (size_t i = 0; i < count; ++i) {
        xcInputControl* control = top->xControlAt(i);
        if (control == nullptr || !isInteractive(control->xGetType())) continue;
        int32_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
        control->xGetCorners(x1, y1, x2, y2);
        const bool inX = (x >= x1 && x <= x2) || (x >= x2 && x <= x1);
        const bool inY = (y >= y1 && y <= y2) || (y >= y2 && y <= y1);
        if (!inX || !inY || !control->xIsShown()) continue;
        const int32_t state = control->xGetState();
        if (mode == kHitIdle && !idle(state)) continue;
        if (mode == kHitLive && !(idle(state) || state == xk_STATE_PRESSED)) continue;
        return control;
    }
    return nullptr;
}

// Forgets a control that was remembered under another screen, at most one per call, with a drag
// before a press and a press before a hover. With `reset` the control is also set back to normal,
// without a redraw, so it must still exist.
void xcInput::staleCheck(bool reset) {
    const int32_t screen = xCurrentScreenId();
    xcInputControl** stale = nullptr;
    if (dragged_ != nullptr && screen != pressScreen_) stale = &dragged_;
    else if (pressed_ != nullptr && screen != pressScreen_) stale = &pressed_;
    else if (hovered_ != nullptr && screen != hoverScreen_) stale = &hovered_;
    if (stale == nullptr) return;
    if (reset) (*stale)->xSetState(xk_STATE_NORMAL);
    *stale = nullptr;
}

bool xcInput::xMouseMove(int32_t x, int32_t y, uint32_t keyFlags) {
    const int16_t m = xModifiers(keyFlags);
    // The raw position has to be stored before toView changes x and y: xTick removes the screen's
    // offset from it again, and a converted position would be shifted twice.
    lastX_ = x;
    lastY_ = y;
    toView(x, y);
    if (xcInputScreen* top = xTopScreen()) top->xPointer(x, y, m);
    // While the right button holds a control, moves are only reported; nothing is highlighted or
    // dragged.
    if (rightPressed_ != nullptr) {
        post(xk_EVENT_MOVE, 0, m, x, y, x, y);
        return true;
    }
    staleCheck(false);
    int32_t ox = 0, oy = 0;
    if (dragged_ != nullptr) {
        offsetIn(*dragged_, x, y, ox, oy);
        post(xk_EVENT_DRAG, dragged_->xGetId(), m | dragButton_, x, y, ox, oy);
        // Kept in screen coordinates for xTick, which repeats this position in its hold events
        // while the mouse rests.
        dragX_ = x;
        dragY_ = y;
        return true;
    }
    post(xk_EVENT_MOVE, 0, m, x, y, x, y);
    xcInputControl* q = xHitTest(x, y, kHitAny);
    xcInputControl* r = pressed_;
    // While a control is pressed no other one is highlighted; the pressed one just follows whether
    // the pointer is over it.
    if (r != nullptr) {
        if (q == r) {
            if (q->xGetState() != xk_STATE_PRESSED) {
                q->xSetState(xk_STATE_PRESSED);
                q->xDraw();
            }
        } else if (r->xGetState() != xk_STATE_LIT && r->xGetState() != xk_STATE_DISABLED) {
            // Off the pressed control: highlighted, so a release here does not click it.
            r->xSetState(xk_STATE_LIT);
            r->xDraw();
        }
        return true;
    }
    if (q != nullptr) {
        // A control that is already lit ends here, so its hover event is posted on entry and not
        // again at each move.
        if (q->xGetState() != xk_STATE_NORMAL) return false;
        // The old control is left before the new one is entered: going straight from control 5 to
        // control 6 posts HOVER 0, then HOVER 6.
        if (hovered_ != nullptr && (hovered_->xGetState() == xk_STATE_PRESSED || hovered_->xGetState() == xk_STATE_LIT)) {
            hovered_->xSetState(xk_STATE_NORMAL);
            hovered_->xDraw();
            hovered_ = nullptr;
            post(xk_EVENT_HOVER, 0, m, x, y, x, y);
        }
        // An entry field shows its own focus, not a highlight.
        if (q->xGetType() != xk_ELEMENT_ENTRY) {
            q->xSetState(xk_STATE_LIT);
            hovered_ = q;
            hoverScreen_ = xCurrentScreenId();
            q->xDraw();
        }
        offsetIn(*q, x, y, ox, oy);
        post(xk_EVENT_HOVER, q->xGetId(), m, x, y, ox, oy);
        return true;
    }
    if (hovered_ == nullptr) return false;
    if (hovered_->xGetState() != xk_STATE_NORMAL) {
        // Only a highlight is taken back; a control disabled in the meantime keeps that state.
        if (hovered_->xGetState() == xk_STATE_LIT) hovered_->xSetState(xk_STATE_NORMAL);
        hovered_->xDraw();
        hovered_ = nullptr;
        post(xk_EVENT_HOVER, 0, m, x, y, x, y);
    }
    return true;
}

// The second press of a double click is handled as a press of its own, so its release can click
// again.
bool xcInput::xLButtonDblClk(int32_t x, int32_t y, uint32_t keyFlags) {
    leftDown_ = 1;
    return xLButtonDown(x, y, keyFlags);
}

bool xcInput::xLButtonDown(int32_t x, int32_t y, uint32_t keyFlags) {
    lastX_ = x;
    lastY_ = y;
    if (rightDown_ != 0) return false;
    if (rightPressed_ != nullptr) return true;
    staleCheck(true);
    leftDown_ = 1;
    toView(x, y);
    xcInputControl* q = xHitTest(x, y, kHitAny);
    if (q == nullptr) return false;
    // A disabled or already pressed control swallows the press, so nothing is remembered for the
    // release.
    if (!idle(q->xGetState())) return true;
    const int16_t m = xModifiers(keyFlags);
    if (q->xGetType() == xk_ELEMENT_ENTRY) {
        q->xBeginEdit();
    } else if (q->xGetType() == xk_ELEMENT_DRAG_PICTURE) {
        dragged_ = q;
        pressScreen_ = xCurrentScreenId();
        dragButton_ = 0;
        int32_t ox = 0, oy = 0;
        offsetIn(*q, x, y, ox, oy);
        post(xk_EVENT_DRAG_START, q->xGetId(), m, x, y, ox, oy);
        dragX_ = x;
        dragY_ = y;
    } else {
        q->xSetState(xk_STATE_PRESSED);
        q->xDraw();
        pressed_ = q;
        pressScreen_ = xCurrentScreenId();
    }
    return true;
}

bool xcInput::xLButtonUp(int32_t x, int32_t y, uint32_t keyFlags) {
    lastX_ = x;
    lastY_ = y;
    if (rightDown_ != 0) return false;
    leftDown_ = 0;
    if (rightPressed_ != nullptr) return true;
    toView(x, y);
    staleCheck(true);
    const int16_t m = xModifiers(keyFlags);
    int32_t ox = 0, oy = 0;
    if (dragged_ != nullptr) {
        offsetIn(*dragged_, x, y, ox, oy);
        post(xk_EVENT_DRAG_END, dragged_->xGetId(), m, x, y, ox, oy);
        dragged_ = nullptr;
        return true;
    }
    if (pressed_ == nullptr) return false;
    xcInputControl* q = xHitTest(x, y, kHitAny);
    int32_t d = xk_STATE_NORMAL;
    // The press counts only when the release hits the same control. That control stays
    // highlighted, and released elsewhere it goes back to normal without an event.
    if (q == pressed_) {
        d = xk_STATE_LIT;
        offsetIn(*q, x, y, ox, oy);
        switch (q->xGetType()) {
        case xk_ELEMENT_CHECK: {
            const int32_t checked = q->xToggleCheck();
            // The flags field carries the result of the toggle here, not the modifiers.
            post(xk_EVENT_CHECK, q->xGetId(), checked, x, y, ox, oy);
            break;
        }
        case xk_ELEMENT_RADIO:
            // Clicking a radio button that is already on posts nothing.
            if (!q->xIsOn()) {
                q->xSwitchOn();
                post(xk_EVENT_RADIO, q->xGetId(), 1, x, y, ox, oy);
            }
            break;
        default: post(xk_EVENT_CLICK, q->xGetId(), m, x, y, ox, oy); break;
        }
    }
    // The click's handlers may have reset the input state (a screen closed).
    if (pressed_ == nullptr) return true;
    if (pressed_->xGetState() != d) {
        pressed_->xSetState(d);
        pressed_->xDraw();
    }
    pressed_ = nullptr;
    return true;
}

bool xcInput::xRButtonDown(int32_t x, int32_t y, uint32_t keyFlags) {
    lastX_ = x;
    lastY_ = y;
    if (leftDown_ != 0) return false;
    rightDown_ = 1;
    toView(x, y);
    staleCheck(true);
    xcInputControl* q = xHitTest(x, y, kHitAny);
    if (q == nullptr) return false;
    const int16_t m = xModifiers(keyFlags);
    int32_t ox = 0, oy = 0;
    offsetIn(*q, x, y, ox, oy);
    if (q->xGetType() == xk_ELEMENT_DRAG_PICTURE && q->xGetState() != xk_STATE_DISABLED) {
        dragged_ = q;
        pressScreen_ = xCurrentScreenId();
        // Or-ed into the later drag and hold events, so that the receiver can tell a right-button
        // drag from a left one (0).
        dragButton_ = 1;
        post(xk_EVENT_DRAG_START, q->xGetId(), m | 1, x, y, ox, oy);
        dragX_ = x;
        dragY_ = y;
    } else {
        rightPressed_ = q;
        post(xk_EVENT_RBUTTON_DOWN, q->xGetId(), m, x, y, ox, oy);
    }
    return true;
}

bool xcInput::xRButtonUp(int32_t x, int32_t y, uint32_t keyFlags) {
    lastX_ = x;
    lastY_ = y;
    if (leftDown_ != 0) return false;
    rightDown_ = 0;
    toView(x, y);
    staleCheck(true);
    const int16_t m = xModifiers(keyFlags);
    int32_t ox = 0, oy = 0;
    if (dragged_ != nullptr) {
        offsetIn(*dragged_, x, y, ox, oy);
        post(xk_EVENT_DRAG_END, dragged_->xGetId(), m | 1, x, y, ox, oy);
        dragged_ = nullptr;
        return true;
    }
    if (rightPressed_ != nullptr) {
        // The release goes to the control that took the press, wherever the pointer is now, so the
        // offset may be negative or beyond the control's size.
        offsetIn(*rightPressed_, x, y, ox, oy);
        post(xk_EVENT_RBUTTON_UP, rightPressed_->xGetId(), m, x, y, ox, oy);
        rightPressed_ = nullptr;
        return true;
    }
    return false;
}

bool xcInput::xTick(uint32_t keyFlags) {
    const int16_t m = xModifiers(keyFlags);
    // Reports the last position again with the offset the top screen has now, so a screen that
    // changed under a resting mouse still learns where the pointer is.
    if (xcInputScreen* top = xTopScreen()) {
        int32_t x = lastX_;
        int32_t y = lastY_;
        top->xRemoveOffset(x, y);
        top->xPointer(x, y, m);
    }
    if (focus_ != nullptr) {
        // The counter runs 0, 1, 2, 3, so the caret blinks on every fourth tick; the drag hold
        // below counts the same way.
        if (caretTicks_ == 3) {
            caretTicks_ = 0;
            focus_->xBlinkCaret();
        } else {
            ++caretTicks_;
        }
    }
    if (dragged_ == nullptr) return false;
    if (holdTicks_ == 3) {
        holdTicks_ = 0;
        int32_t ox = 0, oy = 0;
        offsetIn(*dragged_, dragX_, dragY_, ox, oy);
        post(xk_EVENT_DRAG_HOLD, dragged_->xGetId(), m | dragButton_, dragX_, dragY_, ox, oy);
    } else {
        ++holdTicks_;
    }
    return true;
}

// Shows a key press as a click: drawn pressed, then normal, with no wait between. A highlighted
// control ends up normal too.
void xcInput::clickByKey(xcInputControl& control) {
    control.xSetState(xk_STATE_PRESSED);
    control.xDraw();
    control.xSetState(xk_STATE_NORMAL);
    control.xDraw();
}

// The focus sees the key first, so typing does not set off hot keys it has taken. Return without a
// usable default button goes on to the hot keys. Events made here carry -1 for all coordinates, as
// no pointer position belongs to them.
bool xcInput::xKey(int32_t key) {
    xcInputScreen* top = xTopScreen();
    if (top == nullptr) return false;
    if (focus_ != nullptr && focus_->xTakeKey(key)) return true;
    const size_t count = top->xControlCount();
    if (key == xk_CHAR_RETURN) {
        for (size_t i = 0; i < count; ++i) {
            xcInputControl* c = top->xControlAt(i);
            if (c == nullptr || !isButton(c->xGetType()) || !c->xIsDefault() || !c->xIsShown() || !idle(c->xGetState()))
                continue;
            post(xk_EVENT_CLICK, c->xGetId(), 0, -1, -1, -1, -1);
            clickByKey(*c);
            return true;
        }
    }
    // Key 0 would otherwise match any control whose hot key is 0.
    if (key == 0) return false;
    for (size_t i = 0; i < count; ++i) {
        xcInputControl* c = top->xControlAt(i);
        if (c == nullptr || !isInteractive(c->xGetType()) || c->xGetHotKey() != key || !c->xIsShown() ||
            !idle(c->xGetState()))
            continue;
        switch (c->xGetType()) {
        case xk_ELEMENT_CHECK: post(xk_EVENT_CHECK, c->xGetId(), c->xToggleCheck(), -1, -1, -1, -1); break;
        case xk_ELEMENT_RADIO:
            if (!c->xIsOn()) {
                c->xSwitchOn();
                post(xk_EVENT_RADIO, c->xGetId(), 1, -1, -1, -1, -1);
            }
            break;
        default: post(xk_EVENT_CLICK, c->xGetId(), 0, -1, -1, -1, -1); break;
        }
        clickByKey(*c);
        return true;
    }
    return false;
}

int16_t xcInput::xEndEdit() { return focus_ != nullptr ? focus_->xEndEdit() : 0; }

// Switches off whatever is on in the group, so a button to be selected must be switched on after
// this call, not before.
void xcInput::xRadioGroupOff(int32_t group) {
    xcInputScreen* top = xTopScreen();
    if (top == nullptr) return;
    const size_t count = top->xControlCount();
    for (size_t i = 0; i < count; ++i) {
        xcInputControl* c = top->xControlAt(i);
        if (c == nullptr || c->xGetType() != xk_ELEMENT_RADIO || c->xGetGroup() != group || !c->xIsOn()) continue;
        c->xSwitchOff();
        c->xDraw();
    }
}

// Forgets the controls without calling them, so their states and pictures stay as they are.
// xLButtonUp checks `pressed_` again after posting for this reason.
void xcInput::xReset() {
    hovered_ = nullptr;
    pressed_ = nullptr;
    rightPressed_ = nullptr;
    dragged_ = nullptr;
    focus_ = nullptr;
    hoverScreen_ = 0;
    pressScreen_ = 0;
}
