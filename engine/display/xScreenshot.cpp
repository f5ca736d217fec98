/*
 * Saves the screen by grabbing it into a temporary blank bitmap and writing that as a BMP. Numbers
 * are probed upwards from 0, so with 0000 and 0002 taken the answer is 1. A failed load or write
 * ends the search instead of trying the next number.
 */
#include "engine/core/xDebug.h"
#include "engine/core/xErrors.h"
#include "engine/core/xcFile.h"
#include "engine/display/xDrawScreen.h"
#include "engine/display/xcBmap.h"
#include "engine/display/xcDirectDraw.h"

#include <cstdio>

int32_t xSaveScreenshot() {
    xcDirectDraw* display = xScreenDisplay();
    if (display == nullptr) return -1;
    for (int32_t number = 0; number <= 9999; ++number) {
        char name[16];
        std::snprintf(name, sizeof name, "SCR_%04d.BMP", static_cast<int>(number));
        if (xFileExists(name)) continue;
        xcBmap shot;
        shot.xCreateBlank(display->xWidth(), display->xHeight());
        if (shot.xLoad(0) != xk_OK) return -1;
        shot.xGrabScrAbs(0, 0, display->xWidth(), display->xHeight(), 0, 0);
        if (!shot.xSaveBmp(name, nullptr)) {
            xDebugPrintf(5, "xSaveScreenshot: could not write %s\n", name);
            return -1;
        }
        return number;
    }
    return -1;
}
