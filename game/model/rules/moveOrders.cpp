/*
 * Turns a selected stack into a checked move order, carries it out step by step and can take it
 * back. selectStack fills model.order, setDestination plans and marks a path, trims it and posts
 * it, and the handlers registered at the end bring the message to onMoveOrder. There the undo
 * record is taken before executeMove changes units and map cells, since it holds copies of their
 * earlier state. The record stays pending until a commit, an undo, a replacing action or a loaded
 * game ends it. Content checks refuse an order or undo before its handler runs, with the same path
 * walk that trims the player's own order.
 */
#include "game/model/rules/moveOrders.h"

#include <cstdio>
#include <cstring>

#include "game/model/messages/GameDispatcher.h"
#include "game/model/rules/fogOfWar.h"
#include "game/model/rules/movement.h"
#include "game/model/rules/supply.h"
#include "game/model/rules/zones.h"
#include "game/model/records/deterministic.h"

namespace tavik {

namespace {

// Path bytes hold direction plus one, so 0 can end a path; users subtract 1 to get directions 0 to
// 5.
bool validPathByte(uint8_t b) { return b >= 1 && b <= 6; }

int minOf(int a, int b) { return a < b ? a : b; }

// Operation points are paid from the phase pool first, then from the reserve; a cost beyond
// both empties them rather than wrapping around.
void payStep(unitRecord& u, int cost) {
    // With cost 5, phase 3 and reserve 4, the phase pool pays 3 and the reserve the remaining 2,
    // leaving 0 and 2. With a reserve of 1 both end at 0.
    const int fromPhase = minOf(cost, u.phasePoints);
    u.phasePoints = static_cast<uint8_t>(u.phasePoints - fromPhase);
    const int rest = cost - fromPhase;
    u.reservePoints = static_cast<uint8_t>(rest >= u.reservePoints ? 0 : u.reservePoints - rest);
}

} // namespace

// Numbers the 30 ordered pairs of different hex sides from 1 to 30; 0 means no piece. Each entry
// side has only five exits, so exits above the entry side move down by one: entered 2, left 4
// gives 10 + 3 + 1 = 14, and entered 2, left 1 gives 10 + 1 + 1 = 12.
int pathPieceMarker(int enteredFrom, int leftToward) {
    if (enteredFrom < 0 || enteredFrom > 5 || leftToward < 0 || leftToward > 5 || enteredFrom == leftToward) return 0;
    return enteredFrom * 5 + (leftToward < enteredFrom ? leftToward : leftToward - 1) + 1;
}

// Answers null for a well-formed order, otherwise the reason for refusing it. It tests the order's
// own values and where its units stand, not whether the steps can be walked or paid;
// checkMoveClaims adds that.
const char* checkReceivedMove(const GameModel& model, const moveOrder& o) {
    // The scan ends at the first 0, so bytes behind it are not looked at. A pathLength that
    // reaches past that 0 still passes here and is caught by walkOrder.
    for (int i = 0; i < maxPathSteps; ++i) {
        if (o.path[i] == 0) break;
        if (!validPathByte(o.path[i])) return "path direction out of range";
    }
    if (o.pathLength < 0 || o.pathLength > maxPathSteps) return "path length out of range";
    if (o.force != model.state.forceToMove) return "stack not of the force to move";
    if (!isOnMap(model, o.hexX, o.hexY)) return "stack hex not on the map";
    for (int i = 0; i < 3; ++i) {
        const int slot = o.units[i];
        // Empty slots may stand anywhere in the three places, but must not name a mover.
        if (slot == 0) {
            if (o.moving[i] != 0) return "moving unit in an empty slot";
            continue;
        }
        if (slot < 0 || !validUnitSlot(slot)) return "unit slot out of range";
        // A mover is either 0 or the unit of the same place, so the force and hex tests below
        // cover the movers as well.
        if (o.moving[i] != 0 && o.moving[i] != slot) return "moving unit not in its slot";
        // A unit listed twice as a mover would count twice towards stacking and pay twice for each
        // step in executeMove.
        for (int j = 0; j < i; ++j) {
            if (o.units[j] == slot) return "unit listed twice";
        }
        const unitRecord& u = model.unit(slot);
        if (static_cast<int>(u.force()) != model.state.forceToMove) return "unit not of the force to move";
        // Costs and neighbours are worked out from the order's hex, so a unit standing elsewhere
        // would jump onto the path and pay for steps it did not take.
        if (!u.hasFlag(unitOnMap) || u.hexX != o.hexX || u.hexY != o.hexY) return "unit not on the stack hex";
    }
    return nullptr;
}

namespace {

// The figures of the moving units themselves, as the selection computes them.
struct MoverFigures {
    int moving = 0;
    int table = moveTableA;
    // Both limits start at the int16_t maximum so that the first mover's figure always replaces
    // them or equals them.
    int stepLimit = 32767;
    int pointsLeft = 32767;
};

// The weakest mover sets the pace: the smallest allowance, the fewest points and the table of the
// lowest move class. Movers with allowances 8 and 6 and points 5 and 7 give stepLimit 6 and
// pointsLeft 5.
MoverFigures moverFigures(const GameModel& model, const moveOrder& o) {
    MoverFigures f;
    int moveClass = 255;
    for (int16_t m : o.moving) {
        if (m <= 0 || !validUnitSlot(m)) continue;
        const unitRecord& u = model.unit(m);
        ++f.moving;
        int limit = u.allowancePhase + u.allowanceReserve;
        // The force range test comes before the lookup because the force is the index into
        // truckBonus.
        if (u.hasFlag(unitTruckSupplied) && u.force() >= forceUS && u.force() <= forceAxis) limit += model.state.truckBonus[u.force()];
        f.stepLimit = minOf(f.stepLimit, limit);
        f.pointsLeft = minOf(f.pointsLeft, u.operationPoints());
        if (u.moveClass < moveClass) moveClass = u.moveClass;
    }
    // Without a valid mover the class is still 255; a class that has no table falls back to
    // moveTableA.
    const int table = moveTableOfClass(moveClass);
    f.table = table >= 0 ? table : moveTableA;
    return f;
}

// Units on (x, y) as the stacking limit counts them: a hex holding another force's units is
// full.
int unitsForStacking(const GameModel& model, int x, int y, int force) {
    int count = 0;
    // Slot 0 is left out, since orders use 0 for an empty place.
    for (int i = 1; i < unitCount; ++i) {
        const unitRecord& u = model.unit(i);
        if (!u.hasFlag(unitOnMap) || u.hexX != x || u.hexY != y) continue;
        // One foreign unit is enough: maxStack plus at least one mover is over the limit.
        if (static_cast<int>(u.force()) != force) return maxStack;
        ++count;
    }
    return count;
}

// Walks up to `limit` steps of the order's path as the rules allow them; answers the steps
// taken, the hex after each in `ends` (ends[0] the stack's hex) and why the walk stopped
// short.
int walkOrder(const GameModel& model, const moveOrder& o, int limit, HexXY* ends, const char** why) {
    const MoverFigures f = moverFigures(model, o);
    // The walk is barred by the opposing side, not by other forces of the same side; a hex held by
    // a friendly force only matters for stacking.
    const int side = sideOfForce(o.force);
    const int enemy = side == sideAxis ? sideAllied : sideAxis;
    int x = o.hexX;
    int y = o.hexY;
    int spent = 0;
    int unitSpent[3] = {0, 0, 0};
    ends[0] = HexXY{static_cast<int16_t>(x), static_cast<int16_t>(y)};
    *why = nullptr;
    int s = 0;
    // The cap at maxPathSteps also keeps ends[s + 1] inside the callers' arrays of maxPathSteps +
    // 1 entries.
    for (; s < limit && s < maxPathSteps; ++s) {
        if (!validPathByte(o.path[s])) {
            *why = "path shorter than its length";
            break;
        }
        const int d = o.path[s] - 1;
        const HexXY n = neighbourOf(x, y, d);
        if (!isOnMap(model, n.x, n.y)) {
            *why = "step off the map";
            break;
        }
        if (sideOnHex(model, n.x, n.y, enemy)) {
            *why = "step into a hex the other side holds";
            break;
        }
        // A cost of 0 means the step is barred, not free, so it has to be caught before any sum is
        // made.
        const int cost = stepCostToward(model, x, y, d, f.table);
        if (cost == 0) {
            *why = "step the movement tables do not allow";
            break;
        }
        // One step may not cost more than the smallest full allowance, whatever points are still
        // in hand.
        if (cost > f.stepLimit) {
            *why = "step dearer than the units' allowance";
            break;
        }
        // The sum runs over the whole path: with 4 points left and steps costing 2 and 3, the
        // first is taken and the second stops the walk, as 5 is more than 4.
        if (spent + cost > f.pointsLeft) {
            *why = "not enough operation points for the path";
            break;
        }
        // Each unit pays its own class's price and must have the points for it: a step is
        // never paid with points a unit does not have.
        bool unitShort = false;
        // The sum above uses the one table of the group; this loop repeats the test at each
        // mover's own price. unitSpent is kept by place in the order and may already hold the
        // refused step, which does no harm because the walk ends there.
        for (int i = 0; i < 3 && !unitShort; ++i) {
            const int m = o.moving[i];
            if (m <= 0 || !validUnitSlot(m)) continue;
            const unitRecord& u = model.unit(m);
            const int own = moveTableOfClass(u.moveClass);
            const int price = stepCostToward(model, x, y, d, own >= 0 ? own : moveTableA);
            if (price == 0) {
                *why = "step a moving unit's own class cannot take";
                unitShort = true;
            } else if (unitSpent[i] + price > u.operationPoints()) {
                *why = "not enough operation points for the path";
                unitShort = true;
            }
            unitSpent[i] += price;
        }
        if (unitShort) break;
        spent += cost;
        x = n.x;
        y = n.y;
        // Stored one place on, so ends[k] is the hex after k steps and the caller reads the last
        // one at the returned count.
        ends[s + 1] = n;
    }
    return s;
}

// Builds the movement tables without planning the selection's path again: a check or a
// trim must not change the plan the player sees.
void buildTablesKeepingOrder(GameModel& model) {
    const moveOrder planned = model.order;
    buildMoveTables(model);
    model.order = planned;
}

// Tests only the given hex, not those passed on the way. Both callers ask after at least one step,
// so a stack that stays where it is does not come here.
bool stackFitsAt(const GameModel& model, const moveOrder& o, HexXY at) {
    int moving = 0;
    for (int16_t m : o.moving) moving += m != 0 ? 1 : 0;
    return moving + unitsForStacking(model, at.x, at.y, o.force) <= maxStack;
}

} // namespace

// The strict form: the whole claimed path must be walkable and its last hex must have room, or the
// order is refused with a reason. An order of length 0 passes even without a mover.
const char* checkMoveClaims(const GameModel& model, const moveOrder& o) {
    if (const char* why = checkReceivedMove(model, o)) return why;
    const int length = o.pathLength;
    if (length == 0) return nullptr;
    if (moverFigures(model, o).moving == 0) return "a path without a moving unit";
    HexXY ends[maxPathSteps + 1];
    const char* why = nullptr;
    // Each early stop in walkOrder sets a reason, and the length is already known to be at most
    // maxPathSteps, so a short walk never answers null here.
    if (walkOrder(model, o, length, ends, &why) < length) return why;
    if (!stackFitsAt(model, o, ends[length])) return "the stack would be over the limit where it ends";
    return nullptr;
}

// The lenient counterpart of checkMoveClaims: it answers how many steps would be accepted instead
// of refusing. If 4 of 5 steps can be walked, the fourth hex is full and the third has room, the
// answer is 3. An order that is malformed or has no mover gives 0.
int movableSteps(const GameModel& model, const moveOrder& o) {
    if (o.pathLength <= 0 || checkReceivedMove(model, o) != nullptr || moverFigures(model, o).moving == 0) return 0;
    HexXY ends[maxPathSteps + 1];
    const char* why = nullptr;
    int steps = walkOrder(model, o, o.pathLength, ends, &why);
    while (steps > 0 && !stackFitsAt(model, o, ends[steps])) --steps;
    return steps;
}

MoveRules::MoveRules(GameDispatcher& dispatcher, const RuleHooks& hooks) : dispatcher_(dispatcher), hooks_(hooks) {}

// ---- selection --------------------------------------------------------------------------------

void MoveRules::selectStack(const int16_t units[3]) {
    // Starts from an empty order, so any earlier path and destination are gone. A null list or an
    // invalid first unit leaves nothing selected. The caller puts the unit to be moved first, as
    // the stack's hex, force and group are taken from it.
    GameModel& model = dispatcher_.model();
    moveOrder& o = model.order;
    o = moveOrder{};
    if (units == nullptr || units[0] <= 0 || !validUnitSlot(units[0])) return;
    const unsigned group = model.unit(units[0]).stackGroup();
    // Counts down so that the first unit comes last and its stored destination wins over those of
    // its group.
    for (int i = 2; i >= 0; --i) {
        const int slot = units[i];
        if (slot <= 0 || !validUnitSlot(slot)) continue;
        o.units[i] = static_cast<int16_t>(slot);
        unitRecord& u = model.unit(slot);
        // The first unit always moves. The others join it only through a shared stack group, and
        // group 0 means none; units that stay are still listed in o.units.
        if (i == 0 || (group != 0 && u.stackGroup() == group)) {
            o.moving[i] = static_cast<int16_t>(slot);
            u.setFlag(unitVisited, true);
            o.destX = u.destX;
            o.destY = u.destY;
        }
    }
    const unitRecord& first = model.unit(units[0]);
    o.hexX = first.hexX;
    o.hexY = first.hexY;
    o.force = static_cast<int16_t>(first.force());
    // A destination already reached is no destination; 0, 0 stands for none.
    if (o.destX == o.hexX && o.destY == o.hexY) o.destX = o.destY = 0;
    // High starting values for the minimum search below; the first unit always moves, so they do
    // not survive it.
    o.stepLimit = 32767;
    o.movementLeft = 32767;
    o.moveClass = 255;
    for (int i = 0; i < 3; ++i) {
        if (o.moving[i] == 0) continue;
        const unitRecord& u = model.unit(o.moving[i]);
        int limit = u.allowancePhase + u.allowanceReserve;
        if (u.hasFlag(unitTruckSupplied) && u.force() >= forceUS && u.force() <= forceAxis) limit += model.state.truckBonus[u.force()];
        o.stepLimit = static_cast<int16_t>(minOf(o.stepLimit, limit));
        o.movementLeft = static_cast<int16_t>(minOf(o.movementLeft, u.operationPoints()));
        // Only ready units add to the attack sum, while each mover adds to the defence sum.
        if (u.hasFlag(unitReady)) o.attackSum = static_cast<int16_t>(o.attackSum + u.attackAtStep());
        o.defenceSum = static_cast<int16_t>(o.defenceSum + u.defenceAtStep());
        // The lowest class leads the group; on a tie the earlier place keeps moveClassUnitClass.
        if (u.moveClass < o.moveClass) {
            o.moveClass = u.moveClass;
            o.moveClassUnitClass = u.unitClass;
        }
    }
    // No hex on the map has coordinate -1, so setDestination cannot mistake this key for a
    // finished plan and plans afresh.
    o.pathKey[0] = o.pathKey[1] = o.pathKey[2] = -1;
    o.selectionActive = 1;
}

void MoveRules::selectStackOfUnit(int unit) {
    GameModel& model = dispatcher_.model();
    if (unit <= 0 || !validUnitSlot(unit)) return;
    const unitRecord& u = model.unit(unit);
    // The given unit takes the first place, which makes it a certain mover; up to two more of its
    // force on the same hex follow in slot order.
    int16_t units[3] = {static_cast<int16_t>(unit), 0, 0};
    int n = 1;
    for (int i = 1; i < unitCount && n < 3; ++i) {
        const unitRecord& o = model.unit(i);
        if (i == unit || !o.hasFlag(unitOnMap) || o.force() != u.force() || o.hexX != u.hexX || o.hexY != u.hexY) continue;
        units[n++] = static_cast<int16_t>(i);
    }
    selectStack(units);
}

void MoveRules::erasePathMarks() {
    for (mapCell& c : dispatcher_.model().map) c.setOverlayMarker(0);
}

void MoveRules::clearSelection(bool keepPath) {
    GameModel& model = dispatcher_.model();
    if (onGrid(model.order.hexX, model.order.hexY)) model.cell(model.order.hexX, model.order.hexY).setFlag(cellSelectedStack, false);
    // keepPath spares only the drawn markers; the order itself is emptied below either way.
    if (!keepPath) erasePathMarks();
    model.order = moveOrder{};
}

void MoveRules::clearDestination() {
    // Drops the destination but keeps the stack selected. The units' own copies must go too, or
    // the next selectStack would bring the old destination back.
    GameModel& model = dispatcher_.model();
    moveOrder& o = model.order;
    for (int16_t u : o.moving)
        if (u > 0 && validUnitSlot(u)) model.unit(u).destX = model.unit(u).destY = 0;
    o.destX = o.destY = 0;
    o.pathLength = 0;
    std::memset(o.path, 0, sizeof o.path);
    o.pathKey[0] = o.pathKey[1] = o.pathKey[2] = -1;
    erasePathMarks();
}

void MoveRules::markMovingUnits(uint16_t mark) {
    GameModel& model = dispatcher_.model();
    for (int16_t u : model.order.moving)
        if (u > 0 && validUnitSlot(u)) model.unit(u).setFlag(mark, true);
}

void MoveRules::setMovingStackGroup(unsigned group) {
    GameModel& model = dispatcher_.model();
    for (int16_t u : model.order.moving)
        if (u > 0 && validUnitSlot(u)) model.unit(u).setStackGroup(group);
}

void MoveRules::floodSelectionReach() {
    GameModel& model = dispatcher_.model();
    moveOrder& o = model.order;
    if (o.selectionActive == 0) return;
    if (!model.rules.movement.tablesBuilt) buildMoveTables(model);
    // canMoveSelectionTo and markPath measure cost as distance less floodStartValue, so this flood
    // has to match the present hex, points and class. Resetting the key makes the next destination
    // plan anew.
    floodFromHex(model, o.hexX, o.hexY, o.movementLeft, o.moveClass);
    o.pathKey[0] = o.pathKey[1] = o.pathKey[2] = -1;
}

void MoveRules::markSelectedHex() {
    GameModel& model = dispatcher_.model();
    // Clearing the whole map first leaves at most one hex marked, wherever the selection stood
    // before.
    for (mapCell& c : model.map) c.setFlag(cellSelectedStack, false);
    if (model.order.selectionActive != 0 && isOnMap(model, model.order.hexX, model.order.hexY))
        model.cell(model.order.hexX, model.order.hexY).setFlag(cellSelectedStack, true);
}

// Counts each unit on the hex, but a unit of another force turns the answer into maxStack, so no
// mover can be added.
int MoveRules::stackCountOn(int x, int y, int force) const {
    const GameModel& model = dispatcher_.model();
    int count = 0;
    bool other = false;
    for (int i = 1; i < unitCount; ++i) {
        const unitRecord& u = model.unit(i);
        if (!u.hasFlag(unitOnMap) || u.hexX != x || u.hexY != y) continue;
        ++count;
        // Forces never share a hex, not even the U.S. and the British.
        if (static_cast<int>(u.force()) != force) other = true;
    }
    return other ? maxStack : count;
}

// Relies on the flood made for the present selection. Overstacking is reported through overStack
// alone and does not change the answer, so a caller that cares has to look at both.
int MoveRules::canMoveSelectionTo(int x, int y, int* overStack) const {
    const GameModel& model = dispatcher_.model();
    const moveOrder& o = model.order;
    if (overStack != nullptr) *overStack = 0;
    if (o.selectionActive == 0 || !isOnMap(model, x, y)) return 0;
    if (x == o.hexX && y == o.hexY) return 1;
    int moving = 0;
    for (int16_t m : o.moving) moving += m != 0 ? 1 : 0;
    if (overStack != nullptr && moving + stackCountOn(x, y, o.force) > maxStack) *overStack = 1;
    // With 4 points left, a distance of floodStartValue + 5 gives cost 5 and is refused. A
    // negative difference counts as not reachable.
    const int cost = distanceAt(model, x, y) - floodStartValue;
    return cost >= 0 && cost <= o.movementLeft ? 1 : 0;
}

// Draws the whole planned path, but cuts pathLength to the part that can be carried out now. The
// bytes behind that length stay in o.path.
void MoveRules::markPath(moveOrder& o) {
    GameModel& model = dispatcher_.model();
    erasePathMarks();
    int moving = 0;
    for (int16_t m : o.moving) moving += m != 0 ? 1 : 0;
    const int side = sideOfForce(o.force);
    const int enemy = side == sideAxis ? sideAllied : sideAxis;
    int x = o.hexX;
    int y = o.hexY;
    int entered = -1;
    int reachable = 0;
    bool blocked = false;
    int lastFit = 0;
    int within = 0;
    int steps = 0;
    for (int s = 0; s < maxPathSteps && validPathByte(o.path[s]); ++s) {
        const int d = o.path[s] - 1;
        const HexXY n = neighbourOf(x, y, d);
        if (!onGrid(n.x, n.y)) break;
        // A piece needs both its entry and exit side, so a hex is drawn only when the path leaves
        // it. The starting hex has no entry side and gets none.
        if (entered >= 0) model.cell(x, y).setOverlayMarker(static_cast<unsigned>(pathPieceMarker(entered, d)));
        x = n.x;
        y = n.y;
        // Leaving in direction d means entering the next hex through its opposite side.
        entered = oppositeDirection(d);
        ++steps;
        const int cost = distanceAt(model, x, y) - floodStartValue;
        const bool beyond = cost > o.movementLeft || sideOnHex(model, x, y, enemy);
        // reachable stops growing for good at the first hex that is too dear or held by the enemy.
        // lastFit remembers the last of those steps where the stack would total fewer than four
        // units, so a full hex may be passed but not ended on.
        if (!blocked && !beyond) {
            ++reachable;
            if (moving + stackCountOn(x, y, o.force) < 4) lastFit = reachable;
        }
        if (beyond) blocked = true;
        if (cost >= 0 && cost <= o.movementLeft) ++within;
    }
    if (steps > 0) model.cell(x, y).setOverlayMarker(destinationMarker);
    // Take five steps costing 1 each, 4 points left and a full fourth hex: within is 4, lastFit is
    // 3, and the order covers 3 steps.
    o.pathLength = static_cast<int16_t>(minOf(within, lastFit));
}

bool MoveRules::setDestination(int x, int y, bool execute, bool fromComputer) {
    // Without execute this only plans and marks. With it, the order is cut to what can be done now
    // and posted; the move itself happens when the message comes back to the handler. It answers
    // false without a selection or for a hex off the map.
    GameModel& model = dispatcher_.model();
    moveOrder& o = model.order;
    if (o.selectionActive == 0 || !isOnMap(model, x, y)) return false;
    o.destX = static_cast<int16_t>(x);
    o.destY = static_cast<int16_t>(y);
    // The units keep the destination themselves, so selecting the stack again later shows it.
    for (int16_t m : o.moving) {
        if (m == 0) continue;
        model.unit(m).destX = static_cast<uint8_t>(x);
        model.unit(m).destY = static_cast<uint8_t>(y);
    }
    // The key holds the hex and class of the last plan. The same target keeps its path until
    // selecting, flooding, clearing or moving resets the key.
    if (o.pathKey[0] != x || o.pathKey[1] != y || o.pathKey[2] != o.moveClass) {
        erasePathMarks();
        if (!model.rules.movement.tablesBuilt) buildMoveTables(model);
        if (!planStackPath(model, o, false)) {
            // With an emptied path markPath draws nothing and leaves the length at 0.
            std::memset(o.path, 0, sizeof(o.path));
            o.pathLength = 0;
        }
    }
    markPath(o);
    if (!execute) return true;

    // The commit goes out ahead of the order, because onMoveOrder drops a pending record without
    // the sight update that onMoveCommit makes.
    if (undoAvailable()) sendMoveCommit(0);
    // Stop where a fully hidden enemy unit would come into sight: the player sees it first.
    // Only a player who watches his own force move is stopped; the computer's moves and a
    // game without fog go the whole way.
    const int side = sideOfForce(o.force);
    if (model.state.phaseFogLevel != 2 && viewsForceToMove(model)) {
        int px = o.hexX;
        int py = o.hexY;
        for (int s = 0; s < o.pathLength; ++s) {
            const HexXY n = neighbourOf(px, py, o.path[s] - 1);
            px = n.x;
            py = n.y;
            bool spots = false;
            for (int i = 1; i < unitCount && !spots; ++i) {
                const unitRecord& u = model.unit(i);
                if (!u.hasFlag(unitOnMap) || u.side() == side || u.hiddenLevel() != 3) continue;
                const int d = hexDistance(px, py, u.hexX, u.hexY);
                // Distances of 6 and more share the last row, so 9 reads row 6. Column 3 is the
                // row's entry for a fully hidden unit, and a result below 3 means it would be
                // seen.
                spots = fogTable[d < 6 ? d : 6][3] < 3;
            }
            if (spots) {
                // The step that brings the sighting is still taken: spotted from the third hex, s
                // is 2 and the length becomes 3.
                o.pathLength = static_cast<int16_t>(s + 1);
                break;
            }
        }
    }
    (void)fromComputer;
    // What the plan says and what the rules allow can part (a plan kept from an earlier
    // flood): every machine refuses an order that goes further, so it goes no further.
    if (!model.rules.movement.tablesBuilt) buildTablesKeepingOrder(model);
    const int allowed = movableSteps(model, o);
    if (o.pathLength > allowed) o.pathLength = static_cast<int16_t>(allowed);
    return dispatcher_.postRecord(gmMoveOrder, o);
}

bool MoveRules::sendUndo() {
    const GameModel& model = dispatcher_.model();
    if (!undoAvailable()) return false;
    // Message 12 must name a stack on the map; without a selection the record's own order
    // does.
    return dispatcher_.postRecord(gmMoveUndo, model.order.selectionActive != 0 ? model.order : undo_.order);
}

bool MoveRules::sendMoveCommit(int flag) {
    if (!undoAvailable()) return false;
    return dispatcher_.postWord(gmMoveCommit, flag);
}

// ---- undo -------------------------------------------------------------------------------------

bool MoveRules::recordMoveUndo(const moveOrder& o) {
    GameModel& model = dispatcher_.model();
    // Without a first step, or with more steps than the record has room for, nothing is stored;
    // the move is then carried out but cannot be undone.
    if (o.path[0] == 0 || !isOnMap(model, o.hexX, o.hexY) || o.pathLength < 1 || o.pathLength > maxUndoSteps) return false;
    moveUndoRecord& r = undo_;
    r = moveUndoRecord{};
    if (viewOrigin) r.viewOrigin = viewOrigin();
    r.order = o;
    for (int i = 0; i < 3; ++i) {
        if (o.units[i] > 0 && validUnitSlot(o.units[i])) r.units[i] = model.unit(o.units[i]);
    }
    int x = o.hexX;
    int y = o.hexY;
    // Runs to pathLength inclusive, as the starting hex counts too: 3 steps give 4 positions.
    for (int p = 0; p <= o.pathLength; ++p) {
        if (p > 0) {
            if (!validPathByte(o.path[p - 1])) break;
            const HexXY n = neighbourOf(x, y, o.path[p - 1] - 1);
            if (!onGrid(n.x, n.y)) break;
            x = n.x;
            y = n.y;
        }
        r.position[p] = HexXY{static_cast<int16_t>(x), static_cast<int16_t>(y)};
        // Saves the owned cells around each position. Neighbouring positions save some cells
        // twice, but all copies are taken before the move, so they agree and can be put back in
        // any order. The path's own hexes are covered as neighbours of one another.
        for (int d = 0; d < 6; ++d) {
            const HexXY n = neighbourOf(x, y, d);
            if (!isOnMap(model, n.x, n.y) || model.cell(n.x, n.y).owner() == sideNone) continue;
            r.saved[p][d] = true;
            r.cells[p][d] = model.cell(n.x, n.y);
        }
        // Raised with each position, so a path that breaks off leaves a count of exactly those
        // filled in.
        r.positions = static_cast<int16_t>(p + 1);
    }
    r.available = true;
    // Ties the record to the game in memory; undoAvailable turns it down once another game has
    // been loaded.
    r.gamesLoaded = model.rules.gamesLoaded;
    return true;
}

void MoveRules::recordSingleUnitMove(int unit) {
    // Saves one unit, its hex and the owned cells around it, with no path. The copies are taken as
    // things stand at the call, so it must run before the action changes the unit.
    GameModel& model = dispatcher_.model();
    if (unit <= 0 || !validUnitSlot(unit)) return;
    const unitRecord& u = model.unit(unit);
    moveUndoRecord& r = undo_;
    r = moveUndoRecord{};
    if (viewOrigin) r.viewOrigin = viewOrigin();
    r.order.units[0] = r.order.moving[0] = static_cast<int16_t>(unit);
    r.order.hexX = u.hexX;
    r.order.hexY = u.hexY;
    r.order.force = static_cast<int16_t>(u.force());
    r.units[0] = u;
    r.position[0] = HexXY{u.hexX, u.hexY};
    for (int d = 0; d < 6; ++d) {
        const HexXY n = neighbourOf(u.hexX, u.hexY, d);
        if (!isOnMap(model, n.x, n.y) || model.cell(n.x, n.y).owner() == sideNone) continue;
        r.saved[0][d] = true;
        r.cells[0][d] = model.cell(n.x, n.y);
    }
    r.positions = 1;
    r.singleUnit = true;
    r.available = true;
    r.gamesLoaded = model.rules.gamesLoaded;
}

void MoveRules::recordMarkerUndo(int side, int slot) {
    undo_ = moveUndoRecord{};
    undo_.available = true;
    undo_.marker = true;
    undo_.markerSide = static_cast<int16_t>(side);
    undo_.markerSlot = static_cast<int16_t>(slot);
    const GameModel& model = dispatcher_.model();
    undo_.gamesLoaded = model.rules.gamesLoaded;
    // Side 1 uses the air markers, any other value the greif markers, each with its own slot
    // count. A slot out of range leaves the record pending but without a hex.
    if (slot >= 0 && slot < (side == 1 ? airMarkerSlots : greifMarkerSlots)) {
        const hexPoint32& hex = side == 1 ? model.state.airHexes[slot] : model.state.greifHexes[slot];
        undo_.order.hexX = static_cast<int16_t>(hex.x);
        undo_.order.hexY = static_cast<int16_t>(hex.y);
    }
    undo_.order.force = model.state.forceToMove;
}

void MoveRules::commitUndo() { undo_.available = false; }

bool MoveRules::undoAvailable() const {
    return undo_.available && undo_.gamesLoaded == dispatcher_.model().rules.gamesLoaded;
}

void MoveRules::onUndo(const moveOrder& order, bool poster) {
    GameModel& model = dispatcher_.model();
    if (!undoAvailable()) return;
    // A marker record holds no units or cells; taking it back is left entirely to the callback.
    if (undo_.marker) {
        if (markerUndone) markerUndone(model, undo_.markerSide, undo_.markerSlot);
        undo_.available = false;
        return;
    }
    if (poster && model.order.selectionActive != 0) {
        for (int16_t u : order.units) {
            if (u > 0 && validUnitSlot(u)) model.unit(u).setFlag(unitVisited, false);
        }
    }
    // These are read before the unit is put back, since the callback is told what changed between
    // the two states.
    const int single = undo_.singleUnit ? undo_.order.units[0] : 0;
    const bool truckBefore = single != 0 && model.unit(single).hasFlag(unitTruckSupplied);
    const int stepBefore = single != 0 ? model.unit(single).step : 0;
    if (poster) clearSelection(false);
    if (viewsForceToMove(model) && restoreViewOrigin) restoreViewOrigin(undo_.viewOrigin.x, undo_.viewOrigin.y);
    // Whole unit records are put back, so position, points, flags and entrenchment return
    // together.
    for (int i = 0; i < 3; ++i) {
        const int slot = undo_.order.units[i];
        if (slot > 0 && validUnitSlot(slot)) model.unit(slot) = undo_.units[i];
    }
    for (int p = 0; p < undo_.positions; ++p) {
        for (int d = 0; d < 6; ++d) {
            if (!undo_.saved[p][d]) continue;
            // Only cells found on the map were marked as saved, so the same position and direction
            // lead to a valid cell again.
            const HexXY n = neighbourOf(undo_.position[p].x, undo_.position[p].y, d);
            model.cell(n.x, n.y) = undo_.cells[p][d];
        }
    }
    if (single != 0 && singleUnitUndone) {
        const unitRecord& u = model.unit(single);
        // The first flag is true if the unit had truck supply and loses it by the undo, the second
        // if its step goes back to a lower value, as from 2 to 1.
        singleUnitUndone(model, single, truckBefore && !u.hasFlag(unitTruckSupplied), u.step < stepBefore);
    }
    undo_.available = false;
    // Selecting again must wait until the units are restored, because selectStack reads hex and
    // points from them.
    if (poster) {
        const moveOrder saved = undo_.order;
        selectStack(saved.units);
    }
    runRebuildMoveTables(hooks_, model);
}

// ---- execution --------------------------------------------------------------------------------

void MoveRules::onMoveOrder(const moveOrder& order, bool poster) {
    GameModel& model = dispatcher_.model();
    // A move that does not go through commit first still replaces the pending record.
    undo_.available = false;
    // executeMove only ever sets this flag, so a sighting from an earlier move has to be cleared
    // here.
    commitAfterMove_ = false;
    // Must come before executeMove, as it copies the units and cells in their state before the
    // move.
    recordMoveUndo(order);
    executeMove(order, poster);
    // Sight of a hidden enemy cannot be taken back: the player who moved makes the move
    // final, through message 11 so that every machine drops its record. A computer's move
    // is made final by its next order.
    const bool fromComputer = !viewsForceToMove(model);
    // Only the poster sends the commit, so it goes out once and not from each machine.
    if (commitAfterMove_ && poster && !fromComputer && undoAvailable()) sendMoveCommit(0);
}

void MoveRules::onMoveCommit() {
    GameModel& model = dispatcher_.model();
    if (!undoAvailable()) return;
    if (!undo_.marker) {
        // The moved units are seen as they stand now: a unit that came nearer the enemy is
        // seen better at once, not only from the next phase on. Every machine does the same,
        // so they keep agreeing; a watching machine's map shows the change when it redraws.
        for (int16_t slot : undo_.order.moving) {
            if (slot <= 0 || !validUnitSlot(slot)) continue;
            unitRecord& u = model.unit(slot);
            if (!onMapUnit(u)) continue;
            // A lower level means better seen. The new level is kept only if it is lower,
            // otherwise the old one is put back, so a commit can never hide a unit again.
            const unsigned before = u.hiddenLevel();
            updateFog(model, slot);
            if (u.hiddenLevel() < before) runRecountHex(hooks_, model, u.hexX, u.hexY);
            else u.setHiddenLevel(before);
        }
    }
    commitUndo();
}

void MoveRules::executeMove(const moveOrder& o, bool poster) {
    // Carries out the steps on the model and stops at the first one that cannot be taken, keeping
    // those before it. poster decides only whether the local selection follows the stack.
    GameModel& model = dispatcher_.model();
    const int side = sideOfForce(o.force);
    const int enemy = side == sideAxis ? sideAllied : sideAxis;
    int moving = 0;
    // The units' own class, not the one the order names.
    int ownClass = 255;
    for (int16_t m : o.moving) {
        moving += m != 0 ? 1 : 0;
        if (m > 0 && validUnitSlot(m) && model.unit(m).moveClass < ownClass) ownClass = model.unit(m).moveClass;
    }
    int x = o.hexX;
    int y = o.hexY;
    const int startX = x;
    const int startY = y;
    const int steps = minOf(o.pathLength, maxPathSteps);
    int taken = 0;
    // Without a mover no step is taken, but the recount and rebuilds after the loop still run.
    if (moving != 0) {
        model.cell(x, y).setFlag(cellSelectedStack, false);
        for (int s = 0; s < steps; ++s) {
            if (!validPathByte(o.path[s])) break;
            const int d = o.path[s] - 1;
            const HexXY n = neighbourOf(x, y, d);
            // A received path is cut where the rules would not let the stack go on.
            if (!isOnMap(model, n.x, n.y) || sideOnHex(model, n.x, n.y, enemy)) break;
            // The movers still stand on the hex before, so they are not yet in this count and are
            // added to it.
            if (moving + stackCountOn(n.x, n.y, o.force) > maxStack) break;
            if (moveCostInDirection(model, x, y, d, ownClass, 10) == 0) break;
            for (int16_t m : o.moving) {
                if (m == 0) continue;
                unitRecord& u = model.unit(m);
                // x and y stay on the old hex until each mover has been charged, so all are priced
                // for the same step, each at its own class's cost.
                const int cost = moveCostInDirection(model, x, y, d, u.moveClass, 10);
                u.hexX = static_cast<uint8_t>(n.x);
                u.hexY = static_cast<uint8_t>(n.y);
                u.setFlag(unitMoved, true);
                // Moving a single step gives up entrenchment, finished or under way.
                u.setFlag(static_cast<uint16_t>(unitEntrenching | unitEntrenched), false);
                resupplyUnitAt(model, m, n.x, n.y);
                // Paid after resupplyUnitAt, so the cost comes out of the points as that call
                // leaves them.
                payStep(u, cost);
            }
            const int fromX = x;
            const int fromY = y;
            x = n.x;
            y = n.y;
            ++taken;
            // Enemy units near the new hex may come into sight. The move goes on: the path was
            // cut before it was sent where the mover wanted to stop.
            bool spotted = false;
            for (int i = 1; i < unitCount; ++i) {
                unitRecord& u = model.unit(i);
                if (!u.hasFlag(unitOnMap) || u.side() != enemy || hexDistance(x, y, u.hexX, u.hexY) > 6) continue;
                const unsigned before = u.hiddenLevel();
                updateFog(model, i);
                // Only a unit that was fully hidden counts as spotted; one seen better than before
                // does not.
                if (before == 3 && u.hiddenLevel() < 3) spotted = true;
            }
            if (spotted) {
                // Only noted here; onMoveOrder sends the commit once the walk is over.
                commitAfterMove_ = true;
                runRebuildMoveTables(hooks_, model);
                runRebuildZones(hooks_, model);
            }
            captureAround(model, x, y, false);
            model.cell(x, y).setOverlayMarker(0);
            runRecountHex(hooks_, model, fromX, fromY);
            runRecountHex(hooks_, model, x, y);
            if (stepTaken) stepTaken(o, fromX, fromY, x, y);
        }
    }
    // Done even when the first step was refused, as the selection mark on this hex has been
    // cleared.
    runRecountHex(hooks_, model, startX, startY);
    runRebuildZones(hooks_, model);
    runRebuildMoveTables(hooks_, model);
    if (poster && model.order.selectionActive != 0) {
        moveOrder& sel = model.order;
        sel.hexX = static_cast<int16_t>(x);
        sel.hexY = static_cast<int16_t>(y);
        // The points left are again the minimum over the movers, read after payment. If the value
        // is still 32767 there was no mover, and it becomes 0.
        sel.movementLeft = 32767;
        for (int16_t m : sel.moving) {
            if (m > 0) sel.movementLeft = static_cast<int16_t>(minOf(sel.movementLeft, model.unit(m).operationPoints()));
        }
        if (sel.movementLeft == 32767) sel.movementLeft = 0;
        sel.pathKey[0] = sel.pathKey[1] = sel.pathKey[2] = -1;
        // On arrival path and destination are dropped. After a partial move the destination stays,
        // and the reset key makes the next order plan from the new hex.
        if (x == sel.destX && y == sel.destY) {
            std::memset(sel.path, 0, sizeof(sel.path));
            sel.pathLength = 0;
            sel.destX = sel.destY = 0;
        }
    }
    (void)taken;
}

std::shared_ptr<MoveRules> registerMoveHandlers(GameDispatcher& dispatcher, const RuleHooks& hooks) {
    // The handlers hold a plain pointer to this object, so the caller must keep the returned
    // pointer for as long as the dispatcher may call them.
    auto rules = std::make_shared<MoveRules>(dispatcher, hooks);
    MoveRules* self = rules.get();
    // A move is taken only as far as this machine's own rules allow it; anything beyond is
    // refused whole, before a handler or observer sees it.
    GameDispatcher* owner = &dispatcher;
    // The check gets a read-only model, so tables are built only if it is the dispatcher's own,
    // which can be reached for writing through owner.
    dispatcher.setContentCheck(GameHandler::move, [owner](const GameModel& model, const gameMsg& msg) -> const char* {
        // The tables are derived working state, built on demand as the planner would.
        if (!model.rules.movement.tablesBuilt && &model == &owner->model()) buildTablesKeepingOrder(owner->model());
        moveOrder o;
        std::memcpy(&o, msg.payload, sizeof(o));
        return checkMoveClaims(model, o);
    });
    // A commit or undo needs something to commit or take back (every machine holds the same
    // record).
    dispatcher.setContentCheck(GameHandler::undo, [self](const GameModel&, const gameMsg& msg) -> const char* {
        if (!self->undoAvailable()) return msg.type == gmMoveCommit ? "no pending action to commit" : "no pending action to undo";
        return nullptr;
    });
    dispatcher.setHandler(GameHandler::move, [self](GameDispatcher& d, const gameMsg& msg, int) {
        moveOrder o;
        std::memcpy(&o, msg.payload, sizeof(o));
        // Tested again just before the model is changed; a refusal is logged and leaves everything
        // as it was.
        if (const char* why = checkReceivedMove(d.model(), o)) {
            logRefusal(d, msg.type, why);
            return;
        }
        self->onMoveOrder(o, d.isLocalPlayer(msg.sender) != 0);
    });
    dispatcher.setHandler(GameHandler::undo, [self](GameDispatcher& d, const gameMsg& msg, int) {
        // A commit carries only a word, not an order, so it must branch off before the payload is
        // read as one.
        if (msg.type == gmMoveCommit) {
            self->onMoveCommit();
            return;
        }
        moveOrder o;
        std::memcpy(&o, msg.payload, sizeof(o));
        self->onUndo(o, d.isLocalPlayer(msg.sender) != 0);
    });
    return rules;
}

} // namespace tavik
