#pragma once
// The one sound device: our voices mixed into the audio device's output (engine/media/mixer.h),
// with the table of voice slots in use. It can be released while a video plays and taken
// back afterwards.
#include "engine/media/mixer.h"
#include "platform/api/audioDevice.h"

#include <cstdint>

class xcDigi;

class xcSoundDevice {
public:
    xcSoundDevice(vorn::platform::AudioDevice* audio, vorn::media::Mixer& mixer);
    ~xcSoundDevice();
    xcSoundDevice(const xcSoundDevice&) = delete;
    xcSoundDevice& operator=(const xcSoundDevice&) = delete;

    // Opens the device. Without one (no audio device given, or it will not open) the engine
    // runs silent: the answer is still 0 and `enabled` stays clear, so nothing plays.
    int16_t xInit();
    // Before a video: stops every voice and unloads the preloaded WAVs; no sound starts until
    // xReacquire. The music device is kept: the video's own sound needs it.
    void xRelease();
    // After the video: 0, or xk_ERROR_SOUNDDEVICE when the device cannot be opened again.
    int16_t xReacquire();
    // The streaming service: refills rings and sees one-buffer sounds end.
    void xService();

    bool xIsEnabled() const { return enabled != 0; }
    vorn::media::Mixer& xMixer() { return mixer_; }

    // Voice slots: the first free one of the first `limit` is taken (-1 when none).
    int16_t xTakeVoice(xcDigi* item, int16_t limit);
    void xFreeVoice(int16_t voice);

    int32_t enabled = 0;
    int16_t playingCount = 0;
    int32_t voiceUsed[8] = {};
    xcDigi* voiceItem[8] = {};

private:
    bool openDevice();

    vorn::platform::AudioDevice* audio_;
    vorn::media::Mixer& mixer_;
    bool hooked_ = false;
};

extern xcSoundDevice* xSoundDevice;
