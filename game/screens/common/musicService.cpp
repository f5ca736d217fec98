/*
 * Plays one piece of music and two kinds of effects through the engine's media list, remembering
 * the id of each. A music request stops the former item, remembers the new one and starts it if
 * the options allow; switching music on again restarts whatever is remembered. Ids that fail are
 * collected and not tried again until resetMusicService. Nothing is played as music before the
 * disc search has set cdMusicEnabled.
 */
#include "game/screens/common/musicService.h"

#include "engine/core/xDebug.h"
#include "engine/media/xcDigi.h"
#include "engine/media/xcMultimedia.h"
#include "game/screens/common/cursors.h"
#include "game/screens/common/discSearch.h"
#include "game/screens/common/optionsFile.h"

#include <set>

namespace tavik::screens {

// The computer's turn themes are drawn from 16 to 20, so COMP5 with item 14 is reached only by
// asking for its id.
const MusicCatalogueEntry kMusicCatalogue[kMusicCatalogueSize] = {
    {"TITLE", 15},     {"COMP0", 16},  {"COMP1", 17},  {"COMP2", 18},     {"COMP3", 19},
    {"COMP4", 20},     {"COMP5", 14},  {"HUMAN0", 21}, {"HUMAN1", 22},    {"HUMAN2", 23},
    {"HUMAN3", 24},    {"HUMAN4", 25}, {"HIGHLIGHT", 26}, {"AXISVICTORY", 27}, {"ALLIEDVICTORY", 28},
};

namespace {

int32_t gCdItem = kNoMedia;
int32_t gRandomEffect = kNoMedia;
int32_t gNamedEffect = kNoMedia;
std::set<int32_t> gFailedItems;
// Must not be zero: the shifts and XORs of presentationDraw would then yield zero for ever.
uint32_t gPresentationState = 0x9E3779B9u;

bool inCatalogue(int32_t id) {
    for (const MusicCatalogueEntry& entry : kMusicCatalogue)
        if (entry.cdItem == id) return true;
    return false;
}

xcMultimedia* findItem(int32_t id) {
    if (xMediaList == nullptr || id == kNoMedia) return nullptr;
    return xMediaList->xFind(id);
}

void stopItem(int32_t id) {
    if (xcMultimedia* item = findItem(id); item != nullptr && item->xIsPlaying()) item->xStop();
}

// Starts the remembered item unless it plays already or has failed before.
void startRemembered() {
    if (gCdItem == kNoMedia || gFailedItems.count(gCdItem) != 0) return;
    xcMultimedia* item = findItem(gCdItem);
    if (item != nullptr && item->xIsPlaying()) return;
    if (item != nullptr) item->xPlay();
    // Success is judged by whether the item is playing after xPlay, so a start that silently fails
    // is caught as well.
    if (item == nullptr || !item->xIsPlaying()) {
        gFailedItems.insert(gCdItem);
        xDebugPrintf(0, "playCdMusic: music item %d %s; it stays silent\n", static_cast<int>(gCdItem),
                     item == nullptr ? "does not exist" : "did not start");
    }
}

// The pointer shows that the program is busy while a track starts.
class BusyPointer {
public:
    // Keeps the former type for the destructor, which restores it on every way out of the caller's
    // scope.
    BusyPointer() : previous_(setCursorType(kPointerBusy)) {}
    ~BusyPointer() {
        // 0 means there was no pointer when the object was made, so there is no type to restore.
        if (previous_ != 0) setCursorType(previous_);
    }
    BusyPointer(const BusyPointer&) = delete;
    BusyPointer& operator=(const BusyPointer&) = delete;

private:
    int32_t previous_;
};

} // namespace

void playMusic(int32_t id) { playCdMusic(id); }

void playCdMusic(int32_t id) {
    if (cdMusicEnabled == 0 || !inCatalogue(id)) return;
    BusyPointer busy;
    if (id != gCdItem) {
        stopItem(gCdItem);
        // Remembered even with music off, so that restartCdMusic has the right item to start
        // later.
        gCdItem = id;
    }
    if (optionsRecord().musicOn != 0) startRemembered();
}

void stopCdMusic() { stopItem(gCdItem); }

void restartCdMusic() {
    if (cdMusicEnabled == 0 || optionsRecord().musicOn == 0) return;
    BusyPointer busy;
    startRemembered();
}

void playTurnTheme(bool human) {
    const int32_t k = presentationDraw(kTurnThemeCount);
    // A draw of 3 gives item 24 for a human turn and 19 for the computer's.
    playCdMusic((human ? kFirstHumanTheme : kFirstComputerTheme) + k);
}

int32_t rememberedCdMusic() { return gCdItem; }
bool cdMusicItemFailed(int32_t id) { return gFailedItems.count(id) != 0; }

void playRandomEffect() {
    if (optionsRecord().effectsOn == 0) return;
    const int32_t id = kFirstRandomEffect + presentationDraw(kRandomEffectCount);
    xcMultimedia* item = findItem(id);
    // A missing item leaves the effect remembered before untouched.
    if (item == nullptr) return;
    item->xPlay();
    gRandomEffect = id;
}

void stopRandomEffect() {
    stopItem(gRandomEffect);
    gRandomEffect = kNoMedia;
}

int16_t playEffect(int32_t id) {
    if (optionsRecord().effectsOn == 0) return 0;
    xcMultimedia* item = findItem(id);
    if (item == nullptr) return 0;
    item->xPlay();
    gNamedEffect = id;
    return 1;
}

// Forgets the id even if the effect had already ended by itself; until then, playingNamedEffect
// may name a finished effect.
void stopEffect() {
    stopItem(gNamedEffect);
    gNamedEffect = kNoMedia;
}

int32_t playingRandomEffect() { return gRandomEffect; }
int32_t playingNamedEffect() { return gNamedEffect; }

void applyVolumes() {
    if (xMediaList == nullptr) return;
    const gameOptions& options = optionsRecord();
    xMediaList->soundVolume = effectsAttenuationFor(options.effectsVolume);
    const uint32_t music = musicVolumeFor(options.musicVolume);
    // Both halves of the word carry the same level, one per channel: 0x8000 becomes 0x80008000.
    // The level must fit in 16 bits, or it would spill into the upper half.
    xMediaList->xSetAuxVolume(music | (music << 16));
}

int32_t presentationDraw(int32_t n) {
    if (n < 1) return 0;
    // xorshift32: small, fast and independent of every other generator in the program.
    uint32_t x = gPresentationState;
    // From state 1 the three steps give 8193, 8193 and 270369; a draw with n = 5 then answers
    // 270369 % 5 = 4.
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    gPresentationState = x;
    return static_cast<int32_t>(x % static_cast<uint32_t>(n));
}

// A seed of zero is replaced by the starting constant, which is also how resetMusicService
// restores the initial sequence.
void seedPresentation(uint32_t seed) { gPresentationState = seed != 0 ? seed : 0x9E3779B9u; }

// Only clears what is remembered: an item still playing is not stopped, and stopCdMusic can no
// longer reach it.
void resetMusicService() {
    gCdItem = kNoMedia;
    gRandomEffect = kNoMedia;
    gNamedEffect = kNoMedia;
    gFailedItems.clear();
    seedPresentation(0);
}

} // namespace tavik::screens
