// The map screen's controller over the real engine objects and data set, driven event by
// event: the start kinds, the pending commands, redraw levels, covered drawing, timers and
// smooth scrolling.
#include "tests/screens/gameDataFixture.h"

#include "engine/display/xcBmap.h"
#include "engine/controls/xcButton.h"
#include "engine/controls/xcLabel.h"
#include "engine/display/xcBmapList.h"
#include "engine/controls/xcScreen.h"
#include "engine/controls/xcScrollBar.h"
#include "engine/input/xcTimer.h"
#include "game/model/records/fileBytes.h"
#include "game/model/session/gameSession.h"
#include "game/model/files/saveFiles.h"
#include "game/model/files/scenarioFiles.h"
#include "game/screens/map/panels/panelPicture.h"
#include "game/screens/map/panels/sidePanel.h"
#include "game/screens/map/panels/stackPanel.h"
#include "game/screens/play/mapScreen.h"
#include "game/screens/play/startScreen.h"
#include "game/screens/play/turnScreen.h"
#include "game/screens/map/orders/mapOrders.h"
#include "game/model/rules/moveOrders.h"
#include "game/model/rules/movement.h"
#include "game/model/records/rosterLookups.h"
#include "game/model/records/hexGeometry.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <vector>

namespace screentest {
namespace {

using namespace tavik;

class MapController : public GameDataTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(bootWithScenario("bastogne"));
    }
    void TearDown() override {
        if (xScreenStack != nullptr) {
            xScreenStack->xCloseAllPopups();
            xScreenStack->xCloseScreen();
        }
    }
    // One engine event to whatever screen is on top.
    void event(int32_t kind = xk_EVENT_TICK, int32_t code = 0) {
        xScreenStack->xDispatchEvent(xcEvent::make(kind, code, 0, 0, 0, 0, 0));
    }
    bool topIs(int32_t stream) const { return xScreenStack->xCurrentScreenId() == stream; }
    // The opening: start kind, then the turn screen.
    void openNewGame() {
        doMapScreen(mapStartNew);
        ASSERT_TRUE(topIs(ids::streamOfScreen(ids::screenMap)));
        event();  // the start kind
        event();  // command 2: the turn screen
        ASSERT_TRUE(turnScreenIsOpen());
    }
    void startPhase() {
        event(xk_EVENT_KEY, ' ');
        ASSERT_FALSE(turnScreenIsOpen());
        event();  // command 3: the phase start
    }
    // The text of one of the map screen's own labels (also while a pop-up covers it).
    std::string baseLabel(int32_t id) {
        auto* l = dynamic_cast<xcTextLabel*>(xScreenStack->xBase().xFindElement(id));
        return l != nullptr && l->xText() != nullptr ? l->xText() : "";
    }
    std::vector<uint8_t> screenArea(int32_t x, int32_t y, int32_t w, int32_t h) {
        std::vector<uint8_t> out;
        for (int32_t j = 0; j < h; ++j)
            for (int32_t i = 0; i < w; ++i) out.push_back(platform.nullPresenter().pixelAt(x + i, y + j));
        return out;
    }
    // Two pictures of the view, equal but for the mouse pointer the cursor draws on the screen
    // (16 x 16 at most).
    static bool sameApartFromPointer(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
        int32_t left = mapViewWidth, top = mapViewHeight, right = -1, bottom = -1;
        for (size_t i = 0; i < a.size(); ++i) {
            if (a[i] == b[i]) continue;
            const int32_t x = static_cast<int32_t>(i) % mapViewWidth, y = static_cast<int32_t>(i) / mapViewWidth;
            left = std::min(left, x), right = std::max(right, x), top = std::min(top, y), bottom = std::max(bottom, y);
        }
        return right < 0 || (right - left < 16 && bottom - top < 16);
    }
    std::vector<uint8_t> viewBitmapArea() {
        xcBmap* view = xFindBmap(mapBitmap::view);
        std::vector<uint8_t> out;
        for (int32_t j = 0; j < mapViewHeight; ++j) {
            const uint8_t* row = view->xSurface() + (viewBitmapVisibleY + j) * view->xSurfacePitch() + viewBitmapVisibleX;
            out.insert(out.end(), row, row + mapViewWidth);
        }
        return out;
    }
};

TEST_F(MapController, ANewGameShowsTheAxisTurnAndItsPhase) {
    openNewGame();
    EXPECT_EQ(mapScreenState().commandsRun[mapCommandNextTurn], 1);
    startPhase();
    EXPECT_EQ(mapScreenState().commandsRun[mapCommandPhaseStart], 1);
    EXPECT_EQ(gameModel().state.viewingForce, forceAxis);
    event();
    EXPECT_GE(mapScreenState().commandsRun[mapCommandSidePanel], 1) << "the phase start draws the side panel";
    EXPECT_TRUE(sameApartFromPointer(screenArea(mapViewScreenX, mapViewScreenY, mapViewWidth, mapViewHeight), viewBitmapArea()));
}

TEST_F(MapController, PendingCommandsAreNeverLost) {
    openNewGame();
    startPhase();
    struct Case {
        std::vector<int> queued;
        std::vector<std::vector<int>> runPerEvent;  // what each following event runs
    };
    const Case cases[] = {
        {{6, 1}, {{1}, {6}}},          // 1 ends its event; 6 waits for the next
        {{1, 6}, {{1}, {6}}},
        {{6, 5}, {{5, 6}}},            // 5 and 6 run in one event, lowest first
        {{7, 5, 6}, {{5, 6, 7}}},      // 7 runs last and ends the event
        {{6, 6, 6}, {{6}}},
    };
    for (const Case& c : cases) {
        for (int command : c.queued) queueMapCommand(command);
        for (const std::vector<int>& expected : c.runPerEvent) {
            const MapScreenState before = mapScreenState();
            event();
            for (int command = 1; command <= 7; ++command) {
                const int ran = mapScreenState().commandsRun[command] - before.commandsRun[command];
                const bool want = std::find(expected.begin(), expected.end(), command) != expected.end();
                EXPECT_EQ(ran, want ? 1 : 0) << "command " << command;
            }
        }
        EXPECT_EQ(mapScreenState().pendingCommands, 0);
        // Command 7 left the withdrawal notice open over the map.
        xScreenStack->xCloseAllPopups();
    }
    // 6 then 2: the turn screen comes up and covers the map, and 6 still runs afterwards.
    queueMapCommand(6);
    queueMapCommand(2);
    EXPECT_EQ(queueMapCommand(5), 2) << "the lowest command pending is answered";
    const int sixBefore = mapScreenState().commandsRun[6];
    event();
    EXPECT_EQ(mapScreenState().commandsRun[2], 2);
    EXPECT_EQ(mapScreenState().commandsRun[6], sixBefore) << "2 ends the event";
    ASSERT_TRUE(turnScreenIsOpen()) << "the sequence showed the next force's turn screen";
    event(xk_EVENT_KEY, ' ');
    event();
    EXPECT_EQ(mapScreenState().commandsRun[6], sixBefore + 1);
}

TEST_F(MapController, RedrawLevelsKeepTheLargest) {
    struct Case {
        std::vector<int16_t> levels;
        int16_t expected;
    };
    const Case cases[] = {{{-17, -19}, -19}, {{-19, -17}, -19}, {{-19, -20}, -20}, {{-20, -21, -17}, -21},
                          {{-21, -20}, -21}, {{-17}, -17}};
    for (const Case& c : cases) {
        mapScreenState().redrawLevel = 0;
        for (int16_t level : c.levels) requestMapRedraw(level);
        EXPECT_EQ(mapScreenState().redrawLevel, c.expected);
    }
}

TEST_F(MapController, ASavedGameComesBackWithItsOriginAndSidePanel) {
    openNewGame();
    startPhase();
    saveViewState view;
    view.viewX = 30;
    view.viewY = 33;
    ASSERT_TRUE(saveToSlot(gameModel(), gameFileStore(), "test", 3, view));
    const int16_t turn = gameModel().state.turn;
    startScreenState().chosenSlot = 3;
    doMapScreen(mapStartSave);
    EXPECT_EQ(mapScreenState().startPending, 1) << "opening arms the start kind";
    event();  // the load
    EXPECT_EQ(gameModel().state.turn, turn);
    event();  // command 2: the force to move resumes with its turn screen
    ASSERT_TRUE(turnScreenIsOpen());
    event(xk_EVENT_KEY, ' ');
    event();
    EXPECT_GE(mapScreenState().commandsRun[mapCommandSidePanel], 1) << "the load's side panel was not lost";
    EXPECT_EQ(mapScreenView().originCol(), 30);
    EXPECT_EQ(mapScreenView().originRow(), 33);
    EXPECT_EQ(mapScreenState().commandsRun[mapCommandPhaseStart], 0) << "a resumed force does not start its phase again";
}

// The map's events wait while the turn screen is up: what the load asked them for (the view at
// its saved origin, the side panel) stands behind the turn screen already, and so do the clock
// and the turn and weather texts that the phase then shows.
TEST_F(MapController, BehindTheTurnScreenOfALoadedGameStandItsViewSidePanelAndClock) {
    openNewGame();
    startPhase();
    saveViewState view;
    view.viewX = 30;
    view.viewY = 33;
    ASSERT_TRUE(saveToSlot(gameModel(), gameFileStore(), "test", 3, view));
    const int force = gameModel().state.forceToMove;
    startScreenState().chosenSlot = 3;
    doMapScreen(mapStartSave);
    event();  // the load
    event();  // command 2: the turn screen
    ASSERT_TRUE(turnScreenIsOpen());
    EXPECT_EQ(mapScreenView().originCol(), 30);
    EXPECT_EQ(mapScreenView().originRow(), 33);
    // The force strip of the force to move beside the minimap.
    const PixelSurface sheet = mapScreenSheets().surface(panelBitmap::sidePanel);
    const int k = force == forceUS ? 0 : force == forceBritish ? 1 : 2;
    std::vector<uint8_t> strip, clockBlank;
    for (int32_t y = 0; y < forceStripHeight; ++y)
        for (int32_t x = 0; x < forceStripWidth; ++x) strip.push_back(sheet.row(y)[369 + 33 * k + x]);
    EXPECT_EQ(screenArea(forceStripX, forceStripY, forceStripWidth, forceStripHeight), strip);
    // The clock's strip holds a time, not its bare background.
    for (int32_t y = 0; y < 19; ++y)
        for (int32_t x = 0; x < 76; ++x) clockBlank.push_back(sheet.row(20 + y)[x]);
    const PixelSurface backdrop = mapBackdropSurface();
    std::vector<uint8_t> toolBar;
    for (int32_t y = 0; y < 19; ++y)
        for (int32_t x = 0; x < 76; ++x) toolBar.push_back(backdrop.row(y)[540 + x]);
    const std::vector<uint8_t> clockShown = screenArea(540, 0, 76, 19);
    EXPECT_NE(clockShown, toolBar) << "no clock behind the turn screen";
    EXPECT_NE(clockShown, clockBlank) << "the clock is blank behind the turn screen";
    const std::string turnBehind = baseLabel(mapControl::turnText), weatherBehind = baseLabel(mapControl::weatherText);
    EXPECT_FALSE(turnBehind.empty());
    EXPECT_FALSE(weatherBehind.empty());
    event(xk_EVENT_KEY, ' ');
    event();
    EXPECT_EQ(baseLabel(mapControl::turnText), turnBehind);
    EXPECT_EQ(baseLabel(mapControl::weatherText), weatherBehind);
}

TEST_F(MapController, ADamagedSaveGoesBackToTheStartScreenWithABox) {
    vorn::test::TempRoots::write(roots.roots.userDir / "save" / "game04.sav", std::string(300, 'x'));
    startScreenState().chosenSlot = 4;
    doMapScreen(mapStartSave);
    event();
    EXPECT_FALSE(mapScreenState().open);
    EXPECT_TRUE(topIs(ids::streamOfPopup(ids::popupMessageBox))) << "the loader's message";
    EXPECT_EQ(xScreenStack->xBase().xStreamId(), ids::streamOfScreen(ids::screenStart));
    EXPECT_EQ(mapScreenState().commandsRun[mapCommandNextTurn], 0) << "no turn 0 is played";
}

TEST_F(MapController, ACoveredMapIsDrawnOffScreenAndShownCurrentWhenUncovered) {
    openNewGame();
    const std::vector<uint8_t> popup = screenArea(82, 106, 300, 200);
    // The game changes under the turn screen and something redraws the map meanwhile.
    unitRecord& u = gameModel().unit(1);
    redrawMapView(mapRedrawAll);
    EXPECT_EQ(screenArea(82, 106, 300, 200), popup) << "the pop-up was drawn over";
    u.hexX = static_cast<uint8_t>(mapScreenView().originCol() + 3);
    u.hexY = static_cast<uint8_t>(mapScreenView().originRow() + 3);
    u.setFlag(unitOnMap, true);
    event(xk_EVENT_KEY, ' ');
    ASSERT_FALSE(turnScreenIsOpen());
    mapScreenView().forget();
    const std::vector<uint8_t> shown = screenArea(mapViewScreenX, mapViewScreenY, mapViewWidth, mapViewHeight);
    redrawMapView(mapRedrawAll);
    EXPECT_TRUE(sameApartFromPointer(shown, viewBitmapArea())) << "the uncovered map shows the game as it is now";
}

TEST_F(MapController, TimersOnlyAskAndStopWithTheScreen) {
    openNewGame();
    for (int i = 0; i < 10; ++i) xTimer->xTick();
    EXPECT_TRUE(mapScreenState().secondTickDue);
    EXPECT_TRUE(mapScreenState().fastTickDue);
    xScreenStack->xCloseAllPopups();
    xScreenStack->xCloseScreen();
    mapScreenState().secondTickDue = mapScreenState().fastTickDue = false;
    for (int i = 0; i < 20; ++i) xTimer->xTick();
    EXPECT_FALSE(mapScreenState().secondTickDue) << "the timer slots were left set";
    EXPECT_FALSE(mapScreenState().fastTickDue);
}

TEST_F(MapController, SmoothScrollShowsEachStepPaced) {
    openNewGame();
    startPhase();
    MapView& v = mapScreenView();
    v.moveOrigin(v.bounds().minCol, v.bounds().minRow);
    const HexCoord target{v.bounds().maxOriginCol(), v.bounds().minRow};
    const size_t steps = v.smoothScrollPath(target).size();
    ASSERT_GT(steps, 5u);
    const int presents = platform.nullPresenter().presentCount();
    const uint64_t start = clock.nowMs64();
    scrollMapViewTo(target.col, -1);
    EXPECT_EQ(v.originCol(), target.col);
    EXPECT_GE(platform.nullPresenter().presentCount() - presents, static_cast<int>(steps));
    const uint64_t took = clock.nowMs64() - start;
    EXPECT_GE(took, 16u * (steps - 1 < 18 ? steps - 1 : 18));
    EXPECT_LE(took, 320u);
}

} // namespace
} // namespace screentest

namespace screentest {
namespace {

TEST_F(MapController, ToolButtonsAreEnabledAndOrdersWaitForASelection) {
    openNewGame();
    startPhase();
    // Without a selection the order buttons that need one are disabled; Next Unit is not.
    for (int32_t id : {3, 6, 7, 9, 10, 11}) {
        auto* control = dynamic_cast<xcControl*>(xScreenStack->xBase().xFindElement(id));
        ASSERT_NE(control, nullptr) << id;
        EXPECT_EQ(control->xGetState(), 2) << id;
    }
    for (int32_t id : {5, mapControl::endTurn, mapControl::borders, mapControl::mapDetail, mapControl::gameMenu, mapControl::status,
                       mapControl::alliedOb, mapControl::axisOb, mapControl::history}) {
        auto* control = dynamic_cast<xcControl*>(xScreenStack->xBase().xFindElement(id));
        ASSERT_NE(control, nullptr) << id;
        EXPECT_NE(control->xGetState(), 2) << id;
    }
}

} // namespace
} // namespace screentest

namespace screentest {
namespace {

TEST_F(MapController, EveryHexOfEachScenarioCanBeBroughtIntoView) {
    for (const char* name : {"bastogne", "north", "campaign"}) {
        GameModel& m = gameModel();
        m.clear();
        std::strcpy(m.state.scenarioName, name);
        ASSERT_EQ(loadScenario(gameDispatcher(), gameFileStore(), ScenarioLoadOptions{}), scenarioLoaded) << name;
        MapView& v = mapScreenView();
        const MapBounds b = boundsFromState(m.state.viewBounds);
        EXPECT_EQ(b.minCol, m.state.viewBounds[0]) << name << ": the scenario's own rectangle is used";
        EXPECT_EQ(b.maxRow, m.state.viewBounds[3]) << name;
        v.setBounds(b);
        for (int32_t col = b.minCol; col <= b.maxCol; ++col)
            for (int32_t row = b.minRow; row <= b.maxRow; ++row) {
                const HexCoord o = v.centringOrigin(col, row);
                v.moveOrigin(o.col, o.row);
                ASSERT_TRUE(v.hexInView(col, row, false)) << name << " " << col << "," << row;
                ASSERT_TRUE(b.contains(v.originCol(), v.originRow())) << name;
            }
    }
}

} // namespace
} // namespace screentest

namespace screentest {
namespace {

// The bars show the view's origin within its bounds, a tenth of the range a page; a view moved
// while a pop-up covers the map is shown on them once the map is uncovered.
TEST_F(MapController, ScrollBarsFollowTheViewAlsoWhenItMovedUnderAPopUp) {
    openNewGame();
    MapView& v = mapScreenView();
    const MapBounds b = v.bounds();
    ASSERT_GT(b.maxOriginRow(), b.minRow) << "the vertical bar is in use";
    auto* h = dynamic_cast<xcScrollBar*>(xScreenStack->xBase().xFindElement(mapControl::hScroll));
    auto* vbar = dynamic_cast<xcScrollBar*>(xScreenStack->xBase().xFindElement(mapControl::vScroll));
    ASSERT_NE(h, nullptr);
    ASSERT_NE(vbar, nullptr);
    auto expectBarsOnView = [&](const char* when) {
        EXPECT_EQ(h->xValue(), v.originCol()) << when;
        EXPECT_EQ(vbar->xValue(), v.originRow()) << when;
        EXPECT_EQ(h->xMinimum(), b.minCol) << when;
        EXPECT_EQ(h->xMaximum(), b.maxOriginCol()) << when;
        EXPECT_EQ(h->xPageStep(), std::max(1, (b.maxOriginCol() - b.minCol) / 10)) << when;
        EXPECT_EQ(vbar->xMinimum(), b.minRow) << when;
        EXPECT_EQ(vbar->xMaximum(), b.maxOriginRow()) << when;
        EXPECT_EQ(vbar->xPageStep(), std::max(1, (b.maxOriginRow() - b.minRow) / 10)) << when;
        EXPECT_TRUE(vbar->xIsEnabled()) << when;
    };
    // The turn screen covers the map.
    jumpMapViewTo(b.minCol + 5, b.minRow + 4);
    ASSERT_EQ(v.originCol(), b.minCol + 5);
    startPhase();
    expectBarsOnView("moved under the turn screen");
    jumpMapViewTo(b.minCol + 1, b.minRow + 2);
    ASSERT_EQ(v.originCol(), b.minCol + 1);
    expectBarsOnView("moved on top");
}

TEST_F(MapController, ScrollBarsMoveOneCoordinateAndKeysToggleTheDisplay) {
    openNewGame();
    startPhase();
    MapView& v = mapScreenView();
    v.moveOrigin(v.bounds().minCol + 2, v.bounds().minRow + 3);
    const int32_t row = v.originRow();
    auto* h = dynamic_cast<xcScrollBar*>(xScreenStack->xBase().xFindElement(mapControl::hScroll));
    ASSERT_NE(h, nullptr);
    h->xSetValue(v.bounds().minCol + 9);
    event(xk_EVENT_SCROLL, mapControl::hScroll);
    EXPECT_EQ(v.originCol(), v.bounds().minCol + 9);
    EXPECT_EQ(v.originRow(), row) << "the horizontal bar keeps the row";
    const MapDisplay before = v.display();
    for (int32_t key : {'p', 's', 'u', '2'}) event(xk_EVENT_KEY, key);
    EXPECT_NE(v.display().flags[7], before.flags[7]);
    EXPECT_NE(v.display().flags[8], before.flags[8]);
    EXPECT_NE(v.display().showUnits, before.showUnits);
    EXPECT_NE(v.display().labels, before.labels);
    event(xk_EVENT_KEY, 'c');
    EXPECT_TRUE(v.display().flags[5] && v.display().flags[6]) << "borders: both on";
    event(xk_EVENT_CLICK, mapControl::mapDetail);
    EXPECT_NE(v.display().detailed, before.detailed);
    EXPECT_TRUE(v.display().roadOverlay && v.display().hexsideOverlay) << "our detailed tiles carry no roads or rivers";
}

} // namespace
} // namespace screentest

namespace screentest {
namespace {

// The orders of the person at the map, event by event: what a press selects, the stack groups
// the panel's slots give, and what an undo puts back on this machine's screen.
class MapOrders : public MapController {
protected:
    void SetUp() override {
        MapController::SetUp();
        ASSERT_NO_FATAL_FAILURE(openNewGame());
        ASSERT_NO_FATAL_FAILURE(startPhase());
        event();
        xScreenStack->xCloseAllPopups();
        ASSERT_TRUE(topIs(ids::streamOfScreen(ids::screenMap)));
    }
    // A unit of the force to move on the map that can take a step, with the hex of that step.
    int unitThatCanStep(HexXY& step) {
        GameModel& m = gameModel();
        for (int slot = 1; slot < unitCount; ++slot) {
            const unitRecord& u = m.unit(slot);
            if (!onMapUnit(u) || static_cast<int>(u.force()) != m.state.forceToMove) continue;
            selectStackOfUnit(slot);
            const moveOrder& o = m.order;
            for (int d = 0; d < 6; ++d) {
                const HexXY n = neighbourOf(u.hexX, u.hexY, d);
                if (!isOnMap(m, n.x, n.y)) continue;
                bool empty = true;
                for (int i = 1; i < unitCount; ++i)
                    if (onMapUnit(m.unit(i)) && m.unit(i).hexX == n.x && m.unit(i).hexY == n.y) empty = false;
                const int cost = moveCostInDirection(m, u.hexX, u.hexY, d, o.moveClass, 10);
                if (empty && cost > 0 && cost <= o.movementLeft) {
                    step = n;
                    return slot;
                }
            }
        }
        return 0;
    }
    // A screen point inside hex (col, row) of the view as it stands.
    bool pointOnHex(int32_t col, int32_t row, int32_t& x, int32_t& y) {
        int64_t sx = 0, sy = 0, n = 0;
        for (int32_t py = mapViewScreenY; py < mapViewScreenY + mapViewHeight; py += 2)
            for (int32_t px = mapViewScreenX; px < mapViewScreenX + mapViewWidth; px += 2) {
                const HexCoord h = mapScreenView().hexAtScreen(px, py);
                if (h.col == col && h.row == row) sx += px, sy += py, ++n;
            }
        if (n == 0) return false;
        x = static_cast<int32_t>(sx / n);
        y = static_cast<int32_t>(sy / n);
        const HexCoord h = mapScreenView().hexAtScreen(x, y);
        return h.col == col && h.row == row;
    }
    void press(int32_t kind, int32_t code, int32_t x, int32_t y) {
        xScreenStack->xDispatchEvent(xcEvent::make(kind, code, 0, x, y, 0, 0));
    }
};

// Every press and release on the map that changes the selection or the path draws the view
// once: the next event finds no redraw still asked for (it would draw the view a second time).
TEST_F(MapOrders, EachPressAndReleaseOnTheMapDrawsTheViewOnce) {
    HexXY step{};
    const int unit = unitThatCanStep(step);
    ASSERT_NE(unit, 0);
    doOrderCommand(9);  // deselect: the release below selects
    const unitRecord& u = gameModel().unit(unit);
    const HexXY start{u.hexX, u.hexY};
    const HexCoord o = mapScreenView().centringOrigin(start.x, start.y);
    jumpMapViewTo(o.col, o.row);
    event();
    ASSERT_EQ(mapScreenState().redrawLevel, 0);
    int32_t x = 0, y = 0, sx = 0, sy = 0;
    ASSERT_TRUE(pointOnHex(start.x, start.y, x, y));
    ASSERT_TRUE(pointOnHex(step.x, step.y, sx, sy));
    struct Case {
        const char* what;
        int32_t kind, x, y;
    };
    const Case cases[] = {
        {"the press on the unit", xk_EVENT_DRAG_START, x, y},
        {"the release that selects it", xk_EVENT_DRAG_END, x, y},
        {"the press that plans the path", xk_EVENT_DRAG_START, sx, sy},
        {"the release that moves", xk_EVENT_DRAG_END, sx, sy},
    };
    for (const Case& c : cases) {
        press(c.kind, mapControl::map, c.x, c.y);
        EXPECT_EQ(mapScreenState().redrawLevel, 0) << c.what;
    }
    EXPECT_EQ(gameModel().order.selectionActive, 1);
    EXPECT_EQ(u.hexX, step.x) << "the press and release moved the stack";
    EXPECT_EQ(u.hexY, step.y);
}

// A unit told by its panel slot to move along takes the lead's stack group, and a lead without
// one gets the lowest free number as Space gives it: never 0 or 1. With every number in use
// both say so and change nothing.
TEST_F(MapOrders, PanelSlotsAndSpaceGiveTheSameFreeGroupNumbers) {
    GameModel& m = gameModel();
    HexXY step{};
    const int lead = unitThatCanStep(step);
    ASSERT_NE(lead, 0);
    // A second unit of the force joins the lead's hex; every group is cleared but one.
    int other = 0, far = 0;
    for (int slot = 1; slot < unitCount; ++slot) {
        unitRecord& u = m.unit(slot);
        if (static_cast<int>(u.force()) != m.state.forceToMove || !onMapUnit(u)) continue;
        u.setStackGroup(0);
        if (slot == lead) continue;
        // One already beside the lead comes second in the panel; else the first one joins it.
        if (u.hexX == m.unit(lead).hexX && u.hexY == m.unit(lead).hexY && (other == 0 || m.unit(other).hexX != u.hexX ||
                                                                           m.unit(other).hexY != u.hexY)) {
            if (other != 0 && far == 0) far = other;
            other = slot;
        } else if (other == 0) {
            other = slot;
        } else if (far == 0) {
            far = slot;
        }
    }
    ASSERT_NE(far, 0);
    m.unit(other).hexX = m.unit(lead).hexX;
    m.unit(other).hexY = m.unit(lead).hexY;
    m.unit(far).setStackGroup(2);
    struct Case {
        const char* what;
        std::function<bool()> order;
        bool otherMovesFirst;  // Space groups the units that move; the slot brings one in
    };
    const Case cases[] = {
        {"the panel's second slot", [] { return onUnitSlotClick(1); }, false},
        {"Space", [] { return groupOrUngroupStack(true); }, true},
    };
    auto selectPair = [&](const Case& c) {
        m.unit(lead).setStackGroup(0);
        m.unit(other).setStackGroup(0);
        selectStackOfUnit(lead);
        ASSERT_EQ(m.order.units[1], other);
        ASSERT_EQ(m.order.moving[1], 0) << "without a group the second unit stays";
        if (c.otherMovesFirst) m.order.moving[1] = static_cast<int16_t>(other);
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_NO_FATAL_FAILURE(selectPair(c));
        ASSERT_TRUE(c.order());
        EXPECT_EQ(m.unit(lead).stackGroup(), 3u) << "2 is taken, 0 and 1 are never given";
        EXPECT_EQ(m.unit(other).stackGroup(), 3u);
        EXPECT_EQ(xScreenStack->xDepth(), 0);
    }

    // Every number from 2 to 254 taken by units of the force on the map.
    std::vector<int> filled;
    for (int slot = 1; slot < unitCount && filled.size() < 253; ++slot) {
        unitRecord& u = m.unit(slot);
        if (slot == lead || slot == other) continue;
        if (!onMapUnit(u)) {
            u.setForce(static_cast<unsigned>(m.state.forceToMove));
            u.hexX = static_cast<uint8_t>(m.state.viewBounds[0]);
            u.hexY = static_cast<uint8_t>(m.state.viewBounds[1]);
            u.setFlag(unitOnMap, true);
        }
        if (static_cast<int>(u.force()) != m.state.forceToMove) continue;
        filled.push_back(slot);
        u.setStackGroup(static_cast<unsigned>(filled.size() + 1));
    }
    ASSERT_EQ(filled.size(), 253u);
    ASSERT_EQ(findFreeGroupNumber(m), 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_NO_FATAL_FAILURE(selectPair(c));
        EXPECT_FALSE(c.order());
        EXPECT_EQ(m.unit(lead).stackGroup(), 0u);
        EXPECT_EQ(m.unit(other).stackGroup(), 0u);
        ASSERT_GT(xScreenStack->xDepth(), 0) << "a message box says why";
        xScreenStack->xCloseAllPopups();
    }
}

// Undo on the machine of the force to move: the view goes back to where it stood when the
// move was made, and the next-unit search measures from the hex the unit stands on again.
TEST_F(MapOrders, UndoBringsBackTheViewAndTheNextUnitSearchFollowsTheUnit) {
    GameModel& m = gameModel();
    HexXY step{};
    const int unit = unitThatCanStep(step);
    ASSERT_NE(unit, 0);
    const HexXY start{m.unit(unit).hexX, m.unit(unit).hexY};
    MapView& v = mapScreenView();
    const HexCoord origin = v.centringOrigin(start.x, start.y);
    jumpMapViewTo(origin.col, origin.row);
    const HexCoord before{v.originCol(), v.originRow()};
    ASSERT_TRUE(gameSession().moves().setDestination(step.x, step.y, true, false));
    ASSERT_EQ(m.unit(unit).hexX, step.x);
    ASSERT_TRUE(gameSession().moves().undoAvailable());
    // The player scrolls away before taking the move back.
    const MapBounds b = v.bounds();
    jumpMapViewTo(before.col == b.minCol ? b.maxOriginCol() : b.minCol, before.row == b.minRow ? b.maxOriginRow() : b.minRow);
    ASSERT_FALSE(v.originCol() == before.col && v.originRow() == before.row);
    const MapOrdersState& orders = mapOrdersState();
    ASSERT_FALSE(orders.nextOriginCol == start.x && orders.nextOriginRow == start.y);

    press(xk_EVENT_CLICK, 8, 0, 0);
    EXPECT_EQ(m.unit(unit).hexX, start.x);
    EXPECT_EQ(m.unit(unit).hexY, start.y);
    EXPECT_EQ(v.originCol(), before.col);
    EXPECT_EQ(v.originRow(), before.row);
    EXPECT_EQ(orders.nextOriginCol, start.x);
    EXPECT_EQ(orders.nextOriginRow, start.y);
    auto* h = dynamic_cast<xcScrollBar*>(xScreenStack->xBase().xFindElement(mapControl::hScroll));
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(h->xValue(), before.col) << "the scroll bars show the view as it is";
    EXPECT_EQ(mapScreenState().redrawLevel, 0) << "the click's redraw was served";
}

} // namespace
} // namespace screentest
