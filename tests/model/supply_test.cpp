// Supply tracing, supply units, city supply and unit supply on small maps. Table D (the
// trace's) costs 4 a step on clear terrain, so a trace of n own hexes costs 4n.
#include <gtest/gtest.h>

#include "game/model/rules/forceTurn.h"
#include "game/model/records/hexGeometry.h"
#include "game/model/rules/movement.h"
#include "game/model/rules/supply.h"
#include "game/model/rules/zones.h"
#include "movement_support.h"

using namespace tavik;
using namespace tavik::test;

namespace {

void addEntry(GameModel& m, int index, int force, int x, int y) {
    entryPoint& e = m.entryPoints[index];
    e.markX = e.entryX = static_cast<int16_t>(x);
    e.markY = e.entryY = static_cast<int16_t>(y);
    e.force = static_cast<uint8_t>(force);
}

TEST(SupplyTrace, OnItsEntryHexCostsNothing) {
    auto model = plainMap(20, 20, 1);
    addEntry(*model, 3, forceUS, 5, 5);
    placeFixtureUnit(*model, 1, forceUS, 5, 5);
    EXPECT_EQ(supplyTrace(*model, 1), 1);
    EXPECT_EQ(model->unit(1).supplyPathCost, 0);
}

// The unit stands on (10, 15) with one entry point straight north and one straight south, and a
// trace may cost up to 24. Five steps cost 20 and six cost 24, which still passes; seven and eight
// cost 28 and 32, so both fail. With an enemy hex on a six-step way north the cost is 25, and the
// trace falls back on the southern point at 24.
TEST(SupplyTrace, EntryPointsNearestFirstEachOnce) {
    struct Case {
        const char* name;
        int firstDistance, secondDistance;   // straight north, straight south
        bool enemyHexOnFirst;
        int expected;   // -1 fails
    };
    const Case cases[] = {
        {"nearest within 24", 5, 6, false, 20},
        {"exactly 24", 6, 9, false, 24},
        {"nearest too dear, next one serves", 6, 6, true, 24},
        {"every one too dear", 7, 8, false, -1},
        {"an enemy hex adds 1", 5, 9, true, 21},
    };
    for (const Case& c : cases) {
        auto model = plainMap(20, 30, 1);
        placeFixtureUnit(*model, 1, forceUS, 10, 15);
        addEntry(*model, 0, forceUS, 10, 15 - c.firstDistance);
        addEntry(*model, 1, forceUS, 10, 15 + c.secondDistance);
        addEntry(*model, 2, forceAxis, 10, 14);   // another force's: never used
        // Only the owner changes, no unit stands there. Going round would cost at least one more
        // step of 4, so the trace pays the 1 extra and goes straight through.
        if (c.enemyHexOnFirst) model->cell(10, 13).setOwner(sideAxis);
        buildMoveTables(*model);
        // A value no case expects, put there to show that a failed trace leaves the old cost
        // alone.
        model->unit(1).supplyPathCost = 77;
        const int ok = supplyTrace(*model, 1);
        EXPECT_EQ(ok, c.expected >= 0 ? 1 : 0) << c.name;
        EXPECT_EQ(model->unit(1).supplyPathCost, c.expected >= 0 ? c.expected : 77) << c.name;
    }
}

TEST(SupplyTrace, LeadingRoadStepsAreFree) {
    auto model = plainMap(20, 30, 1);
    placeFixtureUnit(*model, 1, forceUS, 10, 15);
    addEntry(*model, 0, forceUS, 10, 9);   // 6 steps: 24
    for (int y = 15; y > 12; --y) setRoad(*model, 10, y, dirN, 2);   // roads on (10, 12)-(10, 15)
    buildMoveTables(*model);
    ASSERT_EQ(supplyTrace(*model, 1), 1);
    // Three steps along the minor road cost 1 each and three off it 4 each: 15. The three
    // road hexes entered first, (10, 14) to (10, 12), take 1 each off again.
    EXPECT_EQ(model->unit(1).supplyPathCost, 15 - 3);
}

TEST(SupplyUnits, AUnitThatFailsTwiceIsMovedToACity) {
    auto model = plainMap(40, 20, 1);
    // The entry point is 33 columns from the unit, at least 132 on clear terrain against a limit
    // of 24, so the trace from (35, 10) is bound to fail. From the city at (5, 10) it is 3 steps,
    // or 12.
    addEntry(*model, 0, forceUS, 2, 10);
    cityRecord& city = model->cities[4];
    city.hexX = 5;
    city.hexY = 10;
    city.setFlag(cityHeldByAllies, true);
    placeFixtureUnit(*model, 1, forceUS, 35, 10);
    unitRecord& u = model->unit(1);
    u.unitClass = classSupply;
    u.artilleryRange = 3;
    // An ordinary cost, as an earlier trace would leave it. The failure is remembered in this same
    // field as supplyTraceFailed, so the first call only marks the unit and the second one moves
    // it.
    u.supplyPathCost = 12;
    model->unit(1).setFlag(unitFullSupply | unitInSupply, false);

    supplyUnitsPhase(*model);   // first failure: remembered
    EXPECT_EQ(u.supplyPathCost, supplyTraceFailed);
    EXPECT_EQ(u.hexX, 35);
    EXPECT_FALSE(u.hasFlag(unitFullSupply));

    supplyUnitsPhase(*model);   // second: to the city, where it traces
    EXPECT_EQ(u.hexX, 5);
    EXPECT_EQ(u.hexY, 10);
    EXPECT_TRUE(u.hasFlag(unitFullSupply));
    EXPECT_EQ(u.supplyPathCost, 12);   // 3 steps
    // Its range and the entry point's are marked.
    EXPECT_TRUE(model->cell(5, 13).hasFlag(cellSupplyRangeForce1));
    EXPECT_TRUE(model->cell(2, 6).hasFlag(cellSupplyRangeForce1));
    EXPECT_FALSE(model->cell(30, 10).hasFlag(cellSupplyRangeForce1));
}

TEST(SupplyUnits, CityChoiceSkipsFullAndThreatenedCities) {
    auto model = plainMap(40, 20, 1);
    placeFixtureUnit(*model, 1, forceUS, 20, 10);
    model->unit(1).unitClass = classSupply;
    // The cities lie 2, 4 and 10 columns from the unit. The Axis unit rules out the nearest, so
    // the one at 4 is taken; that it already supplies does not rule it out.
    const HexXY places[] = {{18, 10}, {24, 10}, {10, 10}};
    for (int i = 0; i < 3; ++i) {
        model->cities[i + 1].hexX = places[i].x;
        model->cities[i + 1].hexY = places[i].y;
    }
    placeFixtureUnit(*model, 5, forceAxis, 18, 12);   // within 3 of the nearest city
    model->cell(18, 12).setOwner(sideAxis);
    model->cities[2].setFlag(citySupplies, true);     // 4 away, supplying
    EXPECT_TRUE(placeSupplyUnitAtCity(*model, 1));
    EXPECT_EQ(model->unit(1).hexX, 24);
}

TEST(SupplyUnits, CityChoiceCountsEveryCitySlot) {
    // Slot 0 of the city table is a city like any other: alone, nearest or tied with a later one.
    struct Case {
        const char* name;
        HexXY slot0, slot1;   // slot 1 unused when x is 0
        int expectedX;
    };
    // Distances from (20, 10): 4 alone; 2 against 10; and 4 against 4, where slot 1 replaces slot
    // 0 because an equally near city found later is preferred.
    const Case cases[] = {
        {"the only city is slot 0", {24, 10}, {0, 0}, 24},
        {"slot 0 is nearer", {22, 10}, {30, 10}, 22},
        {"on a tie the later city wins", {24, 10}, {16, 10}, 16},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto model = plainMap(40, 20, 1);
        placeFixtureUnit(*model, 1, forceUS, 20, 10);
        model->unit(1).unitClass = classSupply;
        model->cities[0].hexX = static_cast<int16_t>(c.slot0.x);
        model->cities[0].hexY = static_cast<int16_t>(c.slot0.y);
        model->cities[1].hexX = static_cast<int16_t>(c.slot1.x);
        model->cities[1].hexY = static_cast<int16_t>(c.slot1.y);
        EXPECT_TRUE(placeSupplyUnitAtCity(*model, 1));
        EXPECT_EQ(model->unit(1).hexX, c.expectedX);
        // The hex left and the hex reached are counted again.
        EXPECT_EQ(model->cell(20, 10).unitsInHex(), 0u);
        EXPECT_EQ(model->cell(c.expectedX, 10).unitsInHex(), 1u);
        EXPECT_EQ(model->cell(c.expectedX, 10).topUnit(), 1u);
    }
}

TEST(UnitSupply, InRangeUnlessCutOff) {
    auto model = plainMap(20, 20, 1);
    for (int x = 9; x <= 20; ++x)
        for (int y = 1; y <= 20; ++y) model->cell(x, y).setOwner(sideAxis);
    // The whole map is marked as in range, so the mark alone cannot tell the two units apart; the
    // Axis ground and the Axis unit beside unit 2 have to.
    for (int x = 1; x <= 20; ++x)
        for (int y = 1; y <= 20; ++y) model->cell(x, y).setFlag(cellSupplyRangeForce1, true);
    placeFixtureUnit(*model, 1, forceUS, 4, 4);     // safe
    placeFixtureUnit(*model, 2, forceUS, 14, 10);   // deep in Axis ground, Axis unit next to it
    model->cell(14, 10).setOwner(sideAllied);
    placeFixtureUnit(*model, 5, forceAxis, 14, 11);
    // Cleared first, so that flags found set afterwards must come from unitSupply.
    for (int slot : {1, 2}) model->unit(slot).setFlag(unitInSupply | unitReady | unitFullDefence, false);
    unitSupply(*model);
    EXPECT_TRUE(model->unit(1).hasFlag(unitInSupply));
    EXPECT_TRUE(model->unit(1).hasFlag(unitReady));
    EXPECT_TRUE(model->unit(1).hasFlag(unitEntrenching));
    EXPECT_FALSE(model->unit(2).hasFlag(unitInSupply));
    EXPECT_FALSE(model->cell(14, 10).hasFlag(cellSupplyRangeForce1));
    EXPECT_TRUE(model->cell(4, 4).hasFlag(cellSupplyRangeForce1));
}

TEST(CitySupply, HeldCitiesAndResupplyMarkers) {
    struct Case {
        const char* name;
        int turnsHeld;
        bool holderAllied;
        uint32_t marker;
        bool reachable;
        bool supplies;
        uint32_t markerAfter;
        bool ring;
    };
    // A city held by its side supplies from 5 turns on if an entry point can be reached, and from
    // 6 turns it also marks its surroundings, checked at (8, 12). The marker cases use 0 turns
    // held, so only the marker can supply. Cut off, a phase 1 marker becomes phase 2 and still
    // supplies; a phase 2 marker is removed and supplies no more, though the range is still marked
    // that time.
    const Case cases[] = {
        {"held 5 turns, reachable", 5, true, 0, true, true, 0, false},
        {"held 6 turns: ring too", 6, true, 0, true, true, 0, true},
        {"held 4 turns", 4, true, 0, true, false, 0, false},
        {"holder is the other side", 9, false, 0, true, false, 0, false},
        {"held but cut from its entry points", 9, true, 0, false, false, 0, false},
        {"marker, cut off: ages, still supplies", 0, true, cellResupplyPhase1, false, true, cellResupplyPhase2, true},
        {"old marker, cut off: used up", 0, true, cellResupplyPhase2, false, false, 0, true},
        {"marker, reachable: stays", 0, true, cellResupplyPhase1, true, true, cellResupplyPhase1, true},
    };
    for (const Case& c : cases) {
        auto model = plainMap(30, 20, 1);
        addEntry(*model, 0, forceUS, c.reachable ? 10 : 29, 10);
        cityRecord& city = model->cities[7];
        city.hexX = 8;
        city.hexY = 10;
        city.turnsHeld = static_cast<uint8_t>(c.turnsHeld);
        city.setFlag(cityHeldByAllies, c.holderAllied);
        model->cell(8, 10).setFlag(c.marker, true);
        // The column runs over the full height of the map, so there is no way round it to an entry
        // point in column 29; one in column 10 is on the city's side and is not affected.
        for (int y = 1; y <= 20; ++y) model->cell(20, y).setOwner(sideNone);   // cuts off column 29
        buildMoveTables(*model);
        citySupply(*model);
        EXPECT_EQ(city.hasFlag(citySupplies), c.supplies) << c.name;
        EXPECT_EQ(model->cell(8, 10).flags & (cellResupplyPhase1 | cellResupplyPhase2), c.markerAfter) << c.name;
        EXPECT_EQ(model->cell(8, 12).hasFlag(cellSupplyRangeForce1), c.ring) << c.name;
    }
}

TEST(Resupply, EnteringTheRangeDuringAMove) {
    auto model = plainMap(20, 20, 1);
    placeFixtureUnit(*model, 1, forceUS, 4, 4);
    unitRecord& u = model->unit(1);
    // Assigned as a whole, which leaves unitInSupply and unitReady clear.
    u.flags = unitOnMap | unitUnused;
    u.allowanceReserve = 10;
    u.reservePoints = 2;
    u.reserveDeficit = 8;
    model->state.supplyLevel[forceUS] = 2;   // partial refit of 5
    // The hex asked about is the one passed in: the unit itself was placed on (4, 4). The same
    // call succeeds once (5, 5) is marked as in range.
    EXPECT_FALSE(resupplyUnitAt(*model, 1, 5, 5));
    model->cell(5, 5).setFlag(cellSupplyRangeForce1, true);
    EXPECT_TRUE(resupplyUnitAt(*model, 1, 5, 5));
    EXPECT_TRUE(u.hasFlag(unitInSupply | unitReady));
    // The refit of 5 is less than the deficit of 8, so it is added in full: 2 + 5 = 7.
    EXPECT_EQ(u.reservePoints, 7);
    EXPECT_FALSE(resupplyUnitAt(*model, 1, 5, 5));   // already in supply
}

} // namespace
