// Force-turn rules: operation points and refit, the schedule of the turn, the release-turn
// freeze, supply actions, the British hold, hasty defence and the fortified line.
#include <gtest/gtest.h>

#include "game/model/rules/forceTurn.h"
#include "movement_support.h"

using namespace tavik;
using namespace tavik::test;

namespace {

// Spending drains the phase points before it touches the reserve. From 6 and 4, a cost of 4 leaves
// 2 and 4. A cost of 5 takes those 2 and 3 of the reserve, leaving 0 and 1. A cost of 9 is more
// than the one point left, and the total stops at 0 instead of wrapping round.
TEST(OperationPoints, SpendPhaseFirstNeverBelowZero) {
    auto model = plainMap(10, 10, 1);
    placeFixtureUnit(*model, 1, forceUS, 3, 3);   // 6 phase, 4 reserve
    spendOperationPoints(*model, 1, 4);
    EXPECT_EQ(model->unit(1).phasePoints, 2);
    EXPECT_EQ(model->unit(1).reservePoints, 4);
    spendOperationPoints(*model, 1, 5);
    EXPECT_EQ(model->unit(1).phasePoints, 0);
    EXPECT_EQ(model->unit(1).reservePoints, 1);
    spendOperationPoints(*model, 1, 9);
    EXPECT_EQ(model->unit(1).operationPoints(), 0);
}

TEST(Refit, PartialAndFull) {
    struct Case {
        const char* name;
        bool full;
        int supplyLevel, part2, reserve, deficit, banked;
        int reserveAfter, deficitAfter, bankedAfter;
    };
    // The points gained follow the supply level and pay off the deficit before anything is banked.
    // With a part 2 of 10, level 4 brings 10 points: 6 clear the deficit and lift the reserve from
    // 4 to 10, and the other 4 are banked. Level 2 brings 5, so the reserve goes from 2 to 7, the
    // deficit from 8 to 3, and nothing is left to bank.
    const Case cases[] = {
        {"level 4, part 2 of 10: deficit first, rest banked", false, 4, 10, 4, 6, 0, 10, 0, 4},
        {"level 2 pays part of the deficit", false, 2, 10, 2, 8, 0, 7, 3, 0},
        {"banked points capped at the allowance", false, 4, 10, 10, 0, 14, 10, 0, 16},
        {"full refill", true, 0, 10, 1, 9, 0, 10, 0, 16},
    };
    for (const Case& c : cases) {
        auto model = plainMap(10, 10, 1);
        placeFixtureUnit(*model, 1, forceUS, 3, 3);
        unitRecord& u = model->unit(1);
        // Together with a part 2 of 10 this makes an allowance of 16, which is where the bank
        // stops: 14 banked plus 10 gained would be 24.
        u.allowancePhase = 6;
        u.allowanceReserve = static_cast<uint8_t>(c.part2);
        u.reservePoints = static_cast<uint8_t>(c.reserve);
        u.reserveDeficit = static_cast<uint8_t>(c.deficit);
        u.bankedRefit = static_cast<uint8_t>(c.banked);
        model->state.supplyLevel[forceUS] = static_cast<int16_t>(c.supplyLevel);
        // A full refit does not depend on the supply level: its case runs at level 0 and still
        // ends with the reserve at 10, no deficit and a full bank.
        refitUnit(*model, 1, c.full);
        EXPECT_EQ(u.reservePoints, c.reserveAfter) << c.name;
        EXPECT_EQ(u.reserveDeficit, c.deficitAfter) << c.name;
        EXPECT_EQ(u.bankedRefit, c.bankedAfter) << c.name;
    }
}

TEST(Schedule, WeatherAndTheForcesEntry) {
    auto model = plainMap(10, 10, 1);
    gameState& s = model->state;
    s.turn = 3;
    s.sideToMove = sideAxis;
    s.forceToMove = forceAxis;
    // Entries 5 and 60 both name turn 3 with different codes, so the result shows the search
    // order. A search from the low end would give the bleak code.
    model->block.weather[5].setTurn(3);
    model->block.weather[5].setCode(weatherBleak);
    model->block.weather[60].setTurn(3);
    model->block.weather[60].setCode(weatherOvercast);   // searched first
    scheduleEntry& e = model->block.schedule[40];
    e.setTurn(3);
    e.setForce(forceAxis);
    e.setCombatAircraft(5);
    e.setMarkerCount(9);
    e.setSupportLimit(4);
    e.setInfantrySteps(6);
    e.setArmourSteps(2);
    e.setSupplyLevel(3);
    // State left from earlier phases that the load has to wipe: the U.S. supply actions go to 0
    // although the Axis entry is the one being loaded, and the placed air slot loses both its
    // status and its hex.
    s.supplyActions[forceUS] = 4;
    s.airSlots[2] = slotPlaced;
    s.airHexes[2] = hexPoint32{5, 5};
    loadForceSchedule(*model);
    EXPECT_EQ(s.weatherCode, weatherOvercast);
    EXPECT_EQ(s.combatAircraft[forceAxis], 5);
    EXPECT_EQ(s.supportLimit[forceAxis], 4);
    EXPECT_EQ(s.infantryReplacements[forceAxis], 6);
    EXPECT_EQ(s.armourReplacements[forceAxis], 2);
    EXPECT_EQ(s.supplyLevel[forceAxis], 3);
    EXPECT_EQ(s.supplyActions[forceUS], 0);
    EXPECT_EQ(s.airStrike[forceAxis], 1);
    EXPECT_EQ(s.airSlots[2], slotUnavailable);
    EXPECT_EQ(s.airHexes[2].x, 0);
    for (int k = 0; k < greifMarkerSlots; ++k) EXPECT_EQ(s.greifSlots[k], slotAvailable);
    s.turn = 4;
    // No weather entry set here names turn 4, so the code falls back to clear and does not keep
    // the overcast of turn 3.
    loadForceSchedule(*model);
    EXPECT_EQ(s.weatherCode, weatherClear);
}

// Turn 2 is before the release turn 4, so a U.S. unit is frozen unless something exempts it. Each
// of the three units tests one outcome on the same map.
TEST(ReleaseTurn, FrozenUnlessInContactOrDefended) {
    auto model = plainMap(20, 20, 1);
    model->state.turn = 2;
    model->state.releaseTurn[forceUS] = 4;
    for (int x = 15; x <= 20; ++x)
        for (int y = 1; y <= 20; ++y) model->cell(x, y).setOwner(sideAxis);
    placeFixtureUnit(*model, 1, forceUS, 5, 5);    // frozen
    placeFixtureUnit(*model, 2, forceUS, 14, 5);   // next to Axis ground
    placeFixtureUnit(*model, 3, forceUS, 7, 7);    // defended last phase
    // The flag exempts the unit once: the call clears it, so a unit must defend again to be spared
    // at a later phase start.
    model->unit(3).setFlag(unitDefended, true);
    applyRefitAndFreeze(*model);
    // Freezing does more than take the points away. The unit also counts as moved and stops being
    // ready.
    EXPECT_EQ(model->unit(1).operationPoints(), 0);
    EXPECT_TRUE(model->unit(1).hasFlag(unitMoved));
    EXPECT_FALSE(model->unit(1).hasFlag(unitReady));
    EXPECT_GT(model->unit(2).operationPoints(), 0);
    EXPECT_GT(model->unit(3).operationPoints(), 0);
    EXPECT_FALSE(model->unit(3).hasFlag(unitDefended));
    // A head start for the Allies lifts the freeze.
    auto other = plainMap(20, 20, 1);
    other->state.turn = 2;
    other->state.releaseTurn[forceUS] = 4;
    other->state.alliedHeadStart = 1;
    placeFixtureUnit(*other, 1, forceUS, 5, 5);
    applyRefitAndFreeze(*other);
    EXPECT_GT(other->unit(1).operationPoints(), 0);
}

TEST(SupplyActions, ByForce) {
    struct Case {
        int force, arrived, others, expected;
    };
    // For the U.S., arrived units and the others both count, but not equally: with 2 arrived, the
    // sixth other unit raises the result from 2 to 3, while 16 others alone give 3. The British
    // get 0 however many units they have, and the Axis gets 1 with no eligible unit at all.
    const Case cases[] = {
        {forceUS, 2, 5, 2}, {forceUS, 2, 6, 3}, {forceUS, 0, 16, 3}, {forceUS, 4, 16, 5},
        {forceBritish, 3, 20, 0}, {forceAxis, 0, 0, 1},
    };
    for (const Case& c : cases) {
        auto model = plainMap(30, 30, 1);
        model->state.forceToMove = static_cast<int16_t>(c.force);
        model->state.sideToMove = sideOfForce(c.force);
        int slot = 1;
        for (int i = 0; i < c.arrived + c.others; ++i, ++slot) {
            // Gives each slot a hex of its own on the 30-wide map, so stacking plays no part in
            // the count: slot 1 goes to (2, 1).
            placeFixtureUnit(*model, slot, c.force, 1 + slot % 30, 1 + slot / 30);
            model->unit(slot).moveClass = 4;
            model->unit(slot).setArrived(i < c.arrived);
        }
        placeFixtureUnit(*model, slot, c.force, 20, 20);   // not class 4: never eligible
        countSupplyActions(*model);
        EXPECT_EQ(model->state.supplyActions[c.force], c.expected) << c.force << " " << c.arrived << "+" << c.others;
    }
}

TEST(BritishHold, SevenFreeUnitsReleaseEveryHold) {
    // The two values lie on either side of the threshold. No Axis unit is placed, so only the
    // number of free units can lift the hold.
    for (int freeUnits : {6, 7}) {
        auto model = plainMap(40, 20, 1);
        model->state.turn = 3;
        model->state.forceToMove = forceBritish;
        int slot = 1;
        for (int i = 0; i < freeUnits; ++i, ++slot) placeFixtureUnit(*model, slot, forceBritish, 2 + i, 2);
        const int held = slot;
        placeFixtureUnit(*model, held, forceBritish, 2, 10);
        model->unit(held).setFlag(unitBritishHold, true);
        applyBritishHold(*model);
        if (freeUnits < 7) {
            EXPECT_TRUE(model->unit(held).hasFlag(unitBritishHold));
            // The hold costs the unit its points on each side of the test: while it stands they
            // are 0, and once it is lifted the unit keeps them.
            EXPECT_EQ(model->unit(held).operationPoints(), 0);
        } else {
            EXPECT_FALSE(model->unit(held).hasFlag(unitBritishHold));
            EXPECT_GT(model->unit(held).operationPoints(), 0);
        }
    }
}

TEST(BritishHold, ContactReleasesFormationAndNearestGuns) {
    auto model = plainMap(40, 20, 1);
    model->state.turn = 1;
    model->state.forceToMove = forceUS;
    // The units stand in row 5 at columns 3 to 11, so unit 1 is at (3, 5), unit 8 at (10, 5) and
    // unit 9 at (11, 5).
    for (int slot = 1; slot <= 9; ++slot) placeFixtureUnit(*model, slot, forceBritish, 2 + slot, 5);
    applyBritishHold(*model);   // turn 1, U.S. phase: all held, and frozen
    for (int slot = 1; slot <= 9; ++slot) EXPECT_TRUE(model->unit(slot).hasFlag(unitBritishHold));
    EXPECT_EQ(model->unit(1).operationPoints(), 0);

    model->state.turn = 2;
    model->state.forceToMove = forceBritish;
    model->state.sideToMove = sideAllied;
    model->unit(1).formationKey = 1010;
    model->unit(2).formationKey = 1010;
    // The guns are 7 and 8 hexes from unit 1. Contact frees only the nearer one, so the choice
    // between units 8 and 9 rests on distance.
    model->unit(8).unitClass = classArtillery;
    model->unit(9).unitClass = classArtillery;
    placeFixtureUnit(*model, 20, forceAxis, 3, 8);   // within 3 of unit 1 at (3, 5)
    applyBritishHold(*model);
    EXPECT_FALSE(model->unit(1).hasFlag(unitBritishHold));
    EXPECT_FALSE(model->unit(2).hasFlag(unitBritishHold));
    EXPECT_FALSE(model->unit(8).hasFlag(unitBritishHold));   // the nearer gun
    EXPECT_TRUE(model->unit(9).hasFlag(unitBritishHold));
    // Unit 3 is 4 hexes from the Axis unit and was not given the key 1010. The free units are 1, 2
    // and 8, too few for the release that needs seven.
    EXPECT_TRUE(model->unit(3).hasFlag(unitBritishHold));     // 3 free units: still held
}

TEST(HastyDefence, OpenGroundMarkLastsSevenPhaseStarts) {
    auto model = plainMap(10, 10, 1);
    mapCell& open = model->cell(3, 3);
    open.setFlag(cellAlliedWeakDefended, true);
    open.setHastyDefence(7);
    mapCell& forest = model->cell(5, 5);
    // On this terrain class the mark outlives its count. The count runs from 3 to 0 and then stays
    // at 0 without starting again, while the mark remains.
    forest.setTerrainClass(4);
    forest.setFlag(cellAlliedStrongDefended, true);
    forest.setHastyDefence(3);
    for (int phase = 1; phase <= 6; ++phase) {
        updateHastyDefence(*model);
        EXPECT_TRUE(open.hasFlag(cellAlliedWeakDefended)) << phase;
        // The count falls by one at each call: 6 after the first, 1 after the sixth. The seventh
        // call brings it to 0 and removes the mark on open ground.
        EXPECT_EQ(open.hastyDefence(), unsigned(7 - phase));
    }
    updateHastyDefence(*model);
    EXPECT_FALSE(open.hasFlag(cellAlliedWeakDefended));
    EXPECT_TRUE(forest.hasFlag(cellAlliedStrongDefended));
    EXPECT_EQ(forest.hastyDefence(), 0u);
    // A fresh mark starts its count.
    open.setFlag(cellAlliedWeakDefended, true);
    // A mark with a count of 0 on open ground is taken as new and set to 7, not as expired. Expiry
    // must therefore clear the mark in the same call that reaches 0, or it would be renewed for
    // ever.
    updateHastyDefence(*model);
    EXPECT_EQ(open.hastyDefence(), 7u);
    // Not in British phases.
    model->state.forceToMove = forceBritish;
    updateHastyDefence(*model);
    EXPECT_EQ(open.hastyDefence(), 7u);
}

TEST(FortifiedLine, StrongMarkWhileThreatened) {
    auto model = plainMap(30, 10, 1);
    model->state.sideToMove = sideAxis;
    model->state.forceToMove = forceAxis;
    for (int x = 1; x <= 30; ++x)
        for (int y = 1; y <= 10; ++y) model->cell(x, y).setOwner(x >= 10 ? sideAxis : sideAllied);
    model->cell(10, 5).setFortifiedLine(true);   // next to Allied ground
    model->cell(25, 5).setFortifiedLine(true);   // quiet
    // Set beforehand so that the update has to take it away: the strong mark follows the present
    // threat and is not kept from earlier.
    model->cell(25, 5).setFlag(cellAxisStrongDefended, true);
    model->cell(5, 5).setFortifiedLine(true);    // lost to the Allies
    updateFortifiedLine(*model);
    EXPECT_TRUE(model->cell(10, 5).hasFlag(cellAxisStrongDefended));
    EXPECT_FALSE(model->cell(25, 5).hasFlag(cellAxisStrongDefended));
    // Losing the hex removes the fortification itself, not just the mark. The quiet hex at (25, 5)
    // keeps its fortification, which is why its mark can come back below.
    EXPECT_FALSE(model->cell(5, 5).fortifiedLine());
    placeFixtureUnit(*model, 1, forceUS, 25, 10);   // 5 hexes away
    // The ground around (25, 5) is still Axis, so here the approaching unit alone makes the threat
    // and restores the mark.
    updateFortifiedLine(*model);
    EXPECT_TRUE(model->cell(25, 5).hasFlag(cellAxisStrongDefended));
}

} // namespace
