/*
 * Plays FLC films as media items: a player copies decoded frames to the screen, and the item
 * around it keeps the playing state and its place in the media list. xPlayAt stops whichever film
 * flcItem names, reads size and speed through xLoad, works out the position, then opens and starts
 * the player. From then on xStep shows the next frame once the delay has passed, until the player
 * reports the end. Methods such as xPlayAt hold the media mutex while calling xStop or xLoad,
 * which take it again, so this code relies on a recursive mutex.
 */
#include "engine/media/xcFlc.h"

#include "engine/core/xDebug.h"
#include "engine/core/xErrors.h"
#include "engine/media/xcMediaObjects.h"
#include "engine/window/xcVorn.h"
#include "platform/os/clock.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <mutex>

namespace {

// A film that cannot be shown is reported to the caller rather than passed off as played:
// a file that will not open as missing, anything else as media that cannot be used.
int16_t openFailure(int32_t decoderError) {
    return decoderError == vorn::media::FlcDecoder::kCannotOpen ? xk_ERROR_FILENOTFOUND : xk_ERROR_MEDIANOTFOUND;
}

} // namespace

int32_t xcFlcPlayer::xOpen(const char* path, int32_t prefixId, int32_t x, int32_t y) {
    xClose();
    x_ = x;
    y_ = y;
    if (file_.xOpen(path, xk_FILE_READ, prefixId) == 0) return error_ = vorn::media::FlcDecoder::kCannotOpen;
    fileSize_ = file_.xSeekEnd();
    // The decoder keeps this function, and the `this` inside it, until it is closed, so the player
    // must stay at the same address while a film is open. The sum is made in 64 bits because
    // offsets come from the film and offset + n could wrap in 32.
    auto readAt = [this](uint32_t offset, void* buffer, uint32_t n) {
        if (static_cast<uint64_t>(offset) + n > fileSize_) return false;
        if (file_.xSeek(static_cast<int32_t>(offset), xk_SEEK_BEGIN) != offset) return false;
        return file_.xRead(buffer, static_cast<int32_t>(n)) == static_cast<int32_t>(n);
    };
    error_ = decoder_.open(readAt, fileSize_, &xMediaNearestColour);
    if (error_ != 0) {
        file_.xClose();
        return error_;
    }
    draw();
    open_ = true;
    return 0;
}

int32_t xcFlcPlayer::xStart() {
    if (!open_) return vorn::media::FlcDecoder::kCannotOpen;
    if (decoder_.atEnd()) {
        if (int32_t e = decoder_.rewind(); e != 0) return error_ = e;
        draw();
    }
    playing_ = true;
    return 0;
}

bool xcFlcPlayer::xNextFrame() {
    // xStep takes false as the end of the film, so a player that was not started answers true.
    if (!playing_) return true;
    const bool more = decoder_.nextFrame();
    if (decoder_.error() == 0 || more) draw();
    if (!more) playing_ = false;
    return more;
}

int32_t xcFlcPlayer::xClose() {
    playing_ = false;
    open_ = false;
    decoder_.close();
    file_.xClose();
    return 0;
}

void xcFlcPlayer::draw() {
    if (decoder_.pixels().empty()) return;
    xMediaDrawFrame(decoder_.pixels().data(), decoder_.width(), decoder_.height(), x_, y_);
}

xcFlic::xcFlic(const xcResMediaEntry& entry) : xcMultimedia(entry) {}

xcFlic::~xcFlic() {
    if (xMediaList != nullptr && xMediaList->flcItem == id_ && playing_ != 0) xMediaList->flcItem = 0;
    decoder_.xClose();
}

int16_t xcFlic::xPlay() { return xPlayAt(-1, -1); }
// Pausing closes the film and keeps no frame position, so xResume opens it again and begins at
// frame 1, at the place where it was last shown.
int16_t xcFlic::xPause() { return xStop(); }
int16_t xcFlic::xResume() {
    xcMediaLock lock(xMediaMutex());
    // The position last shown already holds the view offset; it is taken as it stands.
    const int32_t x = shownX_;
    const int32_t y = shownY_;
    if (xMediaList != nullptr && xMediaList->flcItem != 0) {
        if (xcMultimedia* other = xMediaList->xFind(xMediaList->flcItem)) other->xStop();
    }
    if (int16_t e = xLoad(); e != 0) return e;
    if (int32_t e = decoder_.xOpen(path_, 0, x, y); e != 0) return openFailure(e);
    if (xMediaList != nullptr) xMediaList->flcItem = id_;
    if (decoder_.xStart() != 0) return static_cast<int16_t>(decoder_.xClose());
    playing_ = 1;
    paused_ = 0;
    lastFrameTime_ = vorn::os::nowMs();
    return 0;
}
int16_t xcFlic::xSetVolume(int32_t) { return 0; }

int16_t xcFlic::xLoad() {
    xcMediaLock lock(xMediaMutex());
    char fileName[300];
    std::snprintf(fileName, sizeof fileName, "%s.FLC", name_);
    xcFile file(fileName, xk_FILE_READ, pathPrefix_);
    if (file.xOpen() == 0) return xk_ERROR_FILENOTFOUND;
    uint8_t raw[vorn::media::kFlcHeaderSize];
    // A header that cannot be read in full leaves size and delay as they were. The cap on speed
    // keeps frameDelay_ from turning negative, which would let xStep advance at every call.
    if (file.xRead(raw, sizeof raw) == static_cast<int32_t>(sizeof raw)) {
        const vorn::media::FlcHeader header = vorn::media::FlcHeader::decode(raw);
        width_ = header.width;
        height_ = header.height;
        frameDelay_ = static_cast<int32_t>(std::min<uint32_t>(header.speed, 0x7FFFFFFF));
    }
    // The file record already holds the prefixed name; the player opens it without a prefix.
    std::snprintf(path_, sizeof path_, "%s", file.xGetName());
    loaded_ = 1;
    return 0;
}

int16_t xcFlic::xUnload() {
    xcMediaLock lock(xMediaMutex());
    if (playing_ != 0) xStop();
    loaded_ = 0;
    return 0;
}

int16_t xcFlic::xStop() {
    xcMediaLock lock(xMediaMutex());
    if (playing_ == 0) return 0;
    decoder_.xClose();
    if (xMediaList != nullptr && xMediaList->flcItem == id_) xMediaList->flcItem = 0;
    playing_ = 0;
    paused_ = 0;
    loaded_ = 0;
    xMediaRestorePalette();
    return 0;
}

int16_t xcFlic::xPlayAt(int32_t x, int32_t y) {
    xcMediaLock lock(xMediaMutex());
    if (xMediaList != nullptr && xMediaList->flcItem != 0) {
        if (xcMultimedia* other = xMediaList->xFind(xMediaList->flcItem)) other->xStop();
        // Cleared here so that a failing xLoad or xOpen below leaves no film named, even when the
        // id was not found in the list.
        xMediaList->flcItem = 0;
    }
    requestX_ = x;
    requestY_ = y;
    if (int16_t e = xLoad(); e != 0) return e;
    const int32_t screenWidth = xVorn != nullptr ? xVorn->xGetWidth() : 640;
    const int32_t screenHeight = xVorn != nullptr ? xVorn->xGetHeight() : 480;
    // Centring comes before the view offset: a 320x200 film on a 640x480 screen is put at (160,
    // 140), and the offset is applied to that.
    if (x < 0) x = screenWidth / 2 - width_ / 2;
    if (y < 0) y = screenHeight / 2 - height_ / 2;
    xMediaModifyForOffset(x, y);
    if (int32_t e = decoder_.xOpen(path_, 0, x, y); e != 0) {
        xDebugPrintf(0, "xcFlic::xPlayAt: %s: decoder error %d\n", name_, static_cast<int>(e));
        return openFailure(e);
    }
    if (xMediaList != nullptr) xMediaList->flcItem = id_;
    if (decoder_.xStart() != 0) {
        if (xMediaList != nullptr) xMediaList->flcItem = 0;
        return static_cast<int16_t>(decoder_.xClose());
    }
    shownX_ = x;
    shownY_ = y;
    playing_ = 1;
    paused_ = 0;
    lastFrameTime_ = vorn::os::nowMs();
    return 0;
}

void xcFlic::xStep() {
    xcMediaLock lock(xMediaMutex());
    if (playing_ == 0) return;
    const uint32_t now = vorn::os::nowMs();
    // Unsigned subtraction keeps the elapsed time right when the clock wraps: from 0xFFFFFFF0 to
    // 0x14 is 36 ms.
    if (static_cast<int32_t>(now - lastFrameTime_) < frameDelay_) return;
    lastFrameTime_ = now;
    if (!decoder_.xNextFrame()) {
        xStop();
        // A loop restarts from the requested position, not from shownX_ and shownY_, which already
        // hold the view offset and would get it a second time.
        if (loop_ != 0) xPlayAt(requestX_, requestY_);
    }
}
