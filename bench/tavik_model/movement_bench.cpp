// The movement model's hot paths: the four movement tables are rebuilt after every move and
// combat (goal: under 0.3 ms), and a whole-map flood runs for every path plan, supply trace
// and computer-opponent reach (goal: under 1 ms).
#include <memory>

#include <benchmark/benchmark.h>

#include "game/model/GameModel.h"
#include "game/model/movement.h"

using namespace tavik;

namespace {

// The whole play area with mixed terrain, rivers, roads and some zones of control.
std::unique_ptr<GameModel> fullMap() {
    auto model = std::make_unique<GameModel>();
    model->clear();
    model->state.sideToMove = sideAllied;
    model->state.forceToMove = forceUS;
    for (int x = playMinX; x <= playMaxX; ++x) {
        for (int y = playMinY; y <= playMaxY; ++y) {
            mapCell& c = model->cell(x, y);
            c.setTerrainTile(1);
            c.setTerrainClass(1 + static_cast<unsigned>((x * 7 + y * 3 + x * y) % 7));
            c.setOwner(x < 30 ? sideAllied : sideAxis);
            c.setZoneOfControl(static_cast<unsigned>((x * 5 + y * 11) % 13 == 0 ? 5 : 0));
            if (y % 6 == 0) {
                c.setRoadClass(1 + static_cast<unsigned>(x % 3));
                c.setRoadLinks(0x3F);
            }
            if (x % 10 == 0) c.setHexsideFeature(1, y % 3 == 0 ? 3 : 2);
        }
    }
    return model;
}

} // namespace

static void BM_BuildMoveTables(benchmark::State& state) {
    auto model = fullMap();
    for (auto _ : state) {
        buildMoveTables(*model);
        benchmark::DoNotOptimize(model->rules.movement.tables[0][100][0]);
    }
}
BENCHMARK(BM_BuildMoveTables)->Unit(benchmark::kMicrosecond);

static void BM_WholeMapFlood(benchmark::State& state) {
    auto model = fullMap();
    buildMoveTables(*model);
    for (auto _ : state) {
        floodFromHex(*model, 30, 25, 10000, static_cast<int>(state.range(0)));
        benchmark::DoNotOptimize(distanceAt(*model, 1, 1));
    }
}
BENCHMARK(BM_WholeMapFlood)->Arg(0)->Arg(1)->Arg(4)->Unit(benchmark::kMicrosecond);

static void BM_PlanPathAcrossTheMap(benchmark::State& state) {
    auto model = fullMap();
    buildMoveTables(*model);
    moveOrder order{};
    order.hexX = 2;
    order.hexY = 2;
    order.moveClass = 0;
    order.stepLimit = noStepLimit;
    order.destX = 60;
    order.destY = 48;
    for (auto _ : state) {
        floodFromHex(*model, 1, 1, 0, 0);   // no cached flood to continue
        benchmark::DoNotOptimize(planStackPath(*model, order, false));
    }
}
BENCHMARK(BM_PlanPathAcrossTheMap)->Unit(benchmark::kMicrosecond);
