#include "shell/keyTable.h"

#include "engine/window/xShell.h"
#include "platform/api/windowMessage.h"

namespace tavik::shell {

int32_t engineKeyCode(uint32_t virtualKey) {
    namespace vk = vorn::platform::vk;
    switch (virtualKey) {
    case vk::Up: return xk_KEY_UP;
    case vk::Down: return xk_KEY_DOWN;
    case vk::Left: return xk_KEY_LEFT;
    case vk::Right: return xk_KEY_RIGHT;
    case vk::PageUp: return xk_KEY_PAGEUP;
    case vk::PageDown: return xk_KEY_PAGEDOWN;
    case vk::Insert: return xk_KEY_INSERT;
    case vk::Delete: return xk_KEY_DELETE;
    case vk::Home: return xk_KEY_HOME;
    case vk::End: return xk_KEY_END;
    case vk::F11: return xk_KEY_F11;
    case vk::F12: return xk_KEY_F12;
    default: break;
    }
    if (virtualKey >= vk::F1 && virtualKey < vk::F10)
        return xk_KEY_F1 + static_cast<int32_t>(virtualKey - vk::F1);
    return 0;
}

} // namespace tavik::shell
