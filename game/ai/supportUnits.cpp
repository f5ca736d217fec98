// Support: resupply, replacement and truck allotments, artillery and supply units, engineers
// and bridge repair, and the air-interdiction and Greif markers.
#include <cstring>
#include <type_traits>
#include <utility>

#include "game/ai/computerOpponent.h"
#include "game/ai/hexFields.h"
#include "game/model/messages/GameDispatcher.h"
#include "game/model/rules/bridges.h"
#include "game/ai/computerMoves.h"
#include "game/model/records/hexGeometry.h"
#include "game/model/rules/moveOrders.h"
#include "game/model/rules/movement.h"
#include "game/model/rules/specialPhase.h"
#include "game/model/rules/supply.h"
#include "game/model/records/unitLookup.h"
#include "game/model/records/deterministic.h"

namespace tavik {

namespace {

bool isArtillery(const unitRecord& u) { return u.unitClass == classArtillery || u.unitClass == classRocket; }
// A range test: it depends on the order of the class constants from classArtillery to classSupply.
bool isSupportClass(const unitRecord& u) { return u.unitClass >= classArtillery && u.unitClass <= classSupply; }

// The fortified line supplies the Axis force only; every other force needs its own supply bit on
// the hex.
bool inForceSupply(const mapCell& c, int force) {
    return (c.flags & supplyBitOf(force)) != 0 || (force == forceAxis && c.fortifiedLine());
}


// The unit (1 and up) with the highest score among those scoreOf admits (it returns false for
// the rest), 0 for none; an equal score takes the later unit when the coin says so. Without
// firstFree the first candidate must beat a score of 0 as well.
template <typename ScoreOf, typename Coin>
int pickBestUnit(ScoreOf scoreOf, bool firstFree, Coin coin) {
    // The coin is thrown only on an equal score, so the dice sequence depends on the ties met.
    // Without firstFree a first candidate scoring exactly 0 ties with the starting value and gets
    // in by the coin alone.
    int best = 0;
    int bestScore = 0;
    for (int i = 1; i < unitCount; ++i) {
        int score = 0;
        if (!scoreOf(i, score)) continue;
        if ((firstFree && best == 0) || score > bestScore || (score == bestScore && coin())) {
            best = i;
            bestScore = score;
        }
    }
    return best;
}

// Attack at the step a replacement would bring; a unit at its highest step gains nothing.
int attackAtNextStep(const unitRecord& u) {
    // Returning the present attack makes the gain 0 in the caller's subtraction. The limit of 3
    // also keeps the index within the steps read here, whatever highestStep says.
    const int next = u.step + 1;
    if (next > u.highestStep || next >= 3) return u.attackAtStep();
    return u.attack[next];
}

} // namespace

// ---- resupply -------------------------------------------------------------------------------

bool ComputerOpponent::nearestSupplyHex(int& x, int& y, int force, bool wide) const {
    const GameModel& m = model();
    const SearchBox b = searchBox(x, y, wide);
    int bestDistance = farAway;
    int bestX = -1;
    int bestY = -1;
    for (int cx = b.minX; cx <= b.maxX; ++cx) {
        for (int cy = b.minY; cy <= b.maxY; ++cy) {
            if (!isOnMap(m, cx, cy)) continue;
            const mapCell& c = m.cell(cx, cy);
            // A distance of 0 means the flood did not get there, so the caller must flood from
            // this unit first.
            if (c.owner() == sideNone || distanceAt(m, cx, cy) == 0 || !inForceSupply(c, force)) continue;
            if (unitsAt(cx, cy) >= maxStack || !holdsNoOtherForce(cx, cy)) continue;
            const int d = hexDistance(x, y, cx, cy);
            if (d < bestDistance) {
                bestDistance = d;
                bestX = cx;
                bestY = cy;
            }
        }
    }
    if (bestX < 0) return false;
    x = bestX;
    y = bestY;
    return true;
}

// True means that a supply hex was found, not that the unit got there: a failed move only leaves
// the counter alone. With test set, nothing is selected or moved, but the flood is still
// overwritten.
bool ComputerOpponent::resupplyUnit(int unit, bool wide, bool test) {
    GameModel& m = model();
    const unitRecord& u = m.unit(unit);
    refreshOccupancy();
    floodFromUnit(m, unit, wide ? 400 : 40, wide);
    int x = u.hexX;
    int y = u.hexY;
    if (!nearestSupplyHex(x, y, static_cast<int>(u.force()), wide)) return false;
    if (test) return true;
    // The move supplies the unit where it enters its force's supply; nothing is granted on a
    // hex it may not reach.
    host_.moves->selectStackOfUnit(unit);
    if (moveStackTo(unit, x, y)) ++stats_.resupplyMoves;
    return true;
}

bool ComputerOpponent::resupplyGroup(int group) {
    GameModel& m = model();
    bool any = false;
    for (int i = 1; i < unitCount && mayGoOn(); ++i) {
        if (!ownUnit(i)) continue;
        const unitRecord& u = m.unit(i);
        if (u.aiGroup != group || u.hasFlag(unitInSupply) || u.operationPoints() < 2) continue;
        // A ready unit with supply inside the near search stays where it is. A ready unit without
        // it, and every unit that is not ready, goes on to the real attempts.
        if (u.hasFlag(unitReady) && resupplyUnit(i, false, true)) continue;
        // The near search goes first and the whole playing area is the fallback. Only a near
        // success makes the group's answer true; a unit sent off by the wide search does not.
        if (resupplyUnit(i, false, false)) any = true;
        else resupplyUnit(i, true, false);
    }
    return any;
}

// ---- allotments -----------------------------------------------------------------------------

void ComputerOpponent::allotReplacements(int kind) {
    GameModel& m = model();
    const int force = m.state.forceToMove;
    // The force indexes the replacement pools below, so a value outside the range must leave here.
    if (force < forceUS || force > forceAxis) return;
    rebuildEnemyDistances();
    // The count is a local copy lowered once per round, which bounds the loop whatever the posted
    // action does to the model.
    int count = kind == actionArmourReplacement ? m.state.armourReplacements[force] : m.state.infantryReplacements[force];
    const auto coin = [this] { return roll(2) != 1; };
    while (count > 0 && mayGoOn()) {
        const int best = pickBestUnit(
            [&](int i, int& score) {
                if (canReceiveAllotment(m, i, kind) == 0) return false;
                const unitRecord& u = m.unit(i);
                const int e = nearestEnemyOnMap(u.hexX, u.hexY);
                // Missing steps weigh most, then the attack gained, then distance from the enemy
                // up to 5. A unit 8 hexes away at step 0 of 2 whose attack would rise from 3 to 5
                // gets 5 + 20 + 4 = 29.
                score = (e < 5 ? e : 5) + 10 * (u.highestStep - u.step) + 2 * (attackAtNextStep(u) - u.attackAtStep());
                return true;
            },
            false, coin);
        if (best == 0) break;
        --count;
        const unitRecord& u = m.unit(best);
        // A refused action ends the allotment. Going on could choose the same unit again for
        // nothing.
        if (!postPhaseAction(gmUnitAction, best, u.hexX, u.hexY, kind, 0)) break;
        ++stats_.replacements;
        callHook(host_.screen.redrawMap);
    }
}

// Gives supply actions to units well away from the enemy. Group 0 stands for all groups of the
// force; any other value limits the choice to that group and lets units somewhat nearer to the
// enemy qualify.
void ComputerOpponent::allotSupplyActions(int group) {
    GameModel& m = model();
    const int force = m.state.forceToMove;
    if (force < forceUS || force > forceAxis) return;
    rebuildEnemyDistances();
    int count = m.state.supplyActions[force];
    const auto coin = [this] { return roll(2) != 1; };
    while (count > 0 && mayGoOn()) {
        const int best = pickBestUnit(
            [&](int i, int& score) {
                if (canReceiveAllotment(m, i, actionSupply) == 0) return false;
                const unitRecord& u = m.unit(i);
                if (group != 0 && u.aiGroup != group) return false;
                const int e = nearestEnemyOnMap(u.hexX, u.hexY);
                // The group number is checked before it is used for a lookup. A unit outside the
                // range gets farAway.
                const int g = u.aiGroup < aiGroupCount ? nearestEnemyAimedAt(u.hexX, u.hexY, u.aiGroup, true) : farAway;
                if (e < 5 || g > 200) return false;
                const int limit = u.arrived() ? 6 : 8;
                // For one group an arrived unit needs a distance of at least 5 and another at
                // least 7; for the whole force the figures are 7 and 9.
                if (group != 0 ? g <= limit - 2 : g <= limit) return false;
                // Farther units come first. An arrived unit at step 2 with a distance of 9 gets 9
                // + 8 + 8 = 25.
                score = g + 4 * u.step + (u.arrived() ? 8 : 0);
                return true;
            },
            true, coin);
        if (best == 0) break;
        --count;
        const unitRecord& u = m.unit(best);
        if (!postPhaseAction(gmUnitAction, best, u.hexX, u.hexY, actionSupply, 0)) break;
        ++stats_.supplyActions;
        callHook(host_.screen.redrawMap);
    }
}

// ---- artillery and supply units -------------------------------------------------------------

bool ComputerOpponent::scoreArtilleryHexes(int unit, int& x, int& y, bool wholeMap) {
    const GameModel& m = model();
    const unitRecord& u = m.unit(unit);
    const int force = m.state.forceToMove;
    const int x0 = u.hexX;
    const int y0 = u.hexY;
    const SearchBox b = searchBox(x, y, wholeMap);
    int bestScore = 0;
    int bestUnits = 0;
    int bestX = -1;
    int bestY = -1;
    for (int cx = b.minX; cx <= b.maxX; ++cx) {
        for (int cy = b.minY; cy <= b.maxY; ++cy) {
            if (!isOnMap(m, cx, cy)) continue;
            const mapCell& c = m.cell(cx, cy);
            if (c.owner() == sideNone || distanceAt(m, cx, cy) == 0 || !holdsNoOtherForce(cx, cy)) continue;
            const int e = nearestEnemyOnMap(cx, cy);
            if (e < 2 || cityGroup(nearestGroupCity(cx, cy)) != u.aiGroup) continue;
            const bool ownHex = cx == x0 && cy == y0;
            // The unit itself is not counted on its own hex, so a full stack it belongs to does
            // not rule out staying.
            const int others = unitsAt(cx, cy) - (ownHex ? 1 : 0);
            if (others >= maxStack) continue;
            // The base lets the deductions for distance leave a positive total. An empty, supplied
            // hex on a class 1 road beside a group unit, 3 from the enemy and 4 from the start,
            // gets 600 + 10 + 5 + 100 + 4 - 15 - 4 = 700.
            int score = 600;
            if (others == 0) score += 10;
            for (int d = 0; d < 6; ++d) {
                const HexXY n = neighbourOf(cx, cy, d);
                if (onGrid(n.x, n.y) && groupOn_[GameModel::cellIndex(n.x, n.y)] != 0) {
                    score += 5;
                    // One group neighbour is enough; more of them add nothing.
                    break;
                }
            }
            if (inForceSupply(c, force)) score += 100;
            if (c.roadLinks() != 0) score += 2 * (c.roadClass() == 1 ? 2 : (c.roadClass() >= 2 ? 3 : 0));
            score -= 5 * e;
            score -= hexDistance(x0, y0, cx, cy);
            if (bestX < 0 || score > bestScore || (score == bestScore && others < bestUnits)) {
                bestScore = score;
                bestUnits = others;
                bestX = cx;
                bestY = cy;
            }
        }
    }
    if (bestX < 0 || bestScore <= 0) return false;
    x = bestX;
    y = bestY;
    return true;
}

// Rates how much a combat unit deserves support. It compares with currentAiGroup_, so the phase
// must set that first. Each successful call rolls anew, so two calls for the same unit can differ.
// An enemy at 4 hexes, an attack of 6 and a roll of 2 give 2 + 5 + 6 = 13. False leaves value
// alone.
bool ComputerOpponent::supportValue(int unit, int& value) {
    const GameModel& m = model();
    if (unit <= 0 || !validUnitSlot(unit) || !ownUnit(unit)) return false;
    const unitRecord& u = m.unit(unit);
    if (u.aiGroup != currentAiGroup_ || isSupportClass(u)) return false;
    const int d = nearestEnemyAimedAt(u.hexX, u.hexY, currentAiGroup_, true);
    value = roll(3) + (d <= 3 ? 10 : (d <= 5 ? 5 : 0)) + u.attackAtStep();
    return true;
}

// Works in two stages: first it picks the unit to support, by script or by supportValue, then the
// hex of a group unit close to it that has room. Needs the flood of the moving unit, because
// reached hexes are preferred. Engineers skip the script.
bool ComputerOpponent::pickSupportTarget(int group, int& x, int& y, int unit, bool engineer) {
    GameModel& m = model();
    int target = 0;
    if (!engineer) {
        const int id = m.unit(unit).id;
        for (const scriptElement& e : m.block.script) {
            // Script elements of type 22 apply when they name this unit's id. An id of 0 never
            // matches, so an empty field cannot claim a unit.
            if (e.type != 22 || e.force != m.state.forceToMove || e.e(2) != id || id == 0) continue;
            for (int k = 6; k <= 9 && target == 0; ++k) {
                const int v = e.e(k);
                int value = 0;
                // Values from 1 to 1000 name a single unit and those from 1001 to 2000 a division,
                // of which the highest-rated member is taken. The first entry that yields a usable
                // unit ends the search.
                if (v > 0 && v <= 1000) {
                    const int slot = unitSlotOfId(m, v);
                    if (slot > 0 && supportValue(slot, value)) target = slot;
                } else if (v > 1000 && v <= 2000) {
                    int bestValue = 0;
                    for (const divisionRecord& d : m.block.divisions) {
                        if (d.key != v) continue;
                        for (int16_t member : d.members) {
                            const int slot = member == 0 ? 0 : unitSlotOfId(m, member);
                            if (slot > 0 && supportValue(slot, value) && (target == 0 || value > bestValue)) {
                                target = slot;
                                bestValue = value;
                            }
                        }
                        break;
                    }
                }
            }
            if (target != 0) break;
        }
    }
    auto candidate = [&](int i) {
        if (!ownUnit(i)) return false;
        const unitRecord& u = m.unit(i);
        return u.aiGroup == group && !isSupportClass(u) && !(engineer && u.unitClass == classEngineer);
    };
    // Without a script target the highest-rated candidate of the group is taken, the lower slot on
    // a tie.
    if (target == 0) {
        int bestValue = 0;
        for (int i = 1; i < unitCount; ++i) {
            int value = 0;
            if (!candidate(i) || !supportValue(i, value)) continue;
            if (target == 0 || value > bestValue) {
                target = i;
                bestValue = value;
            }
        }
    }
    if (target == 0) return false;
    const unitRecord& t = m.unit(target);
    int best = 0;
    int bestValue = 0;
    for (int i = 1; i < unitCount; ++i) {
        if (!candidate(i)) continue;
        const unitRecord& u = m.unit(i);
        if (unitsAt(u.hexX, u.hexY) >= maxStack) continue;
        const bool road = m.cell(u.hexX, u.hexY).roadLinks() != 0;
        // A road is worth 4 hexes of distance, except to engineers, and a hex the flood reached is
        // worth 100. A reached road hex 2 from the target gets 98 + 100 = 198 and beats the
        // target's own reached hex without a road, 96 + 100 = 196.
        int value = (road && !engineer ? 100 : 96) - hexDistance(u.hexX, u.hexY, t.hexX, t.hexY);
        if (distanceAt(m, u.hexX, u.hexY) != 0) value += 100;
        if (best == 0 || value > bestValue) {
            best = i;
            bestValue = value;
        }
    }
    if (best != 0) {
        x = m.unit(best).hexX;
        y = m.unit(best).hexY;
        return true;
    }
    // With every candidate's stack full, an engineer still heads for the target's hex, while a
    // supply unit stays.
    if (!engineer) return false;
    x = t.hexX;
    y = t.hexY;
    return true;
}

// Artillery looks for a firing position with scoreArtilleryHexes, supply units for a unit to join
// with pickSupportTarget. The enemy and city fields are built once for the phase, but occupancy is
// refreshed for each unit, since the moves before it change the stacks.
void ComputerOpponent::moveArtilleryAndSupply(int group) {
    GameModel& m = model();
    currentAiGroup_ = static_cast<int16_t>(group);
    rebuildEnemyDistances();
    rebuildCityField();
    for (int i = 1; i < unitCount && mayGoOn(); ++i) {
        if (!ownUnit(i)) continue;
        const unitRecord& u = m.unit(i);
        if (u.aiGroup != group || u.operationPoints() < 5) continue;
        int x = u.hexX;
        int y = u.hexY;
        refreshOccupancy();
        if (isArtillery(u)) {
            rebuildGroupField(group);
            host_.moves->selectStackOfUnit(i);
            floodFromUnit(m, i, 30, false);
            // An answer equal to the own hex counts as not found, so a unit already in the best
            // near position is still tried against the whole playing area with the longer flood.
            bool found = scoreArtilleryHexes(i, x, y, false) && !(x == u.hexX && y == u.hexY);
            if (!found) {
                x = u.hexX;
                y = u.hexY;
                floodFromUnit(m, i, 100, false);
                found = scoreArtilleryHexes(i, x, y, true) && !(x == u.hexX && y == u.hexY);
            }
            if (!found) host_.moves->clearSelection(false);
            else if (moveStackTo(i, x, y)) ++stats_.artilleryMoves;
        } else if (u.unitClass == classSupply) {
            host_.moves->selectStackOfUnit(i);
            // The flood must come just before the choice, which reads it to prefer hexes within
            // this unit's present points.
            floodFromUnit(m, i, u.operationPoints(), false);
            if (!pickSupportTarget(group, x, y, i, false) || (x == u.hexX && y == u.hexY)) host_.moves->clearSelection(false);
            else if (moveStackTo(i, x, y)) ++stats_.supplyUnitMoves;
        }
    }
}

// ---- engineers and bridges ------------------------------------------------------------------

void ComputerOpponent::moveEngineersToPoints(int group) {
    GameModel& m = model();
    currentAiGroup_ = static_cast<int16_t>(group);
    for (int i = 1; i < unitCount && mayGoOn(); ++i) {
        if (!ownUnit(i)) continue;
        const unitRecord& u = m.unit(i);
        if (u.aiGroup != group || u.unitClass != classEngineer || u.operationPoints() < 3) continue;
        host_.moves->selectStackOfUnit(i);
        refreshOccupancy();
        floodFromUnit(m, i, u.operationPoints(), false);
        int x = u.hexX;
        int y = u.hexY;
        if (!pickSupportTarget(group, x, y, i, true) || (x == u.hexX && y == u.hexY)) host_.moves->clearSelection(false);
        else if (moveStackTo(i, x, y)) ++stats_.engineerMoves;
    }
}

// Offers blown bridges to ready engineers whose attack at their step is 0. The flood has to be
// made here: repairBridgeAt collects crossings only from hexes it reached.
void ComputerOpponent::fixBridges(int group) {
    GameModel& m = model();
    currentAiGroup_ = static_cast<int16_t>(group);
    rebuildCityField();
    for (int i = 1; i < unitCount && mayGoOn(); ++i) {
        if (!ownUnit(i)) continue;
        const unitRecord& u = m.unit(i);
        if (u.aiGroup != group || u.unitClass != classEngineer || !u.hasFlag(unitReady) || u.attackAtStep() != 0) continue;
        host_.moves->selectStackOfUnit(i);
        floodFromUnit(m, i, u.operationPoints(), false);
        if (!repairBridgeAt(group, i, u.hexX, u.hexY)) host_.moves->clearSelection(false);
    }
}

// Collects up to 64 blown crossings around the engineer, then tries them in scan order until one
// is taken up. A crossing with both ends reached is listed twice, once from each side.
bool ComputerOpponent::repairBridgeAt(int group, int unit, int x, int y) {
    GameModel& m = model();
    const SearchBox b = searchBox(x, y, false);
    // The flood is overwritten by the moves below: take the reached hexes first.
    struct Crossing {
        int16_t x1, y1, x2, y2;
    };
    Crossing found[64];
    int n = 0;
    for (int cx = b.minX; cx <= b.maxX && n < 64; ++cx) {
        for (int cy = b.minY; cy <= b.maxY && n < 64; ++cy) {
            if (!isOnMap(m, cx, cy)) continue;
            const mapCell& c = m.cell(cx, cy);
            if (c.owner() == sideNone || distanceAt(m, cx, cy) == 0 || !c.hasFlag(cellBlownBridgeEnd)) continue;
            // On the first turn only crossings nearest to a city of this group are considered;
            // later any reached one will do.
            if (m.state.turn < 2 && cityGroup(nearestGroupCity(cx, cy)) != group) continue;
            for (int d = 5; d >= 0 && n < 64; --d) {
                const HexXY nb = neighbourOf(cx, cy, d);
                if (!isOnMap(m, nb.x, nb.y)) continue;
                const mapCell& o = m.cell(nb.x, nb.y);
                // Both hexes must carry the blown-bridge mark, and the hexside between them must
                // be a blown one. The comparison depends on the order of the hexside constants.
                if (o.owner() == sideNone || !o.hasFlag(cellBlownBridgeEnd) || c.hexsideFeature(d) < hexsideRiverBlown) continue;
                found[n++] = Crossing{static_cast<int16_t>(cx), static_cast<int16_t>(cy), nb.x, nb.y};
            }
        }
    }
    // Reachability of both ends, as the flood saw them.
    bool reached[64][2];
    for (int k = 0; k < n; ++k) {
        reached[k][0] = distanceAt(m, found[k].x1, found[k].y1) != 0;
        reached[k][1] = distanceAt(m, found[k].x2, found[k].y2) != 0;
    }
    for (int k = 0; k < n && mayGoOn(); ++k) {
        const Crossing& c = found[k];
        // True ends the search, so an engineer takes on at most one crossing per call. False means
        // that neither end was usable, and nothing was moved or selected.
        if (orderBridgeRepair(unit, c.x1, c.y1, c.x2, c.y2, false, reached[k][0], reached[k][1])) return true;
        if (orderBridgeRepair(unit, c.x1, c.y1, c.x2, c.y2, true, reached[k][0], reached[k][1])) return true;
    }
    return false;
}

// Takes reachability from the flood as it stands now, so it is right only while the last flood
// came from this engineer.
bool ComputerOpponent::orderBridgeRepair(int unit, int x1, int y1, int x2, int y2, bool secondTry) {
    const GameModel& m = model();
    return orderBridgeRepair(unit, x1, y1, x2, y2, secondTry, distanceAt(m, x1, y1) != 0, distanceAt(m, x2, y2) != 0);
}

// Sends the engineer to a usable end of the crossing and orders the bridge when it stands there.
// True means the engineer was assigned, even if its move fell short or no bridge was ordered.
bool ComputerOpponent::orderBridgeRepair(int unit, int x1, int y1, int x2, int y2, bool secondTry, bool reached1, bool reached2) {
    GameModel& m = model();
    const int side = m.sideToMove();
    // A side is usable when the engineer's flood reached it and no enemy stands on it or next
    // to it; when only the far side is usable, the two swap.
    const bool usable1 = reached1 && enemyAdjacent(m, x1, y1, side) == 0;
    const bool usable2 = reached2 && enemyAdjacent(m, x2, y2, side) == 0;
    // After the swap the first hex is the near side, where the engineer stands to build, and the
    // second is the far one the order names.
    if (!usable1 && usable2) {
        std::swap(x1, x2);
        std::swap(y1, y2);
    } else if (!usable1) {
        return false;
    }
    unitRecord& u = m.unit(unit);
    u.setFlag(unitVisited, true);
    host_.moves->selectStackOfUnit(unit);
    const bool stoodThere = u.hexX == x1 && u.hexY == y1;
    bool roomAvailable = false;
    if (!stoodThere) {
        // On the first try room is made on a full near side; on either try the engineer moves
        // there, and only the first try may order the bridge after the move.
        if (!secondTry) roomAvailable = makeRoomInStack(*host_.dispatcher, *host_.moves, unit, x1, y1, 1);
        // Selected again after making room, which works through the same moves object, and once
        // more after the move, because the order below needs an active selection.
        host_.moves->selectStackOfUnit(unit);
        if (moveStackTo(unit, x1, y1)) ++stats_.engineerMoves;
        host_.moves->selectStackOfUnit(unit);
    }
    // Only from the near bank itself: an engineer held up on its way orders nothing yet.
    const bool mayOrder = stoodThere || (!secondTry && roomAvailable);
    bool ordered = false;
    // The position is read again after the move. The time check, the live selection and
    // canBuildFrom must all agree before the order goes out.
    if (mayOrder && mayGoOn() && u.hexX == x1 && u.hexY == y1 && m.order.selectionActive != 0 &&
        canBuildFrom(m, x1, y1, m.order.moving, false) != 0) {
        ordered = orderBuildBridge(*host_.dispatcher, x2, y2, true);
        if (ordered) ++stats_.bridgeRepairs;
        callHook(host_.screen.redrawMap);
    }
    host_.moves->clearSelection(false);
    return true;
}

// ---- markers --------------------------------------------------------------------------------

int ComputerOpponent::pickGreifPoint() {
    GameModel& m = model();
    const unsigned enemy = static_cast<unsigned>(m.sideNotToMove());
    int best = 0;
    int bestScore = 0;
    // Point 0 counts as none: the answer 0 means no point. It is left out of the choice rather
    // than ending the placing when it would have scored best.
    for (int p = 1; p < greifPointCount; ++p) {
        const greifPoint& g = m.block.greifPoints[p];
        if (g.isFree()) continue;
        const int x = static_cast<int>(g.x());
        const int y = static_cast<int>(g.y());
        if (!isOnMap(m, x, y)) continue;
        const mapCell& c = m.cell(x, y);
        if (c.hasFlag(cellGreifMarker) || c.owner() != enemy) continue;
        int score = 0;
        for (int i = 1; i < unitCount; ++i) {
            const unitRecord& u = m.unit(i);
            if (u.side() != static_cast<int>(enemy)) continue;
            const bool arriving = arrivesNextPhase(u);
            if (!arriving && !onMapUnit(u)) continue;
            // Weight by strength: a unit at step 2 counts 6. On the map it takes 6 off within 3
            // hexes and adds 6 from 4 to 8, or 8 if it is a supply unit. One due to arrive adds 6
            // within 6 hexes, even right beside the point.
            const int v = 2 * (u.step + 1);
            const int d = hexDistance(x, y, u.hexX, u.hexY);
            if (arriving) {
                if (d <= 6) score += v;
            } else if (d <= 3) {
                score -= v;
            } else if (d <= 8) {
                score += v + (u.unitClass == classSupply ? 2 : 0);
            }
        }
        score += roll(20);
        // A point whose value equals the current turn gets at least 40 more, which will often
        // decide the choice.
        if (static_cast<int>(g.value()) == m.state.turn) score += roll(20) + 40;
        if (score > 0 && (best == 0 || score > bestScore)) {
            best = p;
            bestScore = score;
        }
    }
    return best;
}

// Every slot the model holds is offered, as many as the rules allow.
static_assert(std::extent_v<decltype(gameState::greifSlots)> == greifMarkerSlots);
static_assert(std::extent_v<decltype(gameState::airSlots)> == airMarkerSlots);

// Fills the available slots one by one and asks pick afresh for each, so markers placed earlier
// can affect the next choice. When pick finds nothing the loop ends, since later slots would fare
// no better; a refused action only passes on to the next slot.
void ComputerOpponent::placeMarkers(std::span<const int16_t> slots, int type, int kind, uint32_t& placed,
                                    const std::function<bool(int& x, int& y)>& pick) {
    for (int slot = 0; slot < static_cast<int>(slots.size()) && mayGoOn(); ++slot) {
        if (slots[slot] != slotAvailable) continue;
        int x = 0;
        int y = 0;
        if (!pick(x, y)) break;
        if (postPhaseAction(type, 0, x, y, kind, slot)) ++placed;
        callHook(host_.screen.redrawTurnStatus);
    }
}

void ComputerOpponent::placeGreifMarkers() {
    GameModel& m = model();
    placeMarkers(m.state.greifSlots, gmGreifMarker, actionGreifMarker, stats_.greifMarkers,
                 [this, &m](int& x, int& y) {
                     const int p = pickGreifPoint();
                     if (p == 0) return false;
                     const greifPoint& g = m.block.greifPoints[p];
                     x = static_cast<int>(g.x());
                     y = static_cast<int>(g.y());
                     return true;
                 });
}

// Picks an enemy-owned city for interdiction without dice; on a tie the lower city number stays.
// In a group set to attack, with three neighbouring class 2 road hexes, an enemy supply unit 5
// away and another enemy unit 2 away, it gets 100 + 12 + 4 - 2 = 114.
int ComputerOpponent::pickAirTarget() {
    GameModel& m = model();
    const unsigned enemy = static_cast<unsigned>(m.sideNotToMove());
    int best = 0;
    int bestScore = 0;
    for (int city = aiFirstObjective; city <= aiLastObjective; ++city) {
        const cityRecord& c = m.cities[city];
        if (!c.used() || !isOnMap(m, c.hexX, c.hexY)) continue;
        const mapCell& cell = m.cell(c.hexX, c.hexY);
        // A hex another force already marked is refused: skip it instead of wasting the slot.
        if (cell.hasFlag(cellAirMarker) || cell.owner() != enemy) continue;
        const int g = cityGroup(city);
        // A city without a group has a negative number, which must not index the postures. The
        // posture outweighs most of what roads and units add.
        int score = g < 0 ? 0 : (aiPosture_[g] == postureAttack ? 100 : (aiPosture_[g] == postureAttrition ? 50 : 0));
        for (int d = 0; d < 6; ++d) {
            const HexXY n = neighbourOf(c.hexX, c.hexY, d);
            if (!isOnMap(m, n.x, n.y)) continue;
            const mapCell& o = m.cell(n.x, n.y);
            if (o.owner() == sideNone || o.roadLinks() == 0) continue;
            score += o.roadClass() == 1 ? 2 : 4;
        }
        for (int i = 1; i < unitCount; ++i) {
            const unitRecord& u = m.unit(i);
            if (u.side() != static_cast<int>(enemy)) continue;
            const bool arriving = arrivesNextPhase(u);
            if (!arriving && !onMapUnit(u)) continue;
            const int d = hexDistance(c.hexX, c.hexY, u.hexX, u.hexY);
            if (arriving) {
                if (d <= 3) score += 2;
            } else if (d <= 3) {
                // Enemy units already within 3 hexes lower the score, while those 4 to 8 away or
                // about to arrive close by raise it.
                score -= 2;
            } else if (d <= 8) {
                score += u.unitClass == classSupply ? 4 : 2;
            }
        }
        if (score > 0 && (best == 0 || score > bestScore)) {
            best = city;
            bestScore = score;
        }
    }
    return best;
}

void ComputerOpponent::placeAirMarkers() {
    GameModel& m = model();
    placeMarkers(m.state.airSlots, gmAirMarker, actionAirMarker, stats_.airMarkers, [this, &m](int& x, int& y) {
        const int city = pickAirTarget();
        // City 0 means no target, and false makes placeMarkers stop.
        if (city == 0) return false;
        x = m.cities[city].hexX;
        y = m.cities[city].hexY;
        return true;
    });
}

} // namespace tavik
