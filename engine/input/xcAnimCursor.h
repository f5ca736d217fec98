#pragma once
// The software mouse pointer. The screen is one 8-bit framebuffer that the engine draws on
// directly, so the pointer is drawn by the engine itself from bitmap frames, with the
// pixels under it saved and put back. A thread of its own moves and animates it (at most
// one step every 10 ms), so it keeps following the mouse while the UI thread is busy; it
// sleeps while the pointer neither moves nor animates, and a move, a new type, the end of
// a pause or of hiding wakes it. Every other write
// to the screen is bracketed by xScreenWriteBegin/xScreenWriteEnd (inside the blit
// mutex), which take the pointer off the screen when the write touches it and put it back
// afterwards.
//
// Everything that changes the pointer or touches the screen runs under xBlitMutex.
#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <vector>

#include "platform/os/thread.h"

// The pixels a cursor type's frames are cut from: an 8-bit block of `height` rows of
// `pitch` bytes. Only read while the type is created; the frames are copied.
struct xcCursorPixels {
    const uint8_t* pixels = nullptr;
    int32_t width = 0;
    int32_t height = 0;
    int32_t pitch = 0;
};

// Finds (and loads) the bitmap `bitmapId` for xCreateType: 0 with `out` filled,
// xk_ERROR_CURSORBMAP when the id is not in the bitmap list, or the load's error.
using xcCursorBitmapFinder = int16_t (*)(int32_t bitmapId, xcCursorPixels& out);

class xcAnimCursor {
public:
    static constexpr int32_t kMaxSize = 100;       // the save-under holds 100 x 100
    static constexpr int32_t kStackDepth = 32;     // outstanding pushes
    static constexpr int32_t kValid = 16962;       // a complete type record
    static constexpr int32_t kStepMs = 10;         // the shortest time between two steps
    static constexpr uint8_t kTransparent = 11;    // colour key of the frames
    static constexpr uint8_t kMaxHideCount = 255;

    // Room for `maxTypes` types. With `runThread` the cursor thread starts at once; tests
    // leave it off and call xStep themselves.
    explicit xcAnimCursor(int32_t maxTypes, bool runThread = true);
    // Stops and joins the thread before anything it reads goes away.
    ~xcAnimCursor();
    xcAnimCursor(const xcAnimCursor&) = delete;
    xcAnimCursor& operator=(const xcAnimCursor&) = delete;

    // Defines a type from the bitmap `bitmapId` (found through the bitmap finder). The first
    // type defined hides the desktop's own pointer over the window for good.
    // 0, xk_ERROR_NOMEMORY (no free record), xk_ERROR_CURSORBMAP (unknown bitmap, frame
    // size outside 1..100, frames outside the bitmap), or the bitmap's load error.
    int16_t xCreateType(int32_t type, int32_t bitmapId, int32_t width, int32_t height, int32_t hotX, int32_t hotY,
                        int32_t frameCount, int32_t delayTenths, int32_t sourceX, int32_t sourceY);
    // The same from a pixel block, for frames that do not come from the bitmap list.
    int16_t xCreateTypeFromPixels(int32_t type, const xcCursorPixels& source, int32_t width, int32_t height,
                                  int32_t hotX, int32_t hotY, int32_t frameCount, int32_t delayTenths,
                                  int32_t sourceX, int32_t sourceY);

    // Selects a type; answers the previous one (0 when none). An undefined type is logged
    // and ignored.
    int32_t xSetType(int32_t type);
    int32_t xGetType() const;
    // Makes `type` current and remembers the old one; answers the pushed-over type's
    // number, or 0 (nothing changed) when no type is current, `type` is undefined or 32
    // pushes are outstanding.
    int32_t xPushType(int32_t type);
    // Back to the type before the last successful push; answers the type now current.
    // Without an outstanding push nothing changes.
    int32_t xPopType();

    // Nested hiding: visible only while the count is 0. The count stops at 255 and at 0.
    void xHide();
    void xShow();
    int32_t xGetHideCount() const;

    // While paused (the application lost the screen) the thread draws nothing.
    void xSetPaused(bool paused);

    // Where the pointer is (screen coordinates); the shell reports every mouse message
    // here, from the UI thread. The thread moves the picture there at its next step.
    void xSetPointer(int32_t x, int32_t y);

    // Called around every engine write of the screen rectangle (x, y, w, h), with
    // xBlitMutex held, on the global cursor (nothing without one). Brackets may nest; only
    // the outermost end puts the pointer back.
    static void xScreenWriteBegin(int32_t x, int32_t y, int32_t w, int32_t h);
    static void xScreenWriteEnd();

    // One step of the thread: follow the pointer and turn the frame when its delay ran
    // out. Public so that tests can step it on a virtual clock.
    void xStep();
    // How long the thread may sleep before its next step has anything to do, in
    // milliseconds of the engine clock: the time until the current type's next frame, 0
    // when the picture still waits to be drawn, -1 (until woken) when nothing animates.
    // Pointer moves are not counted here: they wake the thread themselves.
    int32_t xMsUntilNextStep() const;

    // Called (from the cursor thread, outside the mutex) after it drew, so that the UI
    // thread presents what changed.
    void xSetWakeCallback(std::function<void()> wake);

    static void xSetBitmapFinder(xcCursorBitmapFinder finder);

    // For tests and diagnosis.
    bool xIsOnScreen() const;
    int32_t xGetX() const;
    int32_t xGetY() const;
    int32_t xGetFrame() const;
    bool xIsThreadRunning() const { return thread_.joinable(); }
    // Steps the thread has taken so far.
    uint32_t xThreadSteps() const { return threadSteps_.load(); }

private:
    struct TypeRecord {
        int32_t type = 0;
        int32_t bitmapId = 0;
        int32_t width = 0;
        int32_t height = 0;
        int32_t hotX = 0;
        int32_t hotY = 0;
        int32_t sourceX = 0;
        int32_t sourceY = 0;
        int32_t frameCount = 0;
        int32_t frameDelay = 0; // milliseconds
        int32_t valid = 0;
        std::vector<uint8_t> frames; // frameCount frames of width x height, copied at creation
    };

    TypeRecord* findType(int32_t type);
    void makeCurrent(TypeRecord* record);
    void screenWriteBegin(int32_t x, int32_t y, int32_t w, int32_t h);
    void screenWriteEnd();
    void erase();
    void draw();
    void redrawInPlace();
    void moveTo(int32_t px, int32_t py);
    void composeAndPut(bool keepSaveUnder);
    void threadBody();
    // Makes the thread take a step now (or, within 10 ms of the last, then).
    void wakeThread();

    const int32_t maxTypes_;
    std::vector<TypeRecord> types_;
    TypeRecord* current_ = nullptr;
    std::array<TypeRecord*, kStackDepth> stack_{};
    int32_t stackTop_ = 0;
    int32_t hideCount_ = 0;
    int32_t x_ = 100;
    int32_t y_ = 100;
    uint32_t lastFrameTime_ = 0;
    int32_t frame_ = 0;
    int32_t writeDepth_ = 0;
    bool takenOff_ = false;
    uint32_t screenWrites_ = 0; // the cursor's own writes, to tell the UI thread to present
    bool systemPointerHidden_ = false; // the desktop's pointer was hidden (for good)

    // The save-under: what the screen held under the drawn pointer, and where.
    bool onScreen_ = false;
    int32_t savedX_ = 0;
    int32_t savedY_ = 0;
    int32_t savedW_ = 0;
    int32_t savedH_ = 0;
    std::array<uint8_t, kMaxSize * kMaxSize> saveUnder_{};
    std::array<uint8_t, kMaxSize * kMaxSize> compose_{};

    std::atomic<bool> paused_{false};
    std::atomic<int32_t> pointerX_{0};
    std::atomic<int32_t> pointerY_{0};
    std::atomic<bool> pointerKnown_{false};

    std::function<void()> wake_;
    std::mutex stopMutex_;
    std::condition_variable stopSignal_; // also the wake-up: guarded by stopMutex_
    bool stopping_ = false;
    bool wakePending_ = false;
    std::atomic<uint32_t> threadSteps_{0};
    vorn::os::Thread thread_;
};

// The engine's one animated cursor while the engine objects hold it (created by the open
// step 4 of xcVorn::xOpen); null otherwise.
extern xcAnimCursor* xAnimCursor;

class xcVorn;
// Open step 4: creates the engine's cursor with room for 32 types and its thread, and
// plugs it into every screen write. 0, or 4 when it cannot be made.
int32_t xOpenAnimCursor(xcVorn& vorn, const char* paletteFile);
// Stops the cursor thread and destroys the cursor; the engine objects do this first at
// shut-down, before anything the thread reads goes away.
void xCloseAnimCursor();
