/*
 * Keeps the base screen and the pop-ups over it, loads their elements from resource streams and
 * passes draws, events and phases to the topmost one. An open reads the screen's entry, draws the
 * backdrop and loads the elements; a pop-up first saves the pixels it will cover, so that closing
 * it can put them back. Coordinates are relative to the top screen, and viewX_ and viewY_ hold its
 * position on the display. Switches asked for while an element is running are queued, and
 * xcScreenBusy carries them out when its outermost instance ends.
 */
#include "engine/controls/xcScreen.h"

#include "engine/core/xDebug.h"
#include "engine/core/xErrors.h"
#include "engine/core/xcResFile.h"
#include "engine/display/xDraw.h"
#include "engine/display/xDrawScreen.h"
#include "engine/window/xShell.h"
#include "engine/display/xcBmap.h"
#include "engine/display/xcBmapList.h"
#include "engine/controls/xcControl.h"
#include "engine/display/xcDirectDraw.h"
#include "engine/input/xcInput.h"
#include "engine/controls/xcListBox.h"
#include "engine/display/xcPalette.h"
#include "engine/controls/xcScrollBar.h"
#include "engine/window/xcVorn.h"

#include <algorithm>
#include <functional>

xcScreenStack* xScreenStack = nullptr;

namespace {

// Elements must not be freed while one of them is still running: a cel-draw handler
// called from a list's draw, or a phase handler called from a repaint, may close its own
// screen. While such a call is under way, unloaded elements wait here and stack switches
// wait in the queue; both are dealt with when the outermost call returns.
int32_t gBusy = 0;
std::vector<std::unique_ptr<xcElement>> gGraveyard;
std::vector<std::function<void()>> gPending;
bool gDraining = false;

// The number of pop-ups open once the waiting switches are done; meaningful while any wait.
int32_t gPlannedDepth = 0;

// With one pop-up open and a close waiting this gives 0, so an open asked for next is counted as
// the first pop-up, not the second.
int32_t plannedDepth(int32_t depth) { return gPending.empty() ? depth : gPlannedDepth; }

// False means nothing is running and the caller goes on with the switch itself. True means op was
// queued, and the caller must return without touching the stack.
bool deferred(std::function<void()> op, int32_t depthAfter = -1) {
    if (gBusy == 0) return false;
    if (depthAfter >= 0) gPlannedDepth = depthAfter;
    gPending.push_back(std::move(op));
    return true;
}

// Reads a whole element stream as the loader would, keeping nothing: 0, or
// xk_ERROR_NOELEMENTSTREAM when the stream is missing or ends inside a record.
int16_t checkElementStream(xcResFile& resources, int32_t streamId) {
    if (streamId <= 0) return 0;
    xcResStream stream;
    if (resources.xOpenStream(streamId, &stream) == 0) return xk_ERROR_NOELEMENTSTREAM;
    for (int32_t i = 0; i < stream.xRecordCount(); ++i) {
        int32_t type = 0;
        if (!stream.xReadInt32(&type)) return xk_ERROR_NOELEMENTSTREAM;
        std::unique_ptr<xcElement> element = xCreateElement(type);
        // A type that xCreateElement doesn't know is no failure, just as in xLoadScreen. The
        // elements built here are dropped at once, so the check leaves the open screens as they
        // are.
        if (element != nullptr && element->xRead(stream) == xcReadResult::Fail) return xk_ERROR_NOELEMENTSTREAM;
    }
    return 0;
}

void endEdit() {
    if (xInput != nullptr) xInput->xEndEdit();
}

xcInputScreen* topScreenForInput() { return xScreenStack != nullptr ? xScreenStack->xTop() : nullptr; }
// Turns view-relative coordinates into display ones for the screen writing code, using the view of
// whichever screen is on top at that moment.
void modifyForOffsetHook(int32_t& x, int32_t& y) {
    if (xScreenStack != nullptr) {
        x += xScreenStack->xViewX();
        y += xScreenStack->xViewY();
    }
}

int32_t displayWidth() { return xDisplay != nullptr ? xDisplay->xWidth() : xScreenWidth; }
int32_t displayHeight() { return xDisplay != nullptr ? xDisplay->xHeight() : xScreenHeight; }

} // namespace

xcScreenBusy::xcScreenBusy() { ++gBusy; }

xcScreenBusy::~xcScreenBusy() {
    // Guards created by a queued switch also bring gBusy back to 0. gDraining keeps them from
    // starting a second loop, and whatever they queued is picked up by the loop already running.
    if (--gBusy > 0 || gDraining) return;
    // The outermost call is over: what its handlers asked for happens now, in order.
    gDraining = true;
    while (!gPending.empty()) {
        // Taken off the queue before it is called, because the call may append to gPending and
        // move its contents.
        std::function<void()> next = std::move(gPending.front());
        gPending.erase(gPending.begin());
        next();
    }
    // Elements are freed after the queue has run dry, when the outermost guard has ended and none
    // of their draws is still under way.
    gGraveyard.clear();
    gDraining = false;
}

void xInstallScreenStack(xcScreenStack* stack) {
    xScreenStack = stack;
    xSetTopScreenFn(stack != nullptr ? &topScreenForInput : nullptr);
    // The hooks are read, changed in one member and written back, so that the others stay as they
    // were. A null stack takes this module's hooks out again.
    xcScreenWriteHooks hooks = xGetScreenWriteHooks();
    hooks.modifyForOffset = stack != nullptr ? &modifyForOffsetHook : nullptr;
    xSetScreenWriteHooks(hooks);
    xSetScrollKeyFn(stack != nullptr ? &xScrollKey : nullptr);
}

// ---------------------------------------------------------------------------------------
// xcElementList

xcElementList::~xcElementList() {
    if (loaded_ != 0) xUnload();
}

int16_t xcElementList::xLoadScreen(xcResFile& resources, int32_t streamId, const xcScreenCallbacks& callbacks) {
    if (streamId <= 0) return 0;
    // xOpenPopup raises depth_ before it loads, so a depth of 0 here means the base screen.
    baseScreen_ = (xScreenStack == nullptr || xScreenStack->xDepth() == 0) ? 1 : 0;
    xcResStream stream;
    if (resources.xOpenStream(streamId, &stream) == 0) return xk_ERROR_NOELEMENTSTREAM;
    // The callbacks must be in place before the first phase call, or the new screen's handler
    // would miss xk_PHASE_LOADING.
    callbacks_ = callbacks;
    endEdit();
    xCallPhase(xk_PHASE_LOADING);
    // Until the stream is read whole the screen counts as open, so that a failure can
    // unload what was built.
    loaded_ = 1;
    streamId_ = streamId;
    for (int32_t i = 0; i < stream.xRecordCount(); ++i) {
        int32_t type = 0;
        xcReadResult result = xcReadResult::Fail;
        std::unique_ptr<xcElement> element;
        if (stream.xReadInt32(&type)) {
            element = xCreateElement(type);
            // An unknown type is dropped and loading goes on; only a failed read gives up the
            // whole screen.
            result = element != nullptr ? element->xRead(stream) : xcReadResult::Drop;
        }
        if (result == xcReadResult::Fail) {
            xDebugPrintf(1, "xLoadScreen: stream %d ends inside record %d", streamId, i);
            xUnload();
            return xk_ERROR_NOELEMENTSTREAM;
        }
        if (result == xcReadResult::Keep) {
            // controls_ has one slot for each element, at the same index, and null where the
            // element is not a control. The pointer is taken before the move below empties the
            // unique_ptr.
            controls_.push_back(dynamic_cast<xcControl*>(element.get()));
            elements_.push_back(std::move(element));
        }
    }
    // Linking waits until the stream is read, because a list's bar may come after the list.
    xLinkListsToBars(*this);
    xMarkAll();
    xDrawDirty();
    if (callbacks_.redraw != nullptr) callbacks_.redraw(this);
    xCallPhase(xk_PHASE_LOADED);
    return 0;
}

void xcElementList::xUnload() {
    // The handler is called while the elements still exist and can be read, and again below when
    // they are gone. streamId_ is cleared after both calls.
    xCallPhase(xk_PHASE_UNLOADING);
    for (auto& element : elements_) {
        xScrollForget(element.get());
        // While something runs the elements move to the graveyard; otherwise elements_.clear()
        // below frees them.
        if (gBusy > 0) gGraveyard.push_back(std::move(element));
    }
    elements_.clear();
    controls_.clear();
    if (xInput != nullptr) xInput->xReset();
    loaded_ = 0;
    xCallPhase(xk_PHASE_UNLOADED);
    streamId_ = 0;
}

xcElement* xcElementList::xFindElement(int32_t id) const {
    for (const auto& e : elements_)
        if (e->xGetId() == id) return e.get();
    return nullptr;
}

void xcElementList::xMarkAll() {
    for (auto& e : elements_) e->xMarkRedraw();
}

void xcElementList::xMarkRect(int32_t left, int32_t top, int32_t right, int32_t bottom) {
    for (auto& e : elements_) {
        if (e->xOverlaps(left, top, right, bottom)) {
            e->xMarkRedraw();
            return;
        }
    }
}

void xcElementList::xDrawDirty() {
    xcScreenBusy busy;
    // By index: a handler called from a draw may unload this list.
    for (size_t i = 0; i < elements_.size(); ++i) {
        // The pointer stays good through the draw even if the handler unloads this list: the guard
        // above sends the element to the graveyard, and the emptied elements_ then ends the loop.
        xcElement* e = elements_[i].get();
        if (e->xNeedsRedraw()) e->xDraw();
    }
}

void xcElementList::xCallPhase(int32_t phase) const {
    if (callbacks_.phase != nullptr) callbacks_.phase(phase);
}

void xcElementList::xRemoveOffset(int32_t& x, int32_t& y) const {
    if (xScreenStack != nullptr) xScreenStack->xRemoveOffset(x, y);
}

void xcElementList::xPointer(int32_t x, int32_t y, int16_t modifierMask) {
    if (callbacks_.pointer != nullptr) callbacks_.pointer(x, y, modifierMask);
}

int16_t xcElementList::xHandleEvent(const xcEvent& event) {
    if (callbacks_.event == nullptr) return 0;
    // The handler gets its own copy: it may close this screen, and nothing of the screen
    // is touched after it returns.
    const xcEvent copy = event;
    return callbacks_.event(&copy);
}

// Null can mean an index past the end or an element that is not a control, so a caller walking the
// indices can't take null as the end.
xcInputControl* xcElementList::xControlAt(size_t index) { return index < controls_.size() ? controls_[index] : nullptr; }

// ---------------------------------------------------------------------------------------
// xcScreenStack

xcScreenStack::xcScreenStack() = default;

xcScreenStack::~xcScreenStack() {
    xCloseAllPopups();
    if (baseOpen_ != 0) xCloseScreen();
    // The hooks are taken out only if this stack is the installed one, so destroying another stack
    // leaves them in place.
    if (xScreenStack == this) xInstallScreenStack(nullptr);
}

xcElementList* xcScreenStack::xTop() {
    if (depth_ > 0) return &panels_[depth_ - 1];
    return baseOpen_ != 0 ? &base_ : nullptr;
}

const xcElementList* xcScreenStack::xTop() const {
    if (depth_ > 0) return &panels_[depth_ - 1];
    return baseOpen_ != 0 ? &base_ : nullptr;
}

int32_t xcScreenStack::screenWidth() const { return displayWidth(); }
int32_t xcScreenStack::screenHeight() const { return displayHeight(); }

// Opening a base screen replaces all that is open. Outside a running element the old screens are
// closed before a missing entry is reported, so after xk_ERROR_SCREENNOTFOUND no screen is open.
int16_t xcScreenStack::xOpenScreen(int32_t entry, xEventFunc event, xRedrawFunc redraw, xPointerFunc pointer,
                                   xPhaseFunc phase, xCelDrawFunc celDraw, int32_t streamOverride) {
    uint8_t raw[xk_RES_SCREEN_ENTRY_SIZE];
    const bool found =
        resources_ != nullptr && entry >= 0 && resources_->xReadEntry(xk_RES_SCREENS, 0, entry, raw, sizeof raw) != 0;
    if (gBusy > 0) {
        // An element is still running: the switch waits until it ends. Whatever would make
        // the open fail is found now, so that the caller hears of it as it would at once.
        if (!found) return xk_ERROR_SCREENNOTFOUND;
        xcResScreenEntry e;
        e.xDecode(raw);
        if (const int16_t error = checkElementStream(*resources_, streamOverride > 0 ? streamOverride : e.streamId))
            return error;
        // When this runs gBusy is 0 again, so the call goes straight through. The caller already
        // has its 0 by then, and an error can only be logged. The planned depth is 0 because the
        // open closes the pop-ups.
        deferred(
            [=, this] {
                if (const int16_t error = xOpenScreen(entry, event, redraw, pointer, phase, celDraw, streamOverride))
                    xDebugPrintf(0, "xOpenScreen: the put-off open of screen %d failed (%d)\n", static_cast<int>(entry),
                                 static_cast<int>(error));
            },
            0);
        return 0;
    }
    xDebugText(9, "xOpenScreen:");
    xCloseAllPopups();
    if (baseOpen_ != 0) xCloseScreen();
    if (!found) return xk_ERROR_SCREENNOTFOUND;
    xcResScreenEntry e;
    e.xDecode(raw);
    base_.entry = e.id;
    base_.backdropId = e.backdropBitmap;
    base_.width = e.width;
    base_.height = e.height;
    // Must be set before the backdrop is drawn and the elements are loaded: without it
    // xRedrawBackdropRect returns at once and xTop doesn't find the base screen.
    baseOpen_ = 1;
    const int32_t stream = streamOverride > 0 ? streamOverride : e.streamId;
    xRedrawBackdropRect(nullptr);
    const int16_t error = base_.xLoadScreen(*resources_, stream, {event, redraw, pointer, phase, celDraw});
    // xLoadScreen has already unloaded what it built, so only the flag is left to take back.
    if (error != 0) baseOpen_ = 0;
    return error;
}

int16_t xcScreenStack::xOpenPopup(int32_t entry, xEventFunc event, xRedrawFunc redraw, xPointerFunc pointer,
                                  xPhaseFunc phase, xCelDrawFunc celDraw, int32_t x, int32_t y,
                                  int32_t streamOverride, int32_t wholeScreen) {
    if (gBusy > 0) {
        // As for a base screen: the open waits, its failures are answered now.
        const int32_t depthBefore = plannedDepth(depth_);
        if (depthBefore >= kMaxPopups) return xk_ERROR_TOOMANYPOPUPS;
        uint8_t raw[xk_RES_POPUP_ENTRY_SIZE];
        if (resources_ == nullptr || entry < 0 || resources_->xReadEntry(xk_RES_POPUPS, 0, entry, raw, sizeof raw) == 0)
            return xk_ERROR_POPUPNOTFOUND;
        xcResPopupEntry e;
        e.xDecode(raw);
        if (const int16_t error = checkElementStream(*resources_, streamOverride > 0 ? streamOverride : e.streamId))
            return error;
        deferred(
            [=, this] {
                if (const int16_t error =
                        xOpenPopup(entry, event, redraw, pointer, phase, celDraw, x, y, streamOverride, wholeScreen))
                    xDebugPrintf(0, "xOpenPopup: the put-off open of pop-up %d failed (%d)\n", static_cast<int>(entry),
                                 static_cast<int>(error));
            },
            depthBefore + 1);
        return 0;
    }
    if (depth_ >= kMaxPopups) return xk_ERROR_TOOMANYPOPUPS;
    uint8_t raw[xk_RES_POPUP_ENTRY_SIZE];
    if (resources_ == nullptr || entry < 0 || resources_->xReadEntry(xk_RES_POPUPS, 0, entry, raw, sizeof raw) == 0)
        return xk_ERROR_POPUPNOTFOUND;
    xcResPopupEntry e;
    e.xDecode(raw);
    // Sent before depth_ goes up, so it reaches the screen about to be covered and not the new
    // pop-up.
    xCallPhase(xk_PHASE_COVERED);
    endEdit();

    const int32_t sw = screenWidth(), sh = screenHeight();
    // A negative position means the entry's own, and an entry without a positive one is centred:
    // 200 pixels wide on a display of 640 gives 320 - 100 = 220. A pop-up wider than the display
    // starts at 0.
    if (x < 0) x = e.x > 0 ? e.x : std::max(0, sw / 2 - e.width / 2);
    if (y < 0) y = e.y > 0 ? e.y : std::max(0, sh / 2 - e.height / 2);

    ++depth_;
    SaveUnder& save = saves_[depth_ - 1];
    // Holds the view of the level below, which closing this pop-up brings back.
    save.viewX = viewX_;
    save.viewY = viewY_;
    if (wholeScreen != 0 && sw <= wholeScreenThreshold_) {
        save.x = 0;
        save.y = 0;
        save.width = sw;
        save.height = sh;
    } else {
        // The saved area is the pop-up with a margin of kShadow on all sides, so that a shadow
        // drawn beside it disappears with it. The lines below cut the area off at the display's
        // right and bottom edges.
        save.x = std::max(0, x - kShadow);
        save.y = std::max(0, y - kShadow);
        save.width = std::min(e.width + 2 * kShadow, sw);
        save.height = std::min(e.height + 2 * kShadow, sh);
        if (save.x + save.width >= sw) save.width = sw - save.x;
        if (save.y + save.height >= sh) save.height = sh - save.y;
    }
    save.pixels = std::make_unique<xcBmap>();
    if (save.width > 0 && save.height > 0) {
        save.pixels->xCreateBlank(save.width, save.height);
        // xLoad answers 0 on success. Without a loaded bitmap nothing is grabbed, and
        // restoreSaveUnder then finds nothing to put back.
        if (save.pixels->xLoad() == 0)
            save.pixels->xGrabScrAbs(save.x, save.y, save.width, save.height, 0, 0);
    }

    xcPanel& panel = panels_[depth_ - 1];
    panel.entry = e.id;
    panel.backdropId = e.backdropBitmap;
    panel.x = x;
    panel.y = y;
    panel.width = e.width;
    panel.height = e.height;
    panel.keyedBackdrop = e.keyedBackdrop;
    // The view must move before the backdrop and elements are drawn, since their coordinates count
    // from the pop-up's corner.
    viewX_ = x;
    viewY_ = y;

    const int32_t stream = streamOverride > 0 ? streamOverride : e.streamId;
    xRedrawBackdropRect(nullptr);
    const int16_t error = panel.xLoadScreen(*resources_, stream, {event, redraw, pointer, phase, celDraw});
    if (error != 0) {
        // Nothing of the failed pop-up may stay on the screen.
        restoreSaveUnder(depth_);
        --depth_;
        viewX_ = save.viewX;
        viewY_ = save.viewY;
        save.pixels.reset();
        return error;
    }
    return 0;
}

// Levels count from 1 and the arrays from 0. The blit uses display coordinates, so it doesn't
// matter which view is set when it runs.
void xcScreenStack::restoreSaveUnder(int32_t level) {
    SaveUnder& save = saves_[level - 1];
    if (save.pixels != nullptr && save.pixels->xIsLoaded())
        save.pixels->xBlitScrAbs(0, 0, save.width, save.height, save.x, save.y);
}

int16_t xcScreenStack::xClosePopup() {
    if (deferred([this] { xClosePopup(); }, std::max(0, plannedDepth(depth_) - 1))) return 0;
    if (depth_ == 0) return 0;
    endEdit();
    const int32_t level = depth_;
    // Lowered first, so that handlers called during the unload already see the screen below as the
    // top one, and xk_PHASE_UNCOVERED goes to that screen.
    --depth_;
    SaveUnder& save = saves_[level - 1];
    restoreSaveUnder(level);
    save.pixels.reset();
    viewX_ = save.viewX;
    viewY_ = save.viewY;
    panels_[level - 1].xUnload();
    xCallPhase(xk_PHASE_UNCOVERED);
    return 0;
}

void xcScreenStack::xCloseAllPopups() {
    // The loop below relies on this test: while an element runs, xClosePopup would only queue
    // itself and depth_ would never fall.
    if (deferred([this] { xCloseAllPopups(); }, 0)) return;
    while (depth_ > 0) xClosePopup();
}

void xcScreenStack::xCloseScreen() {
    if (deferred([this] { xCloseScreen(); }, 0)) return;
    xCloseAllPopups();
    endEdit();
    // A base screen whose entry names no element stream is open without ever having been loaded.
    if (base_.xIsLoaded()) base_.xUnload();
    baseOpen_ = 0;
    viewX_ = 0;
    viewY_ = 0;
}

// The answer is the id of the top screen's element stream, not of its entry, and 0 when no screen
// is open.
int32_t xcScreenStack::xCurrentScreenId() const {
    const xcElementList* top = xTop();
    return top != nullptr ? top->xStreamId() : 0;
}

xcElement* xcScreenStack::xFindElement(int32_t id) const {
    const xcElementList* top = xTop();
    return top != nullptr ? top->xFindElement(id) : nullptr;
}

void xcScreenStack::xDrawDirty() {
    if (xcElementList* top = xTop()) top->xDrawDirty();
}

void xcScreenStack::xMarkAll() {
    if (xcElementList* top = xTop()) top->xMarkAll();
}

void xcScreenStack::xMarkRect(int32_t left, int32_t top, int32_t right, int32_t bottom) {
    if (xcElementList* t = xTop()) t->xMarkRect(left, top, right, bottom);
}

void xcScreenStack::xRedraw(const int32_t* r) {
    if (r == nullptr)
        xMarkAll();
    else
        xMarkRect(r[0], r[1], r[2], r[3]);
    xDrawDirty();
}

void xcScreenStack::xRedrawBackdrop(int32_t x, int32_t y, int32_t w, int32_t h) {
    xDebugText(9, "xRedrawBackdrop:");
    // The corners are inclusive: x 10 and w 20 cover 10 to 29. A width or height of 0 gives an
    // empty rectangle, which xRedrawBackdropRect ignores.
    const int32_t r[4] = {x, y, x + w - 1, y + h - 1};
    xRedrawBackdropRect(r);
}

// Null means the whole top screen. The rectangle is relative to that screen's corner and serves as
// both source and target position, so a part drawn alone lines up with the rest of the bitmap.
// Without a bitmap the area is filled with a plain colour.
void xcScreenStack::xRedrawBackdropRect(const int32_t* inclusive) {
    xDebugText(9, "xRedrawBackdrop: entry");
    if (baseOpen_ == 0) return;
    int32_t left = 0, top = 0, right = 0, bottom = 0;
    int32_t backdrop = 0;
    bool keyed = false;
    if (depth_ > 0) {
        const xcPanel& p = panels_[depth_ - 1];
        right = p.width - 1;
        bottom = p.height - 1;
        backdrop = p.backdropId;
        keyed = p.keyedBackdrop != 0;
    } else {
        right = base_.width - 1;
        bottom = std::min(base_.height, screenHeight()) - 1;
        backdrop = base_.backdropId;
    }
    if (inclusive != nullptr) {
        left = inclusive[0];
        top = inclusive[1];
        right = inclusive[2];
        bottom = inclusive[3];
    }
    if (right < left || bottom < top) return;
    const int32_t w = right - left + 1, h = bottom - top + 1;
    xcBmap* bitmap = backdrop != 0 ? xFindBmap(backdrop) : nullptr;
    if (bitmap != nullptr) {
        xDebugText(9, "xRedrawBackdrop: about to blit");
        bitmap->xDrawScr(left, top, w, h, left, top, keyed);
        xDebugText(9, "xRedrawBackdrop: done blit");
    } else {
        xSetFillColour(10);
        xFillWithFillColour(left, top, right, bottom);
    }
    xDebugText(9, "xRedrawBackdrop: exit");
}

void xcScreenStack::xModifyForOffset(int32_t& x, int32_t& y) const {
    xDebugText(9, "xModifyForOffset:");
    x += viewX_;
    y += viewY_;
}

// The inverse of xModifyForOffset: with a pop-up at (220, 140), the window point (230, 150)
// becomes (10, 10).
void xcScreenStack::xRemoveOffset(int32_t& x, int32_t& y) const {
    x -= viewX_;
    y -= viewY_;
}

int16_t xcScreenStack::xDispatchEvent(const xcEvent& event) {
    xcElementList* top = xTop();
    return top != nullptr ? top->xHandleEvent(event) : 0;
}

// Calls the screen's redraw handler and nothing else; the elements are drawn by xDrawDirty.
void xcScreenStack::xRedrawCurrent() {
    xcElementList* top = xTop();
    if (top != nullptr && top->xCallbacks().redraw != nullptr) top->xCallbacks().redraw(top);
}

void xcScreenStack::xCallPointer(int32_t x, int32_t y, int16_t modifiers) {
    if (xcElementList* top = xTop()) top->xPointer(x, y, modifiers);
}

void xcScreenStack::xCallPhase(int32_t phase) {
    if (xcElementList* top = xTop()) top->xCallPhase(phase);
}

void xcScreenStack::xCallCelDraw(int32_t elementId, int32_t x, int32_t y, int32_t index) {
    xcElementList* top = xTop();
    if (top == nullptr || top->xCallbacks().celDraw == nullptr) return;
    // The handler may close the screen whose element is being drawn, so that switch has to wait
    // until the call is over.
    xcScreenBusy busy;
    top->xCallbacks().celDraw(elementId, x, y, index);
}

void xcScreenStack::xDrawPopupShadow() {
    if (depth_ == 0) return;
    const xcPanel& p = panels_[depth_ - 1];
    const int32_t w = p.width, h = p.height;
    if (p.keyedBackdrop == 0) {
        // The bottom strip includes the corner and the right strip stops at the panel's lower
        // edge. They must not overlap, because a pixel remapped twice would get the wrong shade.
        xRemapScreen(kShadow, h, w, kShadow);
        xRemapScreen(w, kShadow, kShadow, h - kShadow);
        return;
    }
    xcBmap* backdrop = xFindBmap(p.backdropId);
    const uint8_t* table = xPalette != nullptr ? xPalette->xRemapTable1() : nullptr;
    if (backdrop == nullptr || table == nullptr || backdrop->xLoad() != 0 || backdrop->xSurface() == nullptr) return;
    const int32_t bw = std::min(w, backdrop->xGetWidth()), bh = std::min(h, backdrop->xGetHeight());
    const uint8_t* src = backdrop->xSurface();
    const int32_t pitch = backdrop->xSurfacePitch();
    const int32_t ox = p.x + kShadow, oy = p.y + kShadow;
    xcScreenWrite write(ox, oy, w, h);
    if (!write.ok()) return;
    const xcScreenSurface& s = write.surface();
    for (int32_t j = 0; j < bh; ++j) {
        for (int32_t i = 0; i < bw; ++i) {
            if (src[j * pitch + i] == xcBmap::kColourKey) continue;
            // Each opaque backdrop pixel casts its shadow kShadow to the right and down. It is
            // kept where it lands outside the panel (edge) or where the backdrop shows nothing
            // (hole), and skipped where an opaque pixel covers it.
            const bool edge = j >= h - kShadow || i >= w - kShadow;
            const bool hole = !edge && (i + kShadow >= bw || j + kShadow >= bh ||
                                        src[(j + kShadow) * pitch + i + kShadow] == xcBmap::kColourKey);
            if (!edge && !hole) continue;
            const int32_t sx = ox + i, sy = oy + j;
            if (sx < 0 || sy < 0 || sx >= s.width || sy >= s.height) continue;
            uint8_t& px = s.pixels[static_cast<size_t>(sy) * static_cast<size_t>(s.pitch) + static_cast<size_t>(sx)];
            // The pixel already on the screen is remapped in place, so a second call without a
            // repaint between would shade it again.
            px = table[px];
        }
    }
}

// Repaints one level as if it were the top: 0 is the base screen, 1 the lowest pop-up. depth_ and
// the view are changed for the time of the call, because the methods used below all work on xTop.
// With two pop-ups open, level 1 makes panels_[0] the top.
void xcScreenStack::xRepaintLevel(int32_t level) {
    if (level < 0 || level > depth_) return;
    if (level == 0 && baseOpen_ == 0) return;
    // Keeps the handlers from really switching screens in here, since the saved depth and view
    // written back below would undo part of the switch.
    xcScreenBusy busy;
    const int16_t savedDepth = depth_;
    const int32_t savedX = viewX_, savedY = viewY_;
    depth_ = static_cast<int16_t>(level);
    if (level == 0) {
        viewX_ = 0;
        viewY_ = 0;
    } else {
        viewX_ = panels_[level - 1].x;
        viewY_ = panels_[level - 1].y;
    }
    xRedrawBackdropRect(nullptr);
    xMarkAll();
    xDrawDirty();
    xCallPhase(xk_PHASE_REPAINT);
    // Put back before the guard ends, so the queued switches start from the true depth and view.
    depth_ = savedDepth;
    viewX_ = savedX;
    viewY_ = savedY;
}
