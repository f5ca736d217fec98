#pragma once
// A video item: NAME.AVI shown in the video rectangle at its own pace from the idle work,
// its sound mixed with the engine's voices. The sound device is released while it plays and
// taken back afterwards. Only the AVI forms our own tools write can be shown (8-bit frames,
// uncompressed or RLE8, PCM sound: engine/media/xcAviFile.h); any other film fails quietly, the
// sound comes back and the game goes on.
#include "engine/core/xcFile.h"
#include "engine/media/mixer.h"
#include "engine/media/xcAviFile.h"
#include "engine/media/xcMultimedia.h"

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
    int32_t xGetFramesShown() const { return frameIndex_ + 1; }
    const std::string& xGetLastError() const { return lastError_; }

private:
    bool openPlayer(int32_t x, int32_t y);
    void closePlayer();

    void showFrame(int32_t index);

    bool playerOpen_ = false;
    xcFile file_;
    uint32_t fileSize_ = 0;
    vorn::media::AviInfo avi_;
    std::vector<uint8_t> decoded_;
    std::vector<uint8_t> mapped_;
    std::vector<uint8_t> chunk_;
    uint8_t colourMap_[256] = {};
    int32_t frameIndex_ = -1;
    uint32_t startTime_ = 0;
    int32_t shownX_ = 0;
    int32_t shownY_ = 0;
    vorn::media::SoundBuffer* sound_ = nullptr;
    bool playerPlaying_ = false;
    int32_t deviceId_ = 0;
    std::string lastError_;
    char path_[256] = {};
    int32_t lastX_ = -1;
    int32_t lastY_ = -1;
    int32_t width_ = 320;
    int32_t height_ = 200;
};
