// The title theme through the whole program: start-up plays it at the saved music volume with
// the saved effects level applied, and the end of the program stops it.
#include "tests/screens/gameDataFixture.h"

#include "engine/media/xcMultimedia.h"
#include "game/screens/common/discSearch.h"
#include "game/screens/common/musicService.h"
#include "game/screens/start/vornHooks.h"
#include "platform/null/audioDevice.h"

namespace screentest {
namespace {

using namespace tavik::screens;

class TitleMusic : public GameDataTest {
protected:
    // As boot(), with a sound device whose music the test can look at.
    void bootWithSound() {
        app_ = std::make_unique<tavik::shell::CVaskelApp>(platform, hooks, options);
        objects_ = std::make_unique<xcEngineObjects>(xcEngineParts::program(&audio, nullptr));
        ASSERT_TRUE(app_->InitApplication());
        ASSERT_TRUE(app_->InitInstance());
        app_->DispatchMessage(vorn::platform::WindowMessage::simple(vorn::platform::MessageKind::Timer, 1));
    }
    void TearDown() override {
        GameDataTest::TearDown();
        resetMusicService();
        cdMusicEnabled = 0;
    }
    vorn::platform::NullAudioDevice audio;
};

TEST_F(TitleMusic, StartUpPlaysTheTitleThemeAtTheSavedVolumeAndTheEndStopsIt) {
    makeData();
    // Music level 3, effects level 2, effects on, music on.
    const int16_t words[11] = {0, 0, 0, 0, 1, 0, 0, 3, 2, 1, 1};
    vorn::test::TempRoots::write(roots.roots.configDir / "options.dat",
                                 std::string(reinterpret_cast<const char*>(words), sizeof words));
    bootWithSound();
    ASSERT_NE(xMediaList, nullptr);
    EXPECT_EQ(rememberedCdMusic(), kTitleMusic);
    const std::string& path = audio.musicPath();
    EXPECT_NE(path.find("TRACK15.WAV"), std::string::npos) << path;
    EXPECT_NE(audio.currentPlay(), 0u);
    EXPECT_EQ(audio.musicVolume(), musicVolumeFor(3));
    EXPECT_EQ(xMediaList->soundVolume, effectsAttenuationFor(2));

    VornEnd();
    EXPECT_FALSE(audio.musicActive(audio.currentPlay()));
    EXPECT_NE(log().find("VornEnd:"), std::string::npos);
}

TEST_F(TitleMusic, WithMusicOffNothingPlaysUntilItIsSwitchedOn) {
    makeData();
    const int16_t words[11] = {0, 0, 0, 0, 1, 0, 0, 7, 7, 1, 0};
    vorn::test::TempRoots::write(roots.roots.configDir / "options.dat",
                                 std::string(reinterpret_cast<const char*>(words), sizeof words));
    bootWithSound();
    EXPECT_EQ(rememberedCdMusic(), kTitleMusic);
    EXPECT_EQ(audio.currentPlay(), 0u);
    optionsRecord().musicOn = 1;
    restartCdMusic();
    EXPECT_NE(audio.musicPath().find("TRACK15.WAV"), std::string::npos) << audio.musicPath();
}

} // namespace
} // namespace screentest
