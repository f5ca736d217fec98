#pragma once
// The engine's one 256-entry palette: 6-bit colours mirrored to the display, two colour
// remap tables from the *.PAL file, smooth fades, colour cycling and the nearest-colour
// search. Entries 10 to 245 belong to the program; entry 11 is magenta on the display
// whatever is stored for it, because it is the transparent colour of every keyed blit.
#include <cstdint>

class xcDirectDraw;

class xcPalette {
public:
    // Starts from the system palette (its twenty static colours, black elsewhere).
    xcPalette();
    xcPalette(const xcPalette&) = delete;
    xcPalette& operator=(const xcPalette&) = delete;

    // Sends the current colours to the display, entry 11 magenta. 0, or xk_ERROR_PALETTE
    // when there is no open display.
    int16_t xAttach(xcDirectDraw* display);
    bool xIsAttached() const { return display_ != nullptr; }

    // Stores and shows entries first .. first + count - 1 (6-bit red, green, blue each);
    // entries outside 0..255 are skipped. Nothing before the palette is attached.
    void xSetEntries(int32_t first, int32_t count, const uint8_t* colours6);
    void xApply();    // entries 10..245 from the stored colours
    void xSetBlack(); // entries 10..245 black
    void xGetEntry(int32_t index, uint8_t* red, uint8_t* green, uint8_t* blue) const;
    void xGetColours(uint8_t out[768]) const;

    // 0 or xk_ERROR_PALFILE (19).
    int16_t xLoad(const char* fileName, int32_t prefixId);

    // Moves every colour one step at a time towards `target` (768 6-bit values), showing
    // entries first .. last - 1 after each step and waiting `delay` ms (in 2 ms units)
    // between steps. Direction > 0 starts every entry 255 below its target so that all
    // arrive together.
    void xSmoothFade(const uint8_t* target, int32_t delay, int32_t direction, int32_t first, int32_t last);
    void xFadeToBlack(int32_t delay);
    void xFadeToGrey(int32_t delay, int32_t first, int32_t last);
    void xFadeToFile(const char* fileName, int32_t prefixId, int32_t delay, int32_t direction, int32_t first,
                     int32_t last);

    // Colour cycling: entries first .. first + count - 1 move down one place, the first
    // goes to the end.
    void xRotate(int32_t first, int32_t count);

    // The entry (1..255) nearest to a 6-bit colour; bias < 0 takes big improvements only
    // towards darker entries, bias > 0 only towards brighter ones. Magenta (255, 0, 255)
    // is the key colour 11.
    uint8_t xNearestColour(int32_t red, int32_t green, int32_t blue, int32_t bias) const;

    const uint8_t* xRemapTable1() const { return remap1_; }
    const uint8_t* xRemapTable2() const { return remap2_; }

    // The wait between fade steps (ms); the engine timer installs its own. The default
    // presents the screen and pumps the engine's messages until the clock has moved on.
    using WaitFn = void (*)(int32_t ms);
    static void xSetFadeWait(WaitFn wait);

private:
    void send(int32_t first, int32_t count);

    uint8_t colours_[768];
    uint8_t remap1_[256];
    uint8_t remap2_[256];
    xcDirectDraw* display_ = nullptr;
};

// The engine's one palette while the display objects hold it; null otherwise.
extern xcPalette* xPalette;

// Colour remapping through the palette's tables; rectangles are x, y, w, h. Screen
// coordinates are view-relative. A rectangle that does not lie inside its surface, or an
// unknown bitmap id, changes nothing.
void xRemapScreen(int32_t x, int32_t y, int32_t w, int32_t h);
void xRemapRect(int32_t bitmapId, int32_t x, int32_t y, int32_t w, int32_t h);
void xRemapCopy(int32_t srcId, int32_t sx, int32_t sy, int32_t w, int32_t h, int32_t dstId, int32_t dx, int32_t dy);
void xRemapCopyKeyed(int32_t srcId, int32_t sx, int32_t sy, int32_t w, int32_t h, int32_t dstId, int32_t dx,
                     int32_t dy);
void xRemapCopyToScreen(int32_t srcId, int32_t sx, int32_t sy, int32_t w, int32_t h, int32_t dx, int32_t dy);
void xRemapCopyToScreenKeyed(int32_t srcId, int32_t sx, int32_t sy, int32_t w, int32_t h, int32_t dx, int32_t dy);
void xRemapCopyToScreenKeyed2(int32_t srcId, int32_t sx, int32_t sy, int32_t w, int32_t h, int32_t dx, int32_t dy);
