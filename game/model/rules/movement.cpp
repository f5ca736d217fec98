#include "game/model/rules/movement.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "game/model/records/hexGeometry.h"
#include "game/model/records/deterministic.h"

namespace tavik {

const int16_t moveCostTables[moveTableCount][costColumns] = {
    {0, 2, 3, 4, 2, 3, 4, 1, 1, 4, 2, 2},      // A: moveClass 4
    {0, 3, 8, 12, 3, 8, 12, 2, 3, -1, 3, 2},   // B: moveClass 1, 2
    {0, 2, 6, 10, 2, 6, 10, 1, 8, -1, 2, 2},   // C: moveClass 3
    {0, 4, 4, 4, 4, 4, 4, 2, 4, 8, 1, 1},      // D: moveClass 0
};

namespace {

// In the eight-slot form a slot's offset is the same for both column parities.
constexpr int8_t slotDx[8] = {0, 1, 1, 1, 0, -1, -1, -1};
constexpr int8_t slotDy[8] = {-1, -1, 0, 1, 1, 1, 0, -1};
// The slot of each hex direction, by column parity.
constexpr int8_t directionSlotEven[6] = {0, 2, 3, 4, 5, 6};
constexpr int8_t directionSlotOdd[6] = {0, 1, 2, 4, 6, 7};

constexpr int16_t neverMatchingKey = -2;

MoveDataWarning moveDataWarning = nullptr;

void warn(const char* text) {
    if (moveDataWarning != nullptr) moveDataWarning(text);
}

int slotOfDirection(int x, int d) { return (x & 1) != 0 ? directionSlotOdd[d] : directionSlotEven[d]; }

unsigned terrainColumn(const mapCell& c) {
    const unsigned t = c.terrainClass();
    return t > 7 ? 7u : t;
}

int roadColumnOf(const mapCell& c) {
    if (c.roadLinks() == 0) return 0;
    return c.roadClass() == 1 ? costMainRoadColumn : costMinorRoadColumn;
}

// Whether a step may start or end on the hex for the side to move: it needs terrain and an
// owner, and neither a unit of the other side on top nor the other side's defended mark.
bool stepHexOpen(const GameModel& model, int x, int y, int enemySide, uint32_t enemyMarks) {
    const mapCell& c = model.cell(x, y);
    if (c.terrainClass() == 0 || c.owner() == sideNone) return false;
    if ((c.flags & enemyMarks) != 0) return false;
    const unsigned top = c.topUnit();
    if (top != 0 && validUnitSlot(static_cast<int>(top)) && model.unit(static_cast<int>(top)).side() == enemySide) return false;
    return true;
}

int tableOrWarn(int moveClass, int code, int caller) {
    const int t = moveTableOfClass(moveClass);
    if (t >= 0) return t;
    char text[64];
    if (code == 0) {
        std::snprintf(text, sizeof(text), "MoveData Error [0] %d, %d", caller, moveClass);
    } else {
        std::snprintf(text, sizeof(text), "MoveData Error [%d]", code);
    }
    warn(text);
    return moveTableA;
}

void ensureTables(GameModel& model) {
    if (!model.rules.movement.tablesBuilt) buildMoveTables(model);
}

void invalidateFloodCache(movementState& m) {
    m.cacheX = -1;
    m.cacheY = -1;
    m.cacheKey = -1;
    m.cacheLimit = noStepLimit;
    m.cacheBudget = -1;
}

// Working memory of the flood, rebuilt from the distance map at every flood (a flood that
// goes on finds its waiting hexes there), so it can be shared by every model of the thread.
// The best distance known for each hex has a rim of one column and one row on either side,
// so that a hex on the edge of the grid may look at all its slots without a bounds test.
constexpr int queueDistances = 16;
static_assert(maxStepCost < queueDistances, "a step must not wrap round the buckets");
constexpr int scratchRim = mapRows + 1;
constexpr uint16_t notReached = 0xFFFF;
constexpr int costNever = 0x8000;   // a step the flood may not take: beyond any budget

struct FloodScratch {
    // Hexes waiting at distance d are in bucket 2 (d mod 16) + the parity of their column,
    // each a stack: the parity says which six of its eight slots a hex uses, and it is known
    // when the hex is filed, so expanding a bucket never asks for it. A hex whose best
    // distance fell since it was filed is skipped when its old entry comes up.
    int bucketSize[2 * queueDistances];
    int16_t bucket[2 * queueDistances][mapCells];
    uint16_t bestRim[scratchRim + mapCells + scratchRim];
    uint16_t* best() { return bestRim + scratchRim; }
};

FloodScratch& floodScratch() {
    static thread_local std::unique_ptr<FloodScratch> scratch = std::make_unique<FloodScratch>();
    return *scratch;
}

int bucketOf(int distance, int parity) { return 2 * (distance & (queueDistances - 1)) + parity; }

void fileHex(FloodScratch& q, int index, int distance) {
    const int k = bucketOf(distance, (index / mapRows) & 1);
    q.bucket[k][q.bucketSize[k]++] = static_cast<int16_t>(index);
}

// Expands the hexes of one bucket (all of column parity Parity, waiting at `current`) from
// the top of its stack down; answers how many were left when the target came up, else -1.
template <int Parity>
int expandBucket(FloodScratch& q, const uint8_t (*table)[moveTableBytesPerHex], int b, int current, int budget,
                 const int* costOf, int targetIndex) {
    // The six real slots of a column of this parity (the other two are always empty), and
    // the parity of the neighbour each leads to.
    constexpr int8_t slots[6] = {0, Parity != 0 ? 1 : 2, Parity != 0 ? 2 : 3, 4, Parity != 0 ? 6 : 5, Parity != 0 ? 7 : 6};
    uint16_t* const best = q.best();
    const int16_t* const entries = q.bucket[b];
    int size = q.bucketSize[b];
    while (size > 0) {
        const int index = entries[--size];
        if (static_cast<unsigned>(index) >= static_cast<unsigned>(mapCells) || best[index] != current) continue;
        const uint8_t* bytes = table[index];
        const uint32_t packed = static_cast<uint32_t>(bytes[0]) << 24 | static_cast<uint32_t>(bytes[1]) << 16 |
                                static_cast<uint32_t>(bytes[2]) << 8 | bytes[3];
        if (packed != 0) {
#pragma GCC unroll 6
            for (int i = 0; i < 6; ++i) {
                const int s = slots[i];
                const int nd = current + costOf[(packed >> (28 - 4 * s)) & 0x0F];
                const int n = index + slotDx[s] * mapRows + slotDy[s];
                if ((nd <= budget) & (nd < best[n])) {
                    best[n] = static_cast<uint16_t>(nd);
                    const int k = bucketOf(nd, Parity ^ (slotDx[s] != 0 ? 1 : 0));
                    q.bucket[k][q.bucketSize[k]++] = static_cast<int16_t>(n);
                }
            }
        }
        if (index == targetIndex) return size;
    }
    return -1;
}

// Expands the waiting hexes in order of distance, each once, until none waits or the target
// has been expanded. A hex is expanded with its shortest distance, so the map is the one any
// complete flood gives (distances are unique); stopping at the target leaves every hex nearer
// than the target final, which is all a path read back from the target looks at. The
// distances are kept in the scratch while the flood runs and written into the map at the end.
void expandQueue(movementState& m, FloodScratch& q, int current, int targetIndex) {
    const uint8_t(*table)[moveTableBytesPerHex] = m.tables[m.floodTable];
    const int budget = m.budget;
    int costOf[16];
    for (int c = 0; c < 16; ++c) costOf[c] = c == 0 || c > m.stepLimit ? costNever : c;
    const uint16_t* const best = q.best();
    int emptyDistances = 0;
    // Where the flood stopped: the bucket whose entries below `left` still wait, and whether
    // the odd bucket of that distance waits whole.
    int stoppedIn = -1;
    int left = 0;
    while (emptyDistances < queueDistances) {
        const int even = bucketOf(current, 0);
        if (q.bucketSize[even] == 0 && q.bucketSize[even + 1] == 0) {
            ++emptyDistances;
            ++current;
            continue;
        }
        emptyDistances = 0;
        // Every step costs at least 1, so nothing is filed at this distance while it empties.
        left = expandBucket<0>(q, table, even, current, budget, costOf, targetIndex);
        if (left >= 0) {
            stoppedIn = even;
            break;
        }
        left = expandBucket<1>(q, table, even + 1, current, budget, costOf, targetIndex);
        if (left >= 0) {
            stoppedIn = even + 1;
            break;
        }
        q.bucketSize[even] = 0;
        q.bucketSize[even + 1] = 0;
        ++current;
    }
    if (stoppedIn >= 0) m.targetReached = true;
    // Expanded are the hexes below the distance reached and those at it that left a bucket.
    int16_t* const distance = m.distance;
    for (int i = 0; i < mapCells; ++i) {
        const int d = best[i];
        distance[i] = static_cast<int16_t>(d == notReached ? 0 : (d <= current ? d : -d));
    }
    auto stillWaiting = [&](int b, int count) {
        for (int j = 0; j < count; ++j) {
            const int index = q.bucket[b][j];
            if (static_cast<unsigned>(index) < static_cast<unsigned>(mapCells) && best[index] == current) {
                distance[index] = static_cast<int16_t>(-current);
            }
        }
    };
    if (stoppedIn >= 0) {
        stillWaiting(stoppedIn, left);
        if ((stoppedIn & 1) == 0) stillWaiting(stoppedIn + 1, q.bucketSize[stoppedIn + 1]);
    }
}

// The flood proper, after the parameters were set. `starts` are the start hexes (the last
// counts as the flood's start); key < 0 never continues a cached flood.
void runFlood(GameModel& model, const HexXY* starts, int startCount, int key) {
    ensureTables(model);
    movementState& m = model.rules.movement;
    const HexXY main = starts[startCount - 1];
    m.startX = main.x;
    m.startY = main.y;

    const bool cached = key >= 0 && m.cacheKey == key && m.cacheX == main.x && m.cacheY == main.y &&
                        m.cacheLimit == m.stepLimit && m.cacheBudget == m.budget;
    FloodScratch& q = floodScratch();
    for (int& size : q.bucketSize) size = 0;
    uint16_t* const best = q.best();
    std::memset(q.bestRim, 0xFF, sizeof(q.bestRim));
    int current = floodStartValue;
    if (cached) {
        // Go on from the hexes the last flood left waiting.
        current = 0x7FFF;
        for (int i = 0; i < mapCells; ++i) {
            const int v = m.distance[i];
            if (v == 0) continue;
            best[i] = static_cast<uint16_t>(v < 0 ? -v : v);
            if (v < 0) {
                fileHex(q, i, -v);
                current = -v < current ? -v : current;
            }
        }
    } else {
        for (int i = 0; i < startCount; ++i) {
            const HexXY s = starts[i];
            if (!onGrid(s.x, s.y)) continue;
            const int index = s.x * mapRows + s.y;
            if (best[index] == floodStartValue) continue;   // two entry points on one hex
            best[index] = floodStartValue;
            fileHex(q, index, floodStartValue);
        }
    }
    m.cacheX = main.x;
    m.cacheY = main.y;
    m.cacheKey = static_cast<int16_t>(key >= 0 ? key : neverMatchingKey);
    m.cacheLimit = m.stepLimit;
    m.cacheBudget = m.budget;

    const bool hasTarget = m.targetX >= 0 && m.targetY >= 0 && onGrid(m.targetX, m.targetY);
    const int targetIndex = hasTarget ? m.targetX * mapRows + m.targetY : -1;
    // A flood that goes on may have expanded the target already.
    m.targetReached = cached && hasTarget && m.distance[targetIndex] > 0;
    if (!m.targetReached) expandQueue(m, q, current, targetIndex);
}

} // namespace

int moveTableOfClass(int moveClass) {
    switch (moveClass) {
    case 0: return moveTableD;
    case 1:
    case 2: return moveTableB;
    case 3: return moveTableC;
    case 4: return moveTableA;
    default: return -1;
    }
}

void setMoveDataWarning(MoveDataWarning fn) { moveDataWarning = fn; }

void buildMoveTables(GameModel& model) {
    movementState& m = model.rules.movement;
    std::memset(m.tables, 0, sizeof(m.tables));
    const int enemySide = model.sideNotToMove();
    const uint32_t enemyMarks = model.sideToMove() == sideAllied ? (cellAxisWeakDefended | cellAxisStrongDefended)
                                                                 : (cellAlliedWeakDefended | cellAlliedStrongDefended);
    const bool zonesOn = !m.zonesOff;
    // What each step needs of a hex, read once per hex rather than once per neighbour.
    struct HexTerms {
        bool open;
        uint8_t terrain;   // cost column 1-7
        uint8_t road;      // 0, 10 or 11
        uint8_t zone;
    };
    static thread_local HexTerms terms[mapCells];
    for (int index = 0; index < mapCells; ++index) {
        const mapCell& c = model.map[index];
        HexTerms& t = terms[index];
        t.open = stepHexOpen(model, index / mapRows, index % mapRows, enemySide, enemyMarks);
        t.terrain = static_cast<uint8_t>(terrainColumn(c));
        t.road = static_cast<uint8_t>(roadColumnOf(c));
        t.zone = static_cast<uint8_t>(zonesOn ? c.zoneOfControl() : 0);
    }

    for (int x = 0; x < mapColumns; ++x) {
        for (int y = 0; y < mapRows; ++y) {
            const int index = x * mapRows + y;
            const HexTerms& h = terms[index];
            if (!h.open) continue;
            const mapCell& hc = model.map[index];
            uint8_t sides[6];
            const bool anyHexside = getHexsideFeatures(model, x, y, sides) != 0;
            for (int d = 0; d < 6; ++d) {
                const int s = slotOfDirection(x, d);
                const int nx = x + slotDx[s];
                const int ny = y + slotDy[s];
                if (!onGrid(nx, ny)) continue;
                const int nIndex = nx * mapRows + ny;
                const HexTerms& n = terms[nIndex];
                if (!n.open) continue;
                const int zones = h.zone + n.zone;
                const int byte = s >> 1;
                const int shift = (s & 1) != 0 ? 0 : 4;
                if (h.road != 0 && hc.hasRoadToward(d)) {
                    // Along a road the hexside does not count: the road bridges it.
                    const int r = model.map[nIndex].roadClass() == 1 ? costMainRoadColumn : costMinorRoadColumn;
                    for (int t = 0; t < moveTableCount; ++t) {
                        const int cost = (moveCostTables[t][h.road] + moveCostTables[t][r] + zones) / 2;
                        m.tables[t][index][byte] |= static_cast<uint8_t>((cost > maxStepCost ? maxStepCost : cost) << shift);
                    }
                    continue;
                }
                int sideColumn = 0;
                if (anyHexside) {
                    const unsigned f = sides[d];
                    if (f == hexsideRiver || f == hexsideRiverBlown) sideColumn = costRiverColumn;
                    else if (f == hexsideMajorRiver || f == hexsideMajorRiverBlown) sideColumn = costMajorRiverColumn;
                }
                for (int t = 0; t < moveTableCount; ++t) {
                    const int side = moveCostTables[t][sideColumn];
                    if (side == costImpassable) continue;
                    const int cost = side + (moveCostTables[t][n.terrain] + moveCostTables[t][h.terrain] + zones) / 2;
                    m.tables[t][index][byte] |= static_cast<uint8_t>((cost > maxStepCost ? maxStepCost : cost) << shift);
                }
            }
        }
    }
    m.tablesBuilt = true;
    invalidateFloodCache(m);
    if (model.order.selectionActive != 0) planStackPath(model, model.order, true);
}

void rebuildMoveTablesVisible(GameModel& model) { buildMoveTables(model); }

void rebuildMoveTablesNoTraffic(GameModel& model) {
    model.rules.movement.zonesOff = true;
    buildMoveTables(model);
    model.rules.movement.zonesOff = false;
}

int stepCostInSlot(const GameModel& model, int table, int x, int y, int slot) {
    if (!onGrid(x, y) || table < 0 || table >= moveTableCount || slot < 0 || slot > 7) return 0;
    const uint8_t b = model.rules.movement.tables[table][x * mapRows + y][slot >> 1];
    return (slot & 1) != 0 ? (b & 0x0F) : (b >> 4);
}

int moveCostInDirection(GameModel& model, int x, int y, int d, int moveClass, int caller) {
    const int t = tableOrWarn(moveClass, 0, caller);
    if (!onGrid(x, y) || d < 0 || d > 5) return 0;
    ensureTables(model);
    return stepCostInSlot(model, t, x, y, slotOfDirection(x, d));
}

int stepCostToward(const GameModel& model, int x, int y, int d, int table) {
    if (!model.rules.movement.tablesBuilt || !onGrid(x, y) || d < 0 || d > 5) return 0;
    return stepCostInSlot(model, table, x, y, slotOfDirection(x, d));
}

void cellEntryCosts(const GameModel& model, int x, int y, int out[3]) {
    if (!onGrid(x, y)) {
        out[0] = out[1] = out[2] = 0;
        return;
    }
    const mapCell& c = model.cell(x, y);
    const int road = roadColumnOf(c);
    const int column = road != 0 ? road : static_cast<int>(terrainColumn(c));
    for (int t = 0; t < 3; ++t) out[t] = static_cast<int>(c.zoneOfControl()) + moveCostTables[t][column];
}

int distanceAt(const GameModel& model, int x, int y) {
    if (!onGrid(x, y)) return 0;
    return std::abs(model.rules.movement.distance[x * mapRows + y]);
}

namespace {

void floodOneStart(GameModel& model, int x, int y, int budget, int table, int stepLimit, int key) {
    movementState& m = model.rules.movement;
    m.floodTable = static_cast<int16_t>(table);
    m.budget = static_cast<int16_t>(budget > 32000 ? 32000 : budget);
    m.stepLimit = static_cast<int16_t>(stepLimit);
    const HexXY start{static_cast<int16_t>(x), static_cast<int16_t>(y)};
    runFlood(model, &start, 1, key);
}

} // namespace

void floodFromUnit(GameModel& model, int unit, int budget, bool unlimited) {
    if (!validUnitSlot(unit)) return;
    const unitRecord& u = model.unit(unit);
    const int table = tableOrWarn(u.moveClass, 2, 0);
    int limit = noStepLimit;
    if (!unlimited) {
        limit = u.allowancePhase + u.allowanceReserve;
        if (u.hasFlag(unitTruckSupplied) && u.force() <= forceAxis) limit += model.state.truckBonus[u.force()];
    }
    model.rules.movement.targetX = -1;
    model.rules.movement.targetY = -1;
    floodOneStart(model, u.hexX, u.hexY, budget + floodStartValue, table, limit, neverMatchingKey);
}

void floodFromHex(GameModel& model, int x, int y, int budget, int moveClass) {
    const int table = tableOrWarn(moveClass, 2, 0);
    model.rules.movement.targetX = -1;
    model.rules.movement.targetY = -1;
    floodOneStart(model, x, y, budget + floodStartValue, table, noStepLimit, neverMatchingKey);
}

void floodFromSupplyUnit(GameModel& model, int unit, int range) {
    if (!validUnitSlot(unit)) return;
    const unitRecord& u = model.unit(unit);
    model.rules.movement.targetX = -1;
    model.rules.movement.targetY = -1;
    floodOneStart(model, u.hexX, u.hexY, range + floodStartValue, moveTableA, noStepLimit, neverMatchingKey);
}

void floodFromEntryPoints(GameModel& model, int budget, int moveClass) {
    HexXY starts[entryPointCount];
    int count = 0;
    for (const entryPoint& e : model.entryPoints) {
        if (e.force == 0 || e.force != model.state.forceToMove || !onGrid(e.entryX, e.entryY)) continue;
        starts[count++] = HexXY{e.entryX, e.entryY};
    }
    if (count == 0) return;
    movementState& m = model.rules.movement;
    m.floodTable = static_cast<int16_t>(tableOrWarn(moveClass, 2, 0));
    m.budget = static_cast<int16_t>(budget + floodStartValue > 32000 ? 32000 : budget + floodStartValue);
    m.stepLimit = noStepLimit;
    m.targetX = -1;
    m.targetY = -1;
    runFlood(model, starts, count, neverMatchingKey);
}

bool extractPath(GameModel& model, int tx, int ty, uint8_t path[maxPathSteps], int16_t& length) {
    std::memset(path, 0, maxPathSteps);
    length = 0;
    movementState& m = model.rules.movement;
    if (m.floodTable < 0 || m.floodTable >= moveTableCount) {
        warn("MoveData Error [1]");
        m.floodTable = moveTableA;
    }
    if (!onGrid(tx, ty)) return true;
    uint8_t back[maxPathWalk];
    int steps = 0;
    int x = tx;
    int y = ty;
    int reference = distanceAt(model, x, y);
    // Walk back from the target; among the neighbours whose distance plus the step leads
    // exactly to the current reference the direction order below decides. The step priced
    // is the one the flood took, from the neighbour into the current hex: a one-way road
    // link or a hexside feature stored on one side only makes the two directions of a
    // hexside cost differently, and the cost of going back would find no predecessor.
    constexpr int tryOrder[6] = {0, 5, 1, 4, 2, 3};
    while (!(x == m.startX && y == m.startY)) {
        if (steps >= maxPathWalk) break;
        const int g = directionToward(x, y, m.startX, m.startY);
        int chosen = -1;
        int nextX = 0;
        int nextY = 0;
        for (int k : tryOrder) {
            const int d = (g + k) % 6;
            const int s = slotOfDirection(x, d);
            const int nx = x + slotDx[s];
            const int ny = y + slotDy[s];
            if (!onGrid(nx, ny)) continue;
            const int l = distanceAt(model, nx, ny);
            if (l == 0) continue;
            const int c = stepCostInSlot(model, m.floodTable, nx, ny, slotOfDirection(nx, oppositeDirection(d)));
            if (c == 0 || c > m.stepLimit) continue;   // a step the flood could not take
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
    if (!(x == m.startX && y == m.startY)) {
        // The walk gave up here; the next flood starts afresh from this hex.
        m.startX = static_cast<int16_t>(x);
        m.startY = static_cast<int16_t>(y);
        return false;
    }
    for (int i = 0; i < steps; ++i) {
        path[i] = static_cast<uint8_t>(oppositeDirection(back[steps - 1 - i]) + 1);
    }
    length = static_cast<int16_t>(steps);
    return true;
}

bool planStackPath(GameModel& model, moveOrder& order, bool limited) {
    movementState& m = model.rules.movement;
    m.floodTable = static_cast<int16_t>(tableOrWarn(order.moveClass, 2, 0));
    const int budget = limited ? order.movementLeft + floodStartValue : noStepLimit;
    m.budget = static_cast<int16_t>(budget > 32000 ? 32000 : budget);
    m.stepLimit = order.stepLimit;
    m.targetX = order.destX;
    m.targetY = order.destY;
    order.pathKey[0] = order.destX;
    order.pathKey[1] = order.destY;
    order.pathKey[2] = order.moveClass;
    const HexXY start{order.hexX, order.hexY};
    const int key = moveTableOfClass(order.moveClass) >= 0 ? static_cast<int>(order.moveClass) : 4;
    runFlood(model, &start, 1, key);
    // A continued flood reads back the same path as a fresh one (the distances up to the
    // target are final either way), so a walk that fails would fail again on a fresh flood.
    const bool ok = extractPath(model, order.destX, order.destY, order.path, order.pathLength);
    m.targetX = -1;
    m.targetY = -1;
    m.stepLimit = noStepLimit;
    return ok;
}

} // namespace tavik
