// New-game set-up through messages: toggles, setting cycles, the controller swap of network
// play, the time limit, what starting a solo game does to computer sides and defences, and
// the order in which a network game's set-up messages are taken.
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/model/messages/GameDispatcher.h"
#include "game/harness/GameMsgBus.h"
#include "game/harness/fixtureModel.h"
#include "game/model/session/gameSession.h"
#include "game/model/rules/setupMessages.h"
#include "game/model/messages/stateHash.h"
#include "msgTestSupport.h"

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

namespace {

// Two machines as the program composes them (a GameSession each) joined on the bus, with the
// set-up handler, a network-name handler standing in for the screen's, and restart hooks.
struct SetupPair {
    std::unique_ptr<GameModel> models[2];
    std::unique_ptr<GameSession> sessions[2];
    std::unique_ptr<GameMsgBus> bus;
    std::vector<int> applied[2];   // types this machine applied, as its observers heard them
    int starts[2] = {0, 0};        // games started (after the scenario load)
    int names[2] = {0, 0};         // game names (29) and cancels (30) handled
    int restarts[2] = {0, 0};
    int boxes[2] = {0, 0};
    bool loadWorks = true;

    SetupPair() {
        for (int p = 0; p < 2; ++p) {
            models[p] = std::make_unique<GameModel>();
            buildFixtureModel(*models[p]);
            sessions[p] = std::make_unique<GameSession>(*models[p]);
            GameDispatcher& d = sessions[p]->dispatcher();
            SetupHooks hooks;
            hooks.selectScenario = [](GameModel& m, const char* name) {
                const int stem = static_cast<int>(std::strcspn(name, "."));
                std::snprintf(m.state.scenarioName, sizeof m.state.scenarioName, "%.*s", stem < 8 ? stem : 8, name);
            };
            hooks.loadScenario = [this](GameModel&) { return loadWorks; };
            hooks.afterStart = [this, p](GameModel&) { ++starts[p]; };
            registerSetupHandler(d, hooks, nullptr);
            d.setHandler(GameHandler::netFileName, [this, p](GameDispatcher& self, const gameMsg& msg, int) {
                ++names[p];
                if (msg.type == gmNetFileName) {
                    std::snprintf(self.model().state.gameFileName, sizeof self.model().state.gameFileName, "%.13s",
                                  reinterpret_cast<const char*>(msg.payload));
                }
            });
            d.hooks().networkFileExists = [](const char*) { return true; };
            d.hooks().restartNetworkGame = [this, p](const char*) { ++restarts[p]; };
            d.hooks().messageBox = [this, p](const char*, const char*, const char*, const char*) { ++boxes[p]; };
            d.addObserver([this, p](const gameMsg& msg, int, bool) { applied[p].push_back(msg.type); });
        }
        bus = std::make_unique<GameMsgBus>(sessions[0]->dispatcher(), sessions[1]->dispatcher());
    }

    GameDispatcher& machine(int p) { return sessions[p]->dispatcher(); }
    void post(int p, const test::Msg& m) {
        machine(p).post(m.msg.type, m.msg.payload, m.length);
        bus->deliverAll();
    }
};

using test::text;
using test::words;

const test::Msg kToggle = words(gmStartToggle, 0, {29});
const test::Msg kCycle = words(gmStartCycle, 0, {13});
const test::Msg kPick = text(gmScenarioPick, 0, "winter.scn", scenarioNameFieldSize);
const test::Msg kLimit = words(gmTimeLimit, 0, {5});
const test::Msg kStart = words(gmStartGame, 0, {0});
const test::Msg kName = text(gmNetFileName, 0, "Ardtest", netGameNameFieldSize);
const test::Msg kCancel = words(gmNetFileCancel, 0, {0});
const test::Msg kRestart = text(gmNetRestart, 0, "Ardtest", netGameNameFieldSize);
const test::Msg kOwnStartScreen[2] = {words(gmPeerArrived, 0, {0}), words(gmPeerArrived, 1, {1})};

// The legitimate steps that bring both machines to where a case begins.
enum class Stage { settingUp, started, named, cancelled, startFailed, restarted, reopened, guestReopened };

void reach(SetupPair& pair, Stage stage) {
    if (stage == Stage::settingUp) return;
    if (stage == Stage::restarted) {
        pair.post(0, kRestart);   // the guest says yes, the host goes
        return;
    }
    pair.post(0, kPick);
    if (stage == Stage::startFailed) pair.loadWorks = false;
    pair.post(0, kStart);
    pair.loadWorks = true;
    if (stage == Stage::started || stage == Stage::startFailed) return;
    if (stage == Stage::cancelled) {
        pair.post(0, kCancel);
        return;
    }
    pair.post(0, kName);
    // The start screens open again (each machine posts its own 27), or only the guest's.
    if (stage == Stage::reopened) pair.post(0, kOwnStartScreen[0]);
    if (stage == Stage::reopened || stage == Stage::guestReopened) pair.post(1, kOwnStartScreen[1]);
}

} // namespace

// In network play the set-up goes one way: changes and one start while the game is set up,
// the host's name (or its cancel) once after the start, then nothing until the start screens
// open again. A message out of its phase is refused on both machines: logged, nothing
// changed, nothing told, no box. The host's messages are what a peer could send; the host
// refuses its own stray post as well.
TEST(SetupMessages, NetworkSetUpMessagesAreTakenOnlyInTheirPhaseAndOnce) {
    const test::Msg* const kAll[] = {&kToggle, &kCycle, &kPick, &kLimit, &kStart, &kName, &kCancel};
    struct Case {
        const char* name;
        Stage stage;
        bool setUpTaken[2];   // 1, 2, 4, 34 and 8 on the host and on the guest
        bool nameTaken[2];    // 29 and 30
    };
    const Case cases[] = {
        {"while the game is set up", Stage::settingUp, {true, true}, {false, false}},
        {"after the start, before the name", Stage::started, {false, false}, {true, true}},
        {"after the name", Stage::named, {false, false}, {false, false}},
        {"after the name was cancelled", Stage::cancelled, {true, true}, {false, false}},
        {"after a start whose load failed", Stage::startFailed, {true, true}, {false, false}},
        {"after a network restart", Stage::restarted, {false, false}, {false, false}},
        {"when both start screens opened again", Stage::reopened, {true, true}, {false, false}},
        {"when only the guest's start screen opened again", Stage::guestReopened, {false, true}, {false, false}},
    };
    for (const Case& c : cases) {
        for (const test::Msg* m : kAll) {
            SCOPED_TRACE(std::string(c.name) + ", type " + std::to_string(m->msg.type));
            SetupPair pair;
            reach(pair, c.stage);
            // A machine still in its game when the other's start screen opened refuses that
            // start screen's arrival (27) and nothing else on the way.
            uint32_t refusedBefore[2];
            for (int p = 0; p < 2; ++p) {
                refusedBefore[p] = pair.machine(p).refusedCount();
                const bool stillPlaying = (c.stage == Stage::reopened && p == 1) || (c.stage == Stage::guestReopened && p == 0);
                ASSERT_EQ(refusedBefore[p], stillPlaying ? 1u : 0u) << pair.machine(p).lastRefusal();
            }
            const bool isName = m->msg.type == gmNetFileName || m->msg.type == gmNetFileCancel;
            uint64_t hashBefore[2];
            size_t appliedBefore[2];
            int startsBefore[2], namesBefore[2];
            for (int p = 0; p < 2; ++p) {
                hashBefore[p] = sharedStateHash(*pair.models[p]);
                appliedBefore[p] = pair.applied[p].size();
                startsBefore[p] = pair.starts[p];
                namesBefore[p] = pair.names[p];
            }
            pair.post(0, *m);
            for (int p = 0; p < 2; ++p) {
                const bool taken = isName ? c.nameTaken[p] : c.setUpTaken[p];
                SCOPED_TRACE(p == 0 ? "host" : "guest");
                EXPECT_EQ(pair.machine(p).refusedCount(), refusedBefore[p] + (taken ? 0u : 1u)) << pair.machine(p).lastRefusal();
                EXPECT_EQ(pair.applied[p].size(), appliedBefore[p] + (taken ? 1 : 0));
                if (taken) continue;
                EXPECT_EQ(sharedStateHash(*pair.models[p]), hashBefore[p]);
                EXPECT_EQ(pair.starts[p], startsBefore[p]);
                EXPECT_EQ(pair.names[p], namesBefore[p]);
                EXPECT_EQ(pair.boxes[p], 0);
            }
        }
    }
}

// The whole legitimate round on both machines: set up, start, name; the game named on both;
// after the start screens open again a second game is set up and started the same way.
TEST(SetupMessages, TheNetworkStartGoesThroughOnBothMachinesAgainAndAgain) {
    SetupPair pair;
    const int16_t weatherBefore = pair.models[0]->state.variableWeather;
    for (int round = 1; round <= 2; ++round) {
        for (const test::Msg* m : {&kToggle, &kCycle, &kPick, &kLimit, &kStart, &kName}) pair.post(0, *m);
        if (round == 1) {
            pair.post(0, kOwnStartScreen[0]);
            pair.post(1, kOwnStartScreen[1]);
        }
    }
    for (int p = 0; p < 2; ++p) {
        // The guest was still in the first game when the host's start screen opened: it
        // refused that arrival, and nothing else.
        EXPECT_EQ(pair.machine(p).refusedCount(), p == 1 ? 1u : 0u) << pair.machine(p).lastRefusal();
        EXPECT_EQ(pair.starts[p], 2);
        EXPECT_EQ(pair.names[p], 2);
        EXPECT_STREQ(pair.models[p]->state.gameFileName, "Ardtest");
        EXPECT_STREQ(pair.models[p]->state.scenarioName, "winter");
        EXPECT_EQ(pair.models[p]->state.timeLimit, 5);
        EXPECT_EQ(pair.models[p]->state.variableWeather, weatherBefore) << "toggled twice";
    }
    EXPECT_EQ(sharedStateHash(*pair.models[0]), sharedStateHash(*pair.models[1]));
}
