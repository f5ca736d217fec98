#pragma once
// The game's three hooks into the application shell: VornInit while the application
// initialises, VornMain on the first tick of the view's timer, VornEnd at exit.
#include <cstdint>

// 1 on success; 0 ends the program before the window opens.
int VornInit();
// 0 when start-up went on (or stopped after reporting a pointer failure itself); otherwise the
// engine's failed open step (1..11), which the shell reports from data\initerrs.txt.
int16_t VornMain();
// Always 1.
int VornEnd();

namespace tavik::screens {

// The name VornMain gives the engine's resource file before it opens it.
inline constexpr const char* kResourceFileName = "DATA\\TAVIK.RES";
inline constexpr const char* kWindowTitle = "Halvorn";
inline constexpr const char* kPaletteFile = "TAVIK.PAL";

// Exit code of a run whose start-up stopped because the pointer pictures were missing.
inline constexpr int32_t kPointerFailureExitCode = 1;
inline constexpr const char* kPointerFailureCaption = "Message...";
inline constexpr const char* kPointerFailureText =
    "The mouse pointer pictures (bitmap 61 of DATA\\TAVIK.RES) could not be loaded. "
    "The game data may be incomplete; please reinstall the game.";

// When the first screen cannot be built from the resource file, start-up ends the same way.
inline constexpr const char* kFirstScreenFailureText =
    "The first screen of the game could not be built from DATA\\TAVIK.RES. "
    "The game data may be incomplete; please reinstall the game.";

// The developer start option: TAVIK_TEST_SCREEN=1 shows the element test screen instead of
// the loading screen.
bool testScreenRequested();
void openElementTestScreen();

} // namespace tavik::screens
