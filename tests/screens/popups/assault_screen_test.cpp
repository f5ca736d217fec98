// The assault screen over the real engine and data set, on two machines of the test bus: a
// small game of our own (the fixture patch) with an Allied stack attacked from two hexes and
// four Axis guns in range. The program's machine plays through the map screen; the other is a
// headless machine of the same composition.
#include "tests/screens/gameDataFixture.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <string>

#include "engine/display/xcBmap.h"
#include "engine/display/xcBmapList.h"
#include "engine/controls/xcControl.h"
#include "engine/controls/xcLabel.h"
#include "engine/controls/xcScreen.h"
#include "game/model/records/GameModel.h"
#include "game/harness/GameMsgBus.h"
#include "game/model/rules/combatSetup.h"
#include "game/harness/fixtureModel.h"
#include "game/model/session/gameSession.h"
#include "game/harness/headlessPlay.h"
#include "game/model/records/hexGeometry.h"
#include "game/model/messages/stateHash.h"
#include "game/model/rules/zones.h"
#include "game/screens/common/messageBox.h"
#include "game/screens/popups/assaultScreen.h"
#include "game/screens/map/view/assaultViews.h"
#include "game/screens/play/mapScreen.h"
#include "game/screens/map/animations/markerAnimation.h"
#include "game/screens/map/panels/panelPicture.h"
#include "game/screens/map/panels/panelReport.h"
#include "game/screens/map/panels/stackPanel.h"

namespace screentest {
namespace {

using namespace tavik;

// The target and the hexes round it (the target's column is even).
constexpr HexCoord kTarget{4, 4};

class AssaultScreen : public GameDataTest {
protected:
    // Axis: the stack 5, 8 and the unit 6 next to the target, guns 10-13. Allied: 1 and 2 on
    // the target.
    int stackA = 5, stackB = 8, single = 6;
    HexCoord stackHex{}, singleHex{};
    int guns[4] = {10, 11, 12, 13};

    void SetUp() override {
        makeData();
        boot();
        xScreenStack->xCloseAllPopups();
        xScreenStack->xCloseScreen();
        mapScreenState() = MapScreenState{};
        GameModel& m = gameModel();
        buildFixtureModel(m);
        for (int slot = 1; slot < 20; ++slot) m.unit(slot) = unitRecord{};
        for (mapCell& c : m.map) {
            c.setTopUnit(0);
            c.setUnitsInHex(0);
        }
        placeFixtureUnit(m, 1, forceUS, kTarget.col, kTarget.row);
        placeFixtureUnit(m, 2, forceUS, kTarget.col, kTarget.row);
        const HexXY a = neighbourOf(kTarget.col, kTarget.row, 1), b = neighbourOf(kTarget.col, kTarget.row, 2);
        stackHex = {a.x, a.y};
        singleHex = {b.x, b.y};
        placeFixtureUnit(m, stackA, forceAxis, a.x, a.y);
        placeFixtureUnit(m, stackB, forceAxis, a.x, a.y);
        placeFixtureUnit(m, single, forceAxis, b.x, b.y);
        // Four guns: ranges 2, 3, 3, 4; the two of range 3 at distances 2 and 3.
        const int ranges[4] = {2, 3, 3, 4}, distances[4] = {2, 2, 3, 3};
        for (int k = 0; k < 4; ++k) {
            const HexCoord h = freeHexAt(distances[k]);
            placeFixtureUnit(m, guns[k], forceAxis, h.col, h.row);
            m.unit(guns[k]).unitClass = classArtillery;
            m.unit(guns[k]).artilleryRange = static_cast<uint8_t>(ranges[k]);
        }
        m.state.supportLimit[forceAxis] = 2;
        m.state.combatAircraft[forceAxis] = 1;
        m.state.airStrike[forceAxis] = 1;
        rebuildZones(m, false);
    }
    void TearDown() override {
        bus.reset();
        if (xScreenStack != nullptr) {
            xScreenStack->xCloseAllPopups();
            xScreenStack->xCloseScreen();
        }
        GameDataTest::TearDown();
    }

    // An empty hex of the patch at distance d from the target, not next to an Axis stack.
    HexCoord freeHexAt(int d) {
        const GameModel& m = gameModel();
        for (int x = 1; x <= fixtureColumns; ++x)
            for (int y = 1; y <= fixtureRows; ++y)
                if (hexDistance(x, y, kTarget.col, kTarget.row) == d && m.cell(x, y).unitsInHex() == 0 && x > kTarget.col)
                    return {x, y};
        ADD_FAILURE() << "no free hex at distance " << d;
        return {1, 1};
    }

    // The map screen over the game, with the two machines joined: the program plays the Axis
    // (network player 1) when `programMoves`, else the Allies.
    void openMap(bool programMoves) {
        guestModel = std::make_unique<GameModel>(gameModel());
        guest = std::make_unique<HeadlessMachine>(*guestModel);
        GameModel& m = gameModel();
        if (programMoves) {
            bus = std::make_unique<GameMsgBus>(guest->dispatcher(), gameDispatcher());
        } else {
            bus = std::make_unique<GameMsgBus>(gameDispatcher(), guest->dispatcher());
            m.state.viewingForce = forceUS;
            m.state.viewingSide = sideAllied;
        }
        doMapScreen(mapStartRefresh);
        ASSERT_TRUE(mapScreenIsTop());
        // The game is already in its phase: no turn is queued.
        mapScreenState().pendingCommands = 0;
        event();
        event();
    }
    void event(int32_t kind = xk_EVENT_TICK, int32_t code = 0, int32_t x = 0, int32_t y = 0, int32_t x2 = 0, int32_t y2 = 0) {
        xScreenStack->xDispatchEvent(xcEvent::make(kind, code, 0, x, y, x2, y2));
    }
    void pressMap(HexCoord h, bool release) {
        const MapView& v = mapScreenView();
        const int32_t x = hexScreenX(h.col, v.originCol()) + 19, y = hexScreenY(h.col, h.row, v.originRow()) + 16;
        event(xk_EVENT_DRAG_START, mapControl::map, x, y, x - mapViewScreenX, y - mapViewScreenY);
        if (release) event(xk_EVENT_DRAG_END, mapControl::map, x, y, x - mapViewScreenX, y - mapViewScreenY);
    }
    // Selects the stack next to the target and presses the target.
    void assault() {
        pressMap(stackHex, true);
        ASSERT_NE(gameModel().order.selectionActive, 0);
        pressMap(kTarget, false);
        bus->deliverAll();
    }
    void click(int32_t control) { event(xk_EVENT_CLICK, control); }
    int32_t state(int32_t control) {
        auto* c = dynamic_cast<xcControl*>(xScreenStack->xFindElement(control));
        return c != nullptr ? c->xGetState() : -1;
    }
    std::string label(int32_t id) {
        auto* l = dynamic_cast<xcTextLabel*>(xScreenStack->xFindElement(id));
        return l != nullptr && l->xText() != nullptr ? l->xText() : "";
    }
    // The odds readout as the model's record gives them.
    std::string oddsOfRecord() {
        char line[64];
        const int column = gameModel().combat.column;
        std::snprintf(line, sizeof line, "Odds %s (column %d)", assaultOddsName(column), column);
        return line;
    }
    bool takesPart(int unit) { return assaultCombat() != nullptr && assaultCombat()->combatUnitTakesPart(unit) != 0; }
    bool targetMarked(const GameModel& m) { return m.cell(kTarget.col, kTarget.row).hasFlag(cellAssaultTarget); }
    bool assaultOnTop() { return xScreenStack->xCurrentScreenId() == ids::streamOfPopup(ids::popupAssault); }
    std::vector<uint8_t> screenArea(int32_t x, int32_t y, int32_t w, int32_t h) {
        std::vector<uint8_t> out;
        for (int32_t j = 0; j < h; ++j)
            for (int32_t i = 0; i < w; ++i) out.push_back(platform.nullPresenter().pixelAt(x + i, y + j));
        return out;
    }
    // The view bitmap holds what a full redraw of the game as it stands draws.
    bool viewBitmapIsFullRedraw() {
        xcBmap* view = xFindBmap(mapBitmap::view);
        if (view == nullptr || view->xSurface() == nullptr) return false;
        const std::vector<uint8_t> drawn(view->xSurface(), view->xSurface() + view->xGetWidth() * view->xGetHeight());
        mapScreenView().forget();
        mapScreenView().redraw(gameModel(), true);
        return std::equal(drawn.begin(), drawn.end(), view->xSurface());
    }
    // After the pop-up closed the map shows what a full redraw of the view draws (but for the
    // pointer the cursor may have drawn, and the selected stack's marker, whose frames alone
    // use the palette's cycled run 235-239).
    void expectMapAsFullRedraw() {
        event();
        const std::vector<uint8_t> shown = screenArea(mapViewScreenX, mapViewScreenY, mapViewWidth, mapViewHeight);
        mapScreenView().forget();
        mapScreenView().redraw(gameModel(), true);
        xcBmap* view = xFindBmap(mapBitmap::view);
        ASSERT_NE(view, nullptr);
        int differing = 0;
        for (int32_t j = 0; j < mapViewHeight; ++j)
            for (int32_t i = 0; i < mapViewWidth; ++i) {
                const uint8_t want = view->xSurface()[(viewBitmapVisibleY + j) * view->xSurfacePitch() + viewBitmapVisibleX + i];
                const uint8_t got = shown[static_cast<size_t>(j * mapViewWidth + i)];
                if (got != want && !(got >= cycledColourFirst && got < cycledColourFirst + cycledColourCount)) ++differing;
            }
        EXPECT_LE(differing, 16 * 16) << "the map after the assault screen is not the map redrawn";
    }

    std::unique_ptr<GameModel> guestModel;
    std::unique_ptr<HeadlessMachine> guest;
    std::unique_ptr<GameMsgBus> bus;
};

TEST_F(AssaultScreen, OpensOnlyOnTheMachineWhosePlayerMoves) {
    openMap(true);
    assault();
    EXPECT_TRUE(assaultOnTop());
    EXPECT_TRUE(targetMarked(gameModel()));
    EXPECT_TRUE(targetMarked(*guestModel));
    // The stack that opened the assault takes part; Execute is possible.
    EXPECT_TRUE(takesPart(stackA) && takesPart(stackB));
    EXPECT_EQ(state(assaultControl::execute), 0);
    EXPECT_EQ(label(assaultControl::odds), oddsOfRecord());
}

TEST_F(AssaultScreen, TheOtherMachineOnlyMarksTheTarget) {
    openMap(false);
    const std::array<int32_t, 2> target{kTarget.col, kTarget.row};
    ASSERT_TRUE(guest->dispatcher().post(gmAssaultOpen, target.data(), 8));
    bus->deliverAll();
    EXPECT_TRUE(targetMarked(gameModel()));
    EXPECT_FALSE(assaultOnTop());
    EXPECT_EQ(assaultCombat(), nullptr);
    ASSERT_TRUE(guest->dispatcher().post(gmAssaultClose, target.data(), 8));
    bus->deliverAll();
    EXPECT_FALSE(targetMarked(gameModel()));
}

// The computer's own assaults (during its force turn on this machine) open nothing here.
TEST_F(AssaultScreen, TheComputersAssaultsOpenNothing) {
    openMap(true);
    gameModel().rules.sequence.computerTurn = true;
    const std::array<int32_t, 2> target{kTarget.col, kTarget.row};
    ASSERT_TRUE(gameDispatcher().post(gmAssaultOpen, target.data(), 8));
    bus->deliverAll();
    EXPECT_TRUE(targetMarked(*guestModel));
    EXPECT_FALSE(assaultOnTop());
    EXPECT_EQ(assaultCombat(), nullptr);
    gameModel().rules.sequence.computerTurn = false;
}

// Each button changes the participants as the combat set-up's own calls do, and the readout
// shows the record's odds.
TEST_F(AssaultScreen, ListButtonsChangeTheOddsAsTheModelComputesThem) {
    openMap(true);
    assault();
    ASSERT_TRUE(assaultOnTop());
    // What the set-up itself gives for "everything": two best guns, every attacker, the air.
    GameModel copy = gameModel();
    CombatSession reference(copy);
    reference.combatSetNationality(forceAxis);
    reference.combatSetupAtHex(kTarget.col, kTarget.row, true);
    reference.addEveryAllowedAttacker();
    reference.addBestSupports(2);
    reference.toggleAircraftSupport();
    reference.toggleAirStrike();

    click(assaultControl::addAll);
    EXPECT_EQ(gameModel().combat.column, copy.combat.column);
    EXPECT_EQ(label(assaultControl::odds), oddsOfRecord());
    // Range 2 first, then of the two of range 3 the farther one.
    EXPECT_TRUE(takesPart(guns[0]));
    EXPECT_FALSE(takesPart(guns[1]));
    EXPECT_TRUE(takesPart(guns[2]));
    EXPECT_FALSE(takesPart(guns[3]));
    EXPECT_TRUE(takesPart(single));
    EXPECT_EQ(gameModel().combat.aircraftSupport, 1);
    EXPECT_EQ(gameModel().combat.airStrike, 2);
    EXPECT_EQ(state(assaultControl::addAll), 2) << "nothing is left to add";
    EXPECT_EQ(state(assaultControl::takeOut), 0);

    click(assaultControl::takeOut);
    for (int u : {stackA, stackB, single, guns[0], guns[2]}) EXPECT_FALSE(takesPart(u)) << u;
    EXPECT_EQ(gameModel().combat.aircraftSupport, 0);
    EXPECT_EQ(gameModel().combat.airStrike, 1);
    EXPECT_EQ(state(assaultControl::execute), 2);
    EXPECT_EQ(state(assaultControl::takeOut), 2);
    EXPECT_EQ(label(assaultControl::odds), oddsOfRecord());

    // Best support: one gun a press up to the limit, then all out.
    click(assaultControl::bestSupport);
    EXPECT_TRUE(takesPart(guns[0]));
    EXPECT_FALSE(takesPart(guns[2]));
    click(assaultControl::bestSupport);
    EXPECT_TRUE(takesPart(guns[2]));
    click(assaultControl::bestSupport);
    EXPECT_FALSE(takesPart(guns[0]) || takesPart(guns[2]));

    // The air: each gives one column.
    click(assaultControl::addAll);
    const int all = gameModel().combat.column;
    ASSERT_GE(all, 2);
    ASSERT_LT(all, 12);
    click(assaultControl::airSupport);
    EXPECT_EQ(gameModel().combat.column, all - 1);
    click(assaultControl::airStrike);
    EXPECT_EQ(gameModel().combat.column, all - 2);
    EXPECT_EQ(state(assaultControl::addAll), 0) << "the air can be added again";
    EXPECT_EQ(label(assaultControl::odds), oddsOfRecord());
}

TEST_F(AssaultScreen, ExecutePostsTheCombatAndBothMachinesApplyIt) {
    openMap(true);
    assault();
    ASSERT_TRUE(assaultOnTop());
    std::vector<int> posted;
    const int observer = gameDispatcher().addObserver([&](const gameMsg& msg, int, bool sentHere) {
        if (sentHere) posted.push_back(msg.type);
    });
    click(assaultControl::addAll);
    click(assaultControl::execute);
    bus->deliverAll();
    gameDispatcher().removeObserver(observer);
    EXPECT_EQ(posted, (std::vector<int>{gmCombatResult}));
    EXPECT_FALSE(targetMarked(gameModel()));
    EXPECT_EQ(sharedStateHash(gameModel()), sharedStateHash(*guestModel));
    // The result is told in a message box; after it the map is the map.
    ASSERT_EQ(platform.nullMessageBoxes().shown().size(), 0u);
    EXPECT_EQ(xScreenStack->xCurrentScreenId(), ids::streamOfPopup(ids::popupMessageBox));
    EXPECT_TRUE(viewBitmapIsFullRedraw()) << "the map under the result is the map after the combat";
    event(xk_EVENT_CLICK, screens::kMsgBoxPositive);
    EXPECT_EQ(assaultCombat(), nullptr);
    expectMapAsFullRedraw();
}

// Across a river the attack is halved, and the dug-in defender stronger: the lines under the
// attack and the defence say so, in the words of the combat report of the same combat.
TEST_F(AssaultScreen, TheOddsLinesNameWhatChangedTheAttackAsTheReportDoes) {
    GameModel& g = gameModel();
    // The stack's hex lies in direction 1 of the target; the river runs along that side.
    g.cell(kTarget.col, kTarget.row).setHexsideFeature(1, hexsideRiver);
    g.cell(stackHex.col, stackHex.row).setHexsideFeature(4, hexsideRiver);
    g.unit(1).setFlag(unitEntrenched, true);
    openMap(true);
    assault();
    ASSERT_TRUE(assaultOnTop());
    const std::string attackLine = label(assaultControl::attackFigures), defenceLine = label(assaultControl::defenceFigures);
    EXPECT_NE(attackLine.find(" river"), std::string::npos) << attackLine;
    EXPECT_NE(defenceLine.find(" dug in"), std::string::npos) << defenceLine;
    ASSERT_EQ(attackLine.rfind("= ", 0), 0u) << attackLine;
    ASSERT_EQ(defenceLine.rfind("= ", 0), 0u) << defenceLine;
    // The readouts' totals are what the figures add up to.
    char total[64];
    std::snprintf(total, sizeof total, "Attack %d from 2 units", assaultCombat()->attackTotal());
    EXPECT_EQ(label(assaultControl::attack), total);
    click(assaultControl::execute);
    bus->deliverAll();
    // The report of this very combat words both figures as the screen did.
    const PanelReportLines report = combatReportLines(gameModel().combat);
    EXPECT_EQ(report[1], "Attack " + attackLine.substr(2) + ", defence " + defenceLine.substr(2));
}

// Execute keeps the screen up until the combat is applied: its strip shows what the combat
// took (the steps the record allocated to each attacker come first as blank boxes) under the
// result, and OK on the result closes the screen.
TEST_F(AssaultScreen, TheStripShowsWhatTheCombatTookUnderTheResult) {
    // The worst die every time: the attackers lose at least one step at any odds below 9.
    gameModel().state.axis.combatBonus = -10;
    openMap(true);
    assault();
    ASSERT_TRUE(assaultOnTop());
    ASSERT_LE(gameModel().combat.column, 8);
    click(assaultControl::execute);
    bus->deliverAll();
    // The result's box over the screen, which still stands under it.
    EXPECT_EQ(xScreenStack->xCurrentScreenId(), ids::streamOfPopup(ids::popupMessageBox));
    ASSERT_EQ(xScreenStack->xDepth(), 2);
    EXPECT_TRUE(assaultScreenState().open);
    const combatResult& r = gameModel().combat;
    xcBmap* parts = xFindBmap(panelBitmap::parts);
    ASSERT_NE(parts, nullptr);
    ASSERT_EQ(parts->xLoad(0), 0);
    int blanksSeen = 0;
    for (int slot = 0; slot < assaultScreenState().stripCount; ++slot) {
        const int unit = assaultScreenState().strip[slot];
        int share = 0;
        for (int k = 0; k < maxAttackers; ++k)
            if (r.attackers[k] == unit) share = r.attackerLossShare[k];
        for (int box = 0; box < share && box < 3; ++box) {
            // A blank box is bitmap 17's piece at 337,73, 16 x 24.
            const int32_t x = stackSlotX[slot] + 19 + 30 + 18 * box, y = stackPanelTop - 390 + 2;
            std::vector<uint8_t> want;
            for (int32_t j = 0; j < 24; ++j)
                for (int32_t i = 0; i < 16; ++i) want.push_back(parts->xSurface()[(73 + j) * parts->xSurfacePitch() + 337 + i]);
            EXPECT_EQ(screenArea(x, y, 16, 24), want) << "unit " << unit << " box " << box;
            ++blanksSeen;
        }
    }
    EXPECT_GT(blanksSeen, 0) << "the combat took no step of a unit of the strip";
    // OK on the result: the screen goes, the map is on top.
    event(xk_EVENT_CLICK, screens::kMsgBoxPositive);
    EXPECT_TRUE(mapScreenIsTop());
    EXPECT_FALSE(assaultScreenState().open);
    EXPECT_EQ(assaultCombat(), nullptr);
    expectMapAsFullRedraw();
}

// The other player's combat: the watching player reads its report in the bottom panel, and no
// box waits for a click.
TEST_F(AssaultScreen, TheOtherPlayersCombatIsReportedInThePanel) {
    openMap(false);
    const std::array<int32_t, 2> target{kTarget.col, kTarget.row};
    ASSERT_TRUE(guest->dispatcher().post(gmAssaultOpen, target.data(), 8));
    CombatSession combat(*guestModel);
    combat.combatSetNationality(forceAxis);
    const int16_t group[3] = {static_cast<int16_t>(stackA), static_cast<int16_t>(stackB), 0};
    combat.setAssaultGroup(group);
    combat.combatSetupAtHex(kTarget.col, kTarget.row, true);
    ASSERT_GT(combat.addEveryAllowedAttacker(), 0);
    ASSERT_TRUE(combat.combatResolveAndSend(guest->dispatcher()));
    bus->deliverAll();
    EXPECT_EQ(sharedStateHash(gameModel()), sharedStateHash(*guestModel));
    const PanelReportLines want = combatReportLines(guestModel->combat);
    EXPECT_EQ(panelReportShown()[0], want[0]);
    EXPECT_EQ(panelReportShown()[3], want[3]);
    EXPECT_TRUE(mapScreenIsTop()) << "nothing covers the map";
    std::vector<uint8_t> bare;
    const PixelSurface backdrop = mapBackdropSurface();
    for (int32_t y = 0; y < panelReportHeight; ++y)
        for (int32_t x = 0; x < panelReportWidth; ++x) bare.push_back(backdrop.row(panelReportY + y)[panelReportX + x]);
    const std::vector<uint8_t> report = screenArea(panelReportX, panelReportY, panelReportWidth, panelReportHeight);
    EXPECT_NE(report, bare) << "the report is on the screen";
    // The peer's moves after it redraw the stack panel: with nothing selected here, the report stays.
    ASSERT_EQ(gameModel().order.selectionActive, 0);
    drawStackPanel();
    EXPECT_EQ(screenArea(panelReportX, panelReportY, panelReportWidth, panelReportHeight), report);
}

TEST_F(AssaultScreen, TheStackPanelShowsWhatTheCombatLeftAtOnce) {
    openMap(true);
    assault();
    ASSERT_TRUE(assaultOnTop());
    const GameModel& m = gameModel();
    ASSERT_GT(m.order.attackSum, 0);
    click(assaultControl::addAll);
    click(assaultControl::execute);
    bus->deliverAll();
    event(xk_EVENT_CLICK, screens::kMsgBoxPositive);  // OK on the result
    event();
    // The selection's sums are those of its units as they stand (the attackers are spent).
    int attack = 0, defence = 0;
    for (int16_t u : m.order.moving)
        if (u > 0) {
            attack += m.unit(u).hasFlag(unitReady) ? m.unit(u).attackAtStep() : 0;
            defence += m.unit(u).defenceAtStep();
        }
    ASSERT_NE(m.order.selectionActive, 0);
    EXPECT_EQ(m.order.attackSum, attack);
    EXPECT_EQ(m.order.defenceSum, defence);
    // The panel on the screen is the one the stack gets when it is selected afresh.
    const std::vector<uint8_t> after = screenArea(2, 406, 474, 72);
    pressMap(stackHex, true);  // deselect
    ASSERT_EQ(m.order.selectionActive, 0);
    pressMap(stackHex, true);  // select again
    event();
    EXPECT_EQ(after, screenArea(2, 406, 474, 72));
}

TEST_F(AssaultScreen, CancelGivesTheAssaultUpOnBothMachines) {
    openMap(true);
    assault();
    ASSERT_TRUE(assaultOnTop());
    const uint64_t before = sharedStateHash(*guestModel);
    event(xk_EVENT_CLICK, assaultControl::cancel);
    bus->deliverAll();
    EXPECT_FALSE(assaultOnTop());
    EXPECT_FALSE(targetMarked(gameModel()));
    EXPECT_FALSE(targetMarked(*guestModel));
    EXPECT_NE(sharedStateHash(*guestModel), before);
    EXPECT_EQ(sharedStateHash(gameModel()), sharedStateHash(*guestModel));
    expectMapAsFullRedraw();
}

// When the turn's time runs out the assault being prepared is given up on both machines.
TEST_F(AssaultScreen, TimeUpGivesTheAssaultUp) {
    openMap(true);
    assault();
    ASSERT_TRUE(assaultOnTop());
    clearMapForTimeUp();
    bus->deliverAll();
    EXPECT_FALSE(assaultOnTop());
    EXPECT_EQ(assaultCombat(), nullptr);
    EXPECT_FALSE(targetMarked(gameModel()));
    EXPECT_FALSE(targetMarked(*guestModel));
}

// The strip acts only on a slot that shows a unit; a click before the first slot, in a gap or
// past the last unit does nothing.
TEST_F(AssaultScreen, StripClicksActOnlyOnShownUnits) {
    openMap(true);
    assault();
    ASSERT_EQ(assaultScreenState().stripCount, 2);
    const int first = assaultScreenState().strip[0], second = assaultScreenState().strip[1];
    struct Case {
        int32_t x;
        int toggled;  // 0 none, else the unit
    };
    const Case cases[] = {{5, 0}, {10 + 84 + 2, 0}, {10 + 2 * 88 + 20, 0}, {10 + 3 * 88 + 20, 0}, {-30, 0},
                          {10 + 20, first}, {10 + 88 + 40, second}};
    for (const Case& c : cases) {
        const bool a = takesPart(first), b = takesPart(second);
        event(xk_EVENT_DRAG_START, assaultControl::strip, 12 + c.x, 400, c.x, 6);
        EXPECT_EQ(takesPart(first) != a, c.toggled == first) << "x " << c.x;
        EXPECT_EQ(takesPart(second) != b, c.toggled == second) << "x " << c.x;
    }
}

// Space adds the opening stack; Backspace takes it out only when all of it takes part.
TEST_F(AssaultScreen, GroupKeysAddAndTakeOutTheOpeningStack) {
    openMap(true);
    assault();
    ASSERT_TRUE(takesPart(stackA) && takesPart(stackB));
    event(xk_EVENT_DRAG_START, assaultControl::strip, 12 + 20, 400, 20, 6);  // slot 0 out
    const int out = assaultScreenState().strip[0];
    ASSERT_FALSE(takesPart(out));
    event(xk_EVENT_KEY, 8);
    EXPECT_TRUE(takesPart(stackA) != takesPart(stackB)) << "Backspace with one out does nothing";
    event(xk_EVENT_KEY, ' ');
    EXPECT_TRUE(takesPart(stackA) && takesPart(stackB));
    event(xk_EVENT_KEY, 8);
    EXPECT_FALSE(takesPart(stackA) || takesPart(stackB));
}

// A click on the views picks an own stack of the play area for the strip; the grid's column 0
// is no hex of the play area, even when its cell names a unit (a damaged file).
TEST_F(AssaultScreen, ViewClicksPickOnlyOwnHexesOfThePlayArea) {
    GameModel& m = gameModel();
    m.cell(0, 4).setTopUnit(static_cast<unsigned>(single));
    openMap(true);
    assault();
    ASSERT_TRUE(assaultOnTop());
    auto clickHex = [&](HexCoord h) {
        // The close view's origin is two hexes before the target.
        const int32_t x = hexScreenX(h.col, kTarget.col - 2) - mapViewScreenX + 19;
        const int32_t y = hexScreenY(h.col, h.row, kTarget.row - 2) - mapViewScreenY + 16;
        event(xk_EVENT_DRAG_START, assaultControl::views, assaultViewX + x, assaultViewY + y, x, y);
        return HexCoord{assaultScreenState().shownCol, assaultScreenState().shownRow};
    };
    EXPECT_EQ(clickHex(singleHex), singleHex);
    EXPECT_EQ(assaultScreenState().stripCount, 1);
    EXPECT_EQ(clickHex(HexCoord{0, 4}), singleHex) << "column 0 is outside the play area";
    EXPECT_EQ(clickHex(kTarget), singleHex) << "an enemy hex";
    EXPECT_EQ(clickHex(stackHex), stackHex);
    // The zoomed map: the same hexes by their cells, drawn without touching the map view's
    // bitmap.
    xcBmap* viewBitmap = xFindBmap(mapBitmap::view);
    ASSERT_NE(viewBitmap, nullptr);
    const std::vector<uint8_t> mapBefore(viewBitmap->xSurface(), viewBitmap->xSurface() + viewBitmap->xGetWidth() * viewBitmap->xGetHeight());
    click(assaultControl::switchView);
    const AssaultZoomWindow w = assaultZoomWindow(kTarget.col, kTarget.row);
    const HexCoord cell = assaultZoomCellOf(w, singleHex.col, singleHex.row);
    event(xk_EVENT_DRAG_START, assaultControl::views, 0, 0, cell.col + 3, cell.row + 3);
    EXPECT_EQ((HexCoord{assaultScreenState().shownCol, assaultScreenState().shownRow}), singleHex);
    EXPECT_TRUE(std::equal(mapBefore.begin(), mapBefore.end(), viewBitmap->xSurface()));
}

TEST(AssaultViews, ZoomWindowKeepsToThePlayArea) {
    struct Case {
        int32_t col, row;
        AssaultZoomWindow want;
    };
    const Case cases[] = {
        {30, 20, {19, 41, 9, 31}},
        {2, 4, {1, 13, 1, 15}},
        {60, 48, {49, 61, 37, 49}},
        {12, 12, {1, 23, 1, 23}},
    };
    for (const Case& c : cases) {
        const AssaultZoomWindow w = assaultZoomWindow(c.col, c.row);
        EXPECT_EQ(w.firstCol, c.want.firstCol) << c.col;
        EXPECT_EQ(w.lastCol, c.want.lastCol) << c.col;
        EXPECT_EQ(w.firstRow, c.want.firstRow) << c.row;
        EXPECT_EQ(w.lastRow, c.want.lastRow) << c.row;
        // Every hex of the window is found again at its own cell.
        for (int32_t col = w.firstCol; col <= w.lastCol; ++col)
            for (int32_t row = w.firstRow; row <= w.lastRow; ++row) {
                const HexCoord cell = assaultZoomCellOf(w, col, row);
                if (cell.col + 4 >= assaultViewWidth || cell.row + 4 >= assaultViewHeight) continue;
                EXPECT_EQ(assaultZoomHexAt(w, cell.col + 3, cell.row + 3), (HexCoord{col, row}));
            }
    }
}

} // namespace
} // namespace screentest
