/*
 * Plays WAV sounds through the mixer, short ones from a single buffer and long ones streamed
 * through a ring of segments. xPlayPanned loads the sound if needed, starts it and takes a voice;
 * xService must then be called regularly, to refill the ring and to notice the end. xStop gives
 * the voice back and unloads a sound that is not preloaded. Voices and the playing count are
 * shared through xSoundDevice, and the media lock is taken again in nested calls, so it must be
 * recursive.
 */
#include "engine/media/xcDigi.h"

#include "engine/core/xDebug.h"
#include "engine/core/xErrors.h"
#include "engine/media/xcMediaObjects.h"
#include "engine/media/xcSoundDevice.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// Needs an existing mixer; xLoadFor checks for one before any buffer is made.
vorn::media::Mixer& mixer() { return *xMediaMixer(); }

int32_t soundVolume() { return xMediaList != nullptr ? xMediaList->soundVolume : 0; }

} // namespace

xcDigi::xcDigi(const xcResMediaEntry& entry) : xcMultimedia(entry) {}

xcDigi::~xcDigi() {
    if (xSoundDevice != nullptr && voice_ >= 0 && xSoundDevice->voiceItem[voice_] == this) {
        xSoundDevice->xFreeVoice(voice_);
        if (playing_ != 0) --xSoundDevice->playingCount;
    }
    release();
}

int16_t xcDigi::xPlay() { return xPlayPanned(volume_, 0); }

int16_t xcDigi::xResume() { return xPlay(); }

int16_t xcDigi::xPause() { return xStop(); }

int16_t xcDigi::xLoad() { return xLoadFor(false); }

int16_t xcDigi::xStop() {
    xcMediaLock lock(xMediaMutex());
    if (xSoundDevice == nullptr || xSoundDevice->enabled == 0 || playing_ == 0) return 0;
    if (buffer_ != nullptr) mixer().stop(buffer_);
    // Must be cleared before xUnload below, which calls xStop again while playing_ is set.
    playing_ = 0;
    paused_ = 0;
    if (xSoundDevice->playingCount > 0) --xSoundDevice->playingCount;
    // Only a voice this item really holds is given back.
    if (voice_ >= 0 && xSoundDevice->voiceItem[voice_] == this) xSoundDevice->xFreeVoice(voice_);
    voice_ = -1;
    if (preload_ == 0) xUnload();
    return 0;
}

int16_t xcDigi::xUnload() {
    xcMediaLock lock(xMediaMutex());
    if (playing_ != 0) xStop();
    release();
    return 0;
}

// Can run twice in one unload, through xStop and then xUnload; clearing buffer_ keeps the mixer
// from being given the same buffer again.
void xcDigi::release() {
    if (buffer_ != nullptr && xMediaMixer() != nullptr) mixer().releaseBuffer(buffer_);
    buffer_ = nullptr;
    file_.xClose();
    streamed_ = 0;
    loaded_ = 0;
}

int16_t xcDigi::xSetVolume(int32_t volume) {
    xcMediaLock lock(xMediaMutex());
    xDebugPrintf(0, "xcDigi::xSetVolume: %ld\n", static_cast<long>(volume));
    volume_ = volume;
    // Both values are hundredths of a decibel, so attenuations add: -600 and -1000 give -1600.
    // applyVolume cuts a sum above 0 to full volume.
    applyVolume(volume + soundVolume());
    return 0;
}

void xcDigi::applyVolume(int32_t volume) {
    if (buffer_ != nullptr) mixer().setVolume(buffer_, std::clamp(volume, vorn::media::kVolumeMin, vorn::media::kVolumeMax));
}

// Returns 0 for success, but also when preloading declines a long sound; loaded_ then stays 0 and
// the sound is loaded when played.
int16_t xcDigi::xLoadFor(bool preloading) {
    xcMediaLock lock(xMediaMutex());
    if (loaded_ != 0) return 0;
    if (xMediaMixer() == nullptr) return xk_ERROR_SOUNDBUFFER;
    loadError_[0] = '\0';
    char fileName[300];
    std::snprintf(fileName, sizeof fileName, "%s.WAV", name_);
    if (file_.xOpen(fileName, xk_FILE_READ, pathPrefix_) == 0) return xk_ERROR_FILENOTFOUND;
    const uint32_t size = file_.xSize();
    if (size > kOneBufferLimit && preloading) {
        // Long sounds are streamed when played; keeping a whole one in memory was never meant.
        preload_ = 0;
        file_.xClose();
        return 0;
    }
    std::string error;
    if (!vorn::media::parseWavFile(file_, wav_, error)) {
        std::snprintf(loadError_, sizeof loadError_, "%s", error.c_str());
        xDebugText(0, ("xcDigi::xLoad: " + std::string(fileName) + ": " + error + "\n").c_str());
        file_.xClose();
        return xk_ERROR_SOUNDBUFFER;
    }
    if (size > kOneBufferLimit) {
        buffer_ = mixer().createBuffer(wav_.format, kRingBytes);
        if (buffer_ == nullptr) {
            file_.xClose();
            return xk_ERROR_SOUNDBUFFER;
        }
        streamRead_ = 0;
        atEnd_ = 0;
        for (bool& e : segmentEnds_) e = false;
        // The first three segments are filled as the service would fill them, so that a
        // looping sound shorter than the ring wraps without a gap and a short one is seen
        // to end in the segment that holds its end.
        for (int s = 0; s < kSegments; ++s) {
            // Segments after the end keep the silence the buffer was created with.
            if (atEnd_ != 0) continue;
            if (refill(static_cast<uint32_t>(s) * kSegmentBytes, kSegmentBytes)) {
                atEnd_ = 1;
                segmentEnds_[s] = true;
            }
        }
        nextSegment_ = 0;
        // The file stays open from here on, since refill reads from it during play; the other
        // branch closes it once the data is in memory.
        streamed_ = 1;
    } else {
        if (wav_.dataLength == 0) {
            file_.xClose();
            return xk_ERROR_SOUNDBUFFER;
        }
        std::vector<uint8_t> data(wav_.dataLength);
        const bool read = file_.xSeek(static_cast<int32_t>(wav_.dataOffset), xk_SEEK_BEGIN) == wav_.dataOffset &&
                          file_.xRead(data.data(), static_cast<int32_t>(data.size())) == static_cast<int32_t>(data.size());
        file_.xClose();
        if (!read) return xk_ERROR_SOUNDBUFFER;
        buffer_ = mixer().createBuffer(wav_.format, data.size());
        if (buffer_ == nullptr) return xk_ERROR_SOUNDBUFFER;
        mixer().write(buffer_, 0, data.data(), data.size());
        streamed_ = 0;
    }
    loaded_ = 1;
    applyVolume(volume_ + soundVolume());
    return 0;
}

// Writes n bytes of sound at offset in the ring and returns true if the sound ended there. With
// 100 bytes left and n = 400, a looping sound adds 300 from its start; any other gets 300 bytes of
// silence and returns true. Data that ends exactly with the segment returns false, and the next
// call reports the end with a silent segment.
bool xcDigi::refill(uint32_t offset, uint32_t n) {
    std::vector<uint8_t> chunk;
    uint32_t done = 0;
    bool ended = false;
    while (done < n) {
        const uint32_t remaining = wav_.dataLength - streamRead_;
        if (remaining == 0) {
            // The length test keeps an empty looping sound from spinning here for ever.
            if (loop_ != 0 && wav_.dataLength > 0) {
                streamRead_ = 0;
                continue;
            }
            ended = true;
            break;
        }
        const uint32_t want = std::min(n - done, remaining);
        chunk.resize(want);
        const uint32_t at = wav_.dataOffset + streamRead_;
        // Seeks on every pass, because a wrap moves the read position back to the start of the
        // data.
        if (file_.xSeek(static_cast<int32_t>(at), xk_SEEK_BEGIN) != at ||
            file_.xRead(chunk.data(), static_cast<int32_t>(want)) != static_cast<int32_t>(want)) {
            // A file that cannot be read any more ends the sound.
            ended = true;
            break;
        }
        mixer().write(buffer_, offset + done, chunk.data(), want);
        streamRead_ += want;
        done += want;
    }
    if (done < n) mixer().fill(buffer_, offset + done, wav_.format.silence(), n - done);
    return ended;
}

// Returns 0 whether or not the sound starts, even when loading fails. volumeOffset takes the place
// of volume_ for this play.
int16_t xcDigi::xPlayPanned(int32_t volumeOffset, int32_t pan) {
    xcMediaLock lock(xMediaMutex());
    if (xSoundDevice == nullptr || xSoundDevice->enabled == 0 || xMediaList == nullptr) return 0;
    if (xSoundDevice->playingCount >= xMediaList->voiceLimit) return 0;
    if (playing_ != 0) return 0;
    if (loaded_ == 0 && xLoadFor(false) != 0) return 0;
    mixer().setPan(buffer_, xMediaList->stereoSwap != 0 ? -pan : pan);
    applyVolume(volumeOffset + soundVolume());
    if (streamed_ != 0) {
        // The ring always wraps, even for a sound that does not loop; xService decides when it is
        // over.
        mixer().play(buffer_, true);
    } else {
        // Stopping keeps the cursor, so without this a replay would go on from where the last one
        // stopped.
        mixer().setCursor(buffer_, 0);
        mixer().play(buffer_, loop_ != 0);
    }
    playing_ = 1;
    paused_ = 0;
    voice_ = xSoundDevice->xTakeVoice(this, xMediaList->voiceLimit);
    ++xSoundDevice->playingCount;
    return 0;
}

void xcDigi::xService() {
    xcMediaLock lock(xMediaMutex());
    if (playing_ == 0 || buffer_ == nullptr) return;
    if (streamed_ == 0) {
        const vorn::media::Mixer::Status status = mixer().status(buffer_);
        // The mixer stops such a buffer by itself at its end; xStop then returns the voice and the
        // count.
        if (!status.playing && !status.looping) xStop();
        return;
    }
    size_t play = 0;
    size_t write = 0;
    mixer().cursors(buffer_, play, write);
    const int a = nextSegment_;
    const size_t segStart = static_cast<size_t>(a) * kSegmentBytes;
    const size_t segEnd = segStart + kSegmentBytes;
    auto overlaps = [&](size_t from, size_t to) { return from < segEnd && to >= segStart; };  // [from, to]
    // The span in use may wrap round the ring. If segments were 1000 bytes in a ring of 3000, play
    // 2900 and write 100 would occupy segments 2 and 0 and leave 1 free.
    const bool touches = play <= write ? overlaps(play, write) : (overlaps(play, kRingBytes - 1) || overlaps(0, write));
    if (touches) return;
    // The device has now left the segment that held the end, so all of the sound has been mixed.
    if (segmentEnds_[a]) {
        xStop();
        return;
    }
    if (atEnd_ != 0) {
        // Old sound must be overwritten, or the wrapping ring would repeat it before the end
        // segment is passed.
        mixer().fill(buffer_, segStart, wav_.format.silence(), kSegmentBytes);
    } else if (refill(static_cast<uint32_t>(segStart), kSegmentBytes)) {
        atEnd_ = 1;
        segmentEnds_[a] = true;
    }
    // At most one segment is handled per call, in ring order, so calls must come often enough to
    // stay ahead of the cursor.
    nextSegment_ = static_cast<int16_t>((a + 1) % kSegments);
}
