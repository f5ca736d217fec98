/*
 * Works out what a step costs and where movement can lead. buildMoveTables turns the map into
 * packed step costs for each cost table. A flood then spreads total costs from its start hexes
 * into the shared distance grid, and extractPath walks that grid back from a target to the start.
 * All of this state sits in model.rules.movement, so a new flood replaces the parameters and
 * distances of the last one unless runFlood can continue it. The tables show the map as it stood
 * for the side to move when they were built, so they must be rebuilt when that changes.
 */
#include "game/model/movement.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "game/model/hexGeometry.h"
#include "game/model/deterministic.h"

namespace tavik {

// Column 0 is the zero cost of a hexside without a river, columns 1 to 7 are terrain, 8 and 9
// rivers, 10 and 11 roads. Terrain and road values are averaged over the two hexes of a step,
// while a river value is added whole. An entry of -1 forbids the crossing.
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
// From (4, 10), an even column, direction 2 is slot 3 and leads to (5, 11); from (5, 10) it is
// slot 2 and leads to (6, 10). Even columns leave slots 1 and 7 unused, odd columns 3 and 5; their
// costs stay 0, so a loop over all eight slots passes over them.
constexpr int8_t directionSlotOdd[6] = {0, 1, 2, 4, 6, 7};

// Stored as the key of a flood that must not be continued. Keys that may match are 0 or more, so
// this value equals none of them.
constexpr int16_t neverMatchingKey = -2;
constexpr int maxSweeps = 30000;   // far beyond any flood that converges; keeps counters in range

MoveDataWarning moveDataWarning = nullptr;

void warn(const char* text) {
    if (moveDataWarning != nullptr) moveDataWarning(text);
}

int slotOfDirection(int x, int d) { return (x & 1) != 0 ? directionSlotOdd[d] : directionSlotEven[d]; }

// Classes above 7 are priced as 7, which keeps the lookup out of the river columns.
unsigned terrainColumn(const mapCell& c) {
    const unsigned t = c.terrainClass();
    return t > 7 ? 7u : t;
}

// The result 0 means no road. Every road class other than 1 is priced as a minor road.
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

// An unknown movement class is reported and then priced with table A, so callers get a usable
// table index in every case. Code 0 adds the caller's number and the class to the text; other
// codes print only themselves.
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

// Key -1 matches no continuable flood, so the next runFlood clears the grid and starts again. The
// distances themselves stay in place and can still be read until then.
void invalidateFloodCache(movementState& m) {
    m.cacheX = -1;
    m.cacheY = -1;
    m.cacheKey = -1;
    m.cacheLimit = noStepLimit;
}

// One sweep over the box of columns cx - n .. cx + n and rows cy - n .. cy + n; answers how
// many hexes it expanded and whether the target was among them.
int sweep(movementState& m, int n, bool& targetExpanded) {
    const int x0 = m.startX - n < 0 ? 0 : m.startX - n;
    const int x1 = m.startX + n >= mapColumns ? mapColumns - 1 : m.startX + n;
    const int y0 = m.startY - n < 0 ? 0 : m.startY - n;
    const int y1 = m.startY + n >= mapRows ? mapRows - 1 : m.startY + n;
    const uint8_t(*table)[moveTableBytesPerHex] = m.tables[m.floodTable];
    const int limit = m.stepLimit;
    const int budget = m.budget;
    int expanded = 0;

    // The sign of a distance is its state: 0 is not reached, negative is reached but waiting to be
    // expanded, positive is expanded. Expanding a hex flips it to positive and offers its cost to
    // the neighbours.
    auto visit = [&](int x, int y) {
        const int index = x * mapRows + y;
        const int16_t value = m.distance[index];
        if (value >= 0) return;
        const int d = -value;
        m.distance[index] = static_cast<int16_t>(d);
        ++expanded;
        if (x == m.targetX && y == m.targetY) targetExpanded = true;
        const uint8_t* bytes = table[index];
        for (int s = 7; s >= 0; --s) {
            // Two slots share a byte, the even one in the high half: slot 4 is the high half of
            // byte 2 and slot 5 the low half. A cost of 0 means that there is no step.
            const int c = (s & 1) != 0 ? (bytes[s >> 1] & 0x0F) : (bytes[s >> 1] >> 4);
            if (c == 0 || c > limit) continue;
            const int nd = d + c;
            // The budget bounds the total and the limit above bounds a single step. Budgets are
            // capped at 32000 where they are set, so an accepted total fits the 16-bit grid.
            if (nd > budget) continue;
            const int nx = x + slotDx[s];
            const int ny = y + slotDy[s];
            if (!onGrid(nx, ny)) continue;
            int16_t& v = m.distance[nx * mapRows + ny];
            // A cheaper total reopens a hex that was already expanded: with 12 stored and 10
            // offered it becomes -10 and is expanded again. An equal total changes nothing, and
            // that is what lets the flood come to rest.
            if (v == 0 || std::abs(v) > nd) v = static_cast<int16_t>(-nd);
        }
    };

    // A neighbour that lies ahead in the scan is expanded within the same sweep, one that lies
    // behind waits for the next. Changing the scan order from sweep to sweep lets costs run
    // quickly in different directions.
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

// The flood proper, after the parameters were set. `starts` are the start hexes (the last
// counts as the flood's start); key < 0 never continues a cached flood.
void runFlood(GameModel& model, const HexXY* starts, int startCount, int key, int firstSweep) {
    ensureTables(model);
    movementState& m = model.rules.movement;
    const HexXY main = starts[startCount - 1];
    m.startX = main.x;
    m.startY = main.y;

    int n = firstSweep;
    // A flood is continued only for the same key, start hex and step limit. It then keeps the grid
    // and goes on with the next larger box, which saves repeating the sweeps when only the
    // destination moved.
    const bool cached = key >= 0 && m.cacheKey == key && m.cacheX == main.x && m.cacheY == main.y &&
                        m.cacheLimit == m.stepLimit;
    if (cached) {
        n = m.lastSweep + 1;
    } else {
        std::memset(m.distance, 0, sizeof(m.distance));
        int spread = 0;
        for (int i = 0; i < startCount; ++i) {
            const HexXY s = starts[i];
            if (!onGrid(s.x, s.y)) continue;
            // Starts get floodStartValue instead of 0, because 0 already means not reached. Each
            // distance in the grid therefore carries this offset, and budgets have it added as
            // well.
            m.distance[s.x * mapRows + s.y] = static_cast<int16_t>(-floodStartValue);
            const int dx = std::abs(s.x - main.x);
            const int dy = std::abs(s.y - main.y);
            spread = dx > spread ? dx : spread;
            spread = dy > spread ? dy : spread;
        }
        // The spread is the larger of the column and row gaps to the main start: a start at (10,
        // 20) with the main one at (40, 25) gives 30.
        m.startSpread = static_cast<int16_t>(spread);
    }
    m.cacheX = main.x;
    m.cacheY = main.y;
    m.cacheKey = static_cast<int16_t>(key >= 0 ? key : neverMatchingKey);
    m.cacheLimit = m.stepLimit;

    const bool hasTarget = m.targetX >= 0 && m.targetY >= 0 && onGrid(m.targetX, m.targetY);
    // A continued flood may already have a cost for the target, waiting or expanded, and then the
    // countdown below begins with its first sweep.
    m.targetReached = hasTarget && m.distance[m.targetX * mapRows + m.targetY] != 0;
    int sweepsAfterTarget = 0;
    // The box must grow by one hex per sweep. A sweep can mark hexes at most one beyond its box,
    // and the next box takes these in, so once all starts are covered an empty sweep proves that
    // nothing is waiting anywhere.
    for (; n < maxSweeps; ++n) {
        bool targetExpanded = false;
        const int expanded = sweep(m, n, targetExpanded);
        m.lastSweep = static_cast<int16_t>(n);
        // An empty sweep ends the flood only once its box holds every start hex: a start
        // beyond the box has not been looked at yet.
        if (expanded == 0 && n >= m.startSpread) break;
        if (targetExpanded) m.targetReached = true;
        // The sweep that reaches the target counts as the first, and five more follow before the
        // flood stops. They give a longer but cheaper way round time to lower the target's
        // distance.
        if (m.targetReached && ++sweepsAfterTarget > 5) break;
    }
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

// Fills the step costs of all tables for the side to move. A cost belongs to the step out of a hex
// in one direction, so the two directions across a hexside are stored separately and may differ.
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
    // Every entry is rewritten on each build before it is read, so nothing carries over. Static
    // storage keeps an array of this size off the stack.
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
                // Only this hex's own road link is asked, so a link stored on one side gives the
                // road price in that direction alone.
                if (h.road != 0 && hc.hasRoadToward(d)) {
                    // Along a road the hexside does not count: the road bridges it.
                    const int r = model.map[nIndex].roadClass() == 1 ? costMainRoadColumn : costMinorRoadColumn;
                    for (int t = 0; t < moveTableCount; ++t) {
                        // In table A two road hexes cost (2 + 2) / 2 = 2. With one zone point
                        // between them the sum is 5, which still rounds down to 2; with two points
                        // the step costs 3.
                        const int cost = (moveCostTables[t][h.road] + moveCostTables[t][r] + zones) / 2;
                        m.tables[t][index][byte] |= static_cast<uint8_t>((cost > maxStepCost ? maxStepCost : cost) << shift);
                    }
                    continue;
                }
                int sideColumn = 0;
                if (anyHexside) {
                    const unsigned f = sides[d];
                    // A river costs the same whether or not it is marked blown. Other hexside
                    // features leave column 0, which adds nothing.
                    if (f == hexsideRiver || f == hexsideRiverBlown) sideColumn = costRiverColumn;
                    else if (f == hexsideMajorRiver || f == hexsideMajorRiverBlown) sideColumn = costMajorRiverColumn;
                }
                for (int t = 0; t < moveTableCount; ++t) {
                    const int side = moveCostTables[t][sideColumn];
                    // The half byte stays 0, and the flood and the path walk both read that as no
                    // step.
                    if (side == costImpassable) continue;
                    // In table A, going between terrain 1 and 2 costs (2 + 3) / 2 = 2, and with
                    // one zone point (2 + 3 + 1) / 2 = 3. The smallest possible sum is 1 + 1, so
                    // an allowed step never comes out as 0.
                    const int cost = side + (moveCostTables[t][n.terrain] + moveCostTables[t][h.terrain] + zones) / 2;
                    // The cap keeps a cost within its four bits. OR is enough because the tables
                    // were cleared first and each slot is written once per build.
                    m.tables[t][index][byte] |= static_cast<uint8_t>((cost > maxStepCost ? maxStepCost : cost) << shift);
                }
            }
        }
    }
    // Set before the path is planned again, since planning floods and a flood builds the tables
    // when this flag is still false.
    m.tablesBuilt = true;
    // Distances from the old costs must not be continued with the new ones.
    invalidateFloodCache(m);
    if (model.order.selectionActive != 0) planStackPath(model, model.order, true);
}

void rebuildMoveTablesVisible(GameModel& model) { buildMoveTables(model); }

// Builds the tables with all zone points taken as 0. The flag counts only during the build, so the
// zone-free costs stay in force until the tables are built again.
void rebuildMoveTablesNoTraffic(GameModel& model) {
    model.rules.movement.zonesOff = true;
    buildMoveTables(model);
    model.rules.movement.zonesOff = false;
}

// Answers 0 for arguments out of range as well as for a step that is not possible.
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

// Gives the cost of the hex by itself for the first three tables, without averaging or rivers. A
// road replaces the terrain cost, and the zone points are added whole.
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

// Drops the waiting or expanded sign. The result still includes floodStartValue, and 0 means not
// reached or off the grid.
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
    runFlood(model, &start, 1, key, 1);
}

} // namespace

// The budget limits the whole way, while the unit's allowances limit each single step unless
// unlimited is set. No target is given, so the flood runs until nothing within the budget is left
// to expand.
void floodFromUnit(GameModel& model, int unit, int budget, bool unlimited) {
    if (!validUnitSlot(unit)) return;
    const unitRecord& u = model.unit(unit);
    const int table = tableOrWarn(u.moveClass, 2, 0);
    int limit = noStepLimit;
    if (!unlimited) {
        limit = u.allowancePhase + u.allowanceReserve;
        // The force is checked first because it indexes truckBonus.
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

// Supply range is measured with table A, whatever the unit's own movement class.
void floodFromSupplyUnit(GameModel& model, int unit, int range) {
    if (!validUnitSlot(unit)) return;
    const unitRecord& u = model.unit(unit);
    model.rules.movement.targetX = -1;
    model.rules.movement.targetY = -1;
    floodOneStart(model, u.hexX, u.hexY, range + floodStartValue, moveTableA, noStepLimit, neverMatchingKey);
}

// Floods from all entry hexes of the force to move at once, so each hex ends with the cost from
// the cheapest of them. Without a matching entry point it returns early and the grid keeps its
// previous content.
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
    // Starting at sweep 30 opens with a wide box around the last entry hex, which takes in other
    // entry hexes sooner.
    runFlood(model, starts, count, neverMatchingKey, 30);
}

// Turns the distance grid into steps from start to target, using the table and step limit still
// set from the flood. False means that the walk broke off partway. True with length 0 covers a
// target off the grid, one equal to the start and one with no way back at all, so callers must
// look at the length too.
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
        // Directions are tried from the one pointing at the start outwards: with g = 2 the order
        // is 2, 1, 3, 0, 4, 5. Among equally cheap ways this favours the straighter one.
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
            // With a reference of 10, a neighbour at 7 whose step costs 3 fits. The reference then
            // drops to 7, and in a settled flood no other neighbour can reach this hex that
            // cheaply, so the first fit stands.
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
    // The walk ran backwards, so the steps are reversed in order and direction, and 1 is added to
    // keep 0 for unused entries. Directions 3, 4 noted on the way back become the path 2, 1.
    for (int i = 0; i < steps; ++i) {
        path[i] = static_cast<uint8_t>(oppositeDirection(back[steps - 1 - i]) + 1);
    }
    length = static_cast<int16_t>(steps);
    return true;
}

// Floods from the stack towards its destination and writes the path into the order. True does not
// promise a path, as extractPath also answers true with length 0.
bool planStackPath(GameModel& model, moveOrder& order, bool limited) {
    movementState& m = model.rules.movement;
    const int table = tableOrWarn(order.moveClass, 2, 0);
    bool ok = false;
    for (int attempt = 0; attempt < 3 && !ok; ++attempt) {
        m.floodTable = static_cast<int16_t>(table);
        // With 6 points left, a hex costing 6 in total is still reached and one costing 7 is not.
        // Without the limit only the cap on the budget remains.
        const int budget = limited ? order.movementLeft + floodStartValue : noStepLimit;
        m.budget = static_cast<int16_t>(budget > 32000 ? 32000 : budget);
        m.stepLimit = order.stepLimit;
        m.targetX = order.destX;
        m.targetY = order.destY;
        order.pathKey[0] = order.destX;
        order.pathKey[1] = order.destY;
        order.pathKey[2] = order.moveClass;
        const HexXY start{order.hexX, order.hexY};
        // An unknown class was given table A above, so it shares the key of class 4, which uses
        // the same table.
        const int key = moveTableOfClass(order.moveClass) >= 0 ? static_cast<int>(order.moveClass) : 4;
        runFlood(model, &start, 1, key, 1);
        ok = extractPath(model, order.destX, order.destY, order.path, order.pathLength);
        // A continued flood may have stopped short; the next attempt floods afresh.
        if (!ok) invalidateFloodCache(m);
    }
    // Later floods must not stop early at this destination. Resetting stepLimit does not lose the
    // cached flood, because cacheLimit keeps the limit it ran with.
    m.targetX = -1;
    m.targetY = -1;
    m.stepLimit = noStepLimit;
    return ok;
}

} // namespace tavik
