#pragma once
// The game's music and sound effects: the music catalogue of CD-audio items (the title theme,
// the turn themes, the highlight and the victories), the random and named effects, and the
// volumes of both. Which theme or which random effect plays is drawn from a generator of its
// own, so that recorded games and their dice never depend on what the screens played.
//
// Music that was switched off, or a track that failed, never takes the rest down with it: a
// request for an item that is not playing starts it, switching music back on starts the
// remembered item again, and a track that cannot play is disabled alone (and logged).
#include <cstdint>

namespace tavik::screens {

inline constexpr int32_t kTitleMusic = 15;
inline constexpr int32_t kNoMedia = -1;
inline constexpr int32_t kFirstComputerTheme = 16;
inline constexpr int32_t kFirstHumanTheme = 21;
inline constexpr int32_t kTurnThemeCount = 5;
inline constexpr int32_t kFirstRandomEffect = 50;
inline constexpr int32_t kRandomEffectCount = 9;
// The named effects of the bridges' results.
inline constexpr int32_t kEffectEngineers = 60, kEffectSpanDown = 61, kEffectBridgeBuilt = 62;

struct MusicCatalogueEntry {
    const char* name;
    int32_t cdItem;
};
inline constexpr int32_t kMusicCatalogueSize = 15;
extern const MusicCatalogueEntry kMusicCatalogue[kMusicCatalogueSize];

// Plays a catalogue item by id.
void playMusic(int32_t id);
// Makes `id` the music: the item remembered before stops, `id` is remembered and, with music
// on, started unless it plays already. An item that does not exist or does not start is
// logged and stays silent for the rest of the run; the others still play.
void playCdMusic(int32_t id);
// Stops the remembered item; it stays remembered so that music switched on again resumes it.
void stopCdMusic();
// Music was switched back on: the remembered item starts again.
void restartCdMusic();
// One of the five themes of a human turn (21-25) or of the computer's (16-20).
void playTurnTheme(bool human);
// The item remembered as the music; kNoMedia when none.
int32_t rememberedCdMusic();
// True when the item was disabled after failing to play.
bool cdMusicItemFailed(int32_t id);

// With effects on, one of the random effects 50-58; remembered so that it can be stopped.
void playRandomEffect();
void stopRandomEffect();
// With effects on and the item present: plays it, remembers it and answers 1; else 0.
int16_t playEffect(int32_t id);
void stopEffect();
// The random effect and the named effect remembered as playing; kNoMedia when none.
int32_t playingRandomEffect();
int32_t playingNamedEffect();

// The saved levels to the devices: effects level -> every sound's attenuation, music level ->
// the CD-audio volume of both channels. At start-up and whenever a slider moves.
void applyVolumes();

// The presentation generator: a number 0 .. n - 1 (0 when n < 1).
int32_t presentationDraw(int32_t n);
// Seeds it (start-up seeds it from the clock; tests with a fixed value).
void seedPresentation(uint32_t seed);
// Back to the program-start state: nothing remembered, nothing failed (for tests).
void resetMusicService();

} // namespace tavik::screens
