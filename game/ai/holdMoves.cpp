// Holding moves: the front line of a group, units sent to the group's cities, and the best hex
// for every other unit to hold.
#include <cstring>

#include "game/ai/computerOpponent.h"
#include "game/ai/hexFields.h"
#include "game/model/messages/GameDispatcher.h"
#include "game/ai/computerMoves.h"
#include "game/model/records/hexGeometry.h"
#include "game/model/rules/moveOrders.h"
#include "game/model/rules/movement.h"
#include "game/model/rules/supply.h"
#include "game/model/records/deterministic.h"

namespace tavik {

namespace {

// Score of a hex by how many of its neighbours hold an enemy unit.
constexpr int adjacencyValue[7] = {0, 20, 15, 10, 5, 5, 5};

bool isArtillery(const unitRecord& u) { return u.unitClass == classArtillery || u.unitClass == classRocket; }

// Road worth of a hex, from 0 without links up to 3. Artillery gets one point more than other
// units on the same class, so class 1 gives it 2 and others 1, and classes 2 and 3 give it 3 and
// others 2. scoreHoldHexes doubles the result.
int roadValue(const mapCell& c, bool artillery) {
    if (c.roadLinks() == 0) return 0;
    const unsigned k = c.roadClass();
    if (k == 1) return artillery ? 2 : 1;
    if (k == 2 || k == 3) return artillery ? 3 : 2;
    return 0;
}

// A hex counts as supplied through its force's own supply bit. For the Axis force a fortified-line
// hex counts as well, even without the bit.
bool inForceSupply(const mapCell& c, int force) {
    return (c.flags & supplyBitOf(force)) != 0 || (force == forceAxis && c.fortifiedLine());
}

int clampColumn(int x) { return x < playMinX ? playMinX : (x > playMaxX ? playMaxX : x); }

} // namespace

// The front line must be marked before the unit loop, since both the choice of pass and
// scoreHoldHexes read cellFrontLine. City moves come next, and the units they leave unmarked go
// through two passes: first those standing off the line, then those on it, so gaps are offered to
// the free units before a unit already on the line is shifted.
void ComputerOpponent::holdMovePhase(int group, bool fallBack) {
    GameModel& m = model();
    currentAiGroup_ = static_cast<int16_t>(group);
    clearForceMoveFlags(m);
    refreshMaps();
    buildFrontLine(fallBack, group);
    moveCityUnits(group);
    // The marks moveCityUnits left stay: a unit it sent to a city makes no holding move.
    for (int pass = 0; pass < 2; ++pass) {
        for (int i = 1; i < unitCount && mayGoOn(); ++i) {
            if (!ownUnit(i)) continue;
            unitRecord& u = m.unit(i);
            if (u.aiGroup != group || u.hasFlag(unitVisited)) continue;
            if (u.unitClass != classEngineer && u.attackAtStep() == 0) continue;
            if (u.operationPoints() < 3) continue;
            const bool onFront = m.cell(u.hexX, u.hexY).hasFlag(cellFrontLine);
            if (onFront != (pass == 1)) continue;
            // Marked before the search and whatever its result. Without this a unit that moves
            // onto the line in the first pass would be picked up again in the second.
            u.setFlag(unitVisited, true);
            host_.moves->selectStackOfUnit(i);
            int x = u.hexX;
            int y = u.hexY;
            if (findHoldHex(i, x, y)) {
                if (moveStackTo(i, x, y)) ++stats_.holdMoves;
            } else {
                host_.moves->clearSelection(false);
            }
        }
    }
}

// Searches twice. The first flood is limited to the points the unit has now, and its answer is
// accepted only when it lies on the front line. Otherwise a flood of 100 over the whole playing
// area picks a hex to head for, which may be off the line. x and y change only on success.
bool ComputerOpponent::findHoldHex(int unit, int& x, int& y) {
    GameModel& m = model();
    const unitRecord& u = m.unit(unit);
    rebuildGroupField(u.aiGroup);
    refreshOccupancy();
    floodFromUnit(m, unit, u.operationPoints(), false);
    int hx = x;
    int hy = y;
    if (scoreHoldHexes(unit, hx, hy, false) && m.cell(hx, hy).hasFlag(cellFrontLine)) {
        x = hx;
        y = hy;
        return true;
    }
    floodFromUnit(m, unit, 100, false);
    // Back to the unit's own hex: scoreHoldHexes takes the incoming x and y as the place where the
    // unit stands, so a rejected hex from the first search must not be passed on.
    hx = x;
    hy = y;
    if (!scoreHoldHexes(unit, hx, hy, true)) return false;
    x = hx;
    y = hy;
    return true;
}

// Scores each hex the last flood reached and writes the best one to x and y. Needs a fresh flood
// from this unit and current occupancy. Example for a non-artillery unit less than 10 hexes from
// the enemy: an empty, supplied front hex of the group with one enemy neighbour, no road, low
// terrain class and no other bonus gets 100 + 9 + 10 + 10 + 20 + 200 + 200 = 549.
bool ComputerOpponent::scoreHoldHexes(int unit, int& x, int& y, bool wholeMap) {
    const GameModel& m = model();
    const unitRecord& u = m.unit(unit);
    const int force = m.state.forceToMove;
    const int group = u.aiGroup;
    const bool artillery = isArtillery(u);
    const int x0 = x;
    const int y0 = y;
    const int e0 = nearestEnemyOnMap(x0, y0);
    const SearchBox b = searchBox(x0, y0, wholeMap);
    int bestScore = 0;
    int bestUnits = 0;
    int bestX = -1;
    int bestY = -1;
    for (int cx = b.minX; cx <= b.maxX; ++cx) {
        for (int cy = b.minY; cy <= b.maxY; ++cy) {
            if (!isOnMap(m, cx, cy)) continue;
            const mapCell& c = m.cell(cx, cy);
            if (c.owner() == sideNone || distanceAt(m, cx, cy) == 0) continue;
            if (!holdsNoOtherForce(cx, cy)) continue;
            const bool ownHex = cx == x0 && cy == y0;
            const int present = unitsAt(cx, cy);
            // A full hex cannot take the unit; the move would stop short of it.
            if (!ownHex && present >= maxStack) continue;
            int units = present;
            if (ownHex) {
                int weakest = 0;
                for (int i = 1; i < unitCount; ++i) {
                    const unitRecord& o = m.unit(i);
                    if (o.hasFlag(unitOnMap) && o.hexX == cx && o.hexY == cy && o.step == 0) ++weakest;
                }
                units = present - 1 - weakest;
            }
            int score = inForceSupply(c, force) ? 100 : 0;
            const int e = nearestEnemyOnMap(cx, cy);
            // Artillery gains with distance from the enemy, but only up to 5 hexes, worth 10.
            // Another unit that starts 10 or more hexes away is drawn forward: a hex 12 from the
            // enemy gives 36, one 20 away gives 20. When it starts closer, the pull is weaker: a
            // hex 2 from the enemy gives 8.
            if (artillery) score += 2 * (e < 5 ? e : 5);
            else if (e0 >= 10) score += 2 * (30 - e > 0 ? 30 - e : 0);
            else if (e <= 10) score += 10 - e;
            score += 2 * roadValue(c, artillery);
            int enemyNeighbours = 0;
            int groupNeighbours = 0;
            int frontNeighbours = 0;
            for (int d = 0; d < 6; ++d) {
                const HexXY n = neighbourOf(cx, cy, d);
                if (!onGrid(n.x, n.y)) continue;
                const int k = GameModel::cellIndex(n.x, n.y);
                if (enemyOn_[k] != 0) ++enemyNeighbours;
                if (groupOn_[k] != 0 && !(n.x == x0 && n.y == y0 && present == 1)) ++groupNeighbours;
                // Unoccupied front hexes next to the candidate that belong to the same group. Each
                // is worth 50, which favours a hex from which a gap in the line is covered.
                if (isOnMap(m, n.x, n.y) && m.cell(n.x, n.y).hasFlag(cellFrontLine) && unitsAt(n.x, n.y) == 0 &&
                    cityGroup(nearestGroupCity(n.x, n.y)) == group) {
                    ++frontNeighbours;
                }
            }
            if (units == 0) {
                score += 10;
                if (enemyNeighbours > 0) score += 10;
            }
            // One enemy neighbour is worth most, 20, and more of them lower the bonus to 5.
            // Neighbours of the own group cost 5 each, which spreads the units out.
            score += adjacencyValue[enemyNeighbours];
            score -= 5 * groupNeighbours;
            score += 50 * frontNeighbours;
            if (units == 0 && c.terrainClass() >= 4) score += 100;
            if (c.hasFlag(cellFrontLine) && cityGroup(nearestGroupCity(cx, cy)) == group) {
                score += 200;
                // Large enough to outweigh nearly everything else, so an entrenched unit on its
                // group's line tends to stay where it is.
                if (ownHex && u.hasFlag(unitEntrenched)) score += 1000;
                if (units == 0) score += 200;
            }
            // The first candidate is taken even with a negative score, and the test after the
            // loops rejects it. Equal scores go to the hex with fewer units, then to the one
            // scanned first.
            if (bestX < 0 || score > bestScore || (score == bestScore && units < bestUnits)) {
                bestScore = score;
                bestUnits = units;
                bestX = cx;
                bestY = cy;
            }
        }
    }
    // The own hex as best answer also returns false: there is nothing to move. In findHoldHex this
    // leads to the wider search, and after that to a cleared selection.
    if (bestX < 0 || bestScore <= 0 || (bestX == x0 && bestY == y0)) return false;
    x = bestX;
    y = bestY;
    return true;
}

// Sends units that are not under threat to the group's cities. A unit with an enemy aimed at the
// group within 9 hexes is left out, as is one without operation points. Each remaining unit takes
// the city with the highest positive score, the lowest city number on a tie.
void ComputerOpponent::moveCityUnits(int group) {
    GameModel& m = model();
    const int enemy = m.sideNotToMove();
    const bool noThreat = nearestEnemyAimedAt(0, 0, group, true) == farAway;
    refreshOccupancy();
    std::memset(citySent_, 0, sizeof(citySent_));
    for (int i = 1; i < unitCount && mayGoOn(); ++i) {
        if (!ownUnit(i)) continue;
        unitRecord& u = m.unit(i);
        if (u.aiGroup != group || u.operationPoints() == 0) continue;
        if (nearestEnemyAimedAt(u.hexX, u.hexY, group, true) <= 9) continue;
        int best = 0;
        int bestScore = 0;
        for (int c = aiFirstObjective; c <= aiLastObjective; ++c) {
            const cityRecord& city = m.cities[c];
            if (cityGroup(c) != group || !city.used() || !isOnMap(m, city.hexX, city.hexY)) continue;
            if (static_cast<int>(m.cell(city.hexX, city.hexY).owner()) == enemy) continue;
            const int near = 10 - hexDistance(u.hexX, u.hexY, city.hexX, city.hexY);
            // With no enemy aimed at this group the threat is measured with -1 in place of the
            // group. A nearer threat gives a higher score: a city 4 hexes away with a threat at 12
            // and one unit already sent gets 6 - 12 + 100 - 5 = 89.
            const int threat = nearestEnemyAimedAt(city.hexX, city.hexY, noThreat ? -1 : group, true);
            const int score = (near > 0 ? near : 0) - threat + 100 - 5 * citySent_[c];
            if (score > bestScore) {
                bestScore = score;
                best = c;
            }
        }
        if (best == 0) continue;
        host_.moves->selectStackOfUnit(i);
        if (moveStackTo(i, m.cities[best].hexX, m.cities[best].hexY)) ++stats_.cityMoves;
        // Counted even when the move was not made. The 5 points off for each unit sent spread the
        // following units over the group's other cities.
        ++citySent_[best];
        // The mark is set only when no enemy is aimed at the group. Otherwise the flag is cleared,
        // and holdMovePhase may still find the unit a holding hex if it has points left.
        u.setFlag(unitVisited, noThreat);
    }
}

// Decodes a script value. From 100 up it is column * 100 + row, so 2317 is column 23, row 17;
// below that it is a city number. False leaves x and y as they were.
bool ComputerOpponent::pointOf(int value, int& x, int& y) const {
    const GameModel& m = model();
    if (value >= 100) {
        const int px = value / 100;
        const int py = value % 100;
        if (!isOnMap(m, px, py)) return false;
        x = px;
        y = py;
        return true;
    }
    if (value < aiFirstObjective) return false;
    const cityRecord& c = m.cities[value];
    if (!c.used() || !isOnMap(m, c.hexX, c.hexY)) return false;
    x = c.hexX;
    y = c.hexY;
    return true;
}

// Walks along the row, towards higher columns for the Axis and lower ones for the others, to the
// first supplied hex that has an owner other than the enemy. It tries the start hex and up to 20
// more. The row never changes, and x changes only on success.
bool ComputerOpponent::shiftToOwnSide(int& x, int& y) const {
    const GameModel& m = model();
    const int force = m.state.forceToMove;
    const unsigned enemy = static_cast<unsigned>(m.sideNotToMove());
    const int step = force == forceAxis ? 1 : -1;
    for (int k = 0; k <= 20; ++k) {
        const int cx = x + step * k;
        if (cx < playMinX || cx > playMaxX) break;
        if (!isOnMap(m, cx, y)) continue;
        const mapCell& c = m.cell(cx, y);
        if (c.owner() == sideNone || c.owner() == enemy || !inForceSupply(c, force)) continue;
        x = cx;
        return true;
    }
    return false;
}

// An enemy-owned hex without a unit still counts when its terrain class is 4 or more or it carries
// a defended mark. Reads enemyOn_, so occupancy must be current.
bool ComputerOpponent::nextToEnemy(int x, int y) const {
    const GameModel& m = model();
    const unsigned enemy = static_cast<unsigned>(m.sideNotToMove());
    for (int d = 0; d < 6; ++d) {
        const HexXY n = neighbourOf(x, y, d);
        if (!isOnMap(m, n.x, n.y)) continue;
        const mapCell& c = m.cell(n.x, n.y);
        if (enemyOn_[GameModel::cellIndex(n.x, n.y)] != 0) return true;
        if (c.owner() == enemy && (c.terrainClass() >= 4 || (c.flags & anyDefendedMark) != 0)) return true;
    }
    return false;
}

// Marks the front points that script elements of type 23 give this group, and returns how many it
// placed. An element applies within its turn range, both ends included, and only while its city
// condition holds, if it has one. A point on an enemy hex is moved to the own side or dropped.
int ComputerOpponent::scriptFrontLine(int group) {
    GameModel& m = model();
    const unsigned enemy = static_cast<unsigned>(m.sideNotToMove());
    int placed = 0;
    for (const scriptElement& e : m.block.script) {
        if (e.type != 23 || e.force != m.state.forceToMove) continue;
        if (m.state.turn < e.e(3) || m.state.turn > e.e(4) || e.e(6) != group) continue;
        if (e.e(2) != 0 && !cityOwnedBy(e.e(2), e.e(5))) continue;
        for (int k = 7; k <= 9; ++k) {
            int x = 0;
            int y = 0;
            if (e.e(k) == 0 || !pointOf(e.e(k), x, y)) continue;
            const unsigned owner = m.cell(x, y).owner();
            if (owner == sideNone) continue;
            if (owner == enemy && !shiftToOwnSide(x, y)) continue;
            frontColumn_[y] = static_cast<int16_t>(x);
            if (y < frontMinRow_) frontMinRow_ = static_cast<int16_t>(y);
            if (y > frontMaxRow_) frontMaxRow_ = static_cast<int16_t>(y);
            m.cell(x, y).setFlag(cellFrontLine, true);
            ++placed;
        }
    }
    return placed;
}

// Stores one front column per row, 0 meaning none, then joins the rows into a chain. Two or more
// script points replace the scan of the map. With a single one the scan still fills the other
// rows.
void ComputerOpponent::buildFrontLine(bool fallBack, int group) {
    GameModel& m = model();
    const bool allied = m.state.sideToMove == sideAllied;
    std::memset(frontColumn_, 0, sizeof(frontColumn_));
    // Only the front-line mark: the supply shading (bit 6) is this machine's display.
    for (mapCell& c : m.map) c.setFlag(cellFrontLine, false);
    // An empty range, minimum above maximum, so that no row counts as covered by the script until
    // a point widens it.
    frontMinRow_ = 62;
    frontMaxRow_ = 0;
    rebuildOwnDistances();
    rebuildEnemyDistances();
    if (scriptFrontLine(group) < 2) {
        const int shift = fallBack ? (allied ? -5 : 5) : 0;
        for (int k = 0; k < mapColumns; ++k) {
            // The scan runs from low columns for the Allied side and from high ones otherwise.
            // Since a filled row is skipped, the first fitting hex from that edge wins.
            const int x = allied ? k : mapColumns - 1 - k;
            for (int y = mapRows - 1; y >= 0; --y) {
                if (!isOnMap(m, x, y) || m.cell(x, y).owner() == sideNone) continue;
                if (frontColumn_[y] >= 1 || (y >= frontMinRow_ && y <= frontMaxRow_)) continue;
                int value = x;
                if (shift != 0) {
                    // Clamped to the map; where the shifted hex is nobody's the line stays put.
                    const int sx = clampColumn(x + shift);
                    if (isOnMap(m, sx, y) && m.cell(sx, y).owner() != sideNone) value = sx;
                }
                // The tests look at the scanned hex; only the stored column is shifted. An Allied
                // contact in column 30 is stored as 25 when falling back.
                if (nextToEnemy(x, y) && nearestOwnUnitOnMap(x, y) <= 6) {
                    frontColumn_[y] = static_cast<int16_t>(value);
                } else if (frontColumn_[y] == 0 && m.cell(x, y).terrainClass() >= 4 && nearestEnemyOnMap(x, y) <= 4 &&
                           nearestOwnUnitOnMap(x, y) <= 5) {
                    frontColumn_[y] = static_cast<int16_t>(value);
                }
            }
        }
    }
    for (int y = 0; y < mapRows; ++y) {
        if (frontColumn_[y] != 0) m.cell(frontColumn_[y], y).setFlag(cellFrontLine, true);
    }
    rebuildMoveTablesNoTraffic(m);
    // Takes each filled row with the next filled row above it, skipping empty ones. Where the two
    // hexes do not touch, the hexes of a planned path between them are marked too. Without a path
    // the gap stays open.
    for (int n = mapRows - 1; n >= 0; --n) {
        const int c = frontColumn_[n];
        if (c == 0) continue;
        int f = n - 1;
        while (f >= 0 && frontColumn_[f] == 0) --f;
        if (f < 0) break;
        const int d = frontColumn_[f];
        if (hexDistance(c, n, d, f) <= 1) continue;
        // A scratch order plans the joining path: no unit of the game is moved to plan it.
        moveOrder o{};
        o.hexX = static_cast<int16_t>(c);
        o.hexY = static_cast<int16_t>(n);
        o.destX = static_cast<int16_t>(d);
        o.destY = static_cast<int16_t>(f);
        o.moveClass = 4;
        o.stepLimit = noStepLimit;
        o.movementLeft = 32000;
        if (!planStackPath(m, o, false)) continue;
        int x = c;
        int y = n;
        for (int s = 0; s < o.pathLength && s < maxPathSteps; ++s) {
            // Path steps are 1 to 6 and directions 0 to 5, hence the minus one. Any other value
            // ends the path.
            if (o.path[s] < 1 || o.path[s] > 6) break;
            const HexXY next = neighbourOf(x, y, o.path[s] - 1);
            if (!onGrid(next.x, next.y)) break;
            x = next.x;
            y = next.y;
            m.cell(x, y).setFlag(cellFrontLine, true);
        }
    }
    // Reached however the loop ends, so the tables without traffic do not stay in use after the
    // line is built.
    rebuildMoveTablesVisible(m);
}

} // namespace tavik
