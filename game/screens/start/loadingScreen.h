#pragma once
// The loading screen (base screen 3): loads the bitmaps the game needs while fifteen
// progress pictures build up, falls back to reduced map graphics when a detailed tile sheet
// cannot be loaded, and opens the start screen at its end.
#include <cstdint>

extern int16_t loadingFirstEvent; // 1 until the sequence has run once
extern int16_t loadingFailed;     // set by any failed bitmap load
extern int16_t loadingSkipWaits;  // set once the player clicked or pressed a key
extern int16_t loadingStep;       // progress pictures shown so far, 0-15

namespace tavik::screens {

inline constexpr int32_t kProgressPictures = 15;
// The exit code of a run that ended on "Memory Problem": the start failed.
inline constexpr int32_t kLoadingFailureExitCode = 1;
inline constexpr int32_t kProgressX = 200;
inline constexpr int32_t kProgressY = 143;
inline constexpr int32_t kProgressWidth = 240;
inline constexpr int32_t kProgressHeight = 193;

struct ProgressPicture {
    int32_t sheet; // bitmap 48 + sheet
    int32_t x;
    int32_t y;
};
extern const ProgressPicture kProgressSequence[kProgressPictures];

// The map detail the sequence ended with: 1 detailed tile sheets, 0 reduced; -1 before.
int16_t loadedMapDetail();

// Back to the program-start state (for tests).
void resetLoadingScreen();

} // namespace tavik::screens

// Opens base screen 3 with the loading callbacks and draws it.
void openLoadingScreen();
