/*
 * Creates, owns and services the media items. xInit opens the sound device and turns resource
 * entries into items through xAdd; a playing item then enters its id and device number in the
 * list's channel fields. xTick collects end notices and polls the devices, and both routes set an
 * ended flag that leads to finishItem, which stops the item and restarts it if it loops. It also
 * steps the animation and services video and sound. The public operations that touch channels lock
 * a recursive mutex, because they call one another.
 */
#include "engine/media/xcMultimedia.h"

#include "engine/core/xDebug.h"
#include "engine/core/xErrors.h"
#include "engine/core/xcResFile.h"
#include "engine/media/xcCdAudio.h"
#include "engine/media/xcDigi.h"
#include "engine/media/xcFlc.h"
#include "engine/media/xcMediaObjects.h"
#include "engine/media/xcMidi.h"
#include "engine/media/xcSoundDevice.h"
#include "engine/media/xcVideo.h"
#include "platform/os/clock.h"

#include <cstring>

xcMultimediaList* xMediaList = nullptr;

// Created on first use, so it is ready whichever source file asks first. It must be recursive:
// xTick holds it while finishItem calls xFind and the item's xStop, which lock it again.
vorn::os::RecursiveMutex& xMediaMutex() {
    static vorn::os::RecursiveMutex mutex;
    return mutex;
}

xcMultimedia::xcMultimedia(const xcResMediaEntry& entry)
    : id_(entry.id), pathPrefix_(entry.pathPrefix), type_(static_cast<int16_t>(entry.mediaType)),
      preload_(entry.preload), loop_(entry.loop) {
    // Guards the copy below: a longer entry name would fail to compile instead of overrunning
    // name_.
    static_assert(sizeof(entry.name) <= sizeof(name_));
    std::memcpy(name_, entry.name, sizeof(entry.name));
    name_[sizeof(entry.name) - 1] = '\0';
}

xcMultimediaList::xcMultimediaList() : xcList(sizeof(xcMultimedia*), 50) {}

xcMultimediaList::~xcMultimediaList() {
    // Items are stopped while all of them still exist, then deleted. The list stores bare pointers
    // and owns the objects, so xClear alone would leak them.
    xStopAll();
    for (int32_t i = 0; i < xCount(); ++i) delete xAt(i);
    xClear();
}

xcMultimedia* xcMultimediaList::xAt(int32_t index) {
    if (index < 0 || index >= xCount()) return nullptr;
    auto* slot = static_cast<xcMultimedia**>(xGoto(index));
    return slot != nullptr ? *slot : nullptr;
}

xcMultimedia* xcMultimediaList::xAdd(const xcResMediaEntry& entry) {
    xcMediaLock lock(xMediaMutex());
    xcMultimedia* item = nullptr;
    switch (entry.mediaType) {
    case xk_MEDIA_MIDI: item = new xcMidi(entry); break;
    case xk_MEDIA_WAV: item = new xcDigi(entry); break;
    case xk_MEDIA_CDAUDIO: item = new xcCdAudio(entry); break;
    case xk_MEDIA_AVI: item = new xcVideo(entry); break;
    case xk_MEDIA_FLC: item = new xcFlic(entry); break;
    default:
        xDebugPrintf(0, "xcMultimediaList::xInit: unknown type %d\n", static_cast<int>(entry.mediaType));
        return nullptr;
    }
    // The list stores the pointer itself, hence the address of item. If appending fails nobody
    // owns the object, so it is deleted here.
    if (xAppend(&item) == nullptr) {
        delete item;
        return nullptr;
    }
    return item;
}

int16_t xcMultimediaList::xInit(xcResFile& resources) {
    xcMediaLock lock(xMediaMutex());
    xDebugText(0, "xcMultimediaList::xInit:\n");
    // Opened before any item is made, because preloading WAVs below comes after it. A machine
    // without sound passes, since the device's xInit returns 0 there too.
    if (xSoundDevice == nullptr || xSoundDevice->xInit() != 0) return xk_ERROR_SOUNDDEVICE;
    xcResSectionHeader header;
    if (resources.xFindSection(xk_RES_MEDIA, 0, &header) == 0) return xk_ERROR_NOMEDIASECTION;
    // Entry 0 is skipped: a count of 5 gives entries 1 to 4.
    for (int32_t i = 1; i < header.count; ++i) {
        uint8_t raw[xk_RES_MEDIA_ENTRY_SIZE];
        if (resources.xReadEntry(xk_RES_MEDIA, 0, i, raw, sizeof raw) == 0) return xk_ERROR_MEDIANOTFOUND;
        xcResMediaEntry entry;
        entry.xDecode(raw);
        // An unknown type gives null here and is passed over; the remaining entries are still
        // read.
        xcMultimedia* item = xAdd(entry);
        if (item != nullptr && entry.mediaType == xk_MEDIA_WAV && entry.preload != 0)
            static_cast<xcDigi*>(item)->xLoadFor(true);
    }
    return 0;
}

xcMultimedia* xcMultimediaList::xFind(int32_t id) {
    xcMediaLock lock(xMediaMutex());
    for (int32_t i = 0; i < xCount(); ++i) {
        xcMultimedia* item = xAt(i);
        if (item != nullptr && item->xGetId() == id) return item;
    }
    return nullptr;
}

// Sets flags and leaves the stopping to xTick. A late notice for a replaced piece carries an old
// number, matches no channel and is dropped.
void xcMultimediaList::xNotify(int32_t deviceId) {
    xcMediaLock lock(xMediaMutex());
    if (midiItem != 0 && midiDevice == deviceId) midiEnded = 1;
    if (cdItem != 0 && cdDevice == deviceId) cdEnded = 1;
    if (videoItem != 0 && videoDevice == deviceId) videoEnded = 1;
}

void xcMultimediaList::xSetAuxVolume(uint32_t volume) {
    xcMediaLock lock(xMediaMutex());
    cdVolume = volume;
    vorn::platform::AudioDevice* audio = xMediaAudio();
    // Applied at once only while a CD item holds the channel, so a MIDI piece keeps its own
    // volume.
    if (cdItem != 0 && audio != nullptr) audio->setMusicVolume(xCdVolumeToMusic(volume));
}

void xcMultimediaList::finishItem(int32_t id) {
    xcMultimedia* item = xFind(id);
    if (item == nullptr || item->xIsPaused()) return;
    item->xStop();
    // xStop must come first: it frees the channel, and xcMidi::xPlay does nothing while its own id
    // is still there.
    if (item->xIsLoop()) item->xPlay();
}

bool xcMultimediaList::due(uint32_t now, uint32_t& next, uint32_t period) {
    // Reached, in wrapping 32-bit milliseconds. Idle passes come about every 100 ms, so a
    // poll due at exactly this pass is taken now rather than one pass later.
    if (next != 0 && static_cast<int32_t>(now - next) < 0) return false;
    // Counted from now and not from the missed deadline, so a long pause does not cause a burst of
    // polls.
    next = now + period;
    return true;
}

void xcMultimediaList::xTick() {
    xcMediaLock lock(xMediaMutex());
    const uint32_t now = vorn::os::nowMs();
    // Music that ended by itself reports it like the old device notice did.
    if (vorn::platform::AudioDevice* audio = xMediaAudio()) {
        while (uint32_t finished = audio->takeFinishedMusic()) xNotify(static_cast<int32_t>(finished));
    }
    // A second way to see the end, for when no notice arrives. due comes before the device query,
    // which therefore runs at most once per period.
    if (midiItem != 0 && due(now, nextMidiPoll_, 100) && xIsDeviceStopped(midiDevice)) midiEnded = 1;
    if (midiEnded != 0) {
        midiEnded = 0;
        finishItem(midiItem);
    }
    // Polled only while slow polling is enabled; end notices set cdEnded either way.
    if (cdSlowPoll_ && cdItem != 0 && due(now, nextCdPoll_, 1000) && xIsDeviceStopped(cdDevice)) cdEnded = 1;
    if (cdEnded != 0) {
        cdEnded = 0;
        finishItem(cdItem);
    }
    if (videoItem != 0 && due(now, nextVideoPoll_, 100) && xIsDeviceStopped(videoDevice)) videoEnded = 1;
    if (videoEnded != 0) {
        videoEnded = 0;
        finishItem(videoItem);
    }
    if (flcItem != 0 && due(now, nextFlcPoll_, 100)) {
        // Counts 1, 2, 3, 0 and steps the animation on 0, so every fourth poll, or about every 400
        // ms.
        flcStep_ = (flcStep_ + 1) % 4;
        if (flcStep_ == 0) {
            if (auto* flic = dynamic_cast<xcFlic*>(xFind(flcItem))) flic->xStep();
        }
    }
    // Tested again because finishItem above may have stopped the video.
    if (videoItem != 0) {
        if (auto* video = dynamic_cast<xcVideo*>(xFind(videoItem))) video->xService();
    }
    if (xSoundDevice != nullptr) xSoundDevice->xService();
}

void xcMultimediaList::xStopAll() {
    xcMediaLock lock(xMediaMutex());
    for (int32_t i = 0; i < xCount(); ++i) {
        xcMultimedia* item = xAt(i);
        if (item != nullptr && item->xIsPlaying()) item->xStop();
    }
}

bool xcMultimediaList::xBusy() {
    xcMediaLock lock(xMediaMutex());
    // MIDI and CD music do not count as busy.
    return flcItem != 0 || videoItem != 0 || (xSoundDevice != nullptr && xSoundDevice->playingCount > 0);
}

int32_t xIsDeviceStopped(int32_t deviceId) {
    if (deviceId == 0) return 1;
    // Video numbers are looked up first; any other number is taken as a music play number.
    if (xcVideo* video = xcVideo::xForDevice(deviceId)) return video->xDeviceStopped() ? 1 : 0;
    vorn::platform::AudioDevice* audio = xMediaAudio();
    if (audio == nullptr) return 1;
    return audio->musicActive(static_cast<uint32_t>(deviceId)) ? 0 : 1;
}
