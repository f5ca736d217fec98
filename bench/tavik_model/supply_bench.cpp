// One unit's supply trace (goal: under 5 ms in the worst case): a unit far from every entry
// point of its force, so that every entry point is planned and priced in turn.
#include <memory>

#include <benchmark/benchmark.h>

#include "game/model/records/GameModel.h"
#include "game/model/rules/movement.h"
#include "game/model/rules/supply.h"

using namespace tavik;

static void BM_SupplyTraceEveryEntryPoint(benchmark::State& state) {
    auto model = std::make_unique<GameModel>();
    model->clear();
    model->state.sideToMove = sideAllied;
    model->state.forceToMove = forceUS;
    for (int x = playMinX; x <= playMaxX; ++x) {
        for (int y = playMinY; y <= playMaxY; ++y) {
            mapCell& c = model->cell(x, y);
            c.setTerrainTile(1);
            c.setTerrainClass(1 + static_cast<unsigned>((x * 7 + y * 3 + x * y) % 7));
            c.setOwner(sideAllied);
        }
    }
    // All 30 entry points of the force along the map's edges, each far beyond a cost of 24.
    for (int i = 0; i < entryPointCount; ++i) {
        entryPoint& e = model->entryPoints[i];
        e.entryX = e.markX = static_cast<int16_t>(i < 15 ? 1 + i * 4 : 61 - (i - 15) * 4);
        e.entryY = e.markY = static_cast<int16_t>(i < 15 ? 1 : 49);
        e.force = forceUS;
    }
    unitRecord& u = model->unit(1);
    u.setForce(forceUS);
    u.flags = unitOnMap;
    u.hexX = 31;
    u.hexY = 25;
    buildMoveTables(*model);
    for (auto _ : state) {
        floodFromHex(*model, 1, 1, 0, 0);   // a cold start: nothing cached to continue
        benchmark::DoNotOptimize(supplyTrace(*model, 1));
    }
}
BENCHMARK(BM_SupplyTraceEveryEntryPoint)->Unit(benchmark::kMillisecond);
