// "Computer plays British" as a player sets it: the start screen's lamp, then a hot-seat game
// in which people pass the Axis and U.S. turns and the computer plays every British turn.
#include "tests/screens/gameDataFixture.h"

#include "game/model/messages/GameDispatcher.h"
#include "game/model/records/GameModel.h"
#include "game/model/files/scenarioFiles.h"
#include "game/model/session/gameSession.h"
#include "game/screens/play/mapScreen.h"
#include "game/screens/common/optionsFile.h"
#include "game/screens/play/startScreen.h"

#include <cstring>
#include <map>

namespace screentest {
namespace {

using vorn::platform::MessageKind;
using vorn::platform::WindowMessage;

class BritishComputer : public GameDataTest {
protected:
    void clickAt(uint64_t atMs, int32_t x, int32_t y) {
        platform.nullEvents().pushAt(atMs, WindowMessage::mouse(MessageKind::MouseMove, x, y, 0));
        platform.nullEvents().pushAt(atMs + 50, WindowMessage::mouse(MessageKind::LeftButtonDown, x, y, 1));
        platform.nullEvents().pushAt(atMs + 100, WindowMessage::mouse(MessageKind::LeftButtonUp, x, y, 0));
    }
};

TEST_F(BritishComputer, TheStartScreenLampHandsEveryBritishTurnToTheComputer) {
    makeData();
    tavik::mapScreenState() = tavik::MapScreenState{};
    uint64_t t = clock.nowMs64() + 30000; // the loading screen takes 22.5 s without input
    clickAt(t, tavik::startListX + 20, tavik::startListY + 5); // row 0: Race for Bastogne
    clickAt(t += 1000, 383 + 10, 316 + 10);                    // the "CPU British" lamp
    clickAt(t += 1000, 384 + 55, 440 + 11);                    // Start
    t += 1500;
    // Every later click is the turn screen's or End Turn's: people pass the Axis and U.S.
    // turns of the 14; the British force moves from turn 9.
    for (int k = 0; k < 2 * 2 * 14 + 4; ++k) clickAt(t += 600, 140 + 32, 2 + 9);
    EXPECT_EQ(runFor(t + 2000), 0);

    const std::string text = log();
    const tavik::GameModel& m = tavik::gameModel();
    EXPECT_EQ(tavik::screens::optionsInUse().computerBritish, 1);
    EXPECT_EQ(tavik::screens::optionsRecord().computerBritish, 1) << "the lamp is saved";
    EXPECT_EQ(m.options.computerBritish, 1) << "the option reached the game";
    EXPECT_EQ(m.state.allied.controller, tavik::controllerHuman);
    EXPECT_EQ(m.state.axis.controller, tavik::controllerHuman);
    EXPECT_GT(m.state.turn, m.state.lastTurn) << text;
    EXPECT_EQ(m.state.endOfGameShown, 1);
    // Turns 9-14: the computer played each British turn, and no turn screen asked a person to.
    EXPECT_EQ(countLines(text, "turn sequence: doAI"), 6) << text;
    EXPECT_EQ(countLines(text, "turn screen: British"), 0) << text;
    EXPECT_GE(countLines(text, "turn screen: U.S."), 14) << text;
    EXPECT_TRUE(platform.nullMessageBoxes().shown().empty());
}

// Forces never share a hex: every scenario's set-up loads with each hex held by one force.
TEST_F(BritishComputer, NoScenarioSetsUpTwoForcesOnOneHex) {
    makeData();
    boot();
    for (const char* name : {"bastogne", "north", "campaign"}) {
        SCOPED_TRACE(name);
        tavik::GameModel& m = tavik::gameModel();
        m.clear();
        std::memcpy(m.state.scenarioName, name, std::strlen(name));
        ASSERT_EQ(tavik::loadScenario(tavik::gameDispatcher(), tavik::gameFileStore(), tavik::ScenarioLoadOptions{}),
                  tavik::scenarioLoaded);
        std::map<int, unsigned> forceOn;
        int placed = 0;
        for (int i = 1; i < tavik::unitCount; ++i) {
            const tavik::unitRecord& u = m.unit(i);
            if (!tavik::onMapUnit(u)) continue;
            ++placed;
            const int hex = tavik::GameModel::cellIndex(u.hexX, u.hexY);
            const auto [at, fresh] = forceOn.emplace(hex, u.force());
            EXPECT_TRUE(fresh || at->second == u.force()) << "unit " << i << " on (" << int{u.hexX} << ", " << int{u.hexY} << ")";
        }
        EXPECT_GT(placed, 0);
    }
}

} // namespace
} // namespace screentest
