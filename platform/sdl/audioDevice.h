#pragma once
// The audio device on SDL2_mixer: SDL_mixer owns the output and plays music files (MIDI
// through a General MIDI soundfont, OGG, WAV); the engine's voices are added to every block
// through SDL_mixer's post-mix hook.
#include "platform/api/audioDevice.h"

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

namespace vorn::platform {

class SdlAudioDevice final : public AudioDevice {
public:
    SdlAudioDevice();
    ~SdlAudioDevice() override;
    SdlAudioDevice(const SdlAudioDevice&) = delete;
    SdlAudioDevice& operator=(const SdlAudioDevice&) = delete;

    bool open(std::string& error) override;
    void close() override;
    bool isOpen() const override { return open_; }
    void setMixHook(AudioMixFn fn, void* user) override;
    uint32_t playMusic(const std::string& hostPath, std::string& error) override;
    void stopMusic(uint32_t play) override;
    bool pauseMusic(uint32_t play) override;
    bool resumeMusic(uint32_t play) override;
    void setMusicVolume(uint16_t level) override;
    bool musicActive(uint32_t play) const override;
    uint32_t takeFinishedMusic() override;

    // The General MIDI soundfont used: $TAVIK_SOUNDFONT, else the first of Debian's that exists.
    static std::string soundFontPath();

private:
    static void postMix(void* self, uint8_t* stream, int length);
    static void musicFinished();
    void haltCurrent();

    bool open_ = false;
    std::mutex hookMutex_;
    AudioMixFn hook_ = nullptr;
    void* hookUser_ = nullptr;
    void* music_ = nullptr;  // Mix_Music
    std::atomic<uint32_t> current_{0};
    uint32_t nextPlay_ = 1;
    std::mutex finishedMutex_;
    std::vector<uint32_t> finished_;
};

} // namespace vorn::platform
