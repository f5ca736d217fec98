// Setting up an assault and allocating its losses: the assault screen redoes the set-up on
// every toggle and the computer opponent sets up every target it weighs, so the pair should
// stay well under 0.1 ms on a full roster.
#include <memory>

#include <benchmark/benchmark.h>

#include "engine/core/xDice.h"
#include "game/model/records/GameModel.h"
#include "game/model/rules/combatResolution.h"
#include "game/model/rules/combatSetup.h"
#include "game/harness/fixtureModel.h"
#include "game/model/records/hexGeometry.h"

using namespace tavik;

static void BM_CombatSetupAndAllocation(benchmark::State& state) {
    auto model = std::make_unique<GameModel>();
    buildFixtureModel(*model);
    vorn::Dice dice;
    dice.setSeed(1);
    model->dice = &dice;
    // A full roster spread over the play area, then a crowded assault: three defenders on the
    // target, two attackers on each neighbour and artillery in range.
    for (int slot = 1; slot < unitCount; ++slot) {
        const int x = 1 + slot % 61;
        const int y = 1 + (slot * 7) % 49;
        model->cell(x, y).setTerrainTile(1);
        model->cell(x, y).setOwner(x <= 30 ? sideAllied : sideAxis);
        placeFixtureUnit(*model, slot, slot % 2 == 0 ? forceUS : forceAxis, x, y);
    }
    const int tx = 30;
    const int ty = 25;
    int slot = 1;
    for (int i = 0; i < 3; ++i) {
        unitRecord& u = model->unit(slot++);
        u.setForce(forceUS);
        u.hexX = tx;
        u.hexY = ty;
    }
    for (int d = 0; d < 6; ++d) {
        const HexXY n = neighbourOf(tx, ty, d);
        for (int k = 0; k < 2; ++k) {
            unitRecord& u = model->unit(slot++);
            u.setForce(forceAxis);
            u.hexX = static_cast<uint8_t>(n.x);
            u.hexY = static_cast<uint8_t>(n.y);
        }
    }
    for (int k = 0; k < 4; ++k) {
        unitRecord& u = model->unit(slot++);
        u.setForce(forceAxis);
        u.unitClass = classArtillery;
        u.artilleryRange = 4;
        u.hexX = static_cast<uint8_t>(tx + 2 + k % 2);
        u.hexY = static_cast<uint8_t>(ty - 1 + k);
    }
    CombatSession session(*model);
    for (auto _ : state) {
        session.combatSetNationality(forceAxis);
        session.combatSetupAtHex(tx, ty, true);
        combatResult& r = session.combatRecord();
        for (int n = 0; n < maxAttackers; ++n) r.attackerTakesPart[n] = r.attackers[n] != 0 ? 1 : 0;
        r.attackerLosses = 2;
        r.defenderLosses = 3;
        r.defenderRetreats = 1;
        combatAllocateLosses(*model, r);
        benchmark::DoNotOptimize(r.column);
    }
}
BENCHMARK(BM_CombatSetupAndAllocation)->Unit(benchmark::kMicrosecond);

