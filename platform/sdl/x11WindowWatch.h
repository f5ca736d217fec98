#pragma once
// The SDL window's X11 side. A window destroyed from outside the program (`xdotool
// windowclose`, a window manager's destroy) makes every later X request on it fail, and
// Xlib's own error handler ends the process on the first such error. While a window is
// watched, the errors about it are taken as the news that it is gone, as is the destroy
// notice; the back-end then asks the program to close as if the window's close button had
// been pressed. Only with SDL's X11 video driver; elsewhere nothing is watched.
#include <SDL.h>

namespace vorn::platform::x11 {

// Watches `window` (its X11 errors and its destroy notice); an earlier watch ends. Answers
// false when the window is not an X11 one (another video driver) or X11 is not built in.
bool watchWindow(SDL_Window* window);
// Ends the watch and gives the error handler back; errors are Xlib's again.
void endWatch();
// True from the moment the X server told that the watched window is gone (by an error about
// it, or by its destroy notice handed to noteEvent).
bool windowGone();
// Looks at one SDL event: a window-manager event telling that the watched window was
// destroyed marks it gone. Answers windowGone().
bool noteEvent(const SDL_Event& event);

} // namespace vorn::platform::x11
