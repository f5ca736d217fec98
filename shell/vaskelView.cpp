/*
 * Connects the platform's window messages to the engine's shell hooks. OnInitialUpdate creates the
 * display and starts timer 1, whose first tick runs the game's main function once. From then on,
 * timer ticks drive engineTick, and mouse and key messages go on to the hooks; before that, they
 * update only the shared pointer position and flags. Handlers and ticks share the globals xMouseX,
 * xMouseY, xMouseFlags, xAppActive and xDisplay.
 */
#include "shell/vaskelApp.h"

#include "engine/window/xShell.h"
#include "engine/window/xShellHooks.h"
#include "engine/window/xcVorn.h"
#include "shell/initErrors.h"
#include "shell/keyTable.h"

#include <cstdio>

namespace tavik::shell {

using vorn::platform::MessageKind;
using vorn::platform::WindowMessage;

namespace {
// Exclusive limit: presses 399 ms apart pair up, presses 400 ms apart do not.
constexpr uint32_t kDoubleClickMs = 400;
// Caption, pattern and the eleven step texts.
constexpr size_t kInitErrorLines = 13;
} // namespace

CVaskelView::CVaskelView(vorn::platform::Platform& platform, const GameHooks& game)
    : platform_(platform), game_(game) {}

CVaskelView::~CVaskelView() {
    platform_.events().stopTimer(1);
    // xDisplay only borrows the object display_ owns, so it is cleared before that member is
    // destroyed, and left alone if it points to another display.
    if (xDisplay == display_.get()) xDisplay = nullptr;
}

// On failure it returns before xDisplay is set and the timer started, so no tick leads to
// runVornMain and painting finds no display.
void CVaskelView::OnInitialUpdate() {
    display_ = std::make_unique<xcDirectDraw>(platform_.presenter(), xScreenWidth, xScreenHeight);
    if (!display_->xIsReady()) {
        const std::string why = platform_.presenter().lastError();
        if (!why.empty()) std::fprintf(stderr, "tavik: %s\n", why.c_str());
        platform_.messageBoxes().show(kShellBoxCaption, kDisplayFailedText);
        platform_.events().postQuit(kStartupFailureExitCode);
        return;
    }
    xDisplay = display_.get();
    platform_.events().startTimer(1, kTickMs);
    displayReady_ = true;
}

void CVaskelView::runVornMain() {
    // Set before the call, so that a timer 1 tick handled while main is still running cannot enter
    // it again.
    started_ = true;
    // A missing main counts as step 0, which is success; any other value is the failed step and
    // ends in a message box and quit.
    const int16_t step = game_.main != nullptr ? game_.main() : 0;
    if (step == 0) return;
    // Read the activity after VornMain: it may have run long enough to lose the screen.
    if (xAppActive != 0) {
        const std::vector<std::string> lines = readInitErrorLines(kInitErrorLines);
        // Without the file of start-up texts there are no game data to speak of at all.
        const StartupFailureBox box = lines.empty() ? gameDataNotFound(step) : composeStartupFailure(lines, step);
        platform_.messageBoxes().show(box.caption, box.text);
    } else {
        platform_.messageBoxes().show(kShellBoxCaption, kVornFailedText);
    }
    // The old shell quit with code 0 here; a failed start now tells its caller so.
    platform_.events().postQuit(kStartupFailureExitCode);
}

// The start does not depend on xAppActive, but engine ticks do. Once started, timer 1 has no
// special role and drives the engine only if its id equals engineTimerId().
void CVaskelView::OnTimer(int32_t id) {
    if (id == 1 && !started_) {
        runVornMain();
        return;
    }
    if (xAppActive == 0) return;
    if (id == xShellHooks().engineTimerId()) engineTick();
}

void CVaskelView::engineTick() {
    xcShellHooks& hooks = xShellHooks();
    int32_t x = 0;
    int32_t y = 0;
    platform_.events().pointerPosition(x, y);
    xMouseX = x;
    xMouseY = y;
    // The globals and pointerMoved get the position as polled; pointerHandler gets it after
    // removeOffset, so this order matters.
    hooks.pointerMoved(x, y);
    const int16_t mask = hooks.modifiers(xMouseFlags);
    hooks.removeOffset(x, y);
    hooks.pointerHandler(x, y, mask);
    // A repeating scroll uses up the tick: neither inputTick nor timerTick runs.
    if (hooks.scrollRepeat()) return;
    hooks.inputTick(xMouseFlags);
    hooks.timerTick();
}

void CVaskelView::leftButtonDown(int32_t x, int32_t y, uint32_t flags, bool alwaysDouble) {
    const uint32_t now = platform_.clock().nowMs();
    // Unsigned subtraction survives the wrap: a press at 4294967196 and the next at 100 give 200.
    const uint32_t since = now - xLastClickTime; // wraps correctly after 49 days
    // The first press of the run has nothing to pair with, whatever the clock says.
    const bool isDouble = alwaysDouble || (hasPreviousClick_ && since > 0 && since < kDoubleClickMs);
    // Stored for every press, even one a scroll or list then takes. Presses at 1000, 1300 and 1500
    // therefore make the second and the third both doubles.
    xLastClickTime = now;
    hasPreviousClick_ = true;
    xcShellHooks& hooks = xShellHooks();
    // The first hook to return true takes the press; one that nobody takes is posted as a button
    // event, with 1 for down and 0 for up.
    if (hooks.scrollPress(x, y, flags, false)) return;
    if (hooks.listPress(x, y, flags, isDouble, false)) return;
    const bool taken = isDouble ? hooks.inputLButtonDblClk(x, y, flags) : hooks.inputLButtonDown(x, y, flags);
    if (!taken) hooks.postButtonEvent(xk_EVENT_LBUTTON, 1, x, y);
}

void CVaskelView::OnMouse(const WindowMessage& message) {
    const int32_t x = message.x;
    const int32_t y = message.y;
    const uint32_t flags = message.mouseFlags;
    xMouseX = x;
    xMouseY = y;
    // Replaces the whole mask, including Shift and Control bits set by the key handlers.
    xMouseFlags = flags;
    xcShellHooks& hooks = xShellHooks();
    // The cursor thread draws the pointer where the last message saw it.
    hooks.pointerMoved(x, y);
    if (!started_) return;
    switch (message.kind) {
    case MessageKind::LeftButtonDown: leftButtonDown(x, y, flags, false); break;
    case MessageKind::LeftButtonDoubleClick: leftButtonDown(x, y, flags, true); break;
    case MessageKind::LeftButtonUp:
        if (hooks.scrollRelease(x, y, flags)) break;
        if (hooks.listRelease(x, y, flags)) break;
        if (hooks.inputLButtonUp(x, y, flags)) break;
        hooks.postButtonEvent(xk_EVENT_LBUTTON, 0, x, y);
        break;
    case MessageKind::RightButtonDown:
        if (hooks.scrollPress(x, y, flags, true)) break;
        if (hooks.listPress(x, y, flags, false, true)) break;
        if (hooks.inputRButtonDown(x, y, flags)) break;
        hooks.postButtonEvent(xk_EVENT_RBUTTON, 1, x, y);
        break;
    case MessageKind::RightButtonUp:
        if (hooks.scrollRelease(x, y, flags)) break;
        if (hooks.listRelease(x, y, flags)) break;
        if (hooks.inputRButtonUp(x, y, flags)) break;
        hooks.postButtonEvent(xk_EVENT_RBUTTON, 0, x, y);
        break;
    // Unlike the buttons, a move nobody takes is dropped without an event.
    case MessageKind::MouseMove:
        if (hooks.scrollDrag(x, y, flags)) break;
        if (hooks.listMove(x, y, flags)) break;
        hooks.inputMouseMove(x, y, flags);
        break;
    default: break; // right double click: nothing
    }
}

void CVaskelView::OnKeyDown(uint32_t virtualKey) {
    namespace vk = vorn::platform::vk;
    // Modifiers are tracked before the start too, since engineTick reads them from xMouseFlags
    // between mouse messages.
    if (virtualKey == vk::Shift) xMouseFlags |= vorn::platform::kMouseFlagShift;
    if (virtualKey == vk::Control) xMouseFlags |= vorn::platform::kMouseFlagControl;
    if (!started_) return;
    const int32_t code = engineKeyCode(virtualKey);
    // Code 0 means the key has no engine code and is ignored here.
    if (code != 0) xShellHooks().keyInput(code);
}

void CVaskelView::OnKeyUp(uint32_t virtualKey) {
    namespace vk = vorn::platform::vk;
    if (virtualKey == vk::Shift) xMouseFlags &= ~vorn::platform::kMouseFlagShift;
    if (virtualKey == vk::Control) xMouseFlags &= ~vorn::platform::kMouseFlagControl;
}

void CVaskelView::OnChar(uint32_t character) {
    if (!started_) return;
    // Characters share keyInput with the codes from OnKeyDown, so a key that yields both would
    // arrive twice.
    xShellHooks().keyInput(static_cast<int32_t>(character));
}

void CVaskelView::OnPaint() {
    if (xAppActive == 0 || xDisplay == nullptr) return;
    // The fill must come first, or it would wipe out the repainted levels.
    xDisplay->xFillAbs(0, 0, xScreenWidth, xScreenHeight, 0);
    xShellHooks().repaintAllLevels();
}

} // namespace tavik::shell
