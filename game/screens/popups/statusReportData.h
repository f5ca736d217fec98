#pragma once
// What the status report shows, read from the game without changing it: the enemy units each
// side has destroyed, sorted into the report's four columns by loss group with their point
// values, and the places that have a holder, with their scoring windows, turns held and points.
#include <cstdint>
#include <string>
#include <vector>

#include "game/model/records/GameModel.h"

namespace tavik::screens {

inline constexpr int statusColumns = 4;
inline constexpr int statusPlacesMax = cityCount;
// The place search of a press on the small map reaches this far.
inline constexpr int statusPickReach = 6;

// An eliminated unit that was not withdrawn and is not a supply unit.
bool unitCountsAsDestroyed(const unitRecord& unit);
// The report's column of a loss: 0 group 3, 1 group 4, 2 group 1 (and the supply units), 3 group 2.
int destroyedUnitColumn(const unitRecord& unit);

// One cell of a units column: a unit slot, or 0 for a lost supply unit.
struct DestroyedCell {
    int slot = 0;
    int value = 0;
};
struct DestroyedColumns {
    std::vector<DestroyedCell> cells[statusColumns];
    int total[statusColumns] = {0, 0, 0, 0};
    int count(int column) const { return column >= 0 && column < statusColumns ? static_cast<int>(cells[column].size()) : 0; }
    int longest() const;
};
// The losses of `losingSide` (1 Allied, 2 Axis) in slot order, its lost supply units (tally word
// 16 of `victory`) after them in column 2.
DestroyedColumns destroyedUnitsOf(const GameModel& model, const victoryBlock& victory, int losingSide);
// Whether `side` has destroyed anything of the other side: a unit, or a supply unit counted in
// the other side's tally.
bool sideHasDestroyedUnits(const GameModel& model, const victoryBlock& victory, int side);

// The places of the scenario played: the city slots inside its view bounds whose hex has a
// controlling side, in slot order. The campaign's places beyond the bounds are no part of it.
std::vector<int> statusPlaces(const GameModel& model);
// The side holding a place (a contested hex counts as the side to move's); 0 when none.
int placeHolder(const GameModel& model, int city);
// Window 0-2 of `side` at a place: "%2d VP%s (T%d - %d)", " -" when its first turn is 0.
std::string placeWindowText(const cityVpRecord& record, int side, int window);
// Turns `side` has held the place, counting the current turn while it holds it and the game
// has not passed its last turn.
int placeTurnsHeld(const GameModel& model, int city, int side);
// Points `side` has from the place: with this turn's window when it holds it.
int placePointsGained(const GameModel& model, int city, int side);
// The listed place nearest to hex (x, y) within the pick reach (a tie goes to the later slot);
// -1 when none.
int nearestPlace(const GameModel& model, const std::vector<int>& places, int x, int y);

} // namespace tavik::screens
