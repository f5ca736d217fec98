// A whole campaign headless with the computer playing both sides (goal: under 30 s), beside the
// same campaign with both sides passing every phase as its baseline: the difference is the
// computer's thinking and the rules applying its orders and combats.
#include <cstdio>
#include <cstring>
#include <memory>

#include <benchmark/benchmark.h>

#include "engine/core/xDice.h"
#include "game/ai/computerAttacks.h"
#include "game/ai/computerOpponent.h"
#include "game/model/records/fileBytes.h"
#include "game/harness/headlessPlay.h"
#include "game/model/files/scenarioFiles.h"
#include "platform/os/pathResolver.h"

using namespace tavik;

namespace {

// Plays one whole game of `scenario`; answers false when it could not be loaded or did not end.
bool playWholeGame(const char* scenario, bool computer, uint32_t seed, AttackStats* attacks) {
    auto model = std::make_unique<GameModel>();
    model->clear();
    HeadlessMachine machine(*model);
    std::strncpy(model->state.scenarioName, scenario, sizeof(model->state.scenarioName) - 1);
    vorn::os::PathRoots roots = vorn::os::PathRoots::fromEnvironment();
    roots.userDir = roots.dataDir;
    roots.configDir = roots.dataDir;
    vorn::os::setPathResolver(std::make_shared<vorn::os::PathResolver>(roots));
    EngineFileStore files;
    ScenarioLoadReport report;
    if (loadScenario(machine.dispatcher(), files, ScenarioLoadOptions{}, &report) != scenarioLoaded) {
        std::fprintf(stderr, "%s not loaded (build the data set first): %s\n", scenario, report.error.c_str());
        return false;
    }
    vorn::Dice modelDice;
    vorn::Dice aiDice;
    modelDice.setSeed(seed);
    model->dice = &modelDice;
    ComputerOpponentHost host;
    host.dispatcher = &machine.dispatcher();
    host.moves = &machine.moves();
    host.dice = &aiDice;
    host.seed = seed;
    std::shared_ptr<ComputerOpponent> opponent = installComputerOpponent(machine.sequence(), host);
    model->state.axis.controller = computer ? controllerComputer : controllerHuman;
    model->state.allied.controller = computer ? controllerComputer : controllerHuman;
    machine.startNewGame();
    for (int guard = 0; guard < 20000 && !machine.gameOver(); ++guard) {
        machine.runQueuedCommands();
        if (machine.gameOver()) break;
        if (machine.turnScreenShown()) {
            machine.turnScreenKey();
        } else if (machine.phaseRunning()) {
            if (machine.sequence().sideToMoveIsComputer()) machine.sequence().hooks().doAI(*model, machine.sequence().bothComputer());
            machine.passTurn();
        } else {
            break;
        }
    }
    if (attacks != nullptr) *attacks = opponent->attacks().stats();
    return machine.gameOver();
}

void wholeGame(benchmark::State& state, const char* scenario, bool computer) {
    uint32_t seed = 1;
    AttackStats attacks;
    for (auto _ : state) {
        if (!playWholeGame(scenario, computer, seed++, &attacks)) {
            state.SkipWithError("the game could not be played to its end");
            return;
        }
    }
    state.counters["combats"] = benchmark::Counter(attacks.combats);
}

void BM_WholeCampaignComputerBothSides(benchmark::State& state) { wholeGame(state, "campaign", true); }
BENCHMARK(BM_WholeCampaignComputerBothSides)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3)->ReportAggregatesOnly(true);

// Baseline: the same campaign with both sides passing.
void BM_WholeCampaignPassOnly(benchmark::State& state) { wholeGame(state, "campaign", false); }
BENCHMARK(BM_WholeCampaignPassOnly)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3)->ReportAggregatesOnly(true);

} // namespace
