// The map view's redraws (goals: a full redraw within 3x the bare hex-masked copies of the
// same 285 slots and under 5 ms; the update after a move under 0.5 ms), the scroll step and
// the counter sheets, each beside the baseline loop of bare masked copies in the same run.
#include <cstdio>
#include <memory>

#include <benchmark/benchmark.h>

#include "game/harness/fixtureModel.h"
#include "game/screens/map/view/mapView.h"
#include "tests/screens/mapTestSheets.h"

using namespace tavik;

namespace {

// The whole campaign area with a full roster, roads every sixth row, rivers and cities.
std::unique_ptr<GameModel> campaign() {
    auto model = std::make_unique<GameModel>();
    model->clear();
    for (int x = playMinX; x <= playMaxX; ++x)
        for (int y = playMinY; y <= playMaxY; ++y) {
            mapCell& c = model->cell(x, y);
            c.setTerrainTile(1 + static_cast<unsigned>((x * 7 + y * 3) % 7));
            c.setPlainTile(1 + static_cast<unsigned>((x + y) % 7));
            c.setTerrainClass(1 + static_cast<unsigned>((x * 7 + y * 3 + x * y) % 7));
            c.setOwner(x <= 30 ? sideAllied : sideAxis);
            if (y % 6 == 0) {
                c.setRoadClass(1 + static_cast<unsigned>(x % 3));
                c.setRoadLinks(0x12);
            }
            if (x % 9 == 0) c.setHexsideFeature(dirNE, hexsideRiver);
        }
    for (int slot = 1; slot < unitCount; ++slot) {
        const bool axis = slot % 2 == 0;
        placeFixtureUnit(*model, slot, axis ? forceAxis : forceUS, axis ? 31 + (slot / 2) % 30 : 1 + (slot / 2) % 30,
                         1 + (slot * 7) % 49);
        model->unit(slot).counterColour = static_cast<uint8_t>(slot % 5);
        model->unit(slot).symbol = static_cast<uint8_t>(slot % 16);
    }
    for (int i = 1; i < 40; ++i) {
        cityRecord& c = model->cities[i];
        c.hexX = c.labelX = static_cast<int16_t>(1 + (i * 13) % 61);
        c.hexY = c.labelY = static_cast<int16_t>(1 + (i * 29) % 49);
        std::snprintf(c.name, sizeof c.name, "Place %d", i);
    }
    model->state.viewingSide = sideAxis;
    model->state.viewingForce = forceAxis;
    model->state.forceToMove = forceAxis;
    model->state.sideToMove = sideAxis;
    return model;
}

struct Scene {
    std::unique_ptr<GameModel> model = campaign();
    maptest::TestSheets sheets;
    MapView view{sheets};
    Scene() {
        view.setBounds(MapBounds{});
        view.moveOrigin(24, 20);
        view.redraw(*model, true);
    }
};

// Baseline: the terrain tile of every one of the 285 slots, copied through the hex mask.
void BM_BareHexCopies(benchmark::State& state) {
    Scene s;
    const PixelSurface tiles = s.sheets.surface(mapBitmap::firstDetailSheet), view = s.sheets.surface(mapBitmap::view);
    for (auto _ : state) {
        for (int r = 0; r < MapView::cacheRows; ++r)
            for (int c = 0; c < MapView::cacheCols; ++c)
                copyHex(tiles, (c % 21) * 30, (r % 14) * 32 + (c % 2) * 16, view, c * 30, r * 32 + (c % 2 == 0 ? 16 : 0),
                        CopyMode::opaque);
        benchmark::DoNotOptimize(view.pixels);
    }
}
BENCHMARK(BM_BareHexCopies)->Unit(benchmark::kMicrosecond);

void BM_FullRedraw(benchmark::State& state) {
    Scene s;
    s.view.display().labels = state.range(0) != 0;
    for (auto _ : state) benchmark::DoNotOptimize(s.view.redraw(*s.model, true));
}
BENCHMARK(BM_FullRedraw)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_ScrollStep(benchmark::State& state) {
    Scene s;
    int direction = 1;
    for (auto _ : state) {
        s.view.moveOrigin(s.view.originCol() + direction, s.view.originRow());
        direction = -direction;
        benchmark::DoNotOptimize(s.view.redraw(*s.model, false));
    }
}
BENCHMARK(BM_ScrollStep)->Unit(benchmark::kMicrosecond);

// A stack of three moves along a road and back: its old and new hexes and their
// neighbourhoods change (fog, ownership), at most a dozen hexes.
void BM_UpdateAfterMove(benchmark::State& state) {
    Scene s;
    const int units[3] = {40, 42, 44};
    int step = 0;
    for (auto _ : state) {
        const int x = 30 + (step % 2 == 0 ? 3 : 0), y = 26;
        for (int u : units) {
            s.model->unit(u).hexX = static_cast<uint8_t>(x);
            s.model->unit(u).hexY = static_cast<uint8_t>(y);
            s.model->unit(u).setFlag(unitReady, step % 2 == 0);
        }
        s.model->cell(x, y).setOwner(sideAxis);
        ++step;
        benchmark::DoNotOptimize(s.view.redraw(*s.model, false));
    }
}
BENCHMARK(BM_UpdateAfterMove)->Unit(benchmark::kMicrosecond);

// The three forces' counter sheets composed for a new viewer.
void BM_CounterSheets(benchmark::State& state) {
    Scene s;
    const PixelSurface parts = s.sheets.surface(mapBitmap::parts), sheet = s.sheets.surface(mapBitmap::counters);
    for (auto _ : state) {
        s.view.counters().forgetAll();
        for (int force = forceUS; force <= forceAxis; ++force)
            s.view.counters().rebuildCounterSheet(*s.model, force, forceAxis, parts, sheet);
    }
}
BENCHMARK(BM_CounterSheets)->Unit(benchmark::kMicrosecond);

} // namespace
