// Continue Game after a game of two computer sides was killed: the quick save brings back the
// game's set-up and the view, and the computer plays on to the end.
#include "tests/screens/gameDataFixture.h"

#include "engine/controls/xcControl.h"
#include "engine/controls/xcLabel.h"
#include "engine/controls/xcScreen.h"
#include "game/ai/programOpponent.h"
#include "game/model/messages/GameDispatcher.h"
#include "game/model/records/fileBytes.h"
#include "game/model/session/gameSession.h"
#include "game/model/files/saveFiles.h"
#include "game/screens/play/computerTurnView.h"
#include "game/screens/play/mapScreen.h"
#include "game/screens/map/view/mapView.h"
#include "game/screens/map/panels/sidePanel.h"
#include "game/screens/common/messageBox.h"
#include "game/screens/common/optionsFile.h"
#include "game/screens/play/startScreen.h"
#include "game/screens/play/turnScreen.h"

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace screentest {
namespace {

using namespace tavik;

class ContinueGame : public GameDataTest {
protected:
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(bootWithScenario("bastogne")); }
    void TearDown() override {
        if (savedDoAI_) gameSession().sequence().hooks().doAI = savedDoAI_;
        closeEverything();
    }
    void closeEverything() {
        for (int guard = 0; guard < 6 && xScreenStack != nullptr && xScreenStack->xDepth() > 0; ++guard) {
            xScreenStack->xCloseAllPopups();
            xScreenStack->xCloseScreen();
        }
    }
    void event() { xScreenStack->xDispatchEvent(xcEvent::make(xk_EVENT_TICK, 0, 0, 0, 0, 0, 0)); }
    // Events until the game is over (a game of two computer sides asks nobody anything).
    void playToTheEnd() {
        for (int guard = 0; guard < 40 && gameModel().state.endOfGameShown == 0; ++guard) {
            if (turnScreenIsOpen()) xScreenStack->xDispatchEvent(xcEvent::make(xk_EVENT_KEY, ' ', 0, 0, 0, 0, 0));
            else event();
        }
        ASSERT_EQ(gameModel().state.endOfGameShown, 1);
    }
    std::function<void(GameModel&, bool)> savedDoAI_;
};

TEST_F(ContinueGame, AGameOfTwoComputerSidesGoesOnAsItWasSetUp) {
    GameModel& m = gameModel();
    screens::optionsInUse().computerBritish = 1;
    screens::saveStartScreenOptions(screens::optionsInUse().counterChoice);
    m.state.allied.controller = controllerComputer;
    m.state.axis.controller = controllerComputer;
    m.state.allied.supplyBonus = 1;
    m.state.allied.replacementBonus = 2;
    m.state.axis.combatBonus = 2;
    m.state.variableWeather = 1;
    m.state.lastTurn = 2;
    const sideSetup alliedSetUp = m.state.allied;
    const sideSetup axisSetUp = m.state.axis;

    // The first computer turn's quick save is what a kill in that turn leaves behind.
    ComputerOpponent& ai = programComputerOpponent();
    const auto quickSave = ai.host().quickSave;
    std::vector<uint8_t> killedSave;
    int32_t viewAtSave[2] = {-1, -1};
    ai.host().quickSave = [&](GameModel& g) {
        quickSave(g);
        if (!killedSave.empty()) return;
        viewAtSave[0] = mapScreenView().originCol();
        viewAtSave[1] = mapScreenView().originRow();
        ASSERT_EQ(gameFileStore().read(".\\save\\tolva.sav", maxSaveFileSize, killedSave), GameFileStore::ReadResult::ok);
    };
    doMapScreen(mapStartNew);
    ASSERT_NO_FATAL_FAILURE(playToTheEnd());
    ai.host().quickSave = quickSave;
    ASSERT_FALSE(killedSave.empty());
    // The quick save keeps the view the map had.
    saveFileHeader header;
    std::memcpy(&header, killedSave.data(), sizeof header);
    EXPECT_EQ(header.viewX, viewAtSave[0]);
    EXPECT_EQ(header.viewY, viewAtSave[1]);
    EXPECT_NE(viewAtSave[0] + viewAtSave[1], 0) << "the opening view is not the map's corner";

    // Killed: the next program start finds the note and the quick save of that turn.
    closeEverything();
    EngineFileStore files;
    ASSERT_TRUE(files.write(".\\save\\tolva.sav", killedSave));
    noteComputerTurn(files, true);
    m.clear();
    loadOptions();
    int playedOn = 0;
    savedDoAI_ = gameSession().sequence().hooks().doAI;
    gameSession().sequence().hooks().doAI = [&](GameModel& g, bool both) {
        // Each force turn after the continued one: still two computer sides, set up as before.
        if (playedOn++ == 0) {
            EXPECT_TRUE(both);
            EXPECT_EQ(g.state.allied.controller, controllerComputer);
            EXPECT_EQ(g.state.axis.controller, controllerComputer);
            EXPECT_EQ(g.state.allied.supplyBonus, alliedSetUp.supplyBonus);
            EXPECT_EQ(g.state.allied.replacementBonus, alliedSetUp.replacementBonus);
            EXPECT_EQ(g.state.axis.combatBonus, axisSetUp.combatBonus);
            EXPECT_EQ(g.state.variableWeather, 1);
            EXPECT_EQ(g.options.computerBritish, 1) << "this machine's options";
        }
        savedDoAI_(g, both);
    };
    // The turn played again starts in the view it was saved with (its own quick save says so).
    int32_t viewAtReplay[2] = {-1, -1};
    ai.host().quickSave = [&](GameModel& g) {
        if (viewAtReplay[0] < 0) {
            viewAtReplay[0] = mapScreenView().originCol();
            viewAtReplay[1] = mapScreenView().originRow();
        }
        quickSave(g);
    };
    openStartScreen();
    ASSERT_EQ(xScreenStack->xCurrentScreenId(), ids::streamOfPopup(ids::popupMessageBox));
    xScreenStack->xDispatchEvent(xcEvent::make(xk_EVENT_CLICK, screens::kMsgBoxPositive, 0, 0, 0, 0, 0));
    ASSERT_EQ(mapScreenState().lastOpenKind, mapStartQuickSave);
    ASSERT_NO_FATAL_FAILURE(playToTheEnd());
    ai.host().quickSave = quickSave;
    EXPECT_EQ(viewAtReplay[0], viewAtSave[0]);
    EXPECT_EQ(viewAtReplay[1], viewAtSave[1]);
    // Turn 1's Axis turn was played again, then the U.S. turn and turn 2 of both.
    EXPECT_EQ(playedOn, 3);
    EXPECT_GT(m.state.turn, m.state.lastTurn);
    EXPECT_FALSE(computerTurnInterrupted(files));
    const std::string text = log();
    EXPECT_NE(text.find("the interrupted computer turn was played to its end"), std::string::npos) << text;
}

// What a player sees of a computer turn, taken when its quick save is written.
struct ComputerTurnLook {
    std::string status, turnText, weatherText;
    std::vector<int32_t> buttons;  // the order buttons 3-11 and End Turn
    bool computerRunning = false;
    std::vector<uint8_t> strip;    // the force strip beside the minimap on the screen
    bool operator==(const ComputerTurnLook&) const = default;
};

// The computer's turn played again after Continue Game shows and behaves as it did the first
// time: its status line, its side panel, the order buttons and End Turn disabled.
TEST_F(ContinueGame, TheContinuedComputerTurnLooksAsItDidTheFirstTime) {
    GameModel& m = gameModel();
    m.state.axis.controller = controllerComputer;
    m.state.allied.controller = controllerHuman;
    auto lookNow = [&] {
        ComputerTurnLook look;
        look.status = computerStatusText();
        auto text = [](int32_t id) {
            auto* l = dynamic_cast<xcTextLabel*>(xScreenStack->xBase().xFindElement(id));
            return l != nullptr && l->xText() != nullptr ? std::string(l->xText()) : std::string();
        };
        look.turnText = text(mapControl::turnText);
        look.weatherText = text(mapControl::weatherText);
        for (int32_t id = mapControl::firstOrder; id <= mapControl::endTurn; ++id) {
            if (id > mapControl::lastOrder && id != mapControl::endTurn) continue;
            auto* c = dynamic_cast<xcControl*>(xScreenStack->xBase().xFindElement(id));
            look.buttons.push_back(c != nullptr ? c->xGetState() : -1);
        }
        look.computerRunning = mapScreenView().display().computerRunning;
        for (int32_t y = 0; y < forceStripHeight; ++y)
            for (int32_t x = 0; x < forceStripWidth; ++x)
                look.strip.push_back(platform.nullPresenter().pixelAt(forceStripX + x, forceStripY + y));
        return look;
    };
    ComputerOpponent& ai = programComputerOpponent();
    const auto quickSave = ai.host().quickSave;
    std::vector<uint8_t> killedSave;
    std::vector<ComputerTurnLook> looks;
    ai.host().quickSave = [&](GameModel& g) {
        quickSave(g);
        looks.push_back(lookNow());
        if (killedSave.empty()) {
            ASSERT_EQ(gameFileStore().read(".\\save\\tolva.sav", maxSaveFileSize, killedSave), GameFileStore::ReadResult::ok);
        }
    };
    doMapScreen(mapStartNew);
    event();  // the start kind
    event();  // command 2: the Axis computer's turn, then the U.S. turn screen
    ASSERT_EQ(looks.size(), 1u);
    ASSERT_TRUE(turnScreenIsOpen());

    closeEverything();
    EngineFileStore files;
    ASSERT_TRUE(files.write(".\\save\\tolva.sav", killedSave));
    noteComputerTurn(files, true);
    m.clear();
    loadOptions();
    openStartScreen();
    ASSERT_EQ(xScreenStack->xCurrentScreenId(), ids::streamOfPopup(ids::popupMessageBox));
    xScreenStack->xDispatchEvent(xcEvent::make(xk_EVENT_CLICK, screens::kMsgBoxPositive, 0, 0, 0, 0, 0));
    event();  // the start kind: the quick save, and the turn played again
    ai.host().quickSave = quickSave;
    ASSERT_EQ(looks.size(), 2u);
    const ComputerTurnLook& first = looks[0];
    const ComputerTurnLook& again = looks[1];
    EXPECT_EQ(again.status, "doAI");
    EXPECT_TRUE(again.computerRunning);
    EXPECT_EQ(again.buttons, std::vector<int32_t>(again.buttons.size(), 2)) << "order buttons or End Turn enabled";
    EXPECT_FALSE(again.turnText.empty());
    EXPECT_EQ(again.status, first.status);
    EXPECT_EQ(again.turnText, first.turnText);
    EXPECT_EQ(again.weatherText, first.weatherText);
    EXPECT_EQ(again.buttons, first.buttons);
    EXPECT_EQ(again.strip, first.strip) << "the force strip beside the minimap";
    // Then the person's turn, as after any computer turn.
    EXPECT_TRUE(turnScreenIsOpen());
    EXPECT_STREQ(computerStatusText(), "");
}

// A player's round of closing and continuing: a game of two computer sides is closed during a
// computer turn, the program starts again and continues it, and so on. Each continued game closed
// in one of its computer turns is offered again, from the quick save of the turn the close cut
// short, both sides still the computer's: whether the close falls in the turn played again or in
// a later one.
TEST_F(ContinueGame, AContinuedGameClosedInAComputerTurnIsOfferedAgainEachTime) {
    GameModel& m = gameModel();
    m.state.allied.controller = controllerComputer;
    m.state.axis.controller = controllerComputer;
    ComputerOpponent& ai = programComputerOpponent();
    const auto quickSave = ai.host().quickSave;
    // The window is closed right after the quick save of the `closeAt`-th computer turn from now.
    int turnsStarted = 0;
    int closeAt = 1;
    int16_t closedTurn = 0, closedForce = 0;
    ai.host().quickSave = [&](GameModel& g) {
        quickSave(g);
        if (++turnsStarted != closeAt) return;
        closedTurn = g.state.turn;
        closedForce = g.state.forceToMove;
        platform.nullEvents().pushAt(clock.nowMs64(), vorn::platform::WindowMessage::simple(vorn::platform::MessageKind::Close));
    };
    doMapScreen(mapStartNew);
    event();  // the start kind
    event();  // command 2: the chain of computer turns, closed in its first
    ASSERT_TRUE(xVorn->xQuitSeen());

    EngineFileStore files;
    // The turn played again (1), the one after it (2), and one further on (3).
    for (int round : {1, 2, 3}) {
        SCOPED_TRACE(round);
        ASSERT_TRUE(computerTurnInterrupted(files)) << log();
        // The program is started again: its start screen offers the stopped game.
        closeEverything();
        quitPosted();
        objects_.reset();
        app_.reset();
        boot();
        mapScreenState() = MapScreenState{};
        openStartScreen();
        ASSERT_EQ(xScreenStack->xCurrentScreenId(), ids::streamOfPopup(ids::popupMessageBox)) << "no Continue Game";
        turnsStarted = 0;
        closeAt = round;
        const int16_t continuedTurn = closedTurn, continuedForce = closedForce;
        xScreenStack->xDispatchEvent(xcEvent::make(xk_EVENT_CLICK, screens::kMsgBoxPositive, 0, 0, 0, 0, 0));
        ASSERT_EQ(mapScreenState().lastOpenKind, mapStartQuickSave);
        for (int guard = 0; guard < 10 && !xVorn->xQuitSeen(); ++guard) event();
        ASSERT_TRUE(xVorn->xQuitSeen()) << "the game ended before its close";
        ASSERT_EQ(turnsStarted, round) << "the close fell in the computer turn asked for";
        if (round == 1) {
            EXPECT_EQ(closedTurn, continuedTurn);
            EXPECT_EQ(closedForce, continuedForce);
        }

        EXPECT_TRUE(computerTurnInterrupted(files)) << "the run marker was cleared";
        auto loaded = std::make_unique<GameModel>();
        SaveFileInfo info;
        ASSERT_EQ(quickLoadGame(*loaded, files, info), saveLoaded) << info.error;
        EXPECT_EQ(loaded->state.turn, closedTurn);
        EXPECT_EQ(loaded->state.forceToMove, closedForce);
        EXPECT_EQ(loaded->state.allied.controller, controllerComputer);
        EXPECT_EQ(loaded->state.axis.controller, controllerComputer);
    }
    ai.host().quickSave = quickSave;
}

// A person against the computer: a close during the computer's turn stops that turn too (not
// only in a game of two computer sides), so the next start offers to continue it.
TEST_F(ContinueGame, AGameAgainstTheComputerClosedInItsTurnIsOfferedAgain) {
    GameModel& m = gameModel();
    m.state.allied.controller = controllerHuman;
    m.state.axis.controller = controllerComputer;
    ComputerOpponent& ai = programComputerOpponent();
    const auto quickSave = ai.host().quickSave;
    const uint32_t movesBefore = ai.stats().moves;
    int16_t closedTurn = 0, closedForce = 0;
    ai.host().quickSave = [&](GameModel& g) {
        quickSave(g);
        closedTurn = g.state.turn;
        closedForce = g.state.forceToMove;
        platform.nullEvents().pushAt(clock.nowMs64(), vorn::platform::WindowMessage::simple(vorn::platform::MessageKind::Close));
    };
    doMapScreen(mapStartNew);
    event();  // the start kind
    event();  // command 2: the Axis computer's turn, closed at its start
    ai.host().quickSave = quickSave;
    ASSERT_TRUE(xVorn->xQuitSeen());
    EXPECT_EQ(closedForce, forceAxis);
    EXPECT_EQ(ai.stats().moves, movesBefore) << "the computer went on moving after the close";

    EngineFileStore files;
    ASSERT_TRUE(computerTurnInterrupted(files)) << log();
    auto loaded = std::make_unique<GameModel>();
    SaveFileInfo info;
    ASSERT_EQ(quickLoadGame(*loaded, files, info), saveLoaded) << info.error;
    EXPECT_EQ(loaded->state.turn, closedTurn);
    EXPECT_EQ(loaded->state.forceToMove, closedForce);
    EXPECT_EQ(loaded->state.allied.controller, controllerHuman);
    EXPECT_EQ(loaded->state.axis.controller, controllerComputer);

    // The program started again offers the stopped game.
    closeEverything();
    quitPosted();
    objects_.reset();
    app_.reset();
    boot();
    mapScreenState() = MapScreenState{};
    openStartScreen();
    ASSERT_EQ(xScreenStack->xCurrentScreenId(), ids::streamOfPopup(ids::popupMessageBox)) << "no Continue Game";
}

} // namespace
} // namespace screentest
