#pragma once
// A MIDI music item: the file NAME.MID played by the audio device (SDL_mixer with a General
// MIDI soundfont). One music item plays at a time; the media list sees its end.
#include "engine/media/xcMultimedia.h"

#include <string>

class xcMidi : public xcMultimedia {
public:
    explicit xcMidi(const xcResMediaEntry& entry);
    ~xcMidi() override;

    int16_t xPlay() override;
    int16_t xStop() override;
    int16_t xLoad() override;
    int16_t xUnload() override;
    int16_t xPause() override;
    int16_t xResume() override;
    int16_t xSetVolume(int32_t volume) override;

    const char* xGetPath() const { return path_; }

private:
    char path_[256] = {};
    std::string hostPath_;
};

// The host file that a game name stands for (through the path resolver), "" when none.
std::string xMediaHostPath(const char* gameName);
// Stops whatever music item plays on the MIDI or CD channel, except `keep`: the audio device
// has one music stream, so a new piece ends the old one on both channels alike.
void xMediaStopMusicExcept(int32_t keep);
