// The computer opponent's rules on the small code-built fixture (Axis to move; Allied columns
// 1-6, Axis 7-12; Ardel (2, 2) and Brevin (5, 6) Allied, Corlay (10, 4) Axis): postures,
// scripted orders, the front line, holding moves, support units, allotments and markers, and
// the values out of range that files may bring.
#include <algorithm>
#include <cstring>

#include <gtest/gtest.h>

#include "aiTestSupport.h"
#include "game/ai/hexFields.h"
#include "game/ai/computerMoves.h"
#include "game/harness/fixtureModel.h"
#include "game/model/records/hexGeometry.h"
#include "game/model/rules/movement.h"
#include "game/model/records/rosterLookups.h"
#include "game/model/rules/supply.h"
#include "game/model/rules/zones.h"

namespace tavik::test {
namespace {

struct Fixture {
    ComputerMachine a;
    explicit Fixture(uint32_t seed = 1) {
        buildFixtureModel(*a.model);
        a.installOpponent(seed);
        a.model->state.axis.controller = controllerComputer;
        refresh();
    }
    GameModel& m() { return *a.model; }
    ComputerOpponent& ai() { return *a.opponent; }
    void refresh() {
        rebuildZones(m(), false);
        buildMoveTables(m());
    }
    int posted(int type) const {
        int n = 0;
        for (const RecordingPort::Record& r : a.port.sent) n += r.msg.type == type ? 1 : 0;
        return n;
    }
    // Clears the fixture's units off the map, keeping their records.
    void emptyMap() {
        for (int i = 1; i < unitCount; ++i) {
            unitRecord& u = m().unit(i);
            if (u.hasFlag(unitOnMap)) m().cell(u.hexX, u.hexY).setUnitsInHex(0), m().cell(u.hexX, u.hexY).setTopUnit(0);
            u = unitRecord{};
        }
    }
    int unit(int slot, int force, int x, int y, int group) {
        placeFixtureUnit(m(), slot, force, x, y);
        m().unit(slot).aiGroup = static_cast<uint8_t>(group);
        return slot;
    }
    void script(int n, int type, int force, std::initializer_list<int> values) {
        scriptElement& e = m().block.script[n];
        e = scriptElement{};
        e.type = static_cast<int16_t>(type);
        e.force = static_cast<int16_t>(force);
        int k = 0;
        for (int v : values) e.value[k++] = static_cast<int16_t>(v);
    }
};

// ---- postures -------------------------------------------------------------------------------

struct PostureCase {
    const char* what;
    int own;           // Axis units of group 2 (attack 2 at step 0)
    int enemy;         // Allied units aimed at Brevin (defence 3 at step 0)
    int arriving;      // Allied units arriving next phase near Brevin
    int turn;
    int scripted;      // a type-14 posture for group 2, 0 none
    int headStart;
    int16_t expected;
};

class Postures : public ::testing::TestWithParam<PostureCase> {};

TEST_P(Postures, FromStrengthTurnAndScript) {
    const PostureCase c = GetParam();
    Fixture f;
    f.emptyMap();
    for (int i = 0; i < c.own; ++i) {
        f.unit(20 + i, forceAxis, 8, 1 + i, 2);
        f.m().unit(20 + i).step = 0;
    }
    const int nearBrevin[5][2] = {{4, 6}, {4, 7}, {5, 7}, {3, 7}, {4, 8}};
    for (int i = 0; i < c.enemy; ++i) {
        f.unit(40 + i, forceUS, nearBrevin[i][0], nearBrevin[i][1], 0);
        f.m().unit(40 + i).step = 0;
    }
    for (int i = 0; i < c.arriving; ++i) {
        unitRecord& u = f.m().unit(60 + i);
        u.id = static_cast<int16_t>(300 + i);
        u.setForce(forceUS);
        u.unitClass = classInfantry;
        u.defence[0] = 3;
        u.hexX = 5;
        u.hexY = static_cast<uint8_t>(7 + i % 3);
        u.arrivalCountdown = 1;
    }
    f.m().state.turn = static_cast<int16_t>(c.turn);
    f.m().state.axisHeadStart = static_cast<int16_t>(c.headStart);
    if (c.scripted != 0) f.script(0, 14, forceAxis, {0, 1, 10, 0, 2, c.scripted});
    f.ai().computePostures();
    EXPECT_EQ(f.ai().posture(2), c.expected) << c.what;
}

// c = own + 2 * own / 3 (attack 2 each), d = enemy + 3 * enemy / 3 = 2 * enemy.
INSTANTIATE_TEST_SUITE_P(
    Table, Postures,
    ::testing::Values(PostureCase{"no enemy aimed at the group: attack", 2, 0, 0, 1, 0, 0, postureAttack},
                      PostureCase{"c = 3d / 2 exactly is attrition", 4, 2, 0, 1, 0, 0, postureAttrition},
                      PostureCase{"weak early: hold with fall-back", 1, 5, 0, 2, 0, 0, postureHoldFallBack},
                      PostureCase{"weak after half the scenario: hold", 1, 5, 0, 6, 0, 0, postureHold},
                      PostureCase{"arrivals of the next phase count", 2, 0, 3, 1, 0, 0, postureHold},
                      PostureCase{"a script overrides", 2, 0, 0, 1, postureHoldFallBack, 0, postureHoldFallBack},
                      PostureCase{"scripted hold with head start 2 is attrition", 2, 0, 0, 1, postureHold, 2, postureAttrition}),
    [](const ::testing::TestParamInfo<PostureCase>& param) { return "case" + std::to_string(param.index); });

TEST(Postures, GroupsAndObjectivesOutOfRangeIndexNothing) {
    Fixture f;
    // Groups of 200 in units and -5 / 300 in city columns, an objective byte of 250.
    f.m().unit(5).aiGroup = 200;
    f.m().unit(6).aiGroup = 19;
    f.m().victory.cities[1].axisGroup = -5;
    f.m().victory.cities[2].axisGroup = 300;
    f.m().unit(1).aiObjective = 250;
    f.ai().applyScriptedOrders();
    f.ai().computePostures();
    f.ai().assignOwnObjectives();
    EXPECT_NE(f.ai().posture(19), 0);
    EXPECT_EQ(f.ai().enemyCities(19), 0);
    // The enemy unit's objective becomes a real city again.
    EXPECT_GE(f.m().unit(1).aiObjective, 1);
    EXPECT_LE(f.m().unit(1).aiObjective, 99);
    // And a file that brings such an objective is refused.
    f.m().unit(1).aiObjective = 100;
    char why[128];
    EXPECT_FALSE(checkModelRanges(f.m(), why, sizeof(why)));
    EXPECT_NE(std::strstr(why, "objective"), nullptr);
}

TEST(Postures, EnemyAimedAtTheGroupIsReadFromTheObjective) {
    Fixture f;
    f.ai().computePostures();
    // The U.S. unit at (3, 3) is nearest Ardel (Axis group 1), and is counted against group 1
    // only, whatever city lies nearest to where it stands.
    const unitRecord& us = f.m().unit(1);
    EXPECT_EQ(us.aiObjective, 1);
    EXPECT_TRUE(f.ai().aimedAtGroup(us, 1));
    EXPECT_FALSE(f.ai().aimedAtGroup(us, 2));
    EXPECT_EQ(f.ai().nearestEnemyAimedAt(3, 4, 1, false), 1);
    EXPECT_EQ(f.ai().nearestEnemyAimedAt(3, 4, 3, false), farAway);
}

// ---- scripted orders ------------------------------------------------------------------------

TEST(ScriptedOrders, ArmyThenDivisionThenUnitWhateverTheOrder) {
    Fixture f;
    // Army 2001 holds units 205-208 (the Axis slots 5-8), division 1001 units 206-207.
    armyRecord& army = f.m().block.armies[0];
    army.key = 2001;
    army.force = forceAxis;
    const int16_t armyIds[4] = {205, 206, 207, 208};
    std::memcpy(army.members, armyIds, sizeof(armyIds));
    divisionRecord& division = f.m().block.divisions[0];
    division.key = 1001;
    division.members[0] = 206;
    division.members[1] = 207;
    // Unit order first, then the division's, then the army's: the passes sort them out.
    f.script(0, 15, forceAxis, {0, 0, 0, 0, 1, 7, 207, 0, 0, 0});
    f.script(1, 15, forceAxis, {0, 0, 0, 0, 1, 6, 1001, 0, 0, 0});
    f.script(2, 15, forceAxis, {0, 0, 0, 0, 1, 5, 2001, 0, 0, 0});
    f.ai().applyScriptedOrders();
    EXPECT_EQ(f.m().unit(5).aiGroup, 5);
    EXPECT_EQ(f.m().unit(8).aiGroup, 5);
    EXPECT_EQ(f.m().unit(6).aiGroup, 6);
    EXPECT_EQ(f.m().unit(7).aiGroup, 7);
}

TEST(ScriptedOrders, HeldCitiesSteerGroupsAndRegroupings) {
    Fixture f;
    // Type 16: while Corlay is Axis, unit 205 joins group 9, else group 4.
    f.script(0, 16, forceAxis, {3, 0, 0, sideAxis, 9, 4, 205, 0, 0, 0});
    // Type 25 without a city: group 3 becomes group 8 in turns 1-2.
    f.script(1, 25, forceAxis, {0, 1, 2, 0, 0, 0, 3, 8, 0, 0});
    f.m().unit(6).aiGroup = 3;
    f.ai().applyScriptedOrders();
    EXPECT_EQ(f.m().unit(5).aiGroup, 9);
    EXPECT_EQ(f.m().unit(6).aiGroup, 8);
    EXPECT_EQ(f.m().victory.cities[3].axisGroup, 8);
    f.m().cell(10, 4).setOwner(sideAllied);
    f.ai().applyScriptedOrders();
    EXPECT_EQ(f.m().unit(5).aiGroup, 4);
}

// ---- points and the front line --------------------------------------------------------------

TEST(FrontLine, PointsOnlyOnTheMapAndUsedCities) {
    Fixture f;
    struct Case {
        int value;
        bool ok;
        int x, y;
    };
    const Case cases[] = {{305, true, 3, 5}, {2, true, 5, 6}, {9999, false, 0, 0}, {32767, false, 0, 0},
                          {99, false, 0, 0}, {0, false, 0, 0},  {1350, false, 0, 0}, {150, false, 0, 0}};
    for (const Case& c : cases) {
        int x = -1;
        int y = -1;
        EXPECT_EQ(f.ai().pointOf(c.value, x, y), c.ok) << c.value;
        if (c.ok) {
            EXPECT_EQ(x * 100 + y, c.x * 100 + c.y) << c.value;
        }
    }
}

// A strip at the map edge: own ground on the outer columns, the enemy next to it.
void edgeStrip(Fixture& f, bool axisEdge, bool outerOwned) {
    f.emptyMap();
    GameModel& m = f.m();
    for (int x = 1; x <= 61; ++x) {
        for (int y = 1; y <= 10; ++y) {
            mapCell& c = m.cell(x, y);
            c.setTerrainTile(1);
            c.setTerrainClass(1);
            c.setOwner(sideNone);
        }
    }
    const int own = axisEdge ? sideAxis : sideAllied;
    const int enemy = axisEdge ? sideAllied : sideAxis;
    // Allied edge: columns 1-2 own, 3-4 enemy; Axis edge: columns 60-61 own, 58-59 enemy.
    const int ownCols[2] = {axisEdge ? 60 : 1, axisEdge ? 61 : 2};
    const int enemyCols[2] = {axisEdge ? 58 : 3, axisEdge ? 59 : 4};
    for (int y = 1; y <= 10; ++y) {
        for (int x : ownCols) m.cell(x, y).setOwner(static_cast<unsigned>(own));
        for (int x : enemyCols) m.cell(x, y).setOwner(static_cast<unsigned>(enemy));
        if (!outerOwned) m.cell(axisEdge ? 61 : 1, y).setOwner(sideNone);
    }
    m.state.sideToMove = static_cast<int16_t>(own);
    m.state.forceToMove = axisEdge ? forceAxis : forceUS;
    const int inner = axisEdge ? 60 : 2;
    const int front = axisEdge ? 59 : 3;
    for (int k = 0; k < 3; ++k) {
        f.unit(20 + k, axisEdge ? forceAxis : forceUS, inner, 2 + 3 * k, 1);
        f.unit(40 + k, axisEdge ? forceUS : forceAxis, front, 2 + 3 * k, 0);
    }
    m.cities[1].hexX = static_cast<int16_t>(inner);
    m.cities[1].hexY = 5;
    m.victory.cities[1].axisGroup = 1;
    m.victory.cities[1].alliedGroup = 1;
    m.cities[2].hexX = m.cities[3].hexX = 0;
    f.refresh();
}

TEST(FrontLine, FallingBackAtTheMapEdgeStaysOnTheMapAndOnOwnGround) {
    for (bool axisEdge : {false, true}) {
        for (bool outerOwned : {true, false}) {
            Fixture f;
            edgeStrip(f, axisEdge, outerOwned);
            f.m().cell(5, 5).setFlag(cellShaded, true);
            f.ai().buildFrontLine(true, 1);
            int rows = 0;
            for (int y = 0; y < mapRows; ++y) {
                const int x = f.ai().frontColumn(y);
                if (x == 0) continue;
                ++rows;
                ASSERT_TRUE(x >= 1 && x <= 61) << "row " << y;
                // Clamped to the edge where the edge is held, else the unshifted column.
                const int expected = axisEdge ? (outerOwned ? 61 : 60) : (outerOwned ? 1 : 2);
                if (y == 5) {
                    EXPECT_EQ(x, expected) << "axis edge " << axisEdge << " outer owned " << outerOwned;
                }
                EXPECT_NE(f.m().cell(x, y).owner(), static_cast<unsigned>(sideNone)) << "row " << y;
            }
            EXPECT_GT(rows, 0);
            // The supply shading of this machine is not the front line's to clear.
            EXPECT_TRUE(f.m().cell(5, 5).hasFlag(cellShaded));
            // Joining the rows moves no unit: every unit still stands where it stood.
            EXPECT_EQ(f.m().unit(20).hexY, 2);
            for (int i = 1; i < unitCount; ++i) {
                EXPECT_FALSE(f.m().unit(i).hasFlag(unitOnMap) && f.m().unit(i).unitClass == classGarrisonMarker);
            }
        }
    }
}

TEST(FrontLine, TwoScriptPointsReplaceTheComputedLine) {
    Fixture f;
    // Axis group 3 (Corlay): points (9, 2) and (9, 8).
    f.script(0, 23, forceAxis, {0, 1, 10, 0, 3, 902, 908, 0, 0, 0});
    f.ai().buildFrontLine(false, 3);
    int rows = 0;
    for (int y = 0; y < mapRows; ++y) rows += f.ai().frontColumn(y) != 0 ? 1 : 0;
    EXPECT_EQ(rows, 2);
    EXPECT_EQ(f.ai().frontColumn(2), 9);
    EXPECT_EQ(f.ai().frontColumn(8), 9);
    // The joining path marks the hexes between them.
    EXPECT_TRUE(f.m().cell(9, 5).hasFlag(cellFrontLine) || f.m().cell(8, 5).hasFlag(cellFrontLine) ||
                f.m().cell(10, 5).hasFlag(cellFrontLine));
}

// ---- holding moves --------------------------------------------------------------------------

TEST(HoldingMoves, UnitsSentToPlacesMakeNoSecondMove) {
    Fixture f;
    // No Allied unit aims at Axis group 3 (Corlay, far from them): its units are sent to
    // Corlay and make no holding move after it.
    for (int i = 5; i <= 8; ++i) f.m().unit(i).aiGroup = 3;
    f.m().unit(5).hexX = 12;
    f.m().unit(5).hexY = 1;
    f.refresh();
    f.ai().computePostures();
    f.ai().holdMovePhase(3, false);
    int moves[unitCount] = {};
    for (const RecordingPort::Record& r : f.a.port.sent) {
        if (r.msg.type != gmMoveOrder) continue;
        moveOrder o;
        std::memcpy(&o, r.msg.payload, sizeof(o));
        ++moves[o.moving[0]];
    }
    for (int i = 5; i <= 8; ++i) EXPECT_LE(moves[i], 1) << "unit " << i;
    EXPECT_EQ(f.a.refusals, 0);
}

TEST(HoldingMoves, AnEntrenchedUnitOnItsGroupsFrontLineStays) {
    Fixture f;
    f.m().unit(6).aiGroup = 3;
    f.ai().computePostures();
    f.ai().refreshMaps();
    f.m().cell(9, 2).setFlag(cellFrontLine, true);
    f.m().unit(6).setFlag(unitEntrenched, true);
    int x = 9;
    int y = 2;
    EXPECT_FALSE(f.ai().findHoldHex(6, x, y));
    EXPECT_EQ(x * 100 + y, 902);
}

// ---- support units, engineers and bridges ---------------------------------------------------

// The fixture's river between columns 6 and 7 (rows 4-6) with the bridge of row 5 blown, an
// Axis engineer without attack strength at `x`, group 2, with `points` operation points.
void blownBridge(Fixture& f, int x, int y, int points) {
    GameModel& m = f.m();
    for (int h : {6, 7}) m.cell(h, 5).setFlag(cellBlownBridgeEnd, true);
    m.cell(6, 5).setHexsideFeature(dirNE, hexsideRiverBlown);
    m.cell(7, 5).setHexsideFeature(dirSW, hexsideRiverBlown);
    // Keep the Allied units away from the river.
    f.m().unit(2).hexX = f.m().unit(3).hexX = 2;
    f.m().unit(2).hexY = f.m().unit(3).hexY = 7;
    f.m().unit(5).hexX = f.m().unit(8).hexX = 11;
    const int e = f.unit(30, forceAxis, x, y, 2);
    unitRecord& u = m.unit(e);
    u.unitClass = classEngineer;
    u.attack[0] = u.attack[1] = 0;
    u.phasePoints = static_cast<uint8_t>(points);
    u.reservePoints = 0;
    f.refresh();
}

TEST(Bridges, RepairIsOrderedOnlyFromTheNearBank) {
    struct Case {
        const char* what;
        int x, y, points;
        bool hiddenEnemy;
        int builds;
    };
    const Case cases[] = {
        {"on the near bank", 7, 5, 8, false, 1},
        {"two hexes off, arriving this turn", 9, 5, 8, false, 1},
        {"out of reach this turn", 11, 1, 2, false, 0},
        // A hidden U.S. unit at (4, 5) comes into sight from (8, 5): the move stops there, one
        // hex short of the bank, and no order is given from the wrong hex.
        {"stopped short by an enemy coming into sight", 9, 5, 8, true, 0},
    };
    for (const Case& c : cases) {
        Fixture f;
        blownBridge(f, c.x, c.y, c.points);
        if (c.hiddenEnemy) {
            f.m().state.phaseFogLevel = 0;
            f.m().unit(1).hexX = 4;
            f.m().unit(1).hexY = 5;
            f.m().unit(1).setHiddenLevel(3);
            f.refresh();
        }
        f.ai().computePostures();
        f.ai().fixBridges(2);
        EXPECT_EQ(f.posted(gmBridgeBuild), c.builds) << c.what;
        EXPECT_EQ(f.a.refusals, 0) << c.what;
        if (c.hiddenEnemy) {
            EXPECT_EQ(f.posted(gmMoveOrder), 1) << c.what;
            EXPECT_EQ(f.m().unit(30).hexX * 100 + f.m().unit(30).hexY, 805) << c.what;
        }
    }
}

// A side of the blown bridge is usable when the engineer's flood reached it and no enemy stands
// on it or next to it; when only the far side is usable, the sides swap.
TEST(Bridges, OnlyASideTheFloodReachedIsUsable) {
    for (bool farReached : {false, true}) {
        Fixture f;
        blownBridge(f, 9, 5, 8);
        // An Allied unit next to the near bank (7, 5), on the Axis side of the river.
        HexXY beside{};
        for (int d = 0; d < 6; ++d) {
            const HexXY n = neighbourOf(7, 5, d);
            if (n.x >= 8 && !(n.x == 9 && n.y == 5)) beside = n;
        }
        ASSERT_GE(beside.x, 8);
        f.unit(41, forceUS, beside.x, beside.y, 0);
        f.refresh();
        f.ai().computePostures();
        EXPECT_EQ(f.ai().orderBridgeRepair(30, 7, 5, 6, 5, false, true, farReached), farReached) << "far side reached " << farReached;
        EXPECT_EQ(f.posted(gmBridgeBuild), 0);
        if (!farReached) {
            EXPECT_EQ(f.posted(gmMoveOrder), 0);
            EXPECT_EQ(f.m().unit(30).hexX * 100 + f.m().unit(30).hexY, 905);
        }
        EXPECT_EQ(f.a.refusals, 0);
    }
}

// On the second try the engineer still goes to the near side; only the first try may order the
// bridge after such a move.
TEST(Bridges, OnTheSecondTryTheEngineerStillMovesToTheNearSide) {
    Fixture f;
    blownBridge(f, 9, 5, 8);
    f.ai().computePostures();
    floodFromUnit(f.m(), 30, f.m().unit(30).operationPoints(), false);
    ASSERT_TRUE(f.ai().orderBridgeRepair(30, 7, 5, 6, 5, true));
    EXPECT_EQ(f.posted(gmMoveOrder), 1);
    EXPECT_EQ(f.m().unit(30).hexX * 100 + f.m().unit(30).hexY, 705);
    EXPECT_EQ(f.posted(gmBridgeBuild), 0);
    EXPECT_EQ(f.a.refusals, 0);
}

// A unit sent to resupply is resupplied on the supply hex it reaches: the move's own message
// resupplies it there (resupplyUnitAt on every hex entered), so a network peer
// applies the same.
TEST(Support, AUnitSentToResupplyIsResuppliedOnThatHex) {
    Fixture f;
    const int u = 6;
    unitRecord& unit = f.m().unit(u);
    unit.setFlag(static_cast<uint16_t>(unitInSupply | unitFullSupply), false);
    unit.phasePoints = 30;
    const int x0 = unit.hexX;
    const int y0 = unit.hexY;
    // Supply lies two hexes east only (Axis ground): the unit's hex and its neighbours carry none.
    for (int x = 0; x < mapColumns; ++x) {
        for (int y = 0; y < mapRows; ++y) {
            f.m().cell(x, y).setFlag(supplyBitOf(forceAxis), x > x0 && hexDistance(x, y, x0, y0) == 2);
        }
    }
    f.refresh();
    f.ai().computePostures();
    ASSERT_TRUE(f.ai().resupplyUnit(u, false, false));
    EXPECT_EQ(hexDistance(unit.hexX, unit.hexY, x0, y0), 2);
    EXPECT_TRUE(f.m().cell(unit.hexX, unit.hexY).hasFlag(supplyBitOf(forceAxis)));
    EXPECT_TRUE(unit.hasFlag(unitInSupply));
    EXPECT_EQ(f.posted(gmMoveOrder), 1);
    EXPECT_EQ(f.a.refusals, 0);
}

TEST(Support, SupplyUnitFollowsItsScriptedTarget) {
    Fixture f;
    const int supply = f.unit(31, forceAxis, 11, 4, 3);
    f.m().unit(supply).unitClass = classSupply;
    f.m().unit(supply).attack[0] = f.m().unit(supply).attack[1] = 0;
    f.m().unit(6).aiGroup = 3;
    f.m().unit(7).aiGroup = 3;
    // Type 22 (e2 the supply unit's id, e6 the target's): the target is unit 206 at (9, 2).
    f.script(0, 22, forceAxis, {f.m().unit(supply).id, 0, 0, 0, 206, 0, 0, 0, 0, 0});
    f.refresh();
    f.ai().computePostures();
    f.ai().moveArtilleryAndSupply(3);
    int dest = 0;
    for (const RecordingPort::Record& r : f.a.port.sent) {
        moveOrder o;
        std::memcpy(&o, r.msg.payload, sizeof(o));
        if (r.msg.type == gmMoveOrder && o.moving[0] == supply) dest = o.destX * 100 + o.destY;
    }
    EXPECT_EQ(dest, 902);
    EXPECT_EQ(f.a.refusals, 0);
}

TEST(Allotments, ReplacementsGoToTheMostWorthwhileUnitWithinBounds) {
    Fixture f;
    f.m().state.infantryReplacements[forceAxis] = 1;
    // Unit 6 is two steps short, unit 7 one; a step past the table reads no attack.
    f.m().unit(6).step = 0;
    f.m().unit(6).highestStep = 2;
    f.m().unit(7).step = 2;
    f.m().unit(7).highestStep = 3;
    f.ai().allotReplacements(actionInfantryReplacement);
    ASSERT_EQ(f.posted(gmUnitAction), 1);
    EXPECT_EQ(f.m().unit(6).step, 1);
    EXPECT_EQ(f.m().state.infantryReplacements[forceAxis], 0);
    EXPECT_EQ(f.a.refusals, 0);
}

TEST(Allotments, NoSupplyActionNextToTheEnemy) {
    Fixture f;
    f.m().state.supplyActions[forceAxis] = 4;
    for (int i = 5; i <= 8; ++i) f.m().unit(i).moveClass = 4;
    f.ai().computePostures();
    f.ai().allotSupplyActions(0);
    for (const RecordingPort::Record& r : f.a.port.sent) {
        if (r.msg.type != gmUnitAction) continue;
        phaseAction a;
        std::memcpy(&a, r.msg.payload, sizeof(a));
        EXPECT_GE(f.ai().nearestEnemyOnMap(a.hexX, a.hexY), 5);
    }
}

// ---- markers --------------------------------------------------------------------------------

// Point 0 counts as none: it is never chosen, and the others still are.
TEST(Markers, GreifPointZeroIsNeverChosen) {
    for (bool second : {false, true}) {
        Fixture f;
        f.m().state.greifSlots[0] = slotAvailable;
        greifPoint& p = f.m().block.greifPoints[0];
        p.setX(3);
        p.setY(3);
        p.setValue(1);
        if (second) {
            greifPoint& q = f.m().block.greifPoints[1];
            q.setX(3);
            q.setY(4);
            q.setValue(1);
        }
        f.ai().placeGreifMarkers();
        EXPECT_EQ(f.posted(gmGreifMarker), second ? 1 : 0);
        EXPECT_FALSE(f.m().cell(3, 3).hasFlag(cellGreifMarker));
        EXPECT_EQ(f.m().cell(3, 4).hasFlag(cellGreifMarker), second);
        EXPECT_EQ(f.a.refusals, 0);
    }
}

TEST(Markers, AirMarkersSkipPlacesAnotherForceMarked) {
    Fixture f;
    f.m().state.sideToMove = sideAllied;
    f.m().state.forceToMove = forceBritish;
    f.m().state.airSlots[0] = slotAvailable;
    f.m().state.airSlots[1] = slotAvailable;
    // Two Axis places: Corlay, the better target (roads all round), already carries the U.S.
    // marker; Brevin is free.
    f.m().cell(5, 6).setOwner(sideAxis);
    for (int d = 0; d < 6; ++d) {
        const HexXY n = neighbourOf(10, 4, d);
        f.m().cell(n.x, n.y).setRoadLinks(0x3F);
        f.m().cell(n.x, n.y).setRoadClass(2);
    }
    f.m().cell(10, 4).setFlag(cellAirMarker, true);
    f.ai().computePostures();
    f.ai().placeAirMarkers();
    ASSERT_EQ(f.posted(gmAirMarker), 1);
    EXPECT_TRUE(f.m().cell(5, 6).hasFlag(cellAirMarker));
    EXPECT_EQ(f.a.refusals, 0);
}

// ---- the model's helpers ---------------------------------------------------------------------

TEST(ComputerMoves, MakeRoomMovesOneUnitOutOfAFullHex) {
    Fixture f;
    f.unit(40, forceAxis, 8, 5, 1);
    f.refresh();
    ASSERT_EQ(countUnitsAtHex(f.m(), 8, 5), 3);
    EXPECT_TRUE(makeRoomInStack(f.a.machine->dispatcher(), f.a.machine->moves(), 6, 8, 5, 1));
    EXPECT_EQ(countUnitsAtHex(f.m(), 8, 5), 2);
    EXPECT_EQ(f.m().order.units[0], 6);
    EXPECT_EQ(f.a.refusals, 0);
}

TEST(HexFields, DistanceFieldEqualsHexDistance) {
    Fixture f;
    f.ai().computePostures();
    for (int x = 0; x < mapColumns; x += 3) {
        for (int y = 0; y < mapRows; y += 2) {
            int best = farAway;
            for (int i : {1, 2, 3, 4}) best = std::min<int>(best, hexDistance(x, y, f.m().unit(i).hexX, f.m().unit(i).hexY));
            EXPECT_EQ(f.ai().nearestEnemyOnMap(x, y), best) << x << "," << y;
        }
    }
}

TEST(HexFields, NearestLabelFieldKeepsTheLowestOfTheNearest) {
    // Sources at both map edges, side by side and a few hexes apart, labelled out of order, so
    // that many cells lie at equal distances from two or more of them.
    const int placed[][3] = {{0, 0, 9}, {64, 54, 4}, {30, 27, 7}, {34, 27, 2}, {32, 23, 5}, {32, 31, 8},
                             {31, 27, 11}, {10, 40, 3}, {10, 44, 1}, {50, 5, 6}, {50, 5, 12}};
    HexSources sources;
    int16_t labels[16];
    for (const auto& p : placed) {
        labels[sources.count] = static_cast<int16_t>(p[2]);
        sources.add(p[0], p[1]);
    }
    static int16_t field[mapCells];
    buildNearestLabelField(sources, labels, field);
    int mismatches = 0;
    for (int x = 0; x < mapColumns; ++x) {
        for (int y = 0; y < mapRows; ++y) {
            int best = 0;
            int bestDistance = farAway;
            for (int label = 1; label <= 12; ++label) {
                for (const auto& p : placed) {
                    if (p[2] != label) continue;
                    const int d = hexDistance(x, y, p[0], p[1]);
                    if (d < bestDistance) {
                        bestDistance = d;
                        best = label;
                    }
                }
            }
            if (field[GameModel::cellIndex(x, y)] != best && ++mismatches <= 5) {
                ADD_FAILURE() << x << "," << y << ": " << field[GameModel::cellIndex(x, y)] << " instead of " << best;
            }
        }
    }
    EXPECT_EQ(mismatches, 0);
}

} // namespace
} // namespace tavik::test
