#include "game/screens/start/vornHooks.h"
#include "shell/initErrors.h"
#include "shellFixture.h"

#include <sys/wait.h>

namespace shelltest {
namespace {

TEST_F(ShellTest, InactiveApplicationKeepsEventsQueuedAndDoesNoIdleWork) {
    start();
    hooks.queued = {0, 0, 0};
    send(WindowMessage::activation(MessageKind::Activate, false));
    EXPECT_EQ(xAppActive, 0);
    EXPECT_EQ(hooks.cursorPauses, (std::vector<bool>{true}));
    EXPECT_FALSE(app().OnIdle(0));
    EXPECT_FALSE(app().OnIdle(1));
    send(WindowMessage::simple(MessageKind::Timer, 1));
    EXPECT_EQ(hooks.dispatched, 0);
    EXPECT_EQ(hooks.media, 0);
    EXPECT_EQ(hooks.ticks, 0);
    EXPECT_EQ(hooks.queued.size(), 3u);
    // Only the session is polled: the other player's messages do not wait for the window.
    EXPECT_EQ(hooks.netPolls, 2);

    send(WindowMessage::activation(MessageKind::ActivateApp, true));
    EXPECT_EQ(xAppActive, 1);
    EXPECT_EQ(hooks.cursorPauses, (std::vector<bool>{true, false}));
    EXPECT_TRUE(app().OnIdle(0)); // one event per pass, more waiting
    EXPECT_EQ(hooks.dispatched, 1);
    EXPECT_EQ(hooks.media, 1);
    EXPECT_EQ(hooks.queued.size(), 2u);
}

TEST_F(ShellTest, AnEventHandlerAskingToQuitEndsTheLoop) {
    start();
    hooks.queued = {0, 1, 0};
    EXPECT_EQ(app().Run(), 0);
    EXPECT_EQ(hooks.dispatched, 2);
    EXPECT_EQ(hooks.queued.size(), 1u);
}

TEST_F(ShellTest, HeadlessRunTicksSleepsBetweenTicksAndRunsVornEndOnClose) {
    game.main = &VornMain; // opens the engine, so timer 1 becomes the engine tick
    // The loop's own passes are counted: the introduction's waits, which pump every 10 ms to
    // keep its music streaming, are not part of them.
    ::setenv("TAVIK_NO_INTRO", "1", 1);
    struct Unset {
        ~Unset() { ::unsetenv("TAVIK_NO_INTRO"); }
    } unset;
    roots.useBuiltData();
    parts = xcEngineParts::program(nullptr, nullptr);
    options.quitAfterMs = 1000;
    start(false);
    const uint64_t startMs = clock.nowMs64();
    EXPECT_EQ(app().Run(), 0);
    app().ExitInstance();
    EXPECT_EQ(FakeGame::endCalls, 1);
    EXPECT_EQ(clock.nowMs64() - startMs, 1000u);
    // The first tick started the game; the engine ticked on each later one.
    EXPECT_GE(hooks.ticks, 8);
    EXPECT_LE(hooks.ticks, 9);
    // Idle passes run once per wake-up, not in a spin between ticks.
    EXPECT_LE(hooks.media, 3 * 10);
    EXPECT_EQ(platform.nullPresenter().title(), "Halvorn");
}

TEST_F(ShellTest, CloseRequestTakesTheNormalQuitPath) {
    start();
    platform.nullEvents().push(WindowMessage::simple(MessageKind::Close));
    EXPECT_EQ(app().Run(), 0);
    app().ExitInstance();
    EXPECT_EQ(FakeGame::endCalls, 1);
}

TEST_F(ShellTest, PaintFillsTheScreenWithColourZero) {
    start();
    platform.presenter().pixels()[5] = 77;
    send(WindowMessage::simple(MessageKind::Paint));
    EXPECT_EQ(platform.nullPresenter().pixelAt(5, 0), 0);
    send(WindowMessage::activation(MessageKind::Activate, false));
    platform.presenter().pixels()[5] = 77;
    send(WindowMessage::simple(MessageKind::Paint)); // inactive: no repaint
    EXPECT_EQ(platform.nullPresenter().pixelAt(5, 0), 77);
}

#ifdef TAVIK_PROGRAM
TEST(TavikProgram, HeadlessRunWithFailedStepSevenShowsItsBoxAndFails) {
    TempRoots roots; // user and config folders of its own; data from the build tree
    const fs::path log = fs::temp_directory_path() / ("tavik-program-" + std::to_string(::getpid()) + ".log");
    const std::string command = std::string("env -u TAVIK_DATA_DIR TAVIK_HEADLESS=1 TAVIK_FAIL_OPEN_STEP=7 '") +
                                TAVIK_PROGRAM + "' 2> '" + log.string() + "'";
    const int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_NE(WEXITSTATUS(status), 0);
    std::ifstream in(log);
    const std::string output((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    fs::remove(log);

    TempRoots built;
    built.useBuiltData();
    const auto lines = tavik::shell::readInitErrorLines(13);
    ASSERT_GE(lines.size(), 9u);
    EXPECT_NE(output.find("message box [Message...] Message... - " + lines[8]), std::string::npos) << output;
}

// Runs the program with `environment` in front, its standard error kept; answers the exit
// status (-1 when it did not exit normally).
int runProgram(const std::string& environment, std::string& errors) {
    const fs::path log = fs::temp_directory_path() / ("tavik-program-" + std::to_string(::getpid()) + ".err");
    const std::string command = "env -u TAVIK_DATA_DIR " + environment + " '" + TAVIK_PROGRAM + "' 2> '" + log.string() + "'";
    const int status = std::system(command.c_str());
    std::ifstream in(log);
    errors.assign((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    fs::remove(log);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(TavikProgram, WithoutADisplayItSaysSoAndFailsUnlessAskedToRunHeadless) {
    TempRoots roots;
    std::string errors;
    const std::string common = "-u TAVIK_HEADLESS -u DISPLAY -u WAYLAND_DISPLAY ";
    // SDL cannot start a video driver that does not exist; left to choose, it finds only its
    // drivers that show nothing, as on a machine without a display.
    for (const std::string& noDisplay : {common + "SDL_VIDEODRIVER=no-such-driver TAVIK_QUIT_AFTER_MS=300",
                                         common + "-u SDL_VIDEODRIVER TAVIK_QUIT_AFTER_MS=300"}) {
        EXPECT_NE(runProgram(noDisplay, errors), 0) << noDisplay;
        EXPECT_NE(errors.find("no display was found"), std::string::npos) << noDisplay << ": " << errors;
        EXPECT_NE(errors.find("TAVIK_HEADLESS=1"), std::string::npos) << errors;
        EXPECT_EQ(runProgram(noDisplay + " TAVIK_HEADLESS=1", errors), 0) << errors;
    }
}

TEST(TavikProgram, ANetworkGameThatCannotStartSaysWhyAndFails) {
    TempRoots roots;
    roots.writeConfig("NET.INI", "NETWORK\r\nAnna\r\nBert\r\n");
    const std::string noFolder = (fs::temp_directory_path() / ("tavik-no-such-folder-" + std::to_string(::getpid()))).string();
    struct Case {
        const char* what;
        std::string launch;
        const char* said;
    };
    const Case cases[] = {
        {"settings that make no sense", "role=sideways", "network launch settings"},
        {"a host nobody listens on", "role=join;address=127.0.0.1;port=1;wait=300", "could not be started"},
        {"a port file that cannot be written", "role=host;port=0;portfile=" + noFolder + "/port", "could not be started"},
    };
    for (const Case& c : cases) {
        std::string errors;
        EXPECT_NE(runProgram("TAVIK_HEADLESS=1 TAVIK_QUIT_AFTER_MS=3000 VORN_NET='" + c.launch + "'", errors), 0) << c.what;
        EXPECT_NE(errors.find(c.said), std::string::npos) << c.what << ": " << errors;
    }
}

TEST(TavikProgram, HeadlessRunEndsCleanlyAfterItsTime) {
    TempRoots roots;
    const std::string command = std::string("env -u TAVIK_DATA_DIR TAVIK_HEADLESS=1 TAVIK_QUIT_AFTER_MS=300 '") +
                                TAVIK_PROGRAM + "'";
    const int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}
#endif

} // namespace
} // namespace shelltest
