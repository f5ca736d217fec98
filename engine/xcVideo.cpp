#include "engine/xcVideo.h"

#include "engine/core/xDebug.h"
#include "engine/core/xErrors.h"
#include "engine/core/xcFile.h"
#include "engine/xcMediaObjects.h"
#include "engine/xcSoundDevice.h"
#include "engine/xcVorn.h"

#include <cstdio>
#include <vector>

namespace {

// Video device ids live far above the music play numbers so the two never meet in xNotify.
constexpr int32_t kFirstVideoDevice = 0x40000000;
std::vector<xcVideo*> gVideos;

uint32_t le32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
           static_cast<uint32_t>(p[3]) << 24;
}

} // namespace

xcVideo::xcVideo(const xcResMediaEntry& entry) : xcMultimedia(entry) { gVideos.push_back(this); }

xcVideo::~xcVideo() {
    if (xMediaList != nullptr && xMediaList->videoItem == id_) xMediaList->videoItem = 0;
    for (auto it = gVideos.begin(); it != gVideos.end(); ++it) {
        if (*it == this) {
            gVideos.erase(it);
            break;
        }
    }
}

xcVideo* xcVideo::xForDevice(int32_t deviceId) {
    if (deviceId < kFirstVideoDevice) return nullptr;
    for (xcVideo* video : gVideos)
        if (video->deviceId_ == deviceId) return video;
    return nullptr;
}

int16_t xcVideo::xLoad() {
    xcMediaLock lock(xMediaMutex());
    char fileName[300];
    std::snprintf(fileName, sizeof fileName, "%s.AVI", name_);
    xcFile file(fileName, xk_FILE_READ, pathPrefix_);
    if (file.xOpen() == 0) return xk_ERROR_FILENOTFOUND;
    // The main header starts at offset 32; width and height are 32 and 36 bytes into it.
    uint8_t header[56];
    if (file.xSeek(32, xk_SEEK_BEGIN) == 32 && file.xRead(header, sizeof header) == static_cast<int32_t>(sizeof header)) {
        const uint32_t w = le32(header + 32);
        const uint32_t h = le32(header + 36);
        if (w > 0 && h > 0 && w <= 4096 && h <= 4096) {
            width_ = static_cast<int32_t>(w);
            height_ = static_cast<int32_t>(h);
        }
    }
    std::snprintf(path_, sizeof path_, "%s", file.xGetName());
    loaded_ = 1;
    return 0;
}

int16_t xcVideo::xPlay() { return xPlayAt(-1, -1); }

int16_t xcVideo::xPlayAt(int32_t x, int32_t y) {
    xcMediaLock lock(xMediaMutex());
    if (xSoundDevice != nullptr) xSoundDevice->xRelease();
    if (int16_t e = xLoad(); e != 0) {
        if (xSoundDevice != nullptr) xSoundDevice->xReacquire();
        return e;
    }
    const int32_t screenWidth = xVorn != nullptr ? xVorn->xGetWidth() : 640;
    const int32_t screenHeight = xVorn != nullptr ? xVorn->xGetHeight() : 480;
    x = x >= 0 ? x : lastX_ >= 0 ? lastX_ : screenWidth / 2 - width_ / 2;
    y = y >= 0 ? y : lastY_ >= 0 ? lastY_ : screenHeight / 2 - height_ / 2;
    xMediaModifyForOffset(x, y);
    if (!openPlayer(x, y)) {
        xDebugText(0, ("xcVideo::xPlayAt: " + lastError_ + "\n").c_str());
        if (xSoundDevice != nullptr) xSoundDevice->xReacquire();
        return 0;
    }
    if (xMediaList != nullptr) {
        xMediaList->videoDevice = deviceId_;
        xMediaList->videoItem = id_;
        xMediaList->videoEnded = 0;
    }
    lastX_ = x;
    lastY_ = y;
    playing_ = 1;
    paused_ = 0;
    return 0;
}

bool xcVideo::openPlayer(int32_t, int32_t) {
    // No AVI player is built yet: every film fails as a film of an unknown form does.
    lastError_ = std::string(path_) + ": this form of video cannot be played";
    return false;
}

void xcVideo::closePlayer() {
    playerOpen_ = false;
    playerPlaying_ = false;
    deviceId_ = 0;
}

void xcVideo::xService() {}

int16_t xcVideo::xStop() {
    xcMediaLock lock(xMediaMutex());
    if (playing_ == 0) return 0;
    closePlayer();
    if (xMediaList != nullptr && xMediaList->videoItem == id_) {
        xMediaList->videoItem = 0;
        xMediaList->videoDevice = 0;
    }
    playing_ = 0;
    paused_ = 0;
    loaded_ = 0;
    xMediaRestorePalette();
    if (xSoundDevice != nullptr) xSoundDevice->xReacquire();
    return 0;
}

int16_t xcVideo::xUnload() {
    xcMediaLock lock(xMediaMutex());
    if (playing_ != 0) xStop();
    loaded_ = 0;
    return 0;
}

int16_t xcVideo::xPause() { return xStop(); }
int16_t xcVideo::xResume() { return xPlayAt(lastX_, lastY_); }
int16_t xcVideo::xSetVolume(int32_t) { return 0; }
