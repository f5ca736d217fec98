// The flat calls of the game: each finds its object on the topmost screen or in the bitmap
// list and forwards to it; an unknown id (or a missing screen stack, font list or bitmap
// list) does nothing.
#include "engine/xVornCalls.h"

#include "engine/core/xcResFile.h"
#include "engine/window/xShell.h"
#include "engine/display/xcBmapList.h"
#include "engine/controls/xcControl.h"
#include "engine/display/xcDirectDraw.h"
#include "engine/controls/xcEntryField.h"
#include "engine/text/xcFontList.h"
#include "engine/controls/xcLabel.h"
#include "engine/controls/xcListBox.h"
#include "engine/controls/xcScreen.h"
#include "engine/controls/xcScrollBar.h"
#include "engine/controls/xcTextPage.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace {

// Null for a missing stack as well as for an unknown id, so callers need a single test.
xcElement* findElement(int32_t id) { return xScreenStack != nullptr ? xScreenStack->xFindElement(id) : nullptr; }

// Finds an element and checks its class. The dynamic_cast gives null both for a null element and
// for one of another class, so a call made with the id of the wrong kind of element does nothing.
template <typename T>
T* find(int32_t id) {
    return dynamic_cast<T*>(findElement(id));
}

// Copies with the size of the target, always ending it.
void copyText(char* buffer, size_t size, const char* text) {
    // With a size of 0 there is no room even for the terminator, and size - 1 below would wrap
    // round to a huge count.
    if (buffer == nullptr || size == 0) return;
    // One byte is kept back for the terminator: a 10-character text going into 8 bytes gives n =
    // 7, and the zero lands in buffer[7]. A null text leaves an empty string.
    const size_t n = text != nullptr ? strnlen(text, size - 1) : 0;
    if (n > 0) std::memcpy(buffer, text, n);
    buffer[n] = '\0';
}

// Decides which element types xControlAt can hit: 1 to 6 and 21. Types 7 and 20, for example, are
// passed over.
bool isInteractiveType(int32_t type) { return (type >= 1 && type <= 6) || type == 21; }

int32_t showPage(int32_t id, int32_t step) {
    auto* page = find<xcTextPage>(id);
    if (page == nullptr) return 0;
    // The target page is not checked here, so a step before the first page or past the last one
    // reaches xShowPage as it is.
    return page->xShowPage(page->xCurrentPage() + step);
}

void drawIntoBitmap(int32_t bitmapId, int32_t x, int32_t y, const char* text, int32_t alignment) {
    xcBmap* bitmap = xFindBmap(bitmapId);
    if (bitmap == nullptr || xFontList == nullptr || text == nullptr) return;
    // The pixels must be in memory before text can go into them. A failed load drops the text
    // without telling the caller.
    if (bitmap->xLoad(0) != 0) return;
    xFontList->xDrawText(x, y, text, alignment, bitmap);
}

} // namespace

// ---------------------------------------------------------------------------------------
// Elements of the topmost screen

void xControlMarkDirty(int32_t id) {
    // Works on elements of every class, so it needs no cast.
    if (xcElement* e = findElement(id)) e->xMarkRedraw();
}

void xControlSetState(int32_t id, int32_t state) {
    if (auto* c = find<xcControl>(id)) c->xSetState(state);
}

// Returns the id of the first control in list order that is shown, contains the point and passes
// the mode's state test, or 0 if there is none. A control that fails a test does not block the
// search, so one later in the list at the same point can still be found.
int32_t xControlAt(int32_t x, int32_t y, int32_t mode) {
    const xcElementList* top = xScreenStack != nullptr ? xScreenStack->xTop() : nullptr;
    if (top == nullptr) return 0;
    for (size_t i = 0; i < top->xElementCount(); ++i) {
        auto* c = dynamic_cast<xcControl*>(top->xElementAt(i));
        if (c == nullptr || !isInteractiveType(c->xGetType()) || !c->xIsShown() || !c->xContains(x, y)) continue;
        const int32_t state = c->xGetState();
        // xk_CONTROLAT_ACTIVE admits states 0 and 3, while xk_CONTROLAT_ENABLED refuses just state
        // 2. A control in state 1 is therefore found by the second mode but not by the first.
        // Other modes accept every state.
        if (mode == xk_CONTROLAT_ACTIVE && state != 0 && state != 3) continue;
        if (mode == xk_CONTROLAT_ENABLED && state == 2) continue;
        // The qualified name calls the xcElement version of xGetId, even if a derived class has
        // one of its own.
        return c->xcElement::xGetId();
    }
    return 0;
}

void xControlHide(int32_t id) {
    if (auto* c = find<xcControl>(id)) c->xHide();
}

void xControlShow(int32_t id) {
    if (auto* c = find<xcControl>(id)) c->xShow();
}

void xEntryGetText(int32_t id, char* buffer, size_t size) {
    const auto* field = find<xcEntryField>(id);
    // A missing field still writes an empty string, so the caller's buffer never keeps old
    // contents.
    copyText(buffer, size, field != nullptr ? field->xText() : "");
}

void xEntrySetText(int32_t id, const char* text) {
    if (auto* field = find<xcEntryField>(id)) field->xSetText(text);
}

void xEntryBeginEdit(int32_t id) {
    if (auto* field = find<xcEntryField>(id)) field->xBeginEdit();
}

int32_t xLabelSetText(int32_t id, const char* text) {
    auto* label = find<xcTextLabel>(id);
    return label != nullptr ? label->xSetText(text) : 0;
}

// Formats into a buffer of the label's own text size and passes the result to xLabelSetText.
// Longer text is cut to kTextSize - 1 characters and still terminated. The arguments must match
// the format, as with printf.
int32_t xLabelPrintf(int32_t id, const char* format, ...) {
    if (format == nullptr) return 0;
    char text[xcTextLabel::kTextSize];
    va_list args;
    va_start(args, format);
    const int n = std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    // After a formatting error the buffer's contents cannot be relied on, so the label gets an
    // empty text.
    if (n < 0) text[0] = '\0';
    return xLabelSetText(id, text);
}

int32_t xLabelSetColours(int32_t id, int32_t colour, int32_t shadow1, int32_t shadow2) {
    auto* label = find<xcTextLabel>(id);
    if (label == nullptr) return 0;
    label->xSetColours(colour, shadow1, shadow2);
    // The colour is read back from the label rather than echoed from the argument. A missing label
    // gives 0.
    return label->xColour();
}

void xPageLoadFile(int32_t id, const char* fileName, int32_t prefixId) {
    if (auto* page = find<xcTextPage>(id)) page->xLoad(fileName, prefixId);
}

int32_t xPageNext(int32_t id) { return showPage(id, 1); }
int32_t xPagePrev(int32_t id) { return showPage(id, -1); }

void xListAddItem(int32_t id, const char* text) {
    if (auto* list = find<xcTextList>(id)) list->xAddItem(text);
}

void xListClear(int32_t id) {
    if (auto* list = find<xcListBox>(id)) list->xClear();
}

void xListSelect(int32_t id, int32_t index) {
    if (auto* list = find<xcListBox>(id)) list->xSelect(index);
}

// A negative index asks for the selected item instead of a fixed one.
void xListGetItem(int32_t id, int32_t index, char* buffer, size_t size) {
    const auto* list = find<xcTextList>(id);
    // Zeroed in advance and one longer than the item limit for the terminator, so a missing list
    // gives an empty string.
    char item[xcTextList::kItemChars + 1] = {};
    if (list != nullptr) list->xGetItem(index < 0 ? list->xSelected() : index, item);
    copyText(buffer, size, item);
}

const char* xListGetItem(int32_t id, int32_t index) {
    // One buffer serves all calls, so the returned text lasts only until the next call of this
    // overload. Copy it before asking for another item, and do not call this from two threads at
    // once.
    static char shared[xcTextList::kItemChars + 1];
    xListGetItem(id, index, shared, sizeof shared);
    return shared;
}

void xScrollSetRange(int32_t id, int32_t minimum, int32_t maximum) {
    auto* bar = find<xcScrollBar>(id);
    if (bar == nullptr) return;
    // The bar settles the order and the empty range; the page step follows from its range.
    bar->xSetRange(minimum, maximum, 0);
    bar->xMarkRedraw();
}

void xScrollSetValue(int32_t id, int32_t value) {
    if (auto* bar = find<xcScrollBar>(id)) bar->xSetValue(value);
}

void xScrollEnable(int32_t id) {
    if (auto* bar = find<xcScrollBar>(id)) bar->xEnable();
}

void xScrollDisable(int32_t id) {
    if (auto* bar = find<xcScrollBar>(id)) bar->xDisable();
}

// ---------------------------------------------------------------------------------------
// Text

int32_t xTextWidth(const char* text, int32_t fontId) {
    // A missing font list or a null text measures as 0.
    return xFontList != nullptr && text != nullptr ? xFontList->xTextWidth(text, fontId) : 0;
}

int32_t xTextHeight(const char* text, int32_t fontId) {
    return xFontList != nullptr && text != nullptr ? xFontList->xTextHeight(text, fontId) : 0;
}

void xTextSetStyle(int32_t fontId, int32_t colour, int32_t shadow1, int32_t shadow2, int32_t effect) {
    if (xFontList == nullptr) return;
    // The colours and the effect are narrowed to 16 bits, so they must lie between -32768 and
    // 32767 to arrive unchanged. The font id keeps its full width.
    xFontList->xSetStyle(fontId, static_cast<int16_t>(colour), static_cast<int16_t>(shadow1),
                         static_cast<int16_t>(shadow2), static_cast<int16_t>(effect));
}

void xTextDraw(int32_t x, int32_t y, const char* text) {
    if (xFontList != nullptr && text != nullptr) xFontList->xDrawText(x, y, text, xk_TEXT_LEFT);
}

void xTextDrawCentred(int32_t x, int32_t y, const char* text) {
    if (xFontList != nullptr && text != nullptr) xFontList->xDrawText(x, y, text, xk_TEXT_CENTRE);
}

void xTextDrawBmap(int32_t bitmapId, int32_t x, int32_t y, const char* text) {
    drawIntoBitmap(bitmapId, x, y, text, xk_TEXT_LEFT);
}

void xTextDrawBmapCentred(int32_t bitmapId, int32_t x, int32_t y, const char* text) {
    drawIntoBitmap(bitmapId, x, y, text, xk_TEXT_CENTRE);
}

void xTextDrawBmapRight(int32_t bitmapId, int32_t x, int32_t y, const char* text) {
    drawIntoBitmap(bitmapId, x, y, text, xk_TEXT_RIGHT);
}

// ---------------------------------------------------------------------------------------
// Bitmaps

bool xBmapLoad(int32_t id) {
    xcBmap* bitmap = xFindBmap(id);
    // xLoad reports success as 0, which is turned into true here. An unknown id gives false.
    return bitmap != nullptr && bitmap->xLoad(0) == 0;
}

void xBmapUnload(int32_t id) {
    if (xcBmap* bitmap = xFindBmap(id)) bitmap->xUnload();
}

// Points an existing bitmap at another picture file while keeping its id, colour key flag and
// group. Nothing is loaded here.
void xBmapSetFile(int32_t id, const char* baseName, int32_t prefixId) {
    xcBmap* bitmap = xFindBmap(id);
    if (bitmap == nullptr) return;
    // The old picture is released before the setup changes what the bitmap refers to. The flag and
    // group are read as arguments, so their old values are taken before xSetup runs.
    bitmap->xUnload();
    bitmap->xSetup(id, baseName, prefixId, bitmap->xHasColourKeyFlag() ? 1 : 0, 0, 0, bitmap->xGetGroup());
}

namespace {

// Shared by both bitmap-to-bitmap copies; keyed selects the transparent one. An unknown source or
// target gives 0, the same value that means no error, so the result alone does not show that
// anything was copied.
int16_t blitBetween(int32_t sourceId, int32_t sx, int32_t sy, int32_t w, int32_t h, int32_t targetId, int32_t dx,
                    int32_t dy, bool keyed) {
    xcBmap* source = xFindBmap(sourceId);
    xcBmap* target = xFindBmap(targetId);
    if (source == nullptr || target == nullptr) return 0;
    // The target is not loaded here: loading it could unload a group partner the caller is
    // still drawing from (the bitmap answers xk_ERROR_SURFACE instead).
    if (w < 0 || h < 0) {
        // A negative width or height stands for the full size of the source, which is loaded
        // before it is asked for that size. With a 64 by 48 source, w = -1 and h = 20 become 64
        // and 20. When both are given, no load happens here.
        if (const int16_t error = source->xLoad(0); error != 0) return error;
        if (w < 0) w = source->xGetWidth();
        if (h < 0) h = source->xGetHeight();
    }
    return keyed ? source->xTransBlit(sx, sy, w, h, *target, dx, dy) : source->xBlit(sx, sy, w, h, *target, dx, dy);
}

} // namespace

int16_t xBmapBlit(int32_t sourceId, int32_t sx, int32_t sy, int32_t w, int32_t h, int32_t targetId, int32_t dx,
                  int32_t dy) {
    return blitBetween(sourceId, sx, sy, w, h, targetId, dx, dy, false);
}

int16_t xBmapTransBlit(int32_t sourceId, int32_t sx, int32_t sy, int32_t w, int32_t h, int32_t targetId, int32_t dx,
                       int32_t dy) {
    return blitBetween(sourceId, sx, sy, w, h, targetId, dx, dy, true);
}

void xBmapBlitScr(int32_t id, int32_t sx, int32_t sy, int32_t w, int32_t h, int32_t dx, int32_t dy) {
    if (xcBmap* bitmap = xFindBmap(id)) bitmap->xBlitScr(sx, sy, w, h, dx, dy);
}

void xBmapTransScr(int32_t id, int32_t sx, int32_t sy, int32_t w, int32_t h, int32_t dx, int32_t dy) {
    if (xcBmap* bitmap = xFindBmap(id)) bitmap->xTransScr(sx, sy, w, h, dx, dy);
}

void xBmapGrabScr(int32_t id, int32_t sx, int32_t sy, int32_t w, int32_t h, int32_t dx, int32_t dy) {
    if (xcBmap* bitmap = xFindBmap(id)) bitmap->xGrabScr(sx, sy, w, h, dx, dy);
}

int16_t xBmapScroll(int32_t id, int32_t direction, int32_t n, int32_t fillColour) {
    xcBmap* bitmap = xFindBmap(id);
    // Only the low 8 bits of the fill colour are used, so 256 becomes 0. An unknown id gives 0.
    return bitmap != nullptr ? bitmap->xScroll(direction, n, static_cast<uint8_t>(fillColour)) : 0;
}

// ---------------------------------------------------------------------------------------
// Pop-ups

void xPopupPlaceNear(int32_t entry, int32_t x, int32_t y, int32_t* xOut, int32_t* yOut) {
    // The caller's point is the answer unless the entry can be read: a missing stack or resource
    // file, a negative entry or a failed read returns it unchanged, without the view offset.
    int32_t outX = x, outY = y;
    xcResFile* resources = xScreenStack != nullptr ? xScreenStack->xGetResFile() : nullptr;
    uint8_t raw[xk_RES_POPUP_ENTRY_SIZE];
    if (resources != nullptr && entry >= 0 &&
        resources->xReadEntry(xk_RES_POPUPS, 0, entry, raw, sizeof raw) != 0) {
        xcResPopupEntry e;
        e.xDecode(raw);
        const int32_t w = xClampCoord(e.width), h = xClampCoord(e.height);
        // The real display size is preferred; the global screen size stands in while there is no
        // display.
        const int32_t screenW = xDisplay != nullptr ? xDisplay->xWidth() : xScreenWidth;
        const int32_t screenH = xDisplay != nullptr ? xDisplay->xHeight() : xScreenHeight;
        // The screen's origin is always (0, 0); the view offset makes the point absolute.
        outX = xClampCoord(x) - w / 2 + xScreenStack->xViewX();
        // Centres the pop-up on the point: y = 300 and h = 100 with no view offset give 250.
        // Halving drops the remainder, so a height of 101 also moves it up by 50.
        outY = xClampCoord(y) - h / 2 + xScreenStack->xViewY();
        // Too large to keep clear of both edges: its top-left stays on the screen.
        outX = std::max(std::min(outX, screenW - 8 - w), 8);
        // Keeps a margin of 8 at both edges. On a screen 480 high with h = 100 the limit is 372,
        // so 400 is pulled back to 372. With h = 500 the limit is -28, and the outer max raises
        // the result to 8; the max must come last for this to hold.
        outY = std::max(std::min(outY, screenH - 8 - h), 8);
    }
    // Either output may be null when the caller needs just one coordinate.
    if (xOut != nullptr) *xOut = outX;
    if (yOut != nullptr) *yOut = outY;
}

void xPopupClose() {
    if (xScreenStack != nullptr) xScreenStack->xClosePopup();
}
