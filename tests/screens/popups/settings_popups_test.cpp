// The options and sound pop-ups over a running program: OK changes options.dat, Cancel puts
// back what was there when the pop-up opened, a slider at the far left gives level 0 (and the
// device hears it), and music switched off and on in the sound pop-up stops and restarts.
#include "tests/screens/gameDataFixture.h"

#include "engine/controls/xcControl.h"
#include "engine/media/xcMultimedia.h"
#include "engine/controls/xcScreen.h"
#include "game/screens/common/discSearch.h"
#include "game/screens/play/mapScreen.h"
#include "game/screens/common/musicService.h"
#include "game/screens/popups/optionsPopup.h"
#include "game/screens/popups/soundPopup.h"
#include "game/screens/play/startScreen.h"
#include "platform/null/audioDevice.h"

#include <cstring>

namespace screentest {
namespace {

using namespace tavik;
using namespace tavik::ids;
using namespace tavik::screens;

// Runs the real program over generated data with a null audio device, then drives the two settings
// pop-ups by handing click and drag events straight to their handlers. Each test opens a pop-up,
// sends events and closes it. It then compares the options record in memory, the options file read
// back from disk and what the engine and audio device hold. The fixture must have the start screen
// open first, because the pop-ups open over it and its title music is what the music test stops.
xcEvent event(int32_t kind, int32_t code, int32_t flags = 0, int32_t xInControl = 0) {
    xcEvent e;
    e.xSet(kind, code, flags, 0, 0, xInControl, 0);
    return e;
}

// Builds the program once per test. A failed assertion in SetUp makes GoogleTest skip the test
// body, so no test runs without the start screen.
class SettingsPopups : public GameDataTest {
protected:
    void SetUp() override {
        makeData();
        app_ = std::make_unique<tavik::shell::CVaskelApp>(platform, hooks, options);
        objects_ = std::make_unique<xcEngineObjects>(xcEngineParts::program(&audio, nullptr));
        ASSERT_TRUE(app_->InitApplication());
        ASSERT_TRUE(app_->InitInstance());
        app_->DispatchMessage(vorn::platform::WindowMessage::simple(vorn::platform::MessageKind::Timer, 1));
        // This state is global, so it is reset to keep anything an earlier test left in it out of
        // this one.
        mapScreenState() = MapScreenState{};
        openStartScreen();
        ASSERT_EQ(xScreenStack->xCurrentScreenId(), streamOfScreen(screenStart));
    }
    // The music service and the CD music flag outlive the fixture, so both are put back after the
    // base class has torn down.
    void TearDown() override {
        GameDataTest::TearDown();
        resetMusicService();
        cdMusicEnabled = 0;
    }
    ::gameOptions saved() {
        ::gameOptions o{};
        // The file is the raw bytes of the record. A size mismatch fails the test and returns a
        // zeroed record instead of copying a partial one.
        const std::string bytes = vorn::test::TempRoots::read(roots.roots.configDir / "options.dat");
        EXPECT_EQ(bytes.size(), sizeof o);
        if (bytes.size() == sizeof o) std::memcpy(&o, bytes.data(), sizeof o);
        return o;
    }
    void clickOptions(int32_t id) {
        const xcEvent e = event(xk_EVENT_CLICK, id);
        optionsPopupEvent(&e);
    }
    void clickSound(int32_t id) {
        const xcEvent e = event(xk_EVENT_CLICK, id);
        soundPopupEvent(&e);
    }
    // Start and end share one x, so a single position decides the level and no movement is
    // simulated between them.
    void drag(int32_t slider, int32_t x, int32_t flags = 0) {
        const xcEvent start = event(xk_EVENT_DRAG_START, slider, flags, x);
        soundPopupEvent(&start);
        const xcEvent end = event(xk_EVENT_DRAG_END, slider, flags, x);
        soundPopupEvent(&end);
    }
    int32_t state(int32_t id) {
        auto* c = dynamic_cast<xcControl*>(xScreenStack->xFindElement(id));
        // -9 stands for an element that is absent or not a control, so it cannot pass for the
        // disabled state 2.
        return c != nullptr ? c->xGetState() : -9;
    }
    vorn::platform::NullAudioDevice audio;
};

TEST_F(SettingsPopups, OptionsOkSavesTheChangesAndCancelPutsThemBack) {
    // A copy, because the clicks below change the record itself.
    const ::gameOptions before = optionsRecord();
    openOptionsScreen();
    ASSERT_TRUE(optionsPopupIsOpen());
    EXPECT_EQ(state(optionsControl::weather), 2) << "the start screen's settings are shown, not changed";
    clickOptions(optionsControl::grid);
    clickOptions(optionsControl::labels);
    clickOptions(optionsControl::firstChoice + 2);
    clickOptions(optionsControl::computerBritish);
    clickOptions(optionsControl::ok);
    EXPECT_FALSE(optionsPopupIsOpen());
    ::gameOptions file = saved();
    EXPECT_EQ(file.gridOption, before.gridOption == 0 ? 1 : 0);
    EXPECT_EQ(file.labelsOption, before.labelsOption == 0 ? 1 : 0);
    EXPECT_EQ(file.computerBritish, before.computerBritish == 0 ? 1 : 0);
    // The file keeps one flag per choice, while optionsInUse gives the chosen index: picking
    // choice 2 clears flag 0 and sets flag 2.
    EXPECT_EQ(file.counterChoice[0], 0);
    EXPECT_EQ(file.counterChoice[2], 1);
    EXPECT_EQ(optionsInUse().counterChoice, 2);
    EXPECT_EQ(optionsInUse().gridOption, file.gridOption);

    // Changes made and then cancelled leave the record, the choice and the file as they were.
    openOptionsScreen();
    clickOptions(optionsControl::grid);
    clickOptions(optionsControl::plainTiles);
    clickOptions(optionsControl::firstChoice);
    // A choice applies at once, before OK, so Cancel has to bring 2 back.
    EXPECT_EQ(optionsInUse().counterChoice, 0);
    clickOptions(optionsControl::cancel);
    EXPECT_FALSE(optionsPopupIsOpen());
    EXPECT_EQ(optionsRecord().gridOption, file.gridOption);
    EXPECT_EQ(optionsRecord().reducedGraphics, file.reducedGraphics);
    EXPECT_EQ(optionsInUse().counterChoice, 2);
    EXPECT_EQ(optionsRecord().counterChoice[2], 1);
    file = saved();
    EXPECT_EQ(file.gridOption, optionsRecord().gridOption);
}

TEST_F(SettingsPopups, PlainTilesCannotBeChangedWhileTheyAreLocked) {
    lockReducedGraphics();
    openOptionsScreen();
    EXPECT_EQ(state(optionsControl::plainTiles), 2);
    clickOptions(optionsControl::plainTiles);
    // A working toggle would have turned this 1 into 0.
    EXPECT_EQ(optionsRecord().reducedGraphics, 1);
    clickOptions(optionsControl::ok);
}

TEST_F(SettingsPopups, SlidersSetTheLevelsTheFarLeftIsSilenceAndCancelRestores) {
    for (int32_t position : {-20, 0, 4, 6, 7, 48, 104, 105, 109, 200}) {
        const int32_t clamped = position < 4 ? 4 : position > 109 ? 109 : position;
        // Integer division gives levels 0 to 15: -20 clamps to 4 and gives 0, 6 still gives 0, 7
        // gives 1, 104 gives 14, and 200 clamps to 109 and gives 15.
        EXPECT_EQ(sliderLevel(clamped), clamped / 7) << position;
    }
    const ::gameOptions before = optionsRecord();
    openSoundScreen();
    ASSERT_TRUE(soundPopupIsOpen());
    drag(soundControl::effectsSlider, 0);
    EXPECT_EQ(optionsRecord().effectsVolume, 0);
    // Checked besides the record, so a level that is stored but not passed on to the engine fails.
    EXPECT_EQ(xMediaList->soundVolume, -10000);
    drag(soundControl::musicSlider, 300);
    EXPECT_EQ(optionsRecord().musicVolume, 15);
    EXPECT_EQ(audio.musicVolume(), musicVolumeFor(15));
    // The right button (or Ctrl or Shift) asks for help and moves nothing.
    drag(soundControl::musicSlider, 0, 1);
    // Position 0 would have given level 0 without the flag, so 15 shows the drag was ignored.
    EXPECT_EQ(optionsRecord().musicVolume, 15);
    clickSound(soundControl::cancel);
    EXPECT_FALSE(soundPopupIsOpen());
    EXPECT_EQ(optionsRecord().effectsVolume, before.effectsVolume);
    EXPECT_EQ(optionsRecord().musicVolume, before.musicVolume);
    EXPECT_EQ(xMediaList->soundVolume, effectsAttenuationFor(before.effectsVolume));
    EXPECT_EQ(audio.musicVolume(), musicVolumeFor(before.musicVolume));

    openSoundScreen();
    drag(soundControl::effectsSlider, 30);
    clickSound(soundControl::ok);
    // Position 30 gives 30 / 7 = 4.
    EXPECT_EQ(saved().effectsVolume, 4);
}

TEST_F(SettingsPopups, MusicSwitchedOffStopsAndSwitchedOnAgainRestarts) {
    ASSERT_EQ(rememberedCdMusic(), kTitleMusic);
    ASSERT_NE(audio.currentPlay(), 0u);
    // Keeps the number of this play, so that the checks below follow it and not a later one.
    const uint32_t first = audio.currentPlay();
    openSoundScreen();
    clickSound(soundControl::musicOn);
    EXPECT_TRUE(audio.musicActive(first)) << "nothing changes before OK";
    clickSound(soundControl::ok);
    EXPECT_FALSE(audio.musicActive(first));
    EXPECT_EQ(saved().musicOn, 0);

    openSoundScreen();
    clickSound(soundControl::musicOn);
    clickSound(soundControl::ok);
    EXPECT_EQ(saved().musicOn, 1);
    // Asks for the current play afresh, since the restarted music need not have the number kept in
    // first.
    EXPECT_TRUE(audio.musicActive(audio.currentPlay()));
    EXPECT_NE(audio.musicPath().find("TRACK15.WAV"), std::string::npos) << audio.musicPath();
}

} // namespace
} // namespace screentest
