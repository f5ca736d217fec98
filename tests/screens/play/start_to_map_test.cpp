// The whole road from the program's start to a new game, headless through the real shell:
// the loading screen's pictures, the start screen with the data set's scenarios, a set-up
// made with the mouse, and Start opening the map screen for a new game.
#include "tests/screens/gameDataFixture.h"

#include "game/model/records/GameModel.h"
#include "game/model/records/fileBytes.h"
#include "game/model/files/saveFiles.h"
#include "game/screens/play/mapScreen.h"
#include "game/screens/play/newGameSetup.h"
#include "game/screens/play/startScreen.h"

#include <memory>

namespace screentest {
namespace {

using vorn::platform::MessageKind;
using vorn::platform::WindowMessage;

class StartToMap : public GameDataTest {
protected:
    // A left click at screen (x, y) at `atMs` of the virtual clock.
    void clickAt(uint64_t atMs, int32_t x, int32_t y) {
        platform.nullEvents().pushAt(atMs, WindowMessage::mouse(MessageKind::MouseMove, x, y, 0));
        platform.nullEvents().pushAt(atMs + 50, WindowMessage::mouse(MessageKind::LeftButtonDown, x, y, 1));
        platform.nullEvents().pushAt(atMs + 100, WindowMessage::mouse(MessageKind::LeftButtonUp, x, y, 0));
    }
};

TEST_F(StartToMap, ANewGameAgainstTheComputerWithHelpTwo) {
    makeData();
    tavik::mapScreenState() = tavik::MapScreenState{};
    const uint64_t t = clock.nowMs64() + 30000; // the loading screen takes 22.5 s without input
    clickAt(t, tavik::startListX + 20, tavik::startListY + 5);               // row 0
    for (int k = 0; k < 3; ++k) clickAt(t + 1000 + 1000 * k, 199 + 16, 239 + 17); // Axis: computer, help 1, help 2
    clickAt(t + 5000, 384 + 55, 440 + 11);                                    // Start
    EXPECT_EQ(runFor(t + 8000), 0);

    const std::string text = log();
    EXPECT_EQ(countLines(text, "loading screen: progress picture"), 15) << text;
    ASSERT_NE(text.find("openStartScreen"), std::string::npos) << text;
    EXPECT_NE(text.find("start screen: 3 scenarios listed"), std::string::npos) << text;
    for (const char* name : {"campaign.scn", "north.scn", "bastogne.scn"})
        EXPECT_NE(text.find(std::string(" ") + name + "\n"), std::string::npos) << name;
    EXPECT_LT(text.find("openStartScreen"), text.find("doMapScreen: start kind 0"));
    EXPECT_EQ(tavik::mapScreenState().openCount, 1);
    EXPECT_EQ(tavik::mapScreenState().lastOpenKind, 0);

    // The set-up the game starts with, as the log shows it and as the state holds it.
    const tavik::gameState& s = tavik::gameModel().state;
    EXPECT_NE(text.find("Axis controller 1 fog 0 supply 2 replacements 2 combat 2 help 2"), std::string::npos) << text;
    EXPECT_NE(text.find("Allied controller 0 fog 0 supply 0 replacements 0 combat 0 help 0"), std::string::npos);
    // The program closed during the computer's first turn, which stopped there and handed its
    // sides to people; the quick save written at the turn's start holds the game as set up.
    tavik::EngineFileStore files;
    auto saved = std::make_unique<tavik::GameModel>();
    tavik::SaveFileInfo info;
    ASSERT_EQ(tavik::quickLoadGame(*saved, files, info), tavik::saveLoaded) << info.error;
    EXPECT_EQ(saved->state.axis.controller, tavik::controllerComputer);
    EXPECT_EQ(saved->state.allied.controller, tavik::controllerHuman);
    EXPECT_EQ(tavik::computerHelpLevels().level[1], 2);
    EXPECT_EQ(s.axis.supplyBonus, 2);
    EXPECT_EQ(s.axis.replacementBonus, 2);
    EXPECT_EQ(s.axis.combatBonus, 2);
    EXPECT_EQ(s.allied.controller, tavik::controllerHuman);
    // Row 0 was picked: its file name without ".scn" names the scenario of the game.
    const std::string rowZero = "start screen: row 0 ";
    const size_t at = text.find(rowZero);
    ASSERT_NE(at, std::string::npos);
    const std::string file = text.substr(at + rowZero.size(), text.find('\n', at) - at - rowZero.size());
    EXPECT_EQ(std::string(s.scenarioName) + ".scn", file);
    EXPECT_TRUE(platform.nullMessageBoxes().shown().empty());
}

} // namespace
} // namespace screentest
