// The headless play of the text-compiled fixture scenario, loaded through the scenario
// loader: pass-only to its end, with a force that starts late, and the same run twice.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/harness/GameMsgBus.h"
#include "game/harness/headlessPlay.h"
#include "game/model/files/scenarioFiles.h"
#include "tests/model/scenario_fixture.h"

using namespace tavik;
using namespace tavik::test;

namespace {

// Loads the fixture scenario into the machine's model, both sides played by people.
void loadFixtureScenario(HeadlessMachine& machine, SoloMsgPort& port) {
    MemoryFileStore files = fixtureFiles();
    GameModel& model = machine.model();
    model.clear();
    std::strcpy(model.state.scenarioName, "fixture");
    machine.dispatcher().setPort(&port);
    ScenarioLoadReport report;
    ASSERT_EQ(loadScenario(machine.dispatcher(), files, ScenarioLoadOptions{}, &report), scenarioLoaded) << report.error;
    model.state.allied.controller = controllerHuman;
    model.state.axis.controller = controllerHuman;
}

std::vector<std::pair<int, int>> phases(const std::vector<std::string>& log) {
    std::vector<std::pair<int, int>> out;
    for (const std::string& line : log) {
        int turn = 0, force = 0;
        if (std::sscanf(line.c_str(), "turn %d force %d", &turn, &force) == 2) out.emplace_back(turn, force);
    }
    return out;
}

TEST(Runner, FixtureScenarioPlaysPassOnlyToItsEnd) {
    auto model = std::make_unique<GameModel>();
    HeadlessMachine machine(*model);
    SoloMsgPort port;
    loadFixtureScenario(machine, port);
    const int lastTurn = model->state.lastTurn;
    ASSERT_GT(lastTurn, 1);
    const auto log = playPassOnly(machine, 1000);
    const auto seen = phases(log);
    ASSERT_EQ(seen.size(), static_cast<size_t>(3 * lastTurn));
    const int order[3] = {forceAxis, forceUS, forceBritish};
    for (size_t i = 0; i < seen.size(); ++i) {
        EXPECT_EQ(seen[i].first, static_cast<int>(i / 3) + 1);
        EXPECT_EQ(seen[i].second, order[i % 3]);
    }
    EXPECT_EQ(log.back(), "game over");

    // The same scenario played again gives the same states phase by phase.
    auto again = std::make_unique<GameModel>();
    HeadlessMachine second(*again);
    SoloMsgPort port2;
    loadFixtureScenario(second, port2);
    EXPECT_EQ(playPassOnly(second, 1000), log);
}

TEST(Runner, FixtureScenarioWithTheBritishStartingLate) {
    auto model = std::make_unique<GameModel>();
    HeadlessMachine machine(*model);
    SoloMsgPort port;
    loadFixtureScenario(machine, port);
    model->state.firstActiveTurn[forceBritish] = 3;
    const auto seen = phases(playPassOnly(machine, 1000));
    int british = 0;
    for (const auto& [turn, force] : seen) {
        if (force == forceBritish) {
            EXPECT_GE(turn, 3);
            ++british;
        }
    }
    EXPECT_EQ(british, model->state.lastTurn - 2);
    EXPECT_EQ(seen.front(), std::make_pair(1, static_cast<int>(forceAxis)));
}

} // namespace
