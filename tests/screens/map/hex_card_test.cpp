// The hex card: texts of the text table filled without ever being a printf format, what the
// card lists and shows of a hex to the viewing force (on the small code-built game: U.S. at
// 3,3 and 5,5, Axis at 8,5, 9,2, 10,8; cities Ardel 2,2, Brevin 5,6, Corlay 10,4), the page the
// pointer chooses, and the pop-up opened by a right press on the map of the real program,
// closed by a key.
#include "tests/screens/gameDataFixture.h"

#include "engine/controls/xcScreen.h"
#include "game/model/records/GameModel.h"
#include "game/harness/fixtureModel.h"
#include "game/model/session/gameSession.h"
#include "game/model/files/scenarioFiles.h"
#include "game/model/files/scenarioRecords.h"
#include "game/screens/map/panels/hexCard.h"
#include "game/screens/map/view/mapGeometry.h"
#include "game/screens/play/mapScreen.h"
#include "game/screens/play/turnScreen.h"
#include "tools/datatools/textCompiler.h"

#include <cstring>
#include <memory>

namespace screentest {
namespace {

using namespace tavik;

TEST(HexCardText, OnlyExpectedConversionsAreFilledInOrder) {
    struct Case {
        const char* what;
        const char* text;
        std::vector<CardArg> args;
        const char* want;
    };
    const Case cases[] = {
        {"a text", "Near %s", {CardArg::str("Ardel")}, "Near Ardel"},
        {"three numbers", "Movement %d: %d Points Left, Deficit %d", {CardArg::num(10), CardArg::num(6), CardArg::num(2)},
         "Movement 10: 6 Points Left, Deficit 2"},
        {"a width", "(%2d)", {CardArg::num(7)}, "( 7)"},
        {"no arguments", "%s%s%s", {}, "%s%s%s"},
        {"more conversions than arguments", "%s%s%s", {CardArg::str("x")}, "x%s%s"},
        {"a number where a text is wanted", "%s and %d", {CardArg::num(4)}, "%s and 4"},
        {"conversions a card text never has", "%n%x%p%c%f %d", {CardArg::num(3)}, "%n%x%p%c%f 3"},
        {"a width too long to be one", "%999d", {CardArg::num(3)}, "%999d"},
        {"a percent sign", "%d%% ready", {CardArg::num(50)}, "50% ready"},
        {"fewer conversions than arguments", "Clear", {CardArg::num(1), CardArg::str("y")}, "Clear"},
        {"a lone percent at the end", "100%", {}, "100%"},
    };
    for (const Case& c : cases) {
        std::string got;
        switch (c.args.size()) {
        case 0: got = fillCardText(c.text, {}); break;
        case 1: got = fillCardText(c.text, {c.args[0]}); break;
        case 2: got = fillCardText(c.text, {c.args[0], c.args[1]}); break;
        default: got = fillCardText(c.text, {c.args[0], c.args[1], c.args[2]}); break;
        }
        EXPECT_EQ(got, c.want) << c.what;
    }
    // Never longer than a label holds, whatever the text and its arguments.
    const std::string longName(200, 'n');
    EXPECT_EQ(fillCardText("%s %s", {CardArg::str(longName.c_str()), CardArg::str(longName.c_str())}).size(), 79u);
}

const char* plainTexts(int number, int variant) {
    static const char* const terrain[8] = {"None", "Clear", "Woods", "Forest", "Village", "Town", "Hills", "City"};
    switch (number) {
    case ids::textTerrainName: return variant >= 0 && variant < 8 ? terrain[variant] : "";
    case ids::textEnemyStackPlace: return "Place %s";
    case ids::textZoneOfControl: return variant == 0 ? "No zone" : "Zone %d";
    case ids::textOperationPoints: return "Move %d: %d left, deficit %d";
    case ids::textReserve: return variant == 0 ? "Not in reserve" : "Reserve %d";
    default: return "";
    }
}

class HexCardContentTest : public ::testing::Test {
protected:
    void SetUp() override {
        buildFixtureModel(*model);
        // The U.S. view of the Axis turn.
        model->state.viewingForce = forceUS;
        model->state.viewingSide = sideAllied;
        model->state.phaseFogLevel = 0;
    }
    HexCardContent card(int32_t col, int32_t row, const CardTexts& texts = plainTexts) {
        return describeHexCard(*model, col, row, texts);
    }
    std::unique_ptr<GameModel> model = std::make_unique<GameModel>();
};

TEST_F(HexCardContentTest, TheUnitsListedAndThePagesTheyGive) {
    // A hidden enemy stack: no tabs, only the hex page, the card that knows nothing.
    for (int slot : {5, 8}) model->unit(slot).setHiddenLevel(3);
    HexCardContent c = card(8, 5);
    EXPECT_EQ(c.unitCount, 0);
    EXPECT_EQ(c.background, 1);
    HexCardPages hidden(c);
    EXPECT_EQ(hidden.page(), 1);
    EXPECT_EQ(hidden.tabAt(hexCardPlace::tabX[0] + 2, 10), 0);
    EXPECT_EQ(hidden.tabAt(hexCardPlace::tabX[1] + 2, 10), 0);
    // Seen when the phase shows everything.
    model->state.phaseFogLevel = 2;
    EXPECT_EQ(card(8, 5).unitCount, 2);
    model->state.phaseFogLevel = 0;

    // Four units of the viewer: the first three in slot order, whatever order they came in.
    for (int slot : {30, 12, 25, 40}) placeFixtureUnit(*model, slot, forceUS, 3, 3);
    c = card(3, 3);
    ASSERT_EQ(c.unitCount, 3);
    EXPECT_EQ(c.units[0], 1);
    EXPECT_EQ(c.units[1], 12);
    EXPECT_EQ(c.units[2], 25);
    EXPECT_FALSE(c.enemyStack);
    EXPECT_EQ(c.background, 0);
    HexCardPages pages(c);
    EXPECT_EQ(pages.page(), 2);
    EXPECT_TRUE(pages.pointerAt(hexCardPlace::tabX[3] + 5, 10));
    EXPECT_EQ(pages.page(), 4);
    // Off the tabs the last hovered page stays.
    EXPECT_FALSE(pages.pointerAt(100, 150));
    EXPECT_EQ(pages.page(), 4);
    EXPECT_FALSE(pages.pointerAt(-1, 10));
    EXPECT_TRUE(pages.pointerAt(hexCardPlace::tabX[0] + 5, 10));
    EXPECT_EQ(pages.page(), 1);

    // An enemy stack seen only in part: its tab is there, but it shows the hex page.
    model->unit(5).setHiddenLevel(1);
    model->unit(8).setHiddenLevel(0);
    c = card(8, 5);
    ASSERT_EQ(c.unitCount, 2);
    EXPECT_TRUE(c.enemyStack);
    HexCardPages enemy(c);
    EXPECT_EQ(enemy.page(), 1);
    EXPECT_TRUE(enemy.pointerAt(hexCardPlace::tabX[2] + 5, 10));
    EXPECT_EQ(enemy.page(), 3);
    EXPECT_TRUE(enemy.pointerAt(hexCardPlace::tabX[1] + 5, 10));
    EXPECT_EQ(enemy.page(), 1);
    // An enemy unit tells only where it stands.
    EXPECT_EQ(c.unitPages[1].movement, "Place Corlay");
    EXPECT_EQ(c.unitPages[1].reserve, "");
}

TEST_F(HexCardContentTest, TheHexPageTellsTerrainZoneCityWindowsAndCosts) {
    cityVpRecord& ardel = model->victory.cities[1];
    // The Axis moves: its windows are listed. 0-0 is always open; 5-8 is not this turn; 1 VP.
    ardel.axisFirst[0] = 0, ardel.axisLast[0] = 0, ardel.axisPoints[0] = 2;
    ardel.axisFirst[1] = 5, ardel.axisLast[1] = 8, ardel.axisPoints[1] = 9;
    ardel.axisFirst[2] = 1, ardel.axisLast[2] = 3, ardel.axisPoints[2] = 1;
    ardel.alliedFirst[0] = 0, ardel.alliedLast[0] = 0, ardel.alliedPoints[0] = 7;
    model->cell(2, 3).setZoneOfControl(2);
    HexCardContent c = card(2, 2);
    EXPECT_EQ(c.place, "In Ardel (T0 - 0) 2 VP's (T1 - 3) 1 VP");
    c = card(2, 3);
    EXPECT_EQ(c.place, "Near Ardel (T0 - 0) 2 VP's (T1 - 3) 1 VP");
    EXPECT_EQ(c.zone, "Zone 2");
    char title[40];
    std::snprintf(title, sizeof title, "%s (2, 3)", plainTexts(ids::textTerrainName, static_cast<int>(model->cell(2, 3).terrainClass())));
    EXPECT_EQ(c.title, title);
    EXPECT_GT(c.costs[0], 0);
    EXPECT_EQ(c.markerIcons.front(), 19 + sideAllied);
    // Weather: a picture only for codes 1-3.
    for (int code : {-4, 0, 1, 3, 4, 200}) {
        model->state.weatherCode = static_cast<int16_t>(code);
        EXPECT_EQ(card(2, 3).weatherPicture, code >= 1 && code <= 3 ? code : 0) << code;
    }
    // At most four markers beside the weather.
    model->cell(2, 3).flags |= cellLightCombat | cellResupplyPhase1 | cellPenaltyPhase2 | cellAlliedWeakDefended;
    model->cell(2, 3).setHastyDefence(3);
    EXPECT_EQ(card(2, 3).markerIcons.size(), 4u);
    // Off the map: nothing.
    EXPECT_FALSE(card(0, 0).onMap);
    EXPECT_FALSE(card(200, 3).onMap);
}

TEST_F(HexCardContentTest, TheOperationsBarStaysInsideItsBox) {
    struct Case {
        const char* what;
        int phase, reserve, allowancePhase, allowanceReserve, deficit;
        uint16_t extraFlags;
    };
    const Case cases[] = {
        {"fresh", 6, 4, 6, 4, 0, 0},
        {"more points than the allowance (negative remainder)", 6, 4, 1, 0, 0, 0},
        {"a deficit beyond everything", 0, 0, 0, 0, 250, 0},
        {"points beyond the box", 200, 200, 255, 255, 0, 0},
        {"truck supplied", 40, 10, 6, 4, 0, unitTruckSupplied},
    };
    for (const Case& k : cases) {
        unitRecord& u = model->unit(1);
        u.phasePoints = static_cast<uint8_t>(k.phase);
        u.reservePoints = static_cast<uint8_t>(k.reserve);
        u.allowancePhase = static_cast<uint8_t>(k.allowancePhase);
        u.allowanceReserve = static_cast<uint8_t>(k.allowanceReserve);
        u.reserveDeficit = static_cast<uint8_t>(k.deficit);
        u.flags = static_cast<uint16_t>((u.flags & ~unitTruckSupplied) | k.extraFlags);
        const HexCardContent c = card(3, 3);
        ASSERT_EQ(c.unitCount, 1) << k.what;
        int total = 0;
        for (const BarRun& r : c.unitPages[0].bar) {
            EXPECT_GT(r.points, 0) << k.what;
            EXPECT_TRUE(r.sheetRow == 111 || r.sheetRow == 123 || (r.sheetRow >= 138 && r.sheetRow <= 178)) << k.what;
            total += r.points;
        }
        EXPECT_EQ(total, hexCardPlace::barPoints) << k.what;
    }
}

TEST_F(HexCardContentTest, ATableOfFormatLookingTextsIsShownAsItStands) {
    // Every hex-card text of this table reads "%s%s%s": nothing is read for them but what
    // each text may take, and the rest is shown as written (ASan would catch a stray read).
    const CardTexts hostile = [](int, int) { return "%s%s%s%n%d"; };
    model->state.viewingForce = forceAxis;
    model->state.viewingSide = sideAxis;
    HexCardContent c = card(3, 3, hostile);
    EXPECT_EQ(c.title, "%s%s%s%n%d (3, 3)");
    EXPECT_EQ(c.zone, "%s%s%s%n0");
    ASSERT_EQ(c.unitCount, 1);
    EXPECT_TRUE(c.enemyStack);
    EXPECT_EQ(c.unitPages[0].movement, "Ardel%s%s%n%d");
    c = card(8, 5, hostile);
    ASSERT_EQ(c.unitCount, 2);
    EXPECT_EQ(c.unitPages[0].movement, "%s%s%s%n10");
    EXPECT_EQ(c.unitPages[0].reserve, "%s%s%s%n4");
}

// The card in the program: a right press on the map of the Bastogne game opens it over the hex
// with the units the viewer may see, the pointer's tab chooses the page, a key closes it; a
// text table of the user's own whose card texts read "%s%s%s" is shown as it stands.
class HexCardOnMap : public GameDataTest {
protected:
    void SetUp() override {
        makeData();
        // The user's own text table, found before the shipped one.
        datatools::Diagnostics diag;
        std::string source;
        for (int n = 0; n <= 9; ++n) {
            source += "[" + std::to_string(n) + "]\n";
            for (int v = 0; v < 8; ++v) source += std::to_string(v) + "=%s%s%s\n";
        }
        const auto bytes = datatools::compileTexts({{"hostile.txt", source}}, diag);
        ASSERT_TRUE(bytes.has_value()) << diag.text();
        vorn::test::TempRoots::write(roots.roots.userDir / "VORNTEXT.TEX", std::string(bytes->begin(), bytes->end()));
        boot();
        xScreenStack->xCloseAllPopups();
        xScreenStack->xCloseScreen();
        mapScreenState() = MapScreenState{};
        GameModel& m = gameModel();
        m.clear();
        std::strcpy(m.state.scenarioName, "bastogne");
        ASSERT_EQ(loadScenario(gameDispatcher(), gameFileStore(), ScenarioLoadOptions{}), scenarioLoaded);
        doMapScreen(mapStartNew);
        event();           // the start kind
        event();           // the turn screen
        event(xk_EVENT_KEY, ' ');
        event();           // the phase start
        ASSERT_TRUE(mapScreenIsTop());
    }
    void TearDown() override {
        if (xScreenStack != nullptr) {
            xScreenStack->xCloseAllPopups();
            xScreenStack->xCloseScreen();
        }
        GameDataTest::TearDown();
    }
    void event(int32_t kind = xk_EVENT_TICK, int32_t code = 0, int32_t flags = 0, int32_t x = 0, int32_t y = 0) {
        xScreenStack->xDispatchEvent(xcEvent::make(kind, code, flags, x, y, x, y));
    }
    // A hex of the view with no unit on it, from the `n`-th column of the view on.
    static HexCoord emptyHexInView(int n) {
        const GameModel& m = gameModel();
        const MapView& v = mapScreenView();
        for (int32_t c = v.originCol() + n; c < v.originCol() + 14; ++c)
            for (int32_t r = v.originRow() + 2; r < v.originRow() + 9; ++r) {
                if (!isOnMap(m, c, r)) continue;
                bool empty = true;
                for (int slot = 1; slot < unitCount && empty; ++slot)
                    empty = !(onMapUnit(m.unit(slot)) && m.unit(slot).hexX == c && m.unit(slot).hexY == r);
                if (empty) return {c, r};
            }
        return {0, 0};
    }
    void rightPress(int32_t col, int32_t row) {
        const MapView& v = mapScreenView();
        const int32_t x = hexScreenX(col, v.originCol()) + 19, y = hexScreenY(col, row, v.originRow()) + 16;
        event(xk_EVENT_DRAG_START, mapControl::map, 1, x, y);
    }
};

// A right press commits this player's own pending move; in a network game, while the other
// player moves, his move that can still be undone is his: this machine posts nothing for it.
TEST_F(HexCardOnMap, ARightPressCommitsOnlyThisPlayersOwnMove) {
    GameModel& m = gameModel();
    GameSession& session = gameSession();
    const HexCoord target = emptyHexInView(2);
    ASSERT_NE(target.col, 0);
    int mover = 0;
    for (int slot = 1; slot < unitCount && mover == 0; ++slot)
        if (onMapUnit(m.unit(slot)) && static_cast<int>(m.unit(slot).force()) == m.state.forceToMove) mover = slot;
    ASSERT_NE(mover, 0);
    moveOrder order{};
    order.units[0] = static_cast<int16_t>(mover);
    order.hexX = m.unit(mover).hexX;
    order.hexY = m.unit(mover).hexY;
    order.path[0] = 1;
    order.pathLength = 1;
    int commits = 0;
    const int observer = session.dispatcher().addObserver([&](const gameMsg& msg, int, bool) { commits += msg.type == gmMoveCommit; });
    struct Case {
        const char* what;
        bool network;
        bool localMoves;
        int commitsSeen;
    };
    for (const Case c : {Case{"solo", false, true, 1}, {"network, the other player moves", true, false, 0},
                         {"network, this player moves", true, true, 1}}) {
        m.machine.networkGame = c.network;
        m.state.allied.controller = 2; // player 0
        m.state.axis.controller = 3;   // player 1
        const int moverPlayer = m.state.sideToMove == sideAxis ? 1 : 0;
        m.machine.localPlayer = static_cast<int16_t>(c.localMoves ? moverPlayer : 1 - moverPlayer);
        ASSERT_TRUE(session.moves().recordMoveUndo(order));
        commits = 0;
        const uint32_t refusedBefore = session.dispatcher().refusedCount();
        rightPress(target.col, target.row);
        EXPECT_TRUE(hexPopupIsOpen()) << c.what;
        EXPECT_EQ(commits, c.commitsSeen) << c.what;
        EXPECT_EQ(session.dispatcher().refusedCount(), refusedBefore) << c.what;
        EXPECT_EQ(session.moves().undoAvailable(), c.commitsSeen == 0) << c.what;
        event(xk_EVENT_RBUTTON, 0);
        EXPECT_FALSE(hexPopupIsOpen());
    }
    session.dispatcher().removeObserver(observer);
    m.machine.networkGame = false;
}

TEST_F(HexCardOnMap, ARightPressShowsTheCardOfTheHexAndAKeyClosesIt) {
    GameModel& m = gameModel();
    const HexCoord target = emptyHexInView(2);
    const int32_t col = target.col, row = target.row;
    ASSERT_NE(col, 0);
    // Four units of the viewer on the hex (slot order: the lowest three are listed).
    int moved = 0, first3[3] = {};
    for (int slot = 1; slot < unitCount && moved < 4; ++slot) {
        unitRecord& u = m.unit(slot);
        if (!onMapUnit(u) || static_cast<int>(u.force()) != m.state.viewingForce) continue;
        u.hexX = static_cast<uint8_t>(col);
        u.hexY = static_cast<uint8_t>(row);
        if (moved < 3) first3[moved] = slot;
        ++moved;
    }
    ASSERT_EQ(moved, 4);
    // The nearest city is worth 3 points to the force to move in an open 0-0 window.
    const int city = nearestUsedCity(m, col, row);
    ASSERT_GT(city, 0);
    cityVpRecord& vp = m.victory.cities[city];
    int16_t* first = m.state.forceToMove == forceAxis ? vp.axisFirst : vp.alliedFirst;
    int16_t* last = m.state.forceToMove == forceAxis ? vp.axisLast : vp.alliedLast;
    int16_t* points = m.state.forceToMove == forceAxis ? vp.axisPoints : vp.alliedPoints;
    for (int k = 0; k < 3; ++k) first[k] = last[k] = points[k] = 0;
    points[0] = 3;
    rightPress(col, row);
    ASSERT_TRUE(hexPopupIsOpen()) << log();
    const HexCardContent* c = openHexCardContent();
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->col, col);
    EXPECT_EQ(c->row, row);
    ASSERT_EQ(c->unitCount, 3);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(c->units[i], first3[i]);
    EXPECT_EQ(openHexCardPage(), 2);
    // The user's table: shown as written.
    EXPECT_EQ(c->title.rfind("%s%s%s (", 0), 0u) << c->title;
    EXPECT_NE(c->place.find(" (T0 - 0) 3 VP's"), std::string::npos) << c->place;
    // The pointer over the hex tab shows the hex page; the right button's release closes.
    event(xk_EVENT_MOVE, 0, 0, hexCardPlace::tabX[0] + 3, hexCardPlace::tabY + 3);
    EXPECT_EQ(openHexCardPage(), 1);
    event(xk_EVENT_RBUTTON, 0);
    EXPECT_FALSE(hexPopupIsOpen());
    EXPECT_TRUE(mapScreenIsTop());

    // A hidden enemy stack: only the hex page.
    const HexCoord hiddenHex = emptyHexInView(8);
    const int32_t enemyCol = hiddenHex.col, enemyRow = hiddenHex.row;
    ASSERT_NE(enemyCol, 0);
    int enemy = 0;
    for (int slot = 1; slot < unitCount && enemy == 0; ++slot) {
        unitRecord& u = m.unit(slot);
        if (!onMapUnit(u) || u.side() == sideOfForce(m.state.viewingForce)) continue;
        u.hexX = static_cast<uint8_t>(enemyCol);
        u.hexY = static_cast<uint8_t>(enemyRow);
        u.setHiddenLevel(3);
        enemy = slot;
    }
    ASSERT_NE(enemy, 0);
    m.state.phaseFogLevel = 0;
    rightPress(enemyCol, enemyRow);
    ASSERT_TRUE(hexPopupIsOpen());
    EXPECT_EQ(openHexCardContent()->unitCount, 0);
    EXPECT_EQ(openHexCardPage(), 1);
    event(xk_EVENT_KEY, 'x');
    EXPECT_FALSE(hexPopupIsOpen());
    // A press beside the map opens nothing.
    event(xk_EVENT_DRAG_START, mapControl::map, 1, 2, 2);
    EXPECT_FALSE(hexPopupIsOpen());
}

} // namespace
} // namespace screentest
