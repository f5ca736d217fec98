/*
 * Keeps 256 colours as 6-bit values, sends them to the display scaled to 8 bits, and translates
 * pixels through two 256-byte index tables. A change goes into colours_ first and then to the
 * presenter under xBlitMutex; xSmoothFade repeats this for every step and calls a replaceable wait
 * in between. The remap functions use the global xPalette: they pick a table, lock a bitmap or
 * open a screen write, and run remapRows. Without an attached display xSetEntries changes nothing,
 * while xLoad still stores its colours.
 */
#include "engine/display/xcPalette.h"

#include "engine/core/xDebug.h"
#include "engine/core/xErrors.h"
#include "engine/core/xcFile.h"
#include "engine/display/xDrawScreen.h"
#include "engine/display/xPalFormat.h"
#include "engine/display/xcBmapList.h"
#include "engine/display/xcDirectDraw.h"
#include "engine/window/xcVorn.h"
#include "platform/os/clock.h"

#include <cstring>
#include <mutex>
#include <vector>

xcPalette* xPalette = nullptr;

namespace {

// The twenty static colours of the old system palette (8-bit), entries 0..9 and 246..255.
constexpr uint8_t kSystemLow[10][3] = {{0, 0, 0},       {128, 0, 0},     {0, 128, 0},     {128, 128, 0},
                                       {0, 0, 128},     {128, 0, 128},   {0, 128, 128},   {192, 192, 192},
                                       {192, 220, 192}, {166, 202, 240}};
constexpr uint8_t kSystemHigh[10][3] = {{255, 251, 240}, {160, 160, 164}, {128, 128, 128}, {255, 0, 0},
                                        {0, 255, 0},     {255, 255, 0},   {0, 0, 255},     {255, 0, 255},
                                        {0, 255, 255},   {255, 255, 255}};

// Pixel index that the keyed copies skip.
constexpr int32_t kKey = 11;
// Entries above this are the system's own colours: fades leave them as they are.
constexpr int32_t kLastProgramEntry = 245;

// Runs at least one pump even for zero or negative ms, then sleeps in slices of at most 10 ms and
// pumps after each. If pumping took no time, 25 ms would be slept as 10, 10 and 5.
void defaultWait(int32_t ms) {
    vorn::os::Clock& clock = vorn::os::currentClock();
    const uint64_t end = clock.nowMs64() + static_cast<uint64_t>(ms < 0 ? 0 : ms);
    for (;;) {
        // Each pump presents, so a fade shows every step, also with no wait at all.
        if (xVorn != nullptr && xVorn->xGetPlatform() != nullptr) {
            xVorn->xPumpOnce(0);
        } else if (xcDirectDraw* display = xScreenDisplay()) {
            xPresentScreen(display->xPresenter());
        }
        const uint64_t now = clock.nowMs64();
        if (now >= end) return;
        clock.sleepMs(static_cast<uint32_t>(end - now < 10 ? end - now : 10));
    }
}

// Shared by all palettes and not null: xSetFadeWait turns null back into defaultWait, so the fade
// loop calls it unchecked.
xcPalette::WaitFn gWait = &defaultWait;

} // namespace

void xcPalette::xSetFadeWait(WaitFn wait) { gWait = wait != nullptr ? wait : &defaultWait; }

xcPalette::xcPalette() {
    std::memset(colours_, 0, sizeof colours_);
    for (int i = 0; i < 10; ++i)
        for (int c = 0; c < 3; ++c) {
            // Stored colours have 6 bits, so 8-bit values lose their two low bits: 192 becomes 48
            // and is shown as 192 again, but 255 becomes 63 and is shown as 252.
            colours_[i * 3 + c] = static_cast<uint8_t>(kSystemLow[i][c] >> 2);
            colours_[(246 + i) * 3 + c] = static_cast<uint8_t>(kSystemHigh[i][c] >> 2);
        }
    colours_[kKey * 3] = 63;
    colours_[kKey * 3 + 1] = 0;
    colours_[kKey * 3 + 2] = 63;
    // Until a file is loaded each table maps every pixel to a single entry, 10 or 15.
    std::memset(remap1_, 10, sizeof remap1_);
    std::memset(remap2_, 15, sizeof remap2_);
}

int16_t xcPalette::xAttach(xcDirectDraw* display) {
    if (display == nullptr || !display->xIsReady()) return xk_ERROR_PALETTE;
    display_ = display;
    send(0, 256);
    return xk_OK;
}

// Callers must pass a run inside 0..255, since neither colours_ nor the 256-entry buffer is
// range-checked here. The key entry goes out as full magenta, because its stored 63 would only
// reach 252.
void xcPalette::send(int32_t first, int32_t count) {
    if (display_ == nullptr || count <= 0) return;
    vorn::platform::PaletteColour out[256];
    for (int32_t i = 0; i < count; ++i) {
        const int32_t e = first + i;
        if (e == kKey) {
            out[i] = vorn::platform::PaletteColour{255, 0, 255};
        } else {
            out[i] = vorn::platform::PaletteColour{static_cast<uint8_t>(colours_[e * 3] << 2),
                                                   static_cast<uint8_t>(colours_[e * 3 + 1] << 2),
                                                   static_cast<uint8_t>(colours_[e * 3 + 2] << 2)};
        }
    }
    std::lock_guard<vorn::os::RecursiveMutex> lock(xBlitMutex);
    display_->xPresenter().setPalette(first, count, out);
}

void xcPalette::xSetEntries(int32_t first, int32_t count, const uint8_t* colours6) {
    if (display_ == nullptr || colours6 == nullptr || count <= 0) return;
    // Only the part of the run that names real entries is taken.
    int32_t begin = first < 0 ? 0 : first;
    int32_t end = first + count > 256 ? 256 : first + count;
    if (begin >= end) return;
    for (int32_t e = begin; e < end; ++e) {
        // The source index counts from the unclipped first, so a run that starts below zero keeps
        // its alignment. With first -2 and count 5, entries 0..2 take the third to fifth colours
        // of the input.
        const uint8_t* c = colours6 + static_cast<size_t>(e - first) * 3;
        for (int k = 0; k < 3; ++k) colours_[e * 3 + k] = c[k] > 63 ? 63 : c[k];
    }
    // The caller's colour for the key entry is overwritten, so the stored palette keeps magenta
    // there too.
    if (kKey >= begin && kKey < end) {
        colours_[kKey * 3] = 63;
        colours_[kKey * 3 + 1] = 0;
        colours_[kKey * 3 + 2] = 63;
    }
    send(begin, end - begin);
}

// Offset 30 is entry 10 times 3 bytes, and 236 entries reach up to 245. Going through xSetEntries
// also limits values to 63 and restores the key entry.
void xcPalette::xApply() {
    uint8_t copy[236 * 3];
    std::memcpy(copy, colours_ + 30, sizeof copy);
    xSetEntries(10, 236, copy);
}

void xcPalette::xSetBlack() {
    const uint8_t black[236 * 3] = {};
    xSetEntries(10, 236, black);
}

void xcPalette::xGetEntry(int32_t index, uint8_t* red, uint8_t* green, uint8_t* blue) const {
    if (index < 0 || index > 255) return;
    if (red != nullptr) *red = colours_[index * 3];
    if (green != nullptr) *green = colours_[index * 3 + 1];
    if (blue != nullptr) *blue = colours_[index * 3 + 2];
}

void xcPalette::xGetColours(uint8_t out[768]) const { std::memcpy(out, colours_, sizeof colours_); }

namespace {
// Reads a palette file whole; a file far larger than any palette is not one.
bool readPalFile(const char* fileName, int32_t prefixId, std::vector<uint8_t>& bytes) {
    if (fileName == nullptr) return false;
    xcFile file(fileName, xk_FILE_READ, prefixId);
    if (file.xOpen() != 1) return false;
    const uint32_t size = file.xSize();
    if (size > 65536) return false;
    bytes.resize(size);
    // An empty file counts as read; the callers have to reject it by its content or length.
    return size == 0 || file.xRead(bytes.data(), static_cast<int32_t>(size)) == static_cast<int32_t>(size);
}
} // namespace

// The file is read and decoded completely before any member changes, so a failed load leaves
// colours and tables as they were.
int16_t xcPalette::xLoad(const char* fileName, int32_t prefixId) {
    std::vector<uint8_t> bytes;
    if (!readPalFile(fileName, prefixId, bytes)) return xk_ERROR_PALFILE;
    xcPalFile pal;
    if (xDecodePal(bytes.data(), bytes.size(), pal) != xk_OK) return xk_ERROR_PALFILE;
    std::memcpy(remap1_, pal.remap1, sizeof remap1_);
    std::memcpy(remap2_, pal.remap2, sizeof remap2_);
    // Entries 0..9 and 246..255 of the file are the system's and stay as they are.
    std::memcpy(colours_ + 30, pal.colours + 30, 236 * 3);
    if (display_ != nullptr) {
        xApply();
    } else {
        // xApply does nothing without a display, so the key entry has to be restored here.
        colours_[kKey * 3] = 63;
        colours_[kKey * 3 + 1] = 0;
        colours_[kKey * 3 + 2] = 63;
    }
    return xk_OK;
}

// Works in 8-bit steps, four for each 6-bit level, so the display moves more finely than the
// stored colours. With direction <= 0 the number of steps is the largest difference among entries
// 0..245, even those outside first..last: 63 to 0 takes 252. The call blocks until the last step
// has been waited for.
void xcPalette::xSmoothFade(const uint8_t* target, int32_t delay, int32_t direction, int32_t first, int32_t last) {
    xDebugPrintf(5, "xSmoothFade: delay=%d, dir=%d range=%d-%d\n", static_cast<int>(delay), static_cast<int>(direction),
                 static_cast<int>(first), static_cast<int>(last));
    if (target == nullptr) return;
    if (first < 10) first = 10;
    if (last > 256) last = 256;
    if (first >= last) return;
    // Every value of entries 0..245 moves, green and blue of 245 included; the system's
    // entries above keep their colour in both directions.
    constexpr int32_t kMoving = (kLastProgramEntry + 1) * 3;
    int16_t work[768];
    int16_t goal[768];
    for (int32_t i = 0; i < 768; ++i) {
        goal[i] = static_cast<int16_t>((target[i] > 63 ? 63 : target[i]) * 4);
        // With direction > 0 every moving value starts 255 below its goal and so needs exactly 255
        // steps. A goal of 40 starts at -215, stays black while negative, and arrives together
        // with a goal of 252 that started at -3.
        if (i >= kMoving)
            work[i] = static_cast<int16_t>(colours_[i] * 4);
        else
            work[i] = direction <= 0 ? static_cast<int16_t>(colours_[i] * 4) : static_cast<int16_t>(goal[i] - 255);
    }
    // Odd delays round down to an even number: 5 waits 4 ms, and 1 waits 0.
    const int32_t waitMs = (delay / 2) * 2;
    bool moved = true;
    // The pass that finds nothing left to move still sends the palette and waits once before the
    // loop ends.
    while (moved) {
        moved = false;
        for (int32_t i = 0; i < kMoving; ++i) {
            if (work[i] < goal[i]) {
                ++work[i];
                moved = true;
            } else if (work[i] > goal[i]) {
                --work[i];
                moved = true;
            }
        }
        if (display_ != nullptr) {
            vorn::platform::PaletteColour out[256];
            for (int32_t e = first; e < last; ++e) {
                uint8_t c[3];
                for (int k = 0; k < 3; ++k) {
                    const int16_t v = work[e * 3 + k];
                    c[k] = static_cast<uint8_t>(v < 0 ? 0 : v);
                }
                if (e == kKey) {
                    colours_[e * 3] = 63;
                    colours_[e * 3 + 1] = 0;
                    colours_[e * 3 + 2] = 63;
                    out[e - first] = vorn::platform::PaletteColour{255, 0, 255};
                } else {
                    // The stored palette follows each step, so it holds the target colours for the
                    // shown range when the fade ends.
                    for (int k = 0; k < 3; ++k) colours_[e * 3 + k] = static_cast<uint8_t>(c[k] / 4);
                    out[e - first] = vorn::platform::PaletteColour{c[0], c[1], c[2]};
                }
            }
            // The lock ends with this block, before gWait, so the blit mutex is not held by the
            // fade during the wait.
            std::lock_guard<vorn::os::RecursiveMutex> lock(xBlitMutex);
            display_->xPresenter().setPalette(first, last - first, out);
        }
        gWait(waitMs);
    }
}

// The stored colours turn black as well, so fading back in needs a target from elsewhere, such as
// a copy taken with xGetColours beforehand.
void xcPalette::xFadeToBlack(int32_t delay) {
    const uint8_t black[768] = {};
    xSmoothFade(black, delay, -1, 0, 255);
}

void xcPalette::xFadeToGrey(int32_t delay, int32_t first, int32_t last) {
    uint8_t grey[768];
    for (int32_t e = 0; e < 256; ++e) {
        // Plain average of the three 6-bit parts: (60, 30, 0) gives 30.
        const uint8_t g = static_cast<uint8_t>((colours_[e * 3] + colours_[e * 3 + 1] + colours_[e * 3 + 2]) / 3);
        grey[e * 3] = grey[e * 3 + 1] = grey[e * 3 + 2] = g;
    }
    xSmoothFade(grey, delay, -1, first, last);
}

void xcPalette::xFadeToFile(const char* fileName, int32_t prefixId, int32_t delay, int32_t direction, int32_t first,
                            int32_t last) {
    std::vector<uint8_t> bytes;
    // The first 768 bytes serve directly as the target, without xDecodePal, and the remap tables
    // stay unchanged. A missing or shorter file skips the fade silently.
    if (!readPalFile(fileName, prefixId, bytes) || bytes.size() < 768) return;
    xSmoothFade(bytes.data(), delay, direction, first, last);
}

void xcPalette::xRotate(int32_t first, int32_t count) {
    if (count < 2 || first < 0 || first + count > 256) return;
    uint8_t saved[3];
    std::memcpy(saved, colours_ + first * 3, 3);
    // Source and destination overlap, hence memmove. With first 20 and count 3, entries 20, 21 and
    // 22 receive the old 21, 22 and 20.
    std::memmove(colours_ + first * 3, colours_ + (first + 1) * 3, static_cast<size_t>(count - 1) * 3);
    std::memcpy(colours_ + (first + count - 1) * 3, saved, 3);
    // Cycling sends the stored colours as they are, entry 11 included.
    if (display_ == nullptr) return;
    vorn::platform::PaletteColour out[256];
    for (int32_t i = 0; i < count; ++i) {
        const uint8_t* c = colours_ + (first + i) * 3;
        out[i] = vorn::platform::PaletteColour{static_cast<uint8_t>(c[0] << 2), static_cast<uint8_t>(c[1] << 2),
                                               static_cast<uint8_t>(c[2] << 2)};
    }
    std::lock_guard<vorn::os::RecursiveMutex> lock(xBlitMutex);
    display_->xPresenter().setPalette(first, count, out);
}

// Squared differences are weighted 3, 4 and 2 for red, green and blue, so being 10 off costs 300,
// 400 or 200. Only a strictly smaller distance replaces the best, so the lowest entry wins a tie.
// Entry 1 is returned when nothing qualifies, which includes every distance of 10000 or more.
uint8_t xcPalette::xNearestColour(int32_t red, int32_t green, int32_t blue, int32_t bias) const {
    if (red == 255 && green == 0 && blue == 255) return kKey;
    const int32_t brightness = 3 * red * red + 4 * green * green + 2 * blue * blue;
    int32_t best = 1;
    int32_t bestDistance = 10000;
    for (int32_t e = 1; e < 256; ++e) {
        const int32_t r = colours_[e * 3], g = colours_[e * 3 + 1], b = colours_[e * 3 + 2];
        const int32_t distance = 3 * (r - red) * (r - red) + 4 * (g - green) * (g - green) + 2 * (b - blue) * (b - blue);
        if (distance >= bestDistance) continue;
        const int32_t entryBrightness = 3 * r * r + 4 * g * g + 2 * b * b;
        // Gains of up to 100 are taken whatever the bias. With bias < 0 and a best distance of
        // 500, a candidate at 450 is accepted even if brighter, but one at 300 only if it is no
        // brighter than the requested colour.
        if (bestDistance - distance <= 100 || bias == 0 || (bias < 0 && entryBrightness <= brightness) ||
            (bias > 0 && entryBrightness >= brightness)) {
            best = e;
            bestDistance = distance;
        }
    }
    return static_cast<uint8_t>(best);
}

// ---- remapping ----

namespace {

void remapRows(const uint8_t* src, int32_t srcPitch, uint8_t* dst, int32_t dstPitch, int32_t w, int32_t h,
               const uint8_t* table, bool keyed) {
    for (int32_t y = 0; y < h; ++y) {
        const uint8_t* s = src + static_cast<size_t>(y) * static_cast<size_t>(srcPitch);
        uint8_t* d = dst + static_cast<size_t>(y) * static_cast<size_t>(dstPitch);
        for (int32_t x = 0; x < w; ++x) {
            // The key test looks at the source index before translation, so a skipped pixel leaves
            // the destination as it was. Each pixel is read before it is written, which lets
            // source and destination be the same buffer.
            if (keyed && s[x] == kKey) continue;
            d[x] = table[s[x]];
        }
    }
}

bool insideScreen(const xcScreenSurface& s, int32_t x, int32_t y, int32_t w, int32_t h) {
    // Subtracting w from the width avoids overflow in x + w. A rectangle that is partly outside is
    // refused, not clipped: at width 640, w 100 allows x up to 540.
    return w > 0 && h > 0 && x >= 0 && y >= 0 && x <= s.width - w && y <= s.height - h;
}

const uint8_t* table(int which) {
    if (xPalette == nullptr) return nullptr;
    return which == 2 ? xPalette->xRemapTable2() : xPalette->xRemapTable1();
}

void copyToScreen(int32_t srcId, int32_t sx, int32_t sy, int32_t w, int32_t h, int32_t dx, int32_t dy, int which,
                  bool keyed) {
    const uint8_t* t = table(which);
    xcBmap* src = xFindBmap(srcId);
    if (t == nullptr || src == nullptr) return;
    int32_t pitch = 0;
    const xcRect r{sx, sy, sx + w, sy + h};
    const uint8_t* s = src->xLock(&r, &pitch);
    if (s == nullptr) return;
    // The conversion comes before the write is opened, so both the write and the bounds check use
    // screen coordinates.
    xViewToScreen(dx, dy);
    {
        xcScreenWrite write(dx, dy, w, h);
        // A failed check must not return here, because the source is still locked; control falls
        // through to xUnlock after the screen write has ended.
        if (write.ok() && insideScreen(write.surface(), dx, dy, w, h)) {
            const xcScreenSurface& screen = write.surface();
            remapRows(s, pitch, screen.pixels + static_cast<size_t>(dy) * static_cast<size_t>(screen.pitch) + dx,
                      screen.pitch, w, h, t, keyed);
        }
    }
    src->xUnlock();
}

void copyBitmaps(int32_t srcId, int32_t sx, int32_t sy, int32_t w, int32_t h, int32_t dstId, int32_t dx, int32_t dy,
                 bool keyed) {
    const uint8_t* t = table(1);
    xcBmap* src = xFindBmap(srcId);
    xcBmap* dst = xFindBmap(dstId);
    if (t == nullptr || src == nullptr || dst == nullptr) return;
    int32_t srcPitch = 0, dstPitch = 0;
    const xcRect sr{sx, sy, sx + w, sy + h};
    const xcRect dr{dx, dy, dx + w, dy + h};
    const uint8_t* s = src->xLock(&sr, &srcPitch);
    if (s == nullptr) return;
    uint8_t* d = dst->xLock(&dr, &dstPitch);
    // Loading the destination may have unloaded the source (same exclusive group).
    if (d != nullptr && src->xIsLoaded()) remapRows(s, srcPitch, d, dstPitch, w, h, t, keyed);
    // When the destination lock failed, only the source is released.
    if (d != nullptr) dst->xUnlock();
    src->xUnlock();
}

} // namespace

void xRemapScreen(int32_t x, int32_t y, int32_t w, int32_t h) {
    const uint8_t* t = table(1);
    if (t == nullptr) return;
    xViewToScreen(x, y);
    xcScreenWrite write(x, y, w, h);
    // Opening the write before touching pixels matters doubly here, since the remap reads the
    // screen as well as writing it.
    if (!write.ok() || !insideScreen(write.surface(), x, y, w, h)) return;
    const xcScreenSurface& screen = write.surface();
    uint8_t* p = screen.pixels + static_cast<size_t>(y) * static_cast<size_t>(screen.pitch) + x;
    remapRows(p, screen.pitch, p, screen.pitch, w, h, t, false);
}

void xRemapRect(int32_t bitmapId, int32_t x, int32_t y, int32_t w, int32_t h) {
    // Id 0 stands for the screen, where x and y are view-relative; for other ids they count from
    // the bitmap's own corner.
    if (bitmapId == 0) {
        xRemapScreen(x, y, w, h);
        return;
    }
    const uint8_t* t = table(1);
    xcBmap* bitmap = xFindBmap(bitmapId);
    if (t == nullptr || bitmap == nullptr) return;
    int32_t pitch = 0;
    const xcRect r{x, y, x + w, y + h};
    uint8_t* p = bitmap->xLock(&r, &pitch);
    if (p == nullptr) return;
    remapRows(p, pitch, p, pitch, w, h, t, false);
    bitmap->xUnlock();
}

void xRemapCopy(int32_t srcId, int32_t sx, int32_t sy, int32_t w, int32_t h, int32_t dstId, int32_t dx, int32_t dy) {
    copyBitmaps(srcId, sx, sy, w, h, dstId, dx, dy, false);
}

void xRemapCopyKeyed(int32_t srcId, int32_t sx, int32_t sy, int32_t w, int32_t h, int32_t dstId, int32_t dx,
                     int32_t dy) {
    copyBitmaps(srcId, sx, sy, w, h, dstId, dx, dy, true);
}

void xRemapCopyToScreen(int32_t srcId, int32_t sx, int32_t sy, int32_t w, int32_t h, int32_t dx, int32_t dy) {
    copyToScreen(srcId, sx, sy, w, h, dx, dy, 1, false);
}

void xRemapCopyToScreenKeyed(int32_t srcId, int32_t sx, int32_t sy, int32_t w, int32_t h, int32_t dx, int32_t dy) {
    copyToScreen(srcId, sx, sy, w, h, dx, dy, 1, true);
}

void xRemapCopyToScreenKeyed2(int32_t srcId, int32_t sx, int32_t sy, int32_t w, int32_t h, int32_t dx, int32_t dy) {
    // The one copy that uses the second table.
    copyToScreen(srcId, sx, sy, w, h, dx, dy, 2, true);
}
