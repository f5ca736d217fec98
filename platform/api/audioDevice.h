#pragma once
// The sound output: one device that plays one music file at a time (MIDI, OGG or WAV) and
// lets the engine add its own voices to every block it sends to the speakers. The engine
// mixes those voices itself, so that their volume, pan and streaming behave alike on every
// back-end and can be checked without a sound card.
#include <cstdint>
#include <string>

namespace vorn::platform {

// Adds the engine's voices into `frames` interleaved signed 16-bit stereo frames at the
// device's rate. Runs on the audio thread; `user` is what was given with it.
using AudioMixFn = void (*)(void* user, int16_t* frames, uint32_t frameCount);

class AudioDevice {
public:
    static constexpr uint32_t kSampleRate = 44100;

    virtual ~AudioDevice() = default;

    // Opens the output at 44100 Hz, 16-bit stereo. False, with the reason in `error`, when
    // there is no sound device; the program then runs silent.
    virtual bool open(std::string& error) = 0;
    // Stops music and voices and gives the device back (a video takes it for a while).
    virtual void close() = 0;
    virtual bool isOpen() const = 0;

    // The hook that adds the engine's voices; null removes it. Safe to call while open.
    virtual void setMixHook(AudioMixFn fn, void* user) = 0;

    // Music. `play` answers a new play number (never 0) or 0 with the reason in `error`;
    // starting a file stops the one before. Only the play that is current can be paused,
    // resumed or stopped; numbers of earlier plays are ignored.
    virtual uint32_t playMusic(const std::string& hostPath, std::string& error) = 0;
    virtual void stopMusic(uint32_t play) = 0;
    virtual bool pauseMusic(uint32_t play) = 0;
    virtual bool resumeMusic(uint32_t play) = 0;
    // Loudness of the music, 0 (silent) to 65535 (full).
    virtual void setMusicVolume(uint16_t level) = 0;
    // True while that play is still sounding (or paused).
    virtual bool musicActive(uint32_t play) const = 0;
    // The number of a play that came to its end by itself since the last call, 0 when none.
    // Plays that were stopped are never reported, so a stop cannot end the next one.
    virtual uint32_t takeFinishedMusic() = 0;
};

} // namespace vorn::platform
