// New-game set-up through messages: toggles, setting cycles, the controller swap of network
// play, the time limit, and what starting a solo game does to computer sides and defences.
#include <memory>

#include <gtest/gtest.h>

#include "game/model/GameDispatcher.h"
#include "game/model/GameMsgBus.h"
#include "game/model/fixtureModel.h"
#include "game/model/setupMessages.h"
#include "game/model/stateHash.h"

using namespace tavik;

TEST(SetupMessages, SettingsCycleAndToggle) {
    auto model = std::make_unique<GameModel>();
    buildFixtureModel(*model);
    gameState& s = model->state;
    s.allied.controller = 0;
    toggleStartOption(*model, 29);
    toggleStartOption(*model, 30);
    EXPECT_EQ(s.variableWeather, 1);
    EXPECT_EQ(s.variableReinforcements, 1);
    toggleStartOption(*model, 29);
    EXPECT_EQ(s.variableWeather, 0);
    const int controllers[5] = {1, 2, 3, 0, 1};
    for (int expected : controllers) {
        cycleSideSetting(*model, 13);
        EXPECT_EQ(s.allied.controller, expected);
    }
    struct Case {
        int control;
        int16_t* field;
    };
    const Case cases[] = {{14, &s.allied.fogLevel}, {15, &s.allied.supplyBonus}, {16, &s.allied.replacementBonus},
                          {17, &s.allied.combatBonus}, {19, &s.axis.fogLevel}, {22, &s.axis.combatBonus}};
    for (const Case& c : cases) {
        *c.field = 0;
        for (int expected : {1, 2, 0, 1}) {
            cycleSideSetting(*model, c.control);
            EXPECT_EQ(*c.field, expected) << c.control;
        }
        *c.field = 9;   // from a damaged file
        cycleSideSetting(*model, c.control);
        EXPECT_EQ(*c.field, 1) << c.control;
    }
    setTimeLimit(*model, 7);
    EXPECT_EQ(s.timeLimit, 7);
    s.emailMarker = 101;
    cycleSideSetting(*model, 13);
    EXPECT_EQ(s.allied.controller, 1) << "locked in an e-mail game";
}

TEST(SetupMessages, NetworkPlayersExchangeSidesOnBothMachines) {
    std::unique_ptr<GameModel> models[2];
    std::unique_ptr<GameDispatcher> machines[2];
    for (int p = 0; p < 2; ++p) {
        models[p] = std::make_unique<GameModel>();
        buildFixtureModel(*models[p]);
        machines[p] = std::make_unique<GameDispatcher>(*models[p]);
        registerSetupHandler(*machines[p], SetupHooks{}, nullptr);
    }
    GameMsgBus bus(*machines[0], *machines[1]);
    machines[0]->postWord(gmStartCycle, 18);
    machines[0]->postWord(gmStartCycle, 20);
    machines[0]->postWord(gmTimeLimit, 5);
    machines[1]->postWord(gmTimeLimit, 9);   // refused: the guest does not change the set-up
    bus.deliverAll();
    for (auto& m : models) {
        EXPECT_EQ(m->state.allied.controller, controllerHelp2);
        EXPECT_EQ(m->state.axis.controller, controllerHelp1);
        EXPECT_EQ(m->state.axis.supplyBonus, 1);
        EXPECT_EQ(m->state.timeLimit, 5);
    }
    EXPECT_EQ(sharedStateHash(*models[0]), sharedStateHash(*models[1]));
}

TEST(SetupMessages, SoloStartMakesComputerSidesAndEasesTheirDefences) {
    auto model = std::make_unique<GameModel>();
    buildFixtureModel(*model);
    gameState& s = model->state;
    s.allied.controller = controllerHuman;
    s.axis.controller = controllerHelp1;
    s.axis.combatBonus = 0;
    s.axis.supplyBonus = 2;
    // Brevin (5, 6) is Allied: it does not face the Allied human. Corlay (10, 4) is Axis.
    mapCell& corlay = model->cell(10, 4);
    corlay.setFlag(cellAxisStrongDefended, true);
    model->cell(9, 4).setOwner(sideAllied);   // an enemy neighbour
    model->cell(11, 7).setHastyDefence(7);
    mapCell& brevin = model->cell(5, 6);
    brevin.setFlag(cellAlliedStrongDefended, true);
    model->cell(5, 5).setOwner(sideAxis);
    model->cell(3, 3).setHastyDefence(7);
    GameDispatcher d(*model);
    HelpLevels help{{9, 9}};
    int loads = 0;
    SetupHooks hooks;
    hooks.loadScenario = [&loads](GameModel&) {
        ++loads;
        return true;
    };
    registerSetupHandler(d, hooks, &help);
    d.postWord(gmStartGame, 0);
    EXPECT_EQ(loads, 1);
    EXPECT_EQ(help.level[0], 0);
    EXPECT_EQ(help.level[1], 1);
    EXPECT_EQ(s.axis.controller, controllerComputer);
    EXPECT_EQ(s.axis.combatBonus, 1);
    EXPECT_EQ(s.axis.supplyBonus, 2);
    EXPECT_EQ(s.allied.controller, controllerHuman);
    // A hex faces the computer when the side against it is computer-played.
    EXPECT_EQ(model->cell(3, 3).hastyDefence(), 3u) << "an Allied hex facing the Axis computer";
    EXPECT_EQ(model->cell(11, 7).hastyDefence(), 7u);
    EXPECT_TRUE(corlay.hasFlag(cellAxisStrongDefended)) << "an Axis city does not face the Axis computer";
    EXPECT_TRUE(brevin.hasFlag(cellAlliedWeakDefended));
    EXPECT_FALSE(brevin.hasFlag(cellAlliedStrongDefended));
    EXPECT_EQ(model->cities[2].turnsHeld, 4);
    EXPECT_EQ(model->cities[1].turnsHeld, 0) << "Ardel has no enemy neighbour";
}
