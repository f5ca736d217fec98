#pragma once
// The silent audio device: for tests and for machines without sound. It keeps what it was
// asked to play and lets a test run the mix hook by hand and end music "by itself".
#include "platform/api/audioDevice.h"

#include <mutex>
#include <string>
#include <vector>

namespace vorn::platform {

class NullAudioDevice final : public AudioDevice {
public:
    // `available` false behaves like a machine without a sound device: open fails.
    explicit NullAudioDevice(bool available = true) : available_(available) {}

    bool open(std::string& error) override;
    void close() override;
    bool isOpen() const override { return open_; }
    void setMixHook(AudioMixFn fn, void* user) override;
    uint32_t playMusic(const std::string& hostPath, std::string& error) override;
    void stopMusic(uint32_t play) override;
    bool pauseMusic(uint32_t play) override;
    bool resumeMusic(uint32_t play) override;
    void setMusicVolume(uint16_t level) override { musicVolume_ = level; }
    bool musicActive(uint32_t play) const override;
    uint32_t takeFinishedMusic() override;

    // For tests: runs the hook over `frames` stereo frames of silence and answers them.
    std::vector<int16_t> render(uint32_t frames);
    // The current music comes to its end by itself.
    void finishMusic();
    void setAvailable(bool available) { available_ = available; }
    // The next playMusic fails with this reason, as a file the player cannot read would.
    void failNextMusic(const std::string& reason) { failMusic_ = reason; }
    const std::string& musicPath() const { return musicPath_; }
    uint32_t currentPlay() const { return current_; }
    bool musicPaused() const { return paused_; }
    uint16_t musicVolume() const { return musicVolume_; }
    int openCount() const { return openCount_; }

private:
    mutable std::mutex mutex_;
    bool available_;
    bool open_ = false;
    int openCount_ = 0;
    AudioMixFn hook_ = nullptr;
    void* hookUser_ = nullptr;
    uint32_t nextPlay_ = 1;
    uint32_t current_ = 0;
    bool paused_ = false;
    uint16_t musicVolume_ = 65535;
    std::string musicPath_;
    std::string failMusic_;
    std::vector<uint32_t> finished_;
};

} // namespace vorn::platform
