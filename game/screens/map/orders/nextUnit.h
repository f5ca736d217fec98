#pragma once
// The next-unit search of the map screen: the nearest unit of the force to move that can still
// act and has not been offered yet, measured from where the last move ended. Units are marked
// visited as they are selected; when every candidate has been visited the marks are cleared
// and the search starts over with the nearest one. The visited and group marks it reads and
// writes are this machine's own (not shared game state).
#include <cstdint>

namespace tavik {

struct GameModel;

// With `special` (a replacement or supply pick) the candidates are the units on highlighted
// hexes; otherwise units without group marks that have operation points left. With `pick`
// false: 1 when any candidate exists. With `pick` true: the nearest unvisited candidate to
// (originCol, originRow), ties to the lower slot; else, after clearing every visited mark of
// the force, the nearest visited one; else 0.
int findNextUnit(GameModel& model, int32_t originCol, int32_t originRow, bool special, bool pick);

// Every unit of the force to move is marked visited unless it has lost steps (step 0 of a
// unit with a higher step), so that the search offers reduced units first.
void markFullUnitsVisited(GameModel& model);

} // namespace tavik
