#pragma once
// The 8-bit screen the engine draws on, and the window that shows it. The engine owns
// the picture as palette indices; a back-end turns it into something visible (or keeps
// it in memory for tests). Every write goes to `pixels()`; `markDirty` tells the
// back-end what to convert at the next `present`.
#include <cstdint>
#include <string>
#include <vector>

namespace vorn::platform {

struct PaletteColour {
    uint8_t red = 0;
    uint8_t green = 0;
    uint8_t blue = 0;
};

struct Rect {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;  // exclusive
    int32_t bottom = 0; // exclusive
    bool empty() const { return right <= left || bottom <= top; }
};

// An icon as 32-bit ARGB pixels, row by row.
struct IconImage {
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint32_t> argb;
};

class Presenter {
public:
    virtual ~Presenter() = default;

    // Opens the window (or the in-memory screen) with a logical size of width x height at
    // 8 bits per pixel. Answers false, with `lastError` set, when that is not possible.
    virtual bool open(int32_t width, int32_t height) = 0;
    virtual bool isOpen() const = 0;
    virtual std::string lastError() const = 0;

    virtual int32_t width() const = 0;
    virtual int32_t height() const = 0;
    // Bytes from one row to the next.
    virtual int32_t pitch() const = 0;
    // The palette indices of the whole screen, `pitch() * height()` bytes.
    virtual uint8_t* pixels() = 0;

    // Sets `count` entries from `first` on; entries beyond 255 are ignored.
    virtual void setPalette(int32_t first, int32_t count, const PaletteColour* colours) = 0;
    virtual PaletteColour paletteEntry(int32_t index) const = 0;

    // The rectangle changed; it is shown by the next `present`. Out-of-range parts are cut.
    virtual void markDirty(const Rect& area) = 0;
    // Makes what was written visible. Cheap when nothing changed.
    virtual void present() = 0;

    virtual void setTitle(const std::string& title) = 0;
    virtual void setIcon(const IconImage& icon, bool big) = 0;
    virtual void minimise() = 0;
    // Shows or hides the desktop's own mouse pointer over the window; shown at start. The
    // engine hides it for good once it draws a pointer of its own.
    virtual void showSystemPointer(bool shown) = 0;
};

// Cuts `area` to the screen; shared by the back-ends so that both treat hostile
// rectangles alike.
inline Rect clipToScreen(const Rect& area, int32_t width, int32_t height) {
    Rect r = area;
    if (r.left < 0) r.left = 0;
    if (r.top < 0) r.top = 0;
    if (r.right > width) r.right = width;
    if (r.bottom > height) r.bottom = height;
    if (r.empty()) return Rect{};
    return r;
}

// Smallest rectangle holding both; an empty one adds nothing.
inline Rect unite(const Rect& a, const Rect& b) {
    if (a.empty()) return b;
    if (b.empty()) return a;
    return Rect{a.left < b.left ? a.left : b.left, a.top < b.top ? a.top : b.top,
                a.right > b.right ? a.right : b.right, a.bottom > b.bottom ? a.bottom : b.bottom};
}

} // namespace vorn::platform
