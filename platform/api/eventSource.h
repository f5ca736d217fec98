#pragma once
// Where the shell's messages come from: the back-end's input, its window-manager
// notices, timers and the quit request. Only the UI thread calls it, except `wake`.
#include "platform/api/windowMessage.h"

#include <cstdint>

namespace vorn::platform {

class EventSource {
public:
    virtual ~EventSource() = default;

    // Takes the next message. When none is waiting, waits at most `maxWaitMs`
    // milliseconds (0: do not wait) for one, a due timer or a wake-up; answers false
    // when the time ran out. A posted quit is answered once, after every message
    // queued before it.
    virtual bool nextMessage(WindowMessage& message, int32_t maxWaitMs) = 0;

    // Whether a message (or a due timer) is waiting now, without taking it.
    virtual bool hasMessage() = 0;

    // Queues the quit message with its exit code.
    virtual void postQuit(int32_t exitCode) = 0;

    // A timer delivers a Timer message every `periodMs` while the loop asks for
    // messages; like the old window timers, at most one tick of a timer waits at a time
    // and ticks missed while the program was busy are not made up. Starting a running
    // id restarts it.
    virtual void startTimer(int32_t id, int32_t periodMs) = 0;
    virtual void stopTimer(int32_t id) = 0;

    // The pointer's last known position on the logical screen.
    virtual void pointerPosition(int32_t& x, int32_t& y) const = 0;

    // Any thread: ends a wait of the UI thread with a Wake message (used after the
    // cursor thread drew, so that the UI thread presents).
    virtual void wake() = 0;
};

} // namespace vorn::platform
