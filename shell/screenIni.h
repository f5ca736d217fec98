#pragma once
// SCREEN.INI: one line "width height bits" choosing the size of the 8-bit screen.
#include <cstddef>
#include <cstdint>

namespace tavik::shell {

struct ScreenSettings {
    int16_t width = 640;
    int16_t height = 480;
    int16_t bits = 8;
};

// Bounds a SCREEN.INI value is clamped to: the screens are laid out for 640 x 480, and a
// size far beyond any monitor is a typing mistake, not a wish.
inline constexpr int16_t kMinScreenWidth = 320;
inline constexpr int16_t kMinScreenHeight = 200;
inline constexpr int16_t kMaxScreenWidth = 3840;
inline constexpr int16_t kMaxScreenHeight = 2160;

// Scans the first 80 bytes as "%d %d %d" would. A value that is missing (the scan stopped
// before it) keeps its default; bits other than 8 become 8, because the engine draws only
// palette indices; width and height are clamped to the bounds above.
ScreenSettings parseScreenIni(const char* text, size_t length);

// Reads SCREEN.INI through the engine's file layer (the configuration folder first) and
// parses it; 640 x 480 x 8 when it cannot be opened.
ScreenSettings readScreenIni();

} // namespace tavik::shell
