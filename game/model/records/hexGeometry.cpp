/*
 * Answers questions about the hex map: distances, neighbours, hexside features, and which cities,
 * units or owners lie near a hex. The grid functions are pure arithmetic on column parity and
 * build on neighbourOf, while the proximity searches scan the model's cities or units and measure
 * with hexDistance. Most results for "enemy" and "own" depend on whose move it is in the model, so
 * the same call can answer differently after the turn passes. Apart from setHexsideBridgeState,
 * the model is only read.
 */
#include "game/model/records/hexGeometry.h"

#include <cstdlib>

#include "game/model/records/deterministic.h"

namespace tavik {

int16_t hexDistance(int x1, int y1, int x2, int y2) {
    const int dx = std::abs(x2 - x1);
    const int dy = std::abs(y2 - y1);
    // Moving one column sideways also moves half a row; which half depends on the parity of
    // the start column and on whether the target lies above or below.
    const bool even = (x1 & 1) == 0;
    // m / 2 is the number of rows gained for nothing while crossing dx columns; only the rows left
    // over cost extra steps. From (4,4) to (7,8): dx 3, dy 4, even column and downward, so m is 4,
    // two rows are covered, two remain, and the distance is 5. From (4,4) to (5,3) m is 1, nothing
    // is covered, and the distance is 2.
    const int m = ((even && y2 >= y1) || (!even && y2 <= y1)) ? dx + 1 : dx;
    const int rest = dy - m / 2;
    return static_cast<int16_t>(dx + (rest > 0 ? rest : 0));
}

std::array<HexXY, 6> hexNeighbours(int x, int y) {
    std::array<HexXY, 6> out{};
    for (int d = 0; d < 6; ++d) {
        HexXY n = neighbourOf(x, y, d);
        // The row is tested first, so a neighbour outside both ways becomes (-1, -1); one outside
        // by column alone keeps its row.
        if (n.y < playMinY || n.y > playMaxY) {
            n = HexXY{-1, -1};
        } else if (n.x < playMinX || n.x > playMaxX) {
            n.x = -1;
        }
        out[static_cast<size_t>(d)] = n;
    }
    return out;
}

int stepHex(int& x, int& y, int d) {
    // directionStep uses d as an array index without a check, so it must be in range before the
    // call below.
    if (d < 0 || d > 5) return 0;
    const HexXY n = neighbourOf(x, y, d);
    if (!inPlayArea(n.x, n.y)) return 0;
    x = n.x;
    y = n.y;
    return 1;
}

int directionToward(int x1, int y1, int x2, int y2) {
    // Only the signs of the differences count, not their size: (4,4) toward (20,5) is south-east.
    // The answer is a rough heading, not the first step of a shortest path.
    if (y1 < y2) return x1 < x2 ? dirSE : (x1 == x2 ? dirS : dirSW);
    if (y1 > y2) return x1 < x2 ? dirNE : (x1 == x2 ? dirN : dirNW);
    if (x1 == x2) return -1;
    // Same row: from an odd column the row's neighbours lie below-right and below-left,
    // from an even column above-right and above-left.
    if ((x1 & 1) != 0) return x2 > x1 ? dirSE : dirSW;
    return x2 > x1 ? dirNE : dirNW;
}

namespace {
// Slots 2 (E) and 6 (W) hold the side neighbour that has the same row number. That is NE and NW
// from an even column, SE and SW from an odd one, so the slot where that direction would otherwise
// stand is empty: 1 and 7 for even columns, 3 and 5 for odd.
constexpr int8_t slotDirEven[8] = {0, -1, 1, 2, 3, 4, 5, -1};
constexpr int8_t slotDirOdd[8] = {0, 1, 2, -1, 3, -1, 4, 5};
} // namespace

int slotDirection(int x, int slot) {
    if (slot < 0 || slot > 7) return -1;
    return (x & 1) != 0 ? slotDirOdd[slot] : slotDirEven[slot];
}

std::array<HexXY, 8> hexNeighbours8(int x, int y) {
    std::array<HexXY, 8> out{};
    for (int slot = 0; slot < 8; ++slot) {
        const int d = slotDirection(x, slot);
        HexXY n{-1, -1};
        if (d >= 0) {
            n = neighbourOf(x, y, d);
            // Unlike hexNeighbours, both coordinates are cleared whichever bound was crossed.
            if (!inPlayArea(n.x, n.y)) n = HexXY{-1, -1};
        }
        out[static_cast<size_t>(slot)] = n;
    }
    return out;
}

int neighbourSlotOfCount(int x, int n) {
    if (n < 0 || n > 5) return 0;
    int seen = 0;
    for (int slot = 0; slot < 8; ++slot) {
        if (slotDirection(x, slot) < 0) continue;
        // For an even column the filled slots are 0, 2, 3, 4, 5, 6, so n = 1 gives 2 and n = 5
        // gives 6; for an odd column n = 5 gives 7. An answer of 0 is also the right one for n =
        // 0.
        if (seen == n) return slot;
        ++seen;
    }
    return 0;
}

int getHexsideFeatures(const GameModel& model, int x, int y, uint8_t out[6]) {
    int any = 0;
    for (int d = 0; d < 6; ++d) {
        out[d] = onGrid(x, y) ? static_cast<uint8_t>(model.cell(x, y).hexsideFeature(d)) : 0;
        // The features are or-ed together, so the result tells only whether one is set; it is
        // neither a count nor a feature value.
        any |= out[d];
    }
    return any;
}

int hexsideFeatures8(const GameModel& model, int x, int y, uint8_t out[8]) {
    uint8_t six[6];
    const int any = getHexsideFeatures(model, x, y, six);
    for (int slot = 0; slot < 8; ++slot) {
        const int d = slotDirection(x, slot);
        out[slot] = d >= 0 ? six[d] : 0;
    }
    return any;
}

void setHexsideBridgeState(GameModel& model, int x, int y, int d, int blown) {
    if (!onGrid(x, y) || d < 0 || d > 5) return;
    mapCell& c = model.cell(x, y);
    // The old feature decides only between major and plain river. Whatever is not the major kind
    // gets the plain river value, so the caller must already know that hexside d carries a river.
    const unsigned f = c.hexsideFeature(d);
    if (blown != 0) {
        c.setHexsideFeature(d, f == hexsideMajorRiver ? hexsideMajorRiverBlown : hexsideRiverBlown);
    } else {
        c.setHexsideFeature(d, f == hexsideMajorRiverBlown ? hexsideMajorRiver : hexsideRiver);
    }
}

namespace {

bool cityHexOnGrid(const cityRecord& c) { return c.used() && onGrid(c.hexX, c.hexY); }

// The computer opponent's group of a city for the force to move.
int cityGroupForMover(const GameModel& model, int city) {
    return model.victory.cities[city].groupFor(model.state.forceToMove);
}

bool heldByMover(const GameModel& model, unsigned owner) { return model.ownerIsSide(owner, model.state.sideToMove); }

} // namespace

int nearestHeldCity(const GameModel& model, int x, int y, bool groupOnly) {
    int best = 0;
    int bestDistance = farAway;
    for (int i = 0; i < cityCount; ++i) {
        const cityRecord& c = model.cities[i];
        // The grid test comes before the cell lookup, which needs valid coordinates. A contested
        // city passes, because only sideNone is refused.
        if (!cityHexOnGrid(c) || model.cell(c.hexX, c.hexY).owner() == sideNone) continue;
        if (groupOnly && cityGroupForMover(model, i) == 0) continue;
        const int d = hexDistance(x, y, c.hexX, c.hexY);
        // The strict comparison lets the lowest index win a tie. City 0 is a real index too, so a
        // result of 0 does not by itself say that nothing was found.
        if (d < bestDistance) {
            bestDistance = d;
            best = i;
        }
    }
    return best;
}

int nearestOwnCityInGroup(const GameModel& model, int x, int y, int g) {
    int best = 0;
    int bestDistance = farAway;
    const unsigned enemy = static_cast<unsigned>(model.sideNotToMove());
    for (int i = 0; i < cityCount; ++i) {
        const cityRecord& c = model.cities[i];
        if (!cityHexOnGrid(c)) continue;
        const unsigned owner = model.cell(c.hexX, c.hexY).owner();
        // With unowned and enemy hexes refused, the mover's own and the contested ones remain.
        if (owner == sideNone || owner == enemy) continue;
        if (g != 0 && cityGroupForMover(model, i) != g) continue;
        const int d = hexDistance(x, y, c.hexX, c.hexY);
        if (d < bestDistance) {
            bestDistance = d;
            best = i;
        }
    }
    return best;
}

int cityAtHex(const GameModel& model, int x, int y) {
    for (int i = 0; i < cityCount; ++i) {
        const cityRecord& c = model.cities[i];
        if (c.used() && c.hexX == x && c.hexY == y) return i;
    }
    return 0;
}

// Units of the side not to move that are on the map or, with withReinforcements, still to
// arrive (measured at their deployment hex, garrison markers left out); with g non-zero only
// those whose nearest grouped city belongs to group g of the force to move.
int nearestEnemyDistance(const GameModel& model, int x, int y, int g, bool withReinforcements) {
    int bestDistance = farAway;
    const int enemy = model.sideNotToMove();
    for (int i = 0; i < unitCount; ++i) {
        const unitRecord& u = model.unit(i);
        if (u.side() != enemy || !onGrid(u.hexX, u.hexY)) continue;
        const bool onMap = u.hasFlag(unitOnMap);
        const bool coming = withReinforcements && u.arrivalCountdown != 0 && u.unitClass != classGarrisonMarker;
        if (!onMap && !coming) continue;
        // Placed last because it searches all cities again for each unit that gets this far.
        if (g != 0 && cityGroupForMover(model, nearestHeldCity(model, u.hexX, u.hexY, true)) != g) continue;
        const int d = hexDistance(x, y, u.hexX, u.hexY);
        if (d < bestDistance) bestDistance = d;
    }
    return bestDistance;
}

int nearestOwnUnitDistance(const GameModel& model, int x, int y) {
    int bestDistance = farAway;
    const int own = model.sideToMove();
    for (int i = 0; i < unitCount; ++i) {
        const unitRecord& u = model.unit(i);
        if (u.side() != own || !u.hasFlag(unitOnMap) || !onGrid(u.hexX, u.hexY)) continue;
        const int d = hexDistance(x, y, u.hexX, u.hexY);
        if (d < bestDistance) bestDistance = d;
    }
    return bestDistance;
}

int countEnemyHexesAroundHex(const GameModel& model, int x, int y) {
    if (!onGrid(x, y)) return 0;
    const unsigned own = model.cell(x, y).owner();
    int count = 0;
    for (int d = 0; d < 6; ++d) {
        const HexXY n = neighbourOf(x, y, d);
        if (!isOnMap(model, n.x, n.y)) continue;
        const unsigned owner = model.cell(n.x, n.y).owner();
        if (owner == sideNone) continue;
        // Contested neighbours count against either side. A hex that is not sideAxis, even an
        // unowned or contested one, is judged as if it were Allied.
        const bool against = own == sideAxis ? (owner == sideAllied || owner == sideContested)
                                             : (owner == sideAxis || owner == sideContested);
        if (against) ++count;
    }
    return count;
}

// Looks for a reason to answer 0 and stops at the first: a unit of the side to move on top of a
// neighbouring stack, or an own hex two steps away reached through an own neighbour. Enemies are
// judged against the side to move, not the unit's own side, so the answer is meaningful for units
// of the mover.
int unitIsCutOff(const GameModel& model, int unit) {
    if (!validUnitSlot(unit)) return 0;
    const int x = model.unit(unit).hexX;
    const int y = model.unit(unit).hexY;
    if (!onGrid(x, y)) return 0;
    const int mover = model.sideToMove();
    bool enemyAdjacent = false;
    for (int d = 5; d >= 0; --d) {
        const HexXY n = neighbourOf(x, y, d);
        if (!isOnMap(model, n.x, n.y)) continue;
        const mapCell& c = model.cell(n.x, n.y);
        // An unowned neighbour is passed over entirely, including a unit on it.
        if (c.owner() == sideNone) continue;
        const unsigned top = c.topUnit();
        if (top != 0 && validUnitSlot(static_cast<int>(top))) {
            const int topSide = model.unit(static_cast<int>(top)).side();
            if (topSide == mover) return 0;
            if (topSide != sideNone) enemyAdjacent = true;
        }
        if (heldByMover(model, c.owner())) {
            // An own hex beyond the ring is a way out.
            for (int e = 0; e < 6; ++e) {
                const HexXY m = neighbourOf(n.x, n.y, e);
                if (!isOnMap(model, m.x, m.y)) continue;
                // A distance above 1 leaves out the unit's own hex and the six around it, which
                // are also neighbours of n.
                if (heldByMover(model, model.cell(m.x, m.y).owner()) && hexDistance(x, y, m.x, m.y) > 1) return 0;
            }
        }
    }
    // Enemy-held ground alone does not cut a unit off; an enemy unit must head one of the
    // neighbouring stacks.
    return enemyAdjacent ? 1 : 0;
}

} // namespace tavik
