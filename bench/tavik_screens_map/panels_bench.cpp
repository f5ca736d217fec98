// The map screen's interactive drawing, each beside a baseline loop of bare copies measured in
// the same run. Goals: a drag re-target (path planned and marked, the changed slots of the
// view with the cost marker drawn again) under 2 ms; the whole stack panel under 0.3 ms; a
// minimap rebuild under 0.5 ms.
#include <memory>

#include <benchmark/benchmark.h>

#include "game/harness/fixtureModel.h"
#include "game/model/session/gameSession.h"
#include "game/model/rules/moveOrders.h"
#include "game/model/rules/movement.h"
#include "game/screens/map/orders/mapOrders.h"
#include "game/screens/map/view/mapServices.h"
#include "game/screens/map/view/mapView.h"
#include "game/screens/map/view/miniMap.h"
#include "game/screens/map/panels/stackPanel.h"
#include "tests/screens/mapTestSheets.h"

using namespace tavik;

namespace {

// The campaign area in clear ground, both sides holding half, a unit every few hexes.
void fillCampaign(GameModel& m) {
    m.clear();
    for (int x = playMinX; x <= playMaxX; ++x)
        for (int y = playMinY; y <= playMaxY; ++y) {
            mapCell& c = m.cell(x, y);
            c.setTerrainTile(1 + static_cast<unsigned>((x * 7 + y * 3) % 7));
            c.setPlainTile(1);
            c.setTerrainClass(1);
            c.setOwner(x <= 30 ? sideAllied : sideAxis);
        }
    int slot = 1;
    for (int x = 2; x <= 60 && slot < 200; x += 4)
        for (int y = 2; y <= 48 && slot < 200; y += 4) placeFixtureUnit(m, slot++, x <= 30 ? forceUS : forceAxis, x, y);
    m.state.viewingSide = m.state.sideToMove = sideAxis;
    m.state.viewingForce = m.state.forceToMove = forceAxis;
    m.state.viewBounds[0] = 1;
    m.state.viewBounds[1] = 1;
    m.state.viewBounds[2] = 61;
    m.state.viewBounds[3] = 49;
}

int axisUnitNear(const GameModel& m, int x, int y) {
    for (int slot = 1; slot < unitCount; ++slot) {
        const unitRecord& u = m.unit(slot);
        if (onMapUnit(u) && u.force() == forceAxis && u.hexX >= x && u.hexY >= y) return slot;
    }
    return 0;
}

PixelSurface copyBox(maptest::TestSheets& sheets) { return sheets.surface(2); }

// Baseline: the terrain tile of every one of the view's 285 slots through the hex mask.
void BM_BareHexCopies(benchmark::State& state) {
    maptest::TestSheets sheets;
    const PixelSurface tiles = sheets.surface(mapBitmap::firstDetailSheet), view = sheets.surface(mapBitmap::view);
    for (auto _ : state) {
        for (int r = 0; r < MapView::cacheRows; ++r)
            for (int c = 0; c < MapView::cacheCols; ++c)
                copyHex(tiles, (c % 21) * 30, (r % 14) * 32 + (c % 2) * 16, view, c * 30, r * 32 + (c % 2 == 0 ? 16 : 0),
                        CopyMode::opaque);
        benchmark::DoNotOptimize(view.pixels);
    }
}
BENCHMARK(BM_BareHexCopies)->Unit(benchmark::kMicrosecond);

// A drag over the map: the destination moves between two hexes, the path is planned and
// marked, and the view redraws what changed, with the cost marker.
void BM_DragRetarget(benchmark::State& state) {
    GameSession& session = gameSession();
    GameModel& m = session.model();
    fillCampaign(m);
    buildMoveTables(m);
    maptest::TestSheets sheets;
    MapView view(sheets);
    view.costMarkerValue = costMarkerValue;
    view.selectionBlockedAt = selectionBlockedAt;
    view.setBounds(MapBounds{});
    view.moveOrigin(36, 16);
    const int unit = axisUnitNear(m, 40, 20);
    session.moves().selectStackOfUnit(unit);
    view.redraw(m, true);
    const int x = m.unit(unit).hexX, y = m.unit(unit).hexY;
    session.moves().setDestination(x + 3, y + 1, false, false);
    if (m.order.selectionActive == 0 || m.order.pathLength == 0) {
        state.SkipWithError("the stack has no path to re-target");
        return;
    }
    bool far = false;
    for (auto _ : state) {
        far = !far;
        session.moves().setDestination(x + (far ? 3 : 2), y + (far ? 1 : 2), false, false);
        benchmark::DoNotOptimize(view.redraw(m, false));
    }
    session.moves().clearSelection(false);
}
BENCHMARK(BM_DragRetarget)->Unit(benchmark::kMicrosecond);

// Baseline: the four slot rectangles copied from the backdrop.
void BM_BareSlotCopies(benchmark::State& state) {
    maptest::TestSheets sheets;
    const PixelSurface backdrop = copyBox(sheets), picture = sheets.surface(panelBitmap::picture);
    for (auto _ : state) {
        for (int slot = 0; slot < 4; ++slot)
            copyRect(backdrop, stackSlotX[slot], stackPanelTop, stackSlotWidth, stackSlotHeight, picture, stackSlotX[slot],
                     stackPanelTop, CopyMode::opaque);
        benchmark::DoNotOptimize(picture.pixels);
    }
}
BENCHMARK(BM_BareSlotCopies)->Unit(benchmark::kMicrosecond);

// A stack of three units in the three slots and the summary.
void BM_WholeStackPanel(benchmark::State& state) {
    auto model = std::make_unique<GameModel>();
    GameModel& m = *model;
    fillCampaign(m);
    for (int slot = 201; slot <= 203; ++slot) placeFixtureUnit(m, slot, forceAxis, 40, 30);
    moveOrder& o = m.order;
    for (int i = 0; i < 3; ++i) o.units[i] = o.moving[i] = static_cast<int16_t>(201 + i);
    o.moving[2] = 0;
    o.hexX = 40;
    o.hexY = 30;
    o.force = forceAxis;
    o.movementLeft = 10;
    o.attackSum = 6;
    o.defenceSum = 9;
    o.selectionActive = 1;
    maptest::TestSheets sheets;
    CounterSheet counters;
    StackPanelPainter painter(sheets, counters, sheets.surface(panelBitmap::picture), copyBox(sheets));
    for (auto _ : state) {
        painter.drawStackPanel(m);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_WholeStackPanel)->Unit(benchmark::kMicrosecond);

// Baseline: the three 124 x 101 pictures copied once each.
void BM_BareMinimapCopies(benchmark::State& state) {
    maptest::TestSheets sheets;
    const PixelSurface sheet = sheets.surface(58), icons = sheets.surface(11);
    for (auto _ : state) {
        copyRect(icons, smallMapX, smallMapY, smallMapWidth, smallMapHeight, sheet, 126, 2, CopyMode::opaque);
        copyRect(sheet, 124, 0, minimapWidth, minimapHeight, sheet, 248, 0, CopyMode::opaque);
        copyRect(sheet, 248, 0, minimapWidth, minimapHeight, sheet, 0, 0, CopyMode::opaque);
        benchmark::DoNotOptimize(sheet.pixels);
    }
}
BENCHMARK(BM_BareMinimapCopies)->Unit(benchmark::kMicrosecond);

// A rebuild after a capture: both pictures with the ownership dots, and the composition.
void BM_MinimapRebuild(benchmark::State& state) {
    auto model = std::make_unique<GameModel>();
    fillCampaign(*model);
    maptest::TestSheets sheets;
    Minimap minimap(sheets);
    for (auto _ : state) {
        minimap.requestRebuild();
        benchmark::DoNotOptimize(minimap.refresh(*model, true, 20, 20));
    }
}
BENCHMARK(BM_MinimapRebuild)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
