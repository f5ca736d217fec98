#pragma once
// One back-end: the screen, the message source, the message boxes and the clock that
// its timers and waits use. The shell picks one at run time (SDL, or the headless one)
// and hands it to the engine; nothing above the platform layer knows which it got.
#include "platform/api/eventSource.h"
#include "platform/api/messageBoxes.h"
#include "platform/api/presenter.h"
#include "platform/os/clock.h"

namespace vorn::platform {

class Platform {
public:
    virtual ~Platform() = default;
    virtual const char* name() const = 0;
    virtual Presenter& presenter() = 0;
    virtual EventSource& events() = 0;
    virtual MessageBoxes& messageBoxes() = 0;
    virtual os::Clock& clock() = 0;
};

} // namespace vorn::platform
