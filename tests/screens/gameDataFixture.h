#pragma once
// A temporary game tree for screen tests: a copy of the built data set whose resource file is
// compiled afresh from data/res, with chosen bitmaps made missing, and the headless program
// around it: the null platform on a virtual clock, the real shell and the game's hooks, and
// the engine objects the program builds.
#include "engine/core/xDebug.h"
#include "engine/xEngineObjects.h"
#include "engine/window/xShell.h"
#include "engine/window/xShellHooks.h"
#include "engine/controls/xcScreen.h"
#include "game/model/messages/GameDispatcher.h"
#include "game/model/records/GameModel.h"
#include "game/model/records/fileBytes.h"
#include "game/model/files/scenarioFiles.h"
#include "game/model/session/gameSession.h"
#include "game/screens/start/loadingScreen.h"
#include "game/screens/play/mapScreen.h"
#include "game/screens/common/musicService.h"
#include "game/screens/common/optionsFile.h"
#include "game/screens/common/resourceIds.h"
#include "platform/null/nullPlatform.h"
#include "platform/os/pathResolver.h"
#include "shell/vaskelApp.h"
#include "tests/platform_os/path_test_support.h"
#include "tools/datatools/resCompiler.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace screentest {

namespace fs = std::filesystem;

// The bitmaps start-up needs, blank and of the sizes the screens read from them; used while
// the data set has no bitmaps of its own yet.
struct BlankBitmap {
    int32_t id, width, height;
};
inline const std::vector<BlankBitmap>& startupBitmaps() {
    static const std::vector<BlankBitmap> list = [] {
        std::vector<BlankBitmap> b = {{1, 640, 480}, {2, 640, 480}, {3, 640, 480}, {4, 640, 480}, {5, 105, 141},
                                      {6, 352, 116}, {7, 300, 150}, {8, 400, 300}, {48, 500, 600}, {49, 500, 600},
                                      {50, 500, 600}, {51, 136, 288}, {61, 408, 86}};
        for (int32_t id = 9; id <= 32; ++id) b.push_back({id, 64, 64});
        return b;
    }();
    return list;
}

inline int32_t bitmapIdOf(const nlohmann::ordered_json& value) {
    if (value.is_number_integer()) return value.get<int32_t>();
    if (value.is_string()) {
        for (const auto& entry : tavik::ids::kResourceIdTable)
            if (entry.kind == tavik::ids::IdKind::Bitmap && value.get<std::string>() == entry.name) return entry.value;
    }
    return -1;
}

// The bitmap records: those of data/res/bitmaps.json when it exists, else blank start-up ones;
// every id in `missing` names a file that does not exist.
inline std::string bitmapSource(const std::set<int32_t>& missing) {
    std::ostringstream out;
    const fs::path real = fs::path(VORN_SOURCE_DIR) / "data" / "res" / "bitmaps.json";
    if (fs::exists(real)) {
        std::ifstream in(real);
        std::string line;
        while (std::getline(in, line)) {
            if (line.rfind("{\"bitmap\"", 0) == 0) {
                auto record = nlohmann::ordered_json::parse(line);
                const int32_t id = bitmapIdOf(record["bitmap"]);
                if (missing.count(id) != 0) {
                    record["file"] = "GONE" + std::to_string(id);
                    // A missing file must not be mistaken for a blank bitmap.
                    record["width"] = 0;
                    record["height"] = 0;
                }
                line = record.dump();
            }
            out << line << '\n';
        }
        return out.str();
    }
    for (const BlankBitmap& b : startupBitmaps()) {
        out << "{\"bitmap\": " << b.id << ", \"file\": \""
            << (missing.count(b.id) != 0 ? "GONE" + std::to_string(b.id) : std::string("None"))
            << "\", \"width\": " << b.width << ", \"height\": " << b.height << "}\n";
    }
    return out.str();
}

// TAVIK.RES from data/res with the bitmap records above.
inline std::vector<uint8_t> compileFixtureResources(const std::set<int32_t>& missing,
                                                    const std::set<std::string>& leftOut = {}) {
    using namespace tavik::datatools;
    Diagnostics diag;
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(fs::path(VORN_SOURCE_DIR) / "data" / "res"))
        if (entry.path().extension() == ".json" && entry.path().filename() != "bitmaps.json" &&
            leftOut.count(entry.path().filename().string()) == 0)
            files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    std::vector<SourceText> sources = readResourceSources(files, diag);
    sources.push_back({"bitmaps.json", bitmapSource(missing)});
    std::sort(sources.begin(), sources.end(), [](const SourceText& a, const SourceText& b) {
        return fs::path(a.name).filename() < fs::path(b.name).filename();
    });
    auto bytes = compileResources(sources, diag);
    EXPECT_TRUE(bytes.has_value()) << diag.text();
    return bytes.value_or(std::vector<uint8_t>{});
}

// The debug log of the run, kept for the tests to read.
inline std::mutex& logMutex() {
    static std::mutex m;
    return m;
}
inline std::string& logText() {
    static std::string text;
    return text;
}
inline void captureLog(const char* text) {
    std::lock_guard<std::mutex> lock(logMutex());
    logText() += text;
}
inline int countLines(const std::string& text, const std::string& what) {
    int n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

// The game's hooks with a VornInit that keeps the log where the tests can read it.
inline int testVornInit() {
    xDebugInit(&captureLog, nullptr, 0);
    xDebugSetFileLog(0);
    xDebugSetLevel(2);
    return 1;
}

class GameDataTest : public ::testing::Test {
protected:
    GameDataTest() {
        xResetShellGlobals();
        xSetShellHooks(nullptr);
        platform.nullMessageBoxes().setEcho(false);
        logText().clear();
        tavik::screens::resetOptions();
        tavik::screens::resetLoadingScreen();
        // A track a run before could not play (no sound device there) must not stay silent here.
        tavik::screens::resetMusicService();
        // The program's switch for the introduction: the screens' tests start where a player
        // who skips it does; the introduction's own tests take it away.
        ::setenv("TAVIK_NO_INTRO", "1", 1);
    }
    ~GameDataTest() override {
        xDebugReset();
        ::unsetenv("TAVIK_TEST_SCREEN");
        ::unsetenv("TAVIK_NO_INTRO");
        xSetShellHooks(nullptr);
        xResetShellGlobals();
    }

    // The built data set with a freshly compiled resource file; `missing` bitmaps have no file.
    // `leftOut` names source files of data/res the resource file is compiled without.
    void makeData(const std::set<int32_t>& missing = {}, bool withResourceFile = true,
                  const std::set<std::string>& leftOut = {}) {
        const fs::path built = fs::path(VORN_BINARY_DIR) / "gamedata";
        ASSERT_TRUE(fs::exists(built / "VORNTEXT.TEX")) << "the data set is not built";
        fs::copy(built, roots.roots.dataDir, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
        fs::remove(roots.roots.dataDir / "data" / "TAVIK.RES");
        if (!withResourceFile) return;
        const std::vector<uint8_t> bytes = compileFixtureResources(missing, leftOut);
        ASSERT_FALSE(bytes.empty());
        vorn::test::TempRoots::write(roots.roots.dataDir / "data" / "TAVIK.RES", std::string(bytes.begin(), bytes.end()));
    }

    // Builds the application and the engine objects as main does, and starts the program up
    // to its first tick (which runs VornMain).
    void boot() {
        app_ = std::make_unique<tavik::shell::CVaskelApp>(platform, hooks, options);
        objects_ = std::make_unique<xcEngineObjects>(xcEngineParts::program(nullptr, nullptr));
        ASSERT_TRUE(app_->InitApplication());
        ASSERT_TRUE(app_->InitInstance());
        app_->DispatchMessage(vorn::platform::WindowMessage::simple(vorn::platform::MessageKind::Timer, 1));
    }
    // The program booted on the data set, its start screen closed and the historical scenario
    // `name` loaded into a cleared game: where the map screen's tests begin.
    void bootWithScenario(const char* name) {
        makeData();
        boot();
        xScreenStack->xCloseAllPopups();
        xScreenStack->xCloseScreen();
        tavik::mapScreenState() = tavik::MapScreenState{};
        tavik::GameModel& m = tavik::gameModel();
        m.clear();
        std::memcpy(m.state.scenarioName, name, ::strnlen(name, sizeof m.state.scenarioName - 1));
        ASSERT_EQ(tavik::loadScenario(tavik::gameDispatcher(), tavik::gameFileStore(), tavik::ScenarioLoadOptions{}),
                  tavik::scenarioLoaded);
    }
    // Runs the message loop for `ms` of virtual time after which the window is asked to close.
    int runFor(uint64_t ms) {
        options.quitAfterMs = ms;
        app_ = std::make_unique<tavik::shell::CVaskelApp>(platform, hooks, options);
        objects_ = std::make_unique<xcEngineObjects>(xcEngineParts::program(nullptr, nullptr));
        EXPECT_TRUE(app_->InitApplication());
        EXPECT_TRUE(app_->InitInstance());
        return app_->Run();
    }
    // Takes the messages waiting; true when a quit was among them (its code in *code).
    bool quitPosted(int32_t* code = nullptr) {
        vorn::platform::WindowMessage m;
        bool quit = false;
        while (platform.events().nextMessage(m, 0)) {
            if (m.kind == vorn::platform::MessageKind::Quit) {
                if (code != nullptr) *code = m.code;
                quit = true;
            }
        }
        return quit;
    }
    std::string log() {
        std::lock_guard<std::mutex> lock(logMutex());
        return logText();
    }
    void TearDown() override {
        objects_.reset();
        app_.reset();
    }

    vorn::test::TempRoots roots;
    vorn::os::VirtualClock clock{1000};
    vorn::os::ScopedClock scopedClock{clock};
    vorn::platform::NullPlatform platform{clock};
    tavik::shell::GameHooks hooks = [] {
        tavik::shell::GameHooks h = tavik::shell::GameHooks::tavik();
        h.init = &testVornInit;
        return h;
    }();
    tavik::shell::ShellOptions options;
    std::unique_ptr<tavik::shell::CVaskelApp> app_;
    std::unique_ptr<xcEngineObjects> objects_;
};

} // namespace screentest
