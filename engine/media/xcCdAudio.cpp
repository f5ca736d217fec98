/*
 * Plays numbered CD tracks as music files through the audio device. xPlay stops the item that held
 * the CD, reads the track number from the item's name, finds its file and starts it. Which item is
 * playing, and under which device handle, is kept in the shared xMediaList, so one CD item holds
 * it at a time. Methods call each other with the lock held, so the mutex must let its own thread
 * in again.
 */
#include "engine/media/xcCdAudio.h"

#include "engine/core/xDebug.h"
#include "engine/core/xcFile.h"
#include "engine/media/xcMediaObjects.h"
#include "engine/media/xcMidi.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>

// For 0x4000C000 the left channel is 0xC000 and the right 0x4000, so the result is 0xC000.
uint16_t xCdVolumeToMusic(uint32_t auxVolume) {
    const uint32_t left = auxVolume & 0xFFFFu;
    const uint32_t right = auxVolume >> 16;
    // The music device has one volume; the louder channel decides.
    return static_cast<uint16_t>(left > right ? left : right);
}

xcCdAudio::xcCdAudio(const xcResMediaEntry& entry) : xcMultimedia(entry) {}

xcCdAudio::~xcCdAudio() {
    // Keeps the list from naming an item that no longer exists.
    if (xMediaList != nullptr && xMediaList->cdItem == id_) xMediaList->cdItem = 0;
}

int16_t xcCdAudio::xLoad() {
    xcMediaLock lock(xMediaMutex());
    // As "%ld" reads it: leading blanks, a sign, digits; anything after them is ignored.
    const char* p = name_;
    while (std::isspace(static_cast<unsigned char>(*p))) ++p;
    char* end = nullptr;
    const long track = std::strtol(p, &end, 10);
    // A name without digits or outside int16 leaves track_ as it was, at first 2; "7 theme" gives
    // 7.
    if (end != p && track >= -32768 && track <= 32767) track_ = static_cast<int16_t>(track);
    loaded_ = 1;
    return 0;
}

std::string xcCdAudio::xTrackFile() const {
    for (const char* extension : {"OGG", "WAV", "MID"}) {
        char name[64];
        // Pads to two digits: track 7 becomes TRACK07.
        std::snprintf(name, sizeof name, "MUSIC\\TRACK%02d.%s", static_cast<int>(track_), extension);
        xcFile file(name, xk_FILE_READ, pathPrefix_);
        if (file.xExists() != 0) return file.xGetName();
    }
    return {};
}

int16_t xcCdAudio::xPlay() {
    xcMediaLock lock(xMediaMutex());
    if (xMediaList == nullptr) return 0;
    // This may be the item itself, which then starts over. The stop comes before the file is
    // looked for, so a missing track still ends the old music.
    if (xMediaList->cdItem != 0) {
        if (xcMultimedia* playingItem = xMediaList->xFind(xMediaList->cdItem)) playingItem->xStop();
    }
    xMediaStopMusicExcept(0);
    xLoad();
    vorn::platform::AudioDevice* audio = xMediaAudio();
    const std::string file = xTrackFile();
    // Failures are silent, as a missing track on a disc was.
    if (audio == nullptr || !audio->isOpen() || file.empty()) {
        xDebugPrintf(9, "xcCdAudio::xPlay: track %d not played\n", static_cast<int>(track_));
        return 0;
    }
    std::string error;
    audio->setMusicVolume(xCdVolumeToMusic(xMediaList->cdVolume));
    const uint32_t device = audio->playMusic(xMediaHostPath(file.c_str()), error);
    // Handle 0 means nothing was started; the list and playing_ stay in their stopped state.
    if (device == 0) {
        xDebugText(9, ("xcCdAudio::xPlay: " + error + "\n").c_str());
        return 0;
    }
    xMediaList->cdDevice = static_cast<int32_t>(device);
    xMediaList->cdItem = id_;
    xMediaList->cdEnded = 0;
    playing_ = 1;
    paused_ = 0;
    return 0;
}

int16_t xcCdAudio::xStop() {
    xcMediaLock lock(xMediaMutex());
    if (playing_ == 0) return 0;
    if (vorn::platform::AudioDevice* audio = xMediaAudio(); audio != nullptr && xMediaList != nullptr)
        audio->stopMusic(static_cast<uint32_t>(xMediaList->cdDevice));
    if (xMediaList != nullptr) {
        xMediaList->cdItem = 0;
        xMediaList->cdDevice = 0;
    }
    playing_ = 0;
    paused_ = 0;
    return 0;
}

int16_t xcCdAudio::xUnload() {
    xcMediaLock lock(xMediaMutex());
    if (playing_ != 0) xStop();
    loaded_ = 0;
    return 0;
}

// No position is kept, so resuming plays the track from its beginning.
int16_t xcCdAudio::xPause() { return xStop(); }
int16_t xcCdAudio::xResume() { return xPlay(); }
// An item's own volume is ignored; loudness comes from the list's cdVolume when xPlay starts.
int16_t xcCdAudio::xSetVolume(int32_t) { return 0; }
