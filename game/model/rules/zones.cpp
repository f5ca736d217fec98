/*
 * Derives the zone value of each hex for the side to move, and passes hexes between owners after
 * moves, combats and encirclements. rebuildZones works in layers: a base value from ownership,
 * combat, defended and penalty marks, then the influence of enemy units on their neighbours, then
 * the enemy hexes themselves, each layer writing over or adding to the one before. The capture and
 * encirclement rules change owners and leave the zone values alone, so these follow only at the
 * next rebuild. They find enemy units through the top unit stored in each cell, which therefore
 * has to be current.
 */
#include "game/model/rules/zones.h"

#include "game/model/rules/fogOfWar.h"
#include "game/model/records/hexGeometry.h"
#include "game/model/records/deterministic.h"

namespace tavik {

namespace {

// Summed influence stops at 7, below the fixed values 8 and 9.
unsigned capped(unsigned zone) { return zone > 7 ? 7u : zone; }

bool counted(const unitRecord& u, bool all) { return all || u.hiddenLevel() != 3; }

bool topSide(const GameModel& model, int x, int y, int side) {
    if (!onGrid(x, y)) return false;
    const unsigned top = model.cell(x, y).topUnit();
    return top != 0 && validUnitSlot(static_cast<int>(top)) && model.unit(static_cast<int>(top)).side() == side;
}

bool anyNeighbourTopped(const GameModel& model, int x, int y, int side) {
    for (int d = 0; d < 6; ++d) {
        const HexXY n = neighbourOf(x, y, d);
        if (topSide(model, n.x, n.y, side)) return true;
    }
    return false;
}

} // namespace

bool enemyOnTop(const GameModel& model, int x, int y) { return topSide(model, x, y, model.sideNotToMove()); }

// The nearest direction in the search order decides, not the strongest mark: a weak mark in
// direction 5 gives 2 even if direction 2 holds a strong one.
int defendedZoneValue(const GameModel& model, int x, int y) {
    const bool axisMoves = model.sideToMove() == sideAxis;
    const uint32_t strong = axisMoves ? cellAlliedStrongDefended : cellAxisStrongDefended;
    const uint32_t weak = axisMoves ? cellAlliedWeakDefended : cellAxisWeakDefended;
    auto valueOf = [&](int hx, int hy) {
        if (!onGrid(hx, hy)) return 0;
        const mapCell& c = model.cell(hx, hy);
        return c.hasFlag(strong) ? 4 : (c.hasFlag(weak) ? 2 : 0);
    };
    if (!onGrid(x, y)) return 0;
    if (const int own = valueOf(x, y)) return own;
    for (int d = 5; d >= 0; --d) {
        const HexXY n = neighbourOf(x, y, d);
        if (const int v = valueOf(n.x, n.y)) return v;
    }
    return 0;
}

void rebuildZones(GameModel& model, bool all) {
    const int mover = model.sideToMove();
    const int enemy = model.sideNotToMove();
    const bool everyone = all || model.state.setupOf(mover).controller == controllerComputer;
    rebuildHexOccupancy(model, everyone);
    for (mapCell& c : model.map) c.setZoneOfControl(0);

    for (int x = mapColumns - 1; x >= 0; --x) {
        for (int y = mapRows - 1; y >= 0; --y) {
            mapCell& c = model.cell(x, y);
            unsigned zone = 0;
            // The base value adds up and saturates at 7. An enemy-owned hex without a road (1)
            // with light combat (2) and a weak defended mark (2) has 5; a phase 2 penalty would
            // make it 8 and so gives 7. Heavy combat hides light combat, and the phase 1 penalty
            // hides phase 2.
            if (c.owner() == static_cast<unsigned>(enemy)) zone = capped(zone + (c.roadLinks() != 0 ? 3u : 1u));
            if (c.hasFlag(cellHeavyCombat)) zone = zone < 3 ? zone + 4 : 7;
            else if (c.hasFlag(cellLightCombat)) zone = zone < 5 ? zone + 2 : 7;
            zone = capped(zone + static_cast<unsigned>(defendedZoneValue(model, x, y)));
            if (c.hasFlag(cellPenaltyPhase1)) zone = zone < 2 ? zone + 5 : 7;
            else if (c.hasFlag(cellPenaltyPhase2)) zone = zone < 4 ? zone + 3 : 7;
            c.setZoneOfControl(zone);
        }
    }

    // Support units add graded influence first; a combat unit then fixes its neighbours at 5
    // or 8 whatever they hold, so the result does not depend on the order of the unit slots.
    for (int pass = 0; pass < 2; ++pass) {
        for (int i = 0; i < unitCount; ++i) {
            const unitRecord& u = model.unit(i);
            if (u.side() != enemy || !onMapUnit(u) || !counted(u, everyone)) continue;
            int add = -1;   // -1: a combat unit
            switch (u.unitClass) {
            case classAntiTank:
            case classEngineer: add = 2; break;
            case classArtillery:
            case classRocket: add = 1; break;
            case classSupply: add = 0; break;
            default: break;
            }
            // Pass 0 takes the support units, pass 1 the combat units. A supply unit adds 0 and so
            // leaves its neighbours as they are, but it must not fall through to the combat case.
            if ((pass == 0) != (add >= 0)) continue;
            for (int d = 0; d < 6; ++d) {
                const HexXY n = neighbourOf(u.hexX, u.hexY, d);
                if (!isOnMap(model, n.x, n.y)) continue;
                mapCell& c = model.cell(n.x, n.y);
                if (c.owner() == sideNone) continue;
                if (add >= 0) {
                    c.setZoneOfControl(capped(c.zoneOfControl() + static_cast<unsigned>(add)));
                } else {
                    // This replaces the sum and can also lower it: an own hex that support units
                    // brought to 7 drops to 5. Contested and enemy-owned hexes get 8.
                    c.setZoneOfControl(c.owner() == static_cast<unsigned>(mover) ? zoneNextToEnemyOwnHex : zoneNextToEnemyOtherHex);
                }
            }
        }
    }
    // Runs last because an enemy hex next to another enemy combat unit has just been set to 8 and
    // must end at 9.
    for (int i = 0; i < unitCount; ++i) {
        const unitRecord& u = model.unit(i);
        if (u.side() == enemy && onMapUnit(u) && counted(u, everyone)) {
            model.cell(u.hexX, u.hexY).setZoneOfControl(zoneEnemyHex);
        }
    }
}

void captureAround(GameModel& model, int x, int y, bool byMover) {
    if (!onGrid(x, y)) return;
    const int mover = model.sideToMove();
    const int enemy = model.sideNotToMove();
    const unsigned v = byMover ? static_cast<unsigned>(mover) : static_cast<unsigned>(sideContested);
    mapCell& here = model.cell(x, y);
    // The centre hex passes without the tests its neighbours must meet below.
    if (here.owner() != static_cast<unsigned>(mover)) here.setOwner(v);
    for (int d = 5; d >= 0; --d) {
        const HexXY n = neighbourOf(x, y, d);
        if (!isOnMap(model, n.x, n.y)) continue;
        mapCell& c = model.cell(n.x, n.y);
        // Contested neighbours go on to the tests, so a call with byMover set can turn them into
        // the mover's own.
        if (c.owner() == sideNone || c.owner() == static_cast<unsigned>(mover)) continue;
        if ((c.flags & anyDefendedMark) != 0) continue;
        // A neighbour stays with its owner while an enemy unit tops it or any hex around it, so
        // capture stops one hex short of enemy units.
        if (topSide(model, n.x, n.y, enemy) || anyNeighbourTopped(model, n.x, n.y, enemy)) continue;
        c.setOwner(v);
    }
}

void markEncirclements(GameModel& model) {
    const int side = sideOfForce(model.state.forceToMove);
    if (side != sideAllied && side != sideAxis) return;
    const int enemy = side == sideAxis ? sideAllied : sideAxis;
    for (mapCell& c : model.map) c.setFlag(cellEncircled, false);
    // The buffer outlives the call, but each round rewrites every entry before reading it. Its
    // index x * mapRows + y must match the layout of model.map, which the second loop indexes
    // directly.
    static thread_local bool marked[mapCells];
    for (int round = 0; round < 2; ++round) {
        bool changed = false;
        for (int x = 0; x < mapColumns; ++x) {
            for (int y = 0; y < mapRows; ++y) {
                bool& mark = marked[x * mapRows + y];
                mark = false;
                if (!isOnMap(model, x, y)) continue;
                const mapCell& c = model.cell(x, y);
                if (c.owner() == sideNone || c.owner() == static_cast<unsigned>(side)) continue;
                if (topSide(model, x, y, enemy) || (c.flags & anyDefendedMark) != 0) continue;
                int held = 0;
                bool enemyNext = false;
                for (int d = 0; d < 6; ++d) {
                    const HexXY n = neighbourOf(x, y, d);
                    // Neighbours off the grid do not count as held, so a border hex with three or
                    // fewer neighbours on the grid cannot fall.
                    if (!onGrid(n.x, n.y)) continue;
                    if (model.cell(n.x, n.y).owner() == static_cast<unsigned>(side)) ++held;
                    if (topSide(model, n.x, n.y, enemy)) enemyNext = true;
                }
                // At least four of the six neighbours must belong to the side, and no enemy unit
                // may top any of them. Contested neighbours do not count as held.
                mark = held > 3 && !enemyNext;
            }
        }
        // Marked first, taken after: a pocket falls as it stood at the start of the round.
        for (int index = 0; index < mapCells; ++index) {
            if (!marked[index]) continue;
            model.map[index].setFlag(cellEncircled, true);
            model.map[index].setOwner(static_cast<unsigned>(side));
            changed = true;
        }
        // The second round counts the hexes taken in the first as held: a hex with three held
        // neighbours falls once a fourth has fallen. If nothing fell, another round would find the
        // same, so the loop ends.
        if (!changed) break;
    }
}

// Settles the hexes that captureAround left contested; all other owners stay. The side to move
// must still be the one that took them, so this has to run before the turn passes on.
void contestedToMover(GameModel& model) {
    for (mapCell& c : model.map) {
        if (c.owner() == sideContested) c.setOwner(static_cast<unsigned>(model.sideToMove()));
    }
}

} // namespace tavik
