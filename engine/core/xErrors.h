#pragma once
// The engine's 16-bit result codes; 0 is success. xcVorn::xOpen answers its own step
// numbers 1 to 11 instead.
#include <cstdint>

inline constexpr int16_t xk_OK = 0;
inline constexpr int16_t xk_ERROR_PALETTE = 5;
inline constexpr int16_t xk_ERROR_NOFONTSLOT = 6;
inline constexpr int16_t xk_ERROR_FONTCREATE = 7;
inline constexpr int16_t xk_ERROR_CURSORBMAP = 12;
inline constexpr int16_t xk_ERROR_PALFILE = 19;
inline constexpr int16_t xk_ERROR_FILENOTFOUND = 20;
inline constexpr int16_t xk_ERROR_BMAPREAD = 21;
inline constexpr int16_t xk_ERROR_SURFACE = 23;
inline constexpr int16_t xk_ERROR_NOMEMORY = 24;
inline constexpr int16_t xk_ERROR_RESSIGNATURE = 25;
inline constexpr int16_t xk_ERROR_NOFONTSECTION = 26;
inline constexpr int16_t xk_ERROR_FONTNOTFOUND = 27;
inline constexpr int16_t xk_ERROR_NOBMAPSECTION = 28;
inline constexpr int16_t xk_ERROR_BMAPNOTFOUND = 29;
inline constexpr int16_t xk_ERROR_NOMEDIASECTION = 30;
inline constexpr int16_t xk_ERROR_MEDIANOTFOUND = 31;
inline constexpr int16_t xk_ERROR_SOUNDDEVICE = 32;
inline constexpr int16_t xk_ERROR_SOUNDBUFFER = 33;
inline constexpr int16_t xk_ERROR_NOCUTSECTION = 34;
inline constexpr int16_t xk_ERROR_CUTNOTFOUND = 35;
inline constexpr int16_t xk_ERROR_SCREENNOTFOUND = 36;
inline constexpr int16_t xk_ERROR_POPUPNOTFOUND = 37;
inline constexpr int16_t xk_ERROR_NOELEMENTSTREAM = 38;
inline constexpr int16_t xk_ERROR_TOOMANYPOPUPS = 39;
inline constexpr int16_t xk_ERROR_DDRAW = 41;
