// The seeded random player drives two machines through messages only: after every action
// both shared states hash alike, and nothing it sends is refused.
#include <cstring>
#include <memory>

#include <gtest/gtest.h>

#include "game/model/messages/GameDispatcher.h"
#include "game/harness/GameMsgBus.h"
#include "game/harness/fixtureModel.h"
#include "game/harness/randomPlayer.h"
#include "game/model/rules/ruleHandlers.h"
#include "game/model/messages/stateHash.h"
#include "game/model/rules/zones.h"

using namespace tavik;

namespace {

// The fixture with two Axis engineers and a gun at the river crossing of row 5, so that every
// kind of action has a chance.
void richerFixture(GameModel& m) {
    buildFixtureModel(m);
    placeFixtureUnit(m, 10, forceAxis, 7, 5);
    m.unit(10).unitClass = classEngineer;
    placeFixtureUnit(m, 13, forceAxis, 7, 5);
    m.unit(13).unitClass = classEngineer;
    placeFixtureUnit(m, 11, forceAxis, 9, 4);
    m.unit(11).unitClass = classArtillery;
    m.unit(11).artilleryRange = 3;
    placeFixtureUnit(m, 12, forceAxis, 6, 4);
    m.state.supportLimit[forceAxis] = 2;
    m.state.combatAircraft[forceAxis] = 1;
    m.state.airSlots[0] = m.state.airSlots[1] = slotAvailable;
    m.unit(6).highestStep = 2;
    m.unit(7).moveClass = 4;
    rebuildZones(m, false);
}

} // namespace

TEST(RandomPlayer, TwoMachinesStayEqualThroughRandomGames) {
    int actions[9] = {};
    for (uint32_t game = 0; game < 200; ++game) {
        std::unique_ptr<GameModel> models[2];
        std::unique_ptr<GameDispatcher> machines[2];
        ModelRules rules[2];
        vorn::Dice dice[2];
        int refusals = 0;
        for (int p = 0; p < 2; ++p) {
            models[p] = std::make_unique<GameModel>();
            richerFixture(*models[p]);
            dice[p].setSeed(1000 + game * 2 + static_cast<uint32_t>(p));
            models[p]->dice = &dice[p];
            machines[p] = std::make_unique<GameDispatcher>(*models[p]);
            machines[p]->hooks().log = [&refusals](int, const char* text) {
                if (std::strstr(text, "refused") != nullptr) ++refusals;
            };
            rules[p] = registerModelRules(*machines[p]);
        }
        GameMsgBus bus(*machines[0], *machines[1]);
        RandomPlayer player(*machines[1], *rules[1].moves, game);
        for (int step = 0; step < 30; ++step) {
            const RandomPlayer::Action a = player.act();
            ++actions[a];
            bus.deliverAll();
            ASSERT_EQ(sharedStateHash(*models[0]), sharedStateHash(*models[1])) << "game " << game << " action " << step;
        }
        EXPECT_EQ(refusals, 0) << "game " << game;
        EXPECT_EQ(machines[0]->refusedCount() + machines[1]->refusedCount(), 0u) << "game " << game << ": " << machines[0]->lastRefusal();
    }
    // Every kind of action happened somewhere.
    for (int a = RandomPlayer::move; a <= RandomPlayer::marker; ++a) EXPECT_GT(actions[a], 0) << "action " << a;
}
