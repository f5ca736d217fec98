#include "game/screens/vornHooks.h"

#include "engine/core/xDebug.h"
#include "engine/core/xDice.h"
#include "engine/xShell.h"
#include "engine/xcDirectDraw.h"
#include "engine/xcVorn.h"

int VornInit() {
    xDebugInit(nullptr, nullptr, xk_DEBUG_DELETEFILE);
    xDebugSetFileLog(0);
    xDebugSetLevel(0);
    xDebugPrintf(0, "Last Drevokar...\n\n\n");
    xDebugPrintf(0, "VornInit:\n");
    // The session layer and the network start dialog join here.
    xDebugPrintf(0, "VornInit:end\n");
    return 1;
}

int16_t VornMain() {
    xDebugPrintf(0, "VornMain:\n");
    if (xDisplay != nullptr) xDisplay->xFillAbs(0, 0, xScreenWidth, xScreenHeight, 0);
    if (xVorn == nullptr) return 1;
    const int16_t step = xVorn->xOpenDefault();
    if (step != 0) return step;
    xVorn->xSetTitle("Halvorn");
    // Pointers, options, the introduction, the palette and the loading screen join here.
    xRollDice(1, 1, 1);
    xDebugPrintf(0, "VornMain: nearly finished\n");
    return 0;
}

int VornEnd() {
    xDebugPrintf(0, "VornEnd:\n");
    // Telling a network partner and stopping CD music join here.
    return 1;
}
