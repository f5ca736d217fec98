#pragma once
// Moves the computer opponent gives, and the map screen's own selection helpers that share
// them: every one ends in the same message 10 a person's move posts.
#include "game/model/records/GameModel.h"

namespace tavik {

class GameDispatcher;
class MoveRules;

// Moves the selected stack toward (x, y) as far as its points and the stacking limit allow
// (message 10); with clear the selection ends afterwards. False when nothing was posted: no
// selection, the stack's own hex, or no step of the path can be taken.
bool moveSelectionTo(GameDispatcher& dispatcher, MoveRules& moves, int x, int y, bool clear);

// When (x, y) holds three units and mode is 1: the one of them with the most operation points
// (never `unit` itself) moves to the nearest hex of its own side within 20 columns and rows
// that it can reach and where it fits; then `unit` is selected again. True when (x, y) has
// room for one more unit afterwards.
bool makeRoomInStack(GameDispatcher& dispatcher, MoveRules& moves, int unit, int x, int y, int mode);

// Every unit of the force to move loses its visited mark and its stack group: the computer's
// "already moved this phase" marks start afresh.
void clearForceMoveFlags(GameModel& model);

} // namespace tavik
