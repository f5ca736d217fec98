#include "platform/null/audioDevice.h"


#include <filesystem>

namespace vorn::platform {

bool NullAudioDevice::open(std::string& error) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!available_) {
        error = "no audio device";
        return false;
    }
    open_ = true;
    ++openCount_;
    return true;
}

void NullAudioDevice::close() {
    std::lock_guard<std::mutex> lock(mutex_);
    open_ = false;
    current_ = 0;
}

void NullAudioDevice::setMixHook(AudioMixFn fn, void* user) {
    std::lock_guard<std::mutex> lock(mutex_);
    hook_ = fn;
    hookUser_ = user;
}

uint32_t NullAudioDevice::playMusic(const std::string& hostPath, std::string& error) {
    std::lock_guard<std::mutex> lock(mutex_);
    std::error_code ec;
    if (!open_ || hostPath.empty() || !std::filesystem::is_regular_file(hostPath, ec)) {
        error = "cannot open music file '" + hostPath + "'";
        return 0;
    }
    if (!failMusic_.empty()) {
        error = failMusic_;
        failMusic_.clear();
        return 0;
    }
    musicPath_ = hostPath;
    current_ = nextPlay_++;
    paused_ = false;
    return current_;
}

void NullAudioDevice::stopMusic(uint32_t play) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (play != 0 && play == current_) current_ = 0;
}

bool NullAudioDevice::pauseMusic(uint32_t play) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (play == 0 || play != current_) return false;
    paused_ = true;
    return true;
}

bool NullAudioDevice::resumeMusic(uint32_t play) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (play == 0 || play != current_) return false;
    paused_ = false;
    return true;
}

bool NullAudioDevice::musicActive(uint32_t play) const {
    std::lock_guard<std::mutex> lock(mutex_);
    return play != 0 && play == current_;
}

uint32_t NullAudioDevice::takeFinishedMusic() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (finished_.empty()) return 0;
    const uint32_t play = finished_.front();
    finished_.erase(finished_.begin());
    return play;
}

std::vector<int16_t> NullAudioDevice::render(uint32_t frames) {
    std::vector<int16_t> out(static_cast<size_t>(frames) * 2, 0);
    AudioMixFn hook;
    void* user;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        hook = open_ ? hook_ : nullptr;
        user = hookUser_;
    }
    if (hook != nullptr) hook(user, out.data(), frames);
    return out;
}

void NullAudioDevice::finishMusic() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (current_ == 0) return;
    finished_.push_back(current_);
    current_ = 0;
}

} // namespace vorn::platform
