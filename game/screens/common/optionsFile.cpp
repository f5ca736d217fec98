/*
 * Keeps the player's options in two forms: the record that goes to and from disk, and working
 * copies that can differ from it until they are saved. Loading starts from the defaults, lays the
 * file over them, clamps the volumes and derives the working copies; saving from the start screen
 * copies the other way. Deriving, resetting and saving each finish by handing the merged result to
 * the game's model, so the rules see a change even when the disk write fails.
 */
#include "game/screens/common/optionsFile.h"

#include "engine/core/xDebug.h"
#include "engine/core/xcFile.h"
#include "game/model/records/GameModel.h"

#include <cstring>

namespace tavik::screens {

namespace {

::gameOptions gRecord;
gameOptionsInUse gInUse;

// Indexed by level 0-15: level 7 gives 28672 here and -2300 in the effects table.
constexpr uint16_t kMusicVolumes[kMaxVolumeLevel + 1] = {0,     8192,  10240, 12288, 16384, 20480, 24576, 28672,
                                                         32768, 36864, 40960, 45056, 49152, 53248, 57344, 61440};
constexpr int32_t kEffectsAttenuation[kMaxVolumeLevel + 1] = {-10000, -8000, -6000, -5000, -4000, -3000,
                                                              -2600,  -2300, -2000, -1600, -1250, -1000,
                                                              -800,   -500,  -200,  0};

// Clamps before narrowing to 16 bits: 65543 becomes 15, whereas narrowing first would turn it into
// 7.
int16_t clampLevel(int32_t level) {
    return static_cast<int16_t>(level < 0 ? 0 : level > kMaxVolumeLevel ? kMaxVolumeLevel : level);
}

// The file is little-endian, as is every host we build for; the words are copied as they lie.
void fromBytes(const uint8_t* bytes, size_t offset, size_t count) {
    std::memcpy(reinterpret_cast<uint8_t*>(&gRecord) + offset, bytes, count);
}

void deriveInUse() {
    gInUse.reducedGraphics = gRecord.reducedGraphics;
    gInUse.gridOption = gRecord.gridOption;
    gInUse.labelsOption = gRecord.labelsOption;
    gInUse.computerBritish = gRecord.computerBritish;
    // With choice words {0, 1, 1} the loop stops at 1, and the model then gets {0, 1, 0} while the
    // record keeps its own words.
    for (int16_t choice = 0; choice < 3; ++choice) {
        if (gRecord.counterChoice[choice] != 0) {
            gInUse.counterChoice = choice;
            break;
        }
    }
    shareOptionsWithGame(tavik::gameModel());
}

} // namespace

::gameOptions& optionsRecord() { return gRecord; }
gameOptionsInUse& optionsInUse() { return gInUse; }

void resetOptions() {
    gRecord = ::gameOptions{};
    gInUse = gameOptionsInUse{};
    shareOptionsWithGame(tavik::gameModel());
}

void deriveOptionsInUse() { deriveInUse(); }

void shareOptionsWithGame(GameModel& model) {
    // The record's words as they lie, with the working copies where the game reads those.
    static_assert(sizeof(model.options) == sizeof(gRecord));
    // The whole record goes first, since the lines below overwrite only words 0-3 and the choice;
    // the sound words reach the model through this copy alone.
    std::memcpy(&model.options, &gRecord, sizeof gRecord);
    model.options.reducedGraphics = gInUse.reducedGraphics;
    model.options.grid = gInUse.gridOption;
    model.options.labels = gInUse.labelsOption;
    model.options.computerBritish = gInUse.computerBritish;
    for (int16_t i = 0; i < 3; ++i) model.options.counterChoice[i] = i == gInUse.counterChoice ? 1 : 0;
}

uint16_t musicVolumeFor(int32_t level) { return kMusicVolumes[clampLevel(level)]; }
int32_t effectsAttenuationFor(int32_t level) { return kEffectsAttenuation[clampLevel(level)]; }

} // namespace tavik::screens

using namespace tavik::screens;

void loadOptions() {
    static_assert(sizeof(gameOptions) == 14 + 8);
    gRecord = ::gameOptions{};
    xcFile file(kOptionsFileName, xk_FILE_READ);
    if (file.xOpen() == 1) {
        uint8_t first[14];
        uint8_t second[8];
        const int32_t got = file.xRead(first, sizeof first);
        // An odd count is rounded down so that half a word never mixes with a default: 13 bytes
        // read means 12 copied, and the seventh word keeps its default.
        if (got > 0) fromBytes(first, 0, static_cast<size_t>(got) & ~size_t{1});
        if (got == static_cast<int32_t>(sizeof first)) {
            const int32_t more = file.xRead(second, sizeof second);
            if (more > 0) fromBytes(second, sizeof first, static_cast<size_t>(more) & ~size_t{1});
        }
        file.xClose();
    } else {
        xDebugPrintf(2, "loadOptions: no %s, defaults\n", kOptionsFileName);
    }
    // The volume levels index the volume tables: a damaged file must not reach past them.
    gRecord.musicVolume = clampLevel(gRecord.musicVolume);
    gRecord.effectsVolume = clampLevel(gRecord.effectsVolume);
    deriveInUse();
}

bool saveOptions() {
    // Replaced whole, so a full disc keeps the settings the player had rather than none.
    if (xFileReplace(kOptionsFileName, &gRecord, sizeof gRecord) != 1) {
        xDebugPrintf(0, "saveOptions: %s cannot be written\n", kOptionsFileName);
        shareOptionsWithGame(tavik::gameModel());
        return false;
    }
    shareOptionsWithGame(tavik::gameModel());
    return true;
}

void lockReducedGraphics() {
    gRecord.reducedGraphics = 1;
    gInUse.reducedGraphicsLocked = true;
    saveOptions();
    // The share inside saveOptions still used the old working copy of reducedGraphics; deriving
    // afterwards puts the 1 there and in the model.
    deriveInUse();
}

void tavik::screens::saveStartScreenOptions(int16_t choice) {
    // saveOptions hands the options to the game, also when the file could not be written.
    gRecord.reducedGraphics = gInUse.reducedGraphics;
    gRecord.gridOption = gInUse.gridOption;
    gRecord.labelsOption = gInUse.labelsOption;
    gRecord.computerBritish = gInUse.computerBritish;
    // A choice outside 0-2 leaves the choice words and the current choice alone, yet the other
    // four options are still saved.
    if (choice >= 0 && choice < 3) {
        gInUse.counterChoice = choice;
        for (int16_t i = 0; i < 3; ++i) gRecord.counterChoice[i] = i == choice ? 1 : 0;
    }
    saveOptions();
}
