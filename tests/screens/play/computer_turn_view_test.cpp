// The program while the computer plays: the Escape poll finds an Escape queued behind other
// events, and a game stopped in the middle of a computer turn is offered at the next start
// screen and continued from the quick save, the computer playing the turn again as before.
#include "tests/screens/gameDataFixture.h"

#include "engine/core/xDice.h"
#include "engine/input/xcEventRing.h"
#include "engine/controls/xcScreen.h"
#include "game/ai/programOpponent.h"
#include "game/model/messages/GameDispatcher.h"
#include "game/model/records/fileBytes.h"
#include "game/model/session/gameSession.h"
#include "game/model/files/scenarioFiles.h"
#include "game/screens/play/computerTurnView.h"
#include "game/screens/play/mapScreen.h"
#include "game/screens/common/messageBox.h"
#include "game/screens/play/startScreen.h"
#include "game/screens/play/turnScreen.h"

#include <cstring>

namespace screentest {
namespace {

using namespace tavik;

struct Posted {
    int16_t type;
    std::vector<uint8_t> payload;
    bool operator==(const Posted&) const = default;
};

class ComputerTurnView : public GameDataTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(bootWithScenario("bastogne"));
    }
    void TearDown() override {
        if (observer_ != 0) gameDispatcher().removeObserver(observer_);
        if (xScreenStack != nullptr) {
            xScreenStack->xCloseAllPopups();
            xScreenStack->xCloseScreen();
        }
    }
    void event(int32_t kind = xk_EVENT_TICK, int32_t code = 0) {
        xScreenStack->xDispatchEvent(xcEvent::make(kind, code, 0, 0, 0, 0, 0));
    }
    void record() {
        observer_ = gameDispatcher().addObserver([this](const gameMsg& msg, int length, bool here) {
            // Only what the computer posts while it plays.
            if (!here || length < 0 || !gameModel().machine.computerBusy) return;
            posted.push_back(Posted{msg.type, std::vector<uint8_t>(msg.payload, msg.payload + length)});
        });
    }
    // Events, answering turn screens, until the Allied force's phase runs for a person.
    void playUntilAlliedPhase() {
        for (int guard = 0; guard < 40; ++guard) {
            const GameModel& m = gameModel();
            if (m.state.sideToMove == sideAllied && !turnScreenIsOpen() && !m.machine.computerBusy &&
                mapScreenState().commandsRun[mapCommandPhaseStart] > phaseStartsBefore_)
                return;
            if (turnScreenIsOpen()) event(xk_EVENT_KEY, ' ');
            else event();
        }
        FAIL() << "the Allied phase never came";
    }
    std::vector<Posted> posted;
    int phaseStartsBefore_ = 0;

private:
    int observer_ = 0;
};

TEST_F(ComputerTurnView, EscapeIsFoundBehindOtherQueuedEvents) {
    gameModel().machine.computerBusy = true;
    struct Case {
        std::vector<std::pair<int32_t, int32_t>> queued; // kind, code
        bool dropThenPoll;                                // the events are dropped before the poll
        bool expected;
    };
    const Case cases[] = {
        {{{xk_EVENT_MOVE, 0}, {xk_EVENT_CLICK, 17}, {xk_EVENT_KEY, 27}}, false, true},
        {{{xk_EVENT_KEY, 'a'}, {xk_EVENT_CLICK, 3}}, false, false},
        {{{xk_EVENT_CLICK, 3}, {xk_EVENT_KEY, 27}, {xk_EVENT_TICK, 0}}, true, true},
        {{}, false, false},
    };
    for (const Case& c : cases) {
        for (const auto& [kind, code] : c.queued) xPostEvent(xcEvent::make(kind, code, 0, 0, 0, 0, 0));
        if (c.dropThenPoll) pumpWindowMsgs();
        EXPECT_EQ(computerEscapePressed(), c.expected) << c.queued.size() << " events";
        EXPECT_TRUE(xEventRing->xIsEmpty()) << "the clicks made while the computer played are dropped";
        EXPECT_FALSE(computerEscapePressed()) << "one Escape stops once";
    }
    // An Escape still with the window when the window messages are handled is dropped with the
    // rest of the input, yet the poll sees it.
    platform.nullEvents().push(vorn::platform::WindowMessage::keyMessage(vorn::platform::MessageKind::Char, 27));
    pumpWindowMsgs();
    EXPECT_EQ(platform.nullEvents().pendingCount(), 0u);
    EXPECT_TRUE(xEventRing->xIsEmpty());
    EXPECT_TRUE(computerEscapePressed());
    // Outside a computer turn a dropped Escape is nobody's.
    gameModel().machine.computerBusy = false;
    xPostEvent(xcEvent::make(xk_EVENT_KEY, 27, 0, 0, 0, 0, 0));
    pumpWindowMsgs();
    EXPECT_FALSE(computerEscapePressed());
}

TEST_F(ComputerTurnView, AComputerTurnStoppedHalfwayIsOfferedAndPlayedAgainFromItsQuickSave) {
    GameModel& m = gameModel();
    m.state.axis.controller = controllerComputer;
    m.state.allied.controller = controllerHuman;
    ComputerOpponent& ai = programComputerOpponent();
    // The rules roll the engine's dice: the resumed turn rolls from where the saved one did.
    uint32_t diceAtSave = 0;
    const auto quickSave = ai.host().quickSave;
    ai.host().quickSave = [&](GameModel& g) {
        diceAtSave = vorn::globalDice().seed();
        quickSave(g);
    };
    EngineFileStore files;
    record();
    doMapScreen(mapStartNew);
    playUntilAlliedPhase();
    ai.host().quickSave = quickSave;
    ASSERT_FALSE(posted.empty()) << "the computer gave no order";
    EXPECT_FALSE(computerTurnInterrupted(files)) << "a turn played to its end needs no continuing";
    const std::vector<Posted> first = posted;

    // The program was killed in the middle of the computer's turn: its note and quick save stay.
    noteComputerTurn(files, true);
    xScreenStack->xCloseAllPopups();
    xScreenStack->xCloseScreen();
    m.clear();
    openStartScreen();
    ASSERT_EQ(xScreenStack->xCurrentScreenId(), ids::streamOfPopup(ids::popupMessageBox));
    posted.clear();
    phaseStartsBefore_ = 0;
    vorn::globalDice().setSeed(diceAtSave);
    xScreenStack->xDispatchEvent(xcEvent::make(xk_EVENT_CLICK, screens::kMsgBoxPositive, 0, 0, 0, 0, 0));
    ASSERT_EQ(mapScreenState().lastOpenKind, mapStartQuickSave);
    event(); // the start kind: the load, and the computer's turn played again
    EXPECT_EQ(m.state.sideToMove, sideAllied);
    EXPECT_FALSE(computerTurnInterrupted(files));
    size_t same = 0;
    while (same < first.size() && same < posted.size() && posted[same] == first[same]) ++same;
    EXPECT_EQ(posted.size(), first.size());
    EXPECT_EQ(same, first.size()) << "the resumed turn parted at message " << same;
    playUntilAlliedPhase();

    // Answering No forgets the stopped turn; the next start screen asks nothing.
    noteComputerTurn(files, true);
    xScreenStack->xCloseAllPopups();
    xScreenStack->xCloseScreen();
    openStartScreen();
    ASSERT_EQ(xScreenStack->xCurrentScreenId(), ids::streamOfPopup(ids::popupMessageBox));
    xScreenStack->xDispatchEvent(xcEvent::make(xk_EVENT_CLICK, screens::kMsgBoxNegative, 0, 0, 0, 0, 0));
    EXPECT_FALSE(computerTurnInterrupted(files));
    xScreenStack->xCloseScreen();
    openStartScreen();
    EXPECT_EQ(xScreenStack->xCurrentScreenId(), ids::streamOfScreen(ids::screenStart));
}

} // namespace
} // namespace screentest
