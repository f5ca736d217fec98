/*
 * Keeps each unit's hidden level from its distance to the nearest enemy, and from those levels
 * derives the unit count, top unit and stack picture stored in the hexes. The occupancy functions
 * read the levels as they stand, along with the side to move and the viewing force, so they must
 * run again after updateFog or after either of those changes. The display query scans the units
 * itself and leaves the stored top unit alone.
 */
#include "game/model/rules/fogOfWar.h"

#include "game/model/records/hexGeometry.h"
#include "game/model/records/deterministic.h"

namespace tavik {

// Level 0 is fully seen and 3 fully missed. The current level matters only at distances 3 and 5,
// where a unit already poorly seen stays so: at distance 3, levels 0 and 1 give 1 but 2 and 3 give
// 2.
const uint8_t fogTable[7][4] = {
    {0, 0, 0, 0}, {0, 0, 0, 0}, {1, 1, 1, 1}, {1, 1, 2, 2}, {2, 2, 2, 2}, {2, 2, 2, 3}, {3, 3, 3, 3},
};

namespace {

int otherSide(int side) { return side == sideAxis ? sideAllied : sideAxis; }

// Only positions and the unit's own previous level go in, so the order in which units are updated
// does not matter. With no enemy on the map the distance stays farAway and the last table row
// applies.
void updateOne(GameModel& model, int slot) {
    unitRecord& u = model.unit(slot);
    const int side = u.side();
    if (!onMapUnit(u) || (side != sideAllied && side != sideAxis)) return;
    // The setting of the observed side: how its units are seen by the other.
    const int setting = model.state.setupOf(side).fogLevel;
    if (setting >= 2) {
        u.setHiddenLevel(0);
        return;
    }
    const int observer = otherSide(side);
    int nearest = farAway;
    for (int i = 0; i < unitCount; ++i) {
        const unitRecord& o = model.unit(i);
        if (o.side() != observer || !onMapUnit(o)) continue;
        const int d = hexDistance(u.hexX, u.hexY, o.hexX, o.hexY);
        if (d < nearest) nearest = d;
    }
    const unsigned current = u.hiddenLevel();
    // Sight is regained at once but lost in steps: a fully seen unit with its nearest enemy 8
    // hexes away gets 3 from the table, is held at 2, and reaches 3 on the next update. Extra
    // calls therefore speed up the loss.
    const unsigned next = fogTable[nearest < 6 ? nearest : 6][current];
    // Sight is lost gradually: at most two levels per update.
    unsigned level = next < current + 2 ? next : current + 2;
    // Supply units have no level 2: they go straight to 3, even past the two-level limit. Under
    // setting 1 other units stop at 2, so they never vanish entirely.
    if (u.unitClass == classSupply && level == 2) level = 3;
    else if (setting == 1 && u.unitClass != classSupply && level > 2) level = 2;
    u.setHiddenLevel(level);
}

// The top unit rank: the lower value wins.
int displayRank(const unitRecord& u, int preference) {
    // The lower rank wins, so 50 puts a flagged unit behind unflagged ones while class still
    // orders the units within each group.
    int rank = u.unitClass;
    if (preference == preferNotMoved && u.hasFlag(unitMoved)) rank += 50;
    if (preference == preferNotReady && u.hasFlag(unitReady)) rank += 50;
    return rank;
}

// Indexed by the present code, these give the code after one more unit. Three unmoved units run 0,
// 2, 5, 9 and three moved ones 0, 1, 3, 6; from 6 on the stack is full and the code stays.
constexpr uint8_t stackCodeNext[6] = {2, 4, 5, 7, 8, 9};
constexpr uint8_t stackCodeNextMoved[6] = {1, 3, 4, 6, 7, 9};

// Whether the rules, acting for the side to move, see the unit at all.
bool countsForMover(const GameModel& model, const unitRecord& u, bool all) {
    return all || u.side() == model.sideToMove() || u.hiddenLevel() != 3;
}

// The count includes enemy units the mover cannot see, while the top unit leaves them out, so a
// hex may hold a count of 1 with top unit 0. Callers add slots in ascending order, which lets the
// lowest slot keep a tie.
void addToHex(GameModel& model, int slot, bool all) {
    const unitRecord& u = model.unit(slot);
    mapCell& c = model.cell(u.hexX, u.hexY);
    if (c.unitsInHex() < static_cast<unsigned>(maxStack)) c.setUnitsInHex(c.unitsInHex() + 1);
    if (countsForMover(model, u, all)) {
        const unsigned top = c.topUnit();
        if (top == 0 || topUnitBeats(model, slot, static_cast<int>(top)) != 0) c.setTopUnit(static_cast<unsigned>(slot));
    }
    // The stack picture is drawn for the viewing force only.
    if (static_cast<int>(u.force()) == model.state.viewingForce && c.stackPicture() < 6) {
        const unsigned code = c.stackPicture();
        c.setStackPicture(u.hasFlag(unitMoved) ? stackCodeNextMoved[code] : stackCodeNext[code]);
    }
}

} // namespace

void updateFog(GameModel& model, int unit) {
    if (unit != 0) {
        if (validUnitSlot(unit)) updateOne(model, unit);
        return;
    }
    for (int i = 0; i < unitCount; ++i) updateOne(model, i);
}

int hiddenLevelSeenBy(const GameModel& model, int unit, int viewerSide) {
    if (!validUnitSlot(unit)) return 3;
    const unitRecord& u = model.unit(unit);
    return u.side() == viewerSide ? 0 : static_cast<int>(u.hiddenLevel());
}

int topUnitBeats(const GameModel& model, int unit, int current) {
    if (!validUnitSlot(unit)) return 0;
    if (!validUnitSlot(current) || current == 0) return 1;
    return model.unit(unit).unitClass < model.unit(current).unitClass ? 1 : 0;
}

void rebuildHexOccupancy(GameModel& model, bool all) {
    for (mapCell& c : model.map) {
        c.setUnitsInHex(0);
        c.setTopUnit(0);
        c.setStackPicture(0);
    }
    // Starts at 1 because a stored top unit of 0 means none.
    for (int i = 1; i < unitCount; ++i) {
        const unitRecord& u = model.unit(i);
        if (onMapUnit(u)) addToHex(model, i, all);
    }
}

// Always leaves out fully hidden enemies from the top unit, so after a rebuild with `all` this hex
// may get a different top unit than before.
void recountHex(GameModel& model, int x, int y) {
    if (!onGrid(x, y)) return;
    mapCell& c = model.cell(x, y);
    c.setUnitsInHex(0);
    c.setTopUnit(0);
    c.setStackPicture(0);
    for (int i = 1; i < unitCount; ++i) {
        const unitRecord& u = model.unit(i);
        if (onMapUnit(u) && u.hexX == x && u.hexY == y) addToHex(model, i, false);
    }
}

int displayTopUnit(const GameModel& model, int x, int y, int viewerSide, int preference) {
    if (!onGrid(x, y)) return 0;
    int best = 0;
    int bestRank = 0;
    for (int i = 1; i < unitCount; ++i) {
        const unitRecord& u = model.unit(i);
        if (!onMapUnit(u) || u.hexX != x || u.hexY != y) continue;
        if (hiddenLevelSeenBy(model, i, viewerSide) == 3) continue;
        const int rank = displayRank(u, preference);
        // The strict comparison keeps the first slot among equal ranks.
        if (best == 0 || rank < bestRank) {
            best = i;
            bestRank = rank;
        }
    }
    return best;
}

} // namespace tavik
