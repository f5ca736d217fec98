#pragma once
// The game's three hooks into the application shell: VornInit while the application
// initialises, VornMain on the first tick of the view's timer, VornEnd at exit.
#include <cstdint>

// 1 on success; 0 ends the program before the window opens.
int VornInit();
// 0 when start-up went on; otherwise the engine's failed open step (1..11), which the
// shell reports from data\initerrs.txt.
int16_t VornMain();
// Always 1.
int VornEnd();
