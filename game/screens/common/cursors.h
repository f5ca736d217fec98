#pragma once
// The game's seventeen pointer types, all 16 x 16 cells of the pointer sheet (bitmap 61),
// and the pointer rule every game screen shares.
#include <cstdint>

namespace tavik::screens {

inline constexpr int32_t kPointerTypeCount = 17;
inline constexpr int32_t kPointerArrow = 5;   // the default, current after initCursors
inline constexpr int32_t kPointerBusy = 6;    // loading, saving, starting music
inline constexpr int32_t kPointerControl = 14; // over an enabled control

struct PointerCell {
    int32_t type;
    int32_t hotX;
    int32_t hotY;
    int32_t sourceX;
    int32_t sourceY;
};

// In creation order (types 1 to 17); type 17 uses the cell of type 7.
extern const PointerCell kPointerCells[kPointerTypeCount];

} // namespace tavik::screens

// Creates the seventeen types on the engine's animated pointer in order; the first failure
// stops the sequence and answers 255. On success type 5 becomes current and 0 is answered.
uint8_t initCursors();
// Makes a type current; answers the previous type (0 when there is no pointer yet).
int32_t setCursorType(int32_t type);

namespace tavik::screens {

// The pointer handler of the game's screens: type 14 over a shown, drawn and enabled control
// of the top screen (view-relative x, y), type 5 elsewhere. The modifiers are not used.
void setPointerForControls(int32_t x, int32_t y, int16_t modifiers);

} // namespace tavik::screens
