// tavik-runner: plays a game headless through game messages only, with scripted players
// (pass-only for now), and prints one line per phase start with the state hash, so that a
// run can be compared with an earlier one or with another machine.
//
//   tavik-runner [--armydata <source folder> --scenario <name>] [--last-turn <n>]
//                [--first-active <force>:<turn>] [--max-phases <n>]
//
// Without --armydata it plays the model's code-built fixture.
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "game/model/GameMsgBus.h"
#include "game/model/fixtureModel.h"
#include "game/model/headlessPlay.h"
#include "game/model/stateHash.h"
#ifdef TAVIK_RUNNER_ARMYDATA
#include "game/model/fileBytes.h"
#include "game/model/scenarioFiles.h"
#include "tools/armydata/lib/armyCompiler.h"
#endif

using namespace tavik;

namespace {

const char* forceName(int force) {
    switch (force) {
    case forceUS: return "U.S.";
    case forceBritish: return "British";
    case forceAxis: return "Axis";
    default: return "?";
    }
}

bool parseInt(const char* text, int low, int high, int& out) {
    char* end = nullptr;
    const long v = std::strtol(text, &end, 10);
    if (end == text || *end != '\0' || v < low || v > high) return false;
    out = static_cast<int>(v);
    return true;
}

int usage() {
    std::fprintf(stderr,
                 "usage: tavik-runner [--armydata <source folder> --scenario <name>] [--last-turn <1-70>]\n"
                 "                    [--first-active <force 1-3>:<turn 0-70>] [--max-phases <n>]\n");
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    std::string armydata;
    std::string scenario;
    int lastTurn = 0;
    int maxPhases = 3 * maxTurns + 3;
    int firstActive[4] = {-1, -1, -1, -1};
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (i + 1 >= argc) return usage();
        const char* value = argv[++i];
        if (arg == "--armydata") {
            armydata = value;
        } else if (arg == "--scenario") {
            scenario = value;
        } else if (arg == "--last-turn") {
            if (!parseInt(value, 1, maxTurns, lastTurn)) return usage();
        } else if (arg == "--max-phases") {
            if (!parseInt(value, 1, 100000, maxPhases)) return usage();
        } else if (arg == "--first-active") {
            const char* colon = std::strchr(value, ':');
            if (colon == nullptr) return usage();
            int force = 0;
            int turn = 0;
            if (!parseInt(std::string(value, colon).c_str(), 1, 3, force) || !parseInt(colon + 1, 0, maxTurns, turn)) return usage();
            firstActive[force] = turn;
        } else {
            return usage();
        }
    }

    auto model = std::make_unique<GameModel>();
    buildFixtureModel(*model);
    HeadlessMachine machine(*model);
    machine.dispatcher().hooks().log = [](int level, const char* text) {
        if (level == 0) std::fprintf(stderr, "log: %s\n", text);
    };
    SoloMsgPort solo;
    machine.dispatcher().setPort(&solo);

    if (!armydata.empty() || !scenario.empty()) {
#ifdef TAVIK_RUNNER_ARMYDATA
        if (armydata.empty() || scenario.empty() || scenario.size() >= sizeof(model->state.scenarioName)) return usage();
        MemoryFileStore files;
        armydata::Diagnostics diagnostics;
        armydata::compileArmyData(armydata, files, diagnostics);
        for (const std::string& e : diagnostics.errors) std::fprintf(stderr, "armydata: %s\n", e.c_str());
        model->clear();
        std::strncpy(model->state.scenarioName, scenario.c_str(), sizeof(model->state.scenarioName) - 1);
        ScenarioLoadReport report;
        if (loadScenario(machine.dispatcher(), files, ScenarioLoadOptions{}, &report) != scenarioLoaded) {
            std::fprintf(stderr, "scenario %s not loaded: %s\n", scenario.c_str(), report.error.c_str());
            return 1;
        }
#else
        std::fprintf(stderr, "this runner was built without the army-data compiler\n");
        return 1;
#endif
    }
    // Both sides are played by the pass-only player.
    model->state.allied.controller = controllerHuman;
    model->state.axis.controller = controllerHuman;
    if (lastTurn != 0) model->state.lastTurn = static_cast<int16_t>(lastTurn);
    for (int f = 1; f <= 3; ++f) {
        if (firstActive[f] >= 0) model->state.firstActiveTurn[f] = static_cast<int16_t>(firstActive[f]);
    }

    std::printf("scenario %s, %d turns\n", model->state.scenarioName, model->state.lastTurn);
    machine.onPhaseStart = [](int turn, int force, uint64_t hash) {
        std::printf("turn %2d %-8s hash %016" PRIx64 "\n", turn, forceName(force), hash);
    };
    machine.startNewGame();
    while (!machine.gameOver() && machine.phasesStarted() < maxPhases) {
        if (machine.turnScreenShown()) machine.turnScreenKey();
        else if (machine.phaseRunning()) machine.passTurn();
        else break;
        machine.runQueuedCommands();
    }
    if (machine.gameOver()) {
        std::printf("game over after turn %d, hash %016" PRIx64 "\n", model->state.lastTurn, sharedStateHash(*model));
        return 0;
    }
    std::printf("stopped after %d phases, hash %016" PRIx64 "\n", machine.phasesStarted(), sharedStateHash(*model));
    return 3;
}
