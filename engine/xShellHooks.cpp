/*
 * Supplies the hook object through which the window shell reaches the rest of the engine.
 * xShellHooks() returns the installed object, or a default one whose methods forward events, idle
 * work, mouse input, repainting and timer calls to the engine's globals and free functions. A
 * global that a method uses directly is read anew on each call and tested for null, so those hooks
 * work before the objects are built and after they are cleared.
 */
#include "engine/window/xShellHooks.h"

#include "engine/input/xcAnimCursor.h"
#include "engine/input/xcEventRing.h"
#include "engine/input/xcInput.h"
#include "engine/media/xcMediaObjects.h"
#include "engine/core/xcNet.h"
#include "engine/controls/xcListBox.h"
#include "engine/controls/xcScreen.h"
#include "engine/controls/xcScrollBar.h"
#include "engine/input/xcTimer.h"

#include <memory>

namespace {
// Built during static initialisation, so static initialisers in other source files must not count
// on it being there.
std::unique_ptr<xcShellHooks> gDefaults = std::make_unique<xcShellHooks>();
xcShellHooks* gInstalled = nullptr;
} // namespace

xcShellHooks& xShellHooks() { return gInstalled != nullptr ? *gInstalled : *gDefaults; }

// The hooks are not owned: the caller keeps them alive until it installs others or passes null.
// Passing null also replaces the default object, so a reference to the old defaults must not be
// kept across this call.
void xSetShellHooks(xcShellHooks* hooks) {
    gInstalled = hooks;
    // The defaults keep a little state (the timer id): start them afresh.
    if (hooks == nullptr) gDefaults = std::make_unique<xcShellHooks>();
}

int16_t xcShellHooks::dispatchEvent() { return xDispatchEvent(); }
bool xcShellHooks::hasQueuedEvents() { return xEventRing != nullptr && !xEventRing->xIsEmpty(); }
// The same point fills both coordinate pairs of the event, and its third value is 0.
void xcShellHooks::postButtonEvent(int32_t kind, int32_t code, int32_t x, int32_t y) {
    xPostEvent(xcEvent::make(kind, code, 0, x, y, x, y));
}
void xcShellHooks::keyInput(int32_t key) { xKeyInput(key); }

// Idle work: music, films and streamed sounds, then the network; each does nothing until
// its objects exist.
void xcShellHooks::mediaTick() { xMediaTick(); }
bool xcShellHooks::mediaBusy() { return xMediaBusy(); }
void xcShellHooks::netPoll() { xNetPollMsgs(); }

// Like the other mouse hooks below, this answers false when there is no input object.
bool xcShellHooks::inputMouseMove(int32_t x, int32_t y, uint32_t flags) {
    return xInput != nullptr && xInput->xMouseMove(x, y, flags);
}
bool xcShellHooks::inputLButtonDown(int32_t x, int32_t y, uint32_t flags) {
    return xInput != nullptr && xInput->xLButtonDown(x, y, flags);
}
bool xcShellHooks::inputLButtonDblClk(int32_t x, int32_t y, uint32_t flags) {
    return xInput != nullptr && xInput->xLButtonDblClk(x, y, flags);
}
bool xcShellHooks::inputLButtonUp(int32_t x, int32_t y, uint32_t flags) {
    return xInput != nullptr && xInput->xLButtonUp(x, y, flags);
}
bool xcShellHooks::inputRButtonDown(int32_t x, int32_t y, uint32_t flags) {
    return xInput != nullptr && xInput->xRButtonDown(x, y, flags);
}
bool xcShellHooks::inputRButtonUp(int32_t x, int32_t y, uint32_t flags) {
    return xInput != nullptr && xInput->xRButtonUp(x, y, flags);
}
void xcShellHooks::inputTick(uint32_t flags) {
    if (xInput != nullptr) xInput->xTick(flags);
}

// The flags and the double-click argument are dropped here, as xScrollPress takes only the point.
bool xcShellHooks::scrollPress(int32_t x, int32_t y, uint32_t, bool) { return xScrollPress(x, y); }
bool xcShellHooks::scrollRelease(int32_t x, int32_t y, uint32_t) { return xScrollRelease(x, y); }
bool xcShellHooks::scrollDrag(int32_t x, int32_t y, uint32_t) { return xScrollDrag(x, y); }
bool xcShellHooks::scrollRepeat() { return xScrollRepeat(); }
bool xcShellHooks::listPress(int32_t x, int32_t y, uint32_t, bool doubleClick, bool rightButton) {
    return xListPress(x, y, doubleClick, rightButton);
}

void xcShellHooks::repaintAllLevels() {
    if (xScreenStack == nullptr) return;
    // The depth is itself the index of the top level, hence the <= in the loop. With a depth of 2,
    // levels 0, 1 and 2 are repainted in that order, so upper levels are drawn over lower ones.
    for (int32_t level = 0; level <= xScreenStack->xDepth(); ++level) xScreenStack->xRepaintLevel(level);
}
void xcShellHooks::repaintTop() {
    if (xScreenStack != nullptr) xScreenStack->xRepaintLevel(xScreenStack->xDepth());
}

// The point is changed in place, and stays as it was when there is no top screen.
void xcShellHooks::removeOffset(int32_t& x, int32_t& y) {
    if (const xcInputScreen* top = xTopScreen()) top->xRemoveOffset(x, y);
}
void xcShellHooks::pointerHandler(int32_t x, int32_t y, int16_t modifierMask) {
    if (xcInputScreen* top = xTopScreen()) top->xPointer(x, y, modifierMask);
}

// Without a timer object the id comes from timerId_, which openTimer sets to 1 in the same
// situation. Once xTimer exists its own id and its xOpen result are used instead.
int32_t xcShellHooks::engineTimerId() { return xTimer != nullptr ? xTimer->xGetTimerId() : timerId_; }
int16_t xcShellHooks::openTimer() {
    if (xTimer != nullptr) return xTimer->xOpen();
    timerId_ = 1;
    return 0;
}
void xcShellHooks::timerTick() {
    if (xTimer != nullptr) xTimer->xTick();
}

void xcShellHooks::setCursorPaused(bool paused) {
    if (xAnimCursor != nullptr) xAnimCursor->xSetPaused(paused);
}
void xcShellHooks::pointerMoved(int32_t x, int32_t y) {
    if (xAnimCursor != nullptr) xAnimCursor->xSetPointer(x, y);
}
