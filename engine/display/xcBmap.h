#pragma once
// A bitmap record: an off-screen 8-bit surface loaded lazily from NAME.BMP or NAME.PCX (or
// blank), with the blits that put it on the screen or into another bitmap. Surfaces live in
// memory, so nothing is ever "lost"; what remains of the old recovery is that a bitmap
// comes back from its file whenever it is loaded again.
//
// Every rectangle is checked against the surfaces it touches: screen blits are cut to the
// screen, and whatever would read or write outside a surface is refused and logged.
#include "platform/api/presenter.h"

#include <cstdint>
#include <vector>

using xcRect = vorn::platform::Rect; // right and bottom exclusive

class xcBmap {
public:
    static constexpr size_t kNameSize = 32; // including the terminating zero
    static constexpr int32_t kColourKey = 11;

    xcBmap();
    ~xcBmap();
    xcBmap(const xcBmap&) = delete;
    xcBmap& operator=(const xcBmap&) = delete;

    // Stores the description (width and height only when > 0); does not load. A name longer
    // than 31 characters is cut, so it can only ever name a file the record can hold.
    void xSetup(int32_t id, const char* name, int32_t prefixId, int32_t colourKey, int32_t width, int32_t height,
                int32_t group);
    void xCreateBlank(int32_t width, int32_t height) { xSetup(0, "None", 0, 0, width, height, 0); }

    // 0 or xk_ERROR_FILENOTFOUND, xk_ERROR_BMAPREAD, xk_ERROR_SURFACE, xk_ERROR_NOMEMORY.
    int16_t xLoad(int32_t flags = 0);
    void xUnload();
    bool xReload();

    // Screen blits; view-relative (xBlitScr, xTransScr) or absolute. w or h < 0: the
    // bitmap's width or height. The Trans forms leave screen pixels under colour-key
    // pixels alone.
    void xBlitScr(int32_t sx, int32_t sy, int32_t w, int32_t h, int32_t dx, int32_t dy);
    void xTransScr(int32_t sx, int32_t sy, int32_t w, int32_t h, int32_t dx, int32_t dy);
    void xBlitScrAbs(int32_t sx, int32_t sy, int32_t w, int32_t h, int32_t dx, int32_t dy);
    void xTransScrAbs(int32_t sx, int32_t sy, int32_t w, int32_t h, int32_t dx, int32_t dy);
    // xTransScr when `keyed`, else xBlitScr.
    void xDrawScr(int32_t sx, int32_t sy, int32_t w, int32_t h, int32_t dx, int32_t dy, bool keyed);

    // Into another bitmap, loading this one first. 0; xk_ERROR_SURFACE when the target is
    // not loaded; xk_ERROR_DDRAW when a rectangle does not lie inside its surface.
    int16_t xBlit(int32_t sx, int32_t sy, int32_t w, int32_t h, xcBmap& target, int32_t dx, int32_t dy);
    int16_t xTransBlit(int32_t sx, int32_t sy, int32_t w, int32_t h, xcBmap& target, int32_t dx, int32_t dy);

    // Copies a screen rectangle into this bitmap at (dx, dy). The screen side is cut to the
    // screen (a negative x or y moves the destination along); the bitmap side must fit.
    void xGrabScr(int32_t sx, int32_t sy, int32_t w, int32_t h, int32_t dx, int32_t dy);
    void xGrabScrAbs(int32_t sx, int32_t sy, int32_t w, int32_t h, int32_t dx, int32_t dy);

    // The first pixel of the rectangle (null: the whole surface) and the row pitch; null when
    // the bitmap cannot be loaded or the rectangle is empty or not inside the surface.
    uint8_t* xLock(const xcRect* rect, int32_t* pitch);
    void xUnlock();
    bool xIsLocked() const { return lockCount_ > 0; }

    // Moves the contents n pixels in direction 0..7 (clockwise from up) and fills what was
    // uncovered. 0, or xk_ERROR_SURFACE when the bitmap cannot be loaded.
    int16_t xScroll(int32_t direction, int32_t n, uint8_t fill);

    // Writes the bitmap, or the inclusive rectangle of it, as an 8-bit BMP (no path prefix).
    bool xSaveBmp(const char* fileName, const xcRect* inclusive);

    // 0, or xk_ERROR_DDRAW when there is no surface to set it on.
    int16_t xSetColourKey(int32_t index);

    int32_t xGetId() const { return id_; }
    bool xIsLoaded() const { return loaded_ != 0; }
    const char* xGetName() const { return name_; }
    int32_t xGetPrefixId() const { return prefixId_; }
    int32_t xGetWidth() const { return width_; }
    int32_t xGetHeight() const { return height_; }
    int32_t xGetGroup() const { return group_; }
    bool xHasColourKeyFlag() const { return colourKeyFlag_ != 0; }
    // The surface's source colour key, -1 when none is set.
    int32_t xGetColourKey() const { return keyIndex_; }
    bool xIsBlank() const;

    // The surface itself, for the engine's own drawing code (primitives, text, remap): rows
    // of xGetWidth() bytes. Null when not loaded.
    uint8_t* xSurface() { return surface_.empty() ? nullptr : surface_.data(); }
    int32_t xSurfacePitch() const { return width_; }
    // Whether (x, y, w, h) is a non-empty rectangle inside the loaded surface.
    bool xContains(int32_t x, int32_t y, int32_t w, int32_t h) const;

private:
    int16_t createSurface(int32_t width, int32_t height);
    int16_t loadFile();
    void screenBlit(int32_t sx, int32_t sy, int32_t w, int32_t h, int32_t dx, int32_t dy, bool keyed, const char* who);
    int16_t bitmapBlit(int32_t sx, int32_t sy, int32_t w, int32_t h, xcBmap& target, int32_t dx, int32_t dy, bool keyed);

    int32_t id_ = 0;
    int32_t loaded_ = 0;
    int32_t colourKeyFlag_ = 0;
    char name_[kNameSize] = {};
    int32_t prefixId_ = 0;
    int32_t width_ = 0;
    int32_t height_ = 0;
    std::vector<uint8_t> surface_;
    int32_t group_ = 0;
    int32_t keyIndex_ = -1;
    int32_t lockCount_ = 0;
};

// Writes the whole screen to the first free SCR_0000.BMP .. SCR_9999.BMP; answers the
// number used, or -1 when none was written.
int32_t xSaveScreenshot();
