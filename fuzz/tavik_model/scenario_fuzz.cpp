// Scenario files from outside: the first byte picks the file the rest replaces (0 the .scn,
// 1 the .con, 2-6 tavik.dat, .nam, .arm, .div, .unt); the others come from the code-built
// fixture. Whatever the bytes, the load either succeeds with a model that passes the range
// check, or fails with a message and leaves the live model untouched.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "game/model/messages/GameDispatcher.h"
#include "game/model/records/GameModel.h"
#include "game/harness/fixtureModel.h"
#include "game/harness/keptModel.h"
#include "game/model/files/scenarioFiles.h"
#include "game/model/files/scenarioRecords.h"

namespace {

template <typename T>
std::vector<uint8_t> bytesOf(const T& value) {
    std::vector<uint8_t> out(sizeof(T));
    std::memcpy(out.data(), &value, sizeof(T));
    return out;
}

const tavik::MemoryFileStore& baseFiles() {
    static const tavik::MemoryFileStore files = [] {
        tavik::MemoryFileStore f;
        auto m = std::make_unique<tavik::GameModel>();
        tavik::buildFixtureModel(*m);
        std::vector<uint8_t> map;
        for (int x = tavik::mapColumns - 1; x >= 0; --x) {
            for (int y = tavik::mapRows - 1; y >= 0; --y) {
                const auto cell = bytesOf(m->cell(x, y));
                map.insert(map.end(), cell.begin(), cell.end());
            }
        }
        f.put(".\\armydata\\tavik.dat", map);
        f.put(".\\armydata\\tavik.nam", bytesOf(m->cities));
        f.put(".\\armydata\\tavik.arm", bytesOf(m->block.armies));
        f.put(".\\armydata\\tavik.div", bytesOf(m->block.divisions));
        f.put(".\\armydata\\tavik.unt", bytesOf(m->block.units));
        f.put(".\\armydata\\fuzz.con", std::vector<uint8_t>(tavik::controlFileSize, 1));
        // A minimal scenario: header, bounds, the end records and the fixed blocks.
        std::vector<uint8_t> scn(132 + 8 + 14 + 360 + 1680 + 140 + 20 + 52 + 16 + 10, 0);
        scn[118] = 8;
        scn[132 + 4] = 20;
        scn[132 + 6] = 20;
        f.put(".\\armydata\\fuzz.scn", scn);
        return f;
    }();
    return files;
}

// The files every input is loaded from, kept for the whole run like the models: an input
// stands in for one of them during its load only.
tavik::MemoryFileStore& keptFiles() {
    static tavik::MemoryFileStore files = baseFiles();
    return files;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    static const char* const targets[] = {"fuzz.scn", "fuzz.con", "tavik.dat", "tavik.nam", "tavik.arm", "tavik.div", "tavik.unt"};
    tavik::MemoryFileStore& files = keptFiles();
    const std::string replaced = tavik::MemoryFileStore::key(std::string(".\\armydata\\") + targets[data[0] % 7]);
    std::vector<uint8_t> held(data + 1, data + size);
    files.files.at(replaced).swap(held);

    tavik::KeptLoadModels& kept = tavik::keptLoadModels();
    tavik::GameModel& model = kept.live.cleared();
    std::strcpy(model.state.scenarioName, "fuzz");
    model.state.variableWeather = 1;
    model.state.variableReinforcements = 1;
    model.state.axisHeadStart = 2;
    tavik::GameDispatcher dispatcher(model);
    tavik::resetScriptOverflowWarning();
    kept.before.copyOf(model);
    tavik::ScenarioLoadReport report;
    const int result = tavik::loadScenario(dispatcher, files, {}, &report);
    if (result == tavik::scenarioLoaded) {
        if (!tavik::checkModelRanges(model, nullptr, 0)) std::abort();
    } else if (report.error.empty() || !kept.before.same(model)) {
        std::abort();
    }
    // The file the input stood in for goes back; a load writes nothing, so the store is then
    // as every input finds it.
    files.files.at(replaced).swap(held);
    if (files.files != baseFiles().files) std::abort();
    return 0;
}
