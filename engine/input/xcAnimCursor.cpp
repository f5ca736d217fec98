#include "engine/input/xcAnimCursor.h"

#include "engine/core/xDebug.h"
#include "engine/core/xErrors.h"
#include "engine/display/xDrawScreen.h"
#include "engine/window/xShell.h"
#include "engine/display/xcBmapList.h"
#include "engine/display/xcDirectDraw.h"
#include "engine/window/xcVorn.h"
#include "platform/os/clock.h"

#include <chrono>
#include <climits>
#include <cstdint>
#include <cstring>
#include <memory>

xcAnimCursor* xAnimCursor = nullptr;

namespace {

// The frames come from the engine's bitmap list, loaded on first use.
int16_t findInBitmapList(int32_t bitmapId, xcCursorPixels& out) {
    xcBmap* bitmap = xFindBmap(bitmapId);
    if (bitmap == nullptr) return xk_ERROR_CURSORBMAP;
    const int16_t loaded = bitmap->xLoad(0);
    if (loaded != xk_OK) return loaded;
    out.pixels = bitmap->xSurface();
    out.width = bitmap->xGetWidth();
    out.height = bitmap->xGetHeight();
    out.pitch = bitmap->xSurfacePitch();
    return out.pixels != nullptr ? xk_OK : xk_ERROR_SURFACE;
}

xcCursorBitmapFinder gBitmapFinder = &findInBitmapList;
std::unique_ptr<xcAnimCursor> gEngineCursor;

using Lock = std::lock_guard<vorn::os::RecursiveMutex>;

// The screen the cursor draws on, cut to what exists.
struct Screen {
    uint8_t* pixels = nullptr;
    int32_t pitch = 0;
    int32_t width = 0;
    int32_t height = 0;
    xcDirectDraw* display = nullptr;
};

Screen screen() {
    Screen s;
    xcDirectDraw* display = xDisplay;
    if (display == nullptr || !display->xIsReady() || display->xPixels() == nullptr) return s;
    s.display = display;
    s.pixels = display->xPixels();
    s.pitch = display->xPitch();
    s.width = display->xWidth();
    s.height = display->xHeight();
    return s;
}

// The part of (x, y, w, h) on the screen, as offsets into the rectangle.
struct Clip {
    int32_t left = 0, top = 0, right = 0, bottom = 0; // inside the rectangle, right/bottom exclusive
    bool empty() const { return right <= left || bottom <= top; }
};

Clip clip(const Screen& s, int32_t x, int32_t y, int32_t w, int32_t h) {
    Clip c;
    c.left = x < 0 ? -x : 0;
    c.top = y < 0 ? -y : 0;
    c.right = x + w > s.width ? s.width - x : w;
    c.bottom = y + h > s.height ? s.height - y : h;
    return c;
}

void markDirty(const Screen& s, int32_t x, int32_t y, int32_t w, int32_t h) {
    if (s.display != nullptr) s.display->xPresenter().markDirty(vorn::platform::Rect{x, y, x + w, y + h});
}

} // namespace

xcAnimCursor::xcAnimCursor(int32_t maxTypes, bool runThread) : maxTypes_(maxTypes > 0 ? maxTypes : 0) {
    xDebugPrintf(9, "xcAnimCursor::xcAnimCursor: (maxCursors=%d)\n", static_cast<int>(maxTypes));
    if (runThread) thread_.start([this] { threadBody(); });
}

xcAnimCursor::~xcAnimCursor() {
    {
        std::lock_guard<std::mutex> lock(stopMutex_);
        stopping_ = true;
    }
    stopSignal_.notify_all();
    thread_.join();
    if (xAnimCursor == this) xAnimCursor = nullptr;
}

void xcAnimCursor::xSetBitmapFinder(xcCursorBitmapFinder finder) { gBitmapFinder = finder; }

void xcAnimCursor::xSetWakeCallback(std::function<void()> wake) {
    Lock lock(xBlitMutex);
    wake_ = std::move(wake);
}

xcAnimCursor::TypeRecord* xcAnimCursor::findType(int32_t type) {
    xDebugPrintf(11, "xcAnimCursor::findCursorRec: %d\n", static_cast<int>(type));
    if (type == 0) return nullptr;
    for (TypeRecord& record : types_)
        if (record.type == type && record.valid == kValid) return &record;
    return nullptr;
}

int16_t xcAnimCursor::xCreateType(int32_t type, int32_t bitmapId, int32_t width, int32_t height, int32_t hotX,
                                  int32_t hotY, int32_t frameCount, int32_t delayTenths, int32_t sourceX,
                                  int32_t sourceY) {
    xDebugPrintf(9, "xcAnimCursor::xCreateType: type=%d, bm=%d sz=%d,%d\n", static_cast<int>(type),
                 static_cast<int>(bitmapId), static_cast<int>(width), static_cast<int>(height));
    if (gBitmapFinder == nullptr) return xk_ERROR_CURSORBMAP;
    xcCursorPixels source;
    const int16_t found = gBitmapFinder(bitmapId, source);
    if (found != xk_OK) return found;
    const int16_t result =
        xCreateTypeFromPixels(type, source, width, height, hotX, hotY, frameCount, delayTenths, sourceX, sourceY);
    if (result == xk_OK) {
        Lock lock(xBlitMutex);
        if (TypeRecord* record = findType(type)) record->bitmapId = bitmapId;
    }
    return result;
}

int16_t xcAnimCursor::xCreateTypeFromPixels(int32_t type, const xcCursorPixels& source, int32_t width, int32_t height,
                                            int32_t hotX, int32_t hotY, int32_t frameCount, int32_t delayTenths,
                                            int32_t sourceX, int32_t sourceY) {
    // The save-under is 100 x 100: a larger frame would be drawn over pixels nobody saved.
    if (width < 1 || height < 1 || width > kMaxSize || height > kMaxSize || source.pixels == nullptr ||
        source.width < 1 || source.height < 1 || source.pitch < source.width || type == 0) {
        xDebugText(9, "xcAnimCursor::xCreateType: bad size or bitmap\n");
        return xk_ERROR_CURSORBMAP;
    }
    // No frames would leave nothing to draw; one frame stands still.
    if (frameCount < 1) frameCount = 1;
    const int32_t perRow = source.width / width > 0 ? source.width / width : 1;
    TypeRecord record;
    record.type = type;
    record.width = width;
    record.height = height;
    record.hotX = hotX;
    record.hotY = hotY;
    record.sourceX = sourceX;
    record.sourceY = sourceY;
    record.frameCount = frameCount;
    record.frameDelay = delayTenths * 100;
    record.frames.resize(static_cast<size_t>(frameCount) * static_cast<size_t>(width) * static_cast<size_t>(height));
    for (int32_t n = 0; n < frameCount; ++n) {
        const int32_t fx = sourceX + width * (n % perRow);
        const int32_t fy = sourceY + height * (n / perRow);
        if (fx < 0 || fy < 0 || fx + width > source.width || fy + height > source.height) {
            xDebugPrintf(9, "xcAnimCursor::xCreateType: frame %d outside the bitmap\n", static_cast<int>(n));
            return xk_ERROR_CURSORBMAP;
        }
        for (int32_t row = 0; row < height; ++row)
            std::memcpy(record.frames.data() + (static_cast<size_t>(n) * static_cast<size_t>(height) + static_cast<size_t>(row)) *
                                                   static_cast<size_t>(width),
                        source.pixels + static_cast<size_t>(fy + row) * static_cast<size_t>(source.pitch) +
                            static_cast<size_t>(fx),
                        static_cast<size_t>(width));
    }
    record.valid = kValid;

    Lock lock(xBlitMutex);
    if (types_.capacity() < static_cast<size_t>(maxTypes_)) types_.reserve(static_cast<size_t>(maxTypes_));
    // Records are never moved once made (the stack and `current_` point at them): the
    // table is reserved once and never grows beyond it.
    TypeRecord* free = nullptr;
    for (TypeRecord& r : types_)
        if (r.type == 0) {
            free = &r;
            break;
        }
    if (free == nullptr) {
        if (types_.size() >= static_cast<size_t>(maxTypes_)) {
            xDebugText(9, "xcAnimCursor::xCreateType: no free record\n");
            return xk_ERROR_NOMEMORY;
        }
        types_.emplace_back();
        free = &types_.back();
    }
    *free = std::move(record);
    // From the first type on the pointer is ours: the desktop's own would show beside it.
    if (!systemPointerHidden_ && xDisplay != nullptr) {
        systemPointerHidden_ = true;
        xDisplay->xPresenter().showSystemPointer(false);
    }
    xDebugText(9, "xcAnimCursor::xCreateType: end\n");
    return xk_OK;
}

void xcAnimCursor::makeCurrent(TypeRecord* record) {
    if (record == current_) return;
    // The new type may animate where the old one stood still.
    wakeThread();
    // The new type may be another size or have another hot spot: take the old picture off
    // with the rectangle it was saved with, then draw the new one where the pointer is.
    erase();
    current_ = record;
    frame_ = 0;
    if (current_ != nullptr) {
        if (pointerKnown_.load()) {
            x_ = pointerX_.load() - current_->hotX;
            y_ = pointerY_.load() - current_->hotY;
        }
        if (hideCount_ == 0) {
            if (writeDepth_ > 0) takenOff_ = true; // the outermost write's end draws it
            else draw();
        }
    }
}

int32_t xcAnimCursor::xSetType(int32_t type) {
    xDebugPrintf(9, "xcAnimCursor::xSetType: %d\n", static_cast<int>(type));
    Lock lock(xBlitMutex);
    const int32_t previous = current_ != nullptr ? current_->type : 0;
    if (TypeRecord* record = findType(type)) makeCurrent(record);
    else xDebugText(9, "xcAnimCursor::xSetType: bad type\n");
    xDebugText(9, "xcAnimCursor::xSetType: end\n");
    return previous;
}

int32_t xcAnimCursor::xGetType() const {
    Lock lock(xBlitMutex);
    return current_ != nullptr ? current_->type : 0;
}

int32_t xcAnimCursor::xPushType(int32_t type) {
    xDebugPrintf(9, "xcAnimCursor::xPushType: %d\n", static_cast<int>(type));
    Lock lock(xBlitMutex);
    if (current_ == nullptr) return 0;
    TypeRecord* record = findType(type);
    if (record == nullptr) return 0;
    if (stackTop_ >= kStackDepth) {
        xDebugText(9, "xcAnimCursor::xPushType: stack full\n");
        return 0;
    }
    TypeRecord* pushed = current_;
    stack_[static_cast<size_t>(stackTop_++)] = pushed;
    makeCurrent(record);
    return pushed->type;
}

int32_t xcAnimCursor::xPopType() {
    Lock lock(xBlitMutex);
    if (stackTop_ > 0) makeCurrent(stack_[static_cast<size_t>(--stackTop_)]);
    else xDebugText(9, "xcAnimCursor::xPopType: nothing pushed\n");
    return current_ != nullptr ? current_->type : 0;
}

void xcAnimCursor::xHide() {
    Lock lock(xBlitMutex);
    if (hideCount_ >= kMaxHideCount) return;
    if (hideCount_++ == 0) erase();
}

void xcAnimCursor::xShow() {
    Lock lock(xBlitMutex);
    if (hideCount_ == 0) return;
    if (--hideCount_ == 0 && current_ != nullptr) {
        if (writeDepth_ > 0) takenOff_ = true;
        else draw();
        wakeThread(); // the animation goes on
    }
}

int32_t xcAnimCursor::xGetHideCount() const {
    Lock lock(xBlitMutex);
    return hideCount_;
}

void xcAnimCursor::xSetPaused(bool paused) {
    if (paused_.exchange(paused) && !paused) wakeThread();
}

void xcAnimCursor::xSetPointer(int32_t x, int32_t y) {
    // The engine tick reports the pointer ten times a second wherever it is: only a real
    // move is worth a step.
    const bool moved = !pointerKnown_.load() || pointerX_.load() != x || pointerY_.load() != y;
    pointerX_.store(x);
    pointerY_.store(y);
    pointerKnown_.store(true);
    if (moved) wakeThread();
}

void xcAnimCursor::wakeThread() {
    {
        std::lock_guard<std::mutex> lock(stopMutex_);
        wakePending_ = true;
    }
    stopSignal_.notify_all();
}

int32_t xcAnimCursor::xMsUntilNextStep() const {
    if (xAppActive.load() == 0 || paused_.load()) return -1;
    Lock lock(xBlitMutex);
    if (current_ == nullptr || current_->valid != kValid || hideCount_ > 0) return -1;
    // Not drawn yet (a write had it off, or there was no screen): try again soon.
    if (!onScreen_) return 0;
    if (current_->frameCount <= 1) return -1;
    // A frame turns once more than its delay has passed.
    const int64_t since = static_cast<int32_t>(vorn::os::currentClock().nowMs() - lastFrameTime_);
    const int64_t left = static_cast<int64_t>(current_->frameDelay) + 1 - since;
    if (left <= 0) return 0;
    return left > INT32_MAX ? INT32_MAX : static_cast<int32_t>(left);
}

bool xcAnimCursor::xIsOnScreen() const {
    Lock lock(xBlitMutex);
    return onScreen_;
}
int32_t xcAnimCursor::xGetX() const {
    Lock lock(xBlitMutex);
    return x_;
}
int32_t xcAnimCursor::xGetY() const {
    Lock lock(xBlitMutex);
    return y_;
}
int32_t xcAnimCursor::xGetFrame() const {
    Lock lock(xBlitMutex);
    return frame_;
}

void xcAnimCursor::erase() {
    if (!onScreen_) return;
    xDebugText(12, "xcAnimCursor::erase:\n");
    onScreen_ = false;
    const Screen s = screen();
    if (s.pixels == nullptr) return;
    const Clip c = clip(s, savedX_, savedY_, savedW_, savedH_);
    if (c.empty()) return;
    for (int32_t row = c.top; row < c.bottom; ++row)
        std::memcpy(s.pixels + static_cast<size_t>(savedY_ + row) * static_cast<size_t>(s.pitch) +
                        static_cast<size_t>(savedX_ + c.left),
                    saveUnder_.data() + static_cast<size_t>(row) * kMaxSize + static_cast<size_t>(c.left),
                    static_cast<size_t>(c.right - c.left));
    markDirty(s, savedX_, savedY_, savedW_, savedH_);
    ++screenWrites_;
}

void xcAnimCursor::draw() { composeAndPut(onScreen_); }

void xcAnimCursor::redrawInPlace() { composeAndPut(onScreen_); }

// Puts the current frame on the screen at (x_, y_): keyed over the saved screen pixels.
// Without a picture on screen the pixels under it are saved first; with one, the saved
// pixels are still what lies under it (every other write took it off first).
void xcAnimCursor::composeAndPut(bool keepSaveUnder) {
    if (current_ == nullptr || current_->valid != kValid) return;
    const Screen s = screen();
    if (s.pixels == nullptr) return;
    xDebugPrintf(12, "xcAnimCursor::draw: frameNum=%d\n", static_cast<int>(frame_));
    const TypeRecord& t = *current_;
    if (keepSaveUnder && (savedX_ != x_ || savedY_ != y_ || savedW_ != t.width || savedH_ != t.height)) {
        erase();
        keepSaveUnder = false;
    }
    const Clip c = clip(s, x_, y_, t.width, t.height);
    if (!keepSaveUnder) {
        savedX_ = x_;
        savedY_ = y_;
        savedW_ = t.width;
        savedH_ = t.height;
        for (int32_t row = c.top; !c.empty() && row < c.bottom; ++row)
            std::memcpy(saveUnder_.data() + static_cast<size_t>(row) * kMaxSize + static_cast<size_t>(c.left),
                        s.pixels + static_cast<size_t>(y_ + row) * static_cast<size_t>(s.pitch) +
                            static_cast<size_t>(x_ + c.left),
                        static_cast<size_t>(c.right - c.left));
        onScreen_ = true;
    }
    if (c.empty()) return;
    const int32_t frame = frame_ >= 0 && frame_ < t.frameCount ? frame_ : 0;
    const uint8_t* pixels = t.frames.data() + static_cast<size_t>(frame) * static_cast<size_t>(t.width) *
                                                  static_cast<size_t>(t.height);
    for (int32_t row = c.top; row < c.bottom; ++row) {
        uint8_t* composed = compose_.data() + static_cast<size_t>(row) * kMaxSize;
        const uint8_t* under = saveUnder_.data() + static_cast<size_t>(row) * kMaxSize;
        const uint8_t* picture = pixels + static_cast<size_t>(row) * static_cast<size_t>(t.width);
        for (int32_t col = c.left; col < c.right; ++col) {
            const size_t i = static_cast<size_t>(col);
            composed[i] = picture[i] == kTransparent ? under[i] : picture[i];
        }
        std::memcpy(s.pixels + static_cast<size_t>(y_ + row) * static_cast<size_t>(s.pitch) +
                        static_cast<size_t>(x_ + c.left),
                    composed + c.left, static_cast<size_t>(c.right - c.left));
    }
    markDirty(s, x_, y_, t.width, t.height);
    ++screenWrites_;
}

void xcAnimCursor::moveTo(int32_t px, int32_t py) {
    if (current_ == nullptr) return;
    const int32_t nx = px - current_->hotX;
    const int32_t ny = py - current_->hotY;
    if (nx == x_ && ny == y_) return;
    if (hideCount_ == 0) erase();
    x_ = nx;
    y_ = ny;
    if (hideCount_ == 0) draw();
}

void xcAnimCursor::xScreenWriteBegin(int32_t x, int32_t y, int32_t w, int32_t h) {
    if (xAnimCursor != nullptr) xAnimCursor->screenWriteBegin(x, y, w, h);
}

void xcAnimCursor::xScreenWriteEnd() {
    if (xAnimCursor != nullptr) xAnimCursor->screenWriteEnd();
}

void xcAnimCursor::screenWriteBegin(int32_t x, int32_t y, int32_t w, int32_t h) {
    // Every begin counts, so that the ends pair up whatever the cursor did in between.
    ++writeDepth_;
    if (!onScreen_ || takenOff_) return;
    // Edges inclusive: a write that only touches the picture's border still takes it off.
    if (x + w >= savedX_ && savedX_ + savedW_ >= x && y + h >= savedY_ && savedY_ + savedH_ >= y) {
        takenOff_ = true;
        erase();
    }
}

void xcAnimCursor::screenWriteEnd() {
    if (writeDepth_ == 0) return;
    // Only the outermost end puts the picture back: the outer write is still going on.
    if (--writeDepth_ > 0) return;
    if (!takenOff_) return;
    takenOff_ = false;
    if (hideCount_ == 0 && current_ != nullptr) draw();
}

void xcAnimCursor::xStep() {
    if (xAppActive.load() == 0 || paused_.load()) return;
    bool drew = false;
    std::function<void()> wake;
    {
        Lock lock(xBlitMutex);
        if (current_ == nullptr || current_->valid != kValid || writeDepth_ > 0) return;
        const uint32_t writesBefore = screenWrites_;
        if (pointerKnown_.load()) moveTo(pointerX_.load(), pointerY_.load());
        const uint32_t now = vorn::os::currentClock().nowMs();
        if (static_cast<int32_t>(now - lastFrameTime_) > current_->frameDelay) {
            const int32_t before = frame_;
            frame_ = frame_ + 1 >= current_->frameCount ? 0 : frame_ + 1;
            lastFrameTime_ = now;
            if (hideCount_ == 0 && frame_ != before) redrawInPlace();
        }
        if (hideCount_ == 0 && !onScreen_) draw();
        drew = screenWrites_ != writesBefore;
        wake = wake_;
    }
    if (drew && wake) wake();
}

void xcAnimCursor::threadBody() {
    std::unique_lock<std::mutex> lock(stopMutex_);
    while (!stopping_) {
        // Worked out without the wake-up lock: the UI thread wakes the thread while it holds
        // the blit mutex. A wake-up in between stays pending, so none is lost.
        lock.unlock();
        const int32_t wait = xMsUntilNextStep();
        lock.lock();
        const auto woken = [this] { return stopping_ || wakePending_; };
        if (wait < 0) stopSignal_.wait(lock, woken);
        else if (wait > 0) stopSignal_.wait_for(lock, std::chrono::milliseconds(wait), woken);
        if (stopping_) break;
        wakePending_ = false;
        lock.unlock();
        xStep();
        threadSteps_.fetch_add(1);
        lock.lock();
        // At most one step every 10 ms, however fast the pointer reports come in.
        stopSignal_.wait_for(lock, std::chrono::milliseconds(kStepMs), [this] { return stopping_; });
    }
}

int32_t xOpenAnimCursor(xcVorn& vorn, const char*) {
    if (!gEngineCursor) {
        gEngineCursor = std::make_unique<xcAnimCursor>(32);
        xAnimCursor = gEngineCursor.get();
        if (vorn.xGetPlatform() != nullptr) {
            // Only the UI thread may present; the cursor thread asks it to.
            vorn::platform::EventSource* events = &vorn.xGetPlatform()->events();
            gEngineCursor->xSetWakeCallback([events] { events->wake(); });
        }
    }
    xcScreenWriteHooks hooks = xGetScreenWriteHooks();
    hooks.writeBegin = &xcAnimCursor::xScreenWriteBegin;
    hooks.writeEnd = &xcAnimCursor::xScreenWriteEnd;
    xSetScreenWriteHooks(hooks);
    return 0;
}

void xCloseAnimCursor() {
    xcScreenWriteHooks hooks = xGetScreenWriteHooks();
    if (hooks.writeBegin == &xcAnimCursor::xScreenWriteBegin) {
        hooks.writeBegin = nullptr;
        hooks.writeEnd = nullptr;
        xSetScreenWriteHooks(hooks);
    }
    gEngineCursor.reset();
}
