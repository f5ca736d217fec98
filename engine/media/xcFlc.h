#pragma once
// The FLC animation item: our own decoder (engine/media/xcFlcDecoder.h) reading the film through
// the engine's file layer, each frame copied onto the 8-bit screen under the blit mutex.
// One animation plays at a time; the media list's tick paces it (at most one frame per
// 400 ms, and never faster than the film's own speed).
#include "engine/core/xcFile.h"
#include "engine/media/xcFlcDecoder.h"
#include "engine/media/xcMultimedia.h"

#include <cstdint>

// One film being played: its open file, the frame decoder and where on the screen it goes.
class xcFlcPlayer {
public:
    // 0 on success, or the decoder's error (3 cannot open, 2 header, 4 not an FLC, 5 frame,
    // 1 memory); frame 1 is drawn.
    int32_t xOpen(const char* path, int32_t prefixId, int32_t x, int32_t y);
    int32_t xStart();
    // True while more frames follow.
    bool xNextFrame();
    int32_t xClose();
    bool xIsOpen() const { return open_; }
    bool xIsPlaying() const { return playing_; }
    int32_t xError() const { return error_; }
    const vorn::media::FlcDecoder& xDecoder() const { return decoder_; }

private:
    void draw();

    bool open_ = false;
    bool playing_ = false;
    xcFile file_;
    uint32_t fileSize_ = 0;
    vorn::media::FlcDecoder decoder_;
    int32_t x_ = 0;
    int32_t y_ = 0;
    int32_t error_ = 0;
};

class xcFlic : public xcMultimedia {
public:
    explicit xcFlic(const xcResMediaEntry& entry);
    ~xcFlic() override;

    int16_t xPlay() override;
    int16_t xStop() override;
    int16_t xLoad() override;
    int16_t xUnload() override;
    int16_t xPause() override;
    int16_t xResume() override;
    int16_t xSetVolume(int32_t volume) override;

    // Top-left corner at (x, y) of the current view; -1 centres on that axis.
    int16_t xPlayAt(int32_t x, int32_t y);
    // The media tick's turn: the next frame once the film's delay has passed.
    void xStep();

    int32_t xGetShownX() const { return shownX_; }
    int32_t xGetShownY() const { return shownY_; }
    int32_t xGetWidth() const { return width_; }
    int32_t xGetHeight() const { return height_; }
    int32_t xGetFrameDelay() const { return frameDelay_; }
    const xcFlcPlayer& xGetPlayer() const { return decoder_; }

private:
    xcFlcPlayer decoder_;
    char path_[256] = {};
    int32_t shownX_ = 0;
    int32_t shownY_ = 0;
    int32_t width_ = 320;
    int32_t height_ = 200;
    int32_t frameDelay_ = 50;
    uint32_t lastFrameTime_ = 0;
    int32_t requestX_ = -1;
    int32_t requestY_ = -1;
};
