// Zones of control, capture and encirclement on small maps: the Allies own everything and
// the U.S. moves unless a case says otherwise.
#include <gtest/gtest.h>

#include "game/model/rules/fogOfWar.h"
#include "game/model/records/hexGeometry.h"
#include "game/model/rules/zones.h"
#include "movement_support.h"

using namespace tavik;
using namespace tavik::test;

namespace {

unsigned zoneAt(const GameModel& m, int x, int y) { return m.cell(x, y).zoneOfControl(); }

TEST(Zones, NextToAnEnemyCombatUnitWhateverWasThere) {
    auto model = plainMap(20, 20, 1);
    placeFixtureUnit(*model, 3, forceAxis, 6, 6);
    model->cell(6, 5).setFlag(cellHeavyCombat, true);   // would add 4
    model->cell(7, 6).setOwner(sideAxis);               // an enemy hex: would add 1
    model->cell(6, 6).setOwner(sideAxis);
    rebuildZones(*model, false);
    EXPECT_EQ(zoneAt(*model, 6, 5), zoneNextToEnemyOwnHex);
    EXPECT_EQ(zoneAt(*model, 7, 6), zoneNextToEnemyOtherHex);
    EXPECT_EQ(zoneAt(*model, 6, 6), zoneEnemyHex);
    EXPECT_EQ(zoneAt(*model, 6, 3), 0u);
}

TEST(Zones, ValueDoesNotDependOnUnitSlots) {
    // An anti-tank unit and an infantry unit both next to (6, 5); their slots swapped.
    for (int order = 0; order < 2; ++order) {
        auto model = plainMap(20, 20, 1);
        model->cell(6, 5).setOwner(sideAxis);
        placeFixtureUnit(*model, order == 0 ? 2 : 3, forceAxis, 6, 4);
        model->unit(order == 0 ? 2 : 3).unitClass = classAntiTank;
        placeFixtureUnit(*model, order == 0 ? 3 : 2, forceAxis, 6, 6);
        rebuildZones(*model, false);
        EXPECT_EQ(zoneAt(*model, 6, 5), zoneNextToEnemyOtherHex) << "order " << order;
        EXPECT_EQ(zoneAt(*model, 6, 3), 2u) << "order " << order;   // only the anti-tank unit
    }
}

TEST(Zones, TermsOfAHex) {
    struct Case {
        const char* name;
        void (*apply)(GameModel&);
        unsigned expected;
    };
    const Case cases[] = {
        {"enemy hex", [](GameModel& m) { m.cell(10, 10).setOwner(sideAxis); }, 1},
        {"enemy hex with a road", [](GameModel& m) { m.cell(10, 10).setOwner(sideAxis); m.cell(10, 10).setRoadLinks(1); }, 3},
        {"heavy combat", [](GameModel& m) { m.cell(10, 10).setFlag(cellHeavyCombat, true); }, 4},
        {"heavy combat on a road enemy hex",
         [](GameModel& m) { m.cell(10, 10).setOwner(sideAxis); m.cell(10, 10).setRoadLinks(1); m.cell(10, 10).setFlag(cellHeavyCombat, true); },
         7},
        {"light combat", [](GameModel& m) { m.cell(10, 10).setFlag(cellLightCombat, true); }, 2},
        {"strong enemy mark", [](GameModel& m) { m.cell(10, 10).setFlag(cellAxisStrongDefended, true); }, 4},
        {"weak enemy mark next door", [](GameModel& m) { m.cell(10, 9).setFlag(cellAxisWeakDefended, true); }, 2},
        {"own mark counts nothing", [](GameModel& m) { m.cell(10, 10).setFlag(cellAlliedStrongDefended, true); }, 0},
        {"fresh penalty marker", [](GameModel& m) { m.cell(10, 10).setFlag(cellPenaltyPhase1, true); }, 5},
        {"old penalty marker", [](GameModel& m) { m.cell(10, 10).setFlag(cellPenaltyPhase2, true); }, 3},
        {"penalty on top of combat",
         [](GameModel& m) { m.cell(10, 10).setFlag(cellLightCombat, true); m.cell(10, 10).setFlag(cellPenaltyPhase1, true); }, 7},
        {"artillery next door", [](GameModel& m) { placeFixtureUnit(m, 4, forceAxis, 10, 11); m.unit(4).unitClass = classArtillery; }, 1},
        {"supply unit next door", [](GameModel& m) { placeFixtureUnit(m, 4, forceAxis, 10, 11); m.unit(4).unitClass = classSupply; }, 0},
        {"hidden enemy next door", [](GameModel& m) { placeFixtureUnit(m, 4, forceAxis, 10, 11); m.unit(4).setHiddenLevel(3); }, 0},
    };
    for (const Case& c : cases) {
        auto model = plainMap(20, 20, 1);
        c.apply(*model);
        rebuildZones(*model, false);
        EXPECT_EQ(zoneAt(*model, 10, 10), c.expected) << c.name;
    }
}

TEST(Zones, HiddenEnemiesCountWithAllOrForTheComputer) {
    auto model = plainMap(20, 20, 1);
    placeFixtureUnit(*model, 4, forceAxis, 10, 11);
    model->unit(4).setHiddenLevel(3);
    rebuildZones(*model, true);
    EXPECT_EQ(zoneAt(*model, 10, 10), zoneNextToEnemyOwnHex);
    EXPECT_EQ(model->cell(10, 11).topUnit(), 4u);
    model->state.allied.controller = controllerComputer;
    rebuildZones(*model, false);
    EXPECT_EQ(zoneAt(*model, 10, 11), zoneEnemyHex);
}

TEST(Zones, DefendedZoneValueReadsTheHexThenNeighboursFromDirection5) {
    auto model = plainMap(20, 20, 1);
    model->state.sideToMove = sideAxis;
    model->state.forceToMove = forceAxis;
    EXPECT_EQ(defendedZoneValue(*model, 10, 10), 0);
    const HexXY n5 = neighbourOf(10, 10, 5);
    const HexXY n0 = neighbourOf(10, 10, 0);
    model->cell(n0.x, n0.y).setFlag(cellAlliedStrongDefended, true);
    EXPECT_EQ(defendedZoneValue(*model, 10, 10), 4);
    model->cell(n5.x, n5.y).setFlag(cellAlliedWeakDefended, true);
    EXPECT_EQ(defendedZoneValue(*model, 10, 10), 2);
    model->cell(10, 10).setFlag(cellAlliedStrongDefended, true);
    EXPECT_EQ(defendedZoneValue(*model, 10, 10), 4);
    // The Axis marks do not count while the Axis moves.
    model->cell(12, 12).setFlag(cellAxisStrongDefended, true);
    EXPECT_EQ(defendedZoneValue(*model, 12, 12), 0);
}

// The Axis holds columns 9 and up; the U.S. moves.
std::unique_ptr<GameModel> frontMap() {
    auto model = plainMap(20, 20, 1);
    for (int x = 9; x <= 20; ++x)
        for (int y = 1; y <= 20; ++y) model->cell(x, y).setOwner(sideAxis);
    return model;
}

TEST(Capture, MoveStepsContestHexesAndSpareDefendedOnes) {
    auto model = frontMap();
    placeFixtureUnit(*model, 1, forceUS, 9, 10);
    placeFixtureUnit(*model, 5, forceAxis, 12, 6);   // tops (12, 6): its neighbours are safe
    model->cell(10, 10).setFlag(cellAxisWeakDefended, true);
    rebuildHexOccupancy(*model, true);
    captureAround(*model, 9, 10, false);
    EXPECT_EQ(model->cell(9, 10).owner(), unsigned(sideContested));
    for (int d = 0; d < 6; ++d) {
        const HexXY n = neighbourOf(9, 10, d);
        const unsigned expected = n.x == 10 && n.y == 10 ? sideAxis : (n.x < 9 ? sideAllied : sideContested);
        EXPECT_EQ(model->cell(n.x, n.y).owner(), expected) << "direction " << d;
    }
    // Next to an enemy-topped hex nothing is taken.
    captureAround(*model, 11, 6, false);
    const HexXY beside = neighbourOf(11, 6, dirNE);   // (12, 5), beside the Axis unit
    EXPECT_EQ(model->cell(beside.x, beside.y).owner(), unsigned(sideAxis));
    EXPECT_EQ(model->cell(12, 6).owner(), unsigned(sideAxis));
    // At the phase start the mover takes them outright; the end of the turn settles the rest.
    captureAround(*model, 9, 14, true);
    EXPECT_EQ(model->cell(9, 14).owner(), unsigned(sideAllied));
    contestedToMover(*model);
    EXPECT_EQ(model->cell(9, 10).owner(), unsigned(sideAllied));
    EXPECT_EQ(model->cell(10, 10).owner(), unsigned(sideAxis));
}

TEST(Encirclement, TwoRoundsAtMost) {
    auto model = plainMap(20, 20, 1);
    // A flower of Axis hexes around (6, 6) with its north petal missing.
    const HexXY blob[] = {{6, 6}, {7, 6}, {7, 7}, {6, 7}, {5, 7}, {5, 6}};
    for (const HexXY& h : blob) model->cell(h.x, h.y).setOwner(sideAxis);
    markEncirclements(*model);
    // Round one takes the two petals beside the gap, round two the next two; the centre and
    // the south petal would need a third.
    for (const HexXY& h : {HexXY{5, 6}, HexXY{7, 6}, HexXY{7, 7}, HexXY{5, 7}}) {
        EXPECT_EQ(model->cell(h.x, h.y).owner(), unsigned(sideAllied)) << h.x << "," << h.y;
        EXPECT_TRUE(model->cell(h.x, h.y).hasFlag(cellEncircled));
    }
    for (const HexXY& h : {HexXY{6, 6}, HexXY{6, 7}}) {
        EXPECT_EQ(model->cell(h.x, h.y).owner(), unsigned(sideAxis)) << h.x << "," << h.y;
        EXPECT_FALSE(model->cell(h.x, h.y).hasFlag(cellEncircled));
    }
}

TEST(Encirclement, DefendedOrGuardedPocketsHold) {
    struct Case {
        const char* name;
        void (*apply)(GameModel&);
        bool taken;
    };
    const Case cases[] = {
        {"lone enemy hex", [](GameModel&) {}, true},
        {"defended", [](GameModel& m) { m.cell(6, 6).setFlag(cellAxisWeakDefended, true); }, false},
        {"enemy unit on it", [](GameModel& m) { placeFixtureUnit(m, 5, forceAxis, 6, 6); }, false},
        {"enemy unit next to it", [](GameModel& m) { placeFixtureUnit(m, 5, forceAxis, 6, 5); }, false},
        {"no owner", [](GameModel& m) { m.cell(6, 6).setOwner(sideNone); }, false},
    };
    for (const Case& c : cases) {
        auto model = plainMap(20, 20, 1);
        model->cell(6, 6).setOwner(sideAxis);
        c.apply(*model);
        rebuildHexOccupancy(*model, true);
        markEncirclements(*model);
        EXPECT_EQ(model->cell(6, 6).owner() == unsigned(sideAllied), c.taken) << c.name;
    }
}

} // namespace
