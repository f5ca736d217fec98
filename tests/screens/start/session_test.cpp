// The session at start-up: NET.INI chooses solo play; network play starts from the launch
// settings, and without them the network start screen is asked for.
#include "engine/core/xDebug.h"
#include "engine/core/xcNet.h"
#include "game/model/messages/GameDispatcher.h"
#include "game/model/records/gameMsg.h"
#include "game/model/session/gameSession.h"
#include "game/screens/start/netStartScreen.h"
#include "game/screens/start/sessionStart.h"
#include "game/screens/start/vornHooks.h"
#include "tests/platform_os/path_test_support.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace tavik::screens;

// Drives VornInit and startSession against a temporary NET.INI and the VORN_NET variable, then
// reads the global net and the dispatcher's port to see which kind of play came of it. These are
// process-wide, so the constructor clears the variables and installs the fixture's own xcNet, and
// the destructor ends the session and takes that net out again. The join test runs a second xcNet
// as host in the same process, over loopback.
class Session : public ::testing::Test {
protected:
    Session() {
        ::unsetenv("VORN_NET");
        ::unsetenv("VORN_NET_LAUNCH");
        xNetSetGlobal(&net);
    }
    ~Session() override {
        endSession();
        // net is a member and is destroyed right after this body, so the global pointer must not
        // outlast it.
        xNetSetGlobal(nullptr);
        ::unsetenv("VORN_NET");
        // VornInit switched the log file on: later tests must not write it into their folders.
        xDebugReset();
    }
    void netIni(const std::string& text) { vorn::test::TempRoots::write(roots.roots.configDir / "NET.INI", text); }

    vorn::test::TempRoots roots;
    xcNet net;
};

TEST_F(Session, WithoutNetIniOrWithSoloThePlayIsSolo) {
    // The empty text has to come first: it writes no NET.INI, and a file from an earlier pass
    // would still be there.
    for (const char* text : {"", "SOLO\r\n", "solo\r\nAnna\r\nBert\r\n"}) {
        if (text[0] != '\0') netIni(text);
        EXPECT_EQ(VornInit(), 1) << text;
        EXPECT_EQ(xNetPlayerCount(), 1);
        EXPECT_EQ(tavik::gameDispatcher().port(), nullptr);
    }
}

TEST_F(Session, NetworkPlayWithoutLaunchSettingsAsksForTheStartScreenAndBadOnesEndTheStart) {
    netIni("NET\r\nAnna\r\nBert\r\n");
    // Lowered first, so that a true flag after VornInit can only have been set by it.
    requestNetStartScreen(false);
    EXPECT_EQ(VornInit(), 1);
    EXPECT_TRUE(netStartScreenRequested());
    EXPECT_EQ(xNetPlayerCount(), 1);
    EXPECT_EQ(tavik::gameDispatcher().port(), nullptr);
    requestNetStartScreen(false);
    ::setenv("VORN_NET", "role=sideways", 1);
    EXPECT_NE(startSession(), 0);
    EXPECT_FALSE(netStartScreenRequested());
}

TEST_F(Session, LaunchSettingsJoinAHostAndTheDispatcherSendsThroughTheSession) {
    netIni("NET\r\nAnna\r\nBert\r\n");
    xcNet host;
    std::vector<int16_t> received;
    host.xInit("", [&](const gameMsg& msg, int) { received.push_back(msg.type); }, nullptr);
    ASSERT_EQ(host.xHostSession("127.0.0.1", 0, "Host"), 0);
    const uint16_t port = host.xListenPort();
    ::setenv("VORN_NET", ("role=join;address=127.0.0.1;port=" + std::to_string(port) + ";name=Bert;wait=5000").c_str(),
             1);
    std::atomic<bool> done{false};
    // startSession runs on the test's own thread, so the host is pumped from this one. It starts
    // the game once the count reaches 2, and started keeps a successful start from being repeated.
    std::thread hostSide([&] {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        bool started = false;
        while (!done && std::chrono::steady_clock::now() < deadline) {
            host.xWaitForActivity(2);
            host.xReceive();
            if (!started && host.xPlayerCount() == 2) started = host.xStartSession() == 0;
        }
    });
    const int16_t result = startSession();
    done = true;
    // Joined before the first ASSERT after it: a failing ASSERT returns at once, and destroying a
    // thread that is still joinable ends the process.
    hostSide.join();
    ASSERT_EQ(result, 0);
    EXPECT_EQ(xNetPlayerCount(), 2);
    EXPECT_EQ(xNetLocalPlayer(), 1);
    ASSERT_NE(tavik::gameDispatcher().port(), nullptr);
    // What the model posts goes to the other machine.
    gameMsg msg{};
    msg.type = tavik::gmPlayerQuit;
    msg.payload[0] = 1;
    tavik::gameDispatcher().port()->send(msg, 2);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (received.empty() && std::chrono::steady_clock::now() < deadline) {
        host.xWaitForActivity(2);
        host.xReceive();
    }
    EXPECT_EQ(received, (std::vector<int16_t>{tavik::gmPlayerQuit}));
    endSession();
    EXPECT_EQ(tavik::gameDispatcher().port(), nullptr);
}

} // namespace
