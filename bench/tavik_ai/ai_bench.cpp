// One computer force turn of the campaign (goal: median under 100 ms): the Axis at turn 1 and
// at a mid-game state reached by the computer playing both sides. The counter post_ms is the
// part spent inside the dispatcher's post() (the rules applying the computer's orders); the
// baseline restores the 240 KB model as every iteration does.
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>

#include <benchmark/benchmark.h>

#include "engine/core/xDice.h"
#include "game/ai/computerOpponent.h"
#include "game/harness/GameMsgBus.h"
#include "game/model/records/fileBytes.h"
#include "game/harness/headlessPlay.h"
#include "game/model/files/scenarioFiles.h"
#include "platform/os/pathResolver.h"

using namespace tavik;

namespace {

using Clock = std::chrono::steady_clock;

// Times each post from its send (the start of post) to the observer (after its handler).
class TimingPort : public GameMsgPort {
public:
    void send(const gameMsg&, int) override { started = Clock::now(); }
    void poll() override {}
    void pause(int) override {}
    Clock::time_point started;
    double seconds = 0;
};

struct CampaignTurn {
    std::unique_ptr<GameModel> model = std::make_unique<GameModel>();
    std::unique_ptr<GameModel> saved = std::make_unique<GameModel>();
    std::unique_ptr<HeadlessMachine> machine;
    TimingPort port;
    vorn::Dice modelDice;
    vorn::Dice aiDice;
    std::shared_ptr<ComputerOpponent> opponent;
    bool ready = false;

    // Loads the campaign and plays `computerTurns` force turns with the computer on both sides,
    // then stops at the start of the next Axis phase.
    explicit CampaignTurn(int computerTurns) {
        model->clear();
        machine = std::make_unique<HeadlessMachine>(*model);
        machine->dispatcher().setPort(&port);
        machine->dispatcher().addObserver([this](const gameMsg&, int, bool) {
            port.seconds += std::chrono::duration<double>(Clock::now() - port.started).count();
        });
        std::memcpy(model->state.scenarioName, "campaign", sizeof("campaign"));
        vorn::os::PathRoots roots = vorn::os::PathRoots::fromEnvironment();
        roots.userDir = roots.dataDir;
        roots.configDir = roots.dataDir;
        vorn::os::setPathResolver(std::make_shared<vorn::os::PathResolver>(roots));
        EngineFileStore files;
        ScenarioLoadReport report;
        if (loadScenario(machine->dispatcher(), files, ScenarioLoadOptions{}, &report) != scenarioLoaded) {
            std::fprintf(stderr, "campaign not loaded (build the data set first): %s\n", report.error.c_str());
            return;
        }
        modelDice.setSeed(7);
        model->dice = &modelDice;
        ComputerOpponentHost host;
        host.dispatcher = &machine->dispatcher();
        host.moves = &machine->moves();
        host.dice = &aiDice;
        host.seed = 7;
        opponent = installComputerOpponent(machine->sequence(), host);
        int played = 0;
        auto doAI = machine->sequence().hooks().doAI;
        machine->sequence().hooks().doAI = [&](GameModel& m, bool both) {
            doAI(m, both);
            if (++played >= computerTurns) {
                m.state.axis.controller = controllerHuman;
                m.state.allied.controller = controllerHuman;
            }
        };
        const bool computer = computerTurns > 0;
        model->state.axis.controller = computer ? controllerComputer : controllerHuman;
        model->state.allied.controller = computer ? controllerComputer : controllerHuman;
        machine->startNewGame();
        // People pass until the Axis phase starts.
        for (int guard = 0; guard < 50; ++guard) {
            machine->runQueuedCommands();
            if (machine->phaseRunning() && model->state.forceToMove == forceAxis) break;
            if (machine->turnScreenShown()) machine->turnScreenKey();
            else if (machine->phaseRunning()) machine->passTurn();
        }
        machine->sequence().hooks().doAI = doAI;
        ready = machine->phaseRunning() && model->state.forceToMove == forceAxis;
        *saved = *model;
    }

    void run(benchmark::State& state) {
        if (!ready) {
            state.SkipWithError("the campaign could not be set up");
            return;
        }
        double postSeconds = 0;
        for (auto _ : state) {
            state.PauseTiming();
            *model = *saved;
            machine->moves().commitUndo();
            port.seconds = 0;
            state.ResumeTiming();
            opponent->doAI(false);
            postSeconds += port.seconds;
        }
        state.counters["post_ms"] = benchmark::Counter(postSeconds * 1000.0, benchmark::Counter::kAvgIterations);
    }
};

void BM_ComputerTurnCampaignAxisTurn1(benchmark::State& state) {
    static CampaignTurn turn(0);
    turn.run(state);
}
BENCHMARK(BM_ComputerTurnCampaignAxisTurn1)->Unit(benchmark::kMillisecond)->Iterations(5)->Repetitions(3)->ReportAggregatesOnly(true);

void BM_ComputerTurnCampaignMidGame(benchmark::State& state) {
    static CampaignTurn turn(30);
    turn.run(state);
}
BENCHMARK(BM_ComputerTurnCampaignMidGame)->Unit(benchmark::kMillisecond)->Iterations(5)->Repetitions(3)->ReportAggregatesOnly(true);

// Baseline: restoring the model, which every iteration above does outside its timing.
void BM_BaselineModelRestore(benchmark::State& state) {
    auto a = std::make_unique<GameModel>();
    auto b = std::make_unique<GameModel>();
    a->clear();
    for (auto _ : state) {
        *b = *a;
        benchmark::DoNotOptimize(b->state.turn);
    }
}
BENCHMARK(BM_BaselineModelRestore);

} // namespace
