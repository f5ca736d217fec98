// The pointer over the map and what a press, drag, hold or release does there, as one table of
// cases on the small code-built game (Axis to move: Axis stacks at 8,5 (two units), 9,2 and
// 10,8; U.S. at 3,3 and 5,5; British at 2,8), and the next-unit search order.
#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include "game/model/records/GameModel.h"
#include "game/harness/fixtureModel.h"
#include "game/model/records/hexGeometry.h"
#include "game/screens/map/orders/mapPointer.h"
#include "game/screens/map/orders/nextUnit.h"

namespace {

using namespace tavik;

enum Mode { none, blow, build, marker, foot, armour, supply };
enum Pick { noSelection, axisStack, usStack };

struct Case {
    const char* what;
    int force;          // the force to move and view
    Pick selection;
    Mode mode;
    bool ctrl;
    int col, row;
    int pointer;
    MapPress press, drag, hold, release;
    bool overMap = true;
    bool mayAct = true;
    bool unready = false;          // the selected units are not ready
    bool allyDefended = false;     // 9,6 carries the Allied weak defended mark
    int destCol = 0, destRow = 0;  // the selection's destination
    bool leaderFought = false;     // only the stack's first unit is not ready
};

using P = MapPress;
constexpr P no = P::nothing;

// (7,5) holds a U.S. unit next to the Axis stack at (8,5); (9,6) is empty and next to it too.
const std::vector<Case>& cases() {
    static const std::vector<Case> list = {
        {"own unit, nothing selected", forceAxis, noSelection, none, false, 9, 2, 16, no, no, no, P::select},
        {"empty hex, nothing selected", forceAxis, noSelection, none, false, 10, 3, 5, no, no, no, no},
        {"enemy, nothing selected", forceAxis, noSelection, none, false, 7, 5, 5, no, no, no, no},
        {"the selected stack's hex", forceAxis, axisStack, none, false, 8, 5, 8, no, no, no, P::deselect},
        {"empty hex: press and drag re-target", forceAxis, axisStack, none, false, 10, 3, 13, P::retarget, P::retarget, no,
         P::retarget},
        {"the destination: the release moves", forceAxis, axisStack, none, false, 10, 3, 13, no, no, no, P::execute, true,
         true, false, false, 10, 3},
        {"own unit without Ctrl is a destination", forceAxis, axisStack, none, false, 9, 2, 13, P::retarget, P::retarget, no,
         P::retarget},
        {"own unit with Ctrl is picked", forceAxis, axisStack, none, true, 9, 2, 16, no, no, no, P::select},
        {"empty hex with Ctrl: no move on the release", forceAxis, axisStack, none, true, 10, 3, 13, P::retarget,
         P::retarget, no, no},
        {"adjacent enemy: the press alone assaults", forceAxis, axisStack, none, false, 7, 5, 7, P::assault, no, no, no},
        // The crosshair only where the press opens the assault screen; elsewhere the arrow.
        {"adjacent enemy with Ctrl", forceAxis, axisStack, none, true, 7, 5, 5, no, no, no, no},
        {"adjacent enemy, every unit has fought", forceAxis, axisStack, none, false, 7, 5, 5, no, no, no, no, true, true,
         true},
        {"adjacent enemy, one unit still may attack", forceAxis, axisStack, none, false, 7, 5, 7, P::assault, no, no, no,
         true, true, false, false, 0, 0, true},
        {"adjacent defended hex", forceAxis, axisStack, none, false, 9, 6, 7, P::assault, no, no, no, true, true, false,
         true},
        {"enemy three hexes away is a destination", forceAxis, axisStack, none, false, 5, 5, 12, P::retarget, P::retarget,
         no, P::retarget},
        {"blow mode over an enemy", forceAxis, axisStack, blow, false, 7, 5, 4, no, no, no, P::blowBridge},
        {"build mode", forceAxis, axisStack, build, false, 9, 6, 15, no, no, no, P::buildBridge},
        {"Greif marker pick", forceAxis, noSelection, marker, false, 9, 6, 9, no, no, no, P::greifMarker},
        {"air marker pick", forceUS, noSelection, marker, false, 9, 6, 2, no, no, no, P::airMarker},
        {"foot replacement pick", forceAxis, noSelection, foot, false, 9, 2, 10, no, no, no, P::specialPick},
        {"armour replacement pick", forceAxis, noSelection, armour, false, 9, 2, 3, no, no, no, P::specialPick},
        {"supply pick", forceAxis, noSelection, supply, false, 9, 2, 11, no, no, no, P::specialPick},
        {"a mode wins off the map, where nothing is pressed", forceAxis, axisStack, blow, false, 9, 6, 4, no, no, no, no,
         false},
        {"off the map picture", forceAxis, axisStack, none, false, 9, 6, 5, no, no, no, no, false},
        {"not this player's turn", forceAxis, axisStack, none, false, 7, 5, 5, no, no, no, no, true, false},
        {"off the map's hexes", forceAxis, axisStack, none, false, 20, 20, 5, no, no, no, no},
        {"British hex while the U.S. moves", forceUS, usStack, none, false, 2, 8, 13, no, no, no, no},
        {"British unit, nothing selected", forceUS, noSelection, none, false, 2, 8, 5, no, no, no, no},
        {"Axis stack seen by the U.S., far", forceUS, usStack, none, false, 8, 5, 12, P::retarget, P::retarget, no,
         P::retarget},
    };
    return list;
}

class MapPointerTable : public ::testing::TestWithParam<size_t> {};

TEST_P(MapPointerTable, PointerAndWhatAnEventDoes) {
    const Case& c = cases()[GetParam()];
    GameModel m;
    buildFixtureModel(m);
    placeFixtureUnit(m, 10, forceUS, 7, 5);
    m.state.forceToMove = static_cast<int16_t>(c.force);
    m.state.viewingForce = static_cast<int16_t>(c.force);
    m.state.sideToMove = m.state.viewingSide = static_cast<int16_t>(sideOfForce(c.force));
    if (c.allyDefended) m.cell(9, 6).setFlag(cellAlliedWeakDefended, true);
    if (c.selection != noSelection) {
        moveOrder& o = m.order;
        const int16_t a = c.selection == axisStack ? 5 : 2, b = c.selection == axisStack ? 8 : 3;
        o.units[0] = o.moving[0] = a;
        o.units[1] = b;
        o.hexX = static_cast<int16_t>(m.unit(a).hexX);
        o.hexY = static_cast<int16_t>(m.unit(a).hexY);
        o.force = static_cast<int16_t>(c.force);
        o.destX = static_cast<int16_t>(c.destCol);
        o.destY = static_cast<int16_t>(c.destRow);
        o.selectionActive = 1;
        if (c.unready)
            for (int16_t u : {a, b}) m.unit(u).setFlag(unitReady, false);
        if (c.leaderFought) m.unit(a).setFlag(unitReady, false);
    }
    MapPointerModes modes;
    modes.blowMode = c.mode == blow;
    modes.buildMode = c.mode == build;
    modes.markerPickMode = c.mode == marker;
    modes.footReplacementPick = c.mode == foot;
    modes.armourReplacementPick = c.mode == armour;
    modes.supplyPick = c.mode == supply;
    MapPoint p;
    p.overMap = c.overMap;
    p.col = c.col;
    p.row = c.row;
    p.ctrl = c.ctrl;
    p.mayAct = c.mayAct;
    EXPECT_EQ(mapPointerAt(m, modes, p), c.pointer) << c.what;
    EXPECT_EQ(mapPressAt(m, modes, p, MapEvent::press), c.press) << c.what;
    EXPECT_EQ(mapPressAt(m, modes, p, MapEvent::drag), c.drag) << c.what;
    EXPECT_EQ(mapPressAt(m, modes, p, MapEvent::hold), c.hold) << c.what;
    EXPECT_EQ(mapPressAt(m, modes, p, MapEvent::release), c.release) << c.what;
}

INSTANTIATE_TEST_SUITE_P(Cases, MapPointerTable, ::testing::Range<size_t>(0, cases().size()),
                         [](const ::testing::TestParamInfo<size_t>& param) {
                             std::string name;
                             for (const char* s = cases()[param.param].what; *s != 0; ++s)
                                 if (std::isalnum(static_cast<unsigned char>(*s))) name += *s;
                             return name;
                         });

TEST(MapPointer, EnemyAtHexReadsTheOtherSidesDefendedMarks) {
    GameModel m;
    buildFixtureModel(m);
    mapCell& c = m.cell(4, 4);
    int mark = -1;
    EXPECT_EQ(enemyAtHex(m, 4, 4, &mark), 0);
    EXPECT_EQ(mark, 0);
    c.setFlag(cellAxisWeakDefended, true);  // the Axis's own mark means nothing to the Axis
    EXPECT_EQ(enemyAtHex(m, 4, 4, &mark), 0);
    c.setFlag(cellAlliedWeakDefended | cellAlliedStrongDefended, true);
    EXPECT_EQ(enemyAtHex(m, 4, 4, &mark), 1);
    EXPECT_EQ(mark, 3);
    m.state.forceToMove = forceUS;
    c.setFlag(cellAlliedWeakDefended | cellAlliedStrongDefended, false);
    EXPECT_EQ(enemyAtHex(m, 4, 4, &mark), 1);
    EXPECT_EQ(mark, 3);
    c.setFlag(cellAxisStrongDefended, true);
    EXPECT_EQ(enemyAtHex(m, 4, 4, &mark), 1);
    EXPECT_EQ(mark, 7);
    // A unit of the other side on top answers 1 whatever the marks.
    EXPECT_EQ(enemyAtHex(m, 8, 5, &mark), 1);
}

// Next unit from (8,5): the two units there (slots 5 and 8) first, the lower slot first; then
// 9,2 (three away) before 10,8 (three and a half); then the round starts over.
TEST(NextUnit, NearestUnvisitedFirstTiesBySlotThenWrap) {
    GameModel m;
    buildFixtureModel(m);
    std::vector<int> order;
    for (int k = 0; k < 6; ++k) {
        const int u = findNextUnit(m, 8, 5, false, true);
        order.push_back(u);
        m.unit(u).setFlag(unitVisited, true);  // selecting a unit marks it
    }
    const int far1 = hexDistance(8, 5, 9, 2) <= hexDistance(8, 5, 10, 8) ? 6 : 7;
    const int far2 = far1 == 6 ? 7 : 6;
    EXPECT_EQ(order, (std::vector<int>{5, 8, far1, far2, 5, 8}));
    // A unit with group marks or without operation points is no candidate.
    m.unit(5).setFlag(0x0004, true);
    m.unit(8).phasePoints = m.unit(8).reservePoints = 0;
    for (int u = 1; u < unitCount; ++u) m.unit(u).setFlag(unitVisited, false);
    EXPECT_EQ(findNextUnit(m, 8, 5, false, true), far1);
    EXPECT_EQ(findNextUnit(m, 8, 5, false, false), 1);
    m.unit(6).setFlag(0x0002, true);
    m.unit(7).setFlag(0x0002, true);
    EXPECT_EQ(findNextUnit(m, 8, 5, false, false), 0);
    EXPECT_EQ(findNextUnit(m, 8, 5, false, true), 0);
    // In a pick the candidates are the units on highlighted hexes, group marks or not.
    m.cell(10, 8).setFlag(cellHighlighted, true);
    EXPECT_EQ(findNextUnit(m, 8, 5, true, true), 7);
}

TEST(NextUnit, FullUnitsAreVisitedSoReducedOnesComeFirst) {
    GameModel m;
    buildFixtureModel(m);
    m.unit(7).step = 0;
    m.unit(7).highestStep = 1;
    markFullUnitsVisited(m);
    EXPECT_TRUE(m.unit(5).hasFlag(unitVisited));
    EXPECT_FALSE(m.unit(7).hasFlag(unitVisited));
    EXPECT_FALSE(m.unit(1).hasFlag(unitVisited));  // the U.S. are not moving
    EXPECT_EQ(findNextUnit(m, 8, 5, false, true), 7);
}

} // namespace
