/*
 * Opens the engine step by step, then serves its waits one message at a time. xOpen sends each
 * numbered step through runStep, which picks a forced failure, a plugged function or the built-in
 * step, in that order. Afterwards xPumpWait either hands on a waiting message or does the idle
 * work through the shell hooks, and then presents the screen. The plugged steps and the forced
 * failure are shared by all xcVorn objects, and the window itself is reached through the attached
 * platform, which may be null.
 */
#include "engine/window/xcVorn.h"

#include "engine/core/xDebug.h"
#include "engine/window/xShell.h"
#include "engine/window/xShellHooks.h"

#include <cstring>
#include <mutex>

vorn::os::RecursiveMutex xBlitMutex;
xcVorn* xVorn = nullptr;

void xPresentScreen(vorn::platform::Presenter& presenter) {
    // The mutex is recursive, so a thread that already holds it for drawing can present without
    // blocking itself.
    std::lock_guard<vorn::os::RecursiveMutex> lock(xBlitMutex);
    presenter.present();
}

namespace {

// One entry more than there are steps, so that a step number is its own index; entry 0 stays
// unused.
std::array<xOpenStepFn, xcVorn::kOpenSteps + 1> gPluggedSteps{};
int32_t gForcedFailure = 0;

} // namespace

xcVorn::xcVorn() : width_(xScreenWidth), height_(xScreenHeight), bits_(xScreenBits) {}

xcVorn::~xcVorn() {
    // The mutex, device context and icon of the old object needed releasing here; ours are
    // plain members. The path-prefix callback handed to the file layer must not outlive us.
    if (xGetPathPrefixCallback() != nullptr) xSetPathPrefixCallback(nullptr);
}

void xcVorn::xSetOpenStep(int32_t step, xOpenStepFn fn) {
    if (step < 1 || step > kOpenSteps) return;
    gPluggedSteps[static_cast<size_t>(step)] = fn;
}

// Stays in force for every later xOpen until it is set to 0, a number no step has.
void xcVorn::xForceOpenFailure(int32_t step) { gForcedFailure = step; }

int32_t xcVorn::stepCreateMutex(xcVorn&, const char*) {
    // xBlitMutex exists from load on, so that nothing can write the screen unguarded
    // before the engine is open; there is nothing left that could fail.
    return 0;
}

// Succeeds only with a platform attached and its presenter open, so xAttachPlatform has to come
// before xOpen.
int32_t xcVorn::stepMainWindow(xcVorn& vorn, const char*) {
    return vorn.platform_ != nullptr && vorn.platform_->presenter().isOpen() ? 0 : 1;
}

int32_t xcVorn::stepDeviceContext(xcVorn& vorn, const char*) {
    return vorn.platform_ != nullptr && vorn.platform_->presenter().pixels() != nullptr ? 0 : 1;
}

int32_t xcVorn::stepPalette(xcVorn& vorn, const char* paletteFile) {
    if (paletteFile != nullptr && paletteFile[0] != '\0') {
        // Loading a palette file is the display objects' step; without them nothing can.
        xDebugPrintf(0, "xcVorn:xOpen: step 5 has no palette loader for %s\n", paletteFile);
        return 1;
    }
    if (vorn.platform_ == nullptr) return 1;
    // Entries 10 to 245 belong to the program: black until it loads its palette.
    vorn::platform::PaletteColour black[236] = {};
    std::lock_guard<vorn::os::RecursiveMutex> lock(xBlitMutex);
    // Starting at 10, 236 entries end at 245; entries 0 to 9 and 246 to 255 are left as they are.
    vorn.platform_->presenter().setPalette(10, 236, black);
    return 0;
}

int32_t xcVorn::stepTimer(xcVorn&, const char*) { return xShellHooks().openTimer(); }

// The forced failure is tested first so that it also overrides a plugged step. Indexes the table
// unchecked: step must lie in 1 to kOpenSteps, as it does in xOpen.
int32_t xcVorn::runStep(int32_t step, const char* paletteFile) {
    if (step == gForcedFailure) {
        xDebugPrintf(0, "xcVorn:xOpen: step %d made to fail\n", static_cast<int>(step));
        return 1;
    }
    if (xOpenStepFn plugged = gPluggedSteps[static_cast<size_t>(step)]) return plugged(*this, paletteFile);
    switch (step) {
    case 1: return stepCreateMutex(*this, paletteFile);
    case 2: return stepMainWindow(*this, paletteFile);
    case 3: return stepDeviceContext(*this, paletteFile);
    case 5: return stepPalette(*this, paletteFile);
    case 6: return stepTimer(*this, paletteFile);
    default:
        // The part that does this step was not built with the engine objects.
        xDebugPrintf(0, "xcVorn:xOpen: step %d has no loader\n", static_cast<int>(step));
        return 1;
    }
}

// Stops at the first failing step. Title, callbacks and icon are stored after step 1, so a failure
// from step 2 on leaves the new ones in place.
int16_t xcVorn::xOpen(xQuitConfirmFn quitConfirm, const char* title, const vorn::platform::IconImage* icon,
                      const char* paletteFile, xPathPrefixFn pathPrefix) {
    xDebugPrintf(9, "xcVorn:xOpen:\n");
    if (runStep(1, paletteFile) != 0) return 1;

    quitConfirm_ = quitConfirm;
    title_.fill('\0');
    if (title != nullptr) std::strncpy(title_.data(), title, kTitleSize - 1);
    // Null takes out a callback set earlier.
    xSetPathPrefixCallback(pathPrefix);
    hasIcon_ = icon != nullptr;
    if (icon != nullptr) icon_ = *icon;

    if (runStep(2, paletteFile) != 0) return 2;
    if (runStep(3, paletteFile) != 0) return 3;
    // Handing the display to the palette and the bitmap list happens in their own steps.
    if (runStep(4, paletteFile) != 0) return 4;

    // Read again because the shell may have changed the size since the constructor copied it;
    // steps 5 to 11 see the new values.
    width_ = xScreenWidth;
    height_ = xScreenHeight;
    bits_ = xScreenBits;
    originX_ = 0;
    originY_ = 0;

    for (int32_t step = 5; step <= kOpenSteps; ++step)
        if (runStep(step, paletteFile) != 0) return static_cast<int16_t>(step);
    return 0;
}

int16_t xcVorn::xOpenDefault() { return xOpen(nullptr, "VORN4 Application", nullptr, nullptr, nullptr); }

bool xcVorn::xQuit(int32_t confirm) {
    // Evaluated left to right: the callback runs only when confirm is nonzero and a callback
    // exists.
    const bool yes = confirm == 0 || quitConfirm_ == nullptr || quitConfirm_();
    // Without a platform nothing is posted, yet the answer is still yes.
    if (yes && platform_ != nullptr) platform_->events().postQuit(quitCode_);
    return yes;
}

void xcVorn::xIdle() {
    xcShellHooks& hooks = xShellHooks();
    hooks.mediaTick();
    hooks.netPoll();
}

uint16_t xcVorn::xPumpOnce(int32_t runEvents) { return xPumpWait(runEvents, 0); }

// An answer of 0 does not tell the cases apart: it can mean a quit message, an idle pass without
// events or an event handler that returned 0.
uint16_t xcVorn::xPumpWait(int32_t runEvents, int32_t maxWaitMs) {
    uint16_t answer = 0;
    vorn::platform::WindowMessage message;
    if (maxWaitMs < 0) maxWaitMs = 0;
    if (platform_ != nullptr && platform_->events().nextMessage(message, maxWaitMs)) {
        if (message.kind == vorn::platform::MessageKind::Quit) {
            quitSeen_ = true;
            // Reposted with the code it carried, not with quitCode_, so the exit code first asked
            // for survives the wait.
            platform_->events().postQuit(message.code);
        } else {
            // Without a handler the message is dropped, but its kind is still answered.
            if (messageHandler_) messageHandler_(message);
            answer = static_cast<uint16_t>(message.kind);
        }
    } else {
        xIdle();
        // Events run only when no message was waiting, so window messages go first.
        if (runEvents != 0) answer = static_cast<uint16_t>(xShellHooks().dispatchEvent());
    }
    // Reached from every branch, so drawing done by a message handler, the idle work or an event
    // is shown before the caller continues.
    if (platform_ != nullptr) xPresentScreen(platform_->presenter());
    return answer;
}

std::string xcVorn::xGetPathPrefix(int32_t prefixId, const char* name) const {
    return xPathPrefixFor(prefixId, name != nullptr ? name : "");
}

void xcVorn::xSetPathPrefix(xPathPrefixFn pathPrefix) { xSetPathPrefixCallback(pathPrefix); }

void xcVorn::xSetTitle(const char* text) {
    // Clearing the whole buffer removes the rest of a longer old title and leaves the last byte
    // zero, since at most 35 characters are copied.
    title_.fill('\0');
    if (text != nullptr) std::strncpy(title_.data(), text, kTitleSize - 1);
    if (platform_ != nullptr) platform_->presenter().setTitle(title_.data());
}

void xcVorn::xSetIcon(const vorn::platform::IconImage& icon, bool big) {
    // The copy is kept even when no platform is attached to show it.
    icon_ = icon;
    hasIcon_ = true;
    if (platform_ != nullptr) platform_->presenter().setIcon(icon, big);
}

void xcVorn::xMinimise() {
    if (platform_ != nullptr) platform_->presenter().minimise();
}
