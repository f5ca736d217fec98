#include "platform/sdl/x11WindowWatch.h"

#ifdef VORN_HAVE_X11
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xproto.h>

#include <atomic>
#include <cstdio>
#endif

namespace vorn::platform::x11 {

#ifdef VORN_HAVE_X11

namespace {

using ErrorHandler = int (*)(Display*, XErrorEvent*);

// Xlib calls the error handler on whichever thread reads the reply; the state is atomic.
std::atomic<unsigned long> gWatched{0};
std::atomic<bool> gGone{false};
ErrorHandler gPrevious = nullptr;
bool gInstalled = false;
Display* gDisplay = nullptr;

int onXError(Display* display, XErrorEvent* error) {
    const unsigned long watched = gWatched.load();
    if (watched != 0) {
        const bool aboutTheWindow =
            error->resourceid == watched && (error->error_code == BadWindow || error->error_code == BadDrawable);
        // Once the window is gone, whatever still refers to it (its renderer's drawables, its
        // cursor, the final destroy) fails too: the program is closing, none of it matters.
        if (aboutTheWindow || gGone.load()) {
            if (!gGone.exchange(true))
                std::fprintf(stderr, "tavik: the window was destroyed from outside; the program closes\n");
            return 0;
        }
    }
    return gPrevious != nullptr ? gPrevious(display, error) : 0;
}

} // namespace

bool watchWindow(SDL_Window* window) {
    endWatch();
    if (window == nullptr) return false;
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11) return false;
    gGone = false;
    gWatched = static_cast<unsigned long>(info.info.x11.window);
    gDisplay = info.info.x11.display;
    if (!gInstalled) {
        gPrevious = XSetErrorHandler(&onXError);
        gInstalled = true;
    }
    // The destroy notice comes as a window-manager event.
    SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
    return true;
}

void endWatch() {
    // Replies to what was sent about the window (its destruction last) come back while the
    // handler still takes them.
    if (gDisplay != nullptr && gInstalled) XSync(gDisplay, False);
    gDisplay = nullptr;
    gWatched = 0;
    gGone = false;
    if (!gInstalled) return;
    gInstalled = false;
    const ErrorHandler current = XSetErrorHandler(gPrevious);
    // Someone installed a handler over ours since: theirs stays, and still reaches ours' old
    // predecessor through its own chain.
    if (current != &onXError) XSetErrorHandler(current);
    SDL_EventState(SDL_SYSWMEVENT, SDL_DISABLE);
}

bool windowGone() { return gGone.load(); }

bool noteEvent(const SDL_Event& event) {
    if (event.type != SDL_SYSWMEVENT || event.syswm.msg == nullptr || event.syswm.msg->subsystem != SDL_SYSWM_X11)
        return windowGone();
    const XEvent& x = event.syswm.msg->msg.x11.event;
    const unsigned long watched = gWatched.load();
    if (watched != 0 && x.type == DestroyNotify && x.xdestroywindow.window == watched) gGone = true;
    return windowGone();
}

#else

bool watchWindow(SDL_Window*) { return false; }
void endWatch() {}
bool windowGone() { return false; }
bool noteEvent(const SDL_Event&) { return false; }

#endif

} // namespace vorn::platform::x11
