/*
 * Chooses the unit the map offers next by walking the unit slots, and keeps the visited marks that
 * turn repeated searches into a rotation. findNextUnit clears these marks but sets none, so the
 * rotation advances only if whoever selects the unit marks it.
 */
#include "game/screens/map/orders/nextUnit.h"

#include "game/model/records/GameModel.h"
#include "game/model/records/hexGeometry.h"

namespace tavik {

namespace {

bool ofForceToMove(const GameModel& m, const unitRecord& u) {
    return onMapUnit(u) && static_cast<int>(u.force()) == m.state.forceToMove;
}

bool candidate(const GameModel& m, const unitRecord& u, bool special) {
    if (!ofForceToMove(m, u)) return false;
    if (special) return m.cell(u.hexX, u.hexY).hasFlag(cellHighlighted);
    return !u.hasFlag(unitGroupMarks) && u.operationPoints() > 0;
}

} // namespace

int findNextUnit(GameModel& m, int32_t originCol, int32_t originRow, bool special, bool pick) {
    // Slot 0 is never examined, so 0 can stand for "none found" here and in the answer.
    int unvisited = 0, visited = 0;
    int unvisitedDistance = 0, visitedDistance = 0;
    for (int slot = 1; slot < unitCount; ++slot) {
        const unitRecord& u = m.unit(slot);
        if (!candidate(m, u, special)) continue;
        if (!pick) return 1;
        const int d = hexDistance(originCol, originRow, u.hexX, u.hexY);
        // Slots are walked upward, so a tie keeps the lower slot.
        if (!u.hasFlag(unitVisited)) {
            if (unvisited == 0 || d < unvisitedDistance) {
                unvisited = slot;
                unvisitedDistance = d;
            }
        } else if (visited == 0 || d < visitedDistance) {
            visited = slot;
            visitedDistance = d;
        }
    }
    if (!pick) return 0;
    if (unvisited != 0) return unvisited;
    if (visited == 0) return 0;
    // Every candidate was offered: the round starts again.
    for (int slot = 1; slot < unitCount; ++slot) {
        // The whole force is cleared, not only the candidates, so a unit that can act again later
        // starts unmarked too.
        unitRecord& u = m.unit(slot);
        if (ofForceToMove(m, u)) u.setFlag(unitVisited, false);
    }
    return visited;
}

void markFullUnitsVisited(GameModel& m) {
    for (int slot = 1; slot < unitCount; ++slot) {
        unitRecord& u = m.unit(slot);
        if (!ofForceToMove(m, u)) continue;
        // Step 0 with a highest step of 2 leaves the unit unmarked; step 1 of 2, or a highest step
        // of 0, marks it.
        u.setFlag(unitVisited, !(u.step == 0 && u.highestStep > 0));
    }
}

} // namespace tavik
