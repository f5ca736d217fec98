// The shortest-path flood against the sweeping flood it replaced (sweep_flood_reference.h):
// the same distance maps and the same paths read back, on random maps and random step-cost
// tables with random starts, budgets, step limits and movement classes, and on every scenario
// of the historical data set at the phase starts of a game.
#include <algorithm>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/harness/GameMsgBus.h"
#include "game/model/records/fileBytes.h"
#include "game/harness/headlessPlay.h"
#include "game/model/records/hexGeometry.h"
#include "game/model/rules/movement.h"
#include "game/model/files/scenarioFiles.h"
#include "game/model/rules/supply.h"
#include "game/model/rules/zones.h"
#include "movement_support.h"
#include "sweep_flood_reference.h"
#include "tools/armydata/lib/armyCompiler.h"

using namespace tavik;
using namespace tavik::test;

namespace {

using Rng = std::mt19937;

int uniform(Rng& rng, int low, int high) { return std::uniform_int_distribution<int>(low, high)(rng); }

// Hex by hex: the first difference, or "" when the maps agree.
std::string firstDifference(const GameModel& model, const SweepFlood& reference) {
    for (int x = 0; x < mapColumns; ++x) {
        for (int y = 0; y < mapRows; ++y) {
            const int got = distanceAt(model, x, y);
            const int want = reference.distanceAt(x, y);
            if (got != want) {
                return "hex " + std::to_string(x) + "," + std::to_string(y) + ": " + std::to_string(got) + " instead of " +
                       std::to_string(want);
            }
        }
    }
    return "";
}

// A map with every kind of step at random: terrain classes including none and those above 7,
// hexes without owner, zones, roads of every class with links one way or both, river
// hexsides on one side or both, enemy units on top and the enemy's defended marks.
std::unique_ptr<GameModel> randomMap(Rng& rng) {
    auto model = plainMap(playMaxX, playMaxY, 1);
    model->state.sideToMove = static_cast<int16_t>(uniform(rng, 0, 1) == 0 ? sideAllied : sideAxis);
    model->state.forceToMove = model->state.sideToMove == sideAllied ? forceUS : forceAxis;
    const int holes = uniform(rng, 0, 12);
    const int roads = uniform(rng, 0, 60);
    const int rivers = uniform(rng, 0, 40);
    const int zones = uniform(rng, 0, 30);
    for (int x = 0; x < mapColumns; ++x) {
        for (int y = 0; y < mapRows; ++y) {
            mapCell& c = model->cell(x, y);
            if (x < playMinX || x > playMaxX || y < playMinY || y > playMaxY) {
                // The grid's rim is mostly empty, as in the data; some of it is not.
                if (uniform(rng, 0, 9) != 0) continue;
            }
            c.setTerrainTile(1);
            c.setTerrainClass(static_cast<unsigned>(uniform(rng, 0, 99) < holes ? 0 : uniform(rng, 1, 12)));
            const int owner = uniform(rng, 0, 99);
            c.setOwner(owner < holes ? sideNone : (owner < 60 ? sideAllied : sideAxis));
            if (uniform(rng, 0, 99) < zones) c.setZoneOfControl(static_cast<unsigned>(uniform(rng, 1, 9)));
            if (uniform(rng, 0, 99) < roads) {
                c.setRoadClass(static_cast<unsigned>(uniform(rng, 1, 3)));
                c.setRoadLinks(static_cast<unsigned>(uniform(rng, 1, 63)));
            }
            if (uniform(rng, 0, 99) < rivers) {
                for (int d = 0; d < 6; ++d) {
                    if (uniform(rng, 0, 2) == 0) c.setHexsideFeature(d, static_cast<unsigned>(uniform(rng, 0, 5)));
                }
            }
            if (uniform(rng, 0, 199) == 0) c.setFlag(uniform(rng, 0, 1) == 0 ? cellAxisStrongDefended : cellAlliedWeakDefended, true);
        }
    }
    for (int slot = 1; slot <= 40; ++slot) {
        const int force = uniform(rng, 0, 1) == 0 ? forceUS : forceAxis;
        placeFixtureUnit(*model, slot, force, uniform(rng, playMinX, playMaxX), uniform(rng, playMinY, playMaxY));
        model->unit(slot).moveClass = static_cast<uint8_t>(uniform(rng, 0, 4));
        model->unit(slot).allowancePhase = static_cast<uint8_t>(uniform(rng, 0, 10));
        model->unit(slot).allowanceReserve = static_cast<uint8_t>(uniform(rng, 0, 6));
        if (uniform(rng, 0, 3) == 0) model->unit(slot).setFlag(unitTruckSupplied, true);
    }
    model->state.truckBonus[forceUS] = static_cast<int16_t>(uniform(rng, 0, 3));
    model->state.truckBonus[forceAxis] = static_cast<int16_t>(uniform(rng, 0, 3));
    for (int i = 0; i < uniform(rng, 0, entryPointCount); ++i) {
        entryPoint& e = model->entryPoints[i];
        e.entryX = e.markX = static_cast<int16_t>(uniform(rng, 0, mapColumns - 1));
        e.entryY = e.markY = static_cast<int16_t>(uniform(rng, 0, mapRows - 1));
        e.force = static_cast<uint8_t>(uniform(rng, 0, 3));
    }
    rebuildZones(*model, uniform(rng, 0, 1) == 0);
    if (uniform(rng, 0, 3) == 0) rebuildMoveTablesNoTraffic(*model);
    else buildMoveTables(*model);
    return model;
}

// Step costs at random straight into the tables (every real neighbour on the grid may get
// any cost 1-15, or none), one way or the other: asymmetric costs the map rules make rarely.
void randomTables(GameModel& model, Rng& rng) {
    constexpr int8_t dx[8] = {0, 1, 1, 1, 0, -1, -1, -1};
    constexpr int8_t dy[8] = {-1, -1, 0, 1, 1, 1, 0, -1};
    const int open = uniform(rng, 50, 100);
    const int cheap = uniform(rng, 0, 100);
    movementState& m = model.rules.movement;
    std::memset(m.tables, 0, sizeof(m.tables));
    for (int t = 0; t < moveTableCount; ++t) {
        for (int x = 0; x < mapColumns; ++x) {
            for (int y = 0; y < mapRows; ++y) {
                for (int s = 0; s < 8; ++s) {
                    // The two slots without a neighbour in this column stay empty.
                    if ((x & 1) == 0 ? (s == 1 || s == 7) : (s == 3 || s == 5)) continue;
                    if (!onGrid(x + dx[s], y + dy[s]) || uniform(rng, 0, 99) >= open) continue;
                    const int cost = uniform(rng, 0, 99) < cheap ? uniform(rng, 1, 4) : uniform(rng, 1, 15);
                    m.tables[t][x * mapRows + y][s >> 1] |= static_cast<uint8_t>(cost << ((s & 1) != 0 ? 0 : 4));
                }
            }
        }
    }
    m.tablesBuilt = true;
    floodFromHex(model, 0, 0, 0, 0);   // no cached flood survives new tables
}

// One flood of every kind from random starts with random budgets; the maps must agree.
void compareFloods(GameModel& model, SweepFlood& reference, Rng& rng, const char* what) {
    const int budgets[] = {0, uniform(rng, 1, 20), uniform(rng, 20, 120), 10000, 40000};
    for (int round = 0; round < 6; ++round) {
        const int x = uniform(rng, 0, mapColumns - 1);
        const int y = uniform(rng, 0, mapRows - 1);
        const int budget = budgets[uniform(rng, 0, 4)];
        const int moveClass = uniform(rng, 0, 4);
        floodFromHex(model, x, y, budget, moveClass);
        reference.fromHex(x, y, budget, moveClass);
        ASSERT_EQ(firstDifference(model, reference), "")
            << what << ": from hex " << x << "," << y << " budget " << budget << " class " << moveClass;
    }
    for (int round = 0; round < 4; ++round) {
        const int unit = uniform(rng, 1, 40);
        const int budget = budgets[uniform(rng, 0, 4)];
        const bool unlimited = uniform(rng, 0, 1) == 0;
        floodFromUnit(model, unit, budget, unlimited);
        reference.fromUnit(unit, budget, unlimited);
        ASSERT_EQ(firstDifference(model, reference), "") << what << ": from unit " << unit << " budget " << budget;
        const int range = uniform(rng, 0, 30);
        floodFromSupplyUnit(model, unit, range);
        reference.fromSupplyUnit(unit, range);
        ASSERT_EQ(firstDifference(model, reference), "") << what << ": from supply unit " << unit << " range " << range;
    }
    for (int force = forceUS; force <= forceAxis; ++force) {
        model.state.forceToMove = static_cast<int16_t>(force);
        const int budget = budgets[uniform(rng, 0, 4)];
        const int moveClass = uniform(rng, 0, 4);
        floodFromEntryPoints(model, budget, moveClass);
        reference.fromEntryPoints(budget, moveClass);
        ASSERT_EQ(firstDifference(model, reference), "") << what << ": from the entry points of force " << force;
    }
}

bool samePath(const moveOrder& a, const moveOrder& b) {
    return a.pathLength == b.pathLength && std::memcmp(a.path, b.path, sizeof(a.path)) == 0 &&
           std::memcmp(a.pathKey, b.pathKey, sizeof(a.pathKey)) == 0;
}

// Whether the sweeping flood stopped at the target with distances still to settle: some hex
// it reached at or below the target's distance holds another value than the settled flood's.
bool stoppedUnsettled(const SweepFlood& early, const SweepFlood& settled, int tx, int ty) {
    const int ceiling = early.distanceAt(tx, ty);
    for (int x = 0; x < mapColumns; ++x) {
        for (int y = 0; y < mapRows; ++y) {
            const int d = early.distanceAt(x, y);
            if (d != 0 && d <= ceiling && d != settled.distanceAt(x, y)) return true;
        }
    }
    return false;
}

// Plans one order with the model and both references: the model's plan must equal the one
// read back from the settled sweeping flood. The sweeping flood that stops five sweeps after
// the target may plan otherwise only where its distances had not settled yet: there it could
// miss a cheaper way that leaves its box, or fail to read back any path at all.
void comparePlan(GameModel& model, SweepFlood& early, SweepFlood& settled, moveOrder& order, bool limited,
                 const std::string& what) {
    moveOrder expected = order;
    moveOrder stoppedEarly = order;
    const bool ok = planStackPath(model, order, limited);
    ASSERT_EQ(ok, settled.planStackPath(expected, limited)) << what;
    ASSERT_TRUE(samePath(order, expected)) << what;
    ASSERT_EQ(distanceAt(model, order.destX, order.destY), settled.distanceAt(order.destX, order.destY)) << what;
    const bool earlyOk = early.planStackPath(stoppedEarly, limited);
    if (earlyOk != ok || !samePath(order, stoppedEarly)) {
        ASSERT_TRUE(stoppedUnsettled(early, settled, order.destX, order.destY)) << what << ": differs with settled distances";
        ASSERT_LE(distanceAt(model, order.destX, order.destY), early.distanceAt(order.destX, order.destY)) << what;
    }
}

// The supply trace of a hex as it is priced with plans without budget, read back from the
// settled sweeping flood: the entry points of the force nearest first, each planned and
// priced until one costs at most 24.
bool referenceTrace(GameModel& model, int x, int y, int force, int& cost) {
    SweepFlood settled(model, true);
    if (force == forceAxis && model.cell(x, y).fortifiedLine()) {
        cost = 0;
        return true;
    }
    bool tried[entryPointCount] = {};
    moveOrder order{};
    order.hexX = static_cast<int16_t>(x);
    order.hexY = static_cast<int16_t>(y);
    order.force = static_cast<int16_t>(force);
    order.stepLimit = noStepLimit;
    for (;;) {
        int next = -1;
        int nearest = farAway;
        for (int i = 0; i < entryPointCount; ++i) {
            const entryPoint& e = model.entryPoints[i];
            if (tried[i] || e.force == 0 || e.force != force || !onGrid(e.entryX, e.entryY)) continue;
            const int d = hexDistance(x, y, e.entryX, e.entryY);
            if (d < nearest) {
                nearest = d;
                next = i;
            }
        }
        if (next < 0) return false;
        if (nearest == 0) {
            cost = 0;
            return true;
        }
        tried[next] = true;
        order.destX = model.entryPoints[next].entryX;
        order.destY = model.entryPoints[next].entryY;
        settled.planStackPath(order, false);
        // Priced as tracePathCost prices it, with the reference's distance of the end hex.
        int c = supplyNoPath;
        if (order.path[0] != 0) {
            int px = x;
            int py = y;
            int added = 0;
            int leadingRoad = 0;
            bool leading = true;
            bool offGrid = false;
            for (int i = 0; i < maxPathSteps && order.path[i] != 0 && !offGrid; ++i) {
                if (stepHex(px, py, order.path[i] - 1) == 0) offGrid = true;
                if (offGrid) break;
                const mapCell& cell = model.cell(px, py);
                const bool own = cell.owner() == static_cast<unsigned>(model.sideToMove());
                if (!own) added += 1;
                const unsigned top = cell.topUnit();
                if (top != 0 && validUnitSlot(static_cast<int>(top)) && model.unit(static_cast<int>(top)).side() == model.sideNotToMove()) {
                    added += 5;
                }
                if (leading && own && cell.roadLinks() != 0) ++leadingRoad;
                else leading = false;
            }
            c = offGrid || px != order.destX || py != order.destY
                    ? supplyTraceFailed
                    : added + (settled.distanceAt(px, py) - floodStartValue) - leadingRoad;
        }
        if (c <= supplyTraceLimit) {
            cost = c;
            return true;
        }
    }
}

// Answers whether the hex traced supply.
bool compareTrace(GameModel& model, int x, int y, int force, const std::string& what) {
    int cost = -1;
    int expectedCost = -1;
    const bool expected = referenceTrace(model, x, y, force, expectedCost);
    EXPECT_EQ(traceSupplyFrom(model, x, y, force, cost), expected) << what << ": trace from " << x << "," << y;
    if (expected) {
        EXPECT_EQ(cost, expectedCost) << what << ": trace from " << x << "," << y;
    }
    return expected;
}

// Plans from one start toward several destinations in turn (the later ones continue the
// cached flood, as a supply trace does over its entry points), then reads paths back from a
// whole-map flood.
void comparePaths(GameModel& model, Rng& rng, const char* what) {
    SweepFlood early(model);
    SweepFlood settled(model, true);
    for (int round = 0; round < 4; ++round) {
        moveOrder order{};
        order.hexX = static_cast<int16_t>(uniform(rng, playMinX, playMaxX));
        order.hexY = static_cast<int16_t>(uniform(rng, playMinY, playMaxY));
        order.moveClass = static_cast<int16_t>(uniform(rng, 0, 4));
        order.stepLimit = static_cast<int16_t>(uniform(rng, 0, 2) == 0 ? uniform(rng, 1, 15) : noStepLimit);
        order.movementLeft = static_cast<int16_t>(uniform(rng, 0, 200));
        const bool limited = uniform(rng, 0, 1) == 0;
        // A flood of another kind first, so that nothing cached carries over into the plans.
        floodFromHex(model, 0, 0, 0, 0);
        early.invalidate();
        settled.invalidate();
        for (int target = 0; target < 5; ++target) {
            order.destX = static_cast<int16_t>(uniform(rng, 0, mapColumns - 1));
            order.destY = static_cast<int16_t>(uniform(rng, 0, mapRows - 1));
            comparePlan(model, early, settled, order, limited,
                        std::string(what) + ": plan " + std::to_string(order.hexX) + "," + std::to_string(order.hexY) + " -> " +
                            std::to_string(order.destX) + "," + std::to_string(order.destY) + " class " +
                            std::to_string(order.moveClass));
            if (testing::Test::HasFatalFailure()) return;
        }
        floodFromHex(model, order.hexX, order.hexY, order.movementLeft, order.moveClass);
        early.fromHex(order.hexX, order.hexY, order.movementLeft, order.moveClass);
        for (int target = 0; target < 8; ++target) {
            const int tx = uniform(rng, 0, mapColumns - 1);
            const int ty = uniform(rng, 0, mapRows - 1);
            uint8_t path[maxPathSteps];
            uint8_t expectedPath[maxPathSteps];
            int16_t length = 0;
            int16_t expectedLength = 0;
            const bool ok = extractPath(model, tx, ty, path, length);
            ASSERT_EQ(ok, early.extractPath(tx, ty, expectedPath, expectedLength)) << what;
            ASSERT_EQ(length, expectedLength) << what << ": read back to " << tx << "," << ty;
            ASSERT_EQ(std::memcmp(path, expectedPath, sizeof(path)), 0) << what << ": read back to " << tx << "," << ty;
            // A failed walk moves the start to where it gave up; put both back.
            floodFromHex(model, order.hexX, order.hexY, order.movementLeft, order.moveClass);
            early.fromHex(order.hexX, order.hexY, order.movementLeft, order.moveClass);
        }
    }
}

// The cheap way to the target leaves the box in which the sweeping flood stopped: a band
// of heavy zones lies between start and target, and a road goes round it twenty columns away.
TEST(FloodEquivalence, ACheaperWayFarOutsideTheTargetsBoxIsFound) {
    auto model = plainMap(playMaxX, playMaxY, 1);
    for (int x = playMinX; x <= playMaxX; ++x) {
        for (int y = 12; y <= 16; ++y) {
            if (x != 25) model->cell(x, y).setZoneOfControl(15);
        }
    }
    for (int x = 5; x < 25; ++x) {
        setRoad(*model, x, 10, x % 2 == 0 ? dirNE : dirSE, 1);
        setRoad(*model, x, 18, x % 2 == 0 ? dirNE : dirSE, 1);
    }
    for (int y = 10; y < 18; ++y) setRoad(*model, 25, y, dirS, 1);
    buildMoveTables(*model);
    moveOrder order{};
    order.hexX = 5;
    order.hexY = 10;
    order.moveClass = 0;
    order.stepLimit = noStepLimit;
    order.destX = 5;
    order.destY = 18;
    moveOrder early = order;
    ASSERT_TRUE(planStackPath(*model, order, false));
    int x = order.hexX;
    int y = order.hexY;
    int cost = 0;
    int furthest = x;
    for (int i = 0; i < order.pathLength; ++i) {
        cost += moveCostInDirection(*model, x, y, order.path[i] - 1, 0, 0);
        ASSERT_EQ(stepHex(x, y, order.path[i] - 1), 1);
        furthest = std::max(furthest, x);
    }
    EXPECT_EQ((HexXY{static_cast<int16_t>(x), static_cast<int16_t>(y)}), (HexXY{5, 18}));
    EXPECT_EQ(furthest, 25);
    EXPECT_EQ(cost + floodStartValue, distanceAt(*model, 5, 18));
    EXPECT_EQ(cost, 48);   // 20 + 8 + 20 road steps of 1
    // Stopped five sweeps after the target, the sweeping flood never looked that far out.
    SweepFlood sweeping(*model);
    ASSERT_TRUE(sweeping.planStackPath(early, false));
    EXPECT_GT(sweeping.distanceAt(5, 18), distanceAt(*model, 5, 18));
}

TEST(FloodEquivalence, RandomMapsGiveTheSameDistancesAndPaths) {
    for (unsigned seed = 1; seed <= 30; ++seed) {
        Rng rng(seed);
        auto model = randomMap(rng);
        SweepFlood reference(*model);
        const std::string what = "map seed " + std::to_string(seed);
        compareFloods(*model, reference, rng, what.c_str());
        comparePaths(*model, rng, what.c_str());
        for (int round = 0; round < 6 && !HasFailure(); ++round) {
            compareTrace(*model, uniform(rng, playMinX, playMaxX), uniform(rng, playMinY, playMaxY), uniform(rng, forceUS, forceAxis),
                         what);
        }
        if (HasFatalFailure()) return;
    }
}

TEST(FloodEquivalence, RandomStepCostsGiveTheSameDistancesAndPaths) {
    for (unsigned seed = 1; seed <= 30; ++seed) {
        Rng rng(1000 + seed);
        auto model = randomMap(rng);
        randomTables(*model, rng);
        SweepFlood reference(*model);
        const std::string what = "table seed " + std::to_string(seed);
        compareFloods(*model, reference, rng, what.c_str());
        comparePaths(*model, rng, what.c_str());
        if (HasFatalFailure()) return;
    }
}

// The historical set compiled from its sources, as the build compiles it.
const MemoryFileStore& historicalSet() {
    static const MemoryFileStore store = [] {
        MemoryFileStore s;
        armydata::Diagnostics d;
        armydata::compileArmyData(std::string(VORN_SOURCE_DIR) + "/data/armydata", s, d);
        for (const std::string& e : d.errors) ADD_FAILURE() << e;
        return s;
    }();
    return store;
}

// At each of the first phase starts of every scenario: from every unit on the map a flood
// of each kind and its supply trace's plans toward every entry point of its force, nearest
// first; the entry-point flood of the force to move.
TEST(FloodEquivalence, EveryScenarioGivesTheSameDistancesAndPaths) {
    for (const char* scenario : {"campaign", "north", "bastogne"}) {
        auto model = std::make_unique<GameModel>();
        HeadlessMachine machine(*model);
        SoloMsgPort port;
        machine.dispatcher().setPort(&port);
        MemoryFileStore files = historicalSet();
        model->clear();
        std::strncpy(model->state.scenarioName, scenario, sizeof(model->state.scenarioName) - 1);
        ScenarioLoadReport report;
        ASSERT_EQ(loadScenario(machine.dispatcher(), files, ScenarioLoadOptions{}, &report), scenarioLoaded) << report.error;
        model->state.allied.controller = controllerHuman;
        model->state.axis.controller = controllerHuman;
        int compared = 0;
        int traced = 0;
        machine.onPhaseStart = [&](int turn, int force, uint64_t) {
            if (turn > 2) return;
            GameModel& m = *model;
            SweepFlood reference(m);
            const std::string what = std::string(scenario) + " turn " + std::to_string(turn) + " force " + std::to_string(force);
            for (int slot = 1; slot < unitCount; ++slot) {
                const unitRecord& u = m.unit(slot);
                if (!onMapUnit(u)) continue;
                floodFromUnit(m, slot, u.allowancePhase + u.allowanceReserve, false);
                reference.fromUnit(slot, u.allowancePhase + u.allowanceReserve, false);
                ASSERT_EQ(firstDifference(m, reference), "") << what << ": unit " << slot;
                floodFromSupplyUnit(m, slot, 12);
                reference.fromSupplyUnit(slot, 12);
                ASSERT_EQ(firstDifference(m, reference), "") << what << ": supply flood of unit " << slot;
                moveOrder order{};
                order.hexX = u.hexX;
                order.hexY = u.hexY;
                order.stepLimit = noStepLimit;
                floodFromHex(m, 0, 0, 0, 0);
                SweepFlood early(m);
                SweepFlood settled(m, true);
                for (const entryPoint& e : m.entryPoints) {
                    if (e.force != u.force() || !onGrid(e.entryX, e.entryY)) continue;
                    order.destX = e.entryX;
                    order.destY = e.entryY;
                    comparePlan(m, early, settled, order, false,
                                what + ": unit " + std::to_string(slot) + " to entry point " + std::to_string(e.entryX) + "," +
                                    std::to_string(e.entryY));
                    if (HasFatalFailure()) return;
                }
                traced += compareTrace(m, u.hexX, u.hexY, static_cast<int>(u.force()), what + ": unit " + std::to_string(slot)) ? 1 : 0;
                if (HasFailure()) return;
                ++compared;
            }
            floodFromEntryPoints(m, 16, 1);
            reference.fromEntryPoints(16, 1);
            ASSERT_EQ(firstDifference(m, reference), "") << what << ": entry points";
        };
        machine.startNewGame();
        while (!machine.gameOver() && machine.phasesStarted() < 6 && !HasFatalFailure()) {
            if (machine.turnScreenShown()) machine.turnScreenKey();
            else if (machine.phaseRunning()) machine.passTurn();
            else break;
            machine.runQueuedCommands();
        }
        EXPECT_GT(compared, 100) << scenario;
        EXPECT_GT(traced, 20) << scenario;
        if (HasFatalFailure()) return;
    }
}

} // namespace
