#pragma once
// Moves as a player sees them: an executed move (message 10) slides its stack over the map hex
// by hex, the view keeping the hex entered in sight, on whichever machine and for whoever sent
// it (a person here, the other player, the computer).
//
// The move rules call the step hook once the stack stands on the new hex. While the counter
// slides the moving units count as away from the map, so the hex left shows what stays there
// and the hex entered what stood there before; then the view shows the stack on its new hex.
//
// Pace: every hex takes `framesPerHex` pictures `frameMs` apart (5 x 20 ms, a tenth of a
// second a hex), so a stack crossing six hexes takes 0.6 s; the window's messages are taken
// between pictures, so the window stays alive and the music goes on. Once the program is
// asked to close, nothing more is animated.
#include <cstdint>

#include "game/model/records/GameModel.h"
#include "game/screens/map/view/mapGeometry.h"

namespace tavik {

class MoveRules;
class MapView;

struct MoveAnimationPace {
    int32_t framesPerHex = 5;
    int32_t frameMs = 20;
    // A combat the computer resolved stays in sight this long, its marks on the map and its
    // report in the bottom panel.
    int32_t combatMs = 1200;
};
MoveAnimationPace& moveAnimationPace();

// Whether this machine shows the move step by step: the map is shown with no pop-up over it,
// and the phase has no fog, or this player views the force to move, or the viewer sees some
// moving unit.
bool moveIsAnimated(const GameModel& model, const moveOrder& order, bool mapOnTop);

// The origin that brings (col, row) at least one hex inside the view's edges: the origin moves
// a hex at a time toward it (column and row together), clamped to the bounds. The origin as it
// is when the hex already lies there.
HexCoord originKeepingInView(const MapView& view, int32_t col, int32_t row);

// The map screen's step hook on the move rules.
void installMoveAnimation(MoveRules& moves);
// One step of a move, the stack already on `to` (the hook's work; public for tests).
void animateMoveStep(const moveOrder& order, HexCoord from, HexCoord to);
// A combat of the computer's turn (its target hex): the view brings the hex in, shows the
// result's marks and holds a moment, the window kept alive (nothing once the program closes).
void showComputerCombat(HexCoord target);
// How many steps were animated since the program started (for tests and the log).
uint32_t animatedMoveSteps();

} // namespace tavik
