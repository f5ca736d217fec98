/*
 * Moves stacks for the computer by planning a path through the move rules first and posting it
 * only when it has a step to take. To empty a full hex it picks one of the units there, floods the
 * map from it and gives the nearest fitting hex to the same move helper. Both work through the
 * single selection in the model's order record, so a caller's own selection may be replaced or
 * cleared.
 */
#include "game/ai/computerMoves.h"

#include "game/model/messages/GameDispatcher.h"
#include "game/model/records/hexGeometry.h"
#include "game/model/rules/moveOrders.h"
#include "game/model/rules/movement.h"
#include "game/model/rules/ruleHooks.h"
#include "game/model/records/rosterLookups.h"
#include "game/model/records/deterministic.h"

namespace tavik {

bool moveSelectionTo(GameDispatcher& dispatcher, MoveRules& moves, int x, int y, bool clear) {
    GameModel& model = dispatcher.model();
    moveOrder& o = model.order;
    bool posted = false;
    if (o.selectionActive != 0 && isOnMap(model, x, y) && !(o.hexX == x && o.hexY == y)) {
        // Plan first: a path of no executable step would post an order that moves nothing.
        moves.setDestination(x, y, false, true);
        if (o.pathLength > 0) posted = moves.setDestination(x, y, true, true);
    }
    moves.erasePathMarks();
    if (clear) moves.clearSelection(false);
    return posted;
}

bool makeRoomInStack(GameDispatcher& dispatcher, MoveRules& moves, int unit, int x, int y, int mode) {
    GameModel& model = dispatcher.model();
    if (countUnitsAtHex(model, x, y) < maxStack) return true;
    if (mode != 1) return false;
    const int side = model.sideToMove();
    int mover = 0;
    for (int i = 1; i < unitCount; ++i) {
        const unitRecord& u = model.unit(i);
        if (i == unit || !u.hasFlag(unitOnMap) || u.hexX != x || u.hexY != y) continue;
        if (static_cast<int>(u.force()) != model.state.forceToMove) continue;
        // The strict comparison keeps the lowest slot when two units have equal points.
        if (mover == 0 || u.operationPoints() > model.unit(mover).operationPoints()) mover = i;
    }
    if (mover == 0) return false;
    moves.selectStackOfUnit(mover);
    // Fills the distances the search below reads, where 0 counts as not reached, so it has to run
    // before the loops.
    floodFromUnit(model, mover, noStepLimit, true);
    int bestX = -1;
    int bestY = -1;
    int bestDistance = farAway;
    for (int cx = x - 20; cx <= x + 20; ++cx) {
        for (int cy = y - 20; cy <= y + 20; ++cy) {
            if (!isOnMap(model, cx, cy) || (cx == x && cy == y)) continue;
            if (!model.ownerIsSide(model.cell(cx, cy).owner(), side)) continue;
            if (distanceAt(model, cx, cy) == 0 || sideOnHex(model, cx, cy, model.sideNotToMove())) continue;
            if (countUnitsAtHex(model, cx, cy) >= maxStack) continue;
            const int d = hexDistance(x, y, cx, cy);
            // Of equally near hexes the first by column, then by row, wins, so the same position
            // gives the same choice.
            if (d < bestDistance) {
                bestDistance = d;
                bestX = cx;
                bestY = cy;
            }
        }
    }
    if (bestX >= 0) moveSelectionTo(dispatcher, moves, bestX, bestY, true);
    else moves.clearSelection(false);
    moves.selectStackOfUnit(unit);
    // Counted again, because the move may have been refused or have stopped short.
    return countUnitsAtHex(model, x, y) < maxStack;
}

void clearForceMoveFlags(GameModel& model) {
    for (int i = 1; i < unitCount; ++i) {
        unitRecord& u = model.unit(i);
        if (static_cast<int>(u.force()) != model.state.forceToMove) continue;
        u.setFlag(unitVisited, false);
        u.setStackGroup(0);
    }
}

} // namespace tavik
