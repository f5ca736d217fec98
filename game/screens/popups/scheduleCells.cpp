/*
 * Gathers what one force receives at one turn, from one of two sources. For the force to move at
 * the current turn the live counters of the game state are read; any other permitted turn or force
 * is answered from the schedule table and the units' arrival countdowns. A turn or force out of
 * range gives an empty cell with turn 0. The lamp's count uses the same test of an arrived unit as
 * the live branch, and nothing here changes the model.
 */
#include "game/screens/popups/scheduleCells.h"

#include <algorithm>

namespace tavik {

namespace {

// The first entry matching both turn and force wins; null means that nothing is scheduled.
const scheduleEntry* entryOf(const GameModel& model, int force, int t) {
    for (int i = 0; i < scheduleCount; ++i) {
        const scheduleEntry& e = model.block.schedule[i];
        if (static_cast<int>(e.turn()) == t && static_cast<int>(e.force()) == force) return &e;
    }
    return nullptr;
}

int weatherOf(const GameModel& model, int t) {
    for (int i = 0; i < maxTurns; ++i) {
        const weatherEntry& w = model.block.weather[i];
        if (static_cast<int>(w.turn()) == t && w.hasWeather() && validWeatherCode(static_cast<int>(w.code())))
            return static_cast<int>(w.code());
    }
    // A turn without a valid weather record counts as clear.
    return weatherClear;
}

// Id 0 marks an empty unit slot, which must not be counted for any force.
bool unitOfForce(const unitRecord& u, int force) { return u.id != 0 && static_cast<int>(u.force()) == force; }

} // namespace

ScheduleCell scheduleCellOf(const GameModel& model, int force, int t) {
    ScheduleCell cell;
    const gameState& s = model.state;
    // The force is checked before it is used as an index into the per-force counters below.
    if (force < forceUS || force > forceAxis || t < s.turn || t < 1 || t > s.lastTurn) return cell;
    cell.turn = t;
    // With variable weather at turn 10, turns 10 to 13 are known; from turn 14 on the weather
    // stays 0 and weatherKnown false.
    cell.weatherKnown = s.variableWeather == 0 || t - s.turn <= knownWeatherTurns;
    if (cell.weatherKnown) cell.weather = weatherOf(model, t);
    const bool allied = sideOfForce(force) == sideAllied;
    // Another force at the current turn goes on to the schedule below, as these counters are read
    // for the force to move alone.
    if (t == s.turn && force == s.forceToMove) {
        cell.hasEntry = true;
        cell.armourSteps = s.armourReplacements[force];
        cell.footSteps = s.infantryReplacements[force];
        int free = 0;
        if (allied) {
            for (int k = 0; k < airMarkerSlots; ++k) free += s.airSlots[k] == slotAvailable ? 1 : 0;
        } else {
            for (int k = 0; k < greifMarkerSlots; ++k) free += s.greifSlots[k] == slotAvailable ? 1 : 0;
        }
        cell.markers = free;
        cell.supplyLevel = s.supplyLevel[force];
        cell.aircraft = s.combatAircraft[force];
        for (int slot = 0; slot < unitCount && static_cast<int>(cell.reinforcements.size()) < maxScheduleReinforcements; ++slot)
            if (unitOfForce(model.unit(slot), force) && model.unit(slot).arrived()) cell.reinforcements.push_back(slot);
        return cell;
    }
    // Without an entry the values stay 0 and hasEntry stays false, which tells "nothing scheduled"
    // apart from an entry of zeros. Reinforcements are still looked for.
    if (const scheduleEntry* e = entryOf(model, force, t)) {
        cell.hasEntry = true;
        cell.armourSteps = static_cast<int>(e->armourSteps());
        cell.footSteps = static_cast<int>(e->infantrySteps());
        // The scheduled count is limited to the marker slots the side has.
        cell.markers = std::min(static_cast<int>(e->markerCount()), allied ? airMarkerSlots : greifMarkerSlots);
        cell.supplyLevel = static_cast<int>(e->supplyLevel());
        cell.aircraft = static_cast<int>(e->combatAircraft());
    }
    const int ahead = t - s.turn;
    for (int slot = 0; slot < unitCount && static_cast<int>(cell.reinforcements.size()) < maxScheduleReinforcements; ++slot) {
        const unitRecord& u = model.unit(slot);
        if (!unitOfForce(u, force) || u.hasFlag(unitOnMap) || u.eliminated() || u.withdrawn()) continue;
        // The countdown is in turns from now: at turn 10 a unit with countdown 4 is listed in the
        // cell of turn 14. At the current turn `ahead` is 0 and no unit is listed by this path.
        if (ahead > 0 && u.arrivalCountdown == ahead) cell.reinforcements.push_back(slot);
    }
    return cell;
}

int reinforcementsArrived(const GameModel& model, bool mayAct) {
    const gameState& s = model.state;
    if (!mayAct || s.turn > s.lastTurn) return 0;
    const sideSetup& side = s.setupOf(s.sideToMove);
    if (side.controller == controllerComputer) return 0;
    int n = 0;
    // Unlike the cell's list, this count has no limit of maxScheduleReinforcements.
    for (int slot = 0; slot < unitCount; ++slot)
        if (unitOfForce(model.unit(slot), s.forceToMove) && model.unit(slot).arrived()) ++n;
    return n;
}

} // namespace tavik
