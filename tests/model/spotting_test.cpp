// Sight during moves on two machines: where a move is cut before a hidden enemy comes into
// sight, a sent move that runs past one, stacking by force, and the commit (message 11) that
// shows the moved units to the enemy as they stand now.
#include <functional>
#include <memory>

#include <gtest/gtest.h>

#include "game/model/messages/GameDispatcher.h"
#include "game/harness/GameMsgBus.h"
#include "game/harness/fixtureModel.h"
#include "game/model/rules/fogOfWar.h"
#include "game/model/rules/movement.h"
#include "game/model/rules/ruleHandlers.h"
#include "game/model/messages/stateHash.h"
#include "game/model/rules/zones.h"

using namespace tavik;

namespace {

// Player 0 plays the Allies, player 1 the Axis, who moves. Unit 5 stands alone on (8, 5);
// the road west along row 5 is clear of Allied units.
struct TwoMachines {
    std::unique_ptr<GameModel> models[2];
    std::unique_ptr<GameDispatcher> machines[2];
    ModelRules rules[2];
    std::unique_ptr<GameMsgBus> bus;

    explicit TwoMachines(const std::function<void(GameModel&, int player)>& adjust) {
        for (int p = 0; p < 2; ++p) {
            models[p] = std::make_unique<GameModel>();
            GameModel& g = *models[p];
            buildFixtureModel(g);
            for (int slot : {1, 2, 3, 4, 8}) g.unit(slot).setFlag(unitOnMap, false);
            g.unit(5).phasePoints = 200;
            g.state.viewingSide = static_cast<int16_t>(p == 0 ? sideAllied : sideAxis);
            g.state.viewingForce = static_cast<int16_t>(p == 0 ? forceUS : forceAxis);
            adjust(g, p);
            rebuildHexOccupancy(g, true);
            rebuildZones(g, false);
            machines[p] = std::make_unique<GameDispatcher>(g);
            rules[p] = registerModelRules(*machines[p]);
        }
        bus = std::make_unique<GameMsgBus>(*machines[0], *machines[1]);
    }
    GameModel& mover() { return *models[1]; }
    MoveRules& moves(int p) { return *rules[p].moves; }
    bool same() const { return sharedStateHash(*models[0]) == sharedStateHash(*models[1]); }

    // Unit 5 selected on the Axis machine with the path west to (5, 5) planned and priced.
    void selectWestPath() {
        GameModel& g = mover();
        const int16_t units[3] = {5, 0, 0};
        moves(1).selectStack(units);
        moveOrder& sel = g.order;
        const int dirs[3] = {dirNW, dirSW, dirNW};
        for (int s = 0; s < 3; ++s) sel.path[s] = static_cast<uint8_t>(dirs[s] + 1);
        const int columns[3] = {7, 6, 5};
        for (int s = 0; s < 3; ++s) g.rules.movement.distance[GameModel::cellIndex(columns[s], 5)] = static_cast<int16_t>(11 + s);
        sel.pathKey[0] = 5;
        sel.pathKey[1] = 5;
        sel.pathKey[2] = sel.moveClass;
    }
};

} // namespace

TEST(SpottingOnTheWay, OnlyAPlayerWatchingHisOwnForceIsStopped) {
    // A U.S. unit nobody has seen stands on (2, 5): it comes into sight from (6, 5), four hexes away.
    struct Case {
        const char* name;
        int phaseFog;
        int moverViewsForce;   // the Axis machine's viewing force while the move is given
        int finalX;
        bool finalOnBoth;      // the move was made final on both machines by message 11
    };
    const Case cases[] = {
        {"the Axis player's own move stops where the unit comes into sight", 0, forceAxis, 6, true},
        {"the computer's move goes the whole way", 0, forceUS, 5, false},
        // The unit is still seen on the way past (its own side's setting hides it), and sight
        // cannot be taken back.
        {"without fog in the phase the move goes the whole way", 2, forceAxis, 5, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TwoMachines m([&](GameModel& g, int p) {
            g.state.allied.fogLevel = 0;
            g.state.phaseFogLevel = static_cast<int16_t>(c.phaseFog);
            placeFixtureUnit(g, 20, forceUS, 2, 5);
            g.unit(20).setHiddenLevel(3);
            if (p == 1) g.state.viewingForce = static_cast<int16_t>(c.moverViewsForce);
        });
        m.selectWestPath();
        ASSERT_TRUE(m.moves(1).setDestination(5, 5, true, c.moverViewsForce != forceAxis));
        m.bus->deliverAll();
        EXPECT_TRUE(m.same());
        for (const auto& model : m.models) {
            EXPECT_EQ(model->unit(5).hexX, c.finalX);
            EXPECT_EQ(model->unit(5).hexY, 5);
            // On the way past, the unit came into sight on both machines.
            EXPECT_LT(model->unit(20).hiddenLevel(), 3u);
        }
        for (int p = 0; p < 2; ++p) EXPECT_EQ(m.moves(p).undoAvailable(), !c.finalOnBoth) << "player " << p;
    }
}

TEST(SpottingOnTheWay, ASentMoveRunsPastEveryUnitItSpots) {
    // Hidden units on both sides of the road come into sight one after the other; the move
    // received goes on to its end on both machines.
    TwoMachines m([](GameModel& g, int) {
        g.state.allied.fogLevel = 0;
        placeFixtureUnit(g, 20, forceUS, 2, 5);
        placeFixtureUnit(g, 21, forceUS, 6, 1);
        for (int slot : {20, 21}) g.unit(slot).setHiddenLevel(3);
    });
    moveOrder o{};
    o.units[0] = o.moving[0] = 5;
    o.hexX = 8;
    o.hexY = 5;
    o.force = forceAxis;
    o.moveClass = 1;
    const int dirs[3] = {dirNW, dirSW, dirNW};
    for (int s = 0; s < 3; ++s) o.path[s] = static_cast<uint8_t>(dirs[s] + 1);
    o.pathLength = 3;
    m.machines[1]->postRecord(gmMoveOrder, o);
    m.bus->deliverAll();
    EXPECT_TRUE(m.same());
    for (const auto& model : m.models) {
        EXPECT_EQ(model->unit(5).hexX, 5);
        EXPECT_LT(model->unit(20).hiddenLevel(), 3u);
    }
    // The player who moved made it final; the watching machine dropped its record too.
    EXPECT_FALSE(m.moves(0).undoAvailable());
    EXPECT_FALSE(m.moves(1).undoAvailable());
}

TEST(StackingByForce, ForcesOfOneSideDoNotShareAHex) {
    // A British unit walks west along row 5 from (8, 5); a unit of `other` stands on (6, 5).
    struct Case {
        const char* name;
        int other;
        int finalX;
    };
    const Case cases[] = {
        {"a U.S. unit on the way stops the British", forceUS, 7},
        {"a British unit on the way lets it pass", forceBritish, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TwoMachines m([&](GameModel& g, int) {
            g.unit(5).setFlag(unitOnMap, false);
            placeFixtureUnit(g, 20, forceBritish, 8, 5);
            g.unit(20).phasePoints = 200;
            placeFixtureUnit(g, 21, c.other, 6, 5);
            for (int x = 1; x <= fixtureColumns; ++x) g.cell(x, 5).setOwner(sideAllied);
            g.state.sideToMove = sideAllied;
            g.state.forceToMove = forceBritish;
            g.state.allied.fogLevel = g.state.axis.fogLevel = 2;
        });
        moveOrder o{};
        o.units[0] = o.moving[0] = 20;
        o.hexX = 8;
        o.hexY = 5;
        o.force = forceBritish;
        o.moveClass = 1;
        const int dirs[3] = {dirNW, dirSW, dirNW};
        for (int s = 0; s < 3; ++s) o.path[s] = static_cast<uint8_t>(dirs[s] + 1);
        o.pathLength = 3;
        m.machines[0]->postRecord(gmMoveOrder, o);
        m.bus->deliverAll();
        EXPECT_TRUE(m.same());
        EXPECT_EQ(m.models[1]->unit(20).hexX, c.finalX);
        // The selection is told it would be over the limit in the hex of another force.
        const int16_t units[3] = {20, 0, 0};
        m.moves(0).selectStack(units);
        int over = -1;
        m.moves(0).canMoveSelectionTo(6, 5, &over);
        EXPECT_EQ(over, c.other == forceBritish ? 0 : 1);
    }
}

TEST(MoveCommit, TheEnemySeesTheMovedUnitsAsTheyStandNow) {
    // The Axis unit on (8, 5), seen by the Allies at `before`, moves one hex and the move is
    // committed. The U.S. units on (5, 5) see it better when it came nearer; when it moved
    // away it keeps the level it had until the next phase.
    struct Case {
        const char* name;
        int direction;
        unsigned before, after;
    };
    const Case cases[] = {
        {"nearer: seen better at once", dirNW, 3, 1},
        {"farther: seen as before", dirNE, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TwoMachines m([&](GameModel& g, int) {
            g.state.axis.fogLevel = 0;
            g.state.allied.fogLevel = 2;
            placeFixtureUnit(g, 20, forceUS, 5, 5);
            g.unit(5).setHiddenLevel(c.before);
        });
        moveOrder o{};
        o.units[0] = o.moving[0] = 5;
        o.hexX = 8;
        o.hexY = 5;
        o.force = forceAxis;
        o.moveClass = 1;
        o.path[0] = static_cast<uint8_t>(c.direction + 1);
        o.pathLength = 1;
        m.machines[1]->postRecord(gmMoveOrder, o);
        m.bus->deliverAll();
        for (const auto& model : m.models) EXPECT_EQ(model->unit(5).hiddenLevel(), c.before) << "not before the commit";
        ASSERT_TRUE(m.moves(1).sendMoveCommit(0));
        m.bus->deliverAll();
        EXPECT_TRUE(m.same());
        for (int p = 0; p < 2; ++p) {
            const GameModel& g = *m.models[p];
            EXPECT_EQ(g.unit(5).hiddenLevel(), c.after) << "player " << p;
            EXPECT_FALSE(m.moves(p).undoAvailable());
        }
        // The Allied machine's hex shows the unit once it is no longer fully hidden.
        const GameModel& watcher = *m.models[0];
        const unitRecord& u = watcher.unit(5);
        EXPECT_EQ(displayTopUnit(watcher, u.hexX, u.hexY, sideAllied, 0), c.after < 3 ? 5 : 0);
    }
}
