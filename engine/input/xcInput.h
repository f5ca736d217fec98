#pragma once
// The input state: which control is hovered, pressed, right-pressed or dragged, which
// entry field has the keyboard, and the rules that turn the view's mouse messages, ticks
// and keys into control states and engine events for the screen on top. The view offers
// each message to the scroll bars and lists first; what they decline comes here, and what
// nobody takes becomes a plain button event. UI thread only.
#include "engine/input/xcInputScreen.h"

#include <cstdint>

class xcInput {
public:
    // Hit-test modes: any state; normal or highlighted; normal, pressed or highlighted.
    static constexpr int32_t kHitAny = 0;
    static constexpr int32_t kHitIdle = 1;
    static constexpr int32_t kHitLive = 2;

    // Each answers whether it took the message. x, y are window coordinates.
    bool xMouseMove(int32_t x, int32_t y, uint32_t keyFlags);
    bool xLButtonDown(int32_t x, int32_t y, uint32_t keyFlags);
    // Handled exactly as a press.
    bool xLButtonDblClk(int32_t x, int32_t y, uint32_t keyFlags);
    bool xLButtonUp(int32_t x, int32_t y, uint32_t keyFlags);
    bool xRButtonDown(int32_t x, int32_t y, uint32_t keyFlags);
    bool xRButtonUp(int32_t x, int32_t y, uint32_t keyFlags);
    // Once per engine tick: pointer handler, caret blink, drag hold.
    bool xTick(uint32_t keyFlags);
    // The control part of key handling: focused field, default button, hot keys.
    bool xKey(int32_t key);

    // The first shown interactive control of the top screen at (x, y) (view-relative)
    // whose state passes `mode`.
    xcInputControl* xHitTest(int32_t x, int32_t y, int32_t mode);
    // Control (8) gives 2, Shift (4) gives 4; the buttons are not part of the mask.
    static int16_t xModifiers(uint32_t keyFlags);

    void xSetFocus(xcInputControl* field) { focus_ = field; }
    void xClearFocus() { focus_ = nullptr; }
    xcInputControl* xGetFocus() const { return focus_; }
    // Ends editing in the focused field; its answer, 0 without one.
    int16_t xEndEdit();
    // Switches off every radio button of `group` on the top screen.
    void xRadioGroupOff(int32_t group);
    // Forgets every control and both screen ids (not the button flags): the controls are
    // about to go away.
    void xReset();

    // For tests and diagnosis.
    xcInputControl* xGetHovered() const { return hovered_; }
    xcInputControl* xGetPressed() const { return pressed_; }
    xcInputControl* xGetRightPressed() const { return rightPressed_; }
    xcInputControl* xGetDragged() const { return dragged_; }
    bool xIsLeftDown() const { return leftDown_ != 0; }
    bool xIsRightDown() const { return rightDown_ != 0; }

private:
    // Drops a control remembered for a screen that is no longer on top; with `reset` it is
    // also set back to state 0 (not drawn).
    void staleCheck(bool reset);
    static void offsetIn(const xcInputControl& control, int32_t x, int32_t y, int32_t& ox, int32_t& oy);
    static void post(int32_t kind, int32_t code, int32_t flags, int32_t x, int32_t y, int32_t x2, int32_t y2);
    static void toView(int32_t& x, int32_t& y);
    static void clickByKey(xcInputControl& control);

    xcInputControl* hovered_ = nullptr;
    xcInputControl* pressed_ = nullptr;
    xcInputControl* rightPressed_ = nullptr;
    xcInputControl* dragged_ = nullptr;
    xcInputControl* focus_ = nullptr;
    int32_t leftDown_ = 0;
    int32_t rightDown_ = 0;
    int16_t dragButton_ = 0;
    int32_t dragX_ = 0;
    int32_t dragY_ = 0;
    int32_t lastX_ = 0;
    int32_t lastY_ = 0;
    int32_t hoverScreen_ = 0;
    int32_t pressScreen_ = 0;
    int16_t caretTicks_ = 0;
    int16_t holdTicks_ = 0;
};

// The engine's input state while the engine objects hold it; null otherwise.
extern xcInput* xInput;

// A key or character from the view: the input state, then the scroll bars' keys; what
// nobody takes becomes event 5.
void xKeyInput(int32_t key);
// The scroll bars' key handler (the scroll-bar part installs it); answers whether it took
// the key.
using xcScrollKeyFn = bool (*)(int32_t key);
void xSetScrollKeyFn(xcScrollKeyFn fn);
