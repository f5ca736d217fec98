/*
 * Keeps the table of voice slots and ties the mixer to the audio device's output. openDevice
 * installs the mix hook, and xInit and xReacquire set enabled from its result. Sounds take and
 * free slots, and xService visits the occupied ones. xRelease and xReacquire form a pair around a
 * video that unloads and reloads the preloaded sounds.
 */
#include "engine/media/xcSoundDevice.h"

#include "engine/core/xDebug.h"
#include "engine/core/xErrors.h"
#include "engine/media/xcDigi.h"
#include "engine/media/xcMultimedia.h"

#include <string>

xcSoundDevice* xSoundDevice = nullptr;

xcSoundDevice::xcSoundDevice(vorn::platform::AudioDevice* audio, vorn::media::Mixer& mixer)
    : audio_(audio), mixer_(mixer) {}

xcSoundDevice::~xcSoundDevice() {
    // Removes the hook only if this object installed it; the audio device must outlive this
    // object.
    if (audio_ != nullptr && hooked_) audio_->setMixHook(nullptr, nullptr);
}

bool xcSoundDevice::openDevice() {
    if (audio_ == nullptr) return false;
    if (!audio_->isOpen()) {
        std::string error;
        if (!audio_->open(error)) {
            xDebugText(0, ("xcSoundDevice: no sound device, running silent: " + error + "\n").c_str());
            return false;
        }
    }
    // Set on each call, even when the device was already open.
    audio_->setMixHook(&vorn::media::Mixer::mixHook, &mixer_);
    hooked_ = true;
    return true;
}

int16_t xcSoundDevice::xInit() {
    xcMediaLock lock(xMediaMutex());
    // A machine without sound still plays the game: nothing starts while `enabled` is clear.
    enabled = openDevice() ? 1 : 0;
    return 0;
}

void xcSoundDevice::xRelease() {
    xcMediaLock lock(xMediaMutex());
    if (enabled == 0) return;
    // Voices are stopped before the preloaded sounds are unloaded below, so no playing sound loses
    // its data.
    for (int i = 0; i < 8; ++i)
        if (voiceUsed[i] != 0 && voiceItem[i] != nullptr) voiceItem[i]->xStop();
    if (xMediaList != nullptr) {
        for (int32_t i = 0; i < xMediaList->xCount(); ++i) {
            auto* digi = dynamic_cast<xcDigi*>(xMediaList->xAt(i));
            if (digi != nullptr && digi->xIsPreload()) digi->xUnload();
        }
    }
    enabled = 0;
}

int16_t xcSoundDevice::xReacquire() {
    xcMediaLock lock(xMediaMutex());
    // On failure enabled stays as it was, which is 0 after xRelease, and nothing is reloaded.
    if (!openDevice()) return xk_ERROR_SOUNDDEVICE;
    enabled = 1;
    if (xMediaList != nullptr) {
        for (int32_t i = 0; i < xMediaList->xCount(); ++i) {
            auto* digi = dynamic_cast<xcDigi*>(xMediaList->xAt(i));
            if (digi != nullptr && digi->xIsPreload()) digi->xLoadFor(true);
        }
    }
    return 0;
}

void xcSoundDevice::xService() {
    xcMediaLock lock(xMediaMutex());
    if (playingCount <= 0) return;
    const int16_t limit = xMediaList != nullptr ? xMediaList->voiceLimit : 4;
    // Slots at or above the limit are not serviced, so it should match the limit used when taking
    // voices.
    for (int i = 0; i < limit && i < 8; ++i)
        if (voiceUsed[i] != 0 && voiceItem[i] != nullptr) voiceItem[i]->xService();
}

// With limit 4, slots 0 to 3 are tried in order and -1 means all four are taken. It neither locks
// nor changes playingCount.
int16_t xcSoundDevice::xTakeVoice(xcDigi* item, int16_t limit) {
    for (int16_t i = 0; i < limit && i < 8; ++i) {
        if (voiceUsed[i] == 0) {
            voiceUsed[i] = 1;
            voiceItem[i] = item;
            return i;
        }
    }
    return -1;
}

void xcSoundDevice::xFreeVoice(int16_t voice) {
    // Lets a caller pass the -1 of a failed xTakeVoice without harm.
    if (voice < 0 || voice >= 8) return;
    voiceUsed[voice] = 0;
    voiceItem[voice] = nullptr;
}
