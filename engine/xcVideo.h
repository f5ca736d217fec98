#pragma once
// A video item: NAME.AVI shown in the video rectangle. The sound device is released while it
// plays and taken back afterwards. Only the AVI forms our own tools write can be shown (see
// xcVideo::xPlayAt); any other film fails quietly, the sound comes back and the game goes on.
#include "engine/xcMultimedia.h"

#include <cstdint>
#include <string>

class xcVideo : public xcMultimedia {
public:
    explicit xcVideo(const xcResMediaEntry& entry);
    ~xcVideo() override;

    int16_t xPlay() override;
    int16_t xStop() override;
    int16_t xLoad() override;
    int16_t xUnload() override;
    int16_t xPause() override;
    int16_t xResume() override;
    int16_t xSetVolume(int32_t volume) override;

    int16_t xPlayAt(int32_t x, int32_t y);
    // Idle work while it plays (frames of the player).
    void xService();
    bool xDeviceStopped() const { return !playerPlaying_; }
    // The item whose player has this device id, or null.
    static xcVideo* xForDevice(int32_t deviceId);

    int32_t xGetWidth() const { return width_; }
    int32_t xGetHeight() const { return height_; }
    int32_t xGetLastX() const { return lastX_; }
    int32_t xGetLastY() const { return lastY_; }
    const std::string& xGetLastError() const { return lastError_; }

private:
    bool openPlayer(int32_t x, int32_t y);
    void closePlayer();

    bool playerOpen_ = false;
    bool playerPlaying_ = false;
    int32_t deviceId_ = 0;
    std::string lastError_;
    char path_[256] = {};
    int32_t lastX_ = -1;
    int32_t lastY_ = -1;
    int32_t width_ = 320;
    int32_t height_ = 200;
};
