#pragma once
// Small look-ups over the unit roster that the screens and the computer opponent share: units
// by id, a unit's division and army, units and steps on a hex, the nearest units, step marks,
// free stack-group numbers and the five marker units. All of them read the model only, except
// the marker placement, which the rules call while they apply a message.
#include <cstdint>

#include "game/model/records/GameModel.h"

namespace tavik {

// The slot of the unit whose id is `id`, 0 for id 0 or when no unit has it: the one look-up of
// unitLookup.h under the map screen's name.
int findUnitByNameId(const GameModel& model, int id);

// Steps `slot` forward (direction 0) or back (1), or leaves it (-1), wrapping between 399 and
// 0 and passing over empty slots (id 0); answers the slot reached, or -1 when no slot holds a
// unit. `division` and `army` (each optional) get the lowest division (0..99) and army
// (0..29) that list the unit's id among their members, 0 when none does.
int nextUnitWithRoster(const GameModel& model, int slot, int direction, int* division, int* army);
// The same for the unit itself (direction -1); -1 when `unit` is not a slot.
int rosterUnitIndices(const GameModel& model, int unit, int* division, int* army);
// The lowest division (0..99) that lists the unit's id among its members; -1 when none does
// (or the slot holds no unit), which the 0 of the look-ups above cannot tell from division 0.
int divisionOfUnit(const GameModel& model, int unit);

// Units on the map at (x, y). `atStepZero`: how many of them stand at step 0; `defenceSum`:
// their defence at the current step, x 1.5 (truncated) when entrenched, in full with full
// defence, else half rounded up. Off the grid every answer is 0.
int countUnitsAtHex(const GameModel& model, int x, int y, int* atStepZero = nullptr, int* defenceSum = nullptr);

// Steps (current step + 1) of the units on the map at (x, y): `active` only of those with an
// attack strength at their current step, `all` of every one.
void countStepsAtHex(const GameModel& model, int x, int y, int* active, int* all);

// Filters of nearestFilteredUnitDistance.
enum unitDistanceFilter : int { nearestEnemyOfMover = 1, nearestOfForceToMove = 2, nearestAnyUnit = 0 };
// Hex distance from (x, y) to the nearest unit on the map that passes `filter`; with filter 1
// a fully hidden enemy unit (level 3) counts only with `includeHidden`. 10000 when none.
int nearestFilteredUnitDistance(const GameModel& model, int x, int y, int filter, bool includeHidden);

// Classes 2-4 and 6-12.
bool isInfantryTypeUnit(const GameModel& model, int unit);

// Step marks shown for a unit: 0 at step 0 when it has higher steps; artillery, rockets and
// armour 2 x step + 2; engineers and supply 0; others step + 1. 0 for a slot out of range.
int unitStepCount(const GameModel& model, int unit);

// The lowest stack-group number 2..254 that no unit of the force to move on the map uses; 0
// when all are taken (0 and 1 are never group numbers).
int findFreeGroupNumber(const GameModel& model);

// The five marker units, numbered 1 to 5, by id.
inline constexpr int markerUnitCount = 5;
inline constexpr int16_t markerUnitIds[markerUnitCount] = {285, 286, 153, 154, 198};

// Puts marker unit n (1..5) on (x, y) on the map, ready and at full defence; answers its slot,
// or 0 when n is out of range, the hex is off the grid, or no unit has the marker's id.
int placeMarkerUnit(GameModel& model, int n, int x, int y);
// Takes every marker unit that exists off the map.
void removeMarkerUnits(GameModel& model);

} // namespace tavik
