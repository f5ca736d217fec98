// Counter composition in every view and display choice.
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "game/harness/fixtureModel.h"
#include "game/screens/map/view/counterSheet.h"
#include "tests/screens/mapTestSheets.h"

using namespace tavik;

namespace {

// Composes into a new cell on each call and returns it by value, so two pictures can be compared
// byte for byte with no pixels left over from an earlier call. The cell starts as zeros, whereas
// backgroundOnly starts from mapKeyColour.
std::vector<uint8_t> compose(const GameModel& m, int unit, int view, int hidden, CounterChoice choice,
                             maptest::TestSheets& sheets) {
    std::vector<uint8_t> cell(24 * 24, 0);
    PixelSurface dst{cell.data(), 24, 24, 24};
    drawUnitCounter(m, unit, view, hidden, choice, sheets.surface(mapBitmap::parts), dst, 0, 0);
    return cell;
}

// The 24 x 24 picture p of the parts' background grid alone, keyed over the key colour.
std::vector<uint8_t> backgroundOnly(int p, maptest::TestSheets& sheets) {
    std::vector<uint8_t> cell(24 * 24, mapKeyColour);
    PixelSurface dst{cell.data(), 24, 24, 24};
    // The pictures stand ten to a row at a pitch of 25, one more than their size: picture 7 is
    // taken from x 431, y 128, and picture 12 would come from x 306, y 153.
    copyRect(sheets.surface(mapBitmap::parts), 256 + (p % 10) * 25, 128 + (p / 10) * 25, 24, 24, dst, 0, 0,
             CopyMode::keyed);
    return cell;
}

struct Counters : ::testing::Test {
    std::unique_ptr<GameModel> owned = std::make_unique<GameModel>();
    // Members are initialised in the order they are declared, so owned must stay above this
    // reference, which binds to the model it holds.
    GameModel& m = *owned;
    maptest::TestSheets sheets;
    void SetUp() override {
        buildFixtureModel(m);
        unitRecord& u = m.unit(5); // Axis
        u.counterColour = 1;
        // The hidden enemy test passes the same number, 7, to backgroundOnly; change both
        // together.
        u.partlySpottedPicture = 7;
        u.symbol = 3;
        u.secondSymbol = 2;
        u.formationKey = 40;
        m.block.divisions[2].key = 1012;
        // A division lists its members by unit id, not by slot. The tests that expect an insignia
        // depend on this entry.
        m.block.divisions[2].members[0] = u.id;
    }
};

} // namespace

TEST_F(Counters, ViewsFollowTheViewingForce) {
    EXPECT_EQ(counterViewFor(m, 5, forceAxis), counterOwn);
    EXPECT_EQ(counterViewFor(m, 5, forceUS), counterEnemy);
    EXPECT_EQ(counterViewFor(m, 4, forceUS), counterAllied);
    // The same unit and viewer gave counterAllied just above, so the marker class takes precedence
    // over the side.
    m.unit(4).unitClass = classGarrisonMarker;
    EXPECT_EQ(counterViewFor(m, 4, forceUS), counterMarker);
}

TEST_F(Counters, HiddenEnemyShowsOnlyItsPartlySpottedPicture) {
    for (int hidden : {2, 3})
        EXPECT_EQ(compose(m, 5, counterEnemy, hidden, CounterChoice{}, sheets), backgroundOnly(7, sheets)) << hidden;
    // Level 1 is the other side of the boundary: more than the bare background must still be
    // drawn.
    EXPECT_NE(compose(m, 5, counterEnemy, 1, CounterChoice{}, sheets), backgroundOnly(7, sheets));
}

TEST_F(Counters, ChoicesAndViewsComposeDifferentPictures) {
    struct Case {
        int view, hidden;
        CounterChoice choice;
    };
    const Case cases[] = {
        {counterOwn, 0, {true, false}},   {counterOwn, 0, {false, false}}, {counterOwn, 0, {false, true}},
        {counterOwnPlain, 0, {true, false}}, {counterAllied, 0, {false, false}}, {counterEnemy, 0, {false, false}},
        {counterEnemy, 2, {false, false}},
    };
    // Both flag changes are made before the loop and hold for all seven cases, so the pictures can
    // differ only through view, hidden level and choice.
    m.unit(5).flags = static_cast<uint16_t>(m.unit(5).flags | unitEntrenched);
    m.unit(5).setFlag(unitReady, false);
    std::vector<std::vector<uint8_t>> pictures;
    for (const Case& c : cases) pictures.push_back(compose(m, 5, c.view, c.hidden, c.choice, sheets));
    // Starting j at i + 1 compares each pair once: seven pictures make 21 comparisons.
    for (size_t i = 0; i < pictures.size(); ++i)
        for (size_t j = i + 1; j < pictures.size(); ++j) EXPECT_NE(pictures[i], pictures[j]) << i << " vs " << j;
    // An enemy seen clearly always shows its insignia, whatever the choice.
    EXPECT_EQ(compose(m, 5, counterEnemy, 0, {false, false}, sheets), compose(m, 5, counterEnemy, 0, {true, false}, sheets));
}

TEST_F(Counters, AUnitOfNoDivisionShowsItsSymbolNotTheFirstDivisionsInsignia) {
    // Division 0 is a division of its own; a unit that no division lists takes nothing from it.
    m.block.divisions[0].key = 1001;
    // Division 0 gets a key and a member of its own, so that a failed lookup falling back to index
    // 0 could show up as a foreign insignia.
    m.block.divisions[0].members[0] = m.unit(3).id;
    m.block.divisions[2].members[0] = 0;
    for (int view : {counterOwn, counterAllied, counterEnemy})
        EXPECT_EQ(compose(m, 5, view, 0, CounterChoice{true, false}, sheets), compose(m, 5, view, 0, CounterChoice{false, false}, sheets))
            << view;
    // Listing the unit again must separate the two choices, which proves that the equality above
    // came from the missing membership.
    m.block.divisions[2].members[0] = m.unit(5).id;
    EXPECT_NE(compose(m, 5, counterOwn, 0, CounterChoice{true, false}, sheets), compose(m, 5, counterOwn, 0, CounterChoice{false, false}, sheets));
}

TEST_F(Counters, OutOfRangePartsDrawNothing) {
    // A formation key past the label sheet, an unknown colour and symbol: only what is in range.
    m.block.divisions[2].key = 900; // no insignia: the symbol path
    unitRecord& u = m.unit(5);
    u.counterColour = 200;
    u.symbol = 90;
    u.secondSymbol = 30;
    // The member list still holds the id copied in SetUp, so with this one the unit no longer
    // matches its entry in division 2.
    u.id = 1200;
    const std::vector<uint8_t> cell = compose(m, 5, counterAllied, 0, CounterChoice{false, false}, sheets);
    EXPECT_EQ(cell, std::vector<uint8_t>(24 * 24, mapKeyColour));
}

TEST_F(Counters, SheetRecomposesOnlyWhenWhatItShowsChanges) {
    CounterSheet sheet;
    const PixelSurface parts = sheets.surface(mapBitmap::parts), cells = sheets.surface(mapBitmap::counters);
    // The tests read the returned number as a stamp: an equal value means the sheet was left as it
    // was, a different one that it was composed again.
    const uint32_t first = sheet.ensure(m, 5, forceAxis, parts, cells);
    EXPECT_EQ(sheet.ensure(m, 5, forceAxis, parts, cells), first);
    m.unit(5).phasePoints = 1; // not on the counter
    EXPECT_EQ(sheet.ensure(m, 5, forceAxis, parts, cells), first);
    // Unlike the phase points, readiness shows on the counter, so this change must give a new
    // stamp.
    m.unit(5).setFlag(unitReady, false);
    const uint32_t second = sheet.ensure(m, 5, forceAxis, parts, cells);
    EXPECT_NE(second, first);
    EXPECT_NE(sheet.ensure(m, 5, forceUS, parts, cells), second) << "another viewer sees another counter";
    // Taken after the switch to the U.S. viewer, so that only the new choice can account for the
    // last difference.
    const uint32_t third = sheet.ensure(m, 5, forceUS, parts, cells);
    sheet.setChoice(CounterChoice{false, true});
    EXPECT_NE(sheet.ensure(m, 5, forceUS, parts, cells), third);
}
