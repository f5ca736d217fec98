#pragma once
// The application shell: the application object, the frame and the view of the old
// single-document program, as plain classes on top of a platform back-end. The
// application's idle handler is the engine's main loop; the view turns mouse, key, timer
// and paint messages into engine work; the game's hooks run at fixed points.
#include "engine/display/xcDirectDraw.h"
#include "platform/api/platform.h"

#include <cstdint>
#include <memory>

namespace tavik::shell {

// The game's start-up and shut-down hooks (the real ones, or a test's).
struct GameHooks {
    int (*init)() = nullptr;     // 0 ends the program before the window opens
    int16_t (*main)() = nullptr; // nonzero: the engine's failed open step
    int (*end)() = nullptr;
    // VornInit, VornMain and VornEnd of the game.
    static GameHooks tavik();
};

struct ShellOptions {
    // When nonzero, the window is asked to close this many milliseconds (of the
    // platform's clock) after the loop started: unattended runs and tests.
    uint64_t quitAfterMs = 0;
};

// Caption and texts of the shell's own boxes.
inline constexpr const char* kShellBoxCaption = "Message...";
inline constexpr const char* kDisplayFailedText = "Error initializing DirectDraw";
inline constexpr const char* kVornFailedText = "Error initializing VORN";

// The interval of the view's timer 1, the engine tick.
inline constexpr int32_t kTickMs = 100;

// Exit code of a run that ended because start-up failed.
inline constexpr int32_t kStartupFailureExitCode = 1;

class CMainFrame {
public:
    explicit CMainFrame(vorn::platform::Platform& platform) : platform_(platform) {}

    // The window's close request (window manager, Alt+F4).
    void OnClose();
    void OnActivate(bool active);
    void OnActivateApp(bool active);

private:
    vorn::platform::Platform& platform_;
};

class CVaskelView {
public:
    CVaskelView(vorn::platform::Platform& platform, const GameHooks& game);
    ~CVaskelView();
    CVaskelView(const CVaskelView&) = delete;
    CVaskelView& operator=(const CVaskelView&) = delete;

    // Creates the display object and starts timer 1.
    void OnInitialUpdate();
    void OnTimer(int32_t id);
    void OnMouse(const vorn::platform::WindowMessage& message);
    void OnKeyDown(uint32_t virtualKey);
    void OnKeyUp(uint32_t virtualKey);
    void OnChar(uint32_t character);
    void OnPaint();

    bool isDisplayReady() const { return displayReady_; }
    bool isStarted() const { return started_; }

private:
    void runVornMain();
    void leftButtonDown(int32_t x, int32_t y, uint32_t flags, bool alwaysDouble);
    void engineTick();

    vorn::platform::Platform& platform_;
    GameHooks game_;
    std::unique_ptr<xcDirectDraw> display_;
    bool displayReady_ = false;
    bool started_ = false;
    bool hasPreviousClick_ = false;
};

class CVaskelApp {
public:
    CVaskelApp(vorn::platform::Platform& platform, const GameHooks& game, const ShellOptions& options = {});
    ~CVaskelApp();
    CVaskelApp(const CVaskelApp&) = delete;
    CVaskelApp& operator=(const CVaskelApp&) = delete;

    // Reads SCREEN.INI and runs VornInit once; a 0 answer posts the quit message with the
    // start-up failure's exit code.
    bool InitApplication();
    // Creates frame and view (unless start-up was already refused) and attaches the
    // platform to the engine object.
    bool InitInstance();
    // One idle pass: while active, the engine's idle work and one engine event. Answers
    // whether more idle work is waiting, so that the loop sleeps when there is none.
    bool OnIdle(long count);
    // The message loop; answers the quit code.
    int Run();
    // Runs VornEnd.
    int ExitInstance();

    // Hands a message to the frame or the view, as the window procedure did.
    void DispatchMessage(const vorn::platform::WindowMessage& message);

    CMainFrame* frame() { return frame_.get(); }
    CVaskelView* view() { return view_.get(); }

private:
    // Sends the close request once the unattended run's time is up; true when it did.
    bool closeWhenDue();

    vorn::platform::Platform& platform_;
    GameHooks game_;
    ShellOptions options_;
    uint64_t closeAt_ = 0; // 0: no unattended end
    bool closeSent_ = false;
    bool startupGuard_ = false;
    bool refused_ = false;
    std::unique_ptr<CMainFrame> frame_;
    std::unique_ptr<CVaskelView> view_;
};

} // namespace tavik::shell
