#pragma once
// What the application shell shares with the engine: the active flag, the display
// object, the last mouse message and the screen size chosen at start-up.
#include <atomic>
#include <cstdint>

class xcDirectDraw;

// Set while the application has the screen; while it is clear no idle work, events,
// ticks or repaints run and the cursor thread does not draw. Atomic because the cursor
// thread reads it.
extern std::atomic<uint8_t> xAppActive;

// The one display object; null until the view created it.
extern xcDirectDraw* xDisplay;

// The last pointer position (window coordinates) and the mouse-key flags of the last mouse
// message; the Shift (4) and Control (8) bits are kept up to date by the key handlers.
extern int32_t xMouseX;
extern int32_t xMouseY;
extern uint32_t xMouseFlags;

// Engine-clock milliseconds of the last left-button press, for double clicks.
extern uint32_t xLastClickTime;

// The screen size, 640 x 480 x 8 until the shell read SCREEN.INI.
extern int16_t xScreenWidth;
extern int16_t xScreenHeight;
extern int16_t xScreenBits;

// Engine key codes of the keys that have no character. All lie above 127 so that they
// never meet a character code on the same path.
enum : int32_t {
    xk_KEY_UP = 128,
    xk_KEY_DOWN = 129,
    xk_KEY_LEFT = 130,
    xk_KEY_RIGHT = 131,
    xk_KEY_PAGEUP = 132,
    xk_KEY_PAGEDOWN = 133,
    xk_KEY_INSERT = 134,
    xk_KEY_DELETE = 135,
    xk_KEY_HOME = 136,
    xk_KEY_END = 137,
    xk_KEY_F1 = 138,
    xk_KEY_F2 = 139,
    xk_KEY_F3 = 140,
    xk_KEY_F4 = 141,
    xk_KEY_F5 = 142,
    xk_KEY_F6 = 143,
    xk_KEY_F7 = 144,
    xk_KEY_F8 = 145,
    xk_KEY_F9 = 146,
    xk_KEY_F11 = 147,
    xk_KEY_F12 = 148,
};

// The two button events the view posts for presses nobody took.
enum : int32_t {
    xk_EVENT_LBUTTON = 19,
    xk_EVENT_RBUTTON = 20,
};

// Puts every shell global back to its value at load (tests).
void xResetShellGlobals();
