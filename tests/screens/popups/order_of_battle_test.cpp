// The order of battle: which units count as entered, the history names a formation's key may
// become, names read within their fields, and the pop-up over a loaded scenario of the data
// set: dimmed formations, the portrait, the history button, records with stray bytes and
// positions, and presses that pick nothing; last, both map buttons open it.
#include "tests/screens/gameDataFixture.h"

#include <array>
#include <cstring>
#include <vector>

#include "engine/controls/xcControl.h"
#include "engine/controls/xcLabel.h"
#include "engine/display/xcPalette.h"
#include "engine/controls/xcScreen.h"
#include "game/model/records/GameModel.h"
#include "game/model/files/formationRoster.h"
#include "game/model/records/lookupTables.h"
#include "game/model/records/unitLookup.h"
#include "game/screens/map/view/engineSurface.h"
#include "game/screens/map/view/formationIcons.h"
#include "game/screens/play/mapScreen.h"
#include "game/screens/map/view/mapView.h"
#include "game/screens/popups/orderOfBattle.h"
#include "game/screens/play/startScreen.h"
#include "game/screens/common/textViewer.h"
#include "game/screens/play/turnScreen.h"

namespace screentest {
namespace {

using namespace tavik;
using namespace tavik::screens;

// A unit counts as entered when any one of four things is set: the map flag, an arrival countdown,
// withdrawn or eliminated. The ready and arrived flags do not count, even together.
TEST(FormationRoster, AUnitHasEnteredPlayOnTheMapDueToArriveWithdrawnOrEliminated) {
    struct Case {
        const char* what;
        void (*make)(unitRecord&);
        bool entered;
    };
    const Case cases[] = {
        {"never deployed", [](unitRecord&) {}, false},
        {"on the map", [](unitRecord& u) { u.setFlag(unitOnMap, true); }, true},
        {"due to arrive", [](unitRecord& u) { u.arrivalCountdown = 3; }, true},
        {"withdrawn", [](unitRecord& u) { u.setWithdrawn(true); }, true},
        {"eliminated", [](unitRecord& u) { u.setEliminated(true); }, true},
        {"only other flags", [](unitRecord& u) { u.setFlag(unitReady, true); u.setArrived(true); }, false},
    };
    for (const Case& c : cases) {
        // Each case starts from a zeroed record with a non-zero id, so the single change its
        // lambda makes is what decides the answer.
        unitRecord u{};
        u.id = 47;
        c.make(u);
        EXPECT_EQ(unitHasEnteredPlay(u), c.entered) << c.what;
    }
}

TEST(FormationRoster, OnlyAKeyOfItsKindBecomesAHistoryPath) {
    struct Case {
        int kind, key;
        const char* path;
    };
    // An army's file number is its key less 2000, in two digits: 2023 gives army23. A division's
    // key goes into the name whole: 1068 gives div1068. The refused keys sit on the edges, since
    // 2000 would be army 0 and 2100 would need three digits, or they belong to the other kind.
    // Kind 7 is neither army nor division.
    const Case cases[] = {
        {formationArmy, 2001, ".\\info\\army01.txt"},     {formationArmy, 2023, ".\\info\\army23.txt"},
        {formationDivision, 1001, ".\\info\\div1001.txt"}, {formationDivision, 1068, ".\\info\\div1068.txt"},
        {formationArmy, 1001, ""},  {formationDivision, 2005, ""}, {formationArmy, 2000, ""}, {formationArmy, 2100, ""},
        {formationDivision, 999, ""}, {formationDivision, -1001, ""}, {formationDivision, 32767, ""}, {7, 1001, ""},
    };
    // A refused key gives an empty string, and the pop-up shows that as a formation without a
    // history.
    for (const Case& c : cases) EXPECT_EQ(formationHistoryPath(c.kind, c.key), c.path) << c.kind << " " << c.key;
}

TEST(FormationRoster, NamesEndAtTheirFieldsAndLabelsComeFromTheirLeadingNumber) {
    auto m = std::make_unique<GameModel>();
    divisionRecord& d = m->block.divisions[3];
    d.key = 1004;
    // Both name fields are filled to their last byte with no terminating zero, so the reader has
    // to stop at the field's size. A plain C string read would run on into whatever follows.
    std::memset(d.shortName, 'S', sizeof d.shortName);
    std::memset(d.longName, 'L', sizeof d.longName);
    d.members[0] = 12345;  // no unit carries it
    EXPECT_EQ(formationShortName(*m, formationDivision, 3), std::string(sizeof d.shortName, 'S'));
    EXPECT_EQ(formationLongName(*m, formationDivision, 3), std::string(sizeof d.longName, 'L'));
    EXPECT_TRUE(formationUnits(*m, formationDivision, 3).empty());
    EXPECT_EQ(formationForce(*m, formationDivision, 3), 0);
    // An index outside the table, above or below, gives an empty name and no read past the array.
    EXPECT_EQ(formationShortName(*m, formationDivision, 100), "");
    EXPECT_EQ(formationShortName(*m, formationArmy, -1), "");

    const struct {
        // The number must open the name and have at most three digits. "1234 Div" gives 0, not a
        // cut-off 123, and a name that starts with letters gives 0 too. A number that ends the
        // text, as in "7", still counts.
        const char* name;
        int number;
    } labels[] = {{"101 Abn Div", 101}, {"1 SS Pz Div", 1}, {"Gds Armd Div", 0}, {"1234 Div", 0}, {"", 0}, {"7", 7}};
    for (const auto& l : labels) EXPECT_EQ(leadingNumber(l.name), l.number) << l.name;

    // The portrait cells of the sheets: four a row, three rows a sheet.
    const struct {
        // Cells count from 1 and lie 132 pixels apart from a first corner at 1,1. For 95, n - 1 is
        // 94: 94 / 12 = 7 gives sheet 8, and the remainder 10 is column 2, row 2, so x and y are
        // both 1 + 2 * 132 = 265. Eight sheets of twelve end at 96, so 97 gets sheet 0 like 0 and
        // -1.
        int n, sheet, x, y;
    } cells[] = {{1, 1, 1, 1}, {4, 1, 397, 1}, {5, 1, 1, 133}, {12, 1, 397, 265}, {13, 2, 1, 1}, {95, 8, 265, 265},
                 {96, 8, 397, 265}, {0, 0, 0, 0}, {-1, 0, 0, 0}, {97, 0, 0, 0}};
    for (const auto& c : cells) {
        const PortraitCell p = portraitCell(c.n);
        EXPECT_EQ(p.sheet, c.sheet) << c.n;
        EXPECT_EQ(p.x, c.x) << c.n;
        EXPECT_EQ(p.y, c.y) << c.n;
    }
}

// The pop-up over the Bastogne scenario of the data set, with the start screen beneath it.
class OrderOfBattlePopup : public GameDataTest {
protected:
    void SetUp() override {
        // A fatal failure inside a helper leaves just that helper, so this wrapper is needed to
        // stop SetUp before it opens a screen in a program that did not boot.
        ASSERT_NO_FATAL_FAILURE(bootWithScenario("bastogne"));
        openStartScreen();
    }
    // Pop-ups go first, then the screen beneath them, and both before the base fixture takes down
    // the program they run in.
    void TearDown() override {
        xScreenStack->xCloseAllPopups();
        xScreenStack->xCloseScreen();
        GameDataTest::TearDown();
    }
    GameModel& m() { return gameModel(); }
    // Compares the top screen's id, so this is also false while another pop-up, such as the text
    // viewer, covers the order of battle.
    bool popupOpen() { return xScreenStack->xCurrentScreenId() == ids::streamOfPopup(ids::popupOrderOfBattle); }
    // An element that is missing or is no control gives -1, which matches neither 0 (usable) nor 2
    // (disabled), the two states the tests compare with.
    int16_t state(int32_t id) {
        auto* control = dynamic_cast<xcControl*>(xScreenStack->xFindElement(id));
        return control != nullptr ? control->xGetState() : -1;
    }
    // The "?" keeps a missing label from being dereferenced and makes the failed comparison easy
    // to read.
    std::string label(int32_t id) {
        auto* l = dynamic_cast<xcTextLabel*>(xScreenStack->xFindElement(id));
        return l != nullptr ? l->xText() : "?";
    }
    // Hands the event straight to the pop-up's handler instead of the screen stack, so coordinates
    // that no real pointer could give reach it too. x and y are in the picture's own coordinates,
    // the same ones the records use for their icons.
    void press(int32_t x, int32_t y, int32_t flags = 0) {
        xcEvent e;
        e.xSet(xk_EVENT_DRAG_START, orderOfBattleControl::picture, flags, 0, 0, x, y);
        orderOfBattleEvent(&e);
    }
    // The control's id travels in the event's code; a click needs no position here, so the rest is
    // zero.
    void click(int32_t control) {
        xcEvent e;
        e.xSet(xk_EVENT_CLICK, control, 0, 0, 0, 0, 0);
        orderOfBattleEvent(&e);
    }
    // Turns a key into a table index, counting from the first key of the kind: army 2002 is index
    // 1, division 1049 is index 48. This relies on the data set keeping its records in key order.
    int army(int key) { return key - 2001; }
    int division(int key) { return key - 1001; }
    // Takes every unit of a division out of play, or puts its first one due to arrive.
    void setDivisionInPlay(int index, bool inPlay) {
        bool first = true;
        for (int16_t id : m().block.divisions[index].members) {
            // Id 0 is an unused place in the member list, and slot 0 means that no unit has the
            // id; both are passed over.
            const int slot = id != 0 ? unitSlotOfId(m(), id) : 0;
            if (slot == 0) continue;
            unitRecord& u = m().unit(slot);
            // Here and below, the four things that make a unit count as entered are all reset, so
            // no leftover from the scenario can keep the division in play. A countdown of 4 on one
            // unit is then enough to bring it back.
            u.setFlag(unitOnMap, false);
            u.arrivalCountdown = inPlay && first ? 4 : 0;
            u.setWithdrawn(false);
            u.setEliminated(false);
            // Cleared after a unit has been found, so an unused place at the head of the member
            // list does not use up the one arrival.
            first = false;
        }
    }
    // The work picture's pixels of a rectangle.
    std::vector<uint8_t> picture(int32_t x, int32_t y, int32_t w, int32_t h) {
        const PixelSurface work = engineBitmapSurface(ids::bitmapOrderOfBattleWork);
        std::vector<uint8_t> out;
        // A rectangle that does not fit the surface gives an empty vector instead of a read
        // outside it; compared with real pixels, that shows up as a difference in size.
        if (!work.holds(x, y, w, h)) return out;
        for (int32_t j = 0; j < h; ++j)
            for (int32_t i = 0; i < w; ++i) out.push_back(work.row(y + j)[x + i]);
        return out;
    }
    // The screen's pixels of a rectangle of the pop-up.
    std::vector<uint8_t> shown(int32_t x, int32_t y, int32_t w, int32_t h) {
        // Shifts x and y in place from the pop-up's coordinates to the screen's. The pixels then
        // come from the presenter, so this sees what was really put on the screen, not the work
        // bitmap.
        xScreenStack->xModifyForOffset(x, y);
        std::vector<uint8_t> out;
        for (int32_t j = 0; j < h; ++j)
            for (int32_t i = 0; i < w; ++i) out.push_back(platform.nullPresenter().pixelAt(x + i, y + j));
        return out;
    }
    // The division's icon as the picture should show it, over the side's view.
    std::vector<uint8_t> expectedIcon(int kind, int index, bool dimmed) {
        const PixelSurface view = engineBitmapSurface(43);
        const int32_t x = kind == formationArmy ? m().block.armies[index].iconX : m().block.divisions[index].iconX;
        const int32_t y = kind == formationArmy ? m().block.armies[index].iconY : m().block.divisions[index].iconY;
        // The surface below is a view over this array, so whatever is drawn into it lands in the
        // pixels returned.
        std::array<uint8_t, 24 * 24> pixels{};
        const PixelSurface icon{pixels.data(), 24, 24, 24};
        // The background has to be copied first: the icon is composed over it and lets it show
        // through where it draws nothing.
        copyRect(view, x, y, 24, 24, icon, 0, 0, CopyMode::opaque);
        FormationArt art;
        art.parts = engineBitmapSurface(mapBitmap::parts);
        art.dim = xPalette->xRemapTable1();
        // The game's own composing routine is used, so a comparison with this result checks the
        // place, the background and the dimming, not the artwork itself.
        composeFormationIcon(m(), kind, index, art, icon, 0, 0, dimmed);
        return {pixels.begin(), pixels.end()};
    }
    // The inner colour of the frame round a formation's icon, and of the frames of bitmap 44.
    uint8_t frameColour(int kind, int index) {
        const int32_t x = kind == formationArmy ? m().block.armies[index].iconX : m().block.divisions[index].iconX;
        const int32_t y = kind == formationArmy ? m().block.armies[index].iconY : m().block.divisions[index].iconY;
        // Samples two pixels up and left of the icon, which is one pixel inside a frame whose
        // corner lies three pixels out. With an icon at 40,70 that is pixel 38,68. It matches the
        // pixel one in from the corner that sheetFrameColour reads.
        const std::vector<uint8_t> p = picture(x - 2, y - 2, 1, 1);
        return p.empty() ? 0 : p[0];
    }
    uint8_t sheetFrameColour(int32_t frameX) { return engineBitmapSurface(44).row(frameSheetY + 1)[frameX + 1]; }
};

TEST_F(OrderOfBattlePopup, ADivisionWithNoUnitInPlayIsDimmedInTheOtherFrame) {
    const int idle = division(1001), busy = division(1002);
    // Both divisions are set up before the pop-up opens, so its first drawing already shows one
    // out of play and one with a unit due to arrive.
    setDivisionInPlay(idle, false);
    setDivisionInPlay(busy, true);
    openOrderOfBattle(sideAxis);
    ASSERT_TRUE(popupOpen()) << log();
    EXPECT_EQ(orderOfBattleView().side, sideAxis);
    EXPECT_EQ(orderOfBattleView().selected.kind, formationNone);
    EXPECT_EQ(state(orderOfBattleControl::history), 2) << "nothing picked, no history";

    const struct {
        int index;
        bool dimmed;
        int32_t frameX;
    } cases[] = {{idle, true, frameIdleX}, {busy, false, frameInPlayX}};
    for (const auto& c : cases) {
        const divisionRecord& d = m().block.divisions[c.index];
        EXPECT_EQ(picture(d.iconX, d.iconY, 24, 24), expectedIcon(formationDivision, c.index, c.dimmed)) << d.key;
        // The opposite icon must differ as well. Without this check, dimming that changed no pixel
        // would pass the line above for both divisions.
        EXPECT_NE(picture(d.iconX, d.iconY, 24, 24), expectedIcon(formationDivision, c.index, !c.dimmed)) << d.key;
        EXPECT_EQ(frameColour(formationDivision, c.index), sheetFrameColour(c.frameX)) << d.key;
    }

    // Picking the dimmed division lists its units and gives it the selected frame.
    const divisionRecord& d = m().block.divisions[idle];
    // The point 5,20 lies inside the 24 by 24 icon but away from its corner and its middle, so the
    // whole icon is shown to take a press.
    press(d.iconX + 5, d.iconY + 20);
    EXPECT_EQ(orderOfBattleView().selected.kind, formationDivision);
    EXPECT_EQ(orderOfBattleView().selected.index, idle);
    EXPECT_EQ(label(orderOfBattleControl::shortName), "1 SS Pz Div");
    // All three units were taken out of play above and are still listed: being in play decides the
    // dimming, not the list.
    EXPECT_EQ(orderOfBattleView().unitCount, 3);
    EXPECT_EQ(frameColour(formationDivision, idle), sheetFrameColour(frameSelectedX));
    click(orderOfBattleControl::close);
    EXPECT_FALSE(popupOpen());
}

TEST_F(OrderOfBattlePopup, AFormationWithoutAPortraitLeavesThePortraitAreaEmpty) {
    using namespace orderOfBattleLayout;
    // These two checks pin the data the test rests on: army 2001 has no portrait and army 2002 has
    // the first one. If the table changes, the test stops here instead of failing on pixels.
    ASSERT_EQ(generalPortraitOf(2001), 0);
    ASSERT_EQ(generalPortraitOf(2002), 1);
    openOrderOfBattle(sideAxis);
    ASSERT_TRUE(popupOpen()) << log();
    // Taken before anything is picked, this is the picture of an empty portrait area that the
    // later steps compare with.
    const std::vector<uint8_t> empty = shown(portraitX, portraitY, portraitSize, portraitSize);

    ASSERT_TRUE(selectFormation({formationArmy, army(2001)}));
    EXPECT_EQ(orderOfBattleView().portrait, 0);
    EXPECT_EQ(orderOfBattleView().portraitSheet, 0);
    EXPECT_EQ(shown(portraitX, portraitY, portraitSize, portraitSize), empty) << "portrait 0 draws no cell";

    ASSERT_TRUE(selectFormation({formationArmy, army(2002)}));
    EXPECT_EQ(orderOfBattleView().portrait, 1);
    EXPECT_EQ(orderOfBattleView().portraitSheet, 1);
    EXPECT_NE(shown(portraitX, portraitY, portraitSize, portraitSize), empty);

    // Going back to the army without a portrait after one with a face shows that the area is
    // cleared on a new pick, not just left undrawn.
    ASSERT_TRUE(selectFormation({formationArmy, army(2001)}));
    EXPECT_EQ(shown(portraitX, portraitY, portraitSize, portraitSize), empty) << "no other commander's face is left";
    // An army lists its own units, not those of its divisions.
    for (int k = 0; k < orderOfBattleView().unitCount; ++k)
        EXPECT_EQ(m().unit(orderOfBattleView().units[static_cast<size_t>(k)]).formationKey, 2001);
}

TEST_F(OrderOfBattlePopup, TheHistoryButtonFollowsTheFileAndAKeyOfAnotherKindNamesNone) {
    // Key 1002 is a valid division key, so with its file gone the missing text alone can empty the
    // history. The file goes before the pop-up opens, so no pick can have found it.
    std::filesystem::remove(roots.roots.dataDir / "info" / "div1002.txt");
    // A division record whose key reads like an army's has no history, though army05.txt exists.
    m().block.divisions[division(1003)].key = 2005;
    openOrderOfBattle(sideAxis);
    ASSERT_TRUE(popupOpen()) << log();
    const struct {
        int kind, index;
        const char* history;
    } cases[] = {
        {formationDivision, division(1001), ".\\info\\div1001.txt"},
        {formationDivision, division(1002), ""},
        {formationDivision, division(1003), ""},
        {formationArmy, army(2005), ".\\info\\army05.txt"},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(selectFormation({c.kind, c.index})) << c.history;
        EXPECT_EQ(orderOfBattleView().history, c.history);
        EXPECT_EQ(state(orderOfBattleControl::history), *c.history != '\0' ? 0 : 2) << c.history;
    }
    // Asks the path function directly: 2005 is refused as a division's key before any file is
    // looked for, so the existing army05.txt cannot be picked up by mistake.
    EXPECT_EQ(formationHistoryPath(formationDivision, m().block.divisions[division(1003)].key), "");

    // The history of the army picked opens in the text viewer.
    click(orderOfBattleControl::history);
    ASSERT_EQ(xScreenStack->xCurrentScreenId(), ids::streamOfPopup(ids::popupTextViewer)) << log();
    EXPECT_GE(textViewerPageCount(), 1);
    EXPECT_LE(textViewerPageCount(), 2);
    // Closes the viewer alone; the order of battle was beneath it all the time and must be the top
    // screen again.
    xScreenStack->xClosePopup();
    EXPECT_TRUE(popupOpen());
}

TEST_F(OrderOfBattlePopup, StrayBytesAndPositionsDrawNothingOutsideTheirSheetsAndPicture) {
    const int a = army(2002);
    // 255 names no emblem cell, so the icon has to be drawn without an emblem instead of reading
    // beyond the sheet.
    m().block.armies[a].icon = 255;
    // Positions that would reach past the picture: that formation has no icon.
    struct Place {
        int16_t x, y;
    };
    // The places go wrong along one axis at a time, three with y at 70 and two with x at 40. Even
    // 40,10 is refused, so not being negative is not enough for a position.
    const Place outside[] = {{30000, 70}, {-4, 70}, {570, 70}, {40, 210}, {40, 10}};
    for (const Place& p : outside) {
        // The same army is moved each time, so the last place, 40,10, is still in its record when
        // the pop-up opens and when the pick at the end is refused.
        m().block.armies[army(2003)].iconX = p.x;
        m().block.armies[army(2003)].iconY = p.y;
        EXPECT_FALSE(formationHasIcon(m(), sideAxis, formationArmy, army(2003))) << p.x << "," << p.y;
    }
    openOrderOfBattle(sideAxis);
    ASSERT_TRUE(popupOpen()) << log();
    const armyRecord& r = m().block.armies[a];
    // No emblem cell: the view shows through the middle of the icon.
    const PixelSurface view = engineBitmapSurface(43);
    EXPECT_EQ(picture(r.iconX + 12, r.iconY + 11, 1, 1), std::vector<uint8_t>{view.row(r.iconY + 11)[r.iconX + 12]});
    // The scenario's units are untouched here, so whether the icon is dimmed is asked of
    // formationInPlay and not assumed.
    EXPECT_EQ(picture(r.iconX, r.iconY, 24, 24), expectedIcon(formationArmy, a, !formationInPlay(m(), formationArmy, a)));
    // A stray emblem costs the army its emblem but not its icon, so it can still be picked, unlike
    // the army whose position is off the picture.
    EXPECT_TRUE(selectFormation({formationArmy, a}));
    EXPECT_FALSE(selectFormation({formationArmy, army(2003)})) << "off the picture";
}

TEST_F(OrderOfBattlePopup, PressesAndPicksOutOfRangeChangeNothing) {
    openOrderOfBattle(sideAllied);
    ASSERT_TRUE(popupOpen()) << log();
    const divisionRecord& d = m().block.divisions[division(1049)];
    ASSERT_EQ(formationSide(m(), formationDivision, division(1049)), sideAllied);
    // Sets the selection that everything after this must leave alone; the check on the side above
    // makes sure the division is on the view being shown.
    press(d.iconX + 1, d.iconY + 1);
    ASSERT_EQ(orderOfBattleView().selected.index, division(1049));

    const struct {
        // Among the points, 26,26 from the icon's corner is just past its 24 pixels, and
        // -2147483647 is so low that subtracting an icon's position from it would overflow an
        // int32. The last press is on another army's icon, but its flag 2 asks for help.
        int32_t x, y, flags;
    } presses[] = {{-5, -5, 0}, {10000, 10000, 0}, {-2147483647, 40, 0}, {3, 3, 0}, {d.iconX + 26, d.iconY + 26, 0},
                   {m().block.armies[army(2015)].iconX + 2, m().block.armies[army(2015)].iconY + 2, 2}};
    for (const auto& p : presses) {
        press(p.x, p.y, p.flags);
        if (p.flags != 0) {
            EXPECT_EQ(xScreenStack->xCurrentScreenId(), ids::streamOfPopup(ids::popupInfoBox)) << "help instead";
            // The help box covers the pop-up and has to go before the next step, or it would stay
            // on top of the stack.
            xScreenStack->xClosePopup();
        }
        EXPECT_EQ(orderOfBattleView().selected.kind, formationDivision) << p.x << "," << p.y;
        EXPECT_EQ(orderOfBattleView().selected.index, division(1049)) << p.x << "," << p.y;
    }
    const FormationRef picks[] = {{formationArmy, 30}, {formationArmy, -1}, {formationDivision, 100}, {formationDivision, -1},
                                  {7, 0}, {formationArmy, army(2001)} /* the other side */, {formationDivision, 99} /* empty */};
    // A refusal can come from the kind, the index, the side or an empty record. Army 2001 exists
    // and is picked in other tests, but not while the Allied view is open.
    for (const FormationRef& f : picks) EXPECT_FALSE(selectFormation(f)) << f.kind << " " << f.index;
    EXPECT_EQ(orderOfBattleView().selected.index, division(1049));
    // The text on the screen must also be that of the old selection, not just the stored index.
    EXPECT_EQ(label(orderOfBattleControl::longName), formationLongName(m(), formationDivision, division(1049)));
}

// Both order-of-battle buttons of the map screen over a new game.
class OrderOfBattleFromTheMap : public GameDataTest {
protected:
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(bootWithScenario("bastogne")); }
    void TearDown() override {
        xScreenStack->xCloseAllPopups();
        xScreenStack->xCloseScreen();
        GameDataTest::TearDown();
    }
    // Goes through the screen stack, unlike the direct calls of the other fixture, so the top
    // screen gets the event as in a running game. Without arguments it sends one tick.
    void event(int32_t kind = xk_EVENT_TICK, int32_t code = 0) { xScreenStack->xDispatchEvent(xcEvent::make(kind, code, 0, 0, 0, 0, 0)); }
};

TEST_F(OrderOfBattleFromTheMap, EachButtonOpensItsSide) {
    doMapScreen(mapStartNew);
    // The new game needs ticks to bring up its turn screen. The space key then dismisses that
    // screen, and one more tick follows before the map's buttons are tried.
    event();
    event();
    ASSERT_TRUE(turnScreenIsOpen());
    event(xk_EVENT_KEY, ' ');
    event();
    const struct {
        int32_t button;
        int side;
    } cases[] = {{mapControl::alliedOb, sideAllied}, {mapControl::axisOb, sideAxis}};
    for (const auto& c : cases) {
        // Looks in the base screen, which is the map, and not in whatever pop-up is on top. State
        // 2 would mean that the button is disabled.
        auto* button = dynamic_cast<xcControl*>(xScreenStack->xBase().xFindElement(c.button));
        ASSERT_NE(button, nullptr);
        EXPECT_NE(button->xGetState(), 2);
        event(xk_EVENT_CLICK, c.button);
        ASSERT_EQ(xScreenStack->xCurrentScreenId(), ids::streamOfPopup(ids::popupOrderOfBattle)) << log();
        EXPECT_EQ(orderOfBattleView().side, c.side);
        // The pop-up is on top now, so this click reaches its close button. The map must be back
        // on top before the next button can be pressed.
        event(xk_EVENT_CLICK, orderOfBattleControl::close);
        EXPECT_TRUE(mapScreenIsTop());
    }
}

} // namespace
} // namespace screentest
