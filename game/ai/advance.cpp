// Advance to targets: an attacking group spreads its fighting units over the enemy-held places
// of its zone (hexes with enemy units, defended hexes, strong terrain), the nearer places more of
// them, and each unit marches toward its place unless an enemy close by and a long detour make
// the march pointless.
//
// The targets and each unit's target live in a plan built for the one call: nothing of it is
// written into the units, so an early end leaves no destination behind.
#include <cstring>

#include "game/ai/computerAttacks.h"
#include "game/ai/computerOpponent.h"
#include "game/model/messages/GameDispatcher.h"
#include "game/ai/computerMoves.h"
#include "game/model/records/hexGeometry.h"
#include "game/model/rules/moveOrders.h"
#include "game/model/rules/movement.h"
#include "game/model/records/deterministic.h"

namespace tavik {

namespace {

constexpr int marchAttempts = 4;
constexpr int closeEnemy = 4;      // an enemy this near makes a long detour pointless
constexpr int detourFactor = 3;

int score(const AdvanceTarget& t) { return 1000 - 8 * t.assigned - t.near; }

int pathSteps(const moveOrder& o) {
    int k = 0;
    while (k < maxPathSteps && o.path[k] != 0) ++k;
    return k;
}

} // namespace

bool ComputerOpponent::isAdvanceCandidate(int unit, int group) const {
    if (!ownUnit(unit)) return false;
    const unitRecord& u = model().unit(unit);
    return u.aiGroup == group && u.attackAtStep() != 0;
}

void ComputerOpponent::collectAdvanceTargets(AdvancePlan& plan) {
    const GameModel& m = model();
    const unsigned enemy = static_cast<unsigned>(m.sideNotToMove());
    // The enemy unit shown on each hex, as far as this side knows the enemy: the top unit when
    // it is one, else the first enemy unit standing there.
    int16_t shown[mapCells] = {};
    for (int i = 1; i < unitCount; ++i) {
        if (!enemyOnMap(i)) continue;
        const unitRecord& u = m.unit(i);
        const int c = GameModel::cellIndex(u.hexX, u.hexY);
        if (shown[c] == 0 || static_cast<int>(m.map[c].topUnit()) == i) shown[c] = static_cast<int16_t>(i);
    }
    // Every target of the group first, so that far places scanned early cannot take the
    // entries the near ones need.
    struct Found {
        int16_t kind, x, y, near;
    };
    Found found[mapCells];
    int count = 0;
    for (int x = mapColumns - 1; x >= 0; --x) {
        for (int y = mapRows - 1; y >= 0; --y) {
            if (!isOnMap(m, x, y)) continue;
            const mapCell& c = m.cell(x, y);
            if (c.owner() != enemy) continue;
            const int unit = shown[GameModel::cellIndex(x, y)];
            int16_t kind = advanceNone;
            int group = -1;
            if (unit != 0) {
                kind = advanceEnemyUnits;
                group = cityGroup(objectiveOf(m.unit(unit)));
            } else if (c.hasFlag(anyDefendedMark) && attacks_->worthwhileEmptyTarget(x, y, plan.advanceGroup)) {
                kind = advanceDefendedMark;
                group = cityGroup(nearestGroupCity(x, y));
            } else if (c.terrainClass() >= 4) {
                kind = advanceStrongTerrain;
                group = cityGroup(nearestGroupCity(x, y));
            }
            if (kind == advanceNone || group != plan.advanceGroup) continue;
            const int near = nearestOwnUnitOnMap(x, y);
            if (near <= advanceCloseRange) ++plan.closeTargets;
            found[count++] = Found{kind, static_cast<int16_t>(x), static_cast<int16_t>(y), static_cast<int16_t>(near)};
        }
    }
    // Near places come first: with two or more of them the far ones wait.
    const bool nearOnly = plan.closeTargets >= 2;
    int entry = 1;
    for (int k = 0; k < count && entry < advanceTargetSlots; ++k) {
        if (nearOnly && found[k].near > advanceCloseRange) continue;
        AdvanceTarget& t = plan.targets[entry++];
        t.kind = found[k].kind;
        t.x = found[k].x;
        t.y = found[k].y;
        t.near = found[k].near;
        t.assigned = 0;
    }
}

void ComputerOpponent::planAdvance(int group, AdvancePlan& plan) {
    GameModel& m = model();
    plan = AdvancePlan{};
    plan.advanceGroup = group;
    rebuildEnemyDistances();
    rebuildOwnDistances();
    rebuildCityField();
    refreshOccupancy();
    for (int i = 1; i < unitCount; ++i) {
        if (isAdvanceCandidate(i, group)) m.unit(i).setFlag(unitVisited, false);
    }
    collectAdvanceTargets(plan);
    for (;;) {
        int best = 0;
        for (int k = 1; k < advanceTargetSlots; ++k) {
            const AdvanceTarget& t = plan.targets[k];
            if (t.kind == advanceNone || score(t) <= 0) continue;
            if (best == 0 || score(t) > score(plan.targets[best])) best = k;
        }
        if (best == 0) break;
        AdvanceTarget& t = plan.targets[best];
        int unit = 0;
        int unitDistance = farAway;
        for (int i = 1; i < unitCount; ++i) {
            if (plan.mark[i] != 0 || !isAdvanceCandidate(i, group)) continue;
            const unitRecord& u = m.unit(i);
            const int d = hexDistance(u.hexX, u.hexY, t.x, t.y);
            if (d < unitDistance) {
                unitDistance = d;
                unit = i;
            }
        }
        if (unit == 0) break;
        ++t.assigned;
        plan.mark[unit] = static_cast<uint8_t>(best);
    }
}

bool ComputerOpponent::advanceApproachHex(int unit, int& x, int& y) const {
    const GameModel& m = model();
    const unitRecord& u = m.unit(unit);
    // Only the unit's own force may share the hex: no enemy, no unit of an allied force.
    auto free = [&](int cx, int cy) {
        if (!isOnMap(m, cx, cy)) return false;
        const int c = GameModel::cellIndex(cx, cy);
        return !m.map[c].hasFlag(anyDefendedMark) && enemyOn_[c] == 0 && otherForceOn_[c] == 0;
    };
    if (free(x, y)) return true;
    int bestX = -1;
    int bestY = -1;
    int bestDistance = farAway;
    for (int d = 5; d >= 0; --d) {
        const HexXY n = neighbourOf(x, y, d);
        if (!free(n.x, n.y) || m.cell(n.x, n.y).owner() == sideNone) continue;
        const int dist = hexDistance(u.hexX, u.hexY, n.x, n.y);
        if (dist < bestDistance) {
            bestDistance = dist;
            bestX = n.x;
            bestY = n.y;
        }
    }
    if (bestX < 0) return false;
    x = bestX;
    y = bestY;
    return true;
}

void ComputerOpponent::advanceToTargets(int group) {
    GameModel& m = model();
    AdvancePlan plan;
    planAdvance(group, plan);
    for (int i = 1; i < unitCount && mayGoOn(); ++i) {
        const int k = plan.mark[i];
        if (k == 0 || !isAdvanceCandidate(i, group)) continue;
        int ax = plan.targets[k].x;
        int ay = plan.targets[k].y;
        if (!advanceApproachHex(i, ax, ay)) continue;
        for (int attempt = 0; attempt < marchAttempts && mayGoOn(); ++attempt) {
            const unitRecord& u = m.unit(i);
            if (!onMapUnit(u)) break;
            const int x0 = u.hexX;
            const int y0 = u.hexY;
            // Already there: nothing to post.
            if (x0 == ax && y0 == ay) break;
            if (nearestEnemyOnMap(x0, y0) <= closeEnemy) {
                // Near the enemy a long way round is not worth taking; the whole path is
                // planned from a copy of the selection, without a budget.
                host_.moves->selectStackOfUnit(i);
                moveOrder o = m.order;
                o.destX = static_cast<int16_t>(ax);
                o.destY = static_cast<int16_t>(ay);
                const bool planned = planStackPath(m, o, false);
                const int steps = planned ? pathSteps(o) : 0;
                if (steps == 0 || steps >= detourFactor * hexDistance(x0, y0, ax, ay)) break;
            }
            if (!moveStackTo(i, ax, ay)) break;
            ++stats_.advanceMoves;
            const unitRecord& after = m.unit(i);
            if (!onMapUnit(after)) break;
            if ((after.hexX == ax && after.hexY == ay) || (after.hexX == x0 && after.hexY == y0)) break;
            if (after.operationPoints() < 2) break;
        }
        host_.moves->clearSelection(false);
    }
    refreshOccupancy();
}

} // namespace tavik
