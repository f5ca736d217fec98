// A full phase start (goal: under 100 ms) on a whole map with a full roster: fog, zones,
// capture, encirclement, movement tables, city and unit supply, supply units, refit.
#include <memory>

#include <benchmark/benchmark.h>

#include "game/model/messages/GameDispatcher.h"
#include "game/model/records/GameModel.h"
#include "game/harness/fixtureModel.h"
#include "game/model/rules/turnSequence.h"

using namespace tavik;

namespace {

// Builds the position from fixed formulas instead of a scenario file, so every call gives the same
// one; x = 30 is the last Allied column for owners, units and cities alike.
std::unique_ptr<GameModel> fullGame() {
    auto model = std::make_unique<GameModel>();
    model->clear();
    for (int x = playMinX; x <= playMaxX; ++x) {
        for (int y = playMinY; y <= playMaxY; ++y) {
            mapCell& c = model->cell(x, y);
            c.setTerrainTile(1);
            // Gives classes 1 to 7 in a scattered pattern: at (1, 1) the sum is 11, and 11 % 7 + 1
            // makes class 5.
            c.setTerrainClass(1 + static_cast<unsigned>((x * 7 + y * 3 + x * y) % 7));
            c.setOwner(x <= 30 ? sideAllied : sideAxis);
            if (y % 6 == 0) {
                c.setRoadClass(1 + static_cast<unsigned>(x % 3));
                c.setRoadLinks(0x3F);
            }
        }
    }
    // 399 units: the Allies west of the front, the Axis east; every tenth a supply unit.
    for (int slot = 1; slot < unitCount; ++slot) {
        const bool axis = slot % 2 == 0;
        const int x = axis ? 31 + (slot / 2) % 30 : 1 + (slot / 2) % 30;
        // The rows repeat every 7 slots and the columns every 30 units of a side, so no two of the
        // 399 units share a hex.
        const int y = 1 + (slot * 7) % 49;
        placeFixtureUnit(*model, slot, axis ? forceAxis : (slot % 3 == 0 ? forceBritish : forceUS), x, y);
        // One odd and one even slot in each ten, so both sides get supply units.
        if (slot % 10 == 1 || slot % 10 == 2) {
            model->unit(slot).unitClass = classSupply;
            model->unit(slot).artilleryRange = 8;
        }
    }
    for (int i = 0; i < 12; ++i) {
        entryPoint& e = model->entryPoints[i];
        // Four points a force, at rows 4, 16, 28 and 40; the US and British ones share the same
        // west-edge hexes.
        const int force = i < 4 ? forceUS : (i < 8 ? forceBritish : forceAxis);
        e.entryX = e.markX = static_cast<int16_t>(force == forceAxis ? 61 : 1);
        e.entryY = e.markY = static_cast<int16_t>(4 + (i % 4) * 12);
        e.force = static_cast<uint8_t>(force);
    }
    for (int i = 1; i < 60; ++i) {
        cityRecord& c = model->cities[i];
        // City 5 lands on (5, 48). As 61 is prime, no two cities share a column.
        c.hexX = static_cast<int16_t>(1 + (i * 13) % 61);
        c.hexY = static_cast<int16_t>(1 + (i * 29) % 49);
        c.turnsHeld = 8;
        c.setFlag(cityHeldByAllies, c.hexX <= 30);
    }
    gameState& s = model->state;
    s.turn = 2;
    s.lastTurn = 30;
    s.openingSide = sideAxis;
    s.sideToMove = sideAxis;
    s.forceToMove = forceAxis;
    return model;
}

} // namespace

// The model is built once, outside the timing, and never restored: each phase start works on what
// the one before left.
static void BM_FullPhaseStart(benchmark::State& state) {
    auto model = fullGame();
    GameDispatcher dispatcher(*model);
    TurnSequence sequence(*model, dispatcher);
    const int16_t forces[3] = {forceAxis, forceUS, forceBritish};
    int round = 0;
    for (auto _ : state) {
        // Rotates Axis, US, British, so the reported time is an average over the three forces'
        // phases.
        const int force = forces[round++ % 3];
        model->state.forceToMove = static_cast<int16_t>(force);
        model->state.sideToMove = sideOfForce(force);
        sequence.startPhase();
        benchmark::DoNotOptimize(model->cell(30, 25).zoneOfControl());
    }
}
BENCHMARK(BM_FullPhaseStart)->Unit(benchmark::kMillisecond);
