#pragma once
// options.dat: seven display and play options and four sound settings, 22 bytes of
// little-endian 16-bit words in the program's configuration folder, read at start-up and
// written back whenever they change.
#include <cstddef>
#include <cstdint>

struct gameOptions {
    int16_t reducedGraphics = 0; // plain terrain tiles
    int16_t gridOption = 0;      // hex grid on the map
    int16_t labelsOption = 0;    // city labels on the map
    int16_t computerBritish = 0; // the computer plays the British force
    int16_t counterChoice[3] = {1, 0, 0}; // the counter display choice, one-hot
    int16_t musicVolume = 7;     // 0-15
    int16_t effectsVolume = 7;   // 0-15
    int16_t effectsOn = 1;
    int16_t musicOn = 1;
};
static_assert(sizeof(gameOptions) == 22);
static_assert(offsetof(gameOptions, counterChoice) == 8);
static_assert(offsetof(gameOptions, musicVolume) == 14);
static_assert(offsetof(gameOptions, musicOn) == 20);

namespace tavik {
struct GameModel;
}

namespace tavik::screens {

// What the rest of the game reads: copies of words 0-3 and the current counter choice.
struct gameOptionsInUse {
    int16_t reducedGraphics = 0;
    int16_t gridOption = 0;
    int16_t labelsOption = 0;
    int16_t computerBritish = 0;
    int16_t counterChoice = 0; // 0, 1 or 2
    // Set when the detailed tile sheets could not be loaded; never cleared.
    bool reducedGraphicsLocked = false;
};

inline constexpr const char* kOptionsFileName = "options.dat";
inline constexpr int16_t kMaxVolumeLevel = 15;

// The record as read and written.
::gameOptions& optionsRecord();
// The working copies.
gameOptionsInUse& optionsInUse();
// Back to the program-start state: default record, choice 0, no lock (for tests).
void resetOptions();

// The music volume table: the auxiliary volume of both channels for a level (clamped to 0-15).
uint16_t musicVolumeFor(int32_t level);
// The effects table: attenuation in hundredths of a decibel for a level (clamped to 0-15).
int32_t effectsAttenuationFor(int32_t level);

// The working copies and the counter choice derived again from the record (the first choice
// word that is set decides; with none set the current choice stays).
void deriveOptionsInUse();

// The options in use into `model.options`, where the rules read them (the computer taking the
// British force): the record's words with words 0-3 and the counter choice of the working
// copies. The program's game gets them whenever the options are read, changed or saved, and
// again when a game starts or is loaded (new, saved, e-mail, network, the quick save).
void shareOptionsWithGame(GameModel& model);

// The start screen's working copies of words 0-3 and the counter choice into the record, saved.
void saveStartScreenOptions(int16_t choice);

} // namespace tavik::screens

// Reads options.dat (14 bytes, then 8); what a missing or short file does not hold keeps
// its default. Volume levels outside 0-15 are clamped. Then the working copies and the counter
// choice are derived: the first of the three choice words that is nonzero decides, and with
// all three 0 the current choice stays.
void loadOptions();
// Replaces options.dat with the 22 bytes; false when it could not be written, and then the
// previous file is kept as it was (not reported to the player).
bool saveOptions();
// Reduced map graphics on and locked (the detailed tile sheets failed to load); saved.
void lockReducedGraphics();
