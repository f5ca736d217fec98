#pragma once
// Rules of a force's turn that run inside its phase start or are called by move and action
// code: operation points and refit, the force's schedule for the turn, the release-turn
// freeze, supply actions, the British hold, hasty defence and the Axis fortified line.
#include "game/model/records/GameModel.h"

namespace tavik {

// Takes `cost` from the phase points first and the rest from the reserve; neither below 0.
void spendOperationPoints(GameModel& model, int unit, int cost);
// Refit: full regains the whole reserve deficit and answers it; partial refills by the
// force's supply level (the deficit first, the rest banked) and answers allowance 1 + 2.
int refitUnit(GameModel& model, int unit, bool full);
// Banked refit points pay off the reserve deficit.
void bankToReserve(GameModel& model, int unit);
// The model half of marking a unit used: not ready, not unused since the phase start, no
// entrenchment. The counter redraw belongs to the map screen.
void markUnitUsedFlags(GameModel& model, int unit);
// Whether a unit may take a special-phase action of `kind` (3 armour or 10 infantry
// replacement, 11 supply action); any other kind answers true.
bool allotmentEligible(const GameModel& model, int unit, int kind);
// How many of the unit's neighbours on the map with an owner belong to another side.
int countEnemyNeighbours(const GameModel& model, int unit);

// Phase-start steps, for the force to move.
void loadForceSchedule(GameModel& model);
// The weather code the schedule gives `turn` (the last entry for it wins; clear without one):
// what the phase start of that turn sets.
int scheduledWeather(const GameModel& model, int turn);
void applyRefitAndFreeze(GameModel& model);
void countSupplyActions(GameModel& model);
void applyBritishHold(GameModel& model);
void updateHastyDefence(GameModel& model);
void updateFortifiedLine(GameModel& model);

} // namespace tavik
