#include "platform/sdl/audioDevice.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <cstdlib>
#include <filesystem>

namespace vorn::platform {

namespace {

// SDL_mixer's finished hook takes no argument; there is one device.
std::atomic<SdlAudioDevice*> gDevice{nullptr};

} // namespace

SdlAudioDevice::SdlAudioDevice() = default;

SdlAudioDevice::~SdlAudioDevice() { close(); }

std::string SdlAudioDevice::soundFontPath() {
    if (const char* chosen = std::getenv("TAVIK_SOUNDFONT"); chosen != nullptr && chosen[0] != '\0') return chosen;
    std::error_code ec;
    for (const char* candidate : {"/usr/share/sounds/sf2/TimGM6mb.sf2", "/usr/share/sounds/sf3/default-GM.sf3",
                                  "/usr/share/sounds/sf2/default-GM.sf2", "/usr/share/sounds/sf2/FluidR3_GM.sf2"}) {
        if (std::filesystem::is_regular_file(candidate, ec)) return candidate;
    }
    return {};
}

bool SdlAudioDevice::open(std::string& error) {
    if (open_) return true;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        error = SDL_GetError();
        return false;
    }
    // The soundfont must be known before the device opens, or MIDI plays silence.
    const std::string font = soundFontPath();
    if (!font.empty()) Mix_SetSoundFonts(font.c_str());
    Mix_Init(MIX_INIT_OGG | MIX_INIT_MID);
    // No format changes allowed: the engine's voices are mixed as 44100 Hz 16-bit stereo.
    if (Mix_OpenAudioDevice(static_cast<int>(kSampleRate), AUDIO_S16SYS, 2, 1024, nullptr, 0) != 0) {
        error = Mix_GetError();
        Mix_Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    gDevice = this;
    Mix_SetPostMix(&SdlAudioDevice::postMix, this);
    Mix_HookMusicFinished(&SdlAudioDevice::musicFinished);
    open_ = true;
    return true;
}

void SdlAudioDevice::close() {
    if (!open_) return;
    haltCurrent();
    Mix_HookMusicFinished(nullptr);
    Mix_SetPostMix(nullptr, nullptr);
    Mix_CloseAudio();
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    gDevice = nullptr;
    open_ = false;
}

void SdlAudioDevice::setMixHook(AudioMixFn fn, void* user) {
    std::lock_guard<std::mutex> lock(hookMutex_);
    hook_ = fn;
    hookUser_ = user;
}

void SdlAudioDevice::postMix(void* self, uint8_t* stream, int length) {
    auto* device = static_cast<SdlAudioDevice*>(self);
    std::lock_guard<std::mutex> lock(device->hookMutex_);
    if (device->hook_ != nullptr && length > 0)
        device->hook_(device->hookUser_, reinterpret_cast<int16_t*>(stream), static_cast<uint32_t>(length) / 4);
}

void SdlAudioDevice::musicFinished() {
    SdlAudioDevice* device = gDevice;
    if (device == nullptr) return;
    // A play we halted ourselves was cleared first and is not reported.
    const uint32_t play = device->current_.exchange(0);
    if (play == 0) return;
    std::lock_guard<std::mutex> lock(device->finishedMutex_);
    device->finished_.push_back(play);
}

void SdlAudioDevice::haltCurrent() {
    current_ = 0;
    Mix_HaltMusic();
    if (music_ != nullptr) {
        Mix_FreeMusic(static_cast<Mix_Music*>(music_));
        music_ = nullptr;
    }
}

uint32_t SdlAudioDevice::playMusic(const std::string& hostPath, std::string& error) {
    if (!open_) {
        error = "no sound device";
        return 0;
    }
    haltCurrent();
    Mix_Music* music = Mix_LoadMUS(hostPath.c_str());
    if (music == nullptr) {
        error = std::string("cannot play '") + hostPath + "': " + Mix_GetError();
        return 0;
    }
    music_ = music;
    const uint32_t play = nextPlay_++;
    current_ = play;
    if (Mix_PlayMusic(music, 1) != 0) {
        error = Mix_GetError();
        haltCurrent();
        return 0;
    }
    return play;
}

void SdlAudioDevice::stopMusic(uint32_t play) {
    if (!open_ || play == 0 || play != current_) return;
    haltCurrent();
}

bool SdlAudioDevice::pauseMusic(uint32_t play) {
    if (!open_ || play == 0 || play != current_) return false;
    Mix_PauseMusic();
    return true;
}

bool SdlAudioDevice::resumeMusic(uint32_t play) {
    if (!open_ || play == 0 || play != current_) return false;
    Mix_ResumeMusic();
    return true;
}

void SdlAudioDevice::setMusicVolume(uint16_t level) {
    if (!open_) return;
    Mix_VolumeMusic(static_cast<int>(static_cast<uint32_t>(level) * MIX_MAX_VOLUME / 65535));
}

bool SdlAudioDevice::musicActive(uint32_t play) const {
    if (!open_ || play == 0 || play != current_) return false;
    return Mix_PlayingMusic() != 0 || Mix_PausedMusic() != 0;
}

uint32_t SdlAudioDevice::takeFinishedMusic() {
    std::lock_guard<std::mutex> lock(finishedMutex_);
    if (finished_.empty()) return 0;
    const uint32_t play = finished_.front();
    finished_.erase(finished_.begin());
    return play;
}

} // namespace vorn::platform
