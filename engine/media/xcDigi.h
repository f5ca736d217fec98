#pragma once
// A WAV sound item. Files up to 32700 bytes are held whole in one buffer; longer ones are
// streamed through a 150000-byte ring of three 50000-byte segments that the idle work
// refills from the file while the sound plays. At most the media list's voice limit (4)
// play at once.
#include "engine/core/xcFile.h"
#include "engine/media/mixer.h"
#include "engine/media/xcMultimedia.h"
#include "engine/media/xcWavFile.h"

#include <cstdint>

class xcDigi : public xcMultimedia {
public:
    static constexpr uint32_t kOneBufferLimit = 32700;
    static constexpr uint32_t kRingBytes = 150000;
    static constexpr uint32_t kSegmentBytes = 50000;
    static constexpr int kSegments = 3;

    explicit xcDigi(const xcResMediaEntry& entry);
    ~xcDigi() override;

    int16_t xPlay() override;
    int16_t xStop() override;
    int16_t xLoad() override;
    int16_t xUnload() override;
    int16_t xPause() override;
    int16_t xResume() override;
    // Kept even while the item is not loaded, and used by every later start.
    int16_t xSetVolume(int32_t volume) override;

    // Starts with volume volumeOffset + the list's soundVolume and the pan (negated with
    // the list's stereo swap). Silently nothing without a device, with all voices busy,
    // while it already plays, or when loading fails.
    int16_t xPlayPanned(int32_t volumeOffset, int32_t pan);
    // With preloading, a long file only loses its preload flag (it is streamed when played).
    int16_t xLoadFor(bool preloading);

    // One step of the streaming service for this item.
    void xService();

    bool xIsStreamed() const { return streamed_ != 0; }
    int16_t xGetVoice() const { return voice_; }
    vorn::media::SoundBuffer* xGetBuffer() const { return buffer_; }
    const char* xGetLoadError() const { return loadError_; }

private:
    // Fills `n` bytes of the ring at `offset` from the file; true when the data ran out (a
    // looping item rewinds instead and never runs out).
    bool refill(uint32_t offset, uint32_t n);
    void applyVolume(int32_t volume);
    void release();

    vorn::media::SoundBuffer* buffer_ = nullptr;
    vorn::media::WavInfo wav_{};
    int32_t streamed_ = 0;
    xcFile file_;
    int16_t voice_ = -1;
    int16_t nextSegment_ = 0;
    int16_t atEnd_ = 0;
    bool segmentEnds_[kSegments] = {};
    uint32_t streamRead_ = 0;  // bytes of the data chunk read so far
    int32_t volume_ = 0;       // the last xSetVolume
    char loadError_[96] = {};
};
