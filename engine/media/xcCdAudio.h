#pragma once
// A CD-audio item: the item's name is the track number. There is no disc here: track n is a
// music file of the data set named after the track, MUSIC\TRACKnn.OGG (or .WAV, or .MID),
// looked for under the item's path prefix, and played by the audio device.
#include "engine/media/xcMultimedia.h"

#include <string>

class xcCdAudio : public xcMultimedia {
public:
    explicit xcCdAudio(const xcResMediaEntry& entry);
    ~xcCdAudio() override;

    int16_t xPlay() override;
    int16_t xStop() override;
    int16_t xLoad() override;
    int16_t xUnload() override;
    int16_t xPause() override;
    int16_t xResume() override;
    int16_t xSetVolume(int32_t volume) override;

    int16_t xGetTrack() const { return track_; }
    // The game name of track n's file, the first of .OGG, .WAV, .MID that exists; "" if none.
    std::string xTrackFile() const;

private:
    int16_t track_ = 2;
};

// The music loudness for a CD volume (left channel in the low 16 bits).
uint16_t xCdVolumeToMusic(uint32_t auxVolume);
