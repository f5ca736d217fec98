/*
 * Works out which hexes can supply the force to move and which of its units are supplied when its
 * phase starts. The steps run from cities to supply units to ordinary units, since each reads
 * flags the earlier ones leave on cities and hexes. A trace plans a path to an entry point and
 * accepts it up to a cost limit; sources that qualify then spread the force's supply bit over
 * hexes of the moving side. Floods share the one distance field that distanceAt reads, so a range
 * is marked before the next flood runs.
 */
#include "game/model/rules/supply.h"

#include "game/model/rules/fogOfWar.h"
#include "game/model/rules/forceTurn.h"
#include "game/model/records/hexGeometry.h"
#include "game/model/rules/movement.h"
#include "game/model/rules/zones.h"
#include "game/model/records/deterministic.h"

namespace tavik {

namespace {

bool ownedByMover(const GameModel& model, int x, int y) {
    return model.cell(x, y).owner() == static_cast<unsigned>(model.sideToMove());
}

// The flag is a record that cityDefendedMarks rewrites later in the phase start. A city taken
// since then still names its former holder, so the long holding time is not credited to the new
// owner.
bool holderMatchesOwner(const cityRecord& city, unsigned owner) {
    return city.hasFlag(cityHeldByAllies) ? owner == sideAllied : owner == sideAxis;
}

void markHex(GameModel& model, int x, int y, uint32_t bit) {
    if (onGrid(x, y)) model.cell(x, y).setFlag(bit, true);
}

} // namespace

uint32_t supplyBitOf(int force) {
    switch (force) {
    case forceUS: return cellSupplyRangeForce1;
    case forceBritish: return cellSupplyRangeForce2;
    case forceAxis: return cellSupplyRangeForce3;
    default: return 0;
    }
}

// Replays the path; the starting hex is not scored, because the loop steps before it looks. The
// result is the flood distance, plus 1 per hex not owned by the mover and 5 per hex topped by an
// enemy, minus the road hexes at the head of the path. Six own hexes at distance 6, the first four
// with roads, cost 6 - 4 = 2; if the third is not owned, the lead ends at two and the cost is 6 +
// 1 - 2 = 5.
int tracePathCost(const GameModel& model, const moveOrder& order) {
    if (order.path[0] == 0) return supplyNoPath;
    int x = order.hexX;
    int y = order.hexY;
    int added = 0;
    int leadingRoad = 0;
    bool leading = true;
    const int enemy = model.sideNotToMove();
    for (int i = 0; i < maxPathSteps && order.path[i] != 0; ++i) {
        // Path entries hold a direction plus 1, so that 0 can end the list.
        if (stepHex(x, y, order.path[i] - 1) == 0) return supplyTraceFailed;
        const mapCell& c = model.cell(x, y);
        const bool own = c.owner() == static_cast<unsigned>(model.sideToMove());
        if (!own) added += 1;
        const unsigned top = c.topUnit();
        if (top != 0 && validUnitSlot(static_cast<int>(top)) && model.unit(static_cast<int>(top)).side() == enemy) added += 5;
        if (leading && own && c.roadLinks() != 0) ++leadingRoad;
        else leading = false;
    }
    if (x != order.destX || y != order.destY) return supplyTraceFailed;
    return added + (distanceAt(model, x, y) - floodStartValue) - leadingRoad;
}

// Tries the force's entry points from the nearest outward and takes the first whose path costs at
// most 24, which need not be the cheapest. When none qualifies it returns false and leaves cost
// untouched.
bool traceSupplyFrom(GameModel& model, int x, int y, int force, int& cost) {
    if (!onGrid(x, y)) return false;
    if (force == forceAxis && model.cell(x, y).fortifiedLine()) {
        cost = 0;
        return true;
    }
    bool tried[entryPointCount] = {};
    moveOrder order{};
    order.hexX = static_cast<int16_t>(x);
    order.hexY = static_cast<int16_t>(y);
    order.force = static_cast<int16_t>(force);
    order.moveClass = 0;
    order.stepLimit = noStepLimit;
    // The plans need not look further than a path the trace could take: a path has at most
    // 98 steps, each of which lowers the cost by at most 1 (a leading road step), so a path
    // to a hex further than 24 + 98 costs more than 24. Within that budget the distances, and
    // so the paths read back, are those of a plan without budget; beyond it the entry point
    // fails either way. One flood from the hex then serves every entry point tried.
    order.movementLeft = supplyTraceLimit + maxPathWalk;
    for (;;) {
        int best = -1;
        int bestDistance = farAway;
        for (int i = 0; i < entryPointCount; ++i) {
            const entryPoint& e = model.entryPoints[i];
            if (tried[i] || e.force == 0 || e.force != force || !onGrid(e.entryX, e.entryY)) continue;
            const int d = hexDistance(x, y, e.entryX, e.entryY);
            if (d < bestDistance) {
                bestDistance = d;
                best = i;
            }
        }
        if (best < 0) return false;
        if (bestDistance == 0) {
            cost = 0;
            return true;
        }
        tried[best] = true;
        order.destX = model.entryPoints[best].entryX;
        order.destY = model.entryPoints[best].entryY;
        planStackPath(model, order, true);
        const int c = tracePathCost(model, order);
        // The failure values 100 and 10000 both exceed the limit, so a broken or missing path
        // needs no test of its own and moves on to the next entry point.
        if (c <= supplyTraceLimit) {
            cost = c;
            return true;
        }
    }
}

// A failed trace leaves supplyPathCost untouched; supplyUnitsPhase relies on that to tell a first
// failure from a repeated one.
int supplyTrace(GameModel& model, int unit) {
    if (!validUnitSlot(unit)) return 0;
    unitRecord& u = model.unit(unit);
    int cost = 0;
    // The scratch marks of the entry points are cleared for every trace.
    for (entryPoint& e : model.entryPoints) e.traceMark = 0;
    if (!traceSupplyFrom(model, u.hexX, u.hexY, static_cast<int>(u.force()), cost)) return 0;
    // A negative cost would wrap in the byte (-1 would read as 255), so it is stored as 0.
    u.supplyPathCost = static_cast<uint8_t>(cost < 0 ? 0 : cost);
    return 1;
}

// Marks the centre whoever owns it, then the mover's hexes up to two steps out. The second step is
// reached only through an owned neighbour, so hexes of others can shield what lies behind them.
void markSupplyRing(GameModel& model, int x, int y) {
    if (!onGrid(x, y)) return;
    const uint32_t bit = supplyBitOf(model.state.forceToMove);
    markHex(model, x, y, bit);
    for (int d = 0; d < 6; ++d) {
        const HexXY n = neighbourOf(x, y, d);
        if (!isOnMap(model, n.x, n.y) || !ownedByMover(model, n.x, n.y)) continue;
        markHex(model, n.x, n.y, bit);
        for (int e = 0; e < 6; ++e) {
            const HexXY m = neighbourOf(n.x, n.y, e);
            if (isOnMap(model, m.x, m.y) && ownedByMover(model, m.x, m.y)) markHex(model, m.x, m.y, bit);
        }
    }
}

// Reads the distances of the latest flood, so the caller floods first. A distance of 0 means the
// flood did not reach the hex.
void markSupplyRange(GameModel& model, int range, int force) {
    const uint32_t bit = supplyBitOf(force);
    for (int x = 0; x < mapColumns; ++x) {
        for (int y = 0; y < mapRows; ++y) {
            const int d = distanceAt(model, x, y);
            if (d != 0 && d - floodStartValue <= range && ownedByMover(model, x, y)) model.cell(x, y).setFlag(bit, true);
        }
    }
}

void markEntryPointRanges(GameModel& model) {
    for (const entryPoint& e : model.entryPoints) {
        if (e.force == 0 || e.force != model.state.forceToMove || !onGrid(e.entryX, e.entryY)) continue;
        floodFromHex(model, e.entryX, e.entryY, entryPointSupplyRange, 1);
        markSupplyRange(model, entryPointSupplyRange, model.state.forceToMove);
    }
}

// A city that is not supplying scores 100 extra: a supplying city 30 hexes away scores 30 and
// beats an idle one 4 hexes away at 104. A full stack or an enemy within 3 hexes rules a city out.
// When it returns false the unit is unchanged. The score reads citySupplies, so citySupply has to
// run first in a phase start.
bool placeSupplyUnitAtCity(GameModel& model, int unit) {
    if (!validUnitSlot(unit)) return false;
    unitRecord& u = model.unit(unit);
    const int enemy = model.sideNotToMove();
    int best = -1;   // no city yet: slot 0 is a city like any other
    int bestScore = 0;
    for (int i = 0; i < cityCount; ++i) {
        const cityRecord& c = model.cities[i];
        if (!c.used() || !onGrid(c.hexX, c.hexY) || !ownedByMover(model, c.hexX, c.hexY)) continue;
        int standing = 0;
        bool enemyNear = false;
        for (int j = 0; j < unitCount; ++j) {
            const unitRecord& o = model.unit(j);
            if (!onMapUnit(o)) continue;
            if (o.hexX == c.hexX && o.hexY == c.hexY) ++standing;
            if (o.side() == enemy && hexDistance(c.hexX, c.hexY, o.hexX, o.hexY) <= 3) enemyNear = true;
        }
        if (standing >= maxStack || enemyNear) continue;
        const int score = hexDistance(u.hexX, u.hexY, c.hexX, c.hexY) + (c.hasFlag(citySupplies) ? 0 : 100);
        // On equal scores the later city wins.
        if (best < 0 || score <= bestScore) {
            best = i;
            bestScore = score;
        }
    }
    if (best < 0) return false;
    const cityRecord& c = model.cities[best];
    const bool wasOnMap = onMapUnit(u);
    const int fromX = u.hexX;
    const int fromY = u.hexY;
    u.hexX = static_cast<uint8_t>(c.hexX);
    u.hexY = static_cast<uint8_t>(c.hexY);
    u.destX = 0;
    u.destY = 0;
    // A supply unit lost in combat comes back whole.
    if (u.eliminated()) {
        u.setEliminated(false);
        u.step = u.highestStep;
    }
    u.setFlag(unitOnMap, true);
    // Both hexes are counted again: the one left keeps no stale count or top unit.
    if (wasOnMap) recountHex(model, fromX, fromY);
    recountHex(model, c.hexX, c.hexY);
    return true;
}

// A city of the side to move qualifies by a holding count of 5 or more or, for the Allies, by a
// resupply marker, and then has to trace to an entry point. Cities of the other side lose the flag
// too, because it is cleared before the owner is looked at.
void citySupply(GameModel& model) {
    const int side = model.sideToMove();
    for (int i = 0; i < cityCount; ++i) {
        cityRecord& city = model.cities[i];
        if (!city.used() || !onGrid(city.hexX, city.hexY)) continue;
        city.setFlag(citySupplies, false);
        mapCell& hex = model.cell(city.hexX, city.hexY);
        if (hex.owner() != static_cast<unsigned>(side)) continue;
        const bool byMarker = side == sideAllied && hex.hasFlag(cellResupplyPhase1 | cellResupplyPhase2);
        const bool byHolding = holderMatchesOwner(city, hex.owner()) && city.turnsHeld > 4;
        if (!byMarker && !byHolding) continue;
        // A garrison marker of the side traces from the city.
        int cost = 0;
        // Allied cities trace as the US force even in a British phase, while the ring below
        // carries the bit of the force to move.
        bool supplies = traceSupplyFrom(model, city.hexX, city.hexY, side == sideAllied ? forceUS : forceAxis, cost);
        if (!supplies && byMarker) {
            // An air-dropped marker keeps the city going while it lasts.
            supplies = true;
            // The marker ages only when the trace fails. The first time it drops to its second
            // stage and the city supplies; the next time it is removed and the city no longer
            // supplies.
            if (hex.hasFlag(cellResupplyPhase1)) {
                hex.setFlag(cellResupplyPhase1, false);
                hex.setFlag(cellResupplyPhase2, true);
            } else {
                hex.setFlag(cellResupplyPhase2, false);
                supplies = false;
                // The marker is used up, but its ring is still marked below.
                markSupplyRing(model, city.hexX, city.hexY);
                continue;
            }
        }
        if (!supplies) continue;
        city.setFlag(citySupplies, true);
        // A count of exactly 5 lets a city supply but marks no ring without a marker; from 6 it
        // marks one.
        if (city.turnsHeld > 5 || byMarker) markSupplyRing(model, city.hexX, city.hexY);
    }
}

// Supply units are traced, and moved if need be, in a first pass; ranges are marked in a second,
// when each unit has its hex for the phase.
void supplyUnitsPhase(GameModel& model) {
    const int force = model.state.forceToMove;
    for (int i = 0; i < unitCount; ++i) {
        unitRecord& u = model.unit(i);
        if (u.unitClass != classSupply || static_cast<int>(u.force()) != force || !onMapUnit(u)) continue;
        for (int attempt = 0; attempt < 5; ++attempt) {
            if (supplyTrace(model, i) != 0) {
                u.setFlag(unitFullSupply | unitInSupply, true);
                break;
            }
            // A unit that stored a cost of 12 earlier gets 100 at its first failure and stays
            // where it is. If it fails again next phase the cost is already 100, so it is moved to
            // a city and traced from there. A success overwrites the 100 and starts the count
            // afresh.
            if (u.supplyPathCost != supplyTraceFailed) {
                u.supplyPathCost = supplyTraceFailed;
                break;
            }
            if (!placeSupplyUnitAtCity(model, i)) break;
        }
    }
    for (int i = 0; i < unitCount; ++i) {
        const unitRecord& u = model.unit(i);
        if (u.unitClass != classSupply || static_cast<int>(u.force()) != force || !onMapUnit(u)) continue;
        if (!u.hasFlag(unitFullSupply)) continue;
        floodFromSupplyUnit(model, i, u.artilleryRange);
        markSupplyRange(model, u.artilleryRange, force);
    }
    markEntryPointRanges(model);
    rebuildZones(model, false);
    rebuildMoveTablesVisible(model);
}

// Runs once all ranges are marked. On the fortified line an Axis unit is fully supplied without a
// range or cut-off test; elsewhere a unit needs the supply bit on its hex and must not be cut off.
void unitSupply(GameModel& model) {
    const int force = model.state.forceToMove;
    const uint32_t bit = supplyBitOf(force);
    for (int i = 0; i < unitCount; ++i) {
        unitRecord& u = model.unit(i);
        if (static_cast<int>(u.force()) != force || !onMapUnit(u)) continue;
        const int cls = u.unitClass;
        const bool digsIn = (cls >= classMechanised && cls <= classAntiTank) || (cls >= classEngineer && cls <= classLuftwaffe);
        // Tested before the entrenching flag is set again below, so only a flag still standing
        // from before this phase completes the entrenchment. In the other order these classes
        // would be entrenched at once.
        if (digsIn && u.hasFlag(unitEntrenching)) u.setFlag(unitEntrenched, true);
        if (u.hasFlag(unitTruckSupplied)) {
            u.setFlag(unitTruckSupplied, false);
            u.moveClass = 4;
        }
        u.setFlag(unitEntrenching | unitUnused, true);
        u.setFlag(unitFullDefence | unitMoved, false);
        if (u.hasFlag(unitDefended)) u.setFlag(unitReady, false);
        mapCell& hex = model.cell(u.hexX, u.hexY);
        if (force == forceAxis && hex.fortifiedLine()) {
            u.setFlag(unitFullDefence | unitReady | unitFullSupply | unitInSupply, true);
            continue;
        }
        if (!hex.hasFlag(bit)) continue;
        if (unitIsCutOff(model, i) != 0) {
            // Later units in the same hex now stop at the range test above, and a unit moving in
            // finds no range there.
            hex.setFlag(bit, false);
        } else {
            u.setFlag(unitFullDefence | unitReady | unitInSupply, true);
        }
    }
}

// Judges the unit by the hex passed in, not by its stored position. A unit already in supply gains
// nothing from a range hex, but the fortified line can still raise an Axis unit to full supply.
// Readiness and full defence return only while unitUnused is set.
bool resupplyUnitAt(GameModel& model, int unit, int x, int y) {
    if (!validUnitSlot(unit) || !onGrid(x, y)) return false;
    unitRecord& u = model.unit(unit);
    if (u.hasFlag(unitFullSupply)) return false;
    const uint16_t before = u.flags;
    const bool fresh = u.hasFlag(unitUnused);
    const mapCell& hex = model.cell(x, y);
    if (u.force() == forceAxis && hex.fortifiedLine()) {
        u.setFlag(unitFullSupply | unitInSupply, true);
        if (fresh) u.setFlag(unitReady | unitFullDefence, true);
        refitUnit(model, unit, true);
    } else if (hex.hasFlag(supplyBitOf(static_cast<int>(u.force()))) && !u.hasFlag(unitInSupply)) {
        u.setFlag(unitInSupply, true);
        if (fresh) u.setFlag(unitReady | unitFullDefence, true);
        refitUnit(model, unit, false);
    }
    return u.flags != before;
}

// Shades the whole map, then lifts the shade where supply reaches, using the same floods as the
// phase start. Hexes owned by nobody are lifted too, whereas markSupplyRange demands the mover's
// own. The floods overwrite the distances that distanceAt returns.
void toggleSupplyShading(GameModel& model) {
    sequenceState& seq = model.rules.sequence;
    if (seq.supplyShading) {
        clearSupplyShading(model);
        return;
    }
    seq.supplyShading = true;
    for (mapCell& c : model.map) c.setFlag(cellShaded, true);
    const int force = model.state.forceToMove;
    const unsigned enemy = static_cast<unsigned>(model.sideNotToMove());
    auto unshadeRange = [&](int range) {
        for (int x = 0; x < mapColumns; ++x) {
            for (int y = 0; y < mapRows; ++y) {
                const int d = distanceAt(model, x, y);
                if (d != 0 && d - floodStartValue <= range && model.cell(x, y).owner() != enemy) {
                    model.cell(x, y).setFlag(cellShaded, false);
                }
            }
        }
    };
    for (int i = 0; i < unitCount; ++i) {
        const unitRecord& u = model.unit(i);
        if (u.unitClass != classSupply || static_cast<int>(u.force()) != force || !onMapUnit(u) || !u.hasFlag(unitFullSupply)) continue;
        floodFromSupplyUnit(model, i, u.artilleryRange);
        unshadeRange(u.artilleryRange);
    }
    for (const entryPoint& e : model.entryPoints) {
        if (e.force == 0 || e.force != force || !onGrid(e.entryX, e.entryY)) continue;
        floodFromHex(model, e.entryX, e.entryY, entryPointSupplyRange, 1);
        unshadeRange(entryPointSupplyRange);
    }
    for (const cityRecord& city : model.cities) {
        if (!city.used() || !city.hasFlag(citySupplies) || !onGrid(city.hexX, city.hexY)) continue;
        model.cell(city.hexX, city.hexY).setFlag(cellShaded, false);
        for (int d = 0; d < 6; ++d) {
            const HexXY n = neighbourOf(city.hexX, city.hexY, d);
            if (!isOnMap(model, n.x, n.y) || model.cell(n.x, n.y).owner() == enemy) continue;
            model.cell(n.x, n.y).setFlag(cellShaded, false);
            for (int e = 0; e < 6; ++e) {
                const HexXY m = neighbourOf(n.x, n.y, e);
                if (isOnMap(model, m.x, m.y) && model.cell(m.x, m.y).owner() != enemy) model.cell(m.x, m.y).setFlag(cellShaded, false);
            }
        }
    }
    if (force == forceAxis) {
        for (mapCell& c : model.map) {
            if (c.fortifiedLine() && c.owner() != enemy) c.setFlag(cellShaded, false);
        }
    }
}

// Does nothing while the overlay is off, so the end of a turn can call it without checking.
void clearSupplyShading(GameModel& model) {
    if (!model.rules.sequence.supplyShading) return;
    model.rules.sequence.supplyShading = false;
    for (mapCell& c : model.map) c.setFlag(cellShaded, false);
}

} // namespace tavik
