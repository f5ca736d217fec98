// Hot paths of the model: the hex distance (every nearest search and path plan calls it),
// the proximity scans the computer opponent runs per unit, dispatching a message, and the
// state hash that replays and network checks take after messages.
#include <cstring>
#include <memory>

#include <benchmark/benchmark.h>

#include "game/model/messages/GameDispatcher.h"
#include "game/model/records/GameModel.h"
#include "game/harness/fixtureModel.h"
#include "game/model/records/hexGeometry.h"
#include "game/model/messages/stateHash.h"

using namespace tavik;

static void BM_HexDistanceWholePlayArea(benchmark::State& state) {
    for (auto _ : state) {
        int sum = 0;
        for (int x = playMinX; x <= playMaxX; ++x) {
            for (int y = playMinY; y <= playMaxY; ++y) sum += hexDistance(30, 25, x, y);
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * 61 * 49);
}
BENCHMARK(BM_HexDistanceWholePlayArea);

static void BM_NearestEnemyDistanceFullRoster(benchmark::State& state) {
    auto model = std::make_unique<GameModel>();
    buildFixtureModel(*model);
    // A full roster: 400 units spread over the play area, both sides.
    for (int slot = 1; slot < unitCount; ++slot) {
        const int x = 1 + slot % 61;
        const int y = 1 + (slot * 7) % 49;
        model->cell(x, y).setTerrainTile(1);
        model->cell(x, y).setUnitsInHex(0);
        placeFixtureUnit(*model, slot, slot % 2 == 0 ? forceUS : forceAxis, x, y);
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(nearestEnemyDistance(*model, 30, 25, 0, true));
    }
}
BENCHMARK(BM_NearestEnemyDistanceFullRoster);

static void BM_DispatchValidatedMessage(benchmark::State& state) {
    auto model = std::make_unique<GameModel>();
    buildFixtureModel(*model);
    GameDispatcher dispatcher(*model);
    dispatcher.setHandler(GameHandler::move, [](GameDispatcher&, const gameMsg&, int) {});
    gameMsg msg{};
    msg.type = gmMoveOrder;
    moveOrder o{};
    o.units[0] = o.moving[0] = 5;
    o.hexX = 8;
    o.hexY = 5;
    o.force = forceAxis;
    o.pathLength = 3;
    o.path[0] = o.path[1] = o.path[2] = 1;
    std::memcpy(msg.payload, &o, sizeof(o));
    for (auto _ : state) {
        dispatcher.dispatch(msg, sizeof(o));
    }
}
BENCHMARK(BM_DispatchValidatedMessage);

static void BM_SharedStateHash(benchmark::State& state) {
    auto model = std::make_unique<GameModel>();
    buildFixtureModel(*model);
    for (auto _ : state) {
        benchmark::DoNotOptimize(sharedStateHash(*model));
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(sizeof(GameModel)));
}
BENCHMARK(BM_SharedStateHash);
