#include "game/screens/start/vornHooks.h"
#include "shell/initErrors.h"
#include "shell/screenIni.h"
#include "shellFixture.h"

#include <cstring>

namespace shelltest {
namespace {

using tavik::shell::composeStartupFailure;
using tavik::shell::parseScreenIni;
using tavik::shell::readInitErrorLines;

TEST(ScreenIni, ValuesAreScannedCheckedAndClamped) {
    struct Case {
        const char* text;
        int16_t width, height, bits;
    };
    const Case cases[] = {
        {"800 600 8", 800, 600, 8},
        {"  1024\r\n768\t8\r\n", 1024, 768, 8},
        {"800 600 16", 800, 600, 8},          // the engine draws palette indices only
        {"99999 99999 8", 3840, 2160, 8},     // huge: clamped
        {"-5 0 8", 320, 200, 8},              // tiny or negative: clamped
        {"garbage", 640, 480, 8},
        {"", 640, 480, 8},
        {"1024", 1024, 480, 8},               // missing values keep their defaults
        {"1024 x 8", 1024, 480, 8},
        {"800 600", 800, 600, 8},
        {"12345678901234567890 600 8", 3840, 600, 8},
    };
    for (const Case& c : cases) {
        const auto s = parseScreenIni(c.text, std::strlen(c.text));
        EXPECT_EQ(s.width, c.width) << c.text;
        EXPECT_EQ(s.height, c.height) << c.text;
        EXPECT_EQ(s.bits, c.bits) << c.text;
    }
    // Only the first 80 bytes count.
    const std::string late = std::string(80, ' ') + "800 600 8";
    EXPECT_EQ(parseScreenIni(late.data(), late.size()).width, 640);
}

TEST_F(ShellTest, ScreenIniSizesTheDisplay) {
    roots.writeConfig("screen.ini", "800 600 8\r\n");
    start(false);
    EXPECT_EQ(xScreenWidth, 800);
    EXPECT_EQ(xScreenHeight, 600);
    EXPECT_EQ(platform.presenter().width(), 800);
    EXPECT_EQ(platform.presenter().height(), 600);
}

TEST_F(ShellTest, MissingScreenIniGives640By480) {
    start(false);
    EXPECT_EQ(platform.presenter().width(), 640);
    EXPECT_EQ(platform.presenter().height(), 480);
    EXPECT_EQ(xScreenBits, 8);
}

TEST(InitErrors, ComposedFromTheShippedFile) {
    TempRoots roots;
    roots.useBuiltData();
    const auto lines = readInitErrorLines(13);
    ASSERT_EQ(lines.size(), 13u);
    const auto box = composeStartupFailure(lines, 7);
    EXPECT_EQ(box.caption, lines[0]);
    EXPECT_EQ(box.text, lines[0] + " - " + lines[8]); // line 9 of the file
}

TEST(InitErrors, HostileOrShortFilesGiveSafeBoxes) {
    struct Case {
        std::vector<std::string> lines;
        int step;
        const char* caption;
        const char* text;
    };
    const std::string longLine(120, 'x');
    const Case cases[] = {
        {{}, 7, "Message...", "Message... - Start-up step 7 failed."},
        {{"Oops", "%s: %s"}, 3, "Oops", "Oops: Start-up step 3 failed."},
        {{"Cap", "%n%s%s", "one"}, 1, "Cap", "Cap - one"},        // not a safe pattern
        {{"Cap", "%s %s %s", "one"}, 1, "Cap", "Cap - one"},      // three arguments
        {{"Cap", "only %s", "one"}, 1, "Cap", "Cap - one"},       // one argument
        {{"Cap", "%s %d", "one"}, 1, "Cap", "Cap - one"},
        {{"Cap", "100%% %s/%s", "one"}, 1, "Cap", "100% Cap/one"},
        {{"Cap", "%s - %s", "one"}, 0, "Cap", "Cap - Start-up step 0 failed."},
        {{"Cap", "%s - %s", "one"}, 12, "Cap", "Cap - Start-up step 12 failed."},
        {{"", "%s - %s", "a\tb\x01"}, 1, "Message...", "Message... - a b "},
    };
    for (const Case& c : cases) {
        const auto box = composeStartupFailure(c.lines, c.step);
        EXPECT_EQ(box.caption, c.caption);
        EXPECT_EQ(box.text, c.text);
    }
    const auto box = composeStartupFailure({longLine, "%s%s", longLine}, 1);
    EXPECT_EQ(box.caption.size(), 79u);
    EXPECT_EQ(box.text, std::string(74, 'x'));
}

TEST(InitErrors, LongLinesDoNotShiftTheStepTexts) {
    TempRoots roots;
    roots.writeData("DATA/INITERRS.TXT", "Cap\r\n%s - %s\r\n" + std::string(700, 'y') + "\r\nstep two\r\n");
    const auto lines = readInitErrorLines(13);
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(composeStartupFailure(lines, 2).text, "Cap - step two");
}

TEST_F(ShellTest, FailedOpenStepSevenShowsLineNineAndQuits) {
    roots.useBuiltData();
    game.main = &VornMain;
    xcVorn::xForceOpenFailure(7);
    start();
    const auto lines = readInitErrorLines(13);
    ASSERT_GE(lines.size(), 9u);
    const auto& shown = platform.nullMessageBoxes().shown();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].caption, "Message...");
    EXPECT_EQ(shown[0].text, "Message... - " + lines[8]);
    int32_t code = 0;
    EXPECT_TRUE(quitPosted(&code));
    EXPECT_EQ(code, tavik::shell::kStartupFailureExitCode);
}

// The real VornMain over a data folder that holds nothing of the game.
class NoGameData : public ShellTest {
protected:
    void expectTheBoxSaysWhereTheProgramLooked() {
        parts = xcEngineParts::program(nullptr, nullptr);
        game.main = &VornMain;
        const std::string dataDir = vorn::os::currentPathResolver()->roots().dataDir.string();
        start();
        const auto& shown = platform.nullMessageBoxes().shown();
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_NE(shown[0].text.find("game data were not found"), std::string::npos) << shown[0].text;
        EXPECT_NE(shown[0].text.find(dataDir), std::string::npos) << shown[0].text;
        int32_t code = 0;
        EXPECT_TRUE(quitPosted(&code));
        EXPECT_EQ(code, tavik::shell::kStartupFailureExitCode);
    }
};

TEST_F(NoGameData, AnEmptyDataFolder) { expectTheBoxSaysWhereTheProgramLooked(); }

TEST_F(NoGameData, AMissingDataFolder) {
    roots.setDataDir(fs::temp_directory_path() / ("tavik-no-such-folder-" + std::to_string(::getpid())));
    expectTheBoxSaysWhereTheProgramLooked();
}

TEST_F(ShellTest, FailureWhileInactiveShowsTheShortBox) {
    FakeGame::mainAnswer = 7;
    start(false);
    send(WindowMessage::activation(MessageKind::Activate, false));
    send(WindowMessage::simple(MessageKind::Timer, 1));
    EXPECT_EQ(FakeGame::mainCalls, 1);
    const auto& shown = platform.nullMessageBoxes().shown();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].caption, "Message...");
    EXPECT_EQ(shown[0].text, "Error initializing VORN");
    EXPECT_TRUE(quitPosted());
}

TEST_F(ShellTest, DisplayFailureIsReportedAndEndsTheRun) {
    platform.nullPresenter().failNextOpen("no screen here");
    start(false);
    EXPECT_FALSE(app().view()->isDisplayReady());
    ASSERT_EQ(platform.nullMessageBoxes().shown().size(), 1u);
    EXPECT_EQ(platform.nullMessageBoxes().shown()[0].text, "Error initializing DirectDraw");
    EXPECT_EQ(app().Run(), tavik::shell::kStartupFailureExitCode);
    EXPECT_EQ(FakeGame::mainCalls, 0);
}

TEST_F(ShellTest, RefusedInitEndsBeforeAnyWindow) {
    FakeGame::initAnswer = 0;
    start(false);
    EXPECT_EQ(app().view(), nullptr);
    EXPECT_FALSE(platform.presenter().isOpen());
    // A game that could not start (a network game not set up) is a failed start.
    EXPECT_EQ(app().Run(), tavik::shell::kStartupFailureExitCode);
    app().ExitInstance();
    EXPECT_EQ(FakeGame::endCalls, 1);
}

} // namespace
} // namespace shelltest
