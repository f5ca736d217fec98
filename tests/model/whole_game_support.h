#pragma once
// Whole games played by the seeded random player through the turn sequence: the fixture it
// plays on and one playing machine (the headless machine: the game session with every rule
// and hook of the model wired).
#include <memory>

#include "engine/core/xDice.h"
#include "game/model/records/GameModel.h"
#include "game/harness/fixtureModel.h"
#include "game/harness/headlessPlay.h"
#include "game/model/rules/moveOrders.h"
#include "game/harness/randomPlayer.h"
#include "game/model/rules/zones.h"

namespace tavik::test {

// The code-built fixture with something for every kind of action: Axis engineers at the
// river crossing of row 5, a gun, a British unit, support and aircraft for both sides, air
// marker slots, a unit that can take replacements. The game ends after `lastTurn` turns.
inline void wholeGameFixture(GameModel& m, int lastTurn) {
    buildFixtureModel(m);
    placeFixtureUnit(m, 10, forceAxis, 7, 5);
    m.unit(10).unitClass = classEngineer;
    placeFixtureUnit(m, 13, forceAxis, 7, 5);
    m.unit(13).unitClass = classEngineer;
    placeFixtureUnit(m, 11, forceAxis, 9, 4);
    m.unit(11).unitClass = classArtillery;
    m.unit(11).artilleryRange = 3;
    placeFixtureUnit(m, 12, forceAxis, 6, 4);
    placeFixtureUnit(m, 14, forceUS, 6, 6);
    m.unit(14).unitClass = classEngineer;
    placeFixtureUnit(m, 15, forceBritish, 4, 7);
    for (int f = forceUS; f <= forceAxis; ++f) {
        m.state.supportLimit[f] = 2;
        m.state.combatAircraft[f] = 1;
    }
    m.state.airSlots[0] = m.state.airSlots[1] = slotAvailable;
    // Every force gets replacements, supply, support, aircraft and two markers every turn.
    for (int t = 0; t < lastTurn; ++t) {
        for (int i = 0; i < 3; ++i) {
            scheduleEntry& e = m.block.schedule[t * 3 + i];
            e = scheduleEntry{};
            e.setTurn(static_cast<unsigned>(t + 1));
            e.setForce(static_cast<unsigned>(forceOrder[i]));
            e.setArmourSteps(1);
            e.setInfantrySteps(2);
            e.setSupplyLevel(3);
            e.setSupportLimit(2);
            e.setCombatAircraft(1);
            e.setMarkerCount(2);
        }
    }
    m.unit(6).highestStep = 2;
    m.unit(2).highestStep = 2;
    m.unit(7).moveClass = 4;
    m.state.lastTurn = static_cast<int16_t>(lastTurn);
    rebuildZones(m, false);
}

struct PlayingMachine {
    explicit PlayingMachine(GameModel& model) : machine(model) {}
    PlayingMachine(const PlayingMachine&) = delete;
    PlayingMachine& operator=(const PlayingMachine&) = delete;

    GameDispatcher& dispatcher() { return machine.dispatcher(); }
    MoveRules& moves() { return machine.moves(); }

    HeadlessMachine machine;
};

} // namespace tavik::test
