#pragma once
// Victory points: cities pay their holder in their scoring windows, losses pay the enemy by
// unit group; totals, a per-turn record and a projection to the last turn. And the turn
// history the replay screen shows: where every unit stood, defended hexes and combat sites.
#include <cstdint>
#include <vector>

#include "game/model/records/GameModel.h"

namespace tavik {

// Words of a side's tally (sideTally): city points, then units, steps and points lost by
// unit group 1-4 (each the first of four words), supply units lost, current points, the
// opponent's current points and the projection to the last turn.
enum tallyWord : int {
    tallyCityPoints = 0, tallyUnitsLost = 2, tallyStepsLost = 7, tallyLossPoints = 12, tallySupplyLost = 16,
    tallyCurrent = 17, tallyOpponentCurrent = 18, tallyProjected = 19,
};

// Clears the city records, withdrawal entries, class values, tallies and the points history;
// unless forced only the first time since program start.
void clearVpTables(GameModel& model, bool force);

// Points of the side's first scoring window (in order 1, 2, 3) that contains `turn` (0 = the
// current turn); a window with first turn 0 is open at the start, last turn 0 open at the end.
// Without pointsOnly the side's points accumulated at the city are added.
int locationVpForTurn(const GameModel& model, int city, int side, bool pointsOnly, int turn);

// At every turn change up to the last turn: every held city pays its holder.
void payCityPoints(GameModel& model);

// Loss tallies, city points, both sides' current points, the points history and projection.
void computeVictoryTotals(GameModel& model);
// The same into `v` (a copy of the model's block): the model's own block is only read.
void computeVictoryTotalsInto(const GameModel& model, victoryBlock& v);

// Current and projected points of both sides (index 0 Allied, 1 Axis) as computeVictoryTotals
// would write them, without writing anything: the computer opponent weighs them every group.
struct VictoryProjection {
    int current[2] = {0, 0};
    int projected[2] = {0, 0};
    int projectedOf(int side) const { return projected[side == sideAxis ? 1 : 0]; }
};
VictoryProjection projectVictoryTotals(const GameModel& model);

// Unit group of the loss values: 3 motorised, 1 and 2 by movement class, 4 the rest.
int unitLossGroup(const unitRecord& unit);
// The steps a lost unit counts: its highest step + 1.
int unitLossSteps(const unitRecord& unit);
// The points per lost step of a group (1-4) in the class entry of `side`.
int lossValueOfGroup(const victoryBlock& v, int side, int group);
// What losing the unit gives the enemy: its steps (highest step + 1) at its group's value.
int unitLossPoints(const victoryBlock& v, const unitRecord& unit);

// ---- turn history ---------------------------------------------------------------------------

void clearHistory(GameModel& model);
// A new game: the history is empty and the view follows the recordings.
void resetHistoryAtStart(GameModel& model);
// Phase start of the U.S. and the Axis forces: records the turn for the force to move.
void recordHistoryTurn(GameModel& model);
// The target of a combat, in the first free of the current turn's 30 sites of the attacking
// side's block (the British force's combats go with the U.S. phases').
void recordCombatSite(GameModel& model, int x, int y);

// What the history screen shows: side 0 the U.S. phases, 1 the Axis phases; -1 keeps the
// recorded one.
void setHistoryView(GameModel& model, int side, int turn);
bool historyIsCurrent(const GameModel& model);
bool historyHasMarks(const GameModel& model);
bool historyHasUnits(const GameModel& model);

struct HistoryPosition {
    int x = 0;
    int y = 0;
    int level = 0;   // 0 no entry
};
// The unit's recorded hex in the viewed turn; for the current turn its present hex.
HistoryPosition historyUnitPos(const GameModel& model, int slot);
// Defended hex i (0-29) and combat site i (0-29) of the viewed turn, 0 when none.
uint16_t historyMarkAt(const GameModel& model, int i);
uint16_t historyHexAt(const GameModel& model, int i);
// The combat sites of the viewed turn in the order they were fought, 0 words left out. With
// `wholeTurn` both sides' (the opening side's phase first): every combat of the turn, since
// both sides saw each one fought; otherwise the viewed side's own.
std::vector<uint16_t> historyCombatSites(const GameModel& model, bool wholeTurn);

} // namespace tavik
