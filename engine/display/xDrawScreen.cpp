/*
 * Lends the display's framebuffer to drawing code for the length of one bracketed write. The
 * constructor takes xBlitMutex before it calls a hook or reads the display, and the destructor
 * releases it last, so the hooks and the dirty mark run under the same lock as the pixel writes.
 */
#include "engine/display/xDrawScreen.h"

#include "engine/window/xShell.h"
#include "engine/display/xcDirectDraw.h"
#include "engine/window/xcVorn.h"

namespace {
xcScreenWriteHooks gHooks;
}

void xSetScreenWriteHooks(const xcScreenWriteHooks& hooks) { gHooks = hooks; }
const xcScreenWriteHooks& xGetScreenWriteHooks() { return gHooks; }

xcDirectDraw* xScreenDisplay() {
    xcDirectDraw* display = xDisplay;
    if (display == nullptr || !display->xIsReady() || display->xPixels() == nullptr) return nullptr;
    return display;
}

void xViewToScreen(int32_t& x, int32_t& y) {
    // The screen origin is always (0, 0) here: the window shows exactly the framebuffer.
    if (gHooks.modifyForOffset != nullptr) gHooks.modifyForOffset(x, y);
}

xcScreenWrite::xcScreenWrite(int32_t x, int32_t y, int32_t w, int32_t h) {
    xBlitMutex.lock();
    area_ = vorn::platform::Rect{x, y, x + w, y + h};
    if (gHooks.writeBegin != nullptr) gHooks.writeBegin(x, y, w, h);
    // Without a usable display the surface keeps null pixels; the destructor still has a lock to
    // release.
    if (xcDirectDraw* display = xScreenDisplay()) {
        surface_.pixels = display->xPixels();
        surface_.pitch = display->xPitch();
        surface_.width = display->xWidth();
        surface_.height = display->xHeight();
    }
}

xcScreenWrite::~xcScreenWrite() {
    if (xcDirectDraw* display = xScreenDisplay()) display->xPresenter().markDirty(area_);
    if (gHooks.writeEnd != nullptr) gHooks.writeEnd();
    xBlitMutex.unlock();
}
