#pragma once
// Media items and the media list. Every sound, piece of music, CD track, video and
// animation is one item described by an entry of resource section 3; the list makes one
// object per entry, finds them by id, keeps which item plays on each channel (MIDI, CD
// audio, video, FLC), sees the end of play, restarts looping items and runs the sound
// streaming service, all from the engine's idle work.
//
// The game reaches the items from the UI thread and, during the introduction, from the
// introduction's thread; every public operation takes xMediaMutex so they never interleave.
#include "engine/core/xcList.h"
#include "engine/core/xcResFileFormat.h"
#include "platform/os/thread.h"

#include <cstdint>

class xcResFile;

vorn::os::RecursiveMutex& xMediaMutex();
using xcMediaLock = std::lock_guard<vorn::os::RecursiveMutex>;

class xcMultimedia {
public:
    explicit xcMultimedia(const xcResMediaEntry& entry);
    virtual ~xcMultimedia() = default;
    xcMultimedia(const xcMultimedia&) = delete;
    xcMultimedia& operator=(const xcMultimedia&) = delete;

    // Engine error codes, 0 = success.
    virtual int16_t xPlay() = 0;
    virtual int16_t xStop() = 0;
    virtual int16_t xLoad() = 0;
    virtual int16_t xUnload() = 0;
    virtual int16_t xPause() = 0;
    virtual int16_t xResume() = 0;
    virtual int16_t xSetVolume(int32_t volume) = 0;

    int32_t xGetId() const { return id_; }
    const char* xGetName() const { return name_; }
    int32_t xGetPathPrefix() const { return pathPrefix_; }
    int16_t xGetType() const { return type_; }
    bool xIsPreload() const { return preload_ != 0; }
    bool xIsLoop() const { return loop_ != 0; }
    bool xIsLoaded() const { return loaded_ != 0; }
    bool xIsPlaying() const { return playing_ != 0; }
    bool xIsPaused() const { return paused_ != 0; }

protected:
    int32_t id_ = 0;
    char name_[256] = {};
    int32_t pathPrefix_ = 0;
    int16_t type_ = 0;
    int32_t preload_ = 0;
    int32_t loop_ = 0;
    int32_t loaded_ = 0;
    int32_t playing_ = 0;
    int32_t paused_ = 0;
};

class xcMultimediaList : public xcList {
public:
    xcMultimediaList();
    ~xcMultimediaList() override;

    // Open step 10: opens the sound device, then makes one item per entry 1 .. count - 1 of
    // section 3 and loads the WAVs marked preload. 0, or xk_ERROR_SOUNDDEVICE,
    // xk_ERROR_NOMEDIASECTION, xk_ERROR_MEDIANOTFOUND (the items made before stay).
    int16_t xInit(xcResFile& resources);
    // Makes and adds the item of one entry, as xInit does; null for an unknown type.
    xcMultimedia* xAdd(const xcResMediaEntry& entry);
    xcMultimedia* xFind(int32_t id);
    xcMultimedia* xAt(int32_t index);

    // Idle work: end of music, CD and video, FLC frames, sound streaming.
    void xTick();
    // The end notice of device `deviceId` (a play number of the audio device).
    void xNotify(int32_t deviceId);
    void xEnableSlowPoll() { cdSlowPoll_ = true; }
    void xDisableSlowPoll() { cdSlowPoll_ = false; }
    // The CD volume, 0..65535 per channel (left in the low 16 bits); kept for the music
    // device, which has one volume for both channels.
    void xSetAuxVolume(uint32_t volume);
    uint32_t xGetAuxVolume() const { return cdVolume; }
    // Stops every item that plays (the program's end).
    void xStopAll();
    // True while something needs the idle work soon (an animation or a sound plays).
    bool xBusy();

    int32_t midiItem = 0;
    int32_t midiDevice = 0;
    int32_t midiEnded = 0;
    int16_t voiceLimit = 4;
    int32_t soundVolume = 0;
    int32_t stereoSwap = 0;
    int32_t cdItem = 0;
    int32_t cdDevice = 0;
    int32_t cdEnded = 0;
    uint32_t cdVolume = 32768;
    int32_t videoItem = 0;
    int32_t videoDevice = 0;
    int32_t videoEnded = 0;
    int32_t flcItem = 0;

private:
    void finishItem(int32_t id);
    bool due(uint32_t now, uint32_t& next, uint32_t period);

    uint32_t nextMidiPoll_ = 0;
    uint32_t nextCdPoll_ = 0;
    uint32_t nextVideoPoll_ = 0;
    uint32_t nextFlcPoll_ = 0;
    int32_t flcStep_ = 0;
    bool cdSlowPoll_ = false;
};

// 1 when the device is 0 or no longer playing.
int32_t xIsDeviceStopped(int32_t deviceId);

// The engine's media list and sound device while xcMediaObjects holds them; null otherwise.
extern xcMultimediaList* xMediaList;
