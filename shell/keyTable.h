#pragma once
#include <cstdint>

namespace tavik::shell {

// The engine key code of a virtual key that has no character (arrows, paging, editing and
// function keys), or 0 for every other key, which then reaches the engine only as a
// character or not at all. F10 has no code.
int32_t engineKeyCode(uint32_t virtualKey);

} // namespace tavik::shell
