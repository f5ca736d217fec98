/*
 * Mixes PCM buffers into 16-bit stereo output in software. Callers create a buffer, fill it and
 * start it through raw pointers, while the mixer keeps ownership until the buffer is released. The
 * output side enters at mixHook, which adds each playing buffer to whatever the output block
 * already holds. One mutex guards the buffer list and the state of the buffers, so control calls
 * and mixing may come from different threads. A buffer's position is a 32.32 fixed-point frame
 * number: whole frames in the upper half, the fraction in the lower.
 */
#include "engine/media/mixer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace vorn::media {

// The gain is 16.16 fixed point, 65536 being full level: -600 (-6 dB) gives 32846, about half.
// There is no amplification, and the minimum is true silence.
int32_t attenuationGain(int32_t hundredthsDb) {
    if (hundredthsDb >= 0) return 65536;
    if (hundredthsDb <= kVolumeMin) return 0;
    return static_cast<int32_t>(std::lround(65536.0 * std::pow(10.0, hundredthsDb / 2000.0)));
}

Mixer::Mixer(uint32_t outputRate) : outputRate_(outputRate == 0 ? 44100 : outputRate) {}
Mixer::~Mixer() = default;

// A trailing partial frame is dropped: 10 bytes of 16-bit stereo make 2 frames, 8 bytes. Less than
// one frame gives null, so later divisions by the frame count hold.
SoundBuffer* Mixer::createBuffer(const PcmFormat& format, size_t bytes) {
    if (!format.valid()) return nullptr;
    const size_t frames = bytes / format.blockAlign();
    if (frames == 0) return nullptr;
    auto buffer = std::make_unique<SoundBuffer>();
    buffer->format_ = format;
    buffer->data_.assign(frames * format.blockAlign(), format.silence());
    buffer->frameCount_ = frames;
    buffer->frequency_ = format.rate;
    SoundBuffer* raw = buffer.get();
    std::lock_guard<std::mutex> lock(mutex_);
    buffers_.push_back(std::move(buffer));
    return raw;
}

void Mixer::releaseBuffer(SoundBuffer* buffer) {
    if (buffer == nullptr) return;
    // Declared outside the locked block so that the samples are freed after the mutex is let go,
    // without holding up mixing.
    std::unique_ptr<SoundBuffer> doomed;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        auto it = std::find_if(buffers_.begin(), buffers_.end(), [&](const auto& b) { return b.get() == buffer; });
        if (it == buffers_.end()) return;
        doomed = std::move(*it);
        buffers_.erase(it);
    }
}

size_t Mixer::bufferCount() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return buffers_.size();
}

void Mixer::write(SoundBuffer* buffer, size_t offset, const void* data, size_t n) {
    if (buffer == nullptr || data == nullptr) return;
    std::lock_guard<std::mutex> lock(mutex_);
    if (offset >= buffer->data_.size()) return;
    // The copy stops at the buffer's end and does not wrap, so a caller streaming into a looping
    // buffer must split its data there.
    n = std::min(n, buffer->data_.size() - offset);
    std::memcpy(buffer->data_.data() + offset, data, n);
}

void Mixer::fill(SoundBuffer* buffer, size_t offset, uint8_t value, size_t n) {
    if (buffer == nullptr) return;
    std::lock_guard<std::mutex> lock(mutex_);
    if (offset >= buffer->data_.size()) return;
    n = std::min(n, buffer->data_.size() - offset);
    std::memset(buffer->data_.data() + offset, value, n);
}

void Mixer::play(SoundBuffer* buffer, bool loop) {
    if (buffer == nullptr) return;
    std::lock_guard<std::mutex> lock(mutex_);
    // A one-shot buffer that already ran to its end starts again from the beginning.
    if ((buffer->position_ >> 32) >= buffer->frameCount_) buffer->position_ = 0;
    buffer->playing_ = true;
    buffer->looping_ = loop;
}

void Mixer::stop(SoundBuffer* buffer) {
    if (buffer == nullptr) return;
    std::lock_guard<std::mutex> lock(mutex_);
    // The position stays, so a later play resumes from here.
    buffer->playing_ = false;
}

void Mixer::setCursor(SoundBuffer* buffer, size_t byteOffset) {
    if (buffer == nullptr) return;
    std::lock_guard<std::mutex> lock(mutex_);
    // Rounds down to a whole frame. An offset at or past the end parks the cursor there, and play
    // then starts from frame 0.
    const size_t frame = std::min(byteOffset / buffer->format_.blockAlign(), buffer->frameCount_);
    buffer->position_ = static_cast<uint64_t>(frame) << 32;
}

void Mixer::setVolume(SoundBuffer* buffer, int32_t hundredthsDb) {
    if (buffer == nullptr) return;
    std::lock_guard<std::mutex> lock(mutex_);
    buffer->volume_ = std::clamp(hundredthsDb, kVolumeMin, kVolumeMax);
}

void Mixer::setPan(SoundBuffer* buffer, int32_t pan) {
    if (buffer == nullptr) return;
    std::lock_guard<std::mutex> lock(mutex_);
    buffer->pan_ = std::clamp(pan, kPanLeft, kPanRight);
}

void Mixer::setFrequency(SoundBuffer* buffer, uint32_t hz) {
    if (buffer == nullptr) return;
    std::lock_guard<std::mutex> lock(mutex_);
    buffer->frequency_ = hz == 0 ? buffer->format_.rate : std::clamp<uint32_t>(hz, 100, 200000);
}

int32_t Mixer::volume(const SoundBuffer* buffer) const {
    std::lock_guard<std::mutex> lock(mutex_);
    return buffer != nullptr ? buffer->volume_ : 0;
}

int32_t Mixer::pan(const SoundBuffer* buffer) const {
    std::lock_guard<std::mutex> lock(mutex_);
    return buffer != nullptr ? buffer->pan_ : 0;
}

uint32_t Mixer::frequency(const SoundBuffer* buffer) const {
    std::lock_guard<std::mutex> lock(mutex_);
    return buffer != nullptr ? buffer->frequency_ : 0;
}

Mixer::Status Mixer::status(const SoundBuffer* buffer) const {
    std::lock_guard<std::mutex> lock(mutex_);
    if (buffer == nullptr) return {};
    return {buffer->playing_, buffer->playing_ && buffer->looping_};
}

void Mixer::cursors(const SoundBuffer* buffer, size_t& play, size_t& write) const {
    std::lock_guard<std::mutex> lock(mutex_);
    play = write = 0;
    if (buffer == nullptr) return;
    const size_t frames = buffer->frameCount_;
    const size_t align = buffer->format_.blockAlign();
    const size_t at = std::min<size_t>(static_cast<size_t>(buffer->position_ >> 32), frames);
    // The write cursor leads by one output block, converted to buffer frames and rounded up: 441
    // frames at 44100 Hz cover 221 frames of a 22050 Hz buffer.
    const uint64_t ahead =
        (static_cast<uint64_t>(blockFrames_) * buffer->frequency_ + outputRate_ - 1) / outputRate_;
    play = (at % frames) * align;
    write = ((at + ahead) % frames) * align;
}

void Mixer::mixHook(void* user, int16_t* frames, uint32_t frameCount) {
    static_cast<Mixer*>(user)->mixInto(frames, frameCount);
}

void Mixer::mixInto(int16_t* out, uint32_t frames) {
    if (out == nullptr || frames == 0) return;
    std::lock_guard<std::mutex> lock(mutex_);
    bool any = false;
    for (const auto& b : buffers_)
        if (b->playing_) any = true;
    if (!any) return;
    // Sums are kept in 32 bits and clipped once at the end, so loud buffers that cancel each other
    // out do not distort.
    scratch_.assign(static_cast<size_t>(frames) * 2, 0);
    for (const auto& b : buffers_)
        if (b->playing_) mixOne(*b, scratch_.data(), frames);
    for (size_t i = 0; i < scratch_.size(); ++i)
        out[i] = static_cast<int16_t>(std::clamp<int32_t>(out[i] + scratch_[i], -32768, 32767));
}

// The caller must hold the mutex.
void Mixer::mixOne(SoundBuffer& b, int32_t* acc, uint32_t frames) {
    // Pan only weakens the opposite side: volume 0 with pan 1000 gives left -1000 and right 0.
    int32_t leftDb = b.volume_ + (b.pan_ > 0 ? -b.pan_ : 0);
    int32_t rightDb = b.volume_ + (b.pan_ < 0 ? b.pan_ : 0);
    const int64_t gainL = attenuationGain(std::max(leftDb, kVolumeMin));
    const int64_t gainR = attenuationGain(std::max(rightDb, kVolumeMin));
    // Source frames per output frame: 22050 Hz into 44100 Hz steps by 0.5, so each frame is used
    // twice, without interpolation.
    const uint64_t step = (static_cast<uint64_t>(b.frequency_) << 32) / outputRate_;
    const uint64_t end = static_cast<uint64_t>(b.frameCount_) << 32;
    const uint8_t* data = b.data_.data();
    const bool stereo = b.format_.channels == 2;
    const bool wide = b.format_.bitsPerSample == 16;
    uint64_t pos = b.position_;
    for (uint32_t k = 0; k < frames; ++k) {
        if (pos >= end) {
            if (!b.looping_) {
                b.playing_ = false;
                pos = end;
                break;
            }
            // The modulo keeps the overshoot, so loops stay in time: 100.5 in a 100-frame buffer
            // becomes 0.5.
            pos %= end;
        }
        const size_t i = static_cast<size_t>(pos >> 32);
        int32_t l;
        int32_t r;
        if (wide) {
            const uint8_t* p = data + i * (stereo ? 4 : 2);
            l = static_cast<int16_t>(static_cast<uint16_t>(p[0] | p[1] << 8));
            r = stereo ? static_cast<int16_t>(static_cast<uint16_t>(p[2] | p[3] << 8)) : l;
        } else {
            const uint8_t* p = data + i * (stereo ? 2 : 1);
            // 8-bit samples are unsigned around 128; 0 becomes -32768 and 255 becomes 32512.
            l = (static_cast<int32_t>(p[0]) - 128) << 8;
            r = stereo ? (static_cast<int32_t>(p[1]) - 128) << 8 : l;
        }
        acc[2 * k] += static_cast<int32_t>((l * gainL) >> 16);
        acc[2 * k + 1] += static_cast<int32_t>((r * gainR) >> 16);
        pos += step;
    }
    // This may lie past the end until the next block wraps or stops the buffer, which is why
    // cursors limits it.
    b.position_ = pos;
}

} // namespace vorn::media
