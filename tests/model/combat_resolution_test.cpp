// Resolving an assault: allocating losses, planning retreats, applying the record on two
// machines, and refusing records that do not fit the game.
#include <array>
#include <cstring>
#include <functional>
#include <memory>
#include <utility>

#include <gtest/gtest.h>

#include "game/model/messages/GameDispatcher.h"
#include "game/harness/GameMsgBus.h"
#include "game/model/rules/combatResolution.h"
#include "game/model/rules/combatResultCheck.h"
#include "game/model/rules/combatSetup.h"
#include "game/model/messages/stateHash.h"
#include "combat_fixture.h"
#include "msgTestSupport.h"

using namespace tavik;
using namespace tavik::test;

namespace {

constexpr int tx = 4;
constexpr int ty = 4;

HexXY around(int d) { return neighbourOf(tx, ty, d); }

// Everything but the target is zero, which reads as empty unit slots, no losses and no retreat.
// Tests fill in just what they need.
combatResult recordAgainst(int x, int y) {
    combatResult r{};
    r.targetX = static_cast<int16_t>(x);
    r.targetY = static_cast<int16_t>(y);
    return r;
}

} // namespace

// Steps are handed out one at a time to the highest score, which is 20 less the attack (not below
// 0), plus 30 for each remaining step, plus 1. Weak units with many steps therefore pay first, and
// a score drops by 30 with each step taken.
TEST(CombatAllocation, AttackerLossesGoToTheStrongestScore) {
    auto model = emptyBattlefield();
    const HexXY n = around(dirN);
    putUnit(*model, 20, forceAxis, n.x, n.y, 4, 3, 1);    // (20-4) + 30*2 + 1 = 77
    putUnit(*model, 21, forceAxis, n.x, n.y, 10, 3, 2);   // (20-10) + 30*3 + 1 = 101, then 71
    putUnit(*model, 22, forceAxis, n.x, n.y, 25, 3, 0);   // 0 + 30 + 1 = 31
    combatResult r = recordAgainst(tx, ty);
    r.attackers[0] = 20;
    r.attackers[1] = 21;
    r.attackers[2] = 22;
    r.attackers[3] = 23;   // listed, not taking part
    // Slot 3 keeps its flag at 0. Being listed as an attacker does not make a unit pay for losses.
    r.attackerTakesPart[0] = r.attackerTakesPart[1] = r.attackerTakesPart[2] = 1;
    struct Case {
        int losses, a20, a21, a22;
    };
    // The steps fall on 21 (101), 20 (77), 21 (71), 20 (47), 21 (41) and 22 (31). The three units
    // have 2 + 3 + 1 = 6 steps between them, so with 9 losses the remaining three go nowhere.
    const Case cases[] = {{0, 0, 0, 0}, {1, 0, 1, 0}, {2, 1, 1, 0}, {3, 1, 2, 0}, {4, 2, 2, 0}, {5, 2, 3, 0}, {6, 2, 3, 1}, {9, 2, 3, 1}};
    for (const Case& c : cases) {
        r.attackerLosses = static_cast<int16_t>(c.losses);
        // The same record is used again for each case, so the allocation has to clear the shares
        // of the previous call before it hands out new ones.
        combatAllocateLosses(*model, r);
        EXPECT_EQ(r.attackerLossShare[0], c.a20) << c.losses;
        EXPECT_EQ(r.attackerLossShare[1], c.a21) << c.losses;
        EXPECT_EQ(r.attackerLossShare[2], c.a22) << c.losses;
        EXPECT_EQ(r.attackerLossShare[3], 0);
    }
    // Equal scores: the higher slot takes the step.
    putUnit(*model, 21, forceAxis, n.x, n.y, 4, 3, 1);
    // Units 20 and 21 now both score 16 + 60 + 1 = 77, well above the 31 of unit 22, so the tie
    // alone decides.
    r.attackerLosses = 1;
    combatAllocateLosses(*model, r);
    EXPECT_EQ(r.attackerLossShare[1], 1);
    EXPECT_EQ(r.attackerLossShare[0], 0);
}

TEST(CombatAllocation, DefenderLossesAndTheGarrisonMarker) {
    auto model = emptyBattlefield();
    putUnit(*model, 10, forceUS, tx, ty, 2, 5, 2);
    model->cell(tx, ty).setFlag(cellAlliedWeakDefended, true);
    putMarker(*model, 30, 1, forceUS);
    placeGarrisonMarker(*model, tx, ty);
    combatResult r = recordAgainst(tx, ty);
    // The marker is listed ahead of the unit on purpose. It still pays last, so the order of the
    // slots is not what decides.
    r.defenders[0] = 30;
    r.defenders[1] = 10;
    struct Case {
        int losses;
        int unitShare, markerShare, garrisonLost;
    };
    // The unit takes at most two steps from the table; the marker only when the unit cannot.
    const Case cases[] = {{1, 1, 0, 0}, {2, 2, 0, 0}, {3, 2, 1, 1}, {5, 2, 1, 1}};
    // Unit 10 has three steps, so its share stops at two by rule and not for want of steps. With 5
    // losses, two go to the unit and one to the marker, and the other two are dropped.
    for (const Case& c : cases) {
        r.defenderLosses = static_cast<int16_t>(c.losses);
        combatAllocateLosses(*model, r);
        EXPECT_EQ(r.defenderLossShare[1], c.unitShare) << c.losses;
        EXPECT_EQ(r.defenderLossShare[0], c.markerShare) << c.losses;
        EXPECT_EQ(r.garrisonLost, c.garrisonLost) << c.losses;
    }
}

TEST(CombatAllocation, UnpreparedDefenders) {
    struct Case {
        int losses, retreat;
        int lossesAfter, retreatAfter;
    };
    // Defenders with nobody ready must always retreat. If the table already gave them a loss or a
    // retreat, they also lose one step more: 1 loss without a retreat becomes 2 with one, and 2
    // with a retreat become 3. A result with neither just adds the retreat.
    const Case cases[] = {{0, 0, 0, 1}, {1, 0, 2, 1}, {0, 1, 1, 1}, {2, 1, 3, 1}};
    for (const Case& c : cases) {
        auto model = emptyBattlefield();
        putUnit(*model, 10, forceUS, tx, ty, 2, 5, 2);
        putUnit(*model, 11, forceUS, tx, ty, 2, 5, 2);
        // The record is built afresh for each case because the allocation rewrites defenderLosses
        // and defenderRetreats themselves. A second call on the same record would start from the
        // raised numbers.
        combatResult r = recordAgainst(tx, ty);
        r.defenders[0] = 10;
        r.defenders[1] = 11;
        r.noReadyDefender = 1;
        r.defenderLosses = static_cast<int16_t>(c.losses);
        r.defenderRetreats = static_cast<int16_t>(c.retreat);
        combatAllocateLosses(*model, r);
        EXPECT_EQ(r.defenderLosses, c.lossesAfter);
        EXPECT_EQ(r.defenderRetreats, c.retreatAfter);
    }
}

// All six neighbours hold enemy units, so the ordered retreat cannot be carried out. The defender
// pays a step for it although the table gave no losses.
TEST(CombatRetreat, NoOpenDirectionCostsAStepAndStays) {
    auto model = emptyBattlefield();
    putUnit(*model, 10, forceUS, tx, ty, 2, 5, 2);
    for (int d = 0; d < 6; ++d) {
        const HexXY n = around(d);
        putUnit(*model, 20 + d, forceAxis, n.x, n.y, 5, 3);
    }
    combatResult r = recordAgainst(tx, ty);
    r.defenders[0] = 10;
    r.defenderRetreats = 1;
    combatAllocateLosses(*model, r);
    // reserved29 holds the retreat direction of each defender, raised by one so that 0 can mean
    // that the unit stays.
    EXPECT_EQ(r.reserved29[0], 0);
    EXPECT_EQ(r.defenderLossShare[0], 1);
}

TEST(CombatRetreat, ExposedEmptyHexCostsAStepButNeverTheLast) {
    struct Case {
        int step;
        bool friendThere;
        int lossShare;
    };
    // The base case costs one step. The second unit has only its last step, which a retreat does
    // not take. In the third a friendly unit already holds the hex, and moving next to the enemy
    // costs nothing.
    const Case cases[] = {{2, false, 1}, {0, false, 0}, {2, true, 0}};
    for (const Case& c : cases) {
        auto model = emptyBattlefield();
        putUnit(*model, 10, forceUS, tx, ty, 2, 5, c.step);
        // Attackers on all sides but the south-west; one Axis unit stands next to that hex too.
        for (int d = 0; d < 6; ++d) {
            if (d == dirSW) continue;
            const HexXY n = around(d);
            // Hexes without an owner are left without an attacker.
            if (model->cell(n.x, n.y).owner() == sideNone) continue;
            putUnit(*model, 20 + d, forceAxis, n.x, n.y, 5, 3);
        }
        const HexXY sw = around(dirSW);
        if (c.friendThere) putUnit(*model, 11, forceUS, sw.x, sw.y, 2, 5);
        combatResult r = recordAgainst(tx, ty);
        r.defenders[0] = 10;
        r.defenderRetreats = 1;
        combatAllocateLosses(*model, r);
        // The direction is the same in all three cases. The exposed hex raises the price of the
        // retreat but does not close the way.
        EXPECT_EQ(r.reserved29[0], dirSW + 1);
        EXPECT_EQ(r.defenderLossShare[0], c.lossShare) << c.step << c.friendThere;
    }
}

TEST(CombatRetreat, MajorRiverWithoutRoadStopsHeavyClasses) {
    struct Case {
        int unitClass;
        bool road;
        int direction;   // 0 none
    };
    // Infantry and recon units cross a major river without a road. Armour, anti-tank and artillery
    // units cannot, but a road across the same hexside opens it for armour.
    const Case cases[] = {
        {classInfantry, false, dirS + 1}, {classRecon, false, dirS + 1},   {classArmour, false, 0},
        {classAntiTank, false, 0},        {classArtillery, false, 0},      {classArmour, true, dirS + 1},
    };
    for (const Case& c : cases) {
        auto model = emptyBattlefield();
        putUnit(*model, 10, forceUS, tx, ty, 2, 5, 2, c.unitClass);
        // With the other five neighbours occupied by the enemy, south is the one way out, so the
        // result is either south or no retreat at all.
        for (int d = 0; d < 6; ++d) {
            if (d == dirS) continue;
            const HexXY n = around(d);
            putUnit(*model, 20 + d, forceAxis, n.x, n.y, 5, 3);
        }
        putHexside(*model, tx, ty, dirS, hexsideMajorRiver);
        if (c.road) putRoad(*model, tx, ty, dirS);
        combatResult r = recordAgainst(tx, ty);
        r.defenders[0] = 10;
        r.defenderRetreats = 1;
        combatAllocateLosses(*model, r);
        EXPECT_EQ(r.reserved29[0], c.direction) << c.unitClass << " road " << c.road;
    }
}

TEST(CombatRetreat, BestScoredDirectionAndStackingLimit) {
    auto model = emptyBattlefield();
    // Three defenders; only north and north-east are open. North already holds two units.
    putUnit(*model, 10, forceUS, tx, ty, 2, 9, 2);
    putUnit(*model, 11, forceUS, tx, ty, 2, 5, 2);
    putUnit(*model, 12, forceUS, tx, ty, 2, 1, 0);
    // Starts at 2 because directions 0 and 1, north and north-east, are the two left open.
    for (int d = 2; d < 6; ++d) {
        const HexXY n = around(d);
        putUnit(*model, 20 + d, forceAxis, n.x, n.y, 5, 3);
    }
    const HexXY north = around(dirN);
    putUnit(*model, 13, forceUS, north.x, north.y, 2, 5);
    putUnit(*model, 14, forceUS, north.x, north.y, 2, 5);
    combatResult r = recordAgainst(tx, ty);
    r.defenders[0] = 10;
    r.defenders[1] = 11;
    r.defenders[2] = 12;
    r.defenderRetreats = 1;
    combatAllocateLosses(*model, r);
    // Priority 9+90, 5+90, 1+30: the empty north-east (next to attackers: 500+100+...) outranks
    // the occupied north (500 + ...) for the first; the second takes the last place in the
    // north, the third finds the north full and goes north-east too.
    EXPECT_EQ(r.reserved29[0], dirNE + 1);
    EXPECT_EQ(r.reserved29[1], dirNE + 1);
    EXPECT_EQ(r.reserved29[2], dirNE + 1);
}

// ---- two machines ------------------------------------------------------------------------------

namespace {

// Two complete games joined by a bus, machine 0 for the Allies and machine 1 for the Axis. The
// models point at the dice inside this struct, so it must stay where it was built. The bus is
// declared last and so is destroyed first, before the dispatchers it refers to.
struct TwoMachines {
    std::unique_ptr<GameModel> models[2];
    std::unique_ptr<GameDispatcher> machines[2];
    vorn::Dice dice[2];
    std::unique_ptr<GameMsgBus> bus;

    explicit TwoMachines(const std::function<void(GameModel&)>& build) {
        for (int p = 0; p < 2; ++p) {
            models[p] = emptyBattlefield();
            build(*models[p]);
            // The seeds differ, 5 and 6, so machines that each rolled for themselves would tend to
            // disagree. Agreement has to come from the record that was sent.
            dice[p].setSeed(static_cast<uint32_t>(5 + p));
            models[p]->dice = &dice[p];
            machines[p] = std::make_unique<GameDispatcher>(*models[p]);
            registerCombatHandlers(*machines[p], RuleHooks{});
        }
        bus = std::make_unique<GameMsgBus>(*machines[0], *machines[1]);
    }
    // Compares shared state only. Selections, highlights and similar local fields may differ
    // between the machines.
    bool same() const { return sharedStateHash(*models[0]) == sharedStateHash(*models[1]); }
};

// A defended Allied hex with one infantry unit, attacked from the north and the south by the
// Axis (network player 1).
void defendedHex(GameModel& m) {
    putUnit(m, 10, forceUS, tx, ty, 2, 3, 1);
    m.cell(tx, ty).setFlag(cellAlliedStrongDefended, true);
    // The marker unit exists but is off the map. It has to be placed before it can defend, either
    // by opening the assault or by a direct call to placeGarrisonMarker.
    putMarker(m, 30, 2, forceUS);
    const HexXY n = around(dirN);
    const HexXY s = around(dirS);
    putUnit(m, 20, forceAxis, n.x, n.y, 20, 3, 2);
    putUnit(m, 21, forceAxis, s.x, s.y, 20, 3, 2);
}

} // namespace

// Runs an assault from end to end: opening it puts the garrison marker on the map on both
// machines, the Axis machine then resolves the combat with its own dice, and the record it sends
// is applied by both.
TEST(CombatMessages, MarkerPlacedOnBothMachinesAndRecordAppliedAlike) {
    TwoMachines t(defendedHex);
    GameDispatcher& axis = *t.machines[1];
    axis.postRecord(gmAssaultOpen, std::array<int32_t, 2>{tx, ty});
    t.bus->deliverAll();
    for (int p = 0; p < 2; ++p) {
        EXPECT_TRUE(t.models[p]->unit(30).hasFlag(unitOnMap)) << p;
        EXPECT_TRUE(t.models[p]->cell(tx, ty).hasFlag(cellAssaultTarget)) << p;
    }
    ASSERT_TRUE(t.same());

    // The session works on the Axis model alone. The other machine learns of the combat solely
    // through the messages.
    CombatSession session(*t.models[1]);
    session.combatSetNationality(forceAxis);
    const int16_t group[3] = {20, 21, 0};
    session.setAssaultGroup(group);
    session.combatSetupAtHex(tx, ty, false);
    // The marker takes the defender slot after the real unit. It can appear here because the
    // opening message has already placed it.
    EXPECT_EQ(session.combatRecord().defenders[1], 30);
    ASSERT_TRUE(session.combatResolveAndSend(axis));
    t.bus->deliverAll();
    EXPECT_EQ(axis.refusedCount(), 0u) << axis.lastRefusal();
    EXPECT_EQ(t.machines[0]->refusedCount(), 0u) << t.machines[0]->lastRefusal();
    EXPECT_TRUE(t.same());
    // The outcome depends on the dice, so the record that was applied is read back and the checks
    // below adapt to it.
    const combatResult& r = t.models[1]->combat;
    for (int p = 0; p < 2; ++p) {
        const GameModel& m = *t.models[p];
        EXPECT_FALSE(m.unit(30).hasFlag(unitOnMap)) << "the marker leaves with the combat";
        EXPECT_FALSE(m.unit(20).hasFlag(unitReady));
        EXPECT_FALSE(m.unit(21).hasFlag(unitReady));
        EXPECT_FALSE(m.cell(tx, ty).hasFlag(cellAssaultTarget));
        // The strongpoint is expected to go when the defenders retreat or the garrison is lost.
        // With any other result the test makes no claim about it.
        if (r.defenderRetreats != 0 || r.garrisonLost != 0) {
            EXPECT_FALSE(m.cell(tx, ty).hasFlag(cellAlliedStrongDefended));
        }
    }
}

TEST(CombatMessages, CancelTakesTheMarkerOffEverywhere) {
    TwoMachines t(defendedHex);
    // Taken before the assault is opened, so it can show that cancelling undoes everything the
    // opening did to the cell.
    const mapCell before = t.models[0]->cell(tx, ty);
    t.machines[1]->postRecord(gmAssaultOpen, std::array<int32_t, 2>{tx, ty});
    // Posted before anything is delivered, so the bus holds both messages and has to hand them
    // over in the order they were sent.
    t.machines[1]->postRecord(gmAssaultClose, std::array<int32_t, 2>{tx, ty});
    t.bus->deliverAll();
    EXPECT_TRUE(t.same());
    for (const auto& m : t.models) {
        EXPECT_FALSE(m->unit(30).hasFlag(unitOnMap));
        // Cancelling takes the marker off the map without counting it as lost, so it can be placed
        // again later.
        EXPECT_FALSE(m->unit(30).eliminated());
        // Comparing bytes is stricter than comparing hashes, as it also covers the local display
        // fields of the cell, such as its redraw flag.
        EXPECT_EQ(std::memcmp(&m->cell(tx, ty), &before, sizeof(before)), 0);
    }
}

TEST(CombatMessages, ApplyingLossesRetreatAndMarkers) {
    auto model = emptyBattlefield();
    defendedHex(*model);
    // Stands in for the opening message, since this test applies a record directly to one model
    // without a dispatcher.
    placeGarrisonMarker(*model, tx, ty);
    combatResult r = recordAgainst(tx, ty);
    r.attackers[0] = 20;
    r.attackers[1] = 21;
    r.attackerTakesPart[0] = r.attackerTakesPart[1] = 1;
    // Only the shares are filled in and the totals attackerLosses and defenderLosses stay 0. The
    // units still lose their steps, so applying a record goes by the shares.
    r.attackerLossShare[1] = 1;
    r.defenders[0] = 10;
    r.defenders[1] = 30;
    r.defenderRetreats = 1;
    r.defenderLossShare[0] = 1;
    r.defenderLossShare[1] = 1;
    r.reserved29[0] = dirNE + 1;
    r.column = 6;
    // This check looks at whether the record fits the game, such as units, places and ranges. It
    // accepts a result written by hand; whether the rules would give that result is the question
    // of checkCombatOutcome.
    ASSERT_EQ(checkCombatRecord(*model, r), nullptr);
    applyCombat(*model, r, RuleHooks{});
    const unitRecord& d = model->unit(10);
    const HexXY ne = around(dirNE);
    // Unit 10 started with step 1, which is two steps, and its share of 1 brings it to step 0. It
    // survives and can still retreat.
    EXPECT_EQ(d.step, 0);
    EXPECT_EQ(d.hexX, ne.x);
    EXPECT_EQ(d.hexY, ne.y);
    EXPECT_TRUE(d.hasFlag(unitDefended));
    EXPECT_EQ(model->unit(21).step, 1);
    EXPECT_FALSE(model->unit(30).hasFlag(unitOnMap));
    EXPECT_FALSE(model->unit(30).eliminated()) << "a marker is never counted as a loss";
    const mapCell& target = model->cell(tx, ty);
    EXPECT_FALSE(target.hasFlag(cellAlliedStrongDefended));
    EXPECT_TRUE(target.hasFlag(cellLightCombat));
    EXPECT_EQ(model->cell(ne.x, ne.y).owner(), static_cast<unsigned>(sideAllied));
    // The attackers capture: their hexes and the free target become contested or stay theirs.
    EXPECT_EQ(target.unitsInHex(), 0u);
}

// A destroyed unit leaves a weak strongpoint behind under four conditions together. The first case
// meets them all, and each of the others changes one: the highest step, the force, the class or
// the combat column.
TEST(CombatMessages, EliminationLeavesARemnantStrongpoint) {
    struct Case {
        int force, unitClass, highestStep, column;
        bool remnant;
    };
    const Case cases[] = {
        {forceUS, classInfantry, 2, 6, true},  {forceUS, classInfantry, 1, 6, false}, {forceBritish, classInfantry, 2, 6, false},
        {forceUS, classAntiTank, 2, 6, false}, {forceUS, classInfantry, 2, 10, false},
    };
    for (const Case& c : cases) {
        auto model = emptyBattlefield();
        unitRecord& d = putUnit(*model, 10, c.force, tx, ty, 2, 3, 0, c.unitClass);
        // putUnit derives the highest step from the current one and would leave it at 1 here. The
        // unit must be on its last step, so that one loss destroys it, and yet have been larger
        // before.
        d.highestStep = static_cast<uint8_t>(c.highestStep);
        const HexXY n = around(dirN);
        putUnit(*model, 20, forceAxis, n.x, n.y, 20, 3, 2);
        combatResult r = recordAgainst(tx, ty);
        r.attackers[0] = 20;
        r.attackerTakesPart[0] = 1;
        r.defenders[0] = 10;
        r.defenderLosses = 1;
        r.defenderLossShare[0] = 1;
        r.column = static_cast<int16_t>(c.column);
        ASSERT_EQ(checkCombatRecord(*model, r), nullptr);
        applyCombat(*model, r, RuleHooks{});
        EXPECT_TRUE(model->unit(10).eliminated());
        const mapCell& target = model->cell(tx, ty);
        EXPECT_EQ(target.hasFlag(cellAlliedWeakDefended), c.remnant) << c.force << " " << c.unitClass << " " << c.column;
        if (c.remnant) {
            // The remnant also brings a hasty defence value, which is 3 on the terrain class that
            // emptyBattlefield uses by default.
            EXPECT_EQ(target.hastyDefence(), 3u);   // terrain class 2
        }
        EXPECT_TRUE(target.hasFlag(cellLightCombat)) << "one step lost";
    }
}

TEST(CombatMessages, ReceivedRecordsAreChecked) {
    auto base = emptyBattlefield();
    defendedHex(*base);
    // What the rules give for unit 20's attack with a die that makes the defenders retreat.
    combatResult good{};
    // Tries the dice in turn until the defenders retreat, so the test does not depend on a
    // particular table entry. ruledCombat works on a copy, and the base game stays unchanged.
    for (int die = 1; die <= 6 && good.defenderRetreats == 0; ++die) good = ruledCombat(*base, tx, ty, {20}, die);
    // These conditions hold up the cases below, which count on unit 10 in slot 0, the marker in
    // slot 1, a free slot 2 and a real retreat to tamper with.
    ASSERT_EQ(good.defenderRetreats, 1);
    ASSERT_EQ(good.defenders[0], 10);
    ASSERT_EQ(good.defenders[1], 30);   // the marker, not yet placed: placed by the handler
    ASSERT_NE(good.reserved29[0], 0);
    ASSERT_EQ(checkCombatRecord(*base, good), nullptr);

    const std::pair<const char*, std::function<void(combatResult&, GameModel&)>> cases[] = {
        {"defender loss 4", [](combatResult& r, GameModel&) { r.defenderLossShare[0] = 4; }},
        {"attacker loss -1", [](combatResult& r, GameModel&) { r.attackerLossShare[0] = -1; }},
        {"retreat direction 7", [](combatResult& r, GameModel&) { r.reserved29[0] = 7; }},
        {"retreat of an empty slot", [](combatResult& r, GameModel&) { r.reserved29[2] = 1; }},
        {"defender elsewhere", [](combatResult& r, GameModel&) { r.defenders[2] = 21; }},
        {"defender twice", [](combatResult& r, GameModel&) { r.defenders[2] = 10; }},
        {"attacker not adjacent", [](combatResult& r, GameModel& m) {
             // Unit 22 is a proper Axis unit, placed on both machines, so its distance from the
             // target is what makes the record wrong.
             putUnit(m, 22, forceAxis, 9, 9, 5, 3);
             r.attackers[1] = 22;
         }},
        {"attacker of the other side", [](combatResult& r, GameModel&) { r.attackers[0] = 10; }},
        {"attacker twice", [](combatResult& r, GameModel&) { r.attackers[1] = 20; }},
        {"attacker not ready", [](combatResult&, GameModel& m) { m.unit(20).setFlag(unitReady, false); }},
        {"nobody attacks", [](combatResult& r, GameModel&) { r.attackerTakesPart[0] = 0; }},
        {"take-part flag 2", [](combatResult& r, GameModel&) { r.attackerTakesPart[0] = 2; }},
        {"retreat flag 2", [](combatResult& r, GameModel&) { r.defenderRetreats = 2; }},
        {"aircraft without aircraft", [](combatResult& r, GameModel& m) {
             m.state.combatAircraft[forceAxis] = 0;
             r.aircraftSupport = 1;
         }},
        {"air strike used up", [](combatResult& r, GameModel& m) {
             m.state.airStrike[forceAxis] = 0;
             r.airStrike = 2;
         }},
        {"supporter out of range", [](combatResult& r, GameModel& m) {
             // From (11, 9) the target on (4, 4) is seven columns away, far beyond the range of 2
             // set here.
             putUnit(m, 23, forceAxis, 11, 9, 5, 3, 1, classArtillery).artilleryRange = 2;
             r.supporters[0] = 23;
             r.supporterTakesPart[0] = 1;
         }},
        {"target off the map", [](combatResult& r, GameModel&) { r.targetX = 40; }},
    };
    for (const auto& [name, spoil] : cases) {
        TwoMachines t(defendedHex);
        combatResult r = good;
        // The change runs once for each machine on the same record, so the cases above assign
        // fixed values and give the same record however often they run.
        for (auto& m : t.models) spoil(r, *m);
        // The changes to the models must have left them equal, or a later difference could not be
        // blamed on the message.
        ASSERT_TRUE(t.same());
        const uint64_t before = sharedStateHash(*t.models[0]);
        t.machines[1]->postRecord(gmCombatResult, r);
        t.bus->deliverAll();
        EXPECT_EQ(sharedStateHash(*t.models[0]), before) << name;
        EXPECT_EQ(sharedStateHash(*t.models[1]), before) << name;
    }
    // The good one is applied.
    TwoMachines t(defendedHex);
    // The counterpart to the refusals: the untouched record must change the game, which shows that
    // the cases above failed because of their changes and not for a common reason.
    const uint64_t before = sharedStateHash(*t.models[0]);
    t.machines[1]->postRecord(gmCombatResult, good);
    t.bus->deliverAll();
    EXPECT_NE(sharedStateHash(*t.models[0]), before);
    EXPECT_TRUE(t.same());
}

// A combat result that this machine's rules would not give for the same game is refused on
// both machines and changes nothing: the losses must be the table's for the column and dice,
// the column the one the odds give, the dice ones the side's bonus can show, and the units
// those the set-up finds, with the losses and retreats where the allocation puts them.
TEST(CombatMessages, AForgedCombatResultIsRefused) {
    // The Axis attacks with unit 20 from the north; unit 22 (no attack) stands beside it and
    // artillery unit 23 is in range.
    const auto build = [](GameModel& m) {
        defendedHex(m);
        const HexXY n = around(dirN);
        // Unit 22 shares the north hex with unit 20 but has attack 0. The set-up may list it, yet
        // it must not take part.
        putUnit(m, 22, forceAxis, n.x, n.y, 0, 3, 1);
        // The gun stands two columns from the target with a range of 3, so it could support the
        // attack. The good record leaves it out, which gives the case on the support limit
        // something to add.
        putUnit(m, 23, forceAxis, tx + 2, ty, 4, 2, 1, classArtillery).artilleryRange = 3;
        m.state.supportLimit[forceAxis] = 1;
    };
    auto base = emptyBattlefield();
    build(*base);
    const combatResult good = ruledCombat(*base, tx, ty, {20}, 1);
    // Both checks have to pass for the good record: the first asks whether it fits the game, the
    // second whether these rules give this result. The cases below are aimed at the second
    // question.
    ASSERT_EQ(checkCombatRecord(*base, good), nullptr);
    ASSERT_EQ(checkCombatOutcome(*base, good), nullptr);

    const std::pair<const char*, std::function<void(combatResult&, GameModel&)>> cases[] = {
        // Column 0, dice 1 and 1: the table costs the attacker two steps and the defender none.
        {"defender loses two steps, the attacker none", [](combatResult& r, GameModel&) {
             r.column = 0;
             r.firstDie = 1;
             // The second die is used only when the table is rolled twice and is 0 otherwise, as
             // in ruledCombat. Following that here keeps the forged losses as the reason for the
             // refusal.
             r.secondDie = r.rolls >= 2 ? 1 : 0;
             r.attackerLosses = 0;
             // The shares are cleared along with the total, so the record agrees with itself and
             // must be caught by comparing it with the table.
             std::memset(r.attackerLossShare, 0, sizeof r.attackerLossShare);
             r.defenderLosses = 2;
             r.defenderLossShare[0] = 2;
         }},
        {"column one better", [](combatResult& r, GameModel&) { r.column = static_cast<int16_t>(r.column + 1); }},
        {"losses kept, dice changed", [](combatResult& r, GameModel&) { r.firstDie = 6; }},
        {"a die below the combat bonus", [](combatResult&, GameModel& m) { m.state.axis.combatBonus = 2; }},
        {"die 0", [](combatResult& r, GameModel&) { r.firstDie = 0; }},
        {"a second die with one roll", [](combatResult& r, GameModel&) {
             r.rolls = 1;
             r.secondDie = 3;
         }},
        {"too many table rolls", [](combatResult& r, GameModel&) { r.rolls = 5; }},
        {"a unit without attack takes part", [](combatResult& r, GameModel&) {
             // The slot of unit 22 is searched for, because the set-up decides the order in which
             // attackers are listed.
             for (int n = 0; n < maxAttackers; ++n) {
                 if (r.attackers[n] == 22) r.attackerTakesPart[n] = 1;
             }
         }},
        {"supports over the limit", [](combatResult& r, GameModel& m) {
             m.state.supportLimit[forceAxis] = 0;
             r.supporterTakesPart[0] = 1;
             r.column = static_cast<int16_t>(r.column + 1);
         }},
        {"the marker left out", [](combatResult& r, GameModel&) { r.defenders[1] = 0; }},
        {"unprepared defenders misstated", [&good](combatResult& r, GameModel&) {
             // Turns the flag to the opposite of the good record's value. Reading from good and
             // not from r keeps the change the same when it runs for the second machine.
             r.noReadyDefender = static_cast<int16_t>(good.noReadyDefender != 0 ? 0 : 1);
         }},
        {"the defender's loss put on the marker", [](combatResult& r, GameModel&) {
             std::swap(r.defenderLossShare[0], r.defenderLossShare[1]);
             if (r.defenderLossShare[0] == r.defenderLossShare[1]) r.defenderLossShare[1] = 1;
         }},
        {"a retreat the table does not give, or none where it does", [&good](combatResult& r, GameModel&) {
             r.defenderRetreats = static_cast<int16_t>(good.defenderRetreats != 0 ? 0 : 1);
             // The direction follows the forged retreat flag: a retreat gets a direction and no
             // retreat gets 0. The record stays consistent, so the table result is what it
             // contradicts.
             r.reserved29[0] = static_cast<int16_t>(r.defenderRetreats != 0 ? dirNE + 1 : 0);
         }},
        {"another retreat direction", [&good](combatResult& r, GameModel&) {
             r.defenderRetreats = 1;
             // Picks a direction that differs from the right one whatever that is: south-east if
             // the rules chose north-east, and north-east otherwise.
             r.reserved29[0] = static_cast<int16_t>(good.reserved29[0] == dirNE + 1 ? dirSE + 1 : dirNE + 1);
         }},
    };
    for (const auto& [name, spoil] : cases) {
        TwoMachines t(build);
        combatResult r = good;
        for (auto& m : t.models) spoil(r, *m);
        ASSERT_TRUE(t.same());
        const uint64_t before = sharedStateHash(*t.models[0]);
        t.machines[1]->postRecord(gmCombatResult, r);
        t.bus->deliverAll();
        EXPECT_EQ(sharedStateHash(*t.models[0]), before) << name;
        EXPECT_EQ(sharedStateHash(*t.models[1]), before) << name;
        // Exactly one refusal shows that the message reached the host and was turned down there.
        // An unchanged hash alone would also fit a message that was lost.
        EXPECT_EQ(t.machines[0]->refusedCount(), 1u) << name;
    }
    TwoMachines t(build);
    const uint64_t before = sharedStateHash(*t.models[0]);
    t.machines[1]->postRecord(gmCombatResult, good);
    t.bus->deliverAll();
    // The good record passes the same path without a refusal, so the checks do not turn down
    // honest results. The last refusal text is printed to explain a failure.
    EXPECT_EQ(t.machines[0]->refusedCount(), 0u) << t.machines[0]->lastRefusal();
    EXPECT_NE(sharedStateHash(*t.models[0]), before);
    EXPECT_TRUE(t.same());
}
