/*
 * Works out movement costs over the map by sweeping a growing square around the start until
 * nothing is left to expand or the target has had some sweeps to settle, and reads paths back out
 * of the result. The distance array is the shared state: 0 is a hex not reached, a negative value
 * is a cost not yet passed on to the neighbours, a positive value is one passed on. The starting
 * methods set the cost table, budget, step limit and target before the flood runs. Path extraction
 * uses the start and distances left by the latest run, so it has to follow one.
 */
#include "sweep_flood_reference.h"

#include <cstdlib>
#include <cstring>

#include "game/model/records/hexGeometry.h"

namespace tavik::test {

namespace {

constexpr int8_t slotDx[8] = {0, 1, 1, 1, 0, -1, -1, -1};
constexpr int8_t slotDy[8] = {-1, -1, 0, 1, 1, 1, 0, -1};
// Side neighbours depend on whether the column is even or odd. Direction 1 is slot 2 in an even
// column, from (8, 5) to (9, 5), but slot 1 in an odd one, from (9, 5) to (10, 4).
constexpr int8_t directionSlotEven[6] = {0, 2, 3, 4, 5, 6};
constexpr int8_t directionSlotOdd[6] = {0, 1, 2, 4, 6, 7};
constexpr int neverMatchingKey = -2;
constexpr int maxSweeps = 30000;

int slotOfDirection(int x, int d) { return (x & 1) != 0 ? directionSlotOdd[d] : directionSlotEven[d]; }

int tableOf(int moveClass) {
    const int t = moveTableOfClass(moveClass);
    return t >= 0 ? t : moveTableA;
}

} // namespace

void SweepFlood::invalidate() {
    cacheX_ = -1;
    cacheY_ = -1;
    cacheKey_ = -1;
    cacheLimit_ = noStepLimit;
}

int SweepFlood::stepCost(int x, int y, int slot) const { return stepCostInSlot(model_, table_, x, y, slot); }

int SweepFlood::distanceAt(int x, int y) const {
    if (!onGrid(x, y)) return 0;
    return std::abs(distance_[x * mapRows + y]);
}

int SweepFlood::sweep(int n, bool& targetExpanded) {
    const int x0 = startX_ - n < 0 ? 0 : startX_ - n;
    const int x1 = startX_ + n >= mapColumns ? mapColumns - 1 : startX_ + n;
    const int y0 = startY_ - n < 0 ? 0 : startY_ - n;
    const int y1 = startY_ + n >= mapRows ? mapRows - 1 : startY_ + n;
    int expanded = 0;
    auto visit = [&](int x, int y) {
        const int index = x * mapRows + y;
        const int16_t value = distance_[index];
        if (value >= 0) return;
        const int d = -value;
        distance_[index] = static_cast<int16_t>(d);
        ++expanded;
        if (x == targetX_ && y == targetY_) targetExpanded = true;
        for (int s = 7; s >= 0; --s) {
            const int c = stepCost(x, y, s);
            if (c == 0 || c > stepLimit_) continue;
            const int nd = d + c;
            if (nd > budget_) continue;
            const int nx = x + slotDx[s];
            const int ny = y + slotDy[s];
            if (!onGrid(nx, ny)) continue;
            int16_t& v = distance_[nx * mapRows + ny];
            // A cheaper way reopens a hex already passed on: one at 12 reached again for 9 becomes
            // -9, and its neighbours are then worked out anew.
            if (v == 0 || std::abs(v) > nd) v = static_cast<int16_t>(-nd);
        }
    };
    // A hex opened ahead of the scan is expanded in the same sweep, one behind it waits for a
    // later one. As a run can stop before everything has settled, the scan order can affect the
    // distances it leaves.
    switch (n % 3) {
    case 0:
        for (int x = x0; x <= x1; ++x)
            for (int y = y0; y <= y1; ++y) visit(x, y);
        break;
    case 1:
        for (int x = x1; x >= x0; --x)
            for (int y = y1; y >= y0; --y) visit(x, y);
        break;
    default:
        for (int x = x0; x <= x1; ++x)
            for (int y = y1; y >= y0; --y) visit(x, y);
        break;
    }
    return expanded;
}

void SweepFlood::run(const HexXY* starts, int startCount, int key, int firstSweep) {
    const HexXY main = starts[startCount - 1];
    startX_ = main.x;
    startY_ = main.y;
    int n = firstSweep;
    const bool cached = key >= 0 && cacheKey_ == key && cacheX_ == main.x && cacheY_ == main.y && cacheLimit_ == stepLimit_;
    if (cached) {
        n = lastSweep_ + 1;
    } else {
        std::memset(distance_, 0, sizeof(distance_));
        int spread = 0;
        for (int i = 0; i < startCount; ++i) {
            const HexXY s = starts[i];
            if (!onGrid(s.x, s.y)) continue;
            // The start needs a value other than 0, which would mean not reached; the callers add
            // the same amount to the budget.
            distance_[s.x * mapRows + s.y] = static_cast<int16_t>(-floodStartValue);
            const int dx = std::abs(s.x - main.x);
            const int dy = std::abs(s.y - main.y);
            spread = dx > spread ? dx : spread;
            spread = dy > spread ? dy : spread;
        }
        startSpread_ = spread;
    }
    cacheX_ = main.x;
    cacheY_ = main.y;
    cacheKey_ = key >= 0 ? key : neverMatchingKey;
    cacheLimit_ = stepLimit_;
    const bool hasTarget = targetX_ >= 0 && targetY_ >= 0 && onGrid(targetX_, targetY_);
    targetReached_ = hasTarget && distance_[targetX_ * mapRows + targetY_] != 0;
    int sweepsAfterTarget = 0;
    for (; n < maxSweeps; ++n) {
        bool targetExpanded = false;
        const int expanded = sweep(n, targetExpanded);
        lastSweep_ = n;
        // The square is centred on the last start only. Until it has grown to the farthest start,
        // a sweep that expands nothing may just not have got there, so it does not end the run.
        if (expanded == 0 && n >= startSpread_) break;
        if (targetExpanded) targetReached_ = true;
        // The sweep that first expands the target counts as one, so five more follow, in which
        // cheaper ways can still come in. With settleFully_ set the flood does not stop for the
        // target.
        if (targetReached_ && !settleFully_ && ++sweepsAfterTarget > 5) break;
    }
}

void SweepFlood::oneStart(int x, int y, int budget, int table, int stepLimit, int key) {
    table_ = table;
    // Costs are stored in 16 bits with either sign, and the cap keeps them within that range.
    budget_ = budget > 32000 ? 32000 : budget;
    stepLimit_ = stepLimit;
    const HexXY start{static_cast<int16_t>(x), static_cast<int16_t>(y)};
    run(&start, 1, key, 1);
}

void SweepFlood::fromHex(int x, int y, int budget, int moveClass) {
    targetX_ = -1;
    targetY_ = -1;
    oneStart(x, y, budget + floodStartValue, tableOf(moveClass), noStepLimit, neverMatchingKey);
}

void SweepFlood::fromUnit(int unit, int budget, bool unlimited) {
    if (!validUnitSlot(unit)) return;
    const unitRecord& u = model_.unit(unit);
    int limit = noStepLimit;
    if (!unlimited) {
        // The limit is on the cost of one step, not on the whole way: a step dearer than the
        // unit's full allowance is closed to it whatever the budget.
        limit = u.allowancePhase + u.allowanceReserve;
        if (u.hasFlag(unitTruckSupplied) && u.force() <= forceAxis) limit += model_.state.truckBonus[u.force()];
    }
    targetX_ = -1;
    targetY_ = -1;
    oneStart(u.hexX, u.hexY, budget + floodStartValue, tableOf(u.moveClass), limit, neverMatchingKey);
}

void SweepFlood::fromSupplyUnit(int unit, int range) {
    if (!validUnitSlot(unit)) return;
    const unitRecord& u = model_.unit(unit);
    targetX_ = -1;
    targetY_ = -1;
    oneStart(u.hexX, u.hexY, range + floodStartValue, moveTableA, noStepLimit, neverMatchingKey);
}

void SweepFlood::fromEntryPoints(int budget, int moveClass) {
    HexXY starts[entryPointCount];
    int count = 0;
    for (const entryPoint& e : model_.entryPoints) {
        if (e.force == 0 || e.force != model_.state.forceToMove || !onGrid(e.entryX, e.entryY)) continue;
        starts[count++] = HexXY{e.entryX, e.entryY};
    }
    if (count == 0) return;
    table_ = tableOf(moveClass);
    budget_ = budget + floodStartValue > 32000 ? 32000 : budget + floodStartValue;
    stepLimit_ = noStepLimit;
    targetX_ = -1;
    targetY_ = -1;
    run(starts, count, neverMatchingKey, 30);
}

// Walks back from the target towards the start, using the distances of the last run. True with
// length 0 means that no step was found or the target is the start. False means the walk got stuck
// after at least one step, and the start is then left at the hex where it stopped.
bool SweepFlood::extractPath(int tx, int ty, uint8_t path[maxPathSteps], int16_t& length) {
    std::memset(path, 0, maxPathSteps);
    length = 0;
    if (!onGrid(tx, ty)) return true;
    uint8_t back[maxPathWalk];
    int steps = 0;
    int x = tx;
    int y = ty;
    int reference = distanceAt(x, y);
    constexpr int tryOrder[6] = {0, 5, 1, 4, 2, 3};
    while (!(x == startX_ && y == startY_)) {
        if (steps >= maxPathWalk) break;
        const int g = directionToward(x, y, startX_, startY_);
        int chosen = -1;
        int nextX = 0;
        int nextY = 0;
        for (int k : tryOrder) {
            const int d = (g + k) % 6;
            const int s = slotOfDirection(x, d);
            const int nx = x + slotDx[s];
            const int ny = y + slotDy[s];
            if (!onGrid(nx, ny)) continue;
            const int l = distanceAt(nx, ny);
            if (l == 0) continue;
            // The path will be walked towards the target, so the cost is that of the step from the
            // neighbour into this hex, with the slot taken from the neighbour's column.
            const int c = stepCost(nx, ny, slotOfDirection(nx, oppositeDirection(d)));
            if (c == 0 || c > stepLimit_) continue;
            if (l + c == reference && l < reference) {
                chosen = d;
                nextX = nx;
                nextY = ny;
                reference = l;
            }
        }
        if (chosen < 0) break;
        back[steps++] = static_cast<uint8_t>(chosen);
        x = nextX;
        y = nextY;
    }
    if (steps == 0) return true;
    if (!(x == startX_ && y == startY_)) {
        startX_ = x;
        startY_ = y;
        return false;
    }
    // The steps were collected from the target backwards, so both their order and each direction
    // are turned round. The 1 added keeps 0 free for no step: back steps 0, 1 become 5, 4.
    for (int i = 0; i < steps; ++i) path[i] = static_cast<uint8_t>(oppositeDirection(back[steps - 1 - i]) + 1);
    length = static_cast<int16_t>(steps);
    return true;
}

bool SweepFlood::planStackPath(moveOrder& order, bool limited) {
    const int table = tableOf(order.moveClass);
    bool ok = false;
    for (int attempt = 0; attempt < 3 && !ok; ++attempt) {
        table_ = table;
        const int budget = limited ? order.movementLeft + floodStartValue : noStepLimit;
        budget_ = budget > 32000 ? 32000 : budget;
        stepLimit_ = order.stepLimit;
        targetX_ = order.destX;
        targetY_ = order.destY;
        order.pathKey[0] = order.destX;
        order.pathKey[1] = order.destY;
        order.pathKey[2] = order.moveClass;
        const HexXY start{order.hexX, order.hexY};
        const int key = moveTableOfClass(order.moveClass) >= 0 ? static_cast<int>(order.moveClass) : 4;
        run(&start, 1, key, 1);
        ok = extractPath(order.destX, order.destY, order.path, order.pathLength);
        // Makes the next attempt flood again from the order's hex instead of resuming the
        // distances in which the walk got stuck.
        if (!ok) invalidate();
    }
    targetX_ = -1;
    targetY_ = -1;
    stepLimit_ = noStepLimit;
    return ok;
}

} // namespace tavik::test
