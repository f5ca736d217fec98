// The movement model: step costs, the flood against an independent shortest-path search,
// paths with their direction order, the 98-step bound and the flood cache.
#include <cstring>
#include <queue>
#include <vector>

#include <gtest/gtest.h>

#include "game/model/records/hexGeometry.h"
#include "game/model/rules/movement.h"
#include "movement_support.h"

using namespace tavik;
using namespace tavik::test;

namespace {

// Checks step costs, distance floods and extracted paths on small maps built in code. Step costs
// are derived from the map and stored, a flood adds them up into distances held in the model, and
// extractPath walks back through those distances from the target. A distance includes a start
// value of 10, so 0 can mean not reached. Each flood replaces or continues the distances of the
// one before, so a path has to be read before the next flood from another start. After a map edit
// buildMoveTables must run again, or costs and distances still describe the old map. The floods
// are compared with a separate Dijkstra search, and paths are replayed step by step to confirm
// their end hex and cost.
struct StepCase {
    const char* name;
    int fromTerrain, toTerrain;
    unsigned hexside;        // feature across the step, 0 none
    unsigned fromRoad, toRoad;   // road class at each end; 0 no road along the step
    unsigned fromZone, toZone;
    int moveClass;
    int expected;            // 0 = impossible
};

// Step from (4, 4) north to (4, 3).
int stepCost(const StepCase& c) {
    auto model = plainMap(8, 8, 1);
    model->cell(4, 4).setTerrainClass(static_cast<unsigned>(c.fromTerrain));
    model->cell(4, 3).setTerrainClass(static_cast<unsigned>(c.toTerrain));
    if (c.hexside != 0) setHexside(*model, 4, 4, dirN, c.hexside);
    if (c.fromRoad != 0) {
        // setRoad gives both ends the same class, so the classes are written again afterwards to
        // let the far end differ. toRoad has no effect when fromRoad is 0.
        setRoad(*model, 4, 4, dirN, c.fromRoad);
        model->cell(4, 4).setRoadClass(c.fromRoad);
        model->cell(4, 3).setRoadClass(c.toRoad);
    }
    model->cell(4, 4).setZoneOfControl(c.fromZone);
    model->cell(4, 3).setZoneOfControl(c.toZone);
    // Has to follow all edits above, because the costs are computed here and only looked up
    // afterwards.
    buildMoveTables(*model);
    return moveCostInDirection(*model, 4, 4, dirN, c.moveClass, 0);
}

TEST(MovementCosts, StepTable) {
    // A step costs half the sum of both hexes' entry costs and zone values, rounded down, plus the
    // price of the hexside, and is stored as 15 at most. Forest to forest in table B with zones 3
    // and 2 gives (12 + 12 + 3 + 2) / 2 = 14. A major river is closed to classes 1 to 3 unless a
    // road crosses it.
    const StepCase cases[] = {
        // name                          from to side   roads  zones  class cost
        {"clear, table B", 1, 1, 0, 0, 0, 0, 0, 1, 3},
        {"clear to forest, table B", 1, 3, 0, 0, 0, 0, 0, 1, 7},            // (3 + 12) / 2
        {"clear, table D", 1, 1, 0, 0, 0, 0, 0, 0, 4},
        {"class above 7 reads 7", 12, 7, 0, 0, 0, 0, 0, 1, 2},
        {"main to minor road, table B", 3, 3, 0, 1, 2, 0, 0, 1, 2},          // (3 + 2) / 2
        {"main road both ends, table D", 3, 3, 0, 1, 1, 0, 0, 0, 1},
        {"road with zones", 1, 1, 0, 1, 1, 3, 4, 1, 6},                       // (3 + 3 + 7) / 2
        {"river, table B", 1, 1, hexsideRiver, 0, 0, 0, 0, 1, 6},             // 3 + 3
        {"blown river, table B", 1, 1, hexsideRiverBlown, 0, 0, 0, 0, 1, 6},
        {"major river, class 1", 1, 1, hexsideMajorRiver, 0, 0, 0, 0, 1, 0},
        {"major river, class 2", 1, 1, hexsideMajorRiver, 0, 0, 0, 0, 2, 0},
        {"major river, class 3", 1, 1, hexsideMajorRiver, 0, 0, 0, 0, 3, 0},
        {"blown major river, class 1", 1, 1, hexsideMajorRiverBlown, 0, 0, 0, 0, 1, 0},
        {"major river, class 4", 1, 1, hexsideMajorRiver, 0, 0, 0, 0, 4, 6},  // 4 + 2
        {"major river, class 0", 1, 1, hexsideMajorRiver, 0, 0, 0, 0, 0, 12}, // 8 + 4
        {"major river along a road", 1, 1, hexsideMajorRiver, 2, 2, 0, 0, 1, 2},
        {"crossing feature 1 costs nothing", 1, 1, hexsideCrossing, 0, 0, 0, 0, 1, 3},
        {"forest with zones is 15", 3, 3, 0, 0, 0, 3, 2, 1, 14},              // 12 + 5 / 2 -> 14
        {"computed 17 stored as 15", 3, 3, hexsideRiver, 0, 0, 2, 2, 1, 15},  // 3 + (12 + 12 + 4) / 2
    };
    for (const StepCase& c : cases) {
        EXPECT_EQ(stepCost(c), c.expected) << c.name;
    }
}

TEST(MovementCosts, BlockedHexesCanBeNeitherEnteredNorLeft) {
    struct Blocker {
        const char* name;
        void (*apply)(GameModel&);
    };
    const Blocker blockers[] = {
        {"enemy unit on top", [](GameModel& m) {
             placeFixtureUnit(m, 7, forceAxis, 4, 3);
         }},
        {"enemy strong defended mark", [](GameModel& m) { m.cell(4, 3).setFlag(cellAxisStrongDefended, true); }},
        {"enemy weak defended mark", [](GameModel& m) { m.cell(4, 3).setFlag(cellAxisWeakDefended, true); }},
        {"no owner", [](GameModel& m) { m.cell(4, 3).setOwner(sideNone); }},
        {"no terrain", [](GameModel& m) { m.cell(4, 3).setTerrainClass(0); }},
    };
    for (const Blocker& b : blockers) {
        // A fresh map for each blocker, so that one cannot hide the failure of another.
        auto model = plainMap(8, 8, 1);
        b.apply(*model);
        buildMoveTables(*model);
        EXPECT_EQ(moveCostInDirection(*model, 4, 4, dirN, 1, 0), 0) << b.name << ": entering";
        EXPECT_EQ(moveCostInDirection(*model, 4, 3, dirS, 1, 0), 0) << b.name << ": leaving";
        // The block holds for all six sides, and for another move class as well.
        for (int d = 0; d < 6; ++d) EXPECT_EQ(moveCostInDirection(*model, 4, 3, d, 4, 0), 0) << b.name;
    }
    // Own units and own defended marks do not block.
    auto model = plainMap(8, 8, 1);
    // plainMap has the Allies to move, which makes a U.S. unit and the Allied mark the mover's
    // own.
    placeFixtureUnit(*model, 7, forceUS, 4, 3);
    model->cell(4, 3).setFlag(cellAlliedStrongDefended, true);
    buildMoveTables(*model);
    EXPECT_EQ(moveCostInDirection(*model, 4, 4, dirN, 1, 0), 3);
}

TEST(MovementCosts, InvalidMoveClassWarnsAndReadsTableA) {
    // Static, so that the lambda below can reach it without a capture. It outlives the test body
    // and is therefore cleared first in case the test is repeated.
    static std::vector<std::string> warnings;
    warnings.clear();
    setMoveDataWarning([](const char* text) { warnings.emplace_back(text); });
    auto model = plainMap(8, 8, 3);
    buildMoveTables(*model);
    // Class 9 is out of range but still yields a cost, (4 + 4) / 2 = 4 for forest in table A; the
    // 77 passed here comes back in the warning text.
    EXPECT_EQ(moveCostInDirection(*model, 4, 4, dirN, 9, 77), 4);   // table A forest
    // Removed before the assertions, since a failing ASSERT leaves the function at once and would
    // keep the callback installed.
    setMoveDataWarning(nullptr);
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_EQ(warnings[0], "MoveData Error [0] 77, 9");
}

TEST(MovementCosts, EntryCostsOfACell) {
    auto model = plainMap(8, 8, 2);
    model->cell(3, 3).setZoneOfControl(2);
    int out[3];
    cellEntryCosts(*model, 3, 3, out);
    EXPECT_EQ(out[0], 2 + 3);
    EXPECT_EQ(out[1], 2 + 8);
    EXPECT_EQ(out[2], 2 + 6);
    // The road replaces the terrain part of the cost but not the zone: the second entry falls from
    // 2 + 8 to 2 + 3.
    setRoad(*model, 3, 3, dirS, 1);
    cellEntryCosts(*model, 3, 3, out);
    EXPECT_EQ(out[1], 2 + 3);
}

// A map with every kind of step: mixed terrain, rivers, roads, zones, holes.
std::unique_ptr<GameModel> mixedMap() {
    auto model = plainMap(playMaxX, playMaxY, 1);
    for (int x = playMinX; x <= playMaxX; ++x) {
        for (int y = playMinY; y <= playMaxY; ++y) {
            mapCell& c = model->cell(x, y);
            c.setTerrainClass(1 + static_cast<unsigned>((x * 7 + y * 3 + x * y) % 7));
            c.setZoneOfControl(static_cast<unsigned>((x * 5 + y * 11) % 13 == 0 ? 5 : 0));
            // Hexes without an owner can be neither entered nor left, so these are holes in the
            // map.
            if ((x * 13 + y * 17) % 23 == 0) c.setOwner(sideNone);
        }
    }
    // North-east of an even column lies the same row of the next column, so the river runs between
    // columns 20 and 21, with a major river on every third row.
    for (int y = 2; y < playMaxY; ++y) setHexside(*model, 20, y, dirNE, y % 3 == 0 ? hexsideMajorRiver : hexsideRiver);
    // North-east from even columns and south-east from odd ones both stay in row 25, which makes
    // one straight road. setRoad keeps a class already set, so a hex shared by two links has the
    // class of the first.
    for (int x = 2; x < 50; ++x) setRoad(*model, x, 25, x % 2 == 0 ? dirNE : dirSE, 1 + x % 3);
    return model;
}

// Distances by a plain Dijkstra over the stored step costs; 0 = not reached.
std::vector<int> dijkstra(const GameModel& model, int table, int sx, int sy, int budget, int stepLimit) {
    std::vector<int> dist(mapCells, 0);
    using Item = std::pair<int, int>;
    std::priority_queue<Item, std::vector<Item>, std::greater<Item>> queue;
    // The start must not be 0, because 0 stands for a hex not reached yet.
    dist[static_cast<size_t>(GameModel::cellIndex(sx, sy))] = floodStartValue;
    queue.push({floodStartValue, GameModel::cellIndex(sx, sy)});
    // Eight offsets cover the neighbours of both column parities: (1, -1) is a neighbour only from
    // odd columns and (1, 1) only from even ones.
    const int dx[8] = {0, 1, 1, 1, 0, -1, -1, -1};
    const int dy[8] = {-1, -1, 0, 1, 1, 1, 0, -1};
    while (!queue.empty()) {
        const auto [d, index] = queue.top();
        queue.pop();
        // A hex is queued again whenever its distance improves; the older entry no longer matches
        // and is dropped here.
        if (d != dist[static_cast<size_t>(index)]) continue;
        // Undoes cellIndex, which numbers the cells column by column.
        const int x = index / mapRows;
        const int y = index % mapRows;
        for (int s = 0; s < 8; ++s) {
            const int c = stepCostInSlot(model, table, x, y, s);
            // The step limit applies to each single step, the budget to the whole distance
            // including the start value.
            if (c == 0 || c > stepLimit || d + c > budget) continue;
            const int n = GameModel::cellIndex(x + dx[s], y + dy[s]);
            int& v = dist[static_cast<size_t>(n)];
            if (v == 0 || v > d + c) {
                v = d + c;
                queue.push({v, n});
            }
        }
    }
    return dist;
}

TEST(MovementFlood, WithoutTargetEqualsDijkstra) {
    auto model = mixedMap();
    buildMoveTables(*model);
    struct Case {
        int x, y, budget, moveClass;
    };
    const Case cases[] = {{30, 25, 10000, 1}, {1, 1, 10000, 4}, {61, 49, 60, 0}, {20, 10, 25, 3}, {45, 25, 200, 2}};
    for (const Case& c : cases) {
        floodFromHex(*model, c.x, c.y, c.budget, c.moveClass);
        // The flood takes its budget without the start value, the search compares whole distances,
        // hence the + 10.
        const auto expected = dijkstra(*model, moveTableOfClass(c.moveClass), c.x, c.y, c.budget + 10, noStepLimit);
        int reached = 0;
        for (int x = 0; x < mapColumns; ++x) {
            for (int y = 0; y < mapRows; ++y) {
                ASSERT_EQ(distanceAt(*model, x, y), expected[static_cast<size_t>(GameModel::cellIndex(x, y))])
                    << "start " << c.x << "," << c.y << " hex " << x << "," << y;
                reached += distanceAt(*model, x, y) != 0;
            }
        }
        // A start hex that is blocked would reach only itself, and both searches would agree on
        // that without testing anything.
        EXPECT_GT(reached, 1);
    }
}

TEST(MovementFlood, UnitStepLimitIsItsAllowance) {
    auto model = plainMap(12, 12, 3);   // forest: every table-B step costs 12
    placeFixtureUnit(*model, 1, forceUS, 6, 6);
    model->unit(1).allowancePhase = 6;
    model->unit(1).allowanceReserve = 5;   // limit 11: no forest step
    // The budget of 100 would pay for the step of 12; it is the limit of 6 + 5 = 11 for a single
    // step that keeps the unit in place.
    floodFromUnit(*model, 1, 100, false);
    EXPECT_EQ(distanceAt(*model, 6, 5), 0);
    model->unit(1).setFlag(unitTruckSupplied, true);
    model->state.truckBonus[forceUS] = 1;   // 12 now
    // The truck bonus raises the limit to 12, just enough for one forest step, and the distance
    // becomes 10 + 12 = 22.
    floodFromUnit(*model, 1, 100, false);
    EXPECT_EQ(distanceAt(*model, 6, 5), 22);
    model->unit(1).setFlag(unitTruckSupplied, false);
    // With the last argument true the hex is reached although the limit is back at 11.
    floodFromUnit(*model, 1, 100, true);
    EXPECT_EQ(distanceAt(*model, 6, 5), 22);
}

TEST(MovementFlood, EntryPointsAreAllStarts) {
    auto model = plainMap(playMaxX, 10, 1);
    model->entryPoints[0] = entryPoint{1, 5, 1, 5, forceUS, {0, 0}, 0};
    model->entryPoints[1] = entryPoint{60, 5, 60, 5, forceUS, {0, 0}, 0};
    model->entryPoints[2] = entryPoint{30, 5, 30, 5, forceAxis, {0, 0}, 0};
    floodFromEntryPoints(*model, 1000, 0);   // table D: 4 a step
    EXPECT_EQ(distanceAt(*model, 1, 5), 10);
    EXPECT_EQ(distanceAt(*model, 60, 5), 10);
    // The Axis entry point does not count while the U.S. force moves, or this would be 10. The
    // nearest start is column 1, 29 steps away: 10 + 4 * 29 = 126.
    EXPECT_EQ(distanceAt(*model, 30, 5), 10 + 4 * hexDistance(1, 5, 30, 5));
    EXPECT_EQ(distanceAt(*model, 58, 5), 18);
}

std::vector<int> pathOf(const uint8_t* path) {
    std::vector<int> out;
    // The bound also ends the loop when all entries are used and no 0 follows.
    for (int i = 0; i < maxPathSteps && path[i] != 0; ++i) out.push_back(path[i]);
    return out;
}

// Follows a path and answers its end hex and the sum of its step costs.
HexXY walk(GameModel& model, int x, int y, const std::vector<int>& path, int moveClass, int& cost) {
    cost = 0;
    for (int step : path) {
        // Priced before stepHex, which moves x and y on to the next hex.
        cost += moveCostInDirection(model, x, y, step - 1, moveClass, 0);
        EXPECT_EQ(stepHex(x, y, step - 1), 1);
    }
    return HexXY{static_cast<int16_t>(x), static_cast<int16_t>(y)};
}

TEST(MovementPath, EqualCostPathsFollowTheDirectionOrder) {
    auto model = plainMap(12, 12, 1);
    uint8_t path[maxPathSteps];
    int16_t length = 0;
    // (4, 4) to (6, 4): through (5, 4) or (5, 5) at equal cost; the walk back from the
    // target tries the direction toward the start first, so (5, 4) is taken.
    floodFromHex(*model, 4, 4, 100, 0);
    ASSERT_TRUE(extractPath(*model, 6, 4, path, length));
    EXPECT_EQ(pathOf(path), (std::vector<int>{2, 3}));
    EXPECT_EQ(length, 2);

    struct Golden {
        int sx, sy, tx, ty;
        std::vector<int> path;
    };
    // Several equally short paths exist, so these fix which one is chosen. In the last case four
    // steps north lead to (2, 5) and seven north-east to (9, 2); the straight steps come first
    // because the walk back from the target uses up the diagonal ones before them.
    const Golden goldens[] = {
        {4, 4, 4, 7, {4, 4, 4}},
        // Walked back: from (7, 6) north-west first, ending with the step north into (3, 3).
        {3, 3, 7, 6, {4, 3, 3, 3, 3}},
        {8, 8, 3, 5, {1, 6, 6, 6, 6, 6}},
        {2, 9, 9, 2, {1, 1, 1, 1, 2, 2, 2, 2, 2, 2, 2}},
    };
    for (const Golden& g : goldens) {
        floodFromHex(*model, g.sx, g.sy, 200, 0);
        ASSERT_TRUE(extractPath(*model, g.tx, g.ty, path, length));
        const auto got = pathOf(path);
        EXPECT_EQ(got, g.path) << g.sx << "," << g.sy << " -> " << g.tx << "," << g.ty;
        int cost = 0;
        const HexXY end = walk(*model, g.sx, g.sy, got, 0, cost);
        EXPECT_EQ(end, (HexXY{static_cast<int16_t>(g.tx), static_cast<int16_t>(g.ty)}));
        EXPECT_EQ(cost + 10, distanceAt(*model, g.tx, g.ty));
        // On a map with one terrain the cheapest path is also the one with the fewest steps.
        EXPECT_EQ(static_cast<int>(got.size()), hexDistance(g.sx, g.sy, g.tx, g.ty));
    }
}

TEST(MovementPath, PathOnMixedMapIsShortest) {
    auto model = mixedMap();
    uint8_t path[maxPathSteps];
    int16_t length = 0;
    floodFromHex(*model, 5, 5, 10000, 1);
    ASSERT_TRUE(extractPath(*model, 40, 30, path, length));
    const auto got = pathOf(path);
    ASSERT_FALSE(got.empty());
    int cost = 0;
    const HexXY end = walk(*model, 5, 5, got, 1, cost);
    EXPECT_EQ(end, (HexXY{40, 30}));
    EXPECT_EQ(cost + 10, distanceAt(*model, 40, 30));
}

TEST(MovementPath, UnreachableTargetGivesEmptyPath) {
    auto model = plainMap(12, 12, 1);
    for (int y = 1; y <= 12; ++y) model->cell(6, y).setOwner(sideNone);   // a wall
    uint8_t path[maxPathSteps];
    // The junk bytes and the length of 7 show that extractPath writes the empty result itself.
    std::memset(path, 0xEE, sizeof(path));
    int16_t length = 7;
    floodFromHex(*model, 2, 2, 1000, 1);
    // An unreachable target still answers true with an empty path, so callers must look at the
    // length; false is the answer for a path that is too long.
    EXPECT_TRUE(extractPath(*model, 10, 10, path, length));
    EXPECT_EQ(length, 0);
    EXPECT_EQ(path[0], 0);
    // The start itself is an empty path too.
    EXPECT_TRUE(extractPath(*model, 2, 2, path, length));
    EXPECT_EQ(length, 0);
}

// A serpentine corridor of `rows` rows through every other column: the way from column 1 to
// column `lastColumn` is about (lastColumn / 2) * rows steps long.
std::unique_ptr<GameModel> serpentine(int rows) {
    auto model = plainMap(playMaxX, rows, 1);
    for (int wall = 2; wall < playMaxX; wall += 2) {
        // The gaps alternate between the bottom row and row 1: wall 2 opens at the bottom, wall 4
        // at the top. The way therefore runs down column 1, up column 3, down column 5 and so on.
        const int gap = (wall / 2) % 2 == 1 ? rows : 1;
        for (int y = 1; y <= rows; ++y) {
            if (y != gap) model->cell(wall, y).setOwner(sideNone);
        }
    }
    return model;
}

TEST(MovementPath, MoreThan98StepsFails) {
    auto model = serpentine(10);
    uint8_t path[maxPathSteps];
    int16_t length = 0;
    floodFromHex(*model, 1, 1, 10000, 0);
    // Column 17 at the bottom: within 98 steps.
    ASSERT_NE(distanceAt(*model, 17, 10), 0);
    // Nine open columns of at most 9 steps and eight walls of 2 steps each give 9 * 9 + 8 * 2 = 97
    // at most.
    ASSERT_TRUE(extractPath(*model, 17, 10, path, length));
    EXPECT_LE(length, 98);
    EXPECT_GT(length, 60);
    int cost = 0;
    EXPECT_EQ(walk(*model, 1, 1, pathOf(path), 0, cost), (HexXY{17, 10}));

    // Column 29 lies far beyond.
    ASSERT_NE(distanceAt(*model, 29, 10), 0);
    // The flood itself has no step bound, so the hex has a distance and yet no path. Length and
    // first byte are cleared, which leaves no partial path to follow.
    EXPECT_FALSE(extractPath(*model, 29, 10, path, length));
    EXPECT_EQ(length, 0);
    EXPECT_EQ(path[0], 0);
}

TEST(MovementPath, ExactlyNinetyEightStepsSucceed) {
    auto model = plainMap(playMaxX, playMaxY, 1);
    // A straight column needs 48 steps at most; walls force a detour of known length.
    for (int y = 1; y <= playMaxY; ++y) {
        for (int x = 3; x <= playMaxX; ++x) model->cell(x, y).setOwner(sideNone);
    }
    for (int y = 1; y < playMaxY; ++y) model->cell(2, y).setOwner(sideNone);
    // Corridor: down column 1 (rows 1-49), across to column 2 at row 49, up column 2 is blocked,
    // so the longest way is 48 + 1 steps; extend by opening column 3 upward.
    for (int y = 1; y <= playMaxY; ++y) model->cell(3, y).setOwner(sideAllied);
    // Only (2, 49) stays open in column 2, the single link between columns 1 and 3.
    for (int y = 1; y < playMaxY; ++y) model->cell(2, y).setOwner(sideNone);
    uint8_t path[maxPathSteps];
    int16_t length = 0;
    floodFromHex(*model, 1, 1, 10000, 0);
    // (1,1) -> (1,49): 48 steps, -> (2,49): 49, -> (3,49): 50, then up column 3.
    const int d98 = distanceAt(*model, 3, 1);
    ASSERT_NE(d98, 0);
    EXPECT_TRUE(extractPath(*model, 3, 1, path, length));
    EXPECT_EQ(length, 98);
    // 48 steps down, 2 across and 48 up make 98, each costing 4 in table D: 10 + 392 = 402.
    EXPECT_EQ(d98, 10 + 98 * 4);
}

TEST(MovementPath, PlanContinuesACachedFloodCorrectly) {
    auto model = mixedMap();
    // Every reachable far hex, against a fresh unlimited flood.
    floodFromHex(*model, 10, 10, 10000, 1);
    std::vector<HexXY> far;
    std::vector<int> expected;
    for (int x = 1; x <= 19; x += 3) {
        for (int y = 30; y <= 49; y += 4) {
            if (distanceAt(*model, x, y) == 0) continue;
            far.push_back(HexXY{static_cast<int16_t>(x), static_cast<int16_t>(y)});
            expected.push_back(distanceAt(*model, x, y));
        }
    }
    // Guards against a map on which too few far hexes are reachable for the loop to mean much.
    ASSERT_GT(far.size(), 5u);
    for (size_t i = 0; i < far.size(); ++i) {
        // A zeroed order in each round, so that no path or key of an earlier round is carried
        // over.
        moveOrder order{};
        order.hexX = 10;
        order.hexY = 10;
        order.moveClass = 1;
        order.stepLimit = noStepLimit;
        order.movementLeft = 5000;
        order.destX = 12;
        order.destY = 11;
        ASSERT_TRUE(planStackPath(*model, order, true));
        EXPECT_EQ(order.pathKey[0], 12);
        EXPECT_EQ(order.pathKey[2], 1);
        EXPECT_EQ(model->rules.movement.targetX, -1);
        EXPECT_EQ(model->rules.movement.stepLimit, noStepLimit);
        // A far destination from the same start continues the first flood, which stopped
        // once the near one was expanded.
        order.destX = far[i].x;
        order.destY = far[i].y;
        ASSERT_TRUE(planStackPath(*model, order, true));
        ASSERT_GT(order.pathLength, 0) << far[i].x << "," << far[i].y;
        int cost = 0;
        EXPECT_EQ(walk(*model, 10, 10, pathOf(order.path), 1, cost), far[i]);
        // Costs are compared rather than steps, since different paths may be equally cheap.
        EXPECT_EQ(cost + 10, expected[i]) << far[i].x << "," << far[i].y;
        // Invalidate for the next round: another start.
        floodFromHex(*model, 1, 1, 0, 1);
    }
}

TEST(MovementPath, RebuildInvalidatesTheCache) {
    auto model = plainMap(20, 20, 1);
    moveOrder order{};
    order.hexX = 3;
    order.hexY = 3;
    order.moveClass = 1;
    order.stepLimit = noStepLimit;
    order.destX = 3;
    order.destY = 8;
    ASSERT_TRUE(planStackPath(*model, order, false));
    EXPECT_EQ(order.pathLength, 5);
    // A wall across column 3 now: the cached distances are stale.
    model->cell(3, 5).setOwner(sideNone);
    // setOwner changes only the map. The rebuild prices the steps again and makes the old
    // distances unusable; without it the plan could still lead through (3, 5).
    buildMoveTables(*model);
    // The order still holds the old path and the key for this same destination, and must be
    // planned anew all the same.
    ASSERT_TRUE(planStackPath(*model, order, false));
    int cost = 0;
    EXPECT_EQ(walk(*model, 3, 3, pathOf(order.path), 1, cost), (HexXY{3, 8}));
    // The straight way south is 5 steps, so any way round the closed hex is longer.
    EXPECT_GT(order.pathLength, 5);
}

} // namespace
