#pragma once
// A headless shell on a virtual clock, with the engine parts it drives replaced by a
// recorder, and the path resolver pointed at fresh temporary folders.
#include "engine/xEngineObjects.h"
#include "engine/window/xShell.h"
#include "engine/window/xShellHooks.h"
#include "platform/null/nullPlatform.h"
#include "platform/os/pathResolver.h"
#include "shell/vaskelApp.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace shelltest {

namespace fs = std::filesystem;
using vorn::platform::MessageKind;
using vorn::platform::WindowMessage;

struct RecordingHooks : xcShellHooks {
    std::deque<int16_t> queued; // stand-in engine events: each is its handler's answer
    int dispatched = 0;
    int media = 0;
    int ticks = 0;
    int netPolls = 0;
    bool takeInput = true;
    std::vector<bool> leftPresses; // true: handed on as a double click
    std::vector<std::array<int32_t, 4>> buttonEvents;
    std::vector<int32_t> keys;
    std::vector<bool> cursorPauses;

    int16_t dispatchEvent() override {
        if (queued.empty()) return 0;
        ++dispatched;
        const int16_t answer = queued.front();
        queued.pop_front();
        return answer;
    }
    bool hasQueuedEvents() override { return !queued.empty(); }
    void postButtonEvent(int32_t kind, int32_t code, int32_t x, int32_t y) override {
        buttonEvents.push_back({kind, code, x, y});
    }
    void keyInput(int32_t key) override { keys.push_back(key); }
    bool inputLButtonDown(int32_t, int32_t, uint32_t) override {
        leftPresses.push_back(false);
        return takeInput;
    }
    bool inputLButtonDblClk(int32_t, int32_t, uint32_t) override {
        leftPresses.push_back(true);
        return takeInput;
    }
    void timerTick() override { ++ticks; }
    void netPoll() override { ++netPolls; }
    // A loop that spun instead of sleeping would never let the virtual clock move: end it
    // with a code the test cannot mistake, instead of hanging.
    static constexpr int32_t kSpinExitCode = 99;
    vorn::platform::EventSource* spinGuard = nullptr;
    void mediaTick() override {
        if (++media == 100000 && spinGuard != nullptr) spinGuard->postQuit(kSpinExitCode);
    }
    void setCursorPaused(bool paused) override { cursorPauses.push_back(paused); }
};

// Game hooks whose answers and calls the tests see.
struct FakeGame {
    static inline int initAnswer = 1;
    static inline int16_t mainAnswer = 0;
    static inline int endCalls = 0;
    static inline int mainCalls = 0;
    static int init() { return initAnswer; }
    static int16_t main() {
        ++mainCalls;
        return mainAnswer;
    }
    static int end() {
        ++endCalls;
        return 1;
    }
    static void reset() {
        initAnswer = 1;
        mainAnswer = 0;
        endCalls = 0;
        mainCalls = 0;
    }
    static tavik::shell::GameHooks hooks() {
        tavik::shell::GameHooks h;
        h.init = &init;
        h.main = &main;
        h.end = &end;
        return h;
    }
};

// Fresh data, user and config folders for one test; the data folder starts empty.
class TempRoots {
public:
    TempRoots() {
        static int counter = 0;
        base_ = fs::temp_directory_path() /
                ("tavik-shell-test-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
        fs::create_directories(base_ / "data");
        fs::create_directories(base_ / "user");
        fs::create_directories(base_ / "config");
        setDataDir(base_ / "data");
    }
    ~TempRoots() {
        ::unsetenv("TAVIK_DATA_DIR");
        ::unsetenv("TAVIK_USER_DIR");
        ::unsetenv("TAVIK_CONFIG_DIR");
        vorn::os::setPathResolver(nullptr);
        std::error_code ignored;
        fs::remove_all(base_, ignored);
    }
    void setDataDir(const fs::path& dir) {
        ::setenv("TAVIK_DATA_DIR", dir.c_str(), 1);
        ::setenv("TAVIK_USER_DIR", (base_ / "user").c_str(), 1);
        ::setenv("TAVIK_CONFIG_DIR", (base_ / "config").c_str(), 1);
        vorn::os::setPathResolver(nullptr);
    }
    // The data set the build made.
    void useBuiltData() { setDataDir(fs::path(VORN_BINARY_DIR) / "gamedata"); }
    void writeData(const std::string& name, const std::string& bytes) { write(base_ / "data" / name, bytes); }
    void writeConfig(const std::string& name, const std::string& bytes) { write(base_ / "config" / name, bytes); }

private:
    static void write(const fs::path& file, const std::string& bytes) {
        fs::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << bytes;
    }
    fs::path base_;
};

class ShellTest : public ::testing::Test {
protected:
    ShellTest() {
        FakeGame::reset();
        xResetShellGlobals();
        xSetShellHooks(&hooks);
        hooks.spinGuard = &platform.events();
        platform.nullMessageBoxes().setEcho(false);
    }
    ~ShellTest() override {
        xSetShellHooks(nullptr);
        xcVorn::xForceOpenFailure(0);
        xResetShellGlobals();
    }

    // InitApplication and InitInstance; with `firstTick`, also the first tick of timer 1,
    // which runs VornMain.
    void start(bool firstTick = true) {
        ASSERT_TRUE(app().InitApplication());
        ASSERT_TRUE(app().InitInstance());
        if (firstTick) app().DispatchMessage(WindowMessage::simple(MessageKind::Timer, 1));
    }
    tavik::shell::CVaskelApp& app() {
        if (!app_) {
            app_ = std::make_unique<tavik::shell::CVaskelApp>(platform, game, options);
            objects_ = std::make_unique<xcEngineObjects>(parts);
        }
        return *app_;
    }
    void send(const WindowMessage& message) { app().DispatchMessage(message); }
    bool quitPosted(int32_t* code = nullptr) {
        WindowMessage m;
        while (platform.events().nextMessage(m, 0)) {
            if (m.kind == MessageKind::Quit) {
                if (code != nullptr) *code = m.code;
                return true;
            }
        }
        return false;
    }

    TempRoots roots;
    RecordingHooks hooks;
    vorn::os::VirtualClock clock{1000};
    vorn::platform::NullPlatform platform{clock};
    tavik::shell::GameHooks game = FakeGame::hooks();
    tavik::shell::ShellOptions options;
    // What the engine objects build; the program's whole set for runs of the real VornMain.
    xcEngineParts parts;

private:
    std::unique_ptr<tavik::shell::CVaskelApp> app_;
    std::unique_ptr<xcEngineObjects> objects_;

protected:
    void TearDown() override {
        objects_.reset();
        app_.reset();
    }
};

} // namespace shelltest
