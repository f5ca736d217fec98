#pragma once
// What every write to the screen shares: the screen's pixels (the display object), the view
// offset of the top pop-up, and the bracket around a write: the blit mutex, then the
// animated cursor's screen-write begin, and on the way out the cursor's end and the dirty
// mark for the next present. The cursor and the screen stack plug themselves in through
// the hooks when they exist; until then the bracket is the mutex and the dirty mark.
#include "platform/api/presenter.h"

#include <cstdint>

class xcDirectDraw;

struct xcScreenWriteHooks {
    // Around a write of the rectangle (x, y, w, h), inside the blit mutex.
    void (*writeBegin)(int32_t x, int32_t y, int32_t w, int32_t h) = nullptr;
    void (*writeEnd)() = nullptr;
    // Adds the view offset of the top screen or pop-up (the screen stack's xModifyForOffset).
    void (*modifyForOffset)(int32_t& x, int32_t& y) = nullptr;
};

void xSetScreenWriteHooks(const xcScreenWriteHooks& hooks);
const xcScreenWriteHooks& xGetScreenWriteHooks();

// The display the engine draws on (the shell's xDisplay), null when there is none or it
// did not open.
xcDirectDraw* xScreenDisplay();
// Adds the view offset (the screen origin is always 0, 0).
void xViewToScreen(int32_t& x, int32_t& y);

// The screen as a plain 8-bit surface for one write.
struct xcScreenSurface {
    uint8_t* pixels = nullptr;
    int32_t pitch = 0;
    int32_t width = 0;
    int32_t height = 0;
};

// One bracketed write of the rectangle (x, y, w, h) in absolute screen coordinates: holds
// the blit mutex and the cursor's bracket for its lifetime and marks the rectangle (cut to
// the screen) dirty at the end. `surface()` is empty when there is no screen.
class xcScreenWrite {
public:
    xcScreenWrite(int32_t x, int32_t y, int32_t w, int32_t h);
    ~xcScreenWrite();
    xcScreenWrite(const xcScreenWrite&) = delete;
    xcScreenWrite& operator=(const xcScreenWrite&) = delete;

    const xcScreenSurface& surface() const { return surface_; }
    bool ok() const { return surface_.pixels != nullptr; }

private:
    xcScreenSurface surface_;
    vorn::platform::Rect area_;
};
