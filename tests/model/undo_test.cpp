// Move undo on two machines: random moves of up to 29 steps are taken back to the exact
// shared state; longer moves, moves after a commit and moves followed by a combat are final.
#include <array>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/xDice.h"
#include "game/model/messages/GameDispatcher.h"
#include "game/harness/GameMsgBus.h"
#include "game/harness/fixtureModel.h"
#include "game/model/rules/ruleHandlers.h"
#include "game/model/messages/stateHash.h"
#include "game/model/rules/zones.h"

using namespace tavik;

namespace {

struct UndoMachines {
    std::unique_ptr<GameModel> models[2];
    std::unique_ptr<GameDispatcher> machines[2];
    ModelRules rules[2];
    std::unique_ptr<GameMsgBus> bus;

    UndoMachines() {
        for (int p = 0; p < 2; ++p) {
            models[p] = std::make_unique<GameModel>();
            buildFixtureModel(*models[p]);
            // No fog: a move that spots a hidden unit is final, which is not what is tested here.
            models[p]->state.allied.fogLevel = 2;
            models[p]->state.axis.fogLevel = 2;
            // Points and allowances for the longest walks: every step the walks take is one the
            // rules allow.
            for (int slot : {5, 6, 7, 8}) {
                models[p]->unit(slot).phasePoints = 255;
                models[p]->unit(slot).reservePoints = 255;
                models[p]->unit(slot).allowancePhase = 100;
                models[p]->unit(slot).allowanceReserve = 100;
            }
            // Derived state as the phase start leaves it.
            rebuildZones(*models[p], false);
            machines[p] = std::make_unique<GameDispatcher>(*models[p]);
            rules[p] = registerModelRules(*machines[p]);
        }
        bus = std::make_unique<GameMsgBus>(*machines[0], *machines[1]);
    }
    uint64_t hash(int p) const { return sharedStateHash(*models[p]); }
    // Posts from the Axis machine (player 1) and delivers; both hashes must agree.
    void post(int type, const void* payload, int length) {
        machines[1]->post(type, payload, length);
        bus->deliverAll();
        ASSERT_EQ(hash(0), hash(1)) << "after message " << type;
    }
};

// A random walk of `steps` steps from the unit's hex inside the fixture's patch, around the
// other side's units.
moveOrder randomWalk(const GameModel& model, int unit, int steps, vorn::Dice& dice) {
    const unitRecord& u = model.unit(unit);
    moveOrder o{};
    o.units[0] = o.moving[0] = static_cast<int16_t>(unit);
    o.hexX = u.hexX;
    o.hexY = u.hexY;
    o.force = static_cast<int16_t>(u.force());
    o.moveClass = u.moveClass;
    int x = u.hexX;
    int y = u.hexY;
    for (int s = 0; s < steps; ++s) {
        for (int attempt = 0; attempt < 20; ++attempt) {
            const int d = dice.roll(1, 6, -1, 0);
            const HexXY n = neighbourOf(x, y, d);
            if (n.x < 1 || n.x > fixtureColumns || n.y < 1 || n.y > fixtureRows) continue;
            if (sideOnHex(model, n.x, n.y, u.side() == sideAxis ? sideAllied : sideAxis)) continue;
            o.path[s] = static_cast<uint8_t>(d + 1);
            x = n.x;
            y = n.y;
            break;
        }
        if (o.path[s] == 0) break;
        o.pathLength = static_cast<int16_t>(s + 1);
    }
    return o;
}

} // namespace

TEST(MoveUndo, RandomMovesUpTo29StepsAreTakenBackExactly) {
    vorn::Dice dice;
    dice.setSeed(2026);
    for (int round = 0; round < 60; ++round) {
        UndoMachines t;
        const int unit = round % 2 == 0 ? 5 : 6;
        const int steps = 1 + dice.roll(1, maxUndoSteps, -1, 0);
        const moveOrder o = randomWalk(*t.models[1], unit, steps, dice);
        const uint64_t before = t.hash(0);
        t.post(gmMoveOrder, &o, sizeof(o));
        ASSERT_TRUE(t.rules[0].moves->undoAvailable()) << "round " << round;
        ASSERT_TRUE(t.rules[1].moves->undoAvailable());
        t.post(gmMoveUndo, &o, sizeof(o));
        EXPECT_EQ(t.hash(0), before) << "round " << round << ", " << o.pathLength << " steps";
        EXPECT_EQ(t.hash(1), before);
        EXPECT_FALSE(t.rules[1].moves->undoAvailable());
    }
}

TEST(MoveUndo, ThirtyStepsOrMoreAreFinal) {
    vorn::Dice dice;
    dice.setSeed(7);
    for (int steps : {30, 31, 45}) {
        UndoMachines t;
        const moveOrder o = randomWalk(*t.models[1], 5, steps, dice);
        ASSERT_EQ(o.pathLength, steps);
        const uint64_t before = t.hash(0);
        t.post(gmMoveOrder, &o, sizeof(o));
        EXPECT_FALSE(t.rules[1].moves->undoAvailable());
        const uint64_t moved = t.hash(0);
        t.post(gmMoveUndo, &o, sizeof(o));
        EXPECT_EQ(t.hash(0), moved);
        EXPECT_NE(moved, before);
    }
}

TEST(MoveUndo, CommitAndLaterOrdersMakeTheMoveFinal) {
    vorn::Dice dice;
    dice.setSeed(9);
    // A second move: only it can be taken back.
    {
        UndoMachines t;
        const moveOrder first = randomWalk(*t.models[1], 5, 3, dice);
        t.post(gmMoveOrder, &first, sizeof(first));
        const uint64_t afterFirst = t.hash(0);
        const moveOrder second = randomWalk(*t.models[1], 6, 2, dice);
        t.post(gmMoveOrder, &second, sizeof(second));
        t.post(gmMoveUndo, &second, sizeof(second));
        EXPECT_EQ(t.hash(0), afterFirst);
        t.post(gmMoveUndo, &first, sizeof(first));
        EXPECT_EQ(t.hash(0), afterFirst) << "a second undo does nothing";
    }
    // Message 11.
    {
        UndoMachines t;
        const moveOrder o = randomWalk(*t.models[1], 5, 4, dice);
        t.post(gmMoveOrder, &o, sizeof(o));
        const uint64_t moved = t.hash(0);
        const int16_t flag = 1;
        t.post(gmMoveCommit, &flag, 2);
        t.post(gmMoveUndo, &o, sizeof(o));
        EXPECT_EQ(t.hash(0), moved);
    }
    // An assault opened after the move commits it on both machines, even unasked.
    {
        UndoMachines t;
        // A U.S. unit beside the Axis unit 6 on (9, 2), for the assault.
        for (auto& model : t.models) placeFixtureUnit(*model, 20, forceUS, 9, 1);
        const moveOrder o = randomWalk(*t.models[1], 5, 2, dice);
        t.post(gmMoveOrder, &o, sizeof(o));
        const std::array<int32_t, 2> target{9, 1};
        t.post(gmAssaultOpen, target.data(), 8);
        t.post(gmAssaultClose, target.data(), 8);
        const uint64_t committed = t.hash(0);
        t.post(gmMoveUndo, &o, sizeof(o));
        EXPECT_EQ(t.hash(0), committed);
        EXPECT_FALSE(t.rules[0].moves->undoAvailable());
    }
}

// The snapshot keeps where each machine's own view stood: the undo puts the view back only on
// the machine that views the force to move, and the view is no shared state (the machines
// agree after every message whatever their views).
TEST(MoveUndo, TheMoversViewGoesBackWhereItStoodAndTheWatchersStays) {
    vorn::Dice dice;
    dice.setSeed(11);
    UndoMachines t;
    t.models[0]->state.viewingForce = forceUS;  // the watching machine
    HexXY view[2] = {{3, 4}, {20, 9}};
    std::vector<HexXY> restored[2];
    for (int p = 0; p < 2; ++p) {
        t.rules[p].moves->viewOrigin = [&view, p] { return view[p]; };
        t.rules[p].moves->restoreViewOrigin = [&restored, p](int col, int row) {
            restored[p].push_back(HexXY{static_cast<int16_t>(col), static_cast<int16_t>(row)});
        };
    }
    const moveOrder o = randomWalk(*t.models[1], 5, 4, dice);
    t.post(gmMoveOrder, &o, sizeof(o));
    EXPECT_EQ(t.rules[1].moves->undoRecord().viewOrigin, (HexXY{20, 9}));
    EXPECT_EQ(t.rules[0].moves->undoRecord().viewOrigin, (HexXY{3, 4}));
    // The views move on (the move's scroll, the player's own scrolling) before the undo.
    view[0] = HexXY{1, 1};
    view[1] = HexXY{33, 40};
    t.post(gmMoveUndo, &o, sizeof(o));
    EXPECT_EQ(restored[1], (std::vector<HexXY>{{20, 9}}));
    EXPECT_TRUE(restored[0].empty()) << "the watching machine keeps its view";

    // A single unit's action (a replacement) keeps the view as well.
    view[1] = HexXY{12, 15};
    t.rules[1].moves->recordSingleUnitMove(6);
    EXPECT_EQ(t.rules[1].moves->undoRecord().viewOrigin, (HexXY{12, 15}));
}
