/*
 * Keeps palette-index pictures in memory and copies them to the screen, to one another and to BMP
 * files. Drawing, grabbing, locking and saving first go through xLoad, which reads the file or
 * makes a zeroed surface and returns at once while the bitmap stays loaded; after xUnload the next
 * use loads it again. Screen blits end in screenBlit, bitmap blits in bitmapBlit. The raw row
 * copies rely on xContains, and on clipToScreen where the screen is involved, for their bounds.
 * width_ is both picture width and row pitch, so it must match surface_.
 */
#include "engine/display/xcBmap.h"

#include "engine/core/xDebug.h"
#include "engine/core/xErrors.h"
#include "engine/core/xcFile.h"
#include "engine/display/xBmpFormat.h"
#include "engine/display/xDrawScreen.h"
#include "engine/display/xcBmapList.h"
#include "engine/display/xcDirectDraw.h"
#include "engine/display/xcPalette.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

// The file sizes worth reading: the largest picture the decoders take, with room for headers.
constexpr uint32_t kMaxPictureFile = static_cast<uint32_t>(xk_IMAGE_MAX_SIDE) * xk_IMAGE_MAX_SIDE + (1u << 20);

// Folds ASCII letters only. The loop stops at the end of the shorter string, and the last
// comparison then tells "None" from "Nones".
bool equalsNoCase(const char* a, const char* b) {
    for (; *a != '\0' && *b != '\0'; ++a, ++b) {
        char ca = *a, cb = *b;
        if (ca >= 'a' && ca <= 'z') ca = static_cast<char>(ca - 32);
        if (cb >= 'a' && cb <= 'z') cb = static_cast<char>(cb - 32);
        if (ca != cb) return false;
    }
    return *a == *b;
}

// The part of the w x h rectangle at (x, y) that lies on the screen: max(x, 0) to
// min(x + w, width) and likewise down; false when nothing does. Far-away points are refused
// before the sums, so they cannot overflow.
bool clipToScreen(const xcDirectDraw& display, int32_t x, int32_t y, int32_t w, int32_t h, xcRect& out) {
    const int32_t screenW = display.xWidth();
    const int32_t screenH = display.xHeight();
    // x <= -w is x + w <= 0 written without the sum. With x = -10, w = 10 is refused, while w = 50
    // gives left 0 and right 40. Both callers turn away a w or h of zero or less beforehand.
    if (x >= screenW || y >= screenH || x <= -w || y <= -h) return false;
    out.left = x < 0 ? 0 : x;
    out.top = y < 0 ? 0 : y;
    out.right = x + w > screenW ? screenW : x + w;
    out.bottom = y + h > screenH ? screenH : y + h;
    return true;
}

// Reads a whole file in chunks of `chunk` bytes; 0, 20 when it cannot be opened, 21 when it
// is larger than any picture can be or a read fails.
int16_t readWhole(const std::string& name, int32_t prefixId, int32_t chunk, std::vector<uint8_t>& out) {
    xcFile file(name.c_str(), xk_FILE_READ, prefixId);
    if (file.xOpen() != 1) return xk_ERROR_FILENOTFOUND;
    const uint32_t size = file.xSize();
    // Checked before the resize, so an oversized file costs no allocation.
    if (size > kMaxPictureFile) return xk_ERROR_BMAPREAD;
    out.resize(size);
    uint32_t done = 0;
    while (done < size) {
        // A 40000-byte file with 16384-byte chunks is asked for as 16384, 16384 and 7232. A short
        // read only moves `done` less far and the loop asks again; a result of 0 or less ends it,
        // which keeps a file that stops early from looping forever.
        const int32_t want = static_cast<int32_t>(size - done < static_cast<uint32_t>(chunk) ? size - done : static_cast<uint32_t>(chunk));
        const int32_t got = file.xRead(out.data() + done, want);
        if (got <= 0) return xk_ERROR_BMAPREAD;
        done += static_cast<uint32_t>(got);
    }
    return xk_OK;
}

} // namespace

xcBmap::xcBmap() = default;

xcBmap::~xcBmap() { xUnload(); }

void xcBmap::xSetup(int32_t id, const char* name, int32_t prefixId, int32_t colourKey, int32_t width, int32_t height,
                    int32_t group) {
    id_ = id;
    // With all 32 bytes cleared and at most 31 copied, the name stays terminated even when it is
    // cut.
    std::memset(name_, 0, sizeof name_);
    if (name != nullptr) {
        std::strncpy(name_, name, kNameSize - 1);
        if (std::strlen(name) >= kNameSize) {
            xDebugPrintf(5, "xcBmap::xSetup: bitmap name cut to 31 characters: %s\n", name_);
        }
    }
    prefixId_ = prefixId;
    colourKeyFlag_ = colourKey;
    // The size matters for a blank bitmap, which xLoad allocates from it; one read from a file
    // takes the picture's size instead.
    if (width > 0) width_ = width;
    if (height > 0) height_ = height;
    group_ = group;
}

// Decides both how xLoad gets its pixels and whether xUnload keeps the size.
bool xcBmap::xIsBlank() const { return name_[0] == '\0' || equalsNoCase(name_, "None"); }

bool xcBmap::xContains(int32_t x, int32_t y, int32_t w, int32_t h) const {
    if (surface_.empty() || w <= 0 || h <= 0 || x < 0 || y < 0) return false;
    // Subtracting w from the width avoids an overflowing x + w. In a surface 100 wide, w = 30
    // allows x up to 70; a w above 100 makes the bound negative, which no accepted x can meet.
    return x <= width_ - w && y <= height_ - h;
}

int16_t xcBmap::createSurface(int32_t width, int32_t height) {
    if (width <= 0 || height <= 0 || width > xk_IMAGE_MAX_SIDE || height > xk_IMAGE_MAX_SIDE) return xk_ERROR_SURFACE;
    try {
        // Each pixel starts as index 0. The size fields change only after the allocation has
        // succeeded, so a failure leaves the old size in place.
        surface_.assign(static_cast<size_t>(width) * static_cast<size_t>(height), 0);
    } catch (const std::bad_alloc&) {
        return xk_ERROR_NOMEMORY;
    }
    width_ = width;
    height_ = height;
    return xk_OK;
}

int16_t xcBmap::loadFile() {
    std::vector<uint8_t> bytes;
    xcIndexedImage image;
    int16_t result = readWhole(std::string(name_) + ".BMP", prefixId_, 16384, bytes);
    if (result == xk_OK) {
        // The PCX is tried only when the BMP cannot be opened. A BMP that opens but does not read
        // or decode ends the load with its own error.
        result = xDecodeBmp(bytes.data(), bytes.size(), image);
    } else if (result == xk_ERROR_FILENOTFOUND) {
        result = readWhole(std::string(name_) + ".PCX", prefixId_, 4096, bytes);
        if (result == xk_OK) result = xDecodePcx(bytes.data(), bytes.size(), image);
    }
    if (result != xk_OK) return result;
    // Used here for its size checks and to set width_ and height_; the zeroed buffer it makes is
    // then replaced by the decoded pixels, which must therefore be packed in rows of exactly
    // image.width bytes.
    result = createSurface(image.width, image.height);
    if (result != xk_OK) return result;
    surface_ = std::move(image.pixels);
    return xk_OK;
}

int16_t xcBmap::xLoad(int32_t) {
    if (loaded_ != 0) return xk_OK;
    // Bitmaps sharing a non-zero group take turns in memory. The loaded partner goes before this
    // one is read, so it stays unloaded even if this load fails.
    if (group_ != 0 && xBmapList != nullptr) {
        if (xcBmap* other = xBmapList->xFindLoadedInGroup(group_); other != nullptr && other != this) other->xUnload();
    }
    const int16_t result = xIsBlank() ? createSurface(width_, height_) : loadFile();
    if (result != xk_OK) {
        // loaded_ is still 0 here, so the next call that needs the pixels tries the load again.
        surface_.clear();
        surface_.shrink_to_fit();
        xDebugPrintf(5, "xcBmap::xLoad: bitmap %d failed with %d\n", static_cast<int>(id_), static_cast<int>(result));
        return result;
    }
    loaded_ = 1;
    // Has to follow the load, because xSetColourKey refuses a bitmap without a surface.
    if (colourKeyFlag_ != 0) xSetColourKey(kColourKey);
    return xk_OK;
}

void xcBmap::xUnload() {
    if (loaded_ == 0) return;
    // A file brings its size back on the next load, but a blank bitmap has no other source for it
    // and must keep it.
    if (!xIsBlank()) {
        width_ = 0;
        height_ = 0;
    }
    surface_.clear();
    // clear() alone would keep the memory reserved.
    surface_.shrink_to_fit();
    keyIndex_ = -1;
    // Locks do not hold the surface: pointers handed out by xLock end with it, and the count
    // starts afresh.
    lockCount_ = 0;
    loaded_ = 0;
}

// Changes made in memory are lost: a blank bitmap returns filled with 0, and a key set by hand
// gives way to kColourKey or to none, as the flag says.
bool xcBmap::xReload() {
    xUnload();
    return xLoad(0) == xk_OK;
}

int16_t xcBmap::xSetColourKey(int32_t index) {
    if (surface_.empty() || index < 0 || index > 255) return xk_ERROR_DDRAW;
    keyIndex_ = index;
    return xk_OK;
}

void xcBmap::xBlitScr(int32_t sx, int32_t sy, int32_t w, int32_t h, int32_t dx, int32_t dy) {
    xViewToScreen(dx, dy);
    xBlitScrAbs(sx, sy, w, h, dx, dy);
}

void xcBmap::xTransScr(int32_t sx, int32_t sy, int32_t w, int32_t h, int32_t dx, int32_t dy) {
    xViewToScreen(dx, dy);
    xTransScrAbs(sx, sy, w, h, dx, dy);
}

void xcBmap::xDrawScr(int32_t sx, int32_t sy, int32_t w, int32_t h, int32_t dx, int32_t dy, bool keyed) {
    if (keyed)
        xTransScr(sx, sy, w, h, dx, dy);
    else
        xBlitScr(sx, sy, w, h, dx, dy);
}

void xcBmap::xBlitScrAbs(int32_t sx, int32_t sy, int32_t w, int32_t h, int32_t dx, int32_t dy) {
    screenBlit(sx, sy, w, h, dx, dy, false, "xBlitScrAbs");
}

void xcBmap::xTransScrAbs(int32_t sx, int32_t sy, int32_t w, int32_t h, int32_t dx, int32_t dy) {
    screenBlit(sx, sy, w, h, dx, dy, true, "xTransScrAbs");
}

void xcBmap::screenBlit(int32_t sx, int32_t sy, int32_t w, int32_t h, int32_t dx, int32_t dy, bool keyed,
                        const char* who) {
    // Loading comes first because a negative w or h is replaced by a size that may be known only
    // afterwards.
    if (xLoad(0) != xk_OK) return;
    if (w < 0) w = width_;
    if (h < 0) h = height_;
    // The uncut source rectangle must fit, so whatever part remains after the screen cut fits too.
    if (!xContains(sx, sy, w, h)) {
        xDebugPrintf(9, "%s: source rectangle outside the bitmap\n", who);
        return;
    }
    xcDirectDraw* display = xScreenDisplay();
    if (display == nullptr) return;
    xcRect cut;
    if (!clipToScreen(*display, dx, dy, w, h, cut)) {
        xDebugPrintf(9, "%s: completely offscreen\n", who);
        return;
    }
    // The source moves by what was cut on the left or top.
    const int32_t left = cut.left, top = cut.top;
    const int32_t cw = cut.right - left, ch = cut.bottom - top;
    // With sx = 20, w = 50 and dx = -5, the cut gives left 0 and width 45, and reading starts at
    // source column 25.
    const int32_t srcX = sx + (left - dx);
    const int32_t srcY = sy + (top - dy);

    // Only the visible part is passed on, so the hooks and the dirty mark cover no more than is
    // drawn.
    xcScreenWrite write(left, top, cw, ch);
    if (!write.ok()) return;
    const xcScreenSurface& screen = write.surface();
    // A keyed blit of a bitmap without a key also gets -1 and becomes a plain copy.
    const int32_t key = keyed ? keyIndex_ : -1;
    for (int32_t row = 0; row < ch; ++row) {
        const uint8_t* src = surface_.data() + static_cast<size_t>(srcY + row) * static_cast<size_t>(width_) +
                             static_cast<size_t>(srcX);
        uint8_t* dst = screen.pixels + static_cast<size_t>(top + row) * static_cast<size_t>(screen.pitch) +
                       static_cast<size_t>(left);
        if (key < 0) {
            std::memcpy(dst, src, static_cast<size_t>(cw));
        } else {
            const uint8_t k = static_cast<uint8_t>(key);
            for (int32_t x = 0; x < cw; ++x)
                if (src[x] != k) dst[x] = src[x];
        }
    }
    xDebugPrintf(10, "%s: Success\n", who);
}

int16_t xcBmap::xBlit(int32_t sx, int32_t sy, int32_t w, int32_t h, xcBmap& target, int32_t dx, int32_t dy) {
    return bitmapBlit(sx, sy, w, h, target, dx, dy, false);
}

int16_t xcBmap::xTransBlit(int32_t sx, int32_t sy, int32_t w, int32_t h, xcBmap& target, int32_t dx, int32_t dy) {
    return bitmapBlit(sx, sy, w, h, target, dx, dy, true);
}

int16_t xcBmap::bitmapBlit(int32_t sx, int32_t sy, int32_t w, int32_t h, xcBmap& target, int32_t dx, int32_t dy,
                           bool keyed) {
    // This load can unload a target of the same group, so the target is checked after it, not
    // before.
    const int16_t loaded = xLoad(0);
    if (loaded != xk_OK) return loaded;
    // A target without a surface has nowhere to take the pixels; loading it here would
    // silently replace a group partner the caller may still be drawing from.
    if (!target.xIsLoaded()) {
        xDebugPrintf(9, "xcBmap::xBlit: target bitmap %d is not loaded\n", static_cast<int>(target.xGetId()));
        return xk_ERROR_SURFACE;
    }
    // Nothing is cut between bitmaps, and a negative w or h is no shorthand here: xContains
    // refuses it.
    if (!xContains(sx, sy, w, h) || !target.xContains(dx, dy, w, h)) {
        xDebugText(9, "xcBmap::xBlit: rectangle outside a surface\n");
        return xk_ERROR_DDRAW;
    }
    const int32_t key = keyed ? keyIndex_ : -1;
    for (int32_t row = 0; row < h; ++row) {
        const uint8_t* src = surface_.data() + static_cast<size_t>(sy + row) * static_cast<size_t>(width_) +
                             static_cast<size_t>(sx);
        uint8_t* dst = target.surface_.data() + static_cast<size_t>(dy + row) * static_cast<size_t>(target.width_) +
                       static_cast<size_t>(dx);
        if (key < 0) {
            // The target may be this same bitmap, where source and destination can overlap within
            // a row.
            std::memmove(dst, src, static_cast<size_t>(w));
        } else {
            for (int32_t x = 0; x < w; ++x)
                if (src[x] != static_cast<uint8_t>(key)) dst[x] = src[x];
        }
    }
    return xk_OK;
}

void xcBmap::xGrabScr(int32_t sx, int32_t sy, int32_t w, int32_t h, int32_t dx, int32_t dy) {
    xViewToScreen(sx, sy);
    xGrabScrAbs(sx, sy, w, h, dx, dy);
}

void xcBmap::xGrabScrAbs(int32_t sx, int32_t sy, int32_t w, int32_t h, int32_t dx, int32_t dy) {
    if (xLoad(0) != xk_OK) return;
    xcDirectDraw* display = xScreenDisplay();
    if (display == nullptr || w <= 0 || h <= 0) return;
    xcRect cut;
    if (!clipToScreen(*display, sx, sy, w, h, cut)) {
        xDebugText(9, "xGrabScrAbs: completely offscreen\n");
        return;
    }
    const int32_t left = cut.left, top = cut.top;
    const int32_t cw = cut.right - left, ch = cut.bottom - top;
    // The destination shifts by what was cut: sx = -10, w = 50 and dx = 0 copy 40 columns to
    // column 10 onwards. The fit is tested after the cut, so a grab larger than the bitmap can
    // still succeed if its visible part fits.
    dx += left - sx;
    dy += top - sy;
    if (!xContains(dx, dy, cw, ch)) {
        xDebugText(9, "xGrabScrAbs: destination outside the bitmap\n");
        return;
    }
    // The screen is only read, but the bracket supplies the mutex and the begin hook before the
    // copy; the rectangle is marked dirty all the same.
    xcScreenWrite write(left, top, cw, ch);
    if (!write.ok()) return;
    const xcScreenSurface& screen = write.surface();
    for (int32_t row = 0; row < ch; ++row)
        std::memcpy(surface_.data() + static_cast<size_t>(dy + row) * static_cast<size_t>(width_) + static_cast<size_t>(dx),
                    screen.pixels + static_cast<size_t>(top + row) * static_cast<size_t>(screen.pitch) +
                        static_cast<size_t>(left),
                    static_cast<size_t>(cw));
}

uint8_t* xcBmap::xLock(const xcRect* rect, int32_t* pitch) {
    if (xLoad(0) != xk_OK) return nullptr;
    const xcRect r = rect != nullptr ? *rect : xcRect{0, 0, width_, height_};
    if (!xContains(r.left, r.top, r.right - r.left, r.bottom - r.top)) {
        xDebugText(9, "xcBmap::xLock: rectangle outside the surface\n");
        return nullptr;
    }
    // Counts successful locks only, so a null answer needs no xUnlock.
    ++lockCount_;
    if (pitch != nullptr) *pitch = width_;
    return surface_.data() + static_cast<size_t>(r.top) * static_cast<size_t>(width_) + static_cast<size_t>(r.left);
}

void xcBmap::xUnlock() {
    // A surplus unlock is ignored and the count cannot go negative.
    if (lockCount_ > 0) --lockCount_;
}

int16_t xcBmap::xScroll(int32_t direction, int32_t n, uint8_t fill) {
    if (xLock(nullptr, nullptr) == nullptr) return xk_ERROR_SURFACE;
    // An unknown direction or a distance below 1 moves nothing and still counts as success.
    if (direction < 0 || direction > 7 || n <= 0) {
        xUnlock();
        return xk_OK;
    }
    const size_t w = static_cast<size_t>(width_);
    // Capping the distance at the size turns a larger scroll into a plain fill: the move is
    // skipped and the whole surface gets `fill`.
    const int32_t rows = n < height_ ? n : height_;
    const int32_t cols = n < width_ ? n : width_;
    uint8_t* base = surface_.data();
    auto row = [&](int32_t y) { return base + static_cast<size_t>(y) * w; };
    auto up = [&] {
        // Source and destination overlap, hence memmove. With height 100 and n = 30, rows 30 to 99
        // move to 0 to 69 and rows 70 to 99 are filled.
        if (rows < height_) std::memmove(row(0), row(rows), static_cast<size_t>(height_ - rows) * w);
        std::memset(row(height_ - rows), fill, static_cast<size_t>(rows) * w);
    };
    auto down = [&] {
        if (rows < height_) std::memmove(row(rows), row(0), static_cast<size_t>(height_ - rows) * w);
        std::memset(row(0), fill, static_cast<size_t>(rows) * w);
    };
    auto right = [&] {
        // Sideways moves go row by row, so pixels pushed over an edge do not turn up in the
        // neighbouring row.
        for (int32_t y = 0; y < height_; ++y) {
            if (cols < width_) std::memmove(row(y) + cols, row(y), w - static_cast<size_t>(cols));
            std::memset(row(y), fill, static_cast<size_t>(cols));
        }
    };
    auto left = [&] {
        for (int32_t y = 0; y < height_; ++y) {
            if (cols < width_) std::memmove(row(y), row(y) + cols, w - static_cast<size_t>(cols));
            std::memset(row(y) + (width_ - cols), fill, static_cast<size_t>(cols));
        }
    };
    switch (direction) {
    case 0: up(); break;
    // A diagonal is two straight scrolls of n pixels each, and their filled strips together form
    // an L along two edges.
    case 1: up(); right(); break;
    case 2: right(); break;
    case 3: down(); right(); break;
    case 4: down(); break;
    case 5: down(); left(); break;
    case 6: left(); break;
    case 7: up(); left(); break;
    default: break;
    }
    xUnlock();
    return xk_OK;
}

bool xcBmap::xSaveBmp(const char* fileName, const xcRect* inclusive) {
    if (fileName == nullptr || xLoad(0) != xk_OK) return false;
    xcRect r{0, 0, width_, height_};
    // Turns the inclusive corner into the exclusive one used elsewhere: 0 to 639 becomes a right
    // edge of 640.
    if (inclusive != nullptr) r = xcRect{inclusive->left, inclusive->top, inclusive->right + 1, inclusive->bottom + 1};
    if (!xContains(r.left, r.top, r.right - r.left, r.bottom - r.top)) return false;
    // Stays all zero when there is no palette object, so the picture is saved with every colour
    // black.
    uint8_t palette[768] = {};
    if (xPalette != nullptr) xPalette->xGetColours(palette);
    // Passing width_ as the pitch lets the encoder step through a part of the surface. Encoding
    // comes before the file is created, so a refused rectangle leaves no file behind.
    const std::vector<uint8_t> bytes =
        xEncodeBmp(r.right - r.left, r.bottom - r.top,
                   surface_.data() + static_cast<size_t>(r.top) * static_cast<size_t>(width_) + static_cast<size_t>(r.left),
                   width_, palette);
    xcFile file(fileName, xk_FILE_CREATE, 0);
    if (file.xOpen() != 1) return false;
    const bool ok = file.xWrite(bytes.data(), static_cast<int32_t>(bytes.size())) == static_cast<int32_t>(bytes.size());
    file.xClose();
    return ok;
}
