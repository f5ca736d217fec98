#pragma once
// The engine's own voices, mixed in plain C++ so that they sound the same on every back-end
// and can be rendered in tests without a sound card. A SoundBuffer plays the part of one old
// secondary sound buffer: PCM bytes in the file's own format, a volume in hundredths of a
// decibel (0 full, -10000 silent), a pan in the same unit, a playback frequency, and a play
// cursor that either stops at the end or wraps (the streaming ring relies on wrapping).
#include "platform/os/thread.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace vorn::media {

struct PcmFormat {
    uint16_t channels = 1;       // 1 or 2
    uint32_t rate = 22050;       // frames per second
    uint16_t bitsPerSample = 8;  // 8 (unsigned) or 16 (signed)
    uint16_t blockAlign() const { return static_cast<uint16_t>(channels * (bitsPerSample / 8)); }
    // The byte value of silence: 8-bit samples are unsigned, so it is 128, not 0.
    uint8_t silence() const { return bitsPerSample == 8 ? 128 : 0; }
    bool valid() const {
        return (channels == 1 || channels == 2) && (bitsPerSample == 8 || bitsPerSample == 16) && rate >= 100 &&
               rate <= 200000;
    }
};

inline constexpr int32_t kVolumeMin = -10000;
inline constexpr int32_t kVolumeMax = 0;
inline constexpr int32_t kPanLeft = -10000;
inline constexpr int32_t kPanRight = 10000;

// Amplitude factor of an attenuation in hundredths of a decibel, in 16.16 fixed point; 0
// gives exactly 65536 so that an unattenuated voice is copied bit for bit.
int32_t attenuationGain(int32_t hundredthsDb);

class SoundBuffer;

class Mixer {
public:
    explicit Mixer(uint32_t outputRate = 44100);
    ~Mixer();
    Mixer(const Mixer&) = delete;
    Mixer& operator=(const Mixer&) = delete;

    uint32_t outputRate() const { return outputRate_; }

    // A silent buffer of `bytes` bytes (cut to whole frames); null for an invalid format or
    // size. The mixer owns it until releaseBuffer.
    SoundBuffer* createBuffer(const PcmFormat& format, size_t bytes);
    void releaseBuffer(SoundBuffer* buffer);
    size_t bufferCount() const;

    // Copies into the buffer at `offset`; what would run past its end is dropped.
    void write(SoundBuffer* buffer, size_t offset, const void* data, size_t n);
    void fill(SoundBuffer* buffer, size_t offset, uint8_t value, size_t n);

    // Starts from the current cursor; `loop` wraps at the end instead of stopping.
    void play(SoundBuffer* buffer, bool loop);
    // Stops and keeps the cursor where it is.
    void stop(SoundBuffer* buffer);
    void setCursor(SoundBuffer* buffer, size_t byteOffset);
    // Volume and pan are clamped to -10000..0 and -10000..10000; the frequency to 100..200000
    // (0 puts the buffer's own rate back).
    void setVolume(SoundBuffer* buffer, int32_t hundredthsDb);
    void setPan(SoundBuffer* buffer, int32_t pan);
    void setFrequency(SoundBuffer* buffer, uint32_t hz);
    int32_t volume(const SoundBuffer* buffer) const;
    int32_t pan(const SoundBuffer* buffer) const;
    uint32_t frequency(const SoundBuffer* buffer) const;

    struct Status {
        bool playing = false;
        bool looping = false;
    };
    Status status(const SoundBuffer* buffer) const;
    // Byte position of the next frame to be mixed, and the end of the span the device may
    // already hold (one output block ahead): the region a refill must not touch.
    void cursors(const SoundBuffer* buffer, size_t& play, size_t& write) const;
    // Output frames one device block holds; sets how far the write cursor runs ahead.
    void setBlockFrames(uint32_t frames) { blockFrames_ = frames; }

    // Adds every playing buffer into `out` (interleaved 16-bit stereo), saturating.
    void mixInto(int16_t* out, uint32_t frames);
    // For the audio device's hook.
    static void mixHook(void* user, int16_t* frames, uint32_t frameCount);

private:
    void mixOne(SoundBuffer& b, int32_t* acc, uint32_t frames);

    uint32_t outputRate_;
    uint32_t blockFrames_ = 1024;
    mutable std::mutex mutex_;
    std::vector<std::unique_ptr<SoundBuffer>> buffers_;
    std::vector<int32_t> scratch_;
};

class SoundBuffer {
public:
    const PcmFormat& format() const { return format_; }
    size_t size() const { return data_.size(); }
    // For tests: the bytes as they stand now.
    const std::vector<uint8_t>& bytes() const { return data_; }

private:
    friend class Mixer;
    PcmFormat format_;
    std::vector<uint8_t> data_;
    size_t frameCount_ = 0;
    int32_t volume_ = 0;
    int32_t pan_ = 0;
    uint32_t frequency_ = 0;
    bool playing_ = false;
    bool looping_ = false;
    // Position in source frames, 32.32 fixed point.
    uint64_t position_ = 0;
};

} // namespace vorn::media
