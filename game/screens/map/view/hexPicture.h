#pragma once
// A 38 x 32 hex-shaped picture out of a sheet: the hex card's terrain and marker pictures, the
// schedule screen's and the combat screen's terrain. The picture is cut through the hex mask
// into the scratch box of bitmap 14 (352, 288), where it stays for the caller, and is then
// drawn onto the top screen at (x, y) with colour 11 transparent, unless x and y are both 0.
#include <cstdint>

namespace tavik {

struct GameModel;

inline constexpr int32_t hexPictureScratchBitmap = 14, hexPictureScratchX = 352, hexPictureScratchY = 288;
inline constexpr int32_t hexPictureWidth = 38, hexPictureHeight = 32;

// Answers false (and draws nothing) when the sheet or the scratch bitmap cannot be had or the
// picture does not lie wholly inside the sheet.
bool drawHexPicture(int32_t sheet, int32_t sx, int32_t sy, int32_t x, int32_t y);

// The ground of hex (col, row) as the map screen shows it (its tile in the tile set in use),
// hex-shaped at (x, y) of the top screen. False for a hex off the map.
bool drawHexTerrainPicture(const GameModel& model, int32_t col, int32_t row, int32_t x, int32_t y);

} // namespace tavik
