#pragma once
// What the input state and the event ring need of the screen on top of the screen stack
// and of its interactive controls. The screen stack and the controls implement these;
// keeping the door this narrow lets input be built and tested before them.
#include "engine/input/xEvent.h"

#include <cstddef>
#include <cstdint>

// Element types that take part in hit tests.
enum : int32_t {
    xk_ELEMENT_BITMAP_BUTTON = 1,
    xk_ELEMENT_DRAWN_BUTTON = 2,
    xk_ELEMENT_DRAG_PICTURE = 3,
    xk_ELEMENT_RADIO = 4,
    xk_ELEMENT_CHECK = 5,
    xk_ELEMENT_ENTRY = 6,
    xk_ELEMENT_LABEL_BUTTON = 21,
};

// The visual states of an interactive control (xGetState, xSetState); lit: the pointer is over it.
enum : int32_t { xk_STATE_NORMAL = 0, xk_STATE_PRESSED = 1, xk_STATE_DISABLED = 2, xk_STATE_LIT = 3 };

// The character code of Return, which presses the screen's default button.
inline constexpr int32_t xk_CHAR_RETURN = 13;

class xcInputControl {
public:
    virtual ~xcInputControl() = default;

    virtual int32_t xGetType() const = 0;
    virtual int32_t xGetId() const = 0;
    // Two opposite corners of the element's rectangle, inclusive, in either order.
    virtual void xGetCorners(int32_t& x1, int32_t& y1, int32_t& x2, int32_t& y2) const = 0;
    virtual bool xIsShown() const = 0;
    // -1 not drawn yet, else an xk_STATE_ value.
    virtual int32_t xGetState() const = 0;
    // Setting 0 or 1 posts event 22 or 23 (when the state changes or the control was hidden).
    virtual void xSetState(int32_t state) = 0;
    virtual void xDraw() = 0;
    virtual bool xIsDefault() const { return false; }
    virtual int32_t xGetHotKey() const { return 0; }

    // Check boxes: toggles and answers the new checked state (0 or 1).
    virtual int32_t xToggleCheck() { return 0; }
    // Radio buttons.
    virtual bool xIsOn() const { return false; }
    // Switches on; the others of its group go off (xcInput::xRadioGroupOff).
    virtual void xSwitchOn() {}
    virtual void xSwitchOff() {}
    virtual int32_t xGetGroup() const { return 0; }
    // Entry fields.
    virtual void xBeginEdit() {}
    virtual bool xTakeKey(int32_t key) { (void)key; return false; }
    virtual void xBlinkCaret() {}
    virtual int16_t xEndEdit() { return 0; }
};

class xcInputScreen {
public:
    virtual ~xcInputScreen() = default;

    // The stamp of events queued while this screen is on top (never 0).
    virtual int32_t xGetScreenId() const = 0;
    // Window coordinates to the screen's view.
    virtual void xRemoveOffset(int32_t& x, int32_t& y) const { (void)x, (void)y; }
    virtual void xPointer(int32_t x, int32_t y, int16_t modifierMask) { (void)x, (void)y, (void)modifierMask; }
    // The screen's event handler; nonzero asks the program to quit.
    virtual int16_t xHandleEvent(const xcEvent& event) = 0;
    // The screen's elements in list order; only interactive ones need be listed.
    virtual size_t xControlCount() const = 0;
    virtual xcInputControl* xControlAt(size_t index) = 0;
};

// The screen stack answers the screen on top, or null when none is open.
using xcTopScreenFn = xcInputScreen* (*)();
void xSetTopScreenFn(xcTopScreenFn top);
xcInputScreen* xTopScreen();
// The top screen's id, 0 when no screen is open.
int32_t xCurrentScreenId();
