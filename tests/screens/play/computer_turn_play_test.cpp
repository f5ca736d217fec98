// The computer's turns as a player follows them in the program: its moves slide over the map at
// a pace one can follow, the status line tells the step of the turn, the minimap shows its plain
// picture; a close request during a game of two computer sides ends the program at once, the
// quick save whole and the stopped turn offered again; the computer's withdrawal is told with its
// count when the person's turn begins, and a game of two computer sides tells it without a box;
// every combat of the computer is reported in the panel while its hex is held in sight, and the
// side panel shows the force whose turn it is.
#include "tests/screens/gameDataFixture.h"

#include <array>
#include <cstring>
#include <string>
#include <utility>

#include "engine/controls/xcLabel.h"
#include "game/ai/programOpponent.h"
#include "game/model/records/fileBytes.h"
#include "game/model/session/gameSession.h"
#include "game/model/files/saveFiles.h"
#include "game/model/rules/forceTurn.h"
#include "game/model/rules/withdrawals.h"
#include "game/screens/play/computerTurnView.h"
#include "game/screens/map/view/engineSurface.h"
#include "game/screens/play/mapScreen.h"
#include "game/screens/common/messageBox.h"
#include "game/screens/map/view/miniMap.h"
#include "game/screens/map/animations/moveAnimation.h"
#include "game/screens/map/panels/panelPicture.h"
#include "game/screens/map/panels/panelReport.h"
#include "game/screens/map/panels/sidePanel.h"
#include "game/screens/map/panels/stackPanel.h"
#include "game/screens/play/turnScreen.h"
#include "game/screens/popups/turnHistory.h"
#include "game/model/rules/victoryPoints.h"
#include "engine/controls/xcControl.h"

namespace screentest {
namespace {

using namespace tavik;

class ComputerTurnPlay : public GameDataTest {
public:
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

// Two Axis units on the map are ordered out on turn 1, the computer's first phase.
std::array<int16_t, 2> withdrawTwoAxisUnitsOnTurnOne(GameModel& m) {
    std::array<int16_t, 2> going{};
    size_t found = 0;
    for (int slot = 1; slot < unitCount && found < going.size(); ++slot)
        if (onMapUnit(m.unit(slot)) && m.unit(slot).force() == static_cast<unsigned>(forceAxis))
            going[found++] = static_cast<int16_t>(slot);
    EXPECT_EQ(found, going.size());
    m.victory.withdrawals[0] = withdrawalEntry{forceAxis, 1, {going[0], going[1], 0, 0, 0, 0}};
    m.victory.withdrawals[1] = withdrawalEntry{};
    return going;
}

TEST_F(ComputerTurnPlay, TheComputersWithdrawalIsToldWithItsCountWhenThePersonsTurnBegins) {
    GameModel& m = gameModel();
    m.state.axis.controller = controllerComputer;
    m.state.allied.controller = controllerHuman;
    const std::array<int16_t, 2> going = withdrawTwoAxisUnitsOnTurnOne(m);
    doMapScreen(mapStartNew);
    event();  // the start kind
    event();  // command 2: the computer's turn, which withdraws the two, then the U.S. turn screen
    EXPECT_TRUE(m.unit(going[0]).withdrawn() && m.unit(going[1]).withdrawn());
    ASSERT_TRUE(turnScreenIsOpen()) << "the notice waits for the person's turn";
    event(xk_EVENT_KEY, ' ');
    event();  // the U.S. phase start, which withdraws nothing of its own, then the notice
    EXPECT_EQ(lastWithdrawalCount(), 0) << "the U.S. phase start counted anew";
    ASSERT_EQ(xScreenStack->xCurrentScreenId(), ids::streamOfPopup(ids::popupMessageBox));
    const std::vector<std::string> lines = {labelText(1), labelText(2), labelText(3), labelText(4)};
    EXPECT_EQ(lines, (std::vector<std::string>{"Vorhal Directive", "", "2 units have been", "withdrawn to other areas!"}));
    EXPECT_EQ(mapScreenState().withdrawalUnits, 0) << "the count went with its notice";
}

TEST_F(ComputerTurnPlay, AGameOfTwoComputerSidesTellsItsWithdrawalInThePanelAndPlaysOn) {
    GameModel& m = gameModel();
    m.state.axis.controller = controllerComputer;
    m.state.allied.controller = controllerComputer;
    // One turn: the game runs to its end in the one event.
    m.state.lastTurn = 1;
    withdrawTwoAxisUnitsOnTurnOne(m);
    doMapScreen(mapStartNew);
    struct Seen {
        bool boxShown = false;
        bool commandSevenWaited = false;
        std::string panelAtFirstOrder;
        int ordersAfter = 0;
    } seen;
    watch([&](const gameMsg& msg) {
        seen.boxShown = seen.boxShown || (xScreenStack->xCurrentScreenId() == ids::streamOfPopup(ids::popupMessageBox));
        seen.commandSevenWaited = seen.commandSevenWaited || (mapScreenState().pendingCommands & (1u << mapCommandWithdrawals)) != 0;
        if (msg.type != gmMoveOrder || !m.machine.computerBusy) return;
        if (seen.ordersAfter++ == 0) seen.panelAtFirstOrder = panelReportShown()[0];
    });
    event();  // the start kind
    event();  // command 2: the whole game
    EXPECT_EQ(seen.panelAtFirstOrder, "Vorhal Directive: 2 units have been withdrawn to other areas!");
    EXPECT_GT(seen.ordersAfter, 1) << "the computer played on after the withdrawal";
    EXPECT_FALSE(seen.boxShown);
    EXPECT_FALSE(seen.commandSevenWaited) << "no notice waits for a click";
    EXPECT_GT(m.state.turn, m.state.lastTurn) << "the game was played to its end";
    EXPECT_EQ(mapScreenState().pendingCommands & (1u << mapCommandWithdrawals), 0);
}

TEST_F(ComputerTurnPlay, TheComputersCombatsAreReportedInThePanelWhileTheViewHoldsThem) {
    GameModel& m = gameModel();
    m.state.axis.controller = controllerComputer;
    m.state.allied.controller = controllerHuman;
    m.state.axis.fogLevel = 2;
    doMapScreen(mapStartNew);
    const PixelSurface backdrop = mapBackdropSurface();
    std::vector<uint8_t> bare;
    for (int32_t y = 0; y < panelReportHeight; ++y)
        for (int32_t x = 0; x < panelReportWidth; ++x) bare.push_back(backdrop.row(panelReportY + y)[panelReportX + x]);
    struct Seen {
        int combats = 0, ordersAfterACombat = 0;
        bool reported = true, onScreen = true, inView = true, held = true, noPopUp = true, keptForTheMoves = true;
        std::vector<uint8_t> report;  // the last report as the screen showed it
    } seen;
    auto reportArea = [this] { return screenArea(panelReportX, panelReportY, panelReportWidth, panelReportHeight); };
    // When the last message before this one was told (the map screen's observer holds a combat
    // before this one is told of it).
    uint64_t lastMessageAt = clock.nowMs64();
    watch([&](const gameMsg& msg) {
        const uint64_t previous = std::exchange(lastMessageAt, clock.nowMs64());
        if (!m.machine.computerBusy) return;
        if (msg.type == gmMoveOrder && seen.combats > 0) {
            ++seen.ordersAfterACombat;
            seen.keptForTheMoves = seen.keptForTheMoves && panelReportOn() && reportArea() == seen.report;
        }
        if (msg.type != gmCombatResult) return;
        combatResult r;
        std::memcpy(&r, msg.payload, sizeof r);
        ++seen.combats;
        const PanelReportLines want = combatReportLines(r);
        seen.reported = seen.reported && panelReportShown()[0] == want[0] && panelReportShown()[3] == want[3];
        seen.report = reportArea();
        seen.onScreen = seen.onScreen && seen.report != bare;
        seen.inView = seen.inView && mapScreenView().hexInView(r.targetX, r.targetY, false);
        seen.held = seen.held && lastMessageAt - previous >= static_cast<uint64_t>(moveAnimationPace().combatMs);
        seen.noPopUp = seen.noPopUp && mapScreenIsTop();
    });
    event();  // the start kind
    event();  // command 2: the computer's turn, then the U.S. turn screen
    ASSERT_GT(seen.combats, 0) << "the computer fought no combat";
    EXPECT_TRUE(seen.reported) << "every combat's report is in the panel";
    EXPECT_TRUE(seen.onScreen) << "and on the screen";
    EXPECT_TRUE(seen.inView) << "with its hex in the view";
    EXPECT_TRUE(seen.held) << "held a moment to be read";
    EXPECT_TRUE(seen.noPopUp) << "nothing waits for a click";
    EXPECT_GT(seen.ordersAfterACombat, 0);
    EXPECT_TRUE(seen.keptForTheMoves) << "a report stays whole on the screen while the computer moves on";
    EXPECT_TRUE(turnScreenIsOpen()) << "the turn was played to its end without a click";
    EXPECT_FALSE(panelReportOn()) << "the end of the turn gave the panel back";
}

// The turn history's Combats for a turn the computer played: both the computer's combats and the
// person's own are listed (both sides saw each one fought), the computer's first.
TEST_F(ComputerTurnPlay, TheTurnHistoryListsTheComputersCombatsWithThePersonsOwn) {
    GameModel& m = gameModel();
    m.state.axis.controller = controllerComputer;
    m.state.allied.controller = controllerHuman;
    std::vector<uint16_t> fought;
    doMapScreen(mapStartNew);
    watch([&](const gameMsg& msg) {
        if (msg.type != gmCombatResult) return;
        combatResult r;
        std::memcpy(&r, msg.payload, sizeof r);
        fought.push_back(static_cast<uint16_t>(r.targetX | r.targetY << 6));
    });
    event();  // the start kind
    event();  // command 2: the computer's turn, then the U.S. turn screen
    ASSERT_FALSE(fought.empty()) << "the computer fought no combat";
    ASSERT_TRUE(turnScreenIsOpen());
    event(xk_EVENT_KEY, ' ');
    event();  // the U.S. phase
    // The person's own assault, as the combat rules note its site.
    const uint16_t own = static_cast<uint16_t>(20 | 20 << 6);
    recordCombatSite(m, 20, 20);
    fought.push_back(own);
    if (fought.size() > 30) fought.erase(fought.begin() + 30, fought.end() - 1);

    event(xk_EVENT_CLICK, mapControl::history);
    ASSERT_EQ(xScreenStack->xCurrentScreenId(), ids::streamOfPopup(ids::popupTurnHistory));
    EXPECT_EQ(historyCombatSites(m, true), fought);
    auto* combats = dynamic_cast<xcControl*>(xScreenStack->xFindElement(screens::historyControl::combats));
    ASSERT_NE(combats, nullptr);
    EXPECT_NE(combats->xGetState(), 2);
    EXPECT_FALSE(screens::animateCombatMarks());
    EXPECT_EQ(screens::turnHistoryView().sitesAnimated, static_cast<int>(fought.size()));
}

// What the screen shows in the force strip beside the minimap, and the strip of `force`.
std::vector<uint8_t> stripOf(int force) {
    const PixelSurface sheet = mapScreenSheets().surface(panelBitmap::sidePanel);
    const int k = force == forceUS ? 0 : force == forceBritish ? 1 : 2;
    std::vector<uint8_t> out;
    for (int32_t y = 0; y < forceStripHeight; ++y)
        for (int32_t x = 0; x < forceStripWidth; ++x) out.push_back(sheet.row(y)[369 + 33 * k + x]);
    return out;
}

// Plays the first computer turns with the sides' controllers given (a person's Axis turn first
// when the Axis is a person's): when each computer force turn has played (its "End Turn" step),
// the force strip beside the minimap shows that force; after them, the panel under the person's
// turn screen shows the person's force.
void expectTheStripOfTheForceToMove(ComputerTurnPlay& t, int16_t axis, int16_t allied, const std::vector<int>& computerForces) {
    GameModel& m = gameModel();
    m.state.axis.controller = axis;
    m.state.allied.controller = allied;
    // The British take part from the first turn.
    m.state.firstActiveTurn[forceBritish] = 0;
    doMapScreen(mapStartNew);
    std::vector<int> forcesSeen;
    int wrong = 0;
    TurnSequenceHooks& hooks = gameSession().sequence().hooks();
    const auto log = hooks.log;
    hooks.log = [&](const char* step) {
        log(step);
        if (std::string(step) != "End Turn") return;
        forcesSeen.push_back(m.state.forceToMove);
        if (t.screenArea(forceStripX, forceStripY, forceStripWidth, forceStripHeight) != stripOf(m.state.forceToMove)) ++wrong;
    };
    t.event();  // the start kind
    t.event();  // command 2
    if (axis == controllerHuman) {
        EXPECT_TRUE(turnScreenIsOpen());
        t.event(xk_EVENT_KEY, ' ');
        t.event();
        t.event(xk_EVENT_CLICK, mapControl::endTurn);
        t.event();  // command 2: the Allied computer's turns
    }
    hooks.log = log;
    EXPECT_EQ(forcesSeen, computerForces);
    EXPECT_EQ(wrong, 0) << "computer turns played while the strip showed another force";
    ASSERT_TRUE(turnScreenIsOpen());
    xScreenStack->xCloseAllPopups();
    showPanels();
    EXPECT_EQ(t.screenArea(forceStripX, forceStripY, forceStripWidth, forceStripHeight), stripOf(m.state.forceToMove))
        << "the person's force after the computer's turns";
}

TEST_F(ComputerTurnPlay, TheSidePanelShowsTheAxisWhileTheAxisComputerPlays) {
    expectTheStripOfTheForceToMove(*this, controllerComputer, controllerHuman, {forceAxis});
}

TEST_F(ComputerTurnPlay, TheSidePanelShowsEachAlliedForceWhileTheAlliedComputerPlays) {
    expectTheStripOfTheForceToMove(*this, controllerHuman, controllerComputer, {forceUS, forceBritish});
}

// After the computer's turn the person's turn screen stands over that person's side panel: the
// force strip of the force to move, and the turn and weather texts its phase then shows (the
// turn may change, and with it the weather, before the phase starts).
TEST_F(ComputerTurnPlay, TheTurnScreenAfterTheComputersTurnStandsOverThePersonsSidePanel) {
    GameModel& m = gameModel();
    m.state.axis.controller = controllerHuman;
    m.state.allied.controller = controllerComputer;
    auto baseLabel = [](int32_t id) {
        auto* l = dynamic_cast<xcTextLabel*>(xScreenStack->xBase().xFindElement(id));
        return l != nullptr && l->xText() != nullptr ? std::string(l->xText()) : std::string();
    };
    doMapScreen(mapStartNew);
    event();  // the start kind
    event();  // command 2: the Axis turn screen
    event(xk_EVENT_KEY, ' ');
    event();
    const int16_t axisTurn = m.state.turn;
    ASSERT_EQ(axisTurn, 1);
    // The second turn's weather differs from the first's.
    const int second = m.state.weatherCode % 3 + 1;
    bool set = false;
    for (weatherEntry& w : m.block.weather)
        if (w.hasWeather() && w.turn() == 2) w.setCode(static_cast<unsigned>(second)), set = true;
    for (weatherEntry& w : m.block.weather)
        if (!set && !w.hasWeather()) {
            w.setTurn(2);
            w.setCode(static_cast<unsigned>(second));
            set = w.hasWeather();
        }
    ASSERT_EQ(scheduledWeather(m, 2), second);
    event(xk_EVENT_CLICK, mapControl::endTurn);
    event();  // command 2: the Allied computer's turns, then the Axis turn screen of the next turn
    ASSERT_TRUE(turnScreenIsOpen());
    ASSERT_EQ(m.state.forceToMove, forceAxis);
    ASSERT_EQ(m.state.turn, axisTurn + 1);
    EXPECT_EQ(screenArea(forceStripX, forceStripY, forceStripWidth, forceStripHeight), stripOf(forceAxis));
    const std::string turnBehind = baseLabel(mapControl::turnText), weatherBehind = baseLabel(mapControl::weatherText);
    EXPECT_FALSE(turnBehind.empty());
    EXPECT_FALSE(weatherBehind.empty());
    event(xk_EVENT_KEY, ' ');
    event();  // the phase start
    EXPECT_EQ(baseLabel(mapControl::turnText), turnBehind);
    EXPECT_EQ(baseLabel(mapControl::weatherText), weatherBehind);
}

} // namespace
} // namespace screentest
