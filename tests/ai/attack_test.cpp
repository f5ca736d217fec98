// The computer's attacks on the small code-built fixture (Axis to move, Allied columns 1-6 and
// Axis columns 7-12, every hex clear terrain here, no rivers): what a group lists and commits,
// the turn's call memory, the odds it accepts, the approach, the artillery and the sweep.
#include <algorithm>
#include <cstring>
#include <ostream>

#include <gtest/gtest.h>

#include "attackFixture.h"
#include "game/ai/computerAttacks.h"
#include "game/model/rules/combatSetup.h"
#include "game/harness/fixtureModel.h"
#include "game/model/records/hexGeometry.h"
#include "game/model/rules/movement.h"
#include "game/model/rules/zones.h"

namespace tavik::test {
namespace {

// The Allied stack sits on (6, 5); the Axis hexes east of it are (7, 5) and (7, 6).
const HexXY target = at(6, 5);

// ---- planning -------------------------------------------------------------------------------

TEST(AttackPlanning, EachAttackerIsListedOnceWhateverTheUnitsOnTheTarget) {
    AttackFixture f;
    for (int k = 0; k < 3; ++k) f.allied(10 + k, target, 4);
    f.axis(20, at(8, 5), 6);
    f.axis(21, at(8, 6), 6);
    f.refresh();
    f.atk().beginTurn();
    f.atk().planGroupAttack(group, false, 0);
    const AttackTarget& t = f.atk().target(0);
    ASSERT_EQ(t.x, target.x);
    ASSERT_EQ(t.y, target.y);
    EXPECT_EQ(t.marker, 3);
    EXPECT_EQ(t.count, 2);
    // Two attackers of 6 against 12: 12 to 12, not 36 to 12.
    EXPECT_EQ(t.attack, 12);
    EXPECT_EQ(t.defence, 12);
    int listedTwice = 0;
    for (int k = 0; k < t.count; ++k) {
        for (int j = k + 1; j < t.count; ++j) listedTwice += t.attackers[k] == t.attackers[j] ? 1 : 0;
    }
    EXPECT_EQ(listedTwice, 0);
}

TEST(AttackPlanning, EachSingleUnitIsCommittedOnce) {
    AttackFixture f;
    f.allied(10, target, 3);
    f.axis(20, at(8, 5), 6);
    f.axis(21, at(8, 6), 6);
    f.refresh();
    f.atk().beginTurn();
    ASSERT_TRUE(f.atk().planGroupAttack(group, false, 0));
    const ChosenAttack& c = f.atk().chosen();
    ASSERT_EQ(c.attackerCount, 2);
    EXPECT_NE(c.attackers[0], c.attackers[1]);
}

// A combat never takes its target: against an empty hex without a defended mark it could only
// cost the attackers steps. Such a hex is left to the advance, which moves in.
TEST(AttackPlanning, AnEmptyHexWithoutADefendedMarkIsNoCombatTarget) {
    AttackFixture f;
    f.m().cell(target.x, target.y).setTerrainClass(5);
    f.m().cell(target.x, target.y).setHastyDefence(0);
    for (int k = 0; k < 3; ++k) f.axis(20 + k, at(8, 4 + k), 6, 1001);
    f.refresh();
    f.atk().beginTurn();
    EXPECT_FALSE(f.atk().planGroupAttack(group, false, 0));
    EXPECT_EQ(f.atk().target(0).marker, 0);
    EXPECT_EQ(f.posted(gmCombatResult), 0);
    EXPECT_EQ(f.atk().stats().planned, 0u);
}

// An empty hex with a defended mark is a combat target (its garrison marker defends; a loss or a
// retreat clears the mark) where taking it is worth a combat: a place, or an attack point of
// the group; elsewhere the mark is left alone.
TEST(AttackPlanning, AnEmptyDefendedHexIsATargetOnAPlaceOrAnAttackPoint) {
    struct Case {
        const char* what;
        HexXY hex;
        bool attackPoint;
        bool listed;
    };
    const Case cases[] = {
        {"a defended place (Brevin)", at(5, 6), false, true},
        {"a defended hex that is no place", target, false, false},
        {"a defended hex that is an attack point of the group", target, true, true},
    };
    for (const Case& c : cases) {
        AttackFixture f;
        mapCell& cell = f.m().cell(c.hex.x, c.hex.y);
        cell.setFlag(cellAlliedWeakDefended, true);
        cell.setHastyDefence(0);
        if (c.attackPoint) f.script(0, 21, {0, 1, 10, 0, group, c.hex.x, c.hex.y});
        for (int k = 0; k < 3; ++k) f.axis(20 + k, at(8, 4 + k), 6);
        f.refresh();
        f.atk().beginTurn();
        f.atk().planGroupAttack(group, false, 0);
        bool listed = false;
        for (int s = 0; s < attackTargetSlots; ++s) {
            const AttackTarget& t = f.atk().target(s);
            listed = listed || (t.marker == 5 && t.x == c.hex.x && t.y == c.hex.y);
        }
        EXPECT_EQ(listed, c.listed) << c.what;
        EXPECT_EQ(f.a.refusals, 0) << c.what;
    }
}

TEST(AttackPlanning, LimitedAttacksTakeOnlyTheBestClass) {
    for (bool attackPoint : {false, true}) {
        AttackFixture f;
        f.allied(10, target, 4);
        f.axis(20, at(8, 5), 6);
        f.axis(21, at(8, 6), 6);
        if (attackPoint) f.script(0, 21, {0, 1, 10, 0, group, target.x, target.y});
        f.refresh();
        f.atk().beginTurn();
        f.atk().planGroupAttack(group, true, 12);
        EXPECT_EQ(f.atk().stats().planned, attackPoint ? 1u : 0u) << "attack point " << attackPoint;
        if (attackPoint) EXPECT_EQ(f.atk().target(0).attackClass, 12);
        else EXPECT_LT(f.atk().target(0).attackClass, 12);
    }
}

TEST(AttackPlanning, TheTenthCallOfAGroupStillAttacksButEndsTheLoop) {
    AttackFixture f;
    f.axis(20, at(8, 5), 6);
    f.axis(21, at(8, 6), 6);
    f.refresh();
    f.atk().beginTurn();
    for (int k = 0; k < 9; ++k) EXPECT_FALSE(f.atk().planGroupAttack(group, false, 0));
    f.allied(10, target, 3);
    f.refresh();
    EXPECT_FALSE(f.atk().planGroupAttack(group, false, 0));
    EXPECT_EQ(f.atk().stats().planned, 1u);
    EXPECT_EQ(f.posted(gmCombatResult), 1);
}

TEST(AttackPlanning, CallsAndGivenUpHexesStartAfreshEveryComputerTurn) {
    AttackFixture f;
    // One weak attacker against a strong defender: the attack is given up.
    f.allied(10, target, 12);
    f.axis(20, at(8, 5), 2);
    f.script(0, 14, {0, 1, 10, 0, group, postureAttack});
    f.refresh();
    f.atk().beginTurn();
    for (int k = 0; k < 10; ++k) f.atk().planGroupAttack(group, false, 0);
    ASSERT_EQ(f.atk().attackedCount(), 1);
    ASSERT_EQ(f.atk().planCalls(), 10);
    // The next computer turn, the group told to attack: it plans afresh (its first calls, the hex tried again).
    f.a.opponent->doAI(false);
    EXPECT_LT(f.atk().planCalls(), 10);
    EXPECT_GE(f.atk().planCalls(), 1);
}

// A group chooses the best target not yet attacked in its turn: a hex fought at is
// remembered as well as one given up, so a group does not throw unit after unit at one hex.
TEST(AttackPlanning, AHexAttackedIsNotChosenAgainInTheGroupsTurn) {
    AttackFixture f;
    f.allied(10, target, 3);
    f.axis(20, at(8, 5), 6);
    f.axis(21, at(8, 6), 6);
    f.refresh();
    f.atk().beginTurn();
    ASSERT_TRUE(f.atk().planGroupAttack(group, false, 0));
    ASSERT_EQ(f.posted(gmCombatResult), 1);
    EXPECT_TRUE(f.atk().attacked(target.x, target.y));
    EXPECT_EQ(f.atk().attackedCount(), 1);
    // Whatever the combat did, a whole and ready defender stands there again, and fresh
    // attackers are in reach: the group still leaves the hex alone this turn.
    unitRecord& d = f.m().unit(10);
    if (d.hasFlag(unitOnMap) && d.hexX == target.x && d.hexY == target.y) {
        d.step = d.highestStep;
        d.setFlag(static_cast<uint16_t>(unitReady | unitFullDefence), true);
    } else {
        f.allied(11, target, 3);
    }
    f.axis(22, at(8, 4), 6);
    f.axis(23, at(8, 7), 6);
    f.refresh();
    f.atk().planGroupAttack(group, false, 0);
    EXPECT_EQ(f.posted(gmCombatResult), 1);
    EXPECT_EQ(f.atk().stats().repeatedAttacks, 0u);
    // Another group's turn starts afresh.
    f.atk().planGroupAttack(group + 1, false, 0);
    EXPECT_EQ(f.atk().attackedCount(), 0);
    EXPECT_EQ(f.a.refusals, 0);
}

// ---- execution ------------------------------------------------------------------------------

TEST(AttackExecution, WithNoAttackerTakingPartTheAttackIsGivenUp) {
    AttackFixture f;
    // Unprepared defenders are attacked at any odds, but only by someone.
    f.allied(10, target, 3);
    f.m().unit(10).setFlag(static_cast<uint16_t>(unitReady | unitFullDefence), false);
    const int far = f.axis(20, at(11, 5), 6);
    f.m().unit(far).phasePoints = 0;
    f.m().unit(far).reservePoints = 0;
    f.refresh();
    f.atk().beginTurn();
    ChosenAttack c;
    c.x = target.x;
    c.y = target.y;
    c.attackers[0] = static_cast<int16_t>(far);
    c.attackerCount = 1;
    EXPECT_EQ(f.atk().executeAttack(c), -1);
    EXPECT_TRUE(f.atk().attacked(target.x, target.y));
    EXPECT_EQ(f.posted(gmCombatResult), 0);
}

TEST(AttackExecution, AttackersComeUpAndTheCombatIsResolvedOnce) {
    AttackFixture f;
    f.allied(10, target, 3);
    f.axis(20, at(9, 5), 6);
    f.axis(21, at(9, 6), 6);
    f.refresh();
    f.atk().beginTurn();
    ASSERT_TRUE(f.atk().planGroupAttack(group, false, 0));
    EXPECT_GE(f.posted(gmMoveOrder), 1);
    ASSERT_EQ(f.posted(gmCombatResult), 1);
    for (int slot : {20, 21}) {
        const unitRecord& u = f.m().unit(slot);
        EXPECT_EQ(hexDistance(u.hexX, u.hexY, target.x, target.y), 1) << slot;
        EXPECT_FALSE(u.hasFlag(unitReady)) << slot;
    }
    EXPECT_EQ(f.a.refusals, 0);
}

TEST(AttackExecution, AnAttackerStandingWhereItShouldPostsNoMove) {
    AttackFixture f;
    f.allied(10, target, 3);
    // Nine operation points or fewer: one approach step, and the best hex is where it stands.
    const int u = f.axis(20, at(7, 5), 6);
    f.m().unit(u).phasePoints = 5;
    f.m().unit(u).reservePoints = 0;
    f.refresh();
    f.atk().beginTurn();
    ChosenAttack c;
    c.x = target.x;
    c.y = target.y;
    c.attackers[0] = static_cast<int16_t>(u);
    c.attackerCount = 1;
    f.atk().executeAttack(c);
    EXPECT_EQ(f.posted(gmMoveOrder), 0);
    EXPECT_EQ(f.m().unit(u).hexX, 7);
    EXPECT_EQ(f.m().unit(u).hexY, 5);
}

TEST(AttackExecution, EachArtilleryPickUsesOneOfTheAllowance) {
    for (int limit : {1, 2, 5}) {
        AttackFixture f;
        f.allied(10, target, 3);
        f.axis(20, at(7, 5), 6);
        f.axis(21, at(7, 6), 6);
        for (int k = 0; k < 3; ++k) {
            const int gun = f.axis(30 + k, at(12, 3 + 2 * k), 0);
            unitRecord& u = f.m().unit(gun);
            u.unitClass = classArtillery;
            u.artilleryRange = 3;
        }
        f.m().state.supportLimit[forceAxis] = static_cast<int16_t>(limit);
        f.refresh();
        f.atk().beginTurn();
        ChosenAttack c;
        c.x = target.x;
        c.y = target.y;
        c.attackers[0] = 20;
        c.attackers[1] = 21;
        c.attackerCount = 2;
        for (int k = 0; k < 3; ++k) c.artillery[k] = static_cast<int16_t>(30 + k);
        c.artilleryCount = 3;
        f.atk().executeAttack(c);
        EXPECT_EQ(f.atk().stats().artilleryMoves, static_cast<uint32_t>(std::min(limit, 3))) << "limit " << limit;
    }
}

// ---- the odds ---------------------------------------------------------------------------------

struct OddsCase {
    const char* what;
    int terrain;
    int column;
    bool surrounded;
    bool attackPoint;
    int combatBonus;
    int permission;      // 0 none, 1 for the group, 2 for no group, 3 while a city is held by the enemy
    bool expected;
};

void PrintTo(const OddsCase& c, std::ostream* os) { *os << c.what; }

class AcceptOdds : public ::testing::TestWithParam<OddsCase> {};

TEST_P(AcceptOdds, ByTerrainSurroundingAttackPointBonusAndPermission) {
    const OddsCase c = GetParam();
    AttackFixture f;
    f.allied(10, target, 3);
    f.m().cell(target.x, target.y).setTerrainClass(static_cast<unsigned>(c.terrain));
    if (c.attackPoint) f.script(0, 21, {0, 1, 10, 0, 9, target.x, target.y});
    if (c.permission == 1) f.script(1, 26, {0, 1, 10, 0, 0, 0, group});
    if (c.permission == 2) f.script(1, 26, {0, 1, 10, 0, 0, 0, 0});
    if (c.permission == 3) f.script(1, 26, {0, 1, 10, 0, brevin, sideAxis, 0});
    f.m().state.axis.combatBonus = static_cast<int16_t>(c.combatBonus);
    f.refresh();
    f.atk().beginTurn();
    f.atk().planGroupAttack(group, false, 0);   // makes `group` the current group
    CombatSession session(f.m());
    session.combatSetNationality(forceAxis);
    session.combatSetupAtHex(target.x, target.y, true);
    ASSERT_EQ(session.combatRecord().noReadyDefender, 0);
    EXPECT_EQ(f.atk().acceptOdds(session, c.column, target.x, target.y, c.surrounded), c.expected) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Table, AcceptOdds,
    ::testing::Values(OddsCase{"clear terrain needs 2:1", 1, 4, false, false, 0, 0, true},
                      OddsCase{"clear terrain at 1.5:1 is refused", 1, 3, false, false, 0, 0, false},
                      OddsCase{"surrounded on clear terrain 1:1 suffices", 1, 2, true, false, 0, 0, true},
                      OddsCase{"class 0 is never attacked", 0, 12, false, false, 0, 0, false},
                      OddsCase{"class 7 needs 5:1", 7, 6, false, false, 0, 0, false},
                      OddsCase{"a class above 7 reads as 7", 12, 7, false, false, 0, 0, true},
                      OddsCase{"a class above 7 reads as 7, below", 15, 6, false, false, 0, 0, false},
                      OddsCase{"an attack point lowers by 2", 3, 4, false, true, 0, 0, true},
                      OddsCase{"combat bonus 2 lowers by 1", 2, 4, false, false, 2, 0, true},
                      OddsCase{"combat bonus 1 does not", 2, 4, false, false, 1, 0, false},
                      OddsCase{"a permission for the group: 1:1", 7, 2, false, false, 0, 1, true},
                      OddsCase{"a permission for no group: 1:1", 7, 2, false, false, 0, 2, true},
                      OddsCase{"a permission still wants 1:1", 7, 1, false, false, 0, 2, false},
                      OddsCase{"a permission while the enemy holds Brevin", 7, 2, false, false, 0, 3, false}),
    [](const ::testing::TestParamInfo<OddsCase>& param) { return "case" + std::to_string(param.index); });

TEST(OddsAccepted, UnpreparedDefendersAreAttackedAtAnyOdds) {
    AttackFixture f;
    f.allied(10, target, 3);
    f.m().unit(10).setFlag(static_cast<uint16_t>(unitReady | unitFullDefence), false);
    f.refresh();
    CombatSession session(f.m());
    session.combatSetNationality(forceAxis);
    session.combatSetupAtHex(target.x, target.y, true);
    EXPECT_TRUE(f.atk().acceptOdds(session, 0, target.x, target.y, false));
}

// ---- the sweep ------------------------------------------------------------------------------

TEST(AttackSweep, OnlyPermissionsNamingNoGroupApply) {
    // Two attackers of 2 against a defence of 4 from two sides: 1:1, column 2; clear terrain
    // asks for 2:1 unless a permission applies.
    for (int permissionGroup : {-1, 5, 0}) {
        AttackFixture f;
        f.allied(10, target, 4);
        f.axis(20, at(7, 5), 2);
        f.axis(21, at(7, 6), 2);
        f.m().unit(20).aiGroup = 9;
        f.m().unit(21).aiGroup = 9;
        if (permissionGroup >= 0) f.script(1, 26, {0, 1, 10, 0, 0, 0, permissionGroup});
        f.refresh();
        f.atk().beginTurn();
        // The last group that planned is 5, which the group permission names.
        f.atk().planGroupAttack(5, false, 0);
        f.atk().attackSweep();
        EXPECT_EQ(f.posted(gmCombatResult), permissionGroup == 0 ? 1 : 0) << "permission for group " << permissionGroup;
        EXPECT_EQ(f.a.refusals, 0);
    }
}

TEST(AttackSweep, AGoodAttackNextToTheLineIsMade) {
    AttackFixture f;
    f.allied(10, target, 2);
    f.axis(20, at(7, 5), 6);
    f.axis(21, at(7, 6), 6);
    f.m().unit(20).aiGroup = 9;
    f.m().unit(21).aiGroup = 9;
    f.refresh();
    f.atk().beginTurn();
    f.atk().attackSweep();
    EXPECT_EQ(f.posted(gmCombatResult), 1);
    EXPECT_EQ(f.atk().stats().sweepCombats, 1u);
    EXPECT_EQ(f.a.refusals, 0);
}

} // namespace
} // namespace tavik::test
