#pragma once
// The flat calls through which the game reaches the engine's objects by plain ids: elements
// of the topmost screen (controls, entry fields, labels, text pages, lists, scroll bars),
// text in the current style, bitmaps of the bitmap list and pop-up placement. Every call
// finds its object first; an unknown id does nothing and answers 0, null or an empty text.
// The session's flat calls (xNetPostMsg and the rest) live with the session layer
// (engine/core/xcNet.h), the screenshot with the bitmaps (engine/display/xcBmap.h).
#include <cstddef>
#include <cstdint>

// Elements of the topmost screen.
void xControlMarkDirty(int32_t id);
// -1 not drawn, 0 normal, 1 pressed, 2 disabled, 3 highlighted; 0 and 1 post events 22, 23.
void xControlSetState(int32_t id, int32_t state);
// Modes of xControlAt.
enum : int32_t { xk_CONTROLAT_ANY = 0, xk_CONTROLAT_ACTIVE = 1, xk_CONTROLAT_ENABLED = 2 };
// The first shown interactive element (types 1 to 6 and 21) holding the view-relative point:
// mode 0 in any state, 1 only normal or highlighted, 2 any but disabled. Its id, or 0.
int32_t xControlAt(int32_t x, int32_t y, int32_t mode);
void xControlHide(int32_t id);
void xControlShow(int32_t id);

// Copies the entry field's text into buffer (size bytes, always ended with a zero; "" when
// there is no such field).
void xEntryGetText(int32_t id, char* buffer, size_t size);
template <size_t N>
void xEntryGetText(int32_t id, char (&buffer)[N]) {
    xEntryGetText(id, buffer, N);
}
void xEntrySetText(int32_t id, const char* text);
void xEntryBeginEdit(int32_t id);

// Nonzero when the label's text changed (it is then marked for redraw).
int32_t xLabelSetText(int32_t id, const char* text);
// Formats into 64 characters (longer output is cut), then xLabelSetText. The format must be
// the program's own, never text from a file.
int32_t xLabelPrintf(int32_t id, const char* format, ...) __attribute__((format(printf, 2, 3)));
// Negative shadow colours keep theirs; answers the label's colour (0 without such label).
int32_t xLabelSetColours(int32_t id, int32_t colour, int32_t shadow1, int32_t shadow2);

// Text pages.
void xPageLoadFile(int32_t id, const char* fileName, int32_t prefixId);
// The page shown afterwards (clamped to the pages there are); 0 without such page.
int32_t xPageNext(int32_t id);
int32_t xPagePrev(int32_t id);

// Text lists: null only refreshes the linked bar; items past 1000 are ignored.
void xListAddItem(int32_t id, const char* text);
void xListClear(int32_t id);
void xListSelect(int32_t id, int32_t index);
// The item (index < 0: the selected one) in one static buffer that the next call overwrites;
// "" when there is no such list or item.
const char* xListGetItem(int32_t id, int32_t index);
// The same into the caller's buffer of size bytes (always ended with a zero).
void xListGetItem(int32_t id, int32_t index, char* buffer, size_t size);

// Scroll bars: the range is swapped when min > max and widened to min + 1 when equal; the
// page step becomes a tenth of it (at least 1). The value is clamped and posts nothing.
void xScrollSetRange(int32_t id, int32_t minimum, int32_t maximum);
void xScrollSetValue(int32_t id, int32_t value);
void xScrollEnable(int32_t id);
void xScrollDisable(int32_t id);

// Text in the current style of the font list (font id -1: the current font).
int32_t xTextWidth(const char* text, int32_t fontId);
int32_t xTextHeight(const char* text, int32_t fontId);
void xTextSetStyle(int32_t fontId, int32_t colour, int32_t shadow1, int32_t shadow2, int32_t effect);
void xTextDraw(int32_t x, int32_t y, const char* text);
void xTextDrawCentred(int32_t x, int32_t y, const char* text);
// Into the bitmap (loaded first), at bitmap coordinates.
void xTextDrawBmap(int32_t bitmapId, int32_t x, int32_t y, const char* text);
void xTextDrawBmapCentred(int32_t bitmapId, int32_t x, int32_t y, const char* text);
void xTextDrawBmapRight(int32_t bitmapId, int32_t x, int32_t y, const char* text);

// Bitmaps by id.
bool xBmapLoad(int32_t id);
void xBmapUnload(int32_t id);
// A new file for the bitmap: it is unloaded, so the next use reads the new file.
void xBmapSetFile(int32_t id, const char* baseName, int32_t prefixId);
// Between bitmaps (the source is loaded when needed, the target must be loaded); w or h < 0:
// the source's width or height. 0 or the display's error; 0 when either id is unknown.
int16_t xBmapBlit(int32_t sourceId, int32_t sx, int32_t sy, int32_t w, int32_t h, int32_t targetId, int32_t dx,
                  int32_t dy);
int16_t xBmapTransBlit(int32_t sourceId, int32_t sx, int32_t sy, int32_t w, int32_t h, int32_t targetId, int32_t dx,
                       int32_t dy);
void xBmapBlitScr(int32_t id, int32_t sx, int32_t sy, int32_t w, int32_t h, int32_t dx, int32_t dy);
void xBmapTransScr(int32_t id, int32_t sx, int32_t sy, int32_t w, int32_t h, int32_t dx, int32_t dy);
void xBmapGrabScr(int32_t id, int32_t sx, int32_t sy, int32_t w, int32_t h, int32_t dx, int32_t dy);
// Directions 0..7 clockwise from up. 0, or the bitmap's error; 0 without such bitmap.
int16_t xBmapScroll(int32_t id, int32_t direction, int32_t n, int32_t fillColour);

// Pop-ups: where to open pop-up `entry` so that it is centred on (x, y), kept 8 pixels
// inside the screen. A missing entry leaves the point at (x, y).
void xPopupPlaceNear(int32_t entry, int32_t x, int32_t y, int32_t* xOut, int32_t* yOut);
void xPopupClose();
