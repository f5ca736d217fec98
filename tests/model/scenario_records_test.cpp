// Map and script records of a scenario: marks, bridges, Greif points, script elements and
// the warning when the script slots run out.
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "game/model/records/GameModel.h"
#include "game/model/records/hexGeometry.h"
#include "game/model/files/scenarioRecords.h"

using namespace tavik;

namespace {

// Fills the record's words from index 0; r{} zeroes the rest, so a short list stands for a record
// padded with zeros. The third word (index 2) picks the kind of record. For map marks the first
// two words are the hex, for force records the first is the force number. The list must fit in
// r.r.
scenarioRecord rec(std::initializer_list<int> words) {
    scenarioRecord r{};
    int i = 0;
    for (int w : words) r.r[i++] = static_cast<int16_t>(w);
    return r;
}

// Every test here starts from a cleared model with one city, number 4, at (10, 10), so a record
// for that hex takes the city path and other hexes take the plain one.
std::unique_ptr<GameModel> modelWithCity() {
    auto m = std::make_unique<GameModel>();
    m->clear();
    m->cities[4].hexX = 10;
    m->cities[4].hexY = 10;
    return m;
}

} // namespace

TEST(ScenarioRecords, DefendedMarks) {
    auto m = modelWithCity();
    const auto none = [](const char*) {};
    // Away from the city: the mark and the hasty-defence counter.
    EXPECT_EQ(applyScenarioRecord(*m, rec({12, 10, 8}), none), nullptr);
    EXPECT_TRUE(m->cell(12, 10).hasFlag(cellAxisWeakDefended));
    EXPECT_EQ(m->cell(12, 10).hastyDefence(), 7u);
    // On the city: turns held and the holder flag instead.
    applyScenarioRecord(*m, rec({10, 10, 1}), none);
    EXPECT_TRUE(m->cell(10, 10).hasFlag(cellAlliedStrongDefended));
    EXPECT_EQ(m->cell(10, 10).hastyDefence(), 0u);
    EXPECT_EQ(m->cities[4].turnsHeld, 7);
    EXPECT_TRUE(m->cities[4].hasFlag(cityHeldByAllies));
    // The second mark on the same city replaces the first: code 8 lowers turnsHeld from 7 to 4 and
    // takes the Allied holder flag away again.
    applyScenarioRecord(*m, rec({10, 10, 8}), none);
    EXPECT_EQ(m->cities[4].turnsHeld, 4);
    EXPECT_FALSE(m->cities[4].hasFlag(cityHeldByAllies));
    // A hex with any of flag bits 0-3 takes no mark, also on a city.
    m->cell(10, 10).flags = cellAxisArrival;
    // 1 is neither of the values written above (7 and 4), so a write by the refused mark would
    // show.
    m->cities[4].turnsHeld = 1;
    applyScenarioRecord(*m, rec({10, 10, 7}), none);
    EXPECT_FALSE(m->cell(10, 10).hasFlag(cellAxisStrongDefended));
    EXPECT_EQ(m->cities[4].turnsHeld, 1);
}

TEST(ScenarioRecords, MarkersForceValuesFortifiedLineAndGreifPoints) {
    auto m = modelWithCity();
    const auto none = [](const char*) {};
    applyScenarioRecord(*m, rec({5, 6, 3}), none);
    // The second marker adds its flag and leaves the one from code 3 in place.
    applyScenarioRecord(*m, rec({5, 6, 6}), none);
    EXPECT_TRUE(m->cell(5, 6).hasFlag(cellResupplyPhase1));
    EXPECT_TRUE(m->cell(5, 6).hasFlag(cellPenaltyPhase2));
    // Here the first word is a force, not an x: force 2 (British) starts on turn 9.
    applyScenarioRecord(*m, rec({2, 0, 12, 9}), none);
    EXPECT_EQ(m->state.firstActiveTurn[forceBritish], 9);
    // A non-null result reports a bad record, here a first word of 4, one past the last force.
    EXPECT_NE(applyScenarioRecord(*m, rec({4, 0, 10, 9}), none), nullptr);
    applyScenarioRecord(*m, rec({11, 10, 50}), none);
    applyScenarioRecord(*m, rec({10, 10, 50}), none);   // the city's own hex
    EXPECT_TRUE(m->cell(11, 10).fortifiedLine());
    EXPECT_FALSE(m->cell(10, 10).fortifiedLine());
    applyScenarioRecord(*m, rec({7, 8, 51, 7}), none);
    // The fourth word 7 is read back as 3, while x and y come back unchanged.
    EXPECT_EQ(m->block.greifPoints[0].value(), 3u);
    EXPECT_EQ(m->block.greifPoints[0].x(), 7u);
    EXPECT_EQ(m->block.greifPoints[0].y(), 8u);
    EXPECT_NE(applyScenarioRecord(*m, rec({70, 8, 3}), none), nullptr);
    EXPECT_NE(applyScenarioRecord(*m, rec({63, 8, 51, 1}), none), nullptr);
}

TEST(ScenarioRecords, BlownBridgeOnBothSidesAndAtTheEdge) {
    auto m = modelWithCity();
    const auto none = [](const char*) {};
    for (auto [x, y, d] : {std::tuple{6, 6, 2}, std::tuple{1, 1, 5}}) {
        const HexXY n = neighbourOf(x, y, d);
        const bool inside = inPlayArea(n.x, n.y);
        mapCell& a = m->cell(x, y);
        a.setHexsideFeature(d, hexsideRiver);
        // 0x3F sets a road link in all six directions, so the loss of the link toward d can be
        // seen.
        a.setRoadLinks(0x3F);
        // When the neighbour is off the play area, b refers to the same cell as a. That cell then
        // carries a river on both side d and the opposite side, and both must end up blown.
        mapCell& b = inside ? m->cell(n.x, n.y) : a;
        b.setHexsideFeature(oppositeDirection(d), hexsideRiver);
        b.setRoadLinks(b.roadLinks() | 0x3F);
        EXPECT_EQ(applyScenarioRecord(*m, rec({x, y, 9, d}), none), nullptr);
        EXPECT_TRUE(a.hasFlag(cellBlownBridgeEnd));
        EXPECT_FALSE(a.hasRoadToward(d));
        EXPECT_EQ(a.hexsideFeature(d), static_cast<unsigned>(hexsideRiverBlown));
        // Off the play area the same hex takes the far side too.
        EXPECT_FALSE(b.hasRoadToward(oppositeDirection(d)));
        EXPECT_EQ(b.hexsideFeature(oppositeDirection(d)), static_cast<unsigned>(hexsideRiverBlown));
        EXPECT_EQ(inside, &a != &b);
    }
    // Directions run from 0 to 5, so 6 is refused.
    EXPECT_NE(applyScenarioRecord(*m, rec({6, 6, 9, 6}), none), nullptr);
}

TEST(ScenarioRecords, ScriptElementsTakeTheirWordsByType) {
    auto m = modelWithCity();
    const auto none = [](const char*) {};
    // Each value from the second word on is its index plus 10 (13 is word 3, 19 is word 9), so an
    // expected value names the word it came from.
    const scenarioRecord r = rec({3, 11, 23, 13, 14, 15, 16, 17, 18, 19});
    applyScenarioRecord(*m, r, none);
    applyScenarioRecord(*m, rec({1, 11, 24, 13, 14, 15, 16, 17, 18, 19}), none);
    const scriptElement& e = m->block.script[0];
    EXPECT_EQ(e.type, 23);
    EXPECT_EQ(e.force, 3);
    // Type 23 puts word 5 first, then words 3, 4 and 6, then word 1, then 7 to 9. Type 24 below
    // leaves e(2) and e(5) at 0, and word 1 appears in none of the ten.
    const int expect23[10] = {15, 13, 14, 16, 11, 17, 18, 19, 0, 0};
    for (int i = 0; i < 10; ++i) EXPECT_EQ(e.e(2 + i), expect23[i]) << i;
    const int expect24[10] = {0, 13, 14, 0, 15, 16, 17, 18, 19, 0};
    for (int i = 0; i < 10; ++i) EXPECT_EQ(m->block.script[1].e(2 + i), expect24[i]) << i;
    EXPECT_NE(applyScenarioRecord(*m, rec({4, 0, 13}), none), nullptr);
    // An unknown type changes nothing.
    EXPECT_EQ(applyScenarioRecord(*m, rec({3, 0, 40}), none), nullptr);
    // Slots 0 and 1 are taken, so slot 2 would be next; force 0 shows that neither the bad force
    // nor the unknown type used it up.
    EXPECT_EQ(m->block.script[2].force, 0);
}

TEST(ScenarioRecords, OverflowWarningOncePerRun) {
    // The "already warned" state lives outside the model, so it must be reset here or an earlier
    // overflow in the same process would silence the box.
    resetScriptOverflowWarning();
    auto m = modelWithCity();
    std::vector<std::string> boxes;
    const auto box = [&boxes](const char* text) { boxes.emplace_back(text); };
    // Fills slots 0 to 398 and leaves one free.
    for (int i = 0; i < scriptElementCount - 1; ++i) applyScenarioRecord(*m, rec({3, 0, 15, 0, i}), box);
    EXPECT_TRUE(boxes.empty());
    applyScenarioRecord(*m, rec({3, 0, 15, 0, 399}), box);   // the 400th slot: warned at once
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], "You have exceeded 400 scripting elements");
    applyScenarioRecord(*m, rec({3, 0, 15, 0, 400}), box);   // dropped, not warned again
    // Still 399 and not 400: the surplus record did not overwrite the last slot.
    EXPECT_EQ(m->block.script[399].e(6), 399);
    auto other = modelWithCity();
    // A fresh model overflows by two records, yet the count of boxes stays at 1.
    for (int i = 0; i < scriptElementCount + 2; ++i) applyScenarioRecord(*other, rec({3, 0, 15}), box);
    EXPECT_EQ(boxes.size(), 1u);
}
