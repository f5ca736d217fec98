// The computer's turns as a player follows them in the program: its moves slide over the map at
// a pace one can follow, the status line tells the step of the turn, the minimap shows its plain
// picture; a close request during a game of two computer sides ends the program at once, the
// quick save whole and the stopped turn offered again; the withdrawal notice is shown.
#include "tests/screens/gameDataFixture.h"

#include "engine/controls/xcLabel.h"
#include "game/ai/programOpponent.h"
#include "game/model/fileBytes.h"
#include "game/model/gameSession.h"
#include "game/model/saveFiles.h"
#include "game/model/withdrawals.h"
#include "game/screens/play/computerTurnView.h"
#include "game/screens/map/engineSurface.h"
#include "game/screens/play/mapScreen.h"
#include "game/screens/common/messageBox.h"
#include "game/screens/map/miniMap.h"
#include "game/screens/map/moveAnimation.h"
#include "game/screens/play/turnScreen.h"

namespace screentest {
namespace {

using namespace tavik;

class ComputerTurnPlay : public GameDataTest {
protected:
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(bootWithScenario("bastogne")); }
    void TearDown() override {
        if (observer_ != 0) gameDispatcher().removeObserver(observer_);
        if (xScreenStack != nullptr) {
            xScreenStack->xCloseAllPopups();
            xScreenStack->xCloseScreen();
        }
        GameDataTest::TearDown();
    }
    void event(int32_t kind = xk_EVENT_TICK, int32_t code = 0) {
        xScreenStack->xDispatchEvent(xcEvent::make(kind, code, 0, 0, 0, 0, 0));
    }
    void watch(std::function<void(const gameMsg&)> f) {
        observer_ = gameDispatcher().addObserver([f](const gameMsg& msg, int, bool) { f(msg); });
    }
    std::vector<uint8_t> screenArea(int32_t x, int32_t y, int32_t w, int32_t h) {
        std::vector<uint8_t> out;
        for (int32_t j = 0; j < h; ++j)
            for (int32_t i = 0; i < w; ++i) out.push_back(platform.nullPresenter().pixelAt(x + i, y + j));
        return out;
    }
    std::string labelText(int32_t id) {
        auto* l = dynamic_cast<xcTextLabel*>(xScreenStack->xFindElement(id));
        return l != nullptr && l->xText() != nullptr ? l->xText() : "<none>";
    }

private:
    int observer_ = 0;
};

TEST_F(ComputerTurnPlay, TheComputersMovesSlideHexByHexUnderItsStatusLineAndThePlainMinimap) {
    GameModel& m = gameModel();
    m.state.axis.controller = controllerComputer;
    m.state.allied.controller = controllerHuman;
    // The Axis plays without fog: the U.S. player sees every one of its moves.
    m.state.axis.fogLevel = 2;
    struct Seen {
        int moves = 0;
        bool statusDoAI = true, markersHidden = true, plainMinimap = true;
        uint64_t firstMoveAt = 0, lastMoveAt = 0;
    } seen;
    const uint32_t stepsBefore = animatedMoveSteps();
    std::vector<uint8_t> plain;
    watch([&](const gameMsg& msg) {
        if (msg.type != gmMoveOrder || !m.machine.computerBusy) return;
        if (seen.moves++ == 0) {
            seen.firstMoveAt = clock.nowMs64();
            const PixelSurface sheet = engineBitmapSurface(ids::bitmapMinimap);
            for (int32_t y = 0; y < minimapHeight; ++y)
                for (int32_t x = 0; x < minimapWidth; ++x) plain.push_back(sheet.row(y)[124 + x]);
            // The pointer is drawn at the screen's top-left, away from the minimap.
            seen.plainMinimap = screenArea(minimapScreenX, minimapScreenY, minimapWidth, minimapHeight) == plain;
        }
        seen.lastMoveAt = clock.nowMs64();
        seen.statusDoAI = seen.statusDoAI && std::string(computerStatusText()) == "doAI";
        seen.markersHidden = seen.markersHidden && mapScreenView().display().computerRunning;
    });
    doMapScreen(mapStartNew);
    event();  // the start kind
    event();  // command 2: the computer's turn, then the U.S. turn screen
    ASSERT_GT(seen.moves, 0) << "the computer moved nothing";
    const uint32_t steps = animatedMoveSteps() - stepsBefore;
    EXPECT_GE(steps, static_cast<uint32_t>(seen.moves)) << "every move seen slides at least one hex";
    // Each hex takes its pictures at the chosen pace (on the virtual clock).
    const MoveAnimationPace& pace = moveAnimationPace();
    EXPECT_GE(seen.lastMoveAt - seen.firstMoveAt, static_cast<uint64_t>(seen.moves - 1) * pace.framesPerHex * pace.frameMs);
    EXPECT_TRUE(seen.statusDoAI) << "the status line reads doAI while the computer plays";
    EXPECT_TRUE(seen.markersHidden) << "no path markers while the computer plays";
    EXPECT_TRUE(seen.plainMinimap) << "the minimap shows its plain picture";
    // The person's turn: the status line is empty, the buttons and markers are back.
    EXPECT_TRUE(turnScreenIsOpen());
    EXPECT_STREQ(computerStatusText(), "");
    EXPECT_FALSE(mapScreenView().display().computerRunning);
}

TEST_F(ComputerTurnPlay, AWindowCloseDuringAGameOfTwoComputerSidesEndsItWithinTheMoveAndKeepsTheQuickSave) {
    GameModel& m = gameModel();
    m.state.axis.controller = controllerComputer;
    m.state.allied.controller = controllerComputer;
    const uint32_t turnsBefore = programComputerOpponent().stats().forceTurns;
    int movesAfterClose = 0;
    bool closeSeen = false;
    watch([&](const gameMsg& msg) {
        if (msg.type == gmMoveOrder && closeSeen) ++movesAfterClose;
        if (msg.type == gmMoveOrder && xVorn->xQuitSeen()) closeSeen = true;
    });
    doMapScreen(mapStartNew);
    event();  // the start kind
    // The window is closed two seconds into the computer's play.
    platform.nullEvents().pushAt(clock.nowMs64() + 2000, vorn::platform::WindowMessage::simple(vorn::platform::MessageKind::Close));
    mapScreenState().secondTickDue = false;
    event();  // command 2: the chain of computer turns
    EXPECT_TRUE(xVorn->xQuitSeen());
    EXPECT_EQ(programComputerOpponent().stats().forceTurns - turnsBefore, 1u) << "no further force turn after the close";
    EXPECT_LE(movesAfterClose, 1) << "the turn stops at its next move";
    EXPECT_TRUE(mapScreenState().secondTickDue) << "the map's clock kept running while the computer played";
    EXPECT_TRUE(quitPosted()) << "the quit waits for the main loop";
    EXPECT_FALSE(mapScreenView().display().computerRunning);
    // The quick save of the stopped turn is whole, and the turn is offered again.
    EngineFileStore files;
    EXPECT_TRUE(computerTurnInterrupted(files));
    GameModel loaded;
    SaveFileInfo info;
    EXPECT_EQ(quickLoadGame(loaded, files, info), saveLoaded) << info.error;
    EXPECT_EQ(loaded.state.turn, 1);
    EXPECT_EQ(loaded.state.axis.controller, controllerComputer);
}

TEST_F(ComputerTurnPlay, TheWithdrawalNoticeTellsThePlayerHowManyUnitsWent) {
    doMapScreen(mapStartNew);
    event();
    event();
    ASSERT_TRUE(turnScreenIsOpen());
    event(xk_EVENT_KEY, ' ');
    event();  // the phase start
    queueMapCommand(mapCommandWithdrawals);
    event();
    ASSERT_EQ(xScreenStack->xCurrentScreenId(), ids::streamOfPopup(ids::popupMessageBox));
    char count[40];
    std::snprintf(count, sizeof count, "%d units have been", lastWithdrawalCount());
    const std::vector<std::string> lines = {labelText(1), labelText(2), labelText(3), labelText(4)};
    EXPECT_EQ(lines, (std::vector<std::string>{"Vorhal Directive", "", count, "withdrawn to other areas!"}));
}

} // namespace
} // namespace screentest
