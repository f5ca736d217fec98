// The introduction at start-up, through the whole headless program with the data set: every
// step in the log, a missing story picture skipped, a click ending it at once with a black
// screen and nothing of it sounding, a close request ending the program normally, and no
// introduction with music off or without the disc. Also the band's clipping and the prologue's
// scroll.
#include "tests/screens/gameDataFixture.h"

#include "engine/media/xcMultimedia.h"
#include "game/screens/common/discSearch.h"
#include "game/screens/start/introduction.h"
#include "game/screens/common/musicService.h"
#include "platform/null/audioDevice.h"

#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace screentest {
namespace {

using namespace tavik::screens;
using vorn::platform::MessageKind;
using vorn::platform::WindowMessage;

TEST(IntroductionBand, CopiesAreClippedToTheBand) {
    struct Case {
        const char* what;
        BandCopy in, out;
    };
    const Case cases[] = {
        {"the logo's corner from row -2", {303, -2, 60, 60, 303, -2}, {303, 0, 60, 58, 303, 0}},
        {"a strip frame above the band", {120, 0, 60, 60, 303, -2}, {120, 2, 60, 58, 303, 0}},
        {"a picture taller than the band", {0, 0, 640, 480, 0, 0}, {0, 0, 640, 279, 0, 0}},
        {"past the right edge", {0, 0, 100, 10, 600, 5}, {0, 0, 40, 10, 600, 5}},
        {"wholly below", {0, 0, 10, 10, 0, 300}, {0, 0, 10, 0, 0, 300}},
    };
    for (const Case& c : cases) {
        const BandCopy got = clipToBand(c.in);
        EXPECT_EQ(got.sourceX, c.out.sourceX) << c.what;
        EXPECT_EQ(got.sourceY, c.out.sourceY) << c.what;
        EXPECT_EQ(got.width, c.out.width) << c.what;
        EXPECT_EQ(got.height, c.out.height) << c.what;
        EXPECT_EQ(got.bandX, c.out.bandX) << c.what;
        EXPECT_EQ(got.bandY, c.out.bandY) << c.what;
    }
    // A larger screen centres the picture; the band keeps its place within it.
    const IntroBand big = introBandFor(800, 600);
    EXPECT_EQ(big.x(), 80);
    EXPECT_EQ(big.y(), 60 + 101);
}

TEST(IntroductionScroll, TheTextRisesIntoTheBandAndStopsAtItsEnd) {
    for (int32_t textHeight : {380, 279, 120}) {
        int32_t frames = 0;
        for (int32_t frame = 0; !scrollDone(frame, textHeight) && frame < 2000; ++frame) {
            const ScrollFrame f = scrollFrame(frame, textHeight);
            // Never more rows than the band or the text still has.
            EXPECT_LE(f.bandRow + f.rows, kBandHeight) << textHeight << " frame " << frame;
            EXPECT_LE(f.textRow + f.rows, textHeight) << textHeight << " frame " << frame;
            ++frames;
        }
        EXPECT_EQ(frames, kScrollStartRow + std::max(0, textHeight - kBandHeight)) << textHeight;
    }
    // The last frame of a tall text shows its last rows at the foot of the band.
    const ScrollFrame last = scrollFrame(kScrollStartRow + 101, 380);
    EXPECT_EQ(last.bandRow, 0);
    EXPECT_EQ(last.textRow + last.rows, 380);
}

// What the screen and the sounds were when the introduction said it had finished.
struct EndOfIntroduction {
    bool seen = false;
    uint64_t at = 0;
    size_t litPixels = 0;
    std::vector<int32_t> sounding;
};
EndOfIntroduction gEnd;
vorn::platform::NullPlatform* gPlatform = nullptr;
// Every step's log line with whether the introduction's music (item 30 or 33) sounded then.
std::vector<std::pair<std::string, bool>> gMusicAtStep;
bool gIntroRunning = false;

void observingLog(const char* text) {
    captureLog(text);
    if (std::strstr(text, "VornMovie: started") != nullptr) gIntroRunning = true;
    if (std::strstr(text, "VornMovie: finished") != nullptr) gIntroRunning = false;
    if (gIntroRunning && (std::strncmp(text, "do", 2) == 0 || std::strncmp(text, "tankPreload", 11) == 0)) {
        bool music = false;
        for (int32_t id : {30, 33})
            if (xMediaList != nullptr)
                if (xcMultimedia* item = xMediaList->xFind(id); item != nullptr && item->xIsPlaying()) music = true;
        gMusicAtStep.emplace_back(text, music);
    }
    if (std::strstr(text, "VornMovie: finished") == nullptr || gPlatform == nullptr) return;
    gEnd.seen = true;
    gEnd.at = gPlatform->clock().nowMs64();
    const auto& presenter = gPlatform->nullPresenter();
    // The pointer is still hidden here.
    for (int32_t y = 0; y < 480; ++y)
        for (int32_t x = 0; x < 640; ++x) gEnd.litPixels += presenter.pixelAt(x, y) != 0 ? 1 : 0;
    for (int32_t id = 30; id <= 47; ++id)
        if (xMediaList != nullptr)
            if (xcMultimedia* item = xMediaList->xFind(id); item != nullptr && item->xIsPlaying()) gEnd.sounding.push_back(id);
}

int observingInit() {
    xDebugInit(&observingLog, nullptr, 0);
    xDebugSetFileLog(0);
    xDebugSetLevel(2);
    return 1;
}

class Introduction : public GameDataTest {
protected:
    Introduction() {
        ::unsetenv("TAVIK_NO_INTRO");
        hooks.init = &observingInit;
        gEnd = EndOfIntroduction{};
        gMusicAtStep.clear();
        gIntroRunning = false;
        gPlatform = &platform;
    }
    ~Introduction() override {
        gPlatform = nullptr;
        ::unsetenv("TAVIK_DISC_DIR");
    }
    // The program with a sound device until the window is asked to close after `ms`.
    int runWithSound(uint64_t ms) {
        options.quitAfterMs = ms;
        app_ = std::make_unique<tavik::shell::CVaskelApp>(platform, hooks, options);
        objects_ = std::make_unique<xcEngineObjects>(xcEngineParts::program(&audio, nullptr));
        EXPECT_TRUE(app_->InitApplication());
        EXPECT_TRUE(app_->InitInstance());
        return app_->Run();
    }
    void click(uint64_t at) {
        platform.nullEvents().pushAt(at, WindowMessage::mouse(MessageKind::MouseMove, 320, 240, 0));
        platform.nullEvents().pushAt(at, WindowMessage::mouse(MessageKind::LeftButtonDown, 320, 240, 1));
        platform.nullEvents().pushAt(at + 20, WindowMessage::mouse(MessageKind::LeftButtonUp, 320, 240, 0));
    }
    void TearDown() override {
        GameDataTest::TearDown();
        resetMusicService();
    }
    vorn::platform::NullAudioDevice audio;
};

TEST_F(Introduction, StartUpPlaysEveryStepAndAMissingStoryPictureIsLoggedAndSkipped) {
    makeData({101});
    EXPECT_EQ(runWithSound(400000), 0);
    const std::string text = log();
    ASSERT_TRUE(gEnd.seen) << text;
    EXPECT_FALSE(introductionSkipped());
    size_t at = 0;
    for (const char* step : {"VornMovie: started", "tankPreload:", "doIntro:", "doScrollingText:", "doCover:",
                             "doTankMovie:", "doTankMovie: finished movie", "doDrevokTitle:", "doPicture: 100",
                             "doPicture: 106", "doPicture: 101", "doPicture: can't xLoad 101", "doPicture: 107",
                             "doPicture: 110", "doPicture: 117", "doPicture: 111", "doMap: 112", "doMap: 116",
                             "doDrevokTitle2:", "VornMovie: finished", "VornMain: nearly finished"}) {
        const size_t found = text.find(step, at);
        EXPECT_NE(found, std::string::npos) << "missing or out of order: " << step << "\n" << text;
        if (found != std::string::npos) at = found;
    }
    EXPECT_EQ(countLines(text, "doPicture: can't"), 1) << text;
    // The music sounds at every step, from the first picture to the last map.
    EXPECT_GE(gMusicAtStep.size(), 20u);
    for (const auto& [step, music] : gMusicAtStep) EXPECT_TRUE(music) << "silent at " << step;
    EXPECT_EQ(countLines(text, "doMap: can't"), 0) << text;
    EXPECT_EQ(gEnd.litPixels, 0u);
    EXPECT_TRUE(gEnd.sounding.empty());
    // Start-up went on to the title theme and the loading screen.
    EXPECT_EQ(rememberedCdMusic(), kTitleMusic);
    EXPECT_NE(text.find("openStartScreen"), std::string::npos) << text;
}

TEST_F(Introduction, AClickEndsItWithinATenthOfASecondOnABlackScreenWithNothingSounding) {
    struct Case {
        const char* what;
        uint64_t after;       // ms after the program started
        const char* reached;  // the step under way
        const char* notReached;
    };
    const Case cases[] = {
        {"in the publisher's first fade", 2000, "doIntro:", "doScrollingText:"},
        {"while the prologue scrolls", 30000, "doScrollingText:", "doTankMovie:"},
    };
    makeData();
    for (const Case& c : cases) {
        TearDown();
        logText().clear();
        gEnd = EndOfIntroduction{};
        const uint64_t clickAt = clock.nowMs64() + c.after;
        click(clickAt);
        EXPECT_EQ(runWithSound(clickAt + 30000 - clock.nowMs64()), 0) << c.what;
        ASSERT_TRUE(gEnd.seen) << c.what << "\n" << log();
        EXPECT_TRUE(introductionSkipped()) << c.what;
        EXPECT_GE(gEnd.at, clickAt) << c.what;
        EXPECT_LE(gEnd.at - clickAt, 100u) << c.what;
        EXPECT_EQ(gEnd.litPixels, 0u) << c.what;
        EXPECT_TRUE(gEnd.sounding.empty()) << c.what << ": item " << gEnd.sounding.front();
        EXPECT_NE(log().find(c.reached), std::string::npos) << c.what;
        EXPECT_EQ(log().find(c.notReached), std::string::npos) << c.what;
    }
}

TEST_F(Introduction, ACloseRequestEndsItAndThenTheProgramNormally) {
    makeData();
    EXPECT_EQ(runWithSound(8000), 0);
    app_->ExitInstance();
    const std::string text = log();
    EXPECT_TRUE(gEnd.seen) << text;
    EXPECT_LE(gEnd.at, 1000u + 8000u + 200u);
    EXPECT_NE(text.find("VornMain: closed during the introduction"), std::string::npos) << text;
    EXPECT_NE(text.find("VornEnd:"), std::string::npos) << text;
    EXPECT_EQ(text.find("openStartScreen"), std::string::npos) << text;
}

TEST_F(Introduction, ThereIsNoneWithMusicOffOrWithoutTheDisc) {
    makeData();
    const int16_t musicOff[11] = {0, 0, 0, 0, 1, 0, 0, 7, 7, 1, 0};
    vorn::test::TempRoots::write(roots.roots.configDir / "options.dat",
                                 std::string(reinterpret_cast<const char*>(musicOff), sizeof musicOff));
    boot();
    EXPECT_EQ(log().find("VornMovie: started"), std::string::npos) << log();
    EXPECT_NE(log().find("VornMain: nearly finished"), std::string::npos) << log();

    TearDown();
    logText().clear();
    fs::remove(roots.roots.configDir / "options.dat");
    const fs::path noDisc = roots.roots.userDir / "nodisc";
    fs::create_directories(noDisc);
    ::setenv("TAVIK_DISC_DIR", noDisc.c_str(), 1);
    boot();
    EXPECT_EQ(cdDriveLetter, 0);
    EXPECT_EQ(log().find("VornMovie: started"), std::string::npos) << log();
    EXPECT_NE(log().find("VornMain: nearly finished"), std::string::npos) << log();
}

} // namespace
} // namespace screentest
