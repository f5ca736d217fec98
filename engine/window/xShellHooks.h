#pragma once
// The narrow door between the application shell and the engine parts it drives: the event
// ring, the input state, scroll bars and list boxes, the screen stack, the timer, the
// animated cursor, the media list and the session layer. The shell calls only these. Each
// default hands the call to its engine part when the engine objects hold it, and does
// nothing (answering "not handled") while they do not, so the shell keeps running over an
// empty screen. Tests install their own hooks with xSetShellHooks.
#include <cstdint>

class xcShellHooks {
public:
    virtual ~xcShellHooks() = default;

    // Event ring: one engine event to the top screen; its handler's answer (nonzero asks
    // the program to quit), 0 when no event was taken.
    virtual int16_t dispatchEvent();
    // Whether engine events wait; lets the idle loop sleep when there is nothing to do.
    virtual bool hasQueuedEvents();
    // Queues a button event (kind 19 or 20) with both point pairs at (x, y).
    virtual void postButtonEvent(int32_t kind, int32_t code, int32_t x, int32_t y);
    // Keys: an engine key code above 127 or a character code.
    virtual void keyInput(int32_t key);

    // Scroll bars and list boxes: each answers whether it took the mouse message.
    virtual bool scrollPress(int32_t x, int32_t y, uint32_t flags, bool rightButton);
    virtual bool scrollRelease(int32_t x, int32_t y, uint32_t flags);
    virtual bool scrollDrag(int32_t x, int32_t y, uint32_t flags);
    // Per tick: true when the held scroll arrow acted, which ends that tick.
    virtual bool scrollRepeat();
    virtual bool listPress(int32_t x, int32_t y, uint32_t flags, bool doubleClick, bool rightButton);
    virtual bool listRelease(int32_t x, int32_t y, uint32_t flags) { (void)x, (void)y, (void)flags; return false; }
    virtual bool listMove(int32_t x, int32_t y, uint32_t flags) { (void)x, (void)y, (void)flags; return false; }

    // Input state: each answers whether it took the message.
    virtual bool inputMouseMove(int32_t x, int32_t y, uint32_t flags);
    virtual bool inputLButtonDown(int32_t x, int32_t y, uint32_t flags);
    virtual bool inputLButtonDblClk(int32_t x, int32_t y, uint32_t flags);
    virtual bool inputLButtonUp(int32_t x, int32_t y, uint32_t flags);
    virtual bool inputRButtonDown(int32_t x, int32_t y, uint32_t flags);
    virtual bool inputRButtonUp(int32_t x, int32_t y, uint32_t flags);
    virtual void inputTick(uint32_t flags);
    // The modifier mask of mouse-key flags: Control gives 2, Shift 4.
    virtual int16_t modifiers(uint32_t flags) {
        return static_cast<int16_t>(((flags & 8u) ? 2 : 0) | ((flags & 4u) ? 4 : 0));
    }

    // Screen stack: window coordinates to the top pop-up's view; the top screen's pointer
    // handler; repainting every stack level (the view) or only the top one (the frame).
    virtual void removeOffset(int32_t& x, int32_t& y);
    virtual void pointerHandler(int32_t x, int32_t y, int16_t modifierMask);
    virtual void repaintAllLevels();
    virtual void repaintTop();

    // Engine timer: its tick id (666 until opened, then 1), opening it (open step 6) and
    // the tick itself.
    virtual int32_t engineTimerId();
    virtual int16_t openTimer();
    virtual void timerTick();

    // Animated cursor: paused while the application is inactive; told where the pointer
    // is at every mouse message and tick, so that its thread can follow it.
    virtual void setCursorPaused(bool paused);
    virtual void pointerMoved(int32_t x, int32_t y);

    // Idle work: media service (music, films, sound streaming) and the session poll;
    // mediaBusy asks the idle loop to come back soon (a film is running).
    virtual void mediaTick();
    virtual bool mediaBusy();
    virtual void netPoll();

private:
    int32_t timerId_ = 666;
};

// The hooks object in force (the defaults above when none was installed).
xcShellHooks& xShellHooks();
// Installs `hooks` (not owned) or, with null, the defaults again.
void xSetShellHooks(xcShellHooks* hooks);
