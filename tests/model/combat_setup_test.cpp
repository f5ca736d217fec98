// Setting up an assault: defenders and their modifiers, garrison markers, attackers,
// supporters, direction counting and the column that comes out.
#include <memory>

#include <gtest/gtest.h>

#include "game/model/rules/combatSetup.h"
#include "game/model/rules/combatTable.h"
#include "game/model/messages/stateHash.h"
#include "combat_fixture.h"

using namespace tavik;
using namespace tavik::test;

namespace {

constexpr int tx = 4;
constexpr int ty = 4;

// The hex next to the target hex in direction d, so the tests place attackers by direction and
// need no coordinates of their own.
HexXY around(int d) { return neighbourOf(tx, ty, d); }

// One battle on an empty map. model is declared before session because members are built in
// declaration order and session is bound to *model. The model also holds a pointer to this
// object's own dice member, so the two have to stay together.
struct Assault {
    std::unique_ptr<GameModel> model = emptyBattlefield();
    vorn::Dice dice;
    CombatSession session{*model};
    Assault() {
        // A fixed seed makes each run repeatable. setUp() does not seed again, so repeated set-ups
        // on one Assault go on through the same sequence of rolls.
        dice.setSeed(11);
        model->dice = &dice;
    }
    // Runs the set-up with the Axis as attacker: nationality first, then the group, then the
    // target hex. It can be called again after a change to the model, and it returns the same
    // session, so references taken from an earlier call see the new result. Tests that look only
    // at the defence leave the group null.
    CombatSession& setUp(const int16_t group[3] = nullptr, bool noDraw = false) {
        session.combatSetNationality(forceAxis);
        session.setAssaultGroup(group);
        session.combatSetupAtHex(tx, ty, noDraw);
        return session;
    }
};

} // namespace

// The total is the unmodified defence plus the entrenchment gain minus the loss for not being on
// full defence. The expected figures fit halves rounded down, with the loss taken after the gain:
// 5 gains 2 to make 7, then loses 3 and leaves 4. A loss taken from the bare 5 would be 2 and
// leave 5.
TEST(CombatSetup, DefenderModifiers) {
    struct Case {
        bool entrenched, fullDefence;
        int strength, gained, lost;
    };
    const Case cases[] = {
        {false, true, 5, 0, 0},
        {true, true, 7, 2, 0},
        {false, false, 3, 0, 2},
        {true, false, 4, 2, 3},
    };
    for (const Case& c : cases) {
        Assault a;
        unitRecord& d = putUnit(*a.model, 10, forceUS, tx, ty, 2, 5);
        d.setFlag(unitEntrenched, c.entrenched);
        d.setFlag(unitFullDefence, c.fullDefence);
        CombatSession& s = a.setUp();
        const combatResult& r = s.combatRecord();
        EXPECT_EQ(s.defenceTotal(), c.strength);
        // The record keeps the strength before modifiers, so it stays 5 in all four cases while
        // defenceTotal() changes.
        EXPECT_EQ(r.defence, 5);
        EXPECT_EQ(r.defenceEntrenchment, c.gained);
        EXPECT_EQ(r.defenceNotFull, c.lost);
        EXPECT_EQ(r.defenders[0], 10);
    }
}

TEST(CombatSetup, UnpreparedDefenderWord) {
    Assault a;
    unitRecord& d = putUnit(*a.model, 10, forceUS, tx, ty, 2, 5);
    EXPECT_EQ(a.setUp().combatRecord().noReadyDefender, 0);
    // Both flags go in one call, since the mask combines them. The unit still stands in the hex
    // and defends, but now counts as unprepared.
    d.setFlag(static_cast<uint16_t>(unitReady | unitFullDefence), false);
    EXPECT_EQ(a.setUp().combatRecord().noReadyDefender, 1);
    // A marker alone does not make the hex unprepared.
    d.setFlag(unitOnMap, false);
    // The unit has just left the map, so the weak mark and its marker are the only defence
    // remaining. The marker moves up to the first defender entry.
    a.model->cell(tx, ty).setFlag(cellAlliedWeakDefended, true);
    putMarker(*a.model, 30, 1, forceUS);
    const combatResult& r = a.setUp().combatRecord();
    EXPECT_EQ(r.defenders[0], 30);
    EXPECT_EQ(r.noReadyDefender, 0);
}

// Kind 0 means no marker. Marks count only when they belong to the side that is not moving, a
// strong mark wins over a weak one in the same hex, and a fortified line gives 5 whatever the
// marks or the side to move.
TEST(CombatSetup, GarrisonMarkerKinds) {
    struct Case {
        int sideToMove;
        uint32_t marks;
        bool fortified;
        int kind;
    };
    const Case cases[] = {
        {sideAxis, 0, false, 0},
        {sideAxis, cellAlliedWeakDefended, false, 1},
        {sideAxis, cellAlliedStrongDefended, false, 2},
        {sideAxis, cellAlliedWeakDefended | cellAlliedStrongDefended, false, 2},
        {sideAxis, cellAxisStrongDefended, false, 0},   // the mover's own marks do not defend against it
        {sideAllied, cellAxisWeakDefended, false, 3},
        {sideAllied, cellAxisStrongDefended, false, 4},
        {sideAllied, cellAxisWeakDefended | cellAxisStrongDefended, false, 4},
        {sideAllied, 0, true, 5},
        {sideAxis, cellAlliedStrongDefended, true, 5},
    };
    for (const Case& c : cases) {
        // A fresh map for each case, because the marks are OR-ed into the cell and would otherwise
        // pile up from one case to the next.
        auto model = emptyBattlefield();
        model->state.sideToMove = static_cast<int16_t>(c.sideToMove);
        model->cell(tx, ty).flags |= c.marks;
        model->cell(tx, ty).setFortifiedLine(c.fortified);
        EXPECT_EQ(garrisonMarkerKind(*model, tx, ty), c.kind) << c.marks << " " << c.fortified;
    }
}

// Runs from an empty hex to a full one. The record has three defender entries, so the marker is
// listed beside 0, 1 or 2 units and left out beside 3.
TEST(CombatSetup, GarrisonMarkerJoinsOnlyBelowThreeDefenders) {
    for (int defenders = 0; defenders <= 3; ++defenders) {
        Assault a;
        a.model->cell(tx, ty).setFlag(cellAlliedStrongDefended, true);
        putMarker(*a.model, 30, 2, forceUS);
        for (int i = 0; i < defenders; ++i) putUnit(*a.model, 10 + i, forceUS, tx, ty, 2, 5, 0);
        // Taken after the units are in place and before the set-up, so a change the set-up made to
        // the shared state would show as a different hash.
        const uint64_t before = sharedStateHash(*a.model);
        CombatSession& s = a.setUp();
        const combatResult& r = s.combatRecord();
        // The marker's entry depends on how many units are listed with it, so all three entries
        // are searched.
        const bool markerListed = r.defenders[0] == 30 || r.defenders[1] == 30 || r.defenders[2] == 30;
        EXPECT_EQ(markerListed, defenders < 3) << defenders;
        // Counted as defending, but not put down: placing is the messages' work.
        EXPECT_FALSE(a.model->unit(30).hasFlag(unitOnMap));
        EXPECT_EQ(sharedStateHash(*a.model), before);
        // Slot 0 stands for no marker to place. The answer has to agree with the list above, or a
        // marker could defend without being put down later.
        EXPECT_EQ(garrisonMarkerToPlace(*a.model, tx, ty), defenders < 3 ? 30 : 0);
    }
}

TEST(CombatSetup, PlacingAndRemovingTheMarker) {
    Assault a;
    a.model->cell(tx, ty).setFlag(cellAlliedWeakDefended, true);
    putMarker(*a.model, 30, 1, forceUS);
    putUnit(*a.model, 10, forceUS, tx, ty, 2, 5);
    EXPECT_EQ(placeGarrisonMarker(*a.model, tx, ty), 30);
    // A reference to the live record, so the check after the removal sees the cleared flag without
    // fetching the unit again.
    const unitRecord& m = a.model->unit(30);
    EXPECT_TRUE(m.hasFlag(unitOnMap) && m.hasFlag(unitReady) && m.hasFlag(unitFullDefence));
    EXPECT_EQ(a.model->cell(tx, ty).unitsInHex(), 2u);
    EXPECT_EQ(placeGarrisonMarker(*a.model, tx, ty), 0) << "already there";
    EXPECT_EQ(removeGarrisonMarkers(*a.model, tx, ty), 1);
    EXPECT_FALSE(m.hasFlag(unitOnMap));
    EXPECT_EQ(a.model->cell(tx, ty).unitsInHex(), 1u);
}

TEST(CombatSetup, RollsCountWithMarker) {
    // Eight steps of units give two rolls whatever the percentile roll; a marker adds one step.
    Assault a;
    // The last argument is a step index counted from zero, so 2 means three steps. These three
    // units have 3 + 3 + 2 = 8 steps.
    putUnit(*a.model, 10, forceUS, tx, ty, 2, 5, 2);
    putUnit(*a.model, 11, forceUS, tx, ty, 2, 5, 2);
    putUnit(*a.model, 12, forceUS, tx, ty, 2, 5, 1);
    // Each set-up draws again, so twenty in a row show that the result does not hang on one lucky
    // roll.
    for (int i = 0; i < 20; ++i) EXPECT_EQ(a.setUp().combatRecord().rolls, 2);
    Assault b;
    b.model->cell(tx, ty).setFlag(cellAlliedWeakDefended, true);
    putMarker(*b.model, 30, 1, forceUS);
    putUnit(*b.model, 10, forceUS, tx, ty, 2, 5, 2);
    putUnit(*b.model, 11, forceUS, tx, ty, 2, 5, 2);   // 6 unit steps + 1 for the marker
    int two = 0;
    // Seven steps leave the second roll to chance. At 3 in 4 about 300 of the 400 set-ups should
    // give two rolls. The limits below are wide, but they still fail if two rolls come up always
    // or less than half the time.
    for (int i = 0; i < 400; ++i) two += b.setUp().combatRecord().rolls == 2 ? 1 : 0;
    EXPECT_GT(two, 200);   // 3 in 4
    EXPECT_LT(two, 400);
}

TEST(CombatSetup, ColumnFromDirectionsSupportsAndArtillery) {
    Assault a;
    putUnit(*a.model, 10, forceUS, tx, ty, 2, 5);
    const HexXY north = around(dirN);
    const HexXY south = around(dirS);
    putUnit(*a.model, 20, forceAxis, north.x, north.y, 10, 3);
    // The group holds unit slots, and 0 fills the unused places.
    const int16_t group[3] = {20, 0, 0};
    CombatSession& s = a.setUp(group);
    EXPECT_EQ(s.combatUnitTakesPart(20), 1);
    EXPECT_EQ(s.countingDirectionsUsed(), 1);
    EXPECT_EQ(s.combatRecord().column, shiftedColumn(4, -2));   // 10:5, one direction

    // A second direction: the shift goes to 0.
    putUnit(*a.model, 21, forceAxis, south.x, south.y, 10, 3);
    // Unit 21 is not in the group, so the new set-up leaves it out of the attack until the toggle
    // below brings it in.
    a.setUp(group);
    EXPECT_EQ(s.combatToggleParticipant(21), 1);
    EXPECT_EQ(s.countingDirectionsUsed(), 2);
    EXPECT_EQ(s.combatRecord().column, 6);   // 20:5 is 4:1, no shift
}

// A direction stops counting when the enemy steps beside the attacker's hex are at least as many
// as the steps attacking from it. Here it is 2 against 2, and the 2:1 column 4 drops to 0. With
// one enemy step the direction counts and the column is 2.
TEST(CombatSetup, NoCountingDirectionDropsTwoToOneToZero) {
    Assault a;
    putUnit(*a.model, 10, forceUS, tx, ty, 2, 5);
    const HexXY ne = around(dirNE);
    putUnit(*a.model, 20, forceAxis, ne.x, ne.y, 10, 3, 1);   // two steps attacking
    // An Allied unit of two steps next to the attacker's hex: the direction does not count.
    const HexXY flank = neighbourOf(ne.x, ne.y, dirNE);
    putUnit(*a.model, 11, forceUS, flank.x, flank.y, 2, 5, 1);
    const int16_t group[3] = {20, 0, 0};
    CombatSession& s = a.setUp(group);
    EXPECT_EQ(s.countingDirectionsUsed(), 0);
    EXPECT_EQ(baseOddsColumn(s.attackTotal(), s.defenceTotal()), 4);
    EXPECT_EQ(s.combatRecord().column, 0);
    // With fewer enemy steps than attacking ones the direction counts again.
    a.model->unit(11).step = 0;
    a.setUp(group);
    EXPECT_EQ(s.countingDirectionsUsed(), 1);
    EXPECT_EQ(s.combatRecord().column, 2);
}

// A river hexside halves the attack, rounded down (9 becomes 4), and its direction does not count.
// A crossing leaves both alone. The plain and Blown forms of each river expect the same result.
TEST(CombatSetup, RiverHalvesTheAttackAndNeverCounts) {
    struct Case {
        unsigned feature;
        int column;
        int strength;
    };
    const Case cases[] = {{hexsideNone, 0, 9}, {hexsideCrossing, 0, 9}, {hexsideRiver, 8, 4}, {hexsideRiverBlown, 8, 4},
                          {hexsideMajorRiver, 9, 4}, {hexsideMajorRiverBlown, 9, 4}};
    for (const Case& c : cases) {
        Assault a;
        putUnit(*a.model, 10, forceUS, tx, ty, 2, 5);
        const HexXY nw = around(dirNW);
        putUnit(*a.model, 20, forceAxis, nw.x, nw.y, 9, 3);
        putHexside(*a.model, tx, ty, dirNW, c.feature);
        // No case expects -1, so the test fails if the call leaves the output untouched.
        int column = -1;
        EXPECT_EQ(classifyAttackHexside(*a.model, tx, ty, dirNW, column), c.column == 0 ? 1 : 0);
        EXPECT_EQ(column, c.column);
        const int16_t group[3] = {20, 0, 0};
        CombatSession& s = a.setUp(group);
        EXPECT_EQ(s.attackTotal(), c.strength) << c.feature;
    }
    // A strength of 1 across a river stays 1.
    Assault a;
    putUnit(*a.model, 10, forceUS, tx, ty, 2, 5);
    const HexXY nw = around(dirNW);
    putUnit(*a.model, 20, forceAxis, nw.x, nw.y, 1, 3);
    putHexside(*a.model, tx, ty, dirNW, hexsideRiver);
    const int16_t group[3] = {20, 0, 0};
    // Half of 1 rounds down to 0, so this checks the lower limit of 1.
    EXPECT_EQ(a.setUp(group).attackTotal(), 1);
}

TEST(CombatSetup, SupportersLimitAndArtilleryFlag) {
    Assault a;
    a.model->state.supportLimit[forceAxis] = 1;
    putUnit(*a.model, 10, forceUS, tx, ty, 2, 5);
    const HexXY n = around(dirN);
    putUnit(*a.model, 20, forceAxis, n.x, n.y, 10, 3);
    unitRecord& gun1 = putUnit(*a.model, 21, forceAxis, 7, 2, 4, 2, 1, classArtillery);
    gun1.artilleryRange = 4;
    unitRecord& gun2 = putUnit(*a.model, 22, forceAxis, 7, 6, 4, 2, 1, classArtillery);
    gun2.artilleryRange = 4;
    // At least seven columns from the target, well beyond its range of 2.
    unitRecord& far = putUnit(*a.model, 23, forceAxis, 11, 9, 4, 2, 1, classArtillery);
    far.artilleryRange = 2;
    const int16_t group[3] = {20, 0, 0};
    CombatSession& s = a.setUp(group);
    const combatResult& r = s.combatRecord();
    EXPECT_EQ(r.supporters[0], 21);
    EXPECT_EQ(r.supporters[1], 22);
    EXPECT_EQ(r.supporters[2], 0) << "out of range";
    EXPECT_TRUE(gun1.hasFlag(unitInSupportRange));
    EXPECT_FALSE(far.hasFlag(unitInSupportRange));
    // r refers to the session's live record, so the column has to be copied before the toggles
    // change it.
    const int before = r.column;
    EXPECT_EQ(s.combatToggleParticipant(21), 1);
    EXPECT_EQ(r.column, before + 1);
    EXPECT_EQ(s.combatMoreSupportAllowed(), 0);
    EXPECT_EQ(s.combatToggleParticipant(22), 0) << "over the limit";
    // Taking 21 out frees the only support place, which is why 22 is accepted on the next line
    // after being refused above.
    EXPECT_EQ(s.combatToggleParticipant(21), 1);
    EXPECT_EQ(s.combatToggleParticipant(22), 1);
    EXPECT_EQ(s.combatToggleParticipant(99), 0) << "not listed";

    // Allied artillery covering the target costs a column.
    unitRecord& allied = putUnit(*a.model, 11, forceUS, 2, 4, 2, 2, 1, classArtillery);
    allied.artilleryRange = 3;
    // The new set-up starts with the supporters out again. If 22 still took part, its extra column
    // would cancel the one lost to the Allied gun, and the result would be before instead of
    // before - 1.
    a.setUp(group);
    EXPECT_EQ(s.combatRecord().artilleryInRange, 1);
    EXPECT_EQ(s.combatRecord().column, before - 1);
}

TEST(CombatSetup, AircraftAndAirStrike) {
    Assault a;
    putUnit(*a.model, 10, forceUS, tx, ty, 2, 10);
    const HexXY n = around(dirN);
    const HexXY s2 = around(dirS);
    putUnit(*a.model, 20, forceAxis, n.x, n.y, 10, 3);
    putUnit(*a.model, 21, forceAxis, s2.x, s2.y, 10, 3);
    a.model->state.combatAircraft[forceAxis] = 0;
    a.model->state.airStrike[forceAxis] = 1;
    const int16_t group[3] = {20, 21, 0};
    CombatSession& s = a.setUp(group);
    const int base = s.combatRecord().column;
    EXPECT_FALSE(s.toggleAircraftSupport()) << "no aircraft";
    // 1 means a strike is available but not used. The toggle turns it into 2 and adds one column.
    EXPECT_EQ(s.combatRecord().airStrike, 1);
    EXPECT_TRUE(s.toggleAirStrike());
    EXPECT_EQ(s.combatRecord().airStrike, 2);
    EXPECT_EQ(s.combatRecord().column, base + 1);
    a.model->state.combatAircraft[forceAxis] = 2;
    s.combatSetNationality(forceAxis);
    s.setAssaultGroup(group);
    s.combatSetupAtHex(tx, ty, false);
    EXPECT_TRUE(s.toggleAircraftSupport());
    // Only the aircraft add a column here. The strike chosen earlier did not carry over into the
    // new set-up, or this would be base + 2.
    EXPECT_EQ(s.combatRecord().column, base + 1);
    a.model->state.airStrike[forceAxis] = 0;
    s.combatSetupAtHex(tx, ty, false);
    EXPECT_FALSE(s.toggleAirStrike());
}

// Being in the group is not enough: a unit must also be ready and have an attack strength. A unit
// outside the group starts out of the attack but can still be toggled in.
TEST(CombatSetup, OnlyReadyAttackersOfTheGroupTakePart) {
    Assault a;
    putUnit(*a.model, 10, forceUS, tx, ty, 2, 5);
    const HexXY n = around(dirN);
    putUnit(*a.model, 20, forceAxis, n.x, n.y, 6, 3);
    putUnit(*a.model, 21, forceAxis, n.x, n.y, 6, 3).setFlag(unitReady, false);
    putUnit(*a.model, 22, forceAxis, n.x, n.y, 0, 3);   // no attack at its step
    const HexXY se = around(dirSE);
    putUnit(*a.model, 23, forceAxis, se.x, se.y, 6, 3);   // not in the group
    const int16_t group[3] = {20, 21, 22};
    CombatSession& s = a.setUp(group);
    EXPECT_EQ(s.combatUnitTakesPart(20), 1);
    EXPECT_EQ(s.combatUnitTakesPart(21), 0);
    EXPECT_EQ(s.combatUnitTakesPart(22), 0);
    EXPECT_EQ(s.combatUnitTakesPart(23), 0);
    EXPECT_EQ(s.combatToggleParticipant(21), 0) << "not ready";
    EXPECT_EQ(s.combatToggleParticipant(23), 1);
    // quiet is the same session as s. With noDraw set nobody takes part, neither the group nor
    // unit 23, which was toggled in just before.
    CombatSession& quiet = a.setUp(group, true);
    EXPECT_EQ(quiet.combatAnyAttacker(), 0);
}

TEST(CombatSetup, DivisionBonuses) {
    // Division 5 (key 1006) with members 220 and 221, 10 % when all attack, 20 % when all on
    // the map attack; defence bonus 50 % when every member stands near another.
    struct Case {
        bool secondAttacks, secondOnMap;
        int attackTotal;
    };
    const Case cases[] = {
        {true, true, 11 + 11},   // all members listed: (10 x 10 + 50) / 100 = 1 each
        {false, true, 10},       // one of two on the map listed: no bonus
        {false, false, 12},      // the only member on the map attacks: 20 %
    };
    for (const Case& c : cases) {
        Assault a;
        divisionRecord& dv = a.model->block.divisions[5];
        dv.key = 1006;
        dv.members[0] = 220;
        dv.members[1] = 221;
        dv.attackBonusAll = 10;
        dv.attackBonusOnMap = 20;
        putUnit(*a.model, 10, forceUS, tx, ty, 2, 5);
        const HexXY n = around(dirN);
        unitRecord& first = putUnit(*a.model, 20, forceAxis, n.x, n.y, 10, 3);
        // Division members are listed by unit id, not by slot, so the units in slots 20 and 21
        // need the ids 220 and 221 as well as the division's key.
        first.id = 220;
        first.formationKey = 1006;
        // When the second unit is not to attack it stands far from the target, so it is not an
        // attacker there even though the group names it.
        const HexXY far = c.secondAttacks ? around(dirS) : HexXY{11, 9};
        unitRecord& second = putUnit(*a.model, 21, forceAxis, far.x, far.y, 10, 3);
        second.id = 221;
        second.formationKey = 1006;
        second.setFlag(unitOnMap, c.secondOnMap);
        const int16_t group[3] = {20, 21, 0};
        CombatSession& s = a.setUp(group);
        EXPECT_EQ(s.attackTotal(), c.attackTotal) << c.secondAttacks << c.secondOnMap;
    }
    // Defence: both members within 2 hexes of each other.
    Assault a;
    divisionRecord& dv = a.model->block.divisions[7];
    dv.key = 1008;
    dv.members[0] = 230;
    dv.members[1] = 231;
    dv.defenceBonus = 50;
    unitRecord& d1 = putUnit(*a.model, 10, forceUS, tx, ty, 2, 5);
    d1.id = 230;
    d1.formationKey = 1008;
    unitRecord& d2 = putUnit(*a.model, 11, forceUS, 2, 4, 2, 5);
    d2.id = 231;
    d2.formationKey = 1008;
    CombatSession& s = a.setUp();
    // The defence bonus is rounded down: 50 % of 5 is 2.5 and gives 2, for a total of 7. Rounding
    // as the attack bonus does, (5 x 50 + 50) / 100, would give 3.
    EXPECT_EQ(s.defenceTotal(), 7);
    EXPECT_EQ(s.combatRecord().defenceDivisionBonus, 2);
    // Three columns from the target, so the members are more than 2 hexes apart and the bonus
    // goes.
    d2.hexX = 1;
    d2.hexY = 8;
    a.setUp();
    EXPECT_EQ(s.defenceTotal(), 5);
}

TEST(CombatSetup, AddEveryAllowedAttacker) {
    Assault a;
    putUnit(*a.model, 10, forceUS, tx, ty, 2, 5);
    const HexXY n = around(dirN);
    const HexXY se = around(dirSE);
    putUnit(*a.model, 20, forceAxis, n.x, n.y, 6, 3);
    putUnit(*a.model, 21, forceAxis, n.x, n.y, 6, 3).setFlag(unitReady, false);
    putUnit(*a.model, 22, forceAxis, n.x, n.y, 0, 3);   // no attack at its step
    putUnit(*a.model, 23, forceAxis, se.x, se.y, 6, 3);
    const int16_t group[3] = {20, 0, 0};
    CombatSession& s = a.setUp(group);
    const int before = s.combatRecord().column;
    // The return value is the number of units added. Unit 20 already takes part, 21 is not ready
    // and 22 has no attack, which leaves 23. The second call below finds nobody left and returns
    // 0.
    EXPECT_EQ(s.addEveryAllowedAttacker(), 1) << "only 23 was allowed and out";
    EXPECT_EQ(s.combatUnitTakesPart(23), 1);
    EXPECT_EQ(s.combatUnitTakesPart(21), 0);
    EXPECT_EQ(s.combatUnitTakesPart(22), 0);
    EXPECT_GT(s.combatRecord().column, before);
    EXPECT_EQ(s.addEveryAllowedAttacker(), 0);
}

TEST(CombatSetup, AddBestSupportsPicksShortestRangeThenFarthest) {
    // Four guns around the target (4, 4): slot, range, column on row 4 (distance = column - 4).
    struct Gun {
        int slot, range, x;
    };
    // Their distances are 4, 2, 4 and 3, each within the gun's own range, so all four can support
    // and only the order of preference decides. 22 and 24 share the shortest range, 3, and 24
    // stands farther off, so the order is 24, 22, 23, 21.
    static constexpr Gun guns[4] = {{21, 5, 8}, {22, 3, 6}, {23, 4, 8}, {24, 3, 7}};
    struct Case {
        const char* name;
        int supportLimit;
        int alreadyIn;   // a slot taking part before the call, 0 none
        int limit;
        int added;
        // Unused places are 0 and skipped by the check. A gun already in belongs here too, though
        // it is not part of added.
        int chosen[4];   // slots taking part afterwards, in any order
    };
    const Case cases[] = {
        {"two of four: the two shortest ranges", 2, 0, 2, 2, {22, 24}},
        {"one: of equal ranges the farther", 2, 0, 1, 1, {24}},
        {"support limit binds before the call's", 1, 0, 5, 1, {24}},
        {"room for all", 4, 0, 9, 4, {21, 22, 23, 24}},
        {"one already in counts against the limit", 2, 21, 2, 1, {21, 24}},
        {"nothing asked", 2, 0, 0, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Assault a;
        a.model->state.supportLimit[forceAxis] = static_cast<int16_t>(c.supportLimit);
        putUnit(*a.model, 10, forceUS, tx, ty, 2, 5);
        const HexXY n = around(dirN);
        putUnit(*a.model, 20, forceAxis, n.x, n.y, 6, 3);
        for (const Gun& g : guns) {
            putUnit(*a.model, g.slot, forceAxis, g.x, ty, 2, 2, 1, classArtillery).artilleryRange =
                static_cast<uint8_t>(g.range);
            // The table above relies on this distance rule, so the case stops here if the map
            // geometry does not bear it out.
            ASSERT_EQ(hexDistance(g.x, ty, tx, ty), g.x - tx);
        }
        const int16_t group[3] = {20, 0, 0};
        CombatSession& s = a.setUp(group);
        if (c.alreadyIn != 0) {
            ASSERT_EQ(s.combatToggleParticipant(c.alreadyIn), 1);
        }
        EXPECT_EQ(s.addBestSupports(c.limit), c.added);
        int expectedIn = 0;
        for (int slot : c.chosen) {
            if (slot == 0) continue;
            ++expectedIn;
            EXPECT_EQ(s.combatUnitTakesPart(slot), 1) << slot;
        }
        int in = 0;
        // Counts over all four guns, so one taking part that the case does not list is caught as
        // well as one missing.
        for (const Gun& g : guns) in += s.combatUnitTakesPart(g.slot);
        EXPECT_EQ(in, expectedIn);
        EXPECT_EQ(s.combatRecord().supportCount, expectedIn) << "column recomputed";
    }
}
