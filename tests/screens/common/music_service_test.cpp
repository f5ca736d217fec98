// The music and effect services over the silent audio device: music that was stopped comes
// back, a failing track stays silent alone, themes and effects stay in their ranges, and the
// saved volumes reach the devices.
#include "tests/media/mediaFixture.h"

#include "engine/core/xErrors.h"
#include "game/screens/common/discSearch.h"
#include "game/screens/play/mapScreen.h"
#include "game/screens/common/musicService.h"
#include "game/screens/common/optionsFile.h"

#include <set>

using media_test::entry;
using namespace tavik::screens;

namespace {

std::string gLog;
void captureLog(const char* text) { gLog += text; }

class MusicService : public media_test::MediaTest {
protected:
    void SetUp() override {
        MediaTest::SetUp();
        ASSERT_EQ(xSoundDevice->xInit(), 0);
        gLog.clear();
        xDebugInit(&captureLog, nullptr, 0);
        resetOptions();
        resetMusicService();
        cdMusicEnabled = 1;
        // Every catalogue track but 17 has its file; every effect exists.
        for (const MusicCatalogueEntry& music : kMusicCatalogue) {
            xMediaList->xAdd(entry(music.cdItem, std::to_string(music.cdItem).c_str(), xk_MEDIA_CDAUDIO, 0, 1));
            if (music.cdItem != 17) writeData("MUSIC/TRACK" + std::to_string(music.cdItem) + ".WAV", "wav");
        }
        for (int32_t id : {50, 51, 52, 53, 54, 55, 56, 57, 58, 60, 61, 62}) {
            const std::string name = "FX" + std::to_string(id);
            writeData(name + ".WAV", wavOfFileSize(400));
            xMediaList->xAdd(entry(id, name.c_str(), xk_MEDIA_WAV));
        }
    }
    void TearDown() override {
        resetMusicService();
        resetOptions();
        cdMusicEnabled = 0;
        MediaTest::TearDown();
    }
    bool playing(int32_t id) { return xMediaList->xFind(id)->xIsPlaying(); }
    bool musicFile(const char* tail) {
        const std::string& path = audio.musicPath();
        return audio.currentPlay() != 0 && path.size() >= std::strlen(tail) &&
               path.compare(path.size() - std::strlen(tail), std::string::npos, tail) == 0;
    }
};

} // namespace

TEST_F(MusicService, MusicSwitchedOffAndOnAgainComesBack) {
    playMusic(kTitleMusic);
    EXPECT_TRUE(playing(kTitleMusic));
    EXPECT_TRUE(musicFile("TRACK15.WAV")) << audio.musicPath();

    // Off on the sound screen: the title stops, but stays the music.
    optionsRecord().musicOn = 0;
    stopCdMusic();
    EXPECT_FALSE(playing(kTitleMusic));
    EXPECT_EQ(rememberedCdMusic(), kTitleMusic);
    playCdMusic(kTitleMusic);
    EXPECT_FALSE(playing(kTitleMusic)) << "music is off";

    // On again: the remembered item plays, and asking for it again does not restart it.
    optionsRecord().musicOn = 1;
    restartCdMusic();
    EXPECT_TRUE(playing(kTitleMusic));
    const uint32_t play = audio.currentPlay();
    playCdMusic(kTitleMusic);
    EXPECT_EQ(audio.currentPlay(), play);

    // Stopped by someone else (the end of the program's previous screen): asked for, it starts.
    stopCdMusic();
    playCdMusic(kTitleMusic);
    EXPECT_TRUE(playing(kTitleMusic));
}

TEST_F(MusicService, AMissingTrackIsLoggedAndOnlyItStaysSilent) {
    playCdMusic(17);
    EXPECT_FALSE(playing(17));
    EXPECT_TRUE(cdMusicItemFailed(17));
    EXPECT_NE(gLog.find("music item 17 did not start"), std::string::npos) << gLog;

    playCdMusic(16);
    EXPECT_TRUE(playing(16));
    EXPECT_FALSE(cdMusicItemFailed(16));
    playCdMusic(17);
    EXPECT_FALSE(playing(17));
    EXPECT_FALSE(playing(16)) << "the music changed to the silent track";
    playCdMusic(kTitleMusic);
    EXPECT_TRUE(playing(kTitleMusic));

    // Items outside the catalogue are not music; without the disc search nothing plays.
    playCdMusic(50);
    EXPECT_EQ(rememberedCdMusic(), kTitleMusic);
    stopCdMusic();
    cdMusicEnabled = 0;
    playCdMusic(21);
    EXPECT_FALSE(playing(21));
}

TEST_F(MusicService, ThemesAndEffectsStayInTheirRanges) {
    std::set<int32_t> human, computer, effects;
    for (int i = 0; i < 200; ++i) {
        playTurnTheme(true);
        human.insert(rememberedCdMusic());
        playTurnTheme(false);
        computer.insert(rememberedCdMusic());
        playRandomEffect();
        effects.insert(playingRandomEffect());
    }
    EXPECT_EQ(human, (std::set<int32_t>{21, 22, 23, 24, 25}));
    EXPECT_EQ(computer, (std::set<int32_t>{16, 17, 18, 19, 20}));
    EXPECT_EQ(effects, (std::set<int32_t>{50, 51, 52, 53, 54, 55, 56, 57, 58}));
    stopRandomEffect();
    EXPECT_EQ(playingRandomEffect(), kNoMedia);

    // The same seed gives the same choices: the screens' own sequence, not the game's dice.
    seedPresentation(7);
    std::vector<int32_t> first;
    for (int i = 0; i < 10; ++i) first.push_back(presentationDraw(5));
    seedPresentation(7);
    for (int i = 0; i < 10; ++i) EXPECT_EQ(presentationDraw(5), first[static_cast<size_t>(i)]);

    EXPECT_EQ(playEffect(61), 1);
    EXPECT_EQ(playingNamedEffect(), 61);
    EXPECT_EQ(playEffect(63), 0) << "no such item";
    optionsRecord().effectsOn = 0;
    EXPECT_EQ(playEffect(60), 0);
    playRandomEffect();
    EXPECT_EQ(playingRandomEffect(), kNoMedia);
}

TEST_F(MusicService, TheSavedVolumesReachTheDevices) {
    struct Case {
        int16_t music, effects;
        uint32_t aux;
        int32_t attenuation;
    };
    const Case cases[] = {{0, 0, 0, -10000}, {7, 7, 28672u | (28672u << 16), -2300}, {15, 15, 61440u | (61440u << 16), 0}};
    for (const Case& c : cases) {
        optionsRecord().musicVolume = c.music;
        optionsRecord().effectsVolume = c.effects;
        applyVolumes();
        EXPECT_EQ(xMediaList->xGetAuxVolume(), c.aux) << c.music;
        EXPECT_EQ(xMediaList->soundVolume, c.attenuation) << c.effects;
    }
}

// A long stretch of work (the computer's turns of a whole campaign) keeps the window alive
// through pumpWindowMsgs, which serves the music too: a track that ends starts again.
TEST_F(MusicService, TheMusicGoesOnThroughLongWorkThatKeepsTheWindowAlive) {
    playTurnTheme(false);
    const int32_t item = rememberedCdMusic();
    ASSERT_TRUE(playing(item));
    for (int round = 0; round < 3; ++round) {
        const uint32_t before = audio.currentPlay();
        audio.finishMusic();
        tavik::pumpWindowMsgs();
        EXPECT_TRUE(playing(item)) << round;
        EXPECT_NE(audio.currentPlay(), before) << "the theme started again, round " << round;
        EXPECT_TRUE(audio.musicActive(audio.currentPlay())) << round;
    }
}
