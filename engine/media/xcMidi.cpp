/*
 * Plays MIDI files through the audio device's single music stream. xPlay first ends other music,
 * then lets xLoad find the file, starts the stream and records the item and its play number in the
 * media list. The list uses that record to notice the end of the piece, and xStop, xPause and
 * xResume use the number to address the stream. The methods that change the state hold the media
 * mutex.
 */
#include "engine/media/xcMidi.h"

#include "engine/core/xDebug.h"
#include "engine/core/xErrors.h"
#include "engine/core/xcFile.h"
#include "engine/media/xcMediaObjects.h"
#include "platform/os/pathResolver.h"

#include <cstdio>

std::string xMediaHostPath(const char* gameName) {
    auto resolver = vorn::os::currentPathResolver();
    if (!resolver) return {};
    auto found = resolver->findExisting(gameName);
    return found ? found->string() : std::string();
}

void xMediaStopMusicExcept(int32_t keep) {
    if (xMediaList == nullptr) return;
    // Both ids are copied before the loop, so an xStop that clears midiItem does not disturb it.
    for (int32_t channelItem : {xMediaList->midiItem, xMediaList->cdItem}) {
        if (channelItem == 0 || channelItem == keep) continue;
        if (xcMultimedia* item = xMediaList->xFind(channelItem)) item->xStop();
    }
}

xcMidi::xcMidi(const xcResMediaEntry& entry) : xcMultimedia(entry) {}

xcMidi::~xcMidi() {
    // Clears the channel only if this item owns it; otherwise the list would go on naming a
    // deleted item.
    if (xMediaList != nullptr && xMediaList->midiItem == id_) xMediaList->midiItem = 0;
}

// Reads no music data: it checks that the file exists and keeps its game name and host path for
// xPlay.
int16_t xcMidi::xLoad() {
    xcMediaLock lock(xMediaMutex());
    char fileName[300];
    std::snprintf(fileName, sizeof fileName, "%s.MID", name_);
    xcFile file(fileName, xk_FILE_READ, pathPrefix_);
    if (file.xExists() == 0) return xk_ERROR_FILENOTFOUND;
    std::snprintf(path_, sizeof path_, "%s", file.xGetName());
    hostPath_ = xMediaHostPath(path_);
    loaded_ = 1;
    return 0;
}

int16_t xcMidi::xPlay() {
    xcMediaLock lock(xMediaMutex());
    if (xMediaList == nullptr) return 0;
    if (xMediaList->midiItem != 0) {
        // Asking for the piece that already holds the channel leaves it running and does not
        // restart it.
        if (xMediaList->midiItem == id_) return 0;
        if (xcMultimedia* other = xMediaList->xFind(xMediaList->midiItem)) other->xStop();
    }
    xMediaStopMusicExcept(id_);
    if (int16_t e = xLoad(); e != 0) return e;
    vorn::platform::AudioDevice* audio = xMediaAudio();
    if (audio == nullptr || !audio->isOpen()) {
        // A machine without sound plays no music; that is not an error worth a box.
        xDebugPrintf(0, "xcMidi::xPlay: %s: no sound device\n", name_);
        return 0;
    }
    std::string error;
    // The stream's volume is shared with CD audio, which may have lowered it, so MIDI sets it to
    // full each time.
    audio->setMusicVolume(65535);
    const uint32_t device = audio->playMusic(hostPath_, error);
    // Play number 0 means failure. The user sees the box, but the caller gets 0, as for success,
    // and the channel stays unclaimed.
    if (device == 0) {
        xMediaErrorBox("MCI Error", error.substr(0, 256).c_str());
        return 0;
    }
    xMediaList->midiDevice = static_cast<int32_t>(device);
    xMediaList->midiItem = id_;
    // An end flag left from an earlier piece would make the next xTick finish this one at once.
    xMediaList->midiEnded = 0;
    playing_ = 1;
    paused_ = 0;
    return 0;
}

int16_t xcMidi::xStop() {
    xcMediaLock lock(xMediaMutex());
    if (playing_ == 0) return 0;
    if (vorn::platform::AudioDevice* audio = xMediaAudio(); audio != nullptr && xMediaList != nullptr)
        audio->stopMusic(static_cast<uint32_t>(xMediaList->midiDevice));
    if (xMediaList != nullptr) {
        xMediaList->midiItem = 0;
        xMediaList->midiDevice = 0;
    }
    playing_ = 0;
    paused_ = 0;
    // Clears the loaded mark too; the next xPlay looks the file up again in any case.
    loaded_ = 0;
    return 0;
}

int16_t xcMidi::xUnload() {
    xcMediaLock lock(xMediaMutex());
    if (playing_ != 0) xStop();
    loaded_ = 0;
    return 0;
}

int16_t xcMidi::xPause() {
    xcMediaLock lock(xMediaMutex());
    if (playing_ == 0 || paused_ != 0 || xMediaList == nullptr) return 0;
    // While this is set, finishItem leaves the item alone. It is set even when the device refuses
    // to pause.
    paused_ = 1;
    vorn::platform::AudioDevice* audio = xMediaAudio();
    if (audio == nullptr || !audio->pauseMusic(static_cast<uint32_t>(xMediaList->midiDevice)))
        xMediaErrorBox("MCI Error", "The music could not be paused.");
    return 0;
}

int16_t xcMidi::xResume() {
    xcMediaLock lock(xMediaMutex());
    if (playing_ == 0 || paused_ == 0 || xMediaList == nullptr) return 0;
    paused_ = 0;
    vorn::platform::AudioDevice* audio = xMediaAudio();
    if (audio == nullptr || !audio->resumeMusic(static_cast<uint32_t>(xMediaList->midiDevice)))
        xMediaErrorBox("MCI Error", "The music could not be resumed.");
    return 0;
}

// The volume is ignored and success returned; xPlay sets the music volume itself.
int16_t xcMidi::xSetVolume(int32_t) { return 0; }
