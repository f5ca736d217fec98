#include "shell/vaskelApp.h"

#include "engine/core/xDebug.h"
#include "engine/window/xShell.h"
#include "engine/window/xShellHooks.h"
#include "engine/window/xcVorn.h"
#include "game/screens/start/vornHooks.h"
#include "shell/screenIni.h"

namespace tavik::shell {

using vorn::platform::MessageKind;
using vorn::platform::WindowMessage;

namespace {
// While a film or animation runs, the idle loop comes back this often instead of
// sleeping until the next tick.
constexpr int32_t kBusyMediaWaitMs = 5;
} // namespace

GameHooks GameHooks::tavik() {
    GameHooks hooks;
    hooks.init = &VornInit;
    hooks.main = &VornMain;
    hooks.end = &VornEnd;
    return hooks;
}

CVaskelApp::CVaskelApp(vorn::platform::Platform& platform, const GameHooks& game, const ShellOptions& options)
    : platform_(platform), game_(game), options_(options) {}

CVaskelApp::~CVaskelApp() {
    if (xVorn != nullptr && xVorn->xGetPlatform() == &platform_) {
        xVorn->xSetMessageHandler(nullptr);
        xVorn->xAttachPlatform(nullptr);
    }
    view_.reset();
    frame_.reset();
}

bool CVaskelApp::InitApplication() {
    const ScreenSettings screen = readScreenIni();
    xScreenWidth = screen.width;
    xScreenHeight = screen.height;
    xScreenBits = screen.bits;
    if (!startupGuard_) {
        startupGuard_ = true;
        if (game_.init != nullptr && game_.init() == 0) {
            refused_ = true;
            // The game could not start (a network game that could not be set up, say): a
            // caller such as a launcher script must be able to tell.
            platform_.events().postQuit(kStartupFailureExitCode);
        }
    }
    return true;
}

bool CVaskelApp::InitInstance() {
    // A refused start (a network game that could not be set up) ends before any window.
    if (refused_) return true;
    frame_ = std::make_unique<CMainFrame>(platform_);
    view_ = std::make_unique<CVaskelView>(platform_, game_);
    if (xVorn != nullptr) {
        xVorn->xAttachPlatform(&platform_);
        xVorn->xSetMessageHandler([this](const WindowMessage& message) {
            DispatchMessage(message);
            // The engine's own waits (a loading sequence, a fade) pump here, not in Run: an
            // unattended run must still end on time while one of them goes on.
            closeWhenDue();
        });
    }
    view_->OnInitialUpdate();
    return true;
}

bool CVaskelApp::OnIdle(long) {
    if (xAppActive == 0) {
        // The other machine of a network game does not wait for this window to come to the
        // front: its messages are taken, and a joining guest greeted, while nothing else runs.
        xShellHooks().netPoll();
        return false;
    }
    if (xVorn != nullptr) xVorn->xIdle();
    xcShellHooks& hooks = xShellHooks();
    if (hooks.dispatchEvent() != 0) platform_.events().postQuit(0);
    return hooks.hasQueuedEvents();
}

int CVaskelApp::Run() {
    vorn::platform::EventSource& events = platform_.events();
    vorn::os::Clock& clock = platform_.clock();
    closeAt_ = options_.quitAfterMs != 0 ? clock.nowMs64() + options_.quitAfterMs : 0;
    closeSent_ = false;
    long idleCount = 0;
    for (;;) {
        // The old loop asked for idle time again and again while no message waited and so
        // kept a core busy; here idle passes run while engine events wait, and otherwise
        // the loop sleeps until the next message or tick.
        bool moreIdle = false;
        if (!events.hasMessage()) {
            moreIdle = OnIdle(idleCount++);
            xPresentScreen(platform_.presenter());
        }
        int32_t wait = moreIdle ? 0 : -1;
        if (!moreIdle && xAppActive != 0 && xShellHooks().mediaBusy()) wait = kBusyMediaWaitMs;
        if (closeAt_ != 0 && !closeSent_) {
            if (closeWhenDue()) continue;
            const uint64_t left = closeAt_ - clock.nowMs64();
            if (wait < 0 || left < static_cast<uint64_t>(wait)) wait = static_cast<int32_t>(left > 600000 ? 600000 : left);
        }
        WindowMessage message;
        if (!events.nextMessage(message, wait)) {
            if (wait < 0) {
                // Only a headless source with nothing scripted and no timer says this.
                xDebugPrintf(0, "shell: no message can arrive any more, ending\n");
                return 0;
            }
            continue;
        }
        idleCount = 0;
        if (message.kind == MessageKind::Quit) return message.code;
        DispatchMessage(message);
        xPresentScreen(platform_.presenter());
    }
}

bool CVaskelApp::closeWhenDue() {
    if (closeAt_ == 0 || closeSent_ || platform_.clock().nowMs64() < closeAt_) return false;
    closeSent_ = true;
    DispatchMessage(WindowMessage::simple(MessageKind::Close));
    return true;
}

int CVaskelApp::ExitInstance() {
    if (game_.end != nullptr) game_.end();
    return 0;
}

void CVaskelApp::DispatchMessage(const WindowMessage& message) {
    switch (message.kind) {
    case MessageKind::Close:
        if (frame_) frame_->OnClose();
        else platform_.events().postQuit(0);
        return;
    case MessageKind::Activate:
        if (frame_) frame_->OnActivate(message.active);
        return;
    case MessageKind::ActivateApp:
        if (frame_) frame_->OnActivateApp(message.active);
        return;
    case MessageKind::Wake:
        xPresentScreen(platform_.presenter());
        return;
    case MessageKind::None:
    case MessageKind::Quit:
        return;
    default:
        break;
    }
    if (!view_) return;
    switch (message.kind) {
    case MessageKind::Paint: view_->OnPaint(); break;
    case MessageKind::Timer: view_->OnTimer(message.code); break;
    case MessageKind::KeyDown: view_->OnKeyDown(message.key); break;
    case MessageKind::KeyUp: view_->OnKeyUp(message.key); break;
    case MessageKind::Char: view_->OnChar(message.key); break;
    case MessageKind::MouseMove:
    case MessageKind::LeftButtonDown:
    case MessageKind::LeftButtonUp:
    case MessageKind::LeftButtonDoubleClick:
    case MessageKind::RightButtonDown:
    case MessageKind::RightButtonUp:
    case MessageKind::RightButtonDoubleClick: view_->OnMouse(message); break;
    default: break;
    }
}

// ---------------------------------------------------------------------------------------

void CMainFrame::OnClose() {
    // The old frame ended the process on the spot here, so the game's shut-down hook never
    // ran; the close request now takes the ordinary quit path and VornEnd runs.
    if (xAppActive != 0 && xVorn != nullptr) {
        xVorn->xQuit(1);
        return;
    }
    platform_.events().postQuit(0);
}

void CMainFrame::OnActivate(bool active) {
    if (active || xAppActive == 0 || xDisplay == nullptr) return;
    // No screen write of the cursor thread may be under way when the screen is given up.
    std::lock_guard<vorn::os::RecursiveMutex> lock(xBlitMutex);
    xAppActive = 0;
    xShellHooks().setCursorPaused(true);
}

void CMainFrame::OnActivateApp(bool active) {
    if (!active || xAppActive != 0) return;
    xAppActive = 1;
    xShellHooks().setCursorPaused(false);
}

} // namespace tavik::shell
