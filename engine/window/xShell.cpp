/*
 * Defines the state the shell shares with the engine; xResetShellGlobals repeats each starting
 * value by hand, so a changed default must be edited in both places.
 */
#include "engine/window/xShell.h"

std::atomic<uint8_t> xAppActive{1};
xcDirectDraw* xDisplay = nullptr;
int32_t xMouseX = 0;
int32_t xMouseY = 0;
uint32_t xMouseFlags = 0;
uint32_t xLastClickTime = 0;
int16_t xScreenWidth = 640;
int16_t xScreenHeight = 480;
int16_t xScreenBits = 8;

void xResetShellGlobals() {
    xAppActive = 1;
    xDisplay = nullptr;
    xMouseX = 0;
    xMouseY = 0;
    xMouseFlags = 0;
    xLastClickTime = 0;
    xScreenWidth = 640;
    xScreenHeight = 480;
    xScreenBits = 8;
}
