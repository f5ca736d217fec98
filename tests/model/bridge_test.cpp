// Blowing and building bridges: roll thresholds, who may try, the release turn, enemy
// neighbours, both sides of the hexside kept alike, and the checks of received orders.
#include <functional>
#include <memory>

#include <gtest/gtest.h>

#include "game/model/messages/GameDispatcher.h"
#include "game/harness/GameMsgBus.h"
#include "game/model/rules/bridges.h"
#include "game/model/messages/stateHash.h"
#include "combat_fixture.h"

using namespace tavik;
using namespace tavik::test;

namespace {

// The tests share one hexside, between the stack on (4, 4) and its north neighbour. A hexside is
// stored in both cells, as dirN in the stack's cell and as dirS in the other, so the checks below
// look at both ends.
constexpr int sx = 4;
constexpr int sy = 4;
const HexXY north = neighbourOf(sx, sy, dirN);

// An Axis stack on (4, 4) with a road north across a river of feature f; turn 3, released at 1.
std::unique_ptr<GameModel> riverCrossing(unsigned f, int unitClass = classEngineer) {
    auto model = emptyBattlefield();
    model->state.turn = 3;
    // Turn 3 lies past release turn 1, so the Axis may blow. Being equal is not enough:
    // ReleaseTurnAndEnemyNeighbours sets the turn to 1 and is then refused.
    model->state.releaseTurn[forceAxis] = 1;
    putHexside(*model, sx, sy, dirN, f);
    // The river needs a road over it, because the tests follow a bridge by its road links: they
    // must vanish from both cells when it is blown and return to both when it is rebuilt.
    putRoad(*model, sx, sy, dirN);
    putUnit(*model, 20, forceAxis, sx, sy, 4, 4, 1, unitClass);
    return model;
}

bridgeOrder orderOf(int unit, int roll) {
    // Zeroed first, because unit 0 marks an empty slot. Slots 1 and 2 stay out of the order until
    // a test fills them in.
    bridgeOrder o{};
    o.stackX = sx;
    o.stackY = sy;
    o.targetX = north.x;
    o.targetY = north.y;
    o.units[0] = static_cast<int16_t>(unit);
    o.rolls[0] = static_cast<int16_t>(roll);
    return o;
}

void expectHexsideAlike(const GameModel& m, unsigned feature) {
    EXPECT_EQ(m.cell(sx, sy).hexsideFeature(dirN), feature);
    EXPECT_EQ(m.cell(north.x, north.y).hexsideFeature(dirS), feature);
}

} // namespace

// Pins the highest roll that still succeeds: 66 for engineers, 50 for infantry. Assault engineers
// fail at 51, so they do not share the engineers' threshold. Artillery, rocket and supply units
// may not try at all, even with a roll of 1.
TEST(BridgeBlow, RollThresholdsByClass) {
    struct Case {
        int unitClass, roll, result;
    };
    const Case cases[] = {
        {classEngineer, 1, bridgeDestroyed},   {classEngineer, 66, bridgeDestroyed}, {classEngineer, 67, bridgeFailed},
        {classInfantry, 50, bridgeDestroyed},  {classInfantry, 51, bridgeFailed},    {classArmour, 50, bridgeDestroyed},
        {classAssaultEngineer, 51, bridgeFailed}, {classArtillery, 1, bridgeNothingTried}, {classRocket, 1, bridgeNothingTried},
        {classSupply, 1, bridgeNothingTried},
    };
    for (const Case& c : cases) {
        auto model = riverCrossing(hexsideRiver, c.unitClass);
        const bridgeOrder o = orderOf(20, c.roll);
        // The order check accepts the artillery, rocket and supply cases too. The unit's class is
        // judged later by applyBlowBridge, which answers bridgeNothingTried for them.
        ASSERT_EQ(checkBridgeOrder(*model, o, true), nullptr);
        EXPECT_EQ(applyBlowBridge(*model, o, RuleHooks{}), c.result) << c.unitClass << " roll " << c.roll;
        expectHexsideAlike(*model, c.result == bridgeDestroyed ? hexsideRiverBlown : hexsideRiver);
        // An attempt uses up the unit whether it succeeds or fails. A unit that was not allowed to
        // try stays ready.
        EXPECT_EQ(model->unit(20).hasFlag(unitReady), c.result == bridgeNothingTried);
    }
}

TEST(BridgeBlow, BothSidesChangeTogether) {
    struct Case {
        unsigned before, after;
    };
    // A crossing and a plain river both end as hexsideRiverBlown, so the blown state does not
    // remember which one it was. That is why RebuildLeavesThePenaltyMarker expects a blown
    // crossing to come back as hexsideRiver.
    const Case cases[] = {{hexsideCrossing, hexsideRiverBlown}, {hexsideRiver, hexsideRiverBlown},
                          {hexsideMajorRiver, hexsideMajorRiverBlown}};
    for (const Case& c : cases) {
        auto model = riverCrossing(c.before);
        EXPECT_EQ(applyBlowBridge(*model, orderOf(20, 10), RuleHooks{}), bridgeDestroyed);
        expectHexsideAlike(*model, c.after);
        EXPECT_FALSE(model->cell(sx, sy).hasRoadToward(dirN));
        EXPECT_FALSE(model->cell(north.x, north.y).hasRoadToward(dirS));
        EXPECT_TRUE(model->cell(sx, sy).hasFlag(cellBlownBridgeEnd));
        EXPECT_TRUE(model->cell(north.x, north.y).hasFlag(cellBlownBridgeEnd));
    }
}

// Slots are tried from the highest index down, each against its own class threshold. The roll of
// 60 works for the engineer in slot 1 but would fail for infantry, whose limit is 50.
TEST(BridgeBlow, SecondUnitTriesAfterAFailureAndStopsAtSuccess) {
    auto model = riverCrossing(hexsideRiver, classInfantry);
    putUnit(*model, 21, forceAxis, sx, sy, 4, 4, 1, classEngineer);
    putUnit(*model, 22, forceAxis, sx, sy, 4, 4, 1, classInfantry);
    bridgeOrder o = orderOf(20, 10);
    o.units[1] = 21;
    o.rolls[1] = 60;
    o.units[2] = 22;
    o.rolls[2] = 90;
    // Slot 2 fails (90), slot 1 the engineer succeeds (60), slot 0 never tries.
    EXPECT_EQ(applyBlowBridge(*model, o, RuleHooks{}), bridgeDestroyed);
    EXPECT_FALSE(model->unit(22).hasFlag(unitReady));
    EXPECT_FALSE(model->unit(21).hasFlag(unitReady));
    // Slot 0 holds a roll of 10, which would have succeeded, so its ready flag is what proves that
    // the attempts stopped after the engineer.
    EXPECT_TRUE(model->unit(20).hasFlag(unitReady));
}

TEST(BridgeBlow, ReleaseTurnAndEnemyNeighbours) {
    auto model = riverCrossing(hexsideRiver);
    int16_t units[3] = {20, 0, 0};
    // The last argument asks for the possible targets to be highlighted on the map as well as
    // found.
    EXPECT_EQ(canBlowFrom(*model, sx, sy, units, true), 1);
    EXPECT_TRUE(model->cell(north.x, north.y).hasFlag(cellHighlighted));
    model->state.turn = 1;
    EXPECT_EQ(canBlowFrom(*model, sx, sy, units, true), 0);
    // A call that finds no target must also clear the highlight left by the earlier one, or the
    // map would still offer a bridge that cannot be blown.
    EXPECT_FALSE(model->cell(north.x, north.y).hasFlag(cellHighlighted));
    EXPECT_STREQ(checkBridgeOrder(*model, orderOf(20, 10), true), "before the release turn");
    EXPECT_EQ(checkBridgeOrder(*model, orderOf(20, 10), false), nullptr) << "building is not bound to it";

    // Back past the release turn, so that the enemy unit placed next is the one remaining reason
    // for a refusal.
    model->state.turn = 3;
    const HexXY beside = neighbourOf(sx, sy, dirSW);
    putUnit(*model, 10, forceUS, beside.x, beside.y, 2, 2);
    EXPECT_EQ(canBlowFrom(*model, sx, sy, units, false), 0);
    // Applying repeats the neighbour test itself and does not rely on canBlowFrom having been
    // asked. The roll of 10 would otherwise destroy the bridge.
    EXPECT_EQ(applyBlowBridge(*model, orderOf(20, 10), RuleHooks{}), bridgeNothingTried);
    expectHexsideAlike(*model, hexsideRiver);
    EXPECT_TRUE(model->unit(20).hasFlag(unitReady));
}

TEST(BridgeBuild, RebuildLeavesThePenaltyMarker) {
    struct Case {
        unsigned river, restored;
        uint32_t marker;
    };
    // The penalty marker depends on the size of the river: phase 2 for a plain river, phase 1 for
    // a major one. The crossing is restored as a plain river and gets that river's marker.
    const Case cases[] = {{hexsideRiver, hexsideRiver, cellPenaltyPhase2}, {hexsideMajorRiver, hexsideMajorRiver, cellPenaltyPhase1},
                          {hexsideCrossing, hexsideRiver, cellPenaltyPhase2}};
    for (const Case& c : cases) {
        auto model = riverCrossing(c.river);
        ASSERT_EQ(applyBlowBridge(*model, orderOf(20, 1), RuleHooks{}), bridgeDestroyed);
        // Blowing the bridge has just used up the engineer. Without this reset the build would
        // find no ready engineer.
        model->unit(20).setFlag(unitReady, true);
        int16_t units[3] = {20, 0, 0};
        EXPECT_EQ(canBuildFrom(*model, sx, sy, units, true), 1);
        EXPECT_TRUE(model->cell(north.x, north.y).hasFlag(cellHighlighted));
        // The roll is 0 here, which the received-order check refuses for blowing. Building
        // succeeds without a roll.
        EXPECT_EQ(applyBuildBridge(*model, orderOf(20, 0), RuleHooks{}), bridgeBuilt);
        expectHexsideAlike(*model, c.restored);
        EXPECT_TRUE(model->cell(sx, sy).hasRoadToward(dirN));
        EXPECT_TRUE(model->cell(north.x, north.y).hasRoadToward(dirS));
        EXPECT_FALSE(model->cell(sx, sy).hasFlag(cellBlownBridgeEnd));
        EXPECT_FALSE(model->cell(north.x, north.y).hasFlag(cellBlownBridgeEnd));
        EXPECT_TRUE(model->cell(sx, sy).hasFlag(c.marker));
        EXPECT_TRUE(model->cell(north.x, north.y).hasFlag(c.marker));
        EXPECT_FALSE(model->unit(20).hasFlag(unitReady));
    }
}

// The hex (4, 4) is an end of two blown bridges, north and south-east, and its cellBlownBridgeEnd
// flag serves both. Rebuilding one bridge may clear that flag only if no other hexside of the cell
// is still blown.
TEST(BridgeBuild, AnotherBlownBridgeKeepsItsMarks) {
    auto model = riverCrossing(hexsideRiver);
    putHexside(*model, sx, sy, dirSE, hexsideMajorRiver);
    putRoad(*model, sx, sy, dirSE);
    bridgeOrder se = orderOf(20, 1);
    const HexXY southEast = neighbourOf(sx, sy, dirSE);
    se.targetX = southEast.x;
    se.targetY = southEast.y;
    ASSERT_EQ(applyBlowBridge(*model, orderOf(20, 1), RuleHooks{}), bridgeDestroyed);
    // The same engineer blows both bridges and then rebuilds one, so it has to be made ready again
    // before each further action.
    model->unit(20).setFlag(unitReady, true);
    ASSERT_EQ(applyBlowBridge(*model, se, RuleHooks{}), bridgeDestroyed);
    model->unit(20).setFlag(unitReady, true);
    EXPECT_EQ(applyBuildBridge(*model, orderOf(20, 0), RuleHooks{}), bridgeBuilt);
    EXPECT_TRUE(model->cell(sx, sy).hasFlag(cellBlownBridgeEnd)) << "the south-east bridge is still down";
    EXPECT_TRUE(model->cell(southEast.x, southEast.y).hasFlag(cellBlownBridgeEnd));
    EXPECT_EQ(model->cell(sx, sy).hexsideFeature(dirSE), static_cast<unsigned>(hexsideMajorRiverBlown));
    EXPECT_EQ(model->cell(southEast.x, southEast.y).hexsideFeature(dirNW), static_cast<unsigned>(hexsideMajorRiverBlown));
}

TEST(BridgeBuild, NothingWithoutAReadyEngineerOrNextToTheEnemy) {
    // The changes are applied after the bridge has been blown, since most of them would also stop
    // the blowing. Turning unit 20 into infantry, for instance, would lower its blowing threshold
    // and leave nobody able to build.
    const std::pair<const char*, std::function<void(GameModel&)>> cases[] = {
        {"no engineer", [](GameModel& m) { m.unit(20).unitClass = classInfantry; }},
        {"engineer used", [](GameModel& m) { m.unit(20).setFlag(unitReady, false); }},
        {"enemy next to the stack", [](GameModel& m) {
             const HexXY b = neighbourOf(sx, sy, dirS);
             putUnit(m, 10, forceUS, b.x, b.y, 2, 2);
         }},
        {"stack hex not at a blown bridge", [](GameModel& m) { m.cell(sx, sy).setFlag(cellBlownBridgeEnd, false); }},
    };
    for (const auto& [name, spoil] : cases) {
        auto model = riverCrossing(hexsideRiver);
        ASSERT_EQ(applyBlowBridge(*model, orderOf(20, 1), RuleHooks{}), bridgeDestroyed);
        model->unit(20).setFlag(unitReady, true);
        spoil(*model);
        // Hashed after the case's own change, so the comparison covers just the build call. A
        // refused build must leave the shared state exactly as it was.
        const uint64_t before = sharedStateHash(*model);
        EXPECT_EQ(applyBuildBridge(*model, orderOf(20, 0), RuleHooks{}), bridgeNothingTried) << name;
        EXPECT_EQ(sharedStateHash(*model), before) << name;
    }
}

TEST(BridgeMessages, OrdersAreCheckedAndBothMachinesAgree) {
    // Each case breaks one condition, either in the order itself or in the state of both models.
    // Without its change the order is a good one: engineer 20 with a roll of 10.
    const std::pair<const char*, std::function<void(bridgeOrder&, GameModel&)>> spoiled[] = {
        {"target two hexes away", [](bridgeOrder& o, GameModel&) { o.targetY = static_cast<int16_t>(sy - 2); }},
        {"target is the stack hex", [](bridgeOrder& o, GameModel&) { o.targetY = sy; }},
        {"unit elsewhere", [](bridgeOrder&, GameModel& m) { m.unit(20).hexX = 5; }},
        {"unit of the other force", [](bridgeOrder&, GameModel& m) { m.unit(20).setForce(forceUS); }},
        {"unit off the map", [](bridgeOrder&, GameModel& m) { m.unit(20).setFlag(unitOnMap, false); }},
        {"unit twice", [](bridgeOrder& o, GameModel&) {
             o.units[1] = 20;
             o.rolls[1] = 5;
         }},
        {"roll 0", [](bridgeOrder& o, GameModel&) { o.rolls[0] = 0; }},
        {"no unit", [](bridgeOrder& o, GameModel&) { o.units[0] = 0; }},
        {"negative slot", [](bridgeOrder& o, GameModel&) { o.units[0] = -3; }},
    };
    for (const auto& [name, spoil] : spoiled) {
        std::unique_ptr<GameModel> models[2] = {riverCrossing(hexsideRiver), riverCrossing(hexsideRiver)};
        GameDispatcher host(*models[0]);
        GameDispatcher guest(*models[1]);
        registerBridgeHandlers(host, RuleHooks{});
        registerBridgeHandlers(guest, RuleHooks{});
        GameMsgBus bus(host, guest);
        bridgeOrder o = orderOf(20, 10);
        // The change runs once for each model, but on the same order both times. It must therefore
        // give the same result when repeated, which holds for the plain assignments above.
        for (auto& m : models) spoil(o, *m);
        const uint64_t before = sharedStateHash(*models[0]);
        // The guest posts because it is player 1, who plays the Axis, and unit 20 belongs to the
        // Axis.
        guest.postRecord(gmBridgeBlow, o);
        bus.deliverAll();
        EXPECT_EQ(sharedStateHash(*models[0]), before) << name;
        EXPECT_EQ(sharedStateHash(*models[1]), before) << name;
    }

    // A good order, posted with the poster's own rolls, is applied alike.
    std::unique_ptr<GameModel> models[2] = {riverCrossing(hexsideRiver), riverCrossing(hexsideRiver)};
    // Dice are given to the guest's model alone. The host has to use the roll carried in the
    // order, so the two machines cannot drift apart by rolling for themselves.
    vorn::Dice dice;
    dice.setSeed(3);
    models[1]->dice = &dice;
    GameDispatcher host(*models[0]);
    GameDispatcher guest(*models[1]);
    registerBridgeHandlers(host, RuleHooks{});
    registerBridgeHandlers(guest, RuleHooks{});
    GameMsgBus bus(host, guest);
    // orderBlowBridge gets the target as arguments, while the stack hex and the units come from
    // the selection record, which has to be filled in as if the player had picked the stack.
    models[1]->order.hexX = sx;
    models[1]->order.hexY = sy;
    models[1]->order.moving[0] = 20;
    models[1]->order.units[0] = 20;
    ASSERT_TRUE(orderBlowBridge(guest, north.x, north.y));
    bus.deliverAll();
    EXPECT_EQ(sharedStateHash(*models[0]), sharedStateHash(*models[1]));
    // Equal hashes would also result if both machines ignored the order. A lost ready flag rules
    // that out, and it holds for a success as well as a failure, so the test does not depend on
    // what seed 3 rolls.
    EXPECT_FALSE(models[0]->unit(20).hasFlag(unitReady)) << "the attempt was made";
}
