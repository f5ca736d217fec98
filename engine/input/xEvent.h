#pragma once
// The engine event handed to a screen's event handler, and its kinds.
#include "engine/window/xShell.h" // xk_EVENT_LBUTTON (19) and xk_EVENT_RBUTTON (20) live with the shell

#include <cstdint>

struct xcEvent {
    int32_t kind = 0;
    int32_t code = 0;
    int32_t flags = 0;
    int32_t x = 0;
    int32_t y = 0;
    int32_t x2 = 0;
    int32_t y2 = 0;
    // Id of the screen that was on top when the event was queued; the ring stamps it.
    int32_t stamp = 0;

    // Sets everything but the stamp.
    void xSet(int32_t newKind, int32_t newCode, int32_t newFlags, int32_t newX, int32_t newY, int32_t newX2,
              int32_t newY2) {
        kind = newKind;
        code = newCode;
        flags = newFlags;
        x = newX;
        y = newY;
        x2 = newX2;
        y2 = newY2;
    }
    static xcEvent make(int32_t kind, int32_t code, int32_t flags, int32_t x, int32_t y, int32_t x2, int32_t y2) {
        xcEvent e;
        e.xSet(kind, code, flags, x, y, x2, y2);
        return e;
    }
    bool operator==(const xcEvent&) const = default;
};

enum : int32_t {
    xk_EVENT_MOVE = 1,
    xk_EVENT_CLICK = 3,
    xk_EVENT_DRAG = 4,
    xk_EVENT_KEY = 5,
    // An entry field's text or value changed. Text fields: flags 0, the game reads the
    // text through the field itself; numeric fields: the value clamped to the range.
    xk_EVENT_ENTRY_CHANGED = 6,
    xk_EVENT_LIST_SELECT = 7,
    xk_EVENT_SCROLL = 8,
    xk_EVENT_LIST_ACTIVATE = 9,
    xk_EVENT_TICK = 10,
    xk_EVENT_DRAG_START = 11,
    xk_EVENT_DRAG_END = 12,
    xk_EVENT_DRAG_HOLD = 13,
    xk_EVENT_RBUTTON_DOWN = 14,
    xk_EVENT_RBUTTON_UP = 15,
    xk_EVENT_HOVER = 16,
    xk_EVENT_CHECK = 17,
    xk_EVENT_RADIO = 18,
    xk_EVENT_LIST_RCLICK = 21,
    xk_EVENT_CONTROL_NORMAL = 22,
    xk_EVENT_CONTROL_PRESSED = 23,
};
