// The roster look-ups the screens and the computer opponent share.
#include <memory>

#include <gtest/gtest.h>

#include "game/harness/fixtureModel.h"
#include "game/model/records/rosterLookups.h"

using namespace tavik;

namespace {

// The framework constructs a new fixture object for each test, so every test starts from the same
// freshly built roster and may change it at will.
struct RosterLookups : ::testing::Test {
    std::unique_ptr<GameModel> owned = std::make_unique<GameModel>();
    // Bound to the object that owned points at, so owned has to stay declared first: members are
    // initialised in declaration order.
    GameModel& model = *owned;
    void SetUp() override { buildFixtureModel(model); }
};

} // namespace

TEST_F(RosterLookups, FindByIdTreatsZeroAndUnknownIdsAsNone) {
    EXPECT_EQ(findUnitByNameId(model, 0), 0) << "slots with id 0 must not match id 0";
    EXPECT_EQ(findUnitByNameId(model, 205), 5);
    EXPECT_EQ(findUnitByNameId(model, 31999), 0);
    // Makes the id a duplicate in a higher slot. The lower slot 5 must still win.
    model.unit(17).id = 205;
    EXPECT_EQ(findUnitByNameId(model, 205), 5) << "the search starts at slot 0";
}

TEST_F(RosterLookups, DivisionAndArmyAreTheLowestListingTheId) {
    // Two divisions list the same id, 203, which is the id of slot 3. Index 4 is expected over
    // index 9, whatever the position inside the member lists; the army entry sits far down its
    // list, at position 39.
    model.block.divisions[4].members[2] = 203;
    model.block.divisions[9].members[0] = 203;
    model.block.armies[7].members[39] = 203;
    int division = -1, army = -1;
    EXPECT_EQ(rosterUnitIndices(model, 3, &division, &army), 3);
    EXPECT_EQ(division, 4);
    EXPECT_EQ(army, 7);
    EXPECT_EQ(rosterUnitIndices(model, 2, &division, &army), 2);
    EXPECT_EQ(division, 0) << "a unit no division lists reads division 0";
    EXPECT_EQ(army, 0);
    // A slot outside the roster answers -1, while an occupied slot answers itself. The null
    // pointers in the next check show that the division and army results are optional.
    EXPECT_EQ(rosterUnitIndices(model, 400, &division, &army), -1);
    EXPECT_EQ(rosterUnitIndices(model, -1, nullptr, nullptr), -1);
}

TEST_F(RosterLookups, NextUnitWrapsAndSkipsEmptySlots) {
    // Direction 0 steps forward and 1 steps backward. With -1 the given slot itself counts: 5 is
    // occupied and returns 5, while the empty 20 searches on, wraps past the last slot and finds
    // 1.
    struct Case {
        int slot, direction, expected;
    };
    // Units occupy slots 1-9 of the fixture.
    const Case cases[] = {{1, 0, 2}, {9, 0, 1}, {1, 1, 9}, {5, -1, 5}, {20, -1, 1}, {399, 0, 1}, {0, 1, 9}};
    for (const Case& c : cases)
        EXPECT_EQ(nextUnitWithRoster(model, c.slot, c.direction, nullptr, nullptr), c.expected)
            << "slot " << c.slot << " direction " << c.direction;
    // With no occupied slot left, the search has no unit to stop at, so it needs its own end.
    model.clear();
    EXPECT_EQ(nextUnitWithRoster(model, 3, 0, nullptr, nullptr), -1) << "an empty roster fails after two wraps";
}

TEST_F(RosterLookups, UnitsAndStepsOnAHex) {
    // Slots 2 and 3 stand on (5, 5): defence at step 1 is 5.
    model.unit(2).flags = unitOnMap | unitEntrenched;             // 5 * 1.5 = 7
    model.unit(3).flags = unitOnMap;                              // half of 5 rounded up = 3
    int zero = -1, defence = -1;
    EXPECT_EQ(countUnitsAtHex(model, 5, 5, &zero, &defence), 2);
    // The first result counts units at step 0, of which there are none yet. The second is the
    // summed defence, 7 + 3 = 10.
    EXPECT_EQ(zero, 0);
    EXPECT_EQ(defence, 10);
    model.unit(3).flags = unitOnMap | unitFullDefence;
    model.unit(3).step = 0;                                       // defence 3 in full
    // Unit 3 now adds its step 0 defence of 3 without halving, so the sum is again 7 + 3 = 10,
    // while the step 0 count rises to 1.
    EXPECT_EQ(countUnitsAtHex(model, 5, 5, &zero, &defence), 2);
    EXPECT_EQ(zero, 1);
    EXPECT_EQ(defence, 10);
    // Unit 3 stands at step 0, so this is the attack value that applies to it. Its one step drops
    // out of the active count but stays in the full one: 2 active, 2 + 1 = 3 in all.
    model.unit(3).attack[0] = 0;
    int active = -1, all = -1;
    countStepsAtHex(model, 5, 5, &active, &all);
    EXPECT_EQ(active, 2) << "a unit without attack at its step adds no active steps";
    EXPECT_EQ(all, 3);
    // A hex off the grid must also overwrite the results: defence still held 10 from the call
    // above and has to come back as 0.
    EXPECT_EQ(countUnitsAtHex(model, -1, 70, &zero, &defence), 0) << "off the grid";
    EXPECT_EQ(defence, 0);
    countStepsAtHex(model, 99, 99, &active, &all);
    EXPECT_EQ(all, 0);
}

TEST_F(RosterLookups, StepCountsByClassAndStep) {
    // Infantry counts step + 1, so 2 gives 3; artillery and rockets count double that, so 2 gives
    // 6. For armour the highest step matters too: step 0 counts 2 when 0 is its highest, but
    // nothing when 2 is.
    struct Case {
        uint8_t unitClass, step, highest;
        int expected;
    };
    const Case cases[] = {
        {classArmour, 1, 1, 4},    {classArmour, 0, 0, 2},      {classArmour, 0, 2, 0},
        {classArtillery, 2, 2, 6}, {classRocket, 1, 2, 4},      {classEngineer, 1, 1, 0},
        {classSupply, 2, 2, 0},    {classInfantry, 2, 2, 3},    {classInfantry, 0, 0, 1},
    };
    for (const Case& c : cases) {
        unitRecord& u = model.unit(1);
        u.unitClass = c.unitClass;
        u.step = c.step;
        u.highestStep = c.highest;
        EXPECT_EQ(unitStepCount(model, 1), c.expected) << int(c.unitClass) << " at " << int(c.step) << "/" << int(c.highest);
    }
    EXPECT_EQ(unitStepCount(model, 400), 0);
    // Relies on the last row of the table above being infantry, since the loop keeps rewriting
    // slot 1. A row added at the end must keep that class.
    EXPECT_TRUE(isInfantryTypeUnit(model, 1)) << "the last case left an infantry unit";
    model.unit(1).unitClass = classArmour;
    EXPECT_FALSE(isInfantryTypeUnit(model, 1));
    model.unit(1).unitClass = classLuftwaffe;
    EXPECT_TRUE(isInfantryTypeUnit(model, 1));
    model.unit(1).unitClass = classRecon;
    EXPECT_FALSE(isInfantryTypeUnit(model, 1));
}

TEST_F(RosterLookups, FreeGroupNumbersSkipZeroAndOne) {
    model.state.forceToMove = forceAxis;
    EXPECT_EQ(findFreeGroupNumber(model), 2);
    model.unit(5).setStackGroup(2);
    model.unit(6).setStackGroup(3);
    model.unit(1).setStackGroup(4); // a U.S. unit: not the force to move
    EXPECT_EQ(findFreeGroupNumber(model), 4);
    // Fill 2..254 with off-map and on-map Axis units: only those on the map count.
    for (int g = 2; g <= 254; ++g) {
        // Slots 102 to 354, clear of the fixture's own units in 1-9. The nonzero id makes each
        // slot count as occupied.
        unitRecord& u = model.unit(100 + g);
        u.id = static_cast<int16_t>(1000 + g);
        u.setForce(forceAxis);
        u.setStackGroup(static_cast<unsigned>(g));
        u.hexX = 3;
        u.hexY = 3;
    }
    EXPECT_EQ(findFreeGroupNumber(model), 4);
    // Putting the same units on the map is the only change, so every number from 2 to 254 is now
    // taken.
    for (int g = 2; g <= 254; ++g) model.unit(100 + g).setFlag(unitOnMap, true);
    EXPECT_EQ(findFreeGroupNumber(model), 0) << "0 means none is free, never a group";
}

TEST_F(RosterLookups, MarkerUnitsArePlacedOnlyWhenTheyExist) {
    model.unit(30).id = 153; // marker 3
    model.unit(30).setForce(forceAxis);
    EXPECT_EQ(placeMarkerUnit(model, 6, 4, 4), 0);
    EXPECT_EQ(placeMarkerUnit(model, 0, 4, 4), 0);
    EXPECT_EQ(placeMarkerUnit(model, 1, 4, 4), 0) << "no unit has id 285";
    EXPECT_EQ(placeMarkerUnit(model, 3, 80, 4), 0) << "off the grid";
    // None of the refused calls, not even the one with a valid marker but a bad hex, may have
    // half-placed the unit.
    EXPECT_FALSE(model.unit(30).hasFlag(unitOnMap));
    EXPECT_EQ(placeMarkerUnit(model, 3, 4, 4), 30);
    EXPECT_TRUE(model.unit(30).hasFlag(unitOnMap | unitReady | unitFullDefence));
    // The masked comparison requires all three bits at once, whatever hasFlag answers for a
    // combined mask.
    EXPECT_EQ(model.unit(30).flags & (unitOnMap | unitReady | unitFullDefence), unitOnMap | unitReady | unitFullDefence);
    EXPECT_EQ(model.unit(30).hexX, 4);
    removeMarkerUnits(model);
    EXPECT_FALSE(model.unit(30).hasFlag(unitOnMap));
    EXPECT_TRUE(model.unit(5).hasFlag(unitOnMap)) << "other units stay";
}

TEST_F(RosterLookups, NearestUnitsByFilter) {
    // Both settings matter: the enemy filter goes by the side that moves, the other filter by the
    // single force.
    model.state.sideToMove = sideAllied;
    model.state.forceToMove = forceUS;
    // From (3, 3): U.S. unit 1 stands there; Axis units at (8,5), (9,2), (10,8).
    EXPECT_EQ(nearestFilteredUnitDistance(model, 3, 3, nearestAnyUnit, false), 0);
    EXPECT_EQ(nearestFilteredUnitDistance(model, 3, 3, nearestOfForceToMove, false), 0);
    const int enemy = nearestFilteredUnitDistance(model, 3, 3, nearestEnemyOfMover, false);
    EXPECT_EQ(enemy, 5);
    model.unit(5).setHiddenLevel(3);
    model.unit(8).setHiddenLevel(3);
    // With the nearest enemy hidden, the search falls through to one farther away. Passing true in
    // the next check counts hidden units again and restores the distance of 5.
    EXPECT_GT(nearestFilteredUnitDistance(model, 3, 3, nearestEnemyOfMover, false), enemy);
    EXPECT_EQ(nearestFilteredUnitDistance(model, 3, 3, nearestEnemyOfMover, true), enemy);
    model.clear();
    // With no match at all the answer is a distance larger than any on the grid, so a caller
    // looking for a nearby unit can compare it without a special case.
    EXPECT_EQ(nearestFilteredUnitDistance(model, 3, 3, nearestAnyUnit, false), 10000);
}
