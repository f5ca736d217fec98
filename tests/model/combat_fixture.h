#pragma once
// A quiet battlefield for combat and bridge tests: the fixture game with every unit taken off,
// one terrain class everywhere, no rivers and no roads. Tests put down exactly the units and
// features they need. The Axis is to move; columns 1-6 are Allied, 7-12 Axis.
#include <memory>

#include <initializer_list>

#include <gtest/gtest.h>

#include "engine/core/xDice.h"
#include "game/model/records/GameModel.h"
#include "game/model/rules/combatResultCheck.h"
#include "game/model/rules/combatSetup.h"
#include "game/harness/fixtureModel.h"
#include "game/model/records/hexGeometry.h"

namespace tavik::test {

inline std::unique_ptr<GameModel> emptyBattlefield(int terrainClass = 2) {
    auto model = std::make_unique<GameModel>();
    buildFixtureModel(*model);
    for (int slot = 0; slot < unitCount; ++slot) model->unit(slot) = unitRecord{};
    for (int x = 0; x < mapColumns; ++x) {
        for (int y = 0; y < mapRows; ++y) {
            mapCell& c = model->cell(x, y);
            c.setTopUnit(0);
            c.setUnitsInHex(0);
            c.setRoadLinks(0);
            c.setRoadClass(0);
            c.roads = static_cast<uint16_t>(c.roads & ~cellBits::hexside0.mask());
            c.hexsides = 0;
            if (c.terrainTile() != 0) c.setTerrainClass(static_cast<unsigned>(terrainClass));
        }
    }
    return model;
}

// A unit of `force` on (x, y): attack and defence at its current step, steps = step + 1.
inline unitRecord& putUnit(GameModel& model, int slot, int force, int x, int y, int attack, int defence, int step = 1,
                           int unitClass = classInfantry) {
    placeFixtureUnit(model, slot, force, x, y);
    unitRecord& u = model.unit(slot);
    u.unitClass = static_cast<uint8_t>(unitClass);
    u.step = static_cast<uint8_t>(step);
    u.highestStep = static_cast<uint8_t>(step > 1 ? step : 1);
    for (int s = 0; s < 3; ++s) {
        u.attack[s] = static_cast<uint8_t>(attack);
        u.defence[s] = static_cast<uint8_t>(defence);
    }
    return u;
}

// The marker unit of a kind (1-5) in `slot`, off the map, with defence 2 a step.
inline unitRecord& putMarker(GameModel& model, int slot, int kind, int force) {
    static constexpr int ids[6] = {0, 285, 286, 153, 154, 198};
    unitRecord& u = model.unit(slot);
    u = unitRecord{};
    u.id = static_cast<int16_t>(ids[kind]);
    u.unitClass = classGarrisonMarker;
    u.setForce(static_cast<unsigned>(force));
    u.defence[0] = u.defence[1] = u.defence[2] = 2;
    u.step = 0;
    return u;
}

// A river (feature f) across hexside d of (x, y), on both sides.
inline void putHexside(GameModel& model, int x, int y, int d, unsigned f) {
    model.cell(x, y).setHexsideFeature(d, f);
    const HexXY n = neighbourOf(x, y, d);
    model.cell(n.x, n.y).setHexsideFeature(oppositeDirection(d), f);
}

// A road link across hexside d of (x, y), on both sides.
inline void putRoad(GameModel& model, int x, int y, int d) {
    mapCell& a = model.cell(x, y);
    a.setRoadLinks(a.roadLinks() | (1u << d));
    const HexXY n = neighbourOf(x, y, d);
    mapCell& b = model.cell(n.x, n.y);
    b.setRoadLinks(b.roadLinks() | (1u << oppositeDirection(d)));
}

// The record the rules give when the units `takingPart` (attackers and supporting units) of
// the first one's force attack (x, y) and the dice show `die` (both dice, when the table is
// rolled twice), as the attacking machine would post it.
inline combatResult ruledCombat(const GameModel& model, int x, int y, std::initializer_list<int> takingPart, int die) {
    auto copy = std::make_unique<GameModel>(model);
    vorn::Dice dice;
    dice.setSeed(7);
    copy->dice = &dice;
    CombatSession session(*copy);
    session.combatSetNationality(static_cast<int>(model.unit(*takingPart.begin()).force()));
    session.combatSetupAtHex(x, y, true);
    for (int unit : takingPart) EXPECT_NE(session.combatToggleParticipant(unit), 0) << "unit " << unit;
    combatResult chosen = session.combatRecord();
    chosen.firstDie = static_cast<int16_t>(die);
    chosen.secondDie = static_cast<int16_t>(chosen.rolls >= 2 ? die : 0);
    combatResult out{};
    EXPECT_EQ(combatOutcomeFor(model, chosen, out), nullptr);
    return out;
}

} // namespace tavik::test
