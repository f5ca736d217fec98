// The advance of an attacking group on the small fixture: which enemy-held places become
// targets, how the group's units are shared among them, and the marches that follow.
#include <ostream>

#include <gtest/gtest.h>

#include "attackFixture.h"
#include "game/model/records/gameMsg.h"

namespace tavik::test {
namespace {

int movesPosted(const AttackFixture& f) {
    return f.posted(gmMoveOrder) + f.posted(gmMoveCommit) + f.posted(gmMoveUndo);
}

int unitsMarked(const AdvancePlan& plan, int entry) {
    int n = 0;
    for (int i = 1; i < unitCount; ++i) n += plan.mark[i] == entry ? 1 : 0;
    return n;
}

// Four fighting units of the group stand in column 12, with a fifth that has no attack
// strength; enemy units aimed at the group's city stand 3 hexes away in the Axis columns (the
// hexes handed to the Allies) and, in one case, one far away in column 1.
struct SharingCase {
    const char* name;
    bool secondNearTarget;
    bool farTargetKept;
};

TEST(AdvanceToTargets, NearTargetsShareTheUnitsAndPushTheFarOneOut) {
    const SharingCase cases[] = {
        {"two near targets", true, false},
        {"one near target", false, true},
    };
    for (const SharingCase& c : cases) {
        AttackFixture f;
        const HexXY near1 = at(9, 8);
        const HexXY near2 = at(9, 2);
        f.m().cell(near1.x, near1.y).setOwner(sideAllied);
        f.allied(10, near1, 4);
        if (c.secondNearTarget) {
            f.m().cell(near2.x, near2.y).setOwner(sideAllied);
            f.allied(11, near2, 4);
        }
        f.allied(12, at(1, 5), 4);
        for (int k = 0; k < 4; ++k) f.axis(20 + k, at(12, k < 2 ? 3 + k : 4 + k), 6);
        const int weak = f.axis(24, at(12, 5), 0);
        f.refresh();
        AdvancePlan plan;
        f.a.opponent->planAdvance(group, plan);

        // Entries fill in scan order: column 9 before column 1, row 8 before row 2.
        const int farEntry = c.secondNearTarget ? 3 : 2;
        EXPECT_EQ(plan.targets[1].kind, advanceEnemyUnits) << c.name;
        EXPECT_EQ(plan.targets[1].x, near1.x) << c.name;
        EXPECT_EQ(plan.targets[1].y, near1.y) << c.name;
        EXPECT_LE(plan.targets[1].near, advanceCloseRange) << c.name;
        if (c.secondNearTarget) {
            EXPECT_EQ(plan.targets[2].x, near2.x) << c.name;
            EXPECT_EQ(plan.targets[2].y, near2.y) << c.name;
            // One unit each in turn: two apiece.
            EXPECT_EQ(plan.targets[1].assigned, 2) << c.name;
            EXPECT_EQ(plan.targets[2].assigned, 2) << c.name;
            EXPECT_EQ(unitsMarked(plan, 1), 2) << c.name;
            EXPECT_EQ(unitsMarked(plan, 2), 2) << c.name;
        }
        EXPECT_EQ(plan.targets[farEntry].kind != advanceNone, c.farTargetKept) << c.name;
        EXPECT_EQ(unitsMarked(plan, farEntry), c.farTargetKept ? plan.targets[farEntry].assigned : 0) << c.name;
        // A unit without attack strength takes part in nothing.
        EXPECT_EQ(plan.mark[weak], 0) << c.name;
        // The plan is the only record of who goes where: no unit carries a destination.
        for (int i = 1; i < unitCount; ++i) {
            EXPECT_EQ(f.m().unit(i).destX, 0) << c.name << " unit " << i;
            EXPECT_EQ(f.m().unit(i).destY, 0) << c.name << " unit " << i;
        }
    }
}

TEST(AdvanceToTargets, FarPlacesScannedFirstLeaveTheEntriesToTheNearOnes) {
    // Thirty far places of strong terrain in columns 10-12 (9 hexes and more from the group's
    // unit at (1, 5)) are scanned before the two near ones in column 3; all places belong to the
    // group. The near ones get the entries and the unit.
    AttackFixture f;
    for (int city = 1; city <= 3; ++city) f.m().victory.cities[city].axisGroup = group;
    for (int x = 10; x <= fixtureColumns; ++x) {
        for (int y = 1; y <= fixtureRows; ++y) {
            f.m().cell(x, y).setOwner(sideAllied);
            f.m().cell(x, y).setTerrainClass(5);
        }
    }
    for (int y : {4, 6}) f.m().cell(3, y).setTerrainClass(5);
    f.m().cell(1, 5).setOwner(sideAxis);
    const int unit = f.axis(20, at(1, 5), 6);
    f.refresh();
    AdvancePlan plan;
    f.a.opponent->planAdvance(group, plan);
    EXPECT_EQ(plan.closeTargets, 2);
    int listed = 0;
    for (const AdvanceTarget& t : plan.targets) {
        if (t.kind == advanceNone) continue;
        ++listed;
        EXPECT_EQ(t.x, 3);
        EXPECT_LE(t.near, advanceCloseRange);
    }
    EXPECT_EQ(listed, 2);
    EXPECT_NE(plan.mark[unit], 0);
}

TEST(AdvanceToTargets, EmptyEnemyHexesBecomeTargetsOnlyWhenWorthTaking) {
    // An empty Allied hex of strong terrain near the group's city is a target; a clear one is
    // not, unless it carries a defended mark and a hasty defence worth attacking.
    struct Case {
        const char* name;
        unsigned terrainClass;
        bool marked;
        unsigned hasty;
        int16_t kind;
    };
    const Case cases[] = {
        {"clear, unmarked", 1, false, 0, advanceNone},
        {"strong terrain", 5, false, 0, advanceStrongTerrain},
        {"marked, no hasty defence", 1, true, 0, advanceDefendedMark},
        {"marked, light hasty defence", 1, true, 2, advanceNone},
    };
    for (const Case& c : cases) {
        AttackFixture f;
        mapCell& cell = f.m().cell(5, 5);
        cell.setTerrainClass(c.terrainClass);
        cell.setFlag(cellAlliedWeakDefended, c.marked);
        cell.setHastyDefence(c.hasty);
        cell.setRoadLinks(0);
        for (int y = 1; y <= fixtureRows; ++y) {
            f.m().cell(4, y).setRoadLinks(0);
            f.m().cell(5, y).setRoadLinks(0);
            f.m().cell(6, y).setRoadLinks(0);
        }
        f.axis(20, at(8, 5), 6);
        f.refresh();
        AdvancePlan plan;
        f.a.opponent->planAdvance(group, plan);
        EXPECT_EQ(plan.targets[1].kind, c.kind) << c.name;
        if (c.kind != advanceNone) {
            EXPECT_EQ(plan.targets[1].x, 5) << c.name;
            EXPECT_EQ(plan.mark[20], 1) << c.name;
        }
    }
}

TEST(AdvanceToTargets, MarchesPostOnlyMovesThatGoSomewhere) {
    // The Allied stack on (6, 5) is never entered; its free neighbours on the Axis side are
    // where the march ends.
    struct Case {
        const char* name;
        HexXY from;
        int points;
        bool enemy;
        bool moves;
    };
    const Case cases[] = {
        {"marches next to the enemy stack", at(9, 5), 10, true, true},
        {"already next to it", at(7, 5), 10, true, false},
        {"no points left", at(9, 5), 0, true, false},
        {"no target in the zone", at(9, 5), 10, false, false},
    };
    for (const Case& c : cases) {
        AttackFixture f;
        const HexXY stack = at(6, 5);
        if (c.enemy) f.allied(10, stack, 12);
        const int unit = f.axis(20, c.from, 6);
        unitRecord& u = f.m().unit(unit);
        u.phasePoints = static_cast<uint8_t>(c.points);
        u.reservePoints = 0;
        f.refresh();
        f.a.opponent->advanceToTargets(group);
        EXPECT_EQ(movesPosted(f) > 0, c.moves) << c.name;
        EXPECT_EQ(f.a.opponent->stats().advanceMoves > 0, c.moves) << c.name;
        EXPECT_FALSE(u.hexX == stack.x && u.hexY == stack.y) << c.name;
        if (c.moves) {
            EXPECT_EQ(hexDistance(u.hexX, u.hexY, stack.x, stack.y), 1) << c.name;
        } else {
            EXPECT_EQ(u.hexX, c.from.x) << c.name;
            EXPECT_EQ(u.hexY, c.from.y) << c.name;
        }
        EXPECT_EQ(f.m().order.selectionActive, 0) << c.name;
    }
}

TEST(AdvanceToTargets, ALongDetourIsNotTakenWithTheEnemyClose) {
    // The target, an empty Allied hex of strong terrain at (5, 5), lies 2 hexes from the unit
    // at (7, 5), but column 6 is off the map except at row 10: the way round is about five times
    // as long. An enemy unit 4 hexes away keeps the unit where it is; 5 hexes away it goes.
    struct Case {
        const char* name;
        int enemyColumn;
        bool marches;
    };
    const Case cases[] = {
        {"enemy 4 hexes away", 11, false},
        {"enemy 5 hexes away", 12, true},
    };
    for (const Case& c : cases) {
        AttackFixture f;
        f.m().cell(5, 5).setTerrainClass(5);
        for (int y = 1; y < fixtureRows; ++y) {
            mapCell& wall = f.m().cell(6, y);
            wall.setTerrainTile(0);
            wall.setOwner(sideNone);
        }
        const int unit = f.axis(20, at(7, 5), 6);
        f.allied(10, at(c.enemyColumn, 5), 4);
        ASSERT_EQ(hexDistance(7, 5, c.enemyColumn, 5), c.enemyColumn - 7);
        f.refresh();
        AdvancePlan plan;
        f.a.opponent->planAdvance(group, plan);
        ASSERT_EQ(plan.targets[1].kind, advanceStrongTerrain) << c.name;
        ASSERT_EQ(plan.mark[unit], 1) << c.name;
        f.a.opponent->advanceToTargets(group);
        const unitRecord& u = f.m().unit(unit);
        EXPECT_EQ(f.posted(gmMoveOrder) > 0, c.marches) << c.name;
        EXPECT_EQ(u.hexX != 7 || u.hexY != 5, c.marches) << c.name;
    }
}

} // namespace
} // namespace tavik::test
