#pragma once
// The engine's application object: opens the engine in eleven numbered steps, holds the
// window (the platform back-end), its title and icon, the screen size and the game's
// callbacks, and owns the blit mutex that serialises every write to the screen. Also the
// engine's idle step and the one-message pump of its waits.
#include "engine/core/xDice.h"
#include "engine/core/xPathPrefix.h"
#include "platform/api/platform.h"
#include "platform/os/thread.h"

#include <array>
#include <cstdint>
#include <functional>
#include <string>

// Every write to the screen and to the display palette waits on it without limit. The
// cursor thread and the introduction thread share it with the UI thread.
extern vorn::os::RecursiveMutex xBlitMutex;

// Shows what was written to the screen; under the blit mutex, because the cursor thread
// writes into the same pixels.
void xPresentScreen(vorn::platform::Presenter& presenter);

using xQuitConfirmFn = bool (*)();

class xcVorn;

// One open step: 0 on success, any other value fails the step (xOpen then answers the
// step's number). `paletteFile` is xOpen's argument (null: none).
using xOpenStepFn = int32_t (*)(xcVorn& vorn, const char* paletteFile);

class xcVorn {
public:
    static constexpr int32_t kOpenSteps = 11;
    static constexpr size_t kTitleSize = 36; // including the terminating zero

    // Copies the screen size from the shell's values (still 640 x 480 x 8 when the object
    // is built before SCREEN.INI was read).
    xcVorn();
    ~xcVorn();
    xcVorn(const xcVorn&) = delete;
    xcVorn& operator=(const xcVorn&) = delete;

    // The back-end that stands for the main window; the shell attaches it when the frame
    // exists. Not owned.
    void xAttachPlatform(vorn::platform::Platform* platform) { platform_ = platform; }
    vorn::platform::Platform* xGetPlatform() const { return platform_; }

    // Opens the engine; 0 on success or the number (1..11) of the first step that failed.
    // Nothing done by earlier steps is undone.
    int16_t xOpen(xQuitConfirmFn quitConfirm, const char* title, const vorn::platform::IconImage* icon,
                  const char* paletteFile, xPathPrefixFn pathPrefix);
    // The way the game opens it: title "VORN4 Application", no callbacks, no icon, no palette.
    int16_t xOpenDefault();

    // With confirm set and a confirmation callback, asks it; otherwise the answer is yes.
    // On yes the quit message is posted, with the code set below. Answers the decision.
    bool xQuit(int32_t confirm);
    // The exit code xQuit ends the program with from now on (0 at start): a start that
    // failed ends non-zero whether the player answers its message or closes the window.
    void xSetQuitCode(int32_t code) { quitCode_ = code; }
    int32_t xGetQuitCode() const { return quitCode_; }

    // The engine's idle work: media service, then the session poll.
    void xIdle();

    // One step of the engine waits' private message loop. A waiting message is handed to
    // the shell and its number (low 16 bits) answered; a quit message answers 0 and stays
    // in force (it is posted again, and xQuitSeen turns true) so that the program still
    // ends after the wait. With no message: the idle work, then with runEvents one engine
    // event, whose handler's answer is returned. Whatever was drawn is presented.
    uint16_t xPumpOnce(int32_t runEvents);
    // The same, but when no message waits it first sleeps up to maxWaitMs for one (the
    // engine's waits use it so that they do not keep a core busy; the idle work still runs
    // after every sleep).
    uint16_t xPumpWait(int32_t runEvents, int32_t maxWaitMs);
    bool xQuitSeen() const { return quitSeen_; }

    // The shell's window procedure, which xPumpOnce hands messages to.
    void xSetMessageHandler(std::function<void(const vorn::platform::WindowMessage&)> handler) {
        messageHandler_ = std::move(handler);
    }

    // The prefix the path-prefix callback gives for (prefixId, name), "" without one.
    std::string xGetPathPrefix(int32_t prefixId, const char* name) const;
    void xSetPathPrefix(xPathPrefixFn pathPrefix);

    // Keeps at most 35 characters (a longer title is cut) and sets the window caption.
    void xSetTitle(const char* text);
    const char* xGetTitle() const { return title_.data(); }
    void xSetIcon(const vorn::platform::IconImage& icon, bool big);
    void xMinimise();

    const char* xGetVersion() const { return version_; }
    int32_t xGetWidth() const { return width_; }
    int32_t xGetHeight() const { return height_; }
    int32_t xGetBits() const { return bits_; }
    int32_t xGetOriginX() const { return originX_; }
    int32_t xGetOriginY() const { return originY_; }

    // Later engine parts plug their open step in here (4 cursor, 5 palette, 6 timer,
    // 7 resource file, 8 fonts, 9 bitmaps, 10 media, 11 image cuts). Steps 1 to 3, 6 and
    // the palette step without a palette file are the object's own; any other step with
    // nothing plugged in logs that it has no loader and fails with its number. Null puts
    // the default back.
    static void xSetOpenStep(int32_t step, xOpenStepFn fn);
    // For diagnosis and tests: makes step `step` fail (0: none).
    static void xForceOpenFailure(int32_t step);

private:
    static int32_t stepCreateMutex(xcVorn& vorn, const char* paletteFile);
    static int32_t stepMainWindow(xcVorn& vorn, const char* paletteFile);
    static int32_t stepDeviceContext(xcVorn& vorn, const char* paletteFile);
    static int32_t stepPalette(xcVorn& vorn, const char* paletteFile);
    static int32_t stepTimer(xcVorn& vorn, const char* paletteFile);
    int32_t runStep(int32_t step, const char* paletteFile);

    char version_[9] = "VORN 4.1";
    xQuitConfirmFn quitConfirm_ = nullptr;
    std::array<char, kTitleSize> title_{};
    vorn::platform::IconImage icon_{};
    bool hasIcon_ = false;
    vorn::platform::Platform* platform_ = nullptr;
    int32_t width_ = 0;
    int32_t height_ = 0;
    int32_t bits_ = 0;
    int32_t originX_ = 0;
    int32_t originY_ = 0;
    bool quitSeen_ = false;
    int32_t quitCode_ = 0;
    std::function<void(const vorn::platform::WindowMessage&)> messageHandler_;
};

// The engine's one application object while xcEngineObjects holds it; null otherwise.
extern xcVorn* xVorn;
