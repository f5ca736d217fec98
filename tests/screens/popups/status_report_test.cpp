// The status report: which column and value each destroyed unit gets and the texts of a
// place, on the model; and the pop-up over a loaded scenario, opened from the map's status
// button and from the end screen, with its buttons, its columns of losses and its list.
#include "tests/screens/gameDataFixture.h"

#include <memory>
#include <numeric>

#include "engine/controls/xcControl.h"
#include "engine/controls/xcLabel.h"
#include "engine/controls/xcScreen.h"
#include "game/model/records/GameModel.h"
#include "game/model/rules/combatResolution.h"
#include "game/harness/fixtureModel.h"
#include "game/model/session/gameSession.h"
#include "game/model/rules/victoryPoints.h"
#include "game/screens/play/endOfGame.h"
#include "game/screens/play/mapScreen.h"
#include "game/screens/map/view/miniMap.h"
#include "game/screens/popups/statusReport.h"
#include "game/screens/play/turnScreen.h"

namespace screentest {
namespace {

using namespace tavik;
using namespace tavik::screens;

TEST(StatusReportData, LossesFallIntoTheirGroupsColumnWithTheirPointsAndSupplyCellsFollow) {
    auto m = std::make_unique<GameModel>();
    buildFixtureModel(*m);
    // Per lost step, Axis values: group 3 = 4, group 1 = 5, group 2 = 6, group 4 = 2.
    m->victory.classValues[2] = classVpEntry{4, 5, 6, 2, 0};
    m->victory.classValues[1] = classVpEntry{1, 1, 1, 1, 0};
    struct Case {
        const char* what;
        int unitClass, moveClass, highestStep;
        bool withdrawn;
        int column, value;   // column -1: not a loss
    };
    const Case cases[] = {
        {"foot, two steps", classInfantry, 4, 1, false, 1, 4},
        {"motorised class", classMotorised, 4, 0, false, 0, 4},
        {"movement class 3", classMechanised, 3, 2, false, 0, 12},
        {"movement class 1", classArmour, 1, 2, false, 2, 15},
        {"movement class 2", classArmour, 2, 0, false, 3, 6},
        {"a step beyond the table counts once", classInfantry, 4, 7, false, 1, 2},
        {"withdrawn", classInfantry, 4, 1, true, -1, 0},
        {"a supply unit counts through the tally", classSupply, 0, 0, false, -1, 0},
    };
    int slot = 20;
    for (const Case& c : cases) {
        placeFixtureUnit(*m, slot, forceAxis, 9, 9);
        unitRecord& u = m->unit(slot);
        u.unitClass = static_cast<uint8_t>(c.unitClass);
        u.moveClass = static_cast<uint8_t>(c.moveClass);
        u.highestStep = static_cast<uint8_t>(c.highestStep);
        eliminateUnit(*m, slot, RuleHooks{});
        u.setWithdrawn(c.withdrawn);
        const DestroyedColumns columns = destroyedUnitsOf(*m, m->victory, sideAxis);
        int foundIn = -1, value = 0;
        for (int col = 0; col < statusColumns; ++col)
            for (const DestroyedCell& cell : columns.cells[col])
                if (cell.slot == slot) {
                    foundIn = col;
                    value = cell.value;
                }
        EXPECT_EQ(foundIn, c.column) << c.what;
        EXPECT_EQ(value, c.value) << c.what;
        EXPECT_EQ(sideHasDestroyedUnits(*m, m->victory, sideAllied), c.column >= 0) << c.what;
        EXPECT_TRUE(destroyedUnitsOf(*m, m->victory, sideAllied).longest() == 0) << c.what;
        u = unitRecord{};
        ++slot;
    }

    // Two supply units lost by the Axis: cells of group 1's value after the units of column 2.
    placeFixtureUnit(*m, 40, forceAxis, 9, 9);
    m->unit(40).moveClass = 1;
    eliminateUnit(*m, 40, RuleHooks{});
    m->victory.tallyOf(sideAxis).word[tallySupplyLost] = 2;
    DestroyedColumns columns = destroyedUnitsOf(*m, m->victory, sideAxis);
    ASSERT_EQ(columns.count(2), 3);
    EXPECT_EQ(columns.cells[2][0].slot, 40);
    EXPECT_EQ(columns.cells[2][1].slot, 0);
    EXPECT_EQ(columns.cells[2][2].value, 5);
    EXPECT_EQ(columns.total[2], 10 + 5 + 5);
    // The columns' totals are the points the Allies are credited with for Axis losses.
    victoryBlock totals = m->victory;
    computeVictoryTotalsInto(*m, totals);
    const sideTally& axis = totals.tallyOf(sideAxis);
    EXPECT_EQ(std::accumulate(std::begin(columns.total), std::end(columns.total), 0),
              axis.word[12] + axis.word[13] + axis.word[14] + axis.word[15]);
    // A tally from a damaged save adds no cells for a negative count and no more than the slots.
    m->victory.tallyOf(sideAxis).word[tallySupplyLost] = -3;
    EXPECT_EQ(destroyedUnitsOf(*m, m->victory, sideAxis).count(2), 1);
    m->victory.tallyOf(sideAxis).word[tallySupplyLost] = 30000;
    EXPECT_EQ(destroyedUnitsOf(*m, m->victory, sideAxis).count(2), 1 + unitCount);
    m->unit(40) = unitRecord{};
    m->victory.tallyOf(sideAxis).word[tallySupplyLost] = 1;
    EXPECT_TRUE(sideHasDestroyedUnits(*m, m->victory, sideAllied)) << "a lost supply unit is a loss";
    EXPECT_FALSE(sideHasDestroyedUnits(*m, m->victory, sideAxis));
}

TEST(StatusReportData, PlacesTheirWindowsTurnsHeldAndPointsForEachSide) {
    auto m = std::make_unique<GameModel>();
    buildFixtureModel(*m);
    m->state.turn = 4;
    m->state.lastTurn = 10;
    m->state.sideToMove = sideAxis;
    // Ardel (2,2) Allied, Brevin (5,6) contested, Corlay (10,4) Axis; slot 4 has a hex nobody owns.
    m->cell(5, 6).setOwner(sideContested);
    m->cities[4].hexX = 12;
    m->cities[4].hexY = 12;
    m->cell(12, 12).setOwner(0);
    EXPECT_EQ(statusPlaces(*m), (std::vector<int>{1, 2, 3}));
    // A place beyond the scenario's bounds (a place of the campaign only) is not listed.
    m->state.viewBounds[2] = 9;
    EXPECT_EQ(statusPlaces(*m), (std::vector<int>{1, 2}));
    m->state.viewBounds[2] = fixtureColumns;
    EXPECT_EQ(placeHolder(*m, 1), sideAllied);
    EXPECT_EQ(placeHolder(*m, 2), sideAxis) << "contested counts as the side to move";
    EXPECT_EQ(placeHolder(*m, 4), 0);
    EXPECT_EQ(placeHolder(*m, -1), 0);
    EXPECT_EQ(placeHolder(*m, cityCount), 0);

    cityVpRecord& r = m->victory.cities[3];
    r.axisFirst[0] = 3, r.axisLast[0] = 10, r.axisPoints[0] = 5;
    r.axisFirst[1] = 0, r.axisLast[1] = 0, r.axisPoints[1] = 9;
    r.axisFirst[2] = 12, r.axisLast[2] = 20, r.axisPoints[2] = 1;
    r.alliedFirst[0] = 1, r.alliedLast[0] = 0, r.alliedPoints[0] = 2;
    r.axisAccumulated = 15, r.axisTurnsHeld = 3;
    r.alliedAccumulated = 4, r.alliedTurnsHeld = 2;
    struct WindowCase {
        int side, window;
        const char* text;
    };
    const WindowCase windows[] = {
        {sideAxis, 0, " 5 VP's (T3 - 10)"}, {sideAxis, 1, " -"}, {sideAxis, 2, " 1 VP (T12 - 20)"},
        {sideAllied, 0, " 2 VP's (T1 - 0)"}, {sideAllied, 1, " -"}, {sideAxis, 3, " -"},
    };
    for (const WindowCase& w : windows) EXPECT_EQ(placeWindowText(r, w.side, w.window), w.text) << w.side << "/" << w.window;

    // The holder counts the turn it is in and its window's points now; the other side what it has.
    EXPECT_EQ(placeTurnsHeld(*m, 3, sideAxis), 4);
    EXPECT_EQ(placeTurnsHeld(*m, 3, sideAllied), 2);
    EXPECT_EQ(placePointsGained(*m, 3, sideAxis), 15 + 5);
    EXPECT_EQ(placePointsGained(*m, 3, sideAllied), 4);
    m->state.turn = 11;
    EXPECT_EQ(placeTurnsHeld(*m, 3, sideAxis), 3) << "after the last turn nothing more is held";

    // A press picks the nearest listed place within six hexes; a tie goes to the later slot.
    const std::vector<int> places = statusPlaces(*m);
    EXPECT_EQ(nearestPlace(*m, places, 2, 3), 1);
    EXPECT_EQ(nearestPlace(*m, places, 9, 4), 3);
    EXPECT_EQ(nearestPlace(*m, places, 40, 40), -1);
    m->cities[5] = m->cities[1];
    EXPECT_EQ(nearestPlace(*m, {1, 5}, 2, 3), 5);
}

// The program over the Bastogne scenario with the map screen open at its first phase.
class StatusReportPopup : public GameDataTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(bootWithScenario("bastogne"));
        resetStatusReport();
        doMapScreen(mapStartNew);
        event();
        event();
        ASSERT_TRUE(turnScreenIsOpen());
        event(xk_EVENT_KEY, ' ');
        event();
        ASSERT_TRUE(mapScreenIsTop());
    }
    void TearDown() override {
        xScreenStack->xCloseAllPopups();
        xScreenStack->xCloseScreen();
        resetStatusReport();
    }
    void event(int32_t kind = xk_EVENT_TICK, int32_t code = 0, int32_t x = 0, int32_t y = 0) {
        xScreenStack->xDispatchEvent(xcEvent::make(kind, code, 0, 0, 0, x, y));
    }
    void click(int32_t id) { event(xk_EVENT_CLICK, id); }
    void press(int32_t id, int32_t x, int32_t y) {
        xcEvent e;
        e.xSet(xk_EVENT_DRAG_START, id, 0, 0, 0, x, y);
        statusReportEvent(&e);
    }
    int16_t state(int32_t id) {
        auto* c = dynamic_cast<xcControl*>(xScreenStack->xFindElement(id));
        return c != nullptr ? static_cast<int16_t>(c->xGetState()) : -1;
    }
    std::string label(int32_t id) {
        auto* l = dynamic_cast<xcTextLabel*>(xScreenStack->xFindElement(id));
        return l != nullptr ? l->xText() : "?";
    }
    // Eliminates `n` Axis units of the foot group as combat does.
    void destroyAxisFoot(int n) {
        GameModel& m = gameModel();
        for (int slot = 1; slot < unitCount && n > 0; ++slot) {
            const unitRecord& u = m.unit(slot);
            if (u.id == 0 || u.side() != sideAxis || u.eliminated() || u.unitClass == classSupply || unitLossGroup(u) != 4)
                continue;
            eliminateUnit(m, slot, gameSession().ruleHooks());
            --n;
        }
        ASSERT_EQ(n, 0) << "the scenario has too few Axis foot units";
    }
    // The screen's pixels of a rectangle of the pop-up.
    std::vector<uint8_t> pixels(int32_t x, int32_t y, int32_t w, int32_t h) {
        xScreenStack->xModifyForOffset(x, y);
        std::vector<uint8_t> out;
        for (int32_t j = 0; j < h; ++j)
            for (int32_t i = 0; i < w; ++i) out.push_back(platform.nullPresenter().pixelAt(x + i, y + j));
        return out;
    }
};

TEST_F(StatusReportPopup, TheUnitsButtonsFollowWhatEachSideHasDestroyed) {
    struct Case {
        const char* what;
        int axisFoot;          // Axis foot units eliminated
        int alliedSupply;      // Allied supply units lost
        int16_t alliedUnits, axisUnits;
        int view;              // the view it opens on
    };
    const Case cases[] = {
        {"nothing destroyed", 0, 0, 2, 2, statusViewPlaces},
        {"Axis units destroyed", 2, 0, 0, 2, statusViewPlaces},
        {"an Allied supply unit lost", 2, 1, 0, 0, statusViewPlaces},
    };
    auto* button = dynamic_cast<xcControl*>(xScreenStack->xBase().xFindElement(mapControl::status));
    ASSERT_NE(button, nullptr);
    EXPECT_NE(button->xGetState(), 2) << "the map's status button is enabled";
    for (const Case& c : cases) {
        ASSERT_NO_FATAL_FAILURE(destroyAxisFoot(c.axisFoot));
        for (int k = 0; k < c.alliedSupply; ++k) gameSession().ruleHooks().supplyUnitLost(gameModel(), sideAllied);
        event(xk_EVENT_CLICK, mapControl::status);
        ASSERT_TRUE(statusReportIsOpen()) << c.what << log();
        EXPECT_EQ(statusReportState().view, c.view) << c.what;
        EXPECT_EQ(statusReportState().side, sideAxis) << c.what;
        EXPECT_EQ(state(statusControl::axisPlaces), 1) << c.what << ": the view drawn is shown pressed";
        EXPECT_EQ(state(statusControl::alliedUnits), c.alliedUnits) << c.what;
        EXPECT_EQ(state(statusControl::axisUnits), c.axisUnits) << c.what;
        // A disabled view cannot be asked for.
        if (c.alliedUnits == 2) {
            EXPECT_FALSE(showStatusView(sideAllied, statusViewUnits)) << c.what;
        }
        click(statusControl::close);
        EXPECT_TRUE(mapScreenIsTop()) << c.what;
    }
    // The points shown are those of the game's totals, "-" for none.
    event(xk_EVENT_CLICK, mapControl::status);
    victoryBlock v = gameModel().victory;
    computeVictoryTotalsInto(gameModel(), v);
    const sideTally& axis = v.tallyOf(sideAxis);
    const int axisLossPoints = axis.word[12] + axis.word[13] + axis.word[14] + axis.word[15];
    ASSERT_GT(axisLossPoints, 0);
    EXPECT_EQ(label(statusControl::alliedLosses), std::to_string(axisLossPoints));
    EXPECT_EQ(label(statusControl::alliedTotal), std::to_string(v.tallyOf(sideAllied).word[tallyCurrent]));
}

TEST_F(StatusReportPopup, MoreThanTwelveLossesStayInsideTheColumnAndScroll) {
    // The column of twelve as drawn: the area above its top row is the reference.
    ASSERT_NO_FATAL_FAILURE(destroyAxisFoot(12));
    openStatusReport();
    ASSERT_TRUE(showStatusView(sideAllied, statusViewUnits));
    using namespace statusLayout;
    const int32_t x = columnX + columnStep;
    const std::vector<uint8_t> reference = pixels(x, viewY, cellWidth, topRowY - viewY);
    EXPECT_EQ(state(statusControl::down), 2);
    click(statusControl::close);

    ASSERT_NO_FATAL_FAILURE(destroyAxisFoot(3));
    openStatusReport();
    ASSERT_TRUE(showStatusView(sideAllied, statusViewUnits));
    EXPECT_EQ(statusReportState().columns.count(1), 15);
    EXPECT_EQ(pixels(x, viewY, cellWidth, topRowY - viewY), reference) << "rows past twelve are drawn above the column";
    // Three rows more to see, one a press.
    EXPECT_EQ(state(statusControl::down), 0);
    EXPECT_EQ(state(statusControl::up), 2);
    for (int k = 0; k < 5; ++k) click(statusControl::down);
    EXPECT_EQ(statusReportState().unitsTop, 3);
    EXPECT_EQ(state(statusControl::down), 2);
    EXPECT_EQ(state(statusControl::up), 0);
    EXPECT_EQ(pixels(x, viewY, cellWidth, topRowY - viewY), reference);
    click(statusControl::up);
    EXPECT_EQ(statusReportState().unitsTop, 2);
    // The other side's places view and back: the scroll starts again.
    click(statusControl::axisPlaces);
    EXPECT_EQ(statusReportState().view, statusViewPlaces);
    click(statusControl::alliedUnits);
    EXPECT_EQ(statusReportState().unitsTop, 0);
}

// Status, Places, then Units: the units view shows nothing of the places view drawn before it.
TEST_F(StatusReportPopup, TheUnitsViewAfterThePlacesViewIsTheUnitsViewAlone) {
    ASSERT_NO_FATAL_FAILURE(destroyAxisFoot(5));
    using namespace statusLayout;
    openStatusReport();
    ASSERT_TRUE(showStatusView(sideAllied, statusViewUnits));
    event();
    const std::vector<uint8_t> alone = pixels(viewX, viewY, viewWidth, viewHeight);
    click(statusControl::close);
    openStatusReport();
    click(statusControl::alliedPlaces);
    ASSERT_EQ(statusReportState().view, statusViewPlaces);
    event();
    click(statusControl::alliedUnits);
    ASSERT_EQ(statusReportState().view, statusViewUnits);
    event();
    const std::vector<uint8_t> after = pixels(viewX, viewY, viewWidth, viewHeight);
    int32_t left = viewWidth, top = viewHeight, right = -1, bottom = -1;
    for (size_t i = 0; i < after.size(); ++i)
        if (after[i] != alone[i]) {
            const int32_t x = static_cast<int32_t>(i) % viewWidth, y = static_cast<int32_t>(i) / viewWidth;
            left = std::min(left, x), right = std::max(right, x), top = std::min(top, y), bottom = std::max(bottom, y);
        }
    EXPECT_LT(right, 0) << "the places view shows through from " << left + viewX << "," << top + viewY << " to " << right + viewX
                        << "," << bottom + viewY;
}

TEST_F(StatusReportPopup, APlaceShowsItsWindowsAndAListPressOutsideTheRowsChangesNothing) {
    openStatusReport();
    ASSERT_TRUE(statusReportIsOpen());
    const StatusReportState& s = statusReportState();
    using namespace statusLayout;
    ASSERT_GT(s.places.size(), static_cast<size_t>(listRows)) << "the scenario's list scrolls";
    EXPECT_EQ(s.place, s.places.front()) << "with no selection the first place is selected";

    const int city = s.places[1];
    cityVpRecord& r = gameModel().victory.cities[city];
    r.axisFirst[0] = 0, r.axisLast[0] = 0, r.axisPoints[0] = 3;
    r.axisFirst[1] = 4, r.axisLast[1] = 9, r.axisPoints[1] = 1;
    r.axisFirst[2] = 10, r.axisLast[2] = 20, r.axisPoints[2] = 2;
    // The second row from the top.
    const int32_t listHeight = listRows * listRowHeight;
    press(statusControl::list, 10, listRowHeight + 3);
    ASSERT_EQ(s.place, city);
    EXPECT_EQ(label(statusControl::firstWindow), " -");
    EXPECT_EQ(label(statusControl::firstWindow + 1), " 1 VP (T4 - 9)");
    EXPECT_EQ(label(statusControl::firstWindow + 2), " 2 VP's (T10 - 20)");
    EXPECT_EQ(label(statusControl::turnsHeld).rfind("Turns held [ ", 0), 0u);

    struct Press {
        int32_t x, y;
    };
    const Press outside[] = {{10, -1}, {10, listHeight}, {10, 100000}, {-1, 230}, {listWidth, 230}, {10, -100000}};
    for (const Press& p : outside) {
        press(statusControl::list, p.x, p.y);
        EXPECT_EQ(s.place, city) << p.x << "," << p.y;
    }
    press(statusControl::smallMap, -5, 50);
    press(statusControl::smallMap, mapWidth, 50);
    EXPECT_EQ(s.place, city);
    // Back and Next step through the list, which scrolls to keep the place picked in sight, and
    // stop at its ends.
    click(statusControl::up);
    EXPECT_EQ(s.place, s.places.front());
    EXPECT_EQ(state(statusControl::up), 2);
    for (size_t k = 0; k < s.places.size() + 2; ++k) click(statusControl::down);
    EXPECT_EQ(s.place, s.places.back());
    EXPECT_EQ(state(statusControl::down), 2);
    const int top = static_cast<int>(s.places.size()) - listRows;
    EXPECT_EQ(s.listTop, top);
    press(statusControl::list, 10, 1);
    EXPECT_EQ(s.place, s.places[static_cast<size_t>(top)]) << "the top row is the first shown";
    // A press on the small map picks the place under it.
    const cityRecord& c = gameModel().cities[s.places.front()];
    const HexCoord p = minimapPixelOf(c.hexX, c.hexY);
    press(statusControl::smallMap, p.col, p.row);
    EXPECT_EQ(s.place, s.places.front());
    click(statusControl::close);

    // Five places keep a holder: the rows below the fifth pick nothing, and the place picked
    // before, whose hex lost its holder, is forgotten.
    const std::vector<int> before = s.places;
    for (size_t i = 5; i < before.size(); ++i) {
        const cityRecord& gone = gameModel().cities[before[i]];
        gameModel().cell(gone.hexX, gone.hexY).setOwner(0);
    }
    openStatusReport();
    ASSERT_TRUE(statusReportIsOpen());
    ASSERT_EQ(s.places.size(), 5u);
    showStatusView(sideAxis, statusViewPlaces);
    EXPECT_EQ(s.place, s.places.front());
    for (int32_t y : {listHeight - 1, 5 * listRowHeight}) {
        press(statusControl::list, 10, y);
        EXPECT_EQ(s.place, s.places.front()) << y;
    }
    press(statusControl::list, 10, 4 * listRowHeight + 1);
    EXPECT_EQ(s.place, s.places[4]);
}

TEST_F(StatusReportPopup, AnotherGameForgetsWhatTheReportShowedAndTheRefreshAfterTheEndKeepsIt) {
    openStatusReport();
    ASSERT_TRUE(statusReportIsOpen());
    const StatusReportState& s = statusReportState();
    click(statusControl::down);
    const int picked = s.place;
    ASSERT_NE(picked, -1);
    click(statusControl::close);
    doMapScreen(mapStartRefresh);
    EXPECT_EQ(s.place, picked);
    doMapScreen(mapStartNew);
    EXPECT_EQ(s.place, -1);
}

TEST_F(StatusReportPopup, TheEndScreensStatusButtonOpensTheReportAndItClosesBackToIt) {
    openEndScreen();
    ASSERT_TRUE(endScreenIsOpen());
    click(endControl::status);
    ASSERT_TRUE(statusReportIsOpen()) << log();
    EXPECT_EQ(log().find("not built"), std::string::npos) << log();
    click(statusControl::close);
    EXPECT_TRUE(endScreenIsOpen());
}

} // namespace
} // namespace screentest
