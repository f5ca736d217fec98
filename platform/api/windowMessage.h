#pragma once
// The messages a platform back-end delivers to the shell. They keep the shape of the
// old window messages (numbers, key flags, virtual keys, character codes) because the
// shell's and the engine's input rules are written in those terms; each back-end
// translates its own events into them.
#include <cstdint>

namespace vorn::platform {

// The numbers are the classic window-message numbers, so that the engine's one-message
// pump can answer "the message's number" exactly as its callers expect.
enum class MessageKind : uint16_t {
    None = 0x0000,
    Activate = 0x0006,          // `active`: the window gained (true) or lost (false) the focus
    Paint = 0x000F,             // part of the window must be drawn again
    Close = 0x0010,             // the user asked to close the window (window manager, Alt+F4)
    Quit = 0x0012,              // the message loop must end; `code` is the exit code
    ActivateApp = 0x001C,       // `active`: the application as a whole became (in)active
    KeyDown = 0x0100,           // `key`: virtual-key code
    KeyUp = 0x0101,             // `key`: virtual-key code
    Char = 0x0102,              // `key`: character code, Windows-1252 (8, 9, 13, 27, Ctrl+letter 1..26)
    Timer = 0x0113,             // `code`: timer id
    MouseMove = 0x0200,
    LeftButtonDown = 0x0201,
    LeftButtonUp = 0x0202,
    LeftButtonDoubleClick = 0x0203,
    RightButtonDown = 0x0204,
    RightButtonUp = 0x0205,
    RightButtonDoubleClick = 0x0206,
    Wake = 0x0400,              // another thread wrote to the framebuffer: present it
};

// Mouse-key flags of mouse messages; Shift and Control are kept up to date by the shell's
// key handlers as well.
inline constexpr uint32_t kMouseFlagLeft = 0x01;
inline constexpr uint32_t kMouseFlagRight = 0x02;
inline constexpr uint32_t kMouseFlagShift = 0x04;
inline constexpr uint32_t kMouseFlagControl = 0x08;

// Virtual-key codes that the shell and the back-ends share.
namespace vk {
inline constexpr uint32_t Backspace = 8;
inline constexpr uint32_t Tab = 9;
inline constexpr uint32_t Return = 13;
inline constexpr uint32_t Shift = 16;
inline constexpr uint32_t Control = 17;
inline constexpr uint32_t Menu = 18; // Alt
inline constexpr uint32_t Pause = 19;
inline constexpr uint32_t Escape = 27;
inline constexpr uint32_t Space = 32;
inline constexpr uint32_t PageUp = 33;
inline constexpr uint32_t PageDown = 34;
inline constexpr uint32_t End = 35;
inline constexpr uint32_t Home = 36;
inline constexpr uint32_t Left = 37;
inline constexpr uint32_t Up = 38;
inline constexpr uint32_t Right = 39;
inline constexpr uint32_t Down = 40;
inline constexpr uint32_t Insert = 45;
inline constexpr uint32_t Delete = 46;
inline constexpr uint32_t Digit0 = 48;  // '0'..'9' are 48..57
inline constexpr uint32_t LetterA = 65; // 'A'..'Z' are 65..90
inline constexpr uint32_t F1 = 112;     // F1..F24 are 112..135
inline constexpr uint32_t F10 = 121;
inline constexpr uint32_t F11 = 122;
inline constexpr uint32_t F12 = 123;
} // namespace vk

struct WindowMessage {
    MessageKind kind = MessageKind::None;
    int32_t x = 0;           // mouse messages: position on the logical screen
    int32_t y = 0;
    uint32_t mouseFlags = 0; // mouse messages: kMouseFlag... bits
    uint32_t key = 0;        // KeyDown/KeyUp: virtual key; Char: character code
    int32_t code = 0;        // Timer: timer id; Quit: exit code
    bool active = false;     // Activate, ActivateApp

    static WindowMessage mouse(MessageKind kind, int32_t x, int32_t y, uint32_t flags) {
        WindowMessage m;
        m.kind = kind;
        m.x = x;
        m.y = y;
        m.mouseFlags = flags;
        return m;
    }
    static WindowMessage keyMessage(MessageKind kind, uint32_t key) {
        WindowMessage m;
        m.kind = kind;
        m.key = key;
        return m;
    }
    static WindowMessage activation(MessageKind kind, bool isActive) {
        WindowMessage m;
        m.kind = kind;
        m.active = isActive;
        return m;
    }
    static WindowMessage simple(MessageKind kind, int32_t messageCode = 0) {
        WindowMessage m;
        m.kind = kind;
        m.code = messageCode;
        return m;
    }
};

} // namespace vorn::platform
