// The stack panel's slots, the summary slot, the combat group panel and the side panel, drawn
// onto a plain picture from patterned sheets: each part must be the right picture of its sheet
// at its place, and a value outside a sheet must draw nothing.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "engine/display/xBmpFormat.h"
#include "engine/display/xcBmap.h"
#include "engine/display/xcBmapList.h"
#include "engine/controls/xcLabel.h"
#include "engine/controls/xcScreen.h"
#include "game/harness/fixtureModel.h"
#include "game/model/session/gameSession.h"
#include "game/model/records/lookupTables.h"
#include "game/screens/play/mapScreen.h"
#include "game/screens/map/view/miniMap.h"
#include "game/screens/popups/optionsPopup.h"
#include "game/screens/map/panels/sidePanel.h"
#include "game/screens/map/panels/stackPanel.h"
#include "game/screens/play/startScreen.h"
#include "tests/screens/gameDataFixture.h"
#include "tests/screens/mapTestSheets.h"

namespace {

using namespace tavik;

// Sheets that also write each panel number as a strip of its digits' codes into bitmap 17.
class PanelSheets : public maptest::TestSheets {
public:
    void drawPanelNumber(int32_t x, int32_t y, const char* text) override {
        numbers.emplace_back(text);
        const PixelSurface parts = surface(panelBitmap::parts);
        for (int i = 0; text[i] != 0 && i < 4; ++i) fillRect(parts, x + 4 * i, y, 3, 5, static_cast<uint8_t>(text[i]));
    }
    std::vector<std::string> numbers;
};

// Whether the w x h rectangle at (x, y) of `a` shows the rectangle at (sx, sy) of `b`
// (keyed: only where b is not the key colour).
bool shows(const PixelSurface& a, int32_t x, int32_t y, const PixelSurface& b, int32_t sx, int32_t sy, int32_t w, int32_t h,
           bool keyed = false) {
    for (int32_t j = 0; j < h; ++j)
        for (int32_t i = 0; i < w; ++i) {
            const uint8_t want = b.row(sy + j)[sx + i];
            if (keyed && want == mapKeyColour) continue;
            if (a.row(y + j)[x + i] != want) return false;
        }
    return true;
}

struct Panel {
    std::unique_ptr<GameModel> model = std::make_unique<GameModel>();
    PanelSheets sheets;
    CounterSheet counters;
    PixelSurface picture, backdrop;
    Panel() {
        buildFixtureModel(*model);
        picture = sheets.surface(panelBitmap::picture);
        backdrop = sheets.surface(panelBitmap::backdrop);
    }
    StackPanelPainter painter() { return StackPanelPainter(sheets, counters, picture, backdrop); }
    PixelSurface sheet(int32_t id) { return sheets.surface(id); }
    // Selects the stack of the given slots (all moving unless told otherwise) at the first one's hex.
    void select(std::initializer_list<int> units, std::initializer_list<int> staying = {}) {
        moveOrder& o = model->order;
        o = moveOrder{};
        int i = 0;
        for (int u : units) {
            o.units[i] = o.moving[i] = static_cast<int16_t>(u);
            for (int s : staying)
                if (s == u) o.moving[i] = 0;
            ++i;
        }
        o.hexX = model->unit(*units.begin()).hexX;
        o.hexY = model->unit(*units.begin()).hexY;
        o.force = static_cast<int16_t>(model->unit(*units.begin()).force());
        o.selectionActive = 1;
    }
    bool stepBoxShows(int slot, int box, int kind, const unitRecord& u) {
        const int32_t x = stackSlotX[slot] + 30 + 18 * box, y = stackPanelTop + 2;
        const int c = unitClassIcon(u.symbol);
        switch (kind) {
        case 0: return shows(picture, x, y, sheet(17), 321, 73, 16, 24);
        case 1: return shows(picture, x, y, sheet(51), (c / 12) * 68 + 52, (c % 12) * 24, 16, 24);
        case 3: return shows(picture, x, y, sheet(17), 337 + 16 * static_cast<int32_t>(u.force()), 73, 16, 24);
        default: return shows(picture, x, y, sheet(17), 337, 73, 16, 24);
        }
    }
};

TEST(StackPanel, SlotGeometryMatchesTheSlotsDrawn) {
    // Slots 85 wide, 88 apart from x 3; the gaps and the space beyond slot 2 hit nothing.
    const std::vector<std::pair<int32_t, int>> cases = {{2, -1}, {3, 0}, {87, 0}, {88, -1}, {90, -1}, {91, 1},
                                                        {175, 1}, {179, 2}, {263, 2}, {264, -1}, {267, -1}, {390, -1}};
    for (const auto& [x, slot] : cases) EXPECT_EQ(unitSlotHit(x), slot) << "x " << x;
    // The summary's small counters: slot 2 first.
    EXPECT_EQ(summaryCounterHit(388, 409), 2);
    EXPECT_EQ(summaryCounterHit(418 + 23, 409 + 23), 1);
    EXPECT_EQ(summaryCounterHit(448, 420), 0);
    EXPECT_EQ(summaryCounterHit(412, 420), -1);
    EXPECT_EQ(summaryCounterHit(448, 408), -1);
    EXPECT_EQ(summaryCounterHit(448, 433), -1);
}

// The slot of one unit: step boxes, type picture and status icon for each kind of unit.
TEST(StackPanel, UnitSlotPictures) {
    struct Case {
        const char* name;
        std::function<void(unitRecord&)> set;
        bool stays;
        int boxes[3];
        int typeOffset;  // the type picture: the symbol's picture plus this; -1 none
    };
    const Case cases[] = {
        {"full unit of three steps", [](unitRecord& u) { u.highestStep = 2, u.step = 2; }, false, {1, 1, 1}, 0},
        {"a step lost", [](unitRecord& u) { u.highestStep = 2, u.step = 1; }, false, {0, 1, 1}, 0},
        {"two steps lost", [](unitRecord& u) { u.highestStep = 2, u.step = 0; }, false, {0, 0, 1}, 0},
        {"highest step 1", [](unitRecord& u) { u.highestStep = 1, u.step = 1; }, false, {1, 1, 3}, 0},
        {"truck-supplied", [](unitRecord& u) { u.highestStep = 2, u.step = 2, u.setFlag(unitTruckSupplied, true); }, false,
         {1, 1, 1}, 1},
        {"stays behind", [](unitRecord& u) { u.highestStep = 1, u.step = 0; }, true, {0, 1, 3}, 0},
        // A stored symbol 0 is the last picture of the sheet; its truck picture would lie beyond it.
        {"truck picture beyond the sheet", [](unitRecord& u) { u.symbol = 0, u.setFlag(unitTruckSupplied, true); }, false,
         {1, 1, 3}, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Panel p;
        unitRecord& u = p.model->unit(1);
        u.symbol = 3;
        c.set(u);
        p.select({1}, c.stays ? std::initializer_list<int>{1} : std::initializer_list<int>{});
        p.painter().drawStackPanel(*p.model);
        for (int box = 0; box < 3; ++box) EXPECT_TRUE(p.stepBoxShows(0, box, c.boxes[box], u)) << "box " << box;
        const int32_t tx = stackSlotX[0] + 30, ty = stackPanelTop + 28;
        if (c.typeOffset < 0) {
            EXPECT_TRUE(shows(p.picture, tx, ty, p.backdrop, tx, ty, 52, 24)) << "the type picture place keeps its backdrop";
        } else {
            const int pic = unitClassIcon(u.symbol) + c.typeOffset;
            EXPECT_TRUE(shows(p.picture, tx, ty, p.sheet(51), (pic / 12) * 68, (pic % 12) * 24, 52, 24));
        }
        EXPECT_TRUE(shows(p.picture, stackSlotX[0] + 3, ty, p.sheet(17), 321, c.stays ? 98 : 123, 24, 24, true));
        // The two other slots are empty: their backdrop.
        EXPECT_TRUE(shows(p.picture, stackSlotX[1], stackPanelTop, p.backdrop, stackSlotX[1], stackPanelTop, 85, 70));
    }
}

TEST(StackPanel, NumbersAndBoxKindsFollowTheUnit) {
    Panel p;
    unitRecord& u = p.model->unit(1);
    u.step = 1;
    u.unitClass = classArtillery;
    u.phasePoints = 7;
    u.reservePoints = 5;
    p.select({1});
    p.painter().drawStackPanel(*p.model);
    // Operation points 12; artillery's box holds no number; defence 5 at step 1.
    ASSERT_GE(p.sheets.numbers.size(), 2u);
    EXPECT_EQ(p.sheets.numbers[0], "12");
    EXPECT_EQ(p.sheets.numbers[1], " 5");
    EXPECT_EQ(attackBoxKind(classSupply), 3);
    EXPECT_EQ(attackBoxKind(classEngineer), 2);
    EXPECT_EQ(attackBoxKind(classRocket), 1);
    EXPECT_EQ(attackBoxKind(classArmour), 0);
    // The ready artillery picture, keyed, at the attack box.
    EXPECT_TRUE(shows(p.picture, stackSlotX[0] + 4, stackPanelTop + 53, p.sheet(17), 456, 121 + 16, 24, 16, true));
}

TEST(StackPanel, NothingIsDrawnWhileTheComputerPlays) {
    Panel p;
    p.select({1});
    p.model->machine.computerBusy = true;
    const std::vector<uint8_t> before(p.picture.pixels, p.picture.pixels + 640 * 480);
    p.painter().drawStackPanel(*p.model);
    EXPECT_TRUE(std::equal(before.begin(), before.end(), p.picture.pixels));
}

TEST(StackPanel, AUnitLeftBehindLeavesItsSlotEmpty) {
    Panel p;
    const unitRecord& a = p.model->unit(1);
    placeFixtureUnit(*p.model, 9, static_cast<int>(a.force()), a.hexX, a.hexY);
    p.select({1, 9}, {9});
    // The moving unit went on and the selection with it; unit 9 stayed on the start hex.
    const int next = a.hexY + 1;
    p.model->unit(1).hexY = static_cast<uint8_t>(next);
    p.model->order.hexY = static_cast<int16_t>(next);
    p.painter().drawStackPanel(*p.model);
    EXPECT_FALSE(shows(p.picture, stackSlotX[0], stackPanelTop, p.backdrop, stackSlotX[0], stackPanelTop, 85, 70));
    EXPECT_TRUE(shows(p.picture, stackSlotX[1], stackPanelTop, p.backdrop, stackSlotX[1], stackPanelTop, 85, 70));
}

// The whole-division mark: the selected units of one division are all of it, or all of it that
// is still on the map.
TEST(StackPanel, WholeDivisionMark) {
    struct Case {
        const char* name;
        int members;       // member ids of the division (units 1..members)
        int selected;      // the first n members are selected
        int offMap;        // members after the selected ones that left the map
        bool otherDivision;  // the second selected unit belongs to another division
        bool whole;
        int record = 5;      // the division's record
    };
    const Case cases[] = {
        {"two of four, the other two gone", 4, 2, 2, false, true},
        {"two of four, the others on the map", 4, 2, 0, false, false},
        {"two of four, one other gone", 4, 2, 1, false, false},
        {"all three members", 3, 3, 0, false, true},
        {"two divisions", 4, 2, 2, true, false},
        {"no division", 0, 2, 0, false, false},
        {"all three members of the first division record", 3, 3, 0, false, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Panel p;
        GameModel& m = *p.model;
        const unitRecord& first = m.unit(1);
        for (int slot = 2; slot <= 4; ++slot) placeFixtureUnit(m, slot, static_cast<int>(first.force()), first.hexX, first.hexY);
        divisionRecord& d = m.block.divisions[c.record];
        d.key = static_cast<int16_t>(1001 + c.record);
        for (int k = 0; k < c.members; ++k) d.members[k] = m.unit(1 + k).id;
        for (int k = 0; k < c.offMap; ++k) m.unit(1 + c.selected + k).setFlag(unitOnMap, false);
        if (c.otherDivision) {
            d.members[1] = 0;
            m.block.divisions[6].key = 1006;
            m.block.divisions[6].members[0] = m.unit(2).id;
        }
        int16_t units[3] = {1, static_cast<int16_t>(c.selected >= 2 ? 2 : 0), static_cast<int16_t>(c.selected >= 3 ? 3 : 0)};
        EXPECT_EQ(wholeDivisionSelected(m, units), c.whole);
        p.select({1, 2});
        if (c.selected >= 3) p.select({1, 2, 3});
        p.painter().drawStackSummary(m);
        EXPECT_TRUE(shows(p.picture, 392, 437, p.sheet(17), c.whole ? 347 : 381, 100, 17, 21, true));
    }
}

TEST(StackPanel, SummaryShowsTheStackWithStayingUnitsDimmed) {
    Panel p;
    GameModel& m = *p.model;
    const unitRecord& a = m.unit(1);
    placeFixtureUnit(m, 2, static_cast<int>(a.force()), a.hexX, a.hexY);
    p.select({1, 2}, {2});
    m.order.movementLeft = 9;
    m.order.attackSum = 0;
    m.order.defenceSum = 8;
    m.order.moveClass = 3;
    m.order.moveClassUnitClass = classMechanised;
    p.painter().drawStackSummary(m);
    // The mechanised badge of move class 3 is row 4; Allied pictures at x 535.
    EXPECT_TRUE(shows(p.picture, 390 + 30, 407 + 28, p.sheet(17), m.order.force == forceAxis ? 482 : 535, 73 + 24 * 4, 52, 24));
    // Movement left, then the defence sum (an attack sum of 0 reads as not ready).
    ASSERT_GE(p.sheets.numbers.size(), 3u);
    EXPECT_EQ(p.sheets.numbers[0], " 9");
    EXPECT_EQ(p.sheets.numbers[2], " 8");
    // Slot 2 is empty: its small counter place at x 388 keeps the backdrop; slot 0 (x 448) and
    // slot 1 (x 418) hold counters, the staying one dimmed: the two differ from each other.
    EXPECT_TRUE(shows(p.picture, 388, 409, p.backdrop, 388, 409, 24, 24));
    EXPECT_FALSE(shows(p.picture, 418, 409, p.backdrop, 418, 409, 24, 24));
    EXPECT_FALSE(shows(p.picture, 448, 409, p.backdrop, 448, 409, 24, 24));
}

TEST(CombatGroupPanel, EliminatedAttackersShowLostStepsAndAllocatedLossesComeFirst) {
    Panel p;
    GameModel& m = *p.model;
    unitRecord& a = m.unit(1);
    a.highestStep = 2;
    a.step = 2;
    unitRecord& gone = m.unit(2);
    gone.highestStep = 1;
    gone.step = 1;
    gone.setFlag(unitOnMap, false);
    m.combat.attackers[0] = 1;
    m.combat.attackerLossShare[0] = 1;
    const int16_t units[3] = {1, 2, 0};
    CombatPanelRules rules;
    rules.takesPart = [](int unit) { return unit == 1; };
    rules.refused = [](int unit) { return unit == 2; };
    p.painter().drawCombatGroupPanel(m, units, rules);
    auto box = [&](int slot, int i) { return std::pair<int32_t, int32_t>{stackSlotX[slot] + 19 + 30 + 18 * i, 17 + 2}; };
    const PixelSurface parts = p.sheet(17);
    // Unit 1: one blank (its allocated loss), then two held steps.
    EXPECT_TRUE(shows(p.picture, box(0, 0).first, 19, parts, 337, 73, 16, 24));
    const int c = unitClassIcon(a.symbol);
    EXPECT_TRUE(shows(p.picture, box(0, 1).first, 19, p.sheet(51), (c / 12) * 68 + 52, (c % 12) * 24, 16, 24));
    // Unit 2 is off the map: both its steps lost, the third place in its force's colour.
    EXPECT_TRUE(shows(p.picture, box(1, 0).first, 19, parts, 321, 73, 16, 24));
    EXPECT_TRUE(shows(p.picture, box(1, 1).first, 19, parts, 321, 73, 16, 24));
    EXPECT_TRUE(shows(p.picture, box(1, 2).first, 19, parts, 337 + 16 * static_cast<int32_t>(gone.force()), 73, 16, 24));
    // Status icons: taking part, refused.
    EXPECT_TRUE(shows(p.picture, stackSlotX[0] + 19 + 3, 17 + 28, parts, 321, 123, 24, 24, true));
    EXPECT_TRUE(shows(p.picture, stackSlotX[1] + 19 + 3, 17 + 28, parts, 321, 148, 24, 24, true));
}

// The side panel: the force's strip and status box with its supply overlay.
TEST(SidePanel, ForceStripStatusBoxAndSupplyOverlay) {
    struct Case {
        int force, supply;
        int overlay;  // the overlay level drawn, 0 none; -1 nothing drawn at all
    };
    const Case cases[] = {{forceUS, 0, 0}, {forceBritish, 2, 2}, {forceAxis, 4, 4}, {forceAxis, 6, 4},
                          {forceUS, -3, 0}, {forceNone, 3, -1}, {7, 1, -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "force " << c.force << " supply " << c.supply);
        maptest::TestSheets sheets;
        std::vector<uint8_t> pixels(640 * 480, 200);
        const PixelSurface target{pixels.data(), 640, 480, 640};
        EXPECT_EQ(drawSidePanelPictures(sheets, c.force, c.supply, target), c.overlay >= 0);
        if (c.overlay < 0) {
            EXPECT_TRUE(std::all_of(pixels.begin(), pixels.end(), [](uint8_t v) { return v == 200; }));
            continue;
        }
        const PixelSurface panel = sheets.surface(15);
        const int k = c.force - 1;
        EXPECT_TRUE(shows(target, forceStripX, forceStripY, panel, 369 + 33 * k, 0, 33, 101));
        // The box under the overlay, then the overlay keyed over it.
        std::vector<uint8_t> want(640 * 480, 200);
        const PixelSurface expect{want.data(), 640, 480, 640};
        copyRect(panel, 480, 200 + 33 * k, 159, 34, expect, statusBoxX, statusBoxY, CopyMode::opaque);
        if (c.overlay > 0) copyRect(panel, 320, 188 + 33 * (c.overlay - 1), 159, 34, expect, statusBoxX, statusBoxY, CopyMode::keyed);
        EXPECT_TRUE(shows(target, statusBoxX, statusBoxY, expect, statusBoxX, statusBoxY, 159, 34));
    }
}

TEST(SidePanel, TurnAndWeatherTexts) {
    struct Case {
        int turn, lastTurn, weather;
        const char* turnText;
        const char* weatherText;
    };
    const Case cases[] = {
        {1, 69, weatherClear, "Turn 1 of 69", "Weather is Clear"},
        {12, 69, weatherOvercast, "Turn 12 of 69", "Weather is Overcast"},
        {69, 69, weatherBleak, "Turn 69 of 69", "Weather is Bleak"},
        {3, 69, 0, "Turn 3 of 69", ""},
        {3, 69, 9, "Turn 3 of 69", ""},     // from a damaged file
        {3, 69, -1, "Turn 3 of 69", ""},
        {70, 69, weatherClear, "Turn 70", "Game is Over"},
        {70, 69, 9, "Turn 70", "Game is Over"},
    };
    for (const Case& c : cases) {
        gameState s{};
        s.turn = static_cast<int16_t>(c.turn);
        s.lastTurn = static_cast<int16_t>(c.lastTurn);
        s.weatherCode = static_cast<int16_t>(c.weather);
        const TurnStatusTexts t = turnStatusTexts(s);
        EXPECT_EQ(t.turn, c.turnText);
        EXPECT_EQ(t.weather, c.weatherText) << c.turnText << " weather " << c.weather;
    }
}

} // namespace

// ---- the panels on the program's map screen ---------------------------------------------------


namespace screentest {
namespace {

using vorn::platform::MessageKind;
using vorn::platform::WindowMessage;

class MapPanels : public GameDataTest {
protected:
    uint64_t at = 0;
    void clickAt(uint64_t t, int32_t x, int32_t y) {
        platform.nullEvents().pushAt(t, WindowMessage::mouse(MessageKind::MouseMove, x, y, 0));
        platform.nullEvents().pushAt(t + 50, WindowMessage::mouse(MessageKind::LeftButtonDown, x, y, 1));
        platform.nullEvents().pushAt(t + 100, WindowMessage::mouse(MessageKind::LeftButtonUp, x, y, 0));
    }
    // Bastogne with both sides played here, Start, and `check` once the Axis phase's turn screen
    // has given way (the map screen open, nothing over it).
    void playUntilTheAxisPhase(const std::function<void()>& check) {
        makeData();
        tavik::mapScreenState() = tavik::MapScreenState{};
        at = clock.nowMs64() + 30000;
        clickAt(at, tavik::startListX + 20, tavik::startListY + 5);
        clickAt(at += 1000, 384 + 55, 440 + 11);
        platform.nullEvents().pushAt(at += 2200, WindowMessage::keyMessage(MessageKind::Char, ' '));
        bool ran = false;
        tavik::GameSession& session = tavik::gameSession();
        const int observer = session.dispatcher().addObserver([&](const tavik::gameMsg& msg, int, bool) {
            if (msg.type != tavik::gmTurnScreenDone || ran || !tavik::mapScreenIsTop()) return;
            ran = true;
            check();
        });
        EXPECT_EQ(runFor(at + 3000), 0);
        session.dispatcher().removeObserver(observer);
        EXPECT_TRUE(ran) << log();
    }
    std::vector<uint8_t> screen() {
        std::vector<uint8_t> pixels;
        for (int32_t y = 0; y < 480; ++y)
            for (int32_t x = 0; x < 640; ++x) pixels.push_back(platform.nullPresenter().pixelAt(x, y));
        return pixels;
    }
    bool screenShowsPicture(int32_t x, int32_t y, int32_t w, int32_t h) {
        xcBmap* picture = xFindBmap(tavik::panelBitmap::picture);
        if (picture == nullptr || picture->xSurface() == nullptr) return false;
        for (int32_t j = 0; j < h; ++j)
            for (int32_t i = 0; i < w; ++i)
                if (platform.nullPresenter().pixelAt(x + i, y + j) != picture->xSurface()[(y + j) * picture->xGetWidth() + x + i])
                    return false;
        return true;
    }
};

// While a pop-up covers the map, the side panel and its labels still follow the game, drawn into
// the map screen's own picture and labels and not onto the pop-up; uncovered, the screen shows them.
TEST_F(MapPanels, PanelsFollowTheGameUnderAPopupAndShowWhenUncovered) {
    playUntilTheAxisPhase([&] {
        tavik::GameModel& m = tavik::gameSession().model();
        tavik::screens::openOptionsScreen();
        ASSERT_GT(xScreenStack->xDepth(), 0);
        const std::vector<uint8_t> covered = screen();
        m.state.weatherCode = tavik::weatherOvercast;
        m.state.supplyLevel[m.state.forceToMove] = 3;
        tavik::drawSidePanel();
        EXPECT_EQ(screen(), covered) << "nothing is drawn over the pop-up";
        auto* label = dynamic_cast<xcTextLabel*>(xScreenStack->xBase().xFindElement(tavik::mapControl::weatherText));
        ASSERT_NE(label, nullptr);
        EXPECT_STREQ(label->xText(), "Weather is Overcast");
        xScreenStack->xClosePopup();
        EXPECT_TRUE(screenShowsPicture(tavik::statusBoxX, tavik::statusBoxY, tavik::statusBoxWidth, tavik::statusBoxHeight));
        EXPECT_TRUE(screenShowsPicture(tavik::forceStripX, tavik::forceStripY, tavik::forceStripWidth, tavik::forceStripHeight));
    });
}

// A drag on the minimap moves the view at once, with no scroll between, and the frame with it.
TEST_F(MapPanels, ADragOnTheMinimapMovesTheViewAndTheFrameAtOnce) {
    playUntilTheAxisPhase([&] {
        tavik::drawSidePanel();
        tavik::MapView& view = tavik::mapScreenView();
        for (const tavik::HexCoord target : {tavik::HexCoord{10, 30}, tavik::HexCoord{50, 8}, tavik::HexCoord{30, 25}}) {
            const int32_t x = tavik::minimapScreenX + 2 * target.col, y = tavik::minimapScreenY + 2 * target.row;
            const tavik::HexCoord want = tavik::minimapCentringOrigin(view, x, y);
            const uint64_t before = clock.nowMs64();
            tavik::centreOnMinimapPoint(x, y, true);
            EXPECT_EQ(clock.nowMs64(), before) << "no paced scroll";
            EXPECT_EQ(view.originCol(), want.col);
            EXPECT_EQ(view.originRow(), want.row);
            EXPECT_EQ(tavik::programMinimap().framePosition(), tavik::minimapPixelOf(want.col, want.row));
            EXPECT_TRUE(screenShowsPicture(tavik::minimapScreenX, tavik::minimapScreenY, tavik::minimapWidth, tavik::minimapHeight));
        }
    });
}

} // namespace
// The built art holds what the minimap copies: the small map of the whole play area (column 61
// and row 49 included), the frame lines and the two dots.
TEST(MinimapArt, TheSmallMapFrameLinesAndDotsArePainted) {
    using namespace tavik;
    auto load = [](const char* name) {
        const std::filesystem::path path = std::filesystem::path(VORN_BINARY_DIR) / "gamedata" / "ART" / name;
        std::ifstream in(path, std::ios::binary);
        const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        xcIndexedImage image;
        EXPECT_EQ(xDecodeBmp(bytes.data(), bytes.size(), image), 0) << path;
        return image;
    };
    auto keyedIn = [](const xcIndexedImage& image, int32_t x, int32_t y, int32_t w, int32_t h) {
        int keyed = 0;
        for (int32_t j = y; j < y + h; ++j)
            for (int32_t i = x; i < x + w; ++i)
                if (i >= image.width || j >= image.height || image.pixels[static_cast<size_t>(j * image.width + i)] == mapKeyColour)
                    ++keyed;
        return keyed;
    };
    const xcIndexedImage icons = load("ICONS.BMP");
    ASSERT_EQ(icons.width, 640);
    const HexCoord last = minimapPixelOf(playMaxX, playMaxY);
    EXPECT_EQ(keyedIn(icons, smallMapX, smallMapY, smallMapWidth, smallMapHeight), 0);
    EXPECT_EQ(keyedIn(icons, 492 + last.col, 94 + last.row, 2, 2), 0);
    EXPECT_EQ(keyedIn(icons, 620, 10, 2, 2), 4) << "the sheet's ground is the key colour";
    const xcIndexedImage minimap = load("MINIMAP.BMP");
    ASSERT_EQ(minimap.width, 380);
    EXPECT_EQ(keyedIn(minimap, 372, 0, 2, 21), 0);
    EXPECT_EQ(keyedIn(minimap, 0, 101, 28, 2), 0);
    EXPECT_EQ(keyedIn(minimap, 374, 0, 2, 4), 0);
}

} // namespace screentest
