// Victory points and the turn history on small hand-built models.
#include <memory>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "game/model/records/GameModel.h"
#include "game/model/rules/victoryPoints.h"

using namespace tavik;

namespace {

std::unique_ptr<GameModel> twoCityModel() {
    auto m = std::make_unique<GameModel>();
    m->clear();
    m->state.turn = 2;
    m->state.lastTurn = 4;
    m->state.sideToMove = sideAxis;
    for (int i = 1; i <= 2; ++i) {
        m->cities[i].hexX = static_cast<int16_t>(3 * i);
        m->cities[i].hexY = 5;
        m->cell(3 * i, 5).setTerrainTile(1);
    }
    m->cell(3, 5).setOwner(sideAxis);
    m->cell(6, 5).setOwner(sideAllied);
    return m;
}

void setWindow(cityVpRecord& r, int side, int window, int first, int last, int points) {
    int16_t* f = side == sideAxis ? r.axisFirst : r.alliedFirst;
    int16_t* l = side == sideAxis ? r.axisLast : r.alliedLast;
    int16_t* p = side == sideAxis ? r.axisPoints : r.alliedPoints;
    f[window] = static_cast<int16_t>(first);
    l[window] = static_cast<int16_t>(last);
    p[window] = static_cast<int16_t>(points);
}

} // namespace

TEST(VictoryPoints, WindowsPickTheFirstThatContainsTheTurn) {
    auto m = twoCityModel();
    cityVpRecord& r = m->victory.cities[1];
    setWindow(r, sideAxis, 0, 3, 5, 4);
    setWindow(r, sideAxis, 1, 7, 8, 2);
    setWindow(r, sideAxis, 2, 10, 0, 5);
    r.axisAccumulated = 11;
    struct Case {
        int turn, points;
    };
    for (const Case& c : {Case{2, 0}, Case{3, 4}, Case{5, 4}, Case{6, 0}, Case{8, 2}, Case{9, 0}, Case{10, 5}, Case{70, 5}}) {
        EXPECT_EQ(locationVpForTurn(*m, 1, sideAxis, true, c.turn), c.points) << c.turn;
        EXPECT_EQ(locationVpForTurn(*m, 1, sideAxis, false, c.turn), c.points + 11) << c.turn;
    }
    // Turn 0 is the current turn (2); a window 0-0 pays every turn.
    setWindow(m->victory.cities[2], sideAllied, 0, 0, 0, 3);
    EXPECT_EQ(locationVpForTurn(*m, 2, sideAllied, true, 0), 3);
    EXPECT_EQ(locationVpForTurn(*m, 2, sideAxis, true, 0), 0);
}

TEST(VictoryPoints, HeldCitiesPayUntilTheLastTurn) {
    auto m = twoCityModel();
    setWindow(m->victory.cities[1], sideAxis, 0, 0, 0, 2);
    setWindow(m->victory.cities[2], sideAllied, 0, 0, 0, 1);
    setWindow(m->victory.cities[2], sideAxis, 0, 0, 0, 5);
    m->cell(6, 5).setOwner(sideContested);   // counts for the side to move, the Axis
    for (int turn = 2; turn <= 6; ++turn) {
        m->state.turn = static_cast<int16_t>(turn);
        payCityPoints(*m);
    }
    // Turns 2, 3 and 4 paid; 5 and 6 are past the last turn.
    EXPECT_EQ(m->victory.cities[1].axisAccumulated, 6);
    EXPECT_EQ(m->victory.cities[1].axisTurnsHeld, 3);
    EXPECT_EQ(m->victory.cities[2].axisAccumulated, 15);
    EXPECT_EQ(m->victory.cities[2].alliedAccumulated, 0);
}

TEST(VictoryPoints, TotalsLossesAndProjection) {
    auto m = twoCityModel();
    victoryBlock& v = m->victory;
    v.classValues[2] = classVpEntry{2, 3, 1, 1, 0};   // Axis losses: group 1 worth 3 a step
    v.classValues[1] = classVpEntry{4, 1, 2, 1, 0};
    auto lose = [&](int slot, int force, int moveClass, int highest, bool withdrawn) {
        unitRecord& u = m->unit(slot);
        u.setForce(static_cast<unsigned>(force));
        u.moveClass = static_cast<uint8_t>(moveClass);
        u.unitClass = classArmour;
        u.highestStep = static_cast<uint8_t>(highest);
        u.setEliminated(true);
        u.setWithdrawn(withdrawn);
    };
    lose(1, forceAxis, 1, 2, false);    // 3 steps of group 1: 9 points to the Allies
    lose(2, forceAxis, 1, 2, true);     // withdrawn: no loss
    lose(3, forceUS, 3, 1, false);      // 2 steps of group 3: 8 points to the Axis
    m->unit(4).setForce(forceUS);
    m->unit(4).unitClass = classSupply;
    m->unit(4).setEliminated(true);     // counted through the supply tally only
    v.tallyOf(sideAllied).word[16] = 2; // two supply units: 2 steps of group 1 at 1 each
    v.tallyOf(sideAxis).word[0] = 99;   // stale city points are recomputed
    setWindow(v.cities[1], sideAxis, 0, 0, 0, 2);
    v.cities[1].axisAccumulated = 4;
    v.cities[1].alliedAccumulated = 1;
    setWindow(v.cities[2], sideAllied, 0, 3, 4, 5);
    computeVictoryTotals(*m);
    const sideTally& axis = v.tallyOf(sideAxis);
    const sideTally& allied = v.tallyOf(sideAllied);
    EXPECT_EQ(axis.word[2], 1);
    EXPECT_EQ(axis.word[7], 3);
    EXPECT_EQ(axis.word[12], 9);
    EXPECT_EQ(allied.word[4], 1);
    EXPECT_EQ(allied.word[14], 8);
    EXPECT_EQ(allied.word[2], 2);
    EXPECT_EQ(allied.word[12], 2);
    // Axis: city 1 window 2 + accumulated 4 = 6; Allies: accumulated 1 at city 1, city 2 pays 0 at turn 2.
    EXPECT_EQ(axis.word[0], 6);
    EXPECT_EQ(allied.word[0], 1);
    EXPECT_EQ(axis.word[17], 6 + 8 + 2);
    EXPECT_EQ(allied.word[17], 1 + 9);
    EXPECT_EQ(axis.word[18], allied.word[17]);
    EXPECT_EQ(v.axisHistory[2], axis.word[17]);
    EXPECT_EQ(v.alliedHistory[2], allied.word[17]);
    // Projection over turns 3 and 4: Axis city 1 pays 2 each, Allied city 2 pays 5 each.
    EXPECT_EQ(axis.word[19], axis.word[17] + 4);
    EXPECT_EQ(allied.word[19], allied.word[17] + 10);
    // Computing again gives the same totals.
    computeVictoryTotals(*m);
    EXPECT_EQ(axis.word[17], 16);
}

TEST(TurnHistory, RecordsUnitsMarksAndCombatSites) {
    auto m = twoCityModel();
    m->state.forceToMove = forceAxis;
    m->state.viewingSide = sideAllied;
    m->state.turn = 3;
    m->unit(1).setForce(forceAxis);
    m->unit(1).setFlag(unitOnMap, true);
    m->unit(1).hexX = 10;
    m->unit(1).hexY = 11;
    m->unit(1).setHiddenLevel(1);
    m->unit(2).setForce(forceUS);
    m->unit(2).setFlag(unitOnMap, true);
    m->unit(2).hexX = 12;
    m->unit(2).hexY = 13;
    for (int x = 1; x <= 8; ++x) {
        for (int y = 1; y <= 5; ++y) {
            m->cell(x, y).setOwner(sideAllied);
            m->cell(x, y).setFlag(cellAlliedWeakDefended, true);
        }
    }
    recordHistoryTurn(*m);
    EXPECT_EQ(m->history.recordedSide, 1);
    EXPECT_EQ(m->history.recordedTurn, 3);
    const uint16_t* words = m->history.block[1][3];
    EXPECT_EQ(words[1], historyEntry(10, 11, 1));   // an enemy of the viewer: its hidden level
    EXPECT_EQ(words[2], historyEntry(12, 13, 3));   // the viewer's own
    EXPECT_EQ(words[400], 8 | 5 << 6 | 4096);       // scanned from column 64 and row 54 down
    EXPECT_NE(words[429], 0);                       // 40 marked hexes, 30 kept
    for (int i = 0; i < 35; ++i) recordCombatSite(*m, 1 + i % 20, 2);
    EXPECT_EQ(words[430], 1 | 2 << 6);
    EXPECT_EQ(words[459], 10 | 2 << 6);             // the 30th site; the rest dropped

    setHistoryView(*m, -1, -1);
    EXPECT_TRUE(historyIsCurrent(*m));
    EXPECT_EQ(historyUnitPos(*m, 2).x, 12);
    setHistoryView(*m, 1, 3);
    m->state.turn = 4;
    recordHistoryTurn(*m);
    EXPECT_FALSE(historyIsCurrent(*m));
    EXPECT_TRUE(historyHasUnits(*m));
    EXPECT_TRUE(historyHasMarks(*m));
    EXPECT_EQ(historyUnitPos(*m, 1).level, 1);
    EXPECT_EQ(historyMarkAt(*m, 0), 8 | 5 << 6 | 4096);
    EXPECT_EQ(historyHexAt(*m, 29), 10 | 2 << 6);
    EXPECT_EQ(historyHexAt(*m, 30), 0);
    setHistoryView(*m, 0, 3);
    EXPECT_FALSE(historyHasUnits(*m));

    // British phases are not recorded; turns from 70 on keep the 70 blocks untouched.
    m->state.forceToMove = forceBritish;
    recordHistoryTurn(*m);
    EXPECT_EQ(m->history.recordedSide, 1);
    m->state.forceToMove = forceUS;
    m->state.turn = 70;
    recordHistoryTurn(*m);
    recordCombatSite(*m, 5, 5);
    EXPECT_EQ(m->history.recordedTurn, 70);
    setHistoryView(*m, -1, -1);
    EXPECT_FALSE(historyHasUnits(*m));
}

// A turn's combats are both sides' (every machine applies and marks every combat): the list of a
// turn holds the opening side's phase first, then the other's, British combats with the U.S.
// phase's; the replay of one side's phase lists its own.
TEST(TurnHistory, ATurnsCombatsAreBothSidesInTheOrderFought) {
    auto m = twoCityModel();
    resetHistoryAtStart(*m);
    m->state.turn = 4;
    m->state.openingSide = sideAxis;
    struct Phase {
        int force;
        std::vector<std::pair<int, int>> combats;
    };
    const Phase phases[] = {
        {forceAxis, {{10, 11}, {12, 13}}},
        {forceUS, {{14, 15}}},
        {forceBritish, {{16, 17}}},
    };
    for (const Phase& p : phases) {
        m->state.forceToMove = static_cast<int16_t>(p.force);
        m->state.sideToMove = static_cast<int16_t>(p.force == forceAxis ? sideAxis : sideAllied);
        recordHistoryTurn(*m);
        for (const auto& [x, y] : p.combats) recordCombatSite(*m, x, y);
    }
    auto site = [](int x, int y) { return static_cast<uint16_t>(x | y << 6); };
    const std::vector<uint16_t> axis = {site(10, 11), site(12, 13)};
    const std::vector<uint16_t> allied = {site(14, 15), site(16, 17)};
    std::vector<uint16_t> whole = axis;
    whole.insert(whole.end(), allied.begin(), allied.end());
    struct Case {
        int side;
        bool wholeTurn;
        std::vector<uint16_t> sites;
    };
    const Case cases[] = {
        {-1, true, whole},   // the U.S. phase was recorded last
        {1, true, whole},
        {1, false, axis},
        {0, false, allied},
    };
    for (const Case& c : cases) {
        setHistoryView(*m, c.side, 4);
        EXPECT_EQ(historyCombatSites(*m, c.wholeTurn), c.sites) << c.side << " " << c.wholeTurn;
    }
    setHistoryView(*m, -1, 3);
    EXPECT_TRUE(historyCombatSites(*m, true).empty()) << "another turn fought nothing";
}
