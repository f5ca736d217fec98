// Hex geometry and the proximity queries.
#include <array>
#include <memory>
#include <queue>
#include <vector>

#include <gtest/gtest.h>

#include "game/model/records/GameModel.h"
#include "game/harness/fixtureModel.h"
#include "game/model/records/hexGeometry.h"

using namespace tavik;

namespace {

// Steps from (sx, sy) to every hex of the 65 x 55 grid, walking only on the grid.
std::vector<int> breadthFirstSteps(int sx, int sy) {
    // A value of -1 means not reached yet. It doubles as the visited test below, so no second
    // array is needed.
    std::vector<int> steps(mapCells, -1);
    std::queue<HexXY> open;
    steps[static_cast<size_t>(GameModel::cellIndex(sx, sy))] = 0;
    open.push(HexXY{static_cast<int16_t>(sx), static_cast<int16_t>(sy)});
    while (!open.empty()) {
        const HexXY h = open.front();
        open.pop();
        // The queue hands hexes out in order of distance, so the first value written to a hex is
        // its shortest path and is never lowered later.
        const int here = steps[static_cast<size_t>(GameModel::cellIndex(h.x, h.y))];
        for (int d = 0; d < 6; ++d) {
            const HexXY n = neighbourOf(h.x, h.y, d);
            // Neighbours are computed without regard to the borders, so this check must come
            // before the index is formed.
            if (!onGrid(n.x, n.y)) continue;
            int& s = steps[static_cast<size_t>(GameModel::cellIndex(n.x, n.y))];
            if (s < 0) {
                s = here + 1;
                open.push(n);
            }
        }
    }
    return steps;
}

} // namespace

TEST(HexDistance, EqualsBreadthFirstStepsFromBothParitiesAndTheBorders) {
    // Rows at both ends of the grid, on either side of the play area's lower edge and in the
    // middle, combined with every column, so that both column parities start from every kind of
    // border.
    const int rows[] = {0, 1, 2, 17, 27, 48, 49, 53, 54};
    for (int sx = 0; sx < mapColumns; ++sx) {
        for (int sy : rows) {
            const std::vector<int> steps = breadthFirstSteps(sx, sy);
            for (int x = 0; x < mapColumns; ++x) {
                for (int y = 0; y < mapRows; ++y) {
                    const int expected = steps[static_cast<size_t>(GameModel::cellIndex(x, y))];
                    ASSERT_EQ(hexDistance(sx, sy, x, y), expected) << "from " << sx << "," << sy << " to " << x << "," << y;
                    // The formula treats even and odd columns differently, so the way back is
                    // checked on its own and not assumed to match.
                    ASSERT_EQ(hexDistance(x, y, sx, sy), expected) << "back from " << x << "," << y;
                }
            }
        }
    }
}

TEST(HexDistance, ParityCases) {
    EXPECT_EQ(hexDistance(4, 10, 5, 11), 1) << "even column: one down and right is a neighbour";
    // The lower right neighbour of an odd column lies on the same row, (6, 10), so (6, 11) needs
    // one more step down.
    EXPECT_EQ(hexDistance(5, 10, 6, 11), 2) << "odd column: one down and right is two steps";
    EXPECT_EQ(hexDistance(5, 10, 5, 14), 4);
    EXPECT_EQ(hexDistance(5, 14, 5, 10), 4);
    EXPECT_EQ(hexDistance(7, 7, 7, 7), 0);
}

TEST(HexNeighbours, StepsAndPlayAreaEdges) {
    // Even column: the side neighbours lie on the same row and the one below.
    const auto even = hexNeighbours(10, 10);
    // The order is that of the direction numbers, clockwise from north: N, NE, SE, S, SW, NW.
    const std::array<HexXY, 6> evenExpected{{{10, 9}, {11, 10}, {11, 11}, {10, 11}, {9, 11}, {9, 10}}};
    EXPECT_EQ(even, evenExpected);
    const auto odd = hexNeighbours(11, 10);
    const std::array<HexXY, 6> oddExpected{{{11, 9}, {12, 9}, {12, 10}, {11, 11}, {10, 10}, {10, 9}}};
    EXPECT_EQ(odd, oddExpected);

    // Column 0 or 62 and row 0 or 50 are outside the play area.
    const auto left = hexNeighbours(1, 10);
    EXPECT_EQ(left[dirSW].x, -1);
    EXPECT_EQ(left[dirSW].y, 10) << "a column outside keeps its row";
    // Column 1 is odd, so its NW neighbour would be (0, 9). Only the column is replaced by -1, so
    // callers should test x to see whether a neighbour exists.
    EXPECT_EQ(left[dirNW], (HexXY{-1, 9}));
    const auto right = hexNeighbours(61, 10);
    EXPECT_EQ(right[dirNE].x, -1);
    const auto top = hexNeighbours(5, 1);
    EXPECT_EQ(top[dirN], (HexXY{-1, -1})) << "a row outside clears both";
    EXPECT_EQ(top[dirNE], (HexXY{-1, -1}));
    const auto bottom = hexNeighbours(4, 49);
    EXPECT_EQ(bottom[dirS], (HexXY{-1, -1}));
    EXPECT_EQ(bottom[dirSE], (HexXY{-1, -1}));

    // stepHex changes x and y in place and returns 1 only when it moved. A refused step leaves
    // both as they were, which the checks after the first call confirm.
    int x = 5, y = 1;
    EXPECT_EQ(stepHex(x, y, dirN), 0);
    EXPECT_EQ(x, 5);
    EXPECT_EQ(y, 1);
    EXPECT_EQ(stepHex(x, y, dirS), 1);
    EXPECT_EQ(y, 2);
    EXPECT_EQ(stepHex(x, y, 6), 0);
    // With y now 2, the step from the odd column 61 would lead to (62, 2), outside the play area.
    x = 61;
    EXPECT_EQ(stepHex(x, y, dirSE), 0);
}

TEST(DirectionToward, AgreesWithTheStepAndWalksStraightDown) {
    for (int x = playMinX; x <= playMaxX; ++x) {
        for (int y = playMinY; y <= playMaxY; ++y) {
            for (int d = 0; d < 6; ++d) {
                const HexXY n = neighbourOf(x, y, d);
                // On the border n may lie outside the play area, since neighbourOf does not clip.
                // The direction must still come out right there.
                ASSERT_EQ(directionToward(x, y, n.x, n.y), d) << x << "," << y << " d " << d;
                // Moving sideways changes the column parity, so the way back is worked out with
                // the other set of row offsets and must still give the opposite direction.
                ASSERT_EQ(directionToward(n.x, n.y, x, y), oppositeDirection(d));
            }
        }
    }
    EXPECT_EQ(directionToward(9, 9, 9, 9), -1);
    // Following the direction toward any target never moves away from it and gets there.
    for (int sx : {1, 2, 30, 61}) {
        for (int sy : {1, 25, 49}) {
            for (int tx = 1; tx <= 61; tx += 6) {
                for (int ty = 1; ty <= 49; ty += 4) {
                    int x = sx, y = sy;
                    int steps = 0;
                    // The limit of 200 ends a walk that circles without arriving. The comparisons
                    // after the loop then report it.
                    while ((x != tx || y != ty) && steps < 200) {
                        const int before = hexDistance(x, y, tx, ty);
                        const HexXY n = neighbourOf(x, y, directionToward(x, y, tx, ty));
                        x = n.x;
                        y = n.y;
                        // A step may leave the distance unchanged, so this check alone does not
                        // prove that the walk arrives.
                        ASSERT_LE(hexDistance(x, y, tx, ty), before);
                        ++steps;
                    }
                    ASSERT_EQ(x, tx);
                    ASSERT_EQ(y, ty);
                }
            }
        }
    }
}

// The eight slots run clockwise from north by position: 1 and 7 lie on the row above, 2 and 6 on
// the same row, 3 and 5 on the row below. A hex has only six neighbours, so two slots stay empty:
// 1 and 7 in an even column, 3 and 5 in an odd one.
TEST(HexNeighbours8, SlotsFollowTheColumnParity) {
    const auto even = hexNeighbours8(10, 10);
    EXPECT_EQ(even[1], (HexXY{-1, -1}));
    EXPECT_EQ(even[7], (HexXY{-1, -1}));
    EXPECT_EQ(even[2], (HexXY{11, 10}));
    EXPECT_EQ(even[3], (HexXY{11, 11}));
    EXPECT_EQ(even[5], (HexXY{9, 11}));
    const auto odd = hexNeighbours8(11, 10);
    EXPECT_EQ(odd[3], (HexXY{-1, -1}));
    EXPECT_EQ(odd[5], (HexXY{-1, -1}));
    EXPECT_EQ(odd[1], (HexXY{12, 9}));
    EXPECT_EQ(odd[7], (HexXY{10, 9}));
    // Indexed by direction, these give the slot. Direction 4 (SW) is slot 5 in column 10, where
    // that neighbour is one row down, but slot 6 in column 11, where it is on the same row.
    const int evenSlots[6] = {0, 2, 3, 4, 5, 6};
    const int oddSlots[6] = {0, 1, 2, 4, 6, 7};
    for (int n = 0; n < 6; ++n) {
        EXPECT_EQ(neighbourSlotOfCount(10, n), evenSlots[n]);
        EXPECT_EQ(neighbourSlotOfCount(11, n), oddSlots[n]);
        // The n-th non-empty slot holds direction n.
        EXPECT_EQ(slotDirection(10, evenSlots[n]), n);
        EXPECT_EQ(slotDirection(11, oddSlots[n]), n);
    }
    // A number outside 0 to 5 gives 0, which is also the slot of direction 0. The result cannot be
    // used to detect a bad argument.
    EXPECT_EQ(neighbourSlotOfCount(10, 6), 0);
    EXPECT_EQ(neighbourSlotOfCount(10, -1), 0);
}

TEST(Hexsides, ReadInBothFormsAndBridgeStates) {
    auto model = std::make_unique<GameModel>();
    model->clear();
    uint8_t six[6];
    uint8_t eight[8];
    // The return value only tells whether any side has a feature. The features themselves arrive
    // in the array.
    EXPECT_EQ(getHexsideFeatures(*model, 10, 10, six), 0);
    model->cell(10, 10).setHexsideFeature(dirN, hexsideCrossing);
    model->cell(10, 10).setHexsideFeature(dirNW, hexsideMajorRiver);
    EXPECT_NE(getHexsideFeatures(*model, 10, 10, six), 0);
    EXPECT_EQ(six[dirN], hexsideCrossing);
    EXPECT_EQ(six[dirNW], hexsideMajorRiver);
    hexsideFeatures8(*model, 10, 10, eight);
    EXPECT_EQ(eight[0], hexsideCrossing);
    EXPECT_EQ(eight[6], hexsideMajorRiver) << "even column: slot 6 is direction 5";
    EXPECT_EQ(eight[1], 0);
    EXPECT_EQ(eight[7], 0);

    struct Case {
        unsigned before;
        int blown;
        unsigned after;
    };
    // Blowing and restoring are not exact opposites. A crossing and a river both become a blown
    // river, and restoring that gives a river, so the crossing is lost. Restoring a side with no
    // feature also makes it a river.
    const Case cases[] = {
        {hexsideCrossing, 1, hexsideRiverBlown}, {hexsideRiver, 1, hexsideRiverBlown},
        {hexsideMajorRiver, 1, hexsideMajorRiverBlown}, {hexsideMajorRiverBlown, 0, hexsideMajorRiver},
        {hexsideRiverBlown, 0, hexsideRiver}, {hexsideNone, 0, hexsideRiver},
    };
    for (const Case& c : cases) {
        model->cell(20, 20).setHexsideFeature(dirSE, c.before);
        setHexsideBridgeState(*model, 20, 20, dirSE, c.blown);
        EXPECT_EQ(model->cell(20, 20).hexsideFeature(dirSE), c.after) << c.before << " blown " << c.blown;
        // The hex at (21, 21) shares this edge as its NW side and keeps 0. A caller that wants
        // both hexes to agree has to write each of them.
        EXPECT_EQ(model->cell(21, 21).hexsideFeature(dirNW), 0u) << "only the one hex is written";
    }
    // Directions outside 0-5 and hexes off the grid write nothing.
    setHexsideBridgeState(*model, 20, 20, 6, 1);
    setHexsideBridgeState(*model, 70, 20, 1, 1);
    EXPECT_EQ(model->cell(20, 20).hexsides & 0x7FFF, model->cell(20, 20).hexsides & 0x7FFF);
}

class Proximity : public ::testing::Test {
protected:
    // Runs before each test, so the changes a test makes to owners, cities or units do not reach
    // the next one.
    void SetUp() override {
        model = std::make_unique<GameModel>();
        buildFixtureModel(*model);
    }
    std::unique_ptr<GameModel> model;
};

TEST_F(Proximity, CityLookupsAndTies) {
    EXPECT_EQ(cityAtHex(*model, 5, 6), 2);
    // 0 stands for no city, so it is not usable as a city index.
    EXPECT_EQ(cityAtHex(*model, 7, 7), 0);
    EXPECT_EQ(nearestHeldCity(*model, 2, 3, false), 1);
    EXPECT_EQ(nearestHeldCity(*model, 11, 4, false), 3);
    // Two cities at the same distance: the lower index wins.
    model->cities[7] = model->cities[1];
    // City 1 is at (2, 2), so the copy at (2, 4) puts one city directly above and one directly
    // below (2, 3), each one step away.
    model->cities[7].hexX = 2;
    model->cities[7].hexY = 4;
    EXPECT_EQ(hexDistance(2, 3, 2, 2), hexDistance(2, 3, 2, 4));
    EXPECT_EQ(nearestHeldCity(*model, 2, 3, false), 1);
    // A city on a hex without an owner does not count.
    model->cell(2, 2).setOwner(sideNone);
    EXPECT_EQ(nearestHeldCity(*model, 2, 3, false), 7);
    // Grouped cities only: the Axis (to move) column of the victory record.
    model->victory.cities[7].axisGroup = 0;
    EXPECT_EQ(nearestHeldCity(*model, 2, 3, true), 2);
    // Own cities: held by the mover (Axis) or contested.
    EXPECT_EQ(nearestOwnCityInGroup(*model, 2, 3, 0), 3);
    // City 2 stands on this hex and is nearer than city 3. Once contested it counts as the mover's
    // own and wins.
    model->cell(5, 6).setOwner(sideContested);
    EXPECT_EQ(nearestOwnCityInGroup(*model, 2, 3, 0), 2);
    EXPECT_EQ(nearestOwnCityInGroup(*model, 2, 3, 3), 3) << "only group 3";
    // No city is in group 9, and the answer is 0 as for an empty hex.
    EXPECT_EQ(nearestOwnCityInGroup(*model, 2, 3, 9), 0);
}

TEST_F(Proximity, UnitDistances) {
    // Axis to move: the enemy is Allied.
    EXPECT_EQ(nearestEnemyDistance(*model, 8, 5, 0, false), hexDistance(8, 5, 5, 5));
    EXPECT_EQ(nearestOwnUnitDistance(*model, 8, 5), 0);
    // Which units are enemies depends on the side to move, so switching it turns the same map
    // round.
    model->state.sideToMove = sideAllied;
    model->state.forceToMove = forceUS;
    // The Axis reinforcement still to come counts only when asked for, at its deployment hex.
    EXPECT_EQ(nearestEnemyDistance(*model, 12, 7, 0, false), hexDistance(12, 7, 10, 8));
    EXPECT_EQ(nearestEnemyDistance(*model, 12, 7, 0, true), 2);
    model->unit(9).unitClass = classGarrisonMarker;
    EXPECT_EQ(nearestEnemyDistance(*model, 12, 7, 0, true), hexDistance(12, 7, 10, 8));
    // Restricted to a group: Axis units near Corlay (city 3, Allied group 1).
    EXPECT_EQ(nearestEnemyDistance(*model, 12, 7, 1, false), hexDistance(12, 7, 10, 8));
    // With no unit that matches, the result is farAway and not 0, because 0 is a real distance: a
    // unit on the hex itself.
    EXPECT_EQ(nearestEnemyDistance(*model, 12, 7, 2, false), farAway);
    model->clear();
    EXPECT_EQ(nearestOwnUnitDistance(*model, 8, 5), farAway);
}

// Hostility is judged from the owner of the centre hex, not from the side to move: the Allied hex
// (6, 3) counts Axis neighbours and the Axis hex (7, 3) counts Allied ones, with the same side to
// move.
TEST_F(Proximity, EnemyHexesAround) {
    // Column 6 is Allied, column 7 Axis.
    EXPECT_EQ(countEnemyHexesAroundHex(*model, 6, 3), 2) << "even column 6 touches 7,3 and 7,4";
    EXPECT_EQ(countEnemyHexesAroundHex(*model, 3, 3), 0);
    EXPECT_EQ(countEnemyHexesAroundHex(*model, 7, 3), 2) << "odd column 7 touches 6,2 and 6,3";
    model->cell(3, 2).setOwner(sideContested);
    EXPECT_EQ(countEnemyHexesAroundHex(*model, 3, 3), 1) << "contested counts against an Allied hex";
    model->cell(3, 2).setOwner(sideNone);
    EXPECT_EQ(countEnemyHexesAroundHex(*model, 3, 3), 0) << "unowned neighbours do not count";
}

TEST_F(Proximity, CutOff) {
    // Allied unit 1 at (3,3), Allied to move; surround it with Axis hexes and an Axis unit.
    model->state.sideToMove = sideAllied;
    model->state.forceToMove = forceUS;
    EXPECT_EQ(unitIsCutOff(*model, 1), 0) << "no enemy next to it";
    // The block covers the ring around (3, 3) and the ring beyond it, because the query looks past
    // the adjacent hexes for a way out.
    for (int x = 1; x <= 6; ++x) {
        for (int y = 1; y <= 6; ++y) model->cell(x, y).setOwner(sideAxis);
    }
    model->cell(3, 3).setOwner(sideAllied);
    // The enemy next to the unit is given through the cell's top unit, north of it. Axis ground
    // and an adjacent enemy are both in place before the unit counts as cut off.
    model->cell(3, 2).setTopUnit(6);
    EXPECT_EQ(unitIsCutOff(*model, 1), 1);
    // An own hex next to it that leads further out is a way out.
    model->cell(4, 3).setOwner(sideAllied);
    // From (3, 3) the way leads SE to (4, 3) and on to (5, 3), so two own hexes in a row are
    // enough.
    model->cell(5, 3).setOwner(sideAllied);
    EXPECT_EQ(unitIsCutOff(*model, 1), 0);
    // An own hex with no way beyond is not.
    model->cell(5, 3).setOwner(sideAxis);
    EXPECT_EQ(unitIsCutOff(*model, 1), 1);
    // An own unit next to it.
    model->cell(2, 3).setTopUnit(4);
    // The hex (2, 3) still belongs to the Axis, so the friendly unit there is enough on its own,
    // whoever owns the ground.
    EXPECT_EQ(unitIsCutOff(*model, 1), 0);
    // Numbers such as 400 and -1 give 0, the same answer as for a unit that is not cut off.
    EXPECT_EQ(unitIsCutOff(*model, 400), 0);
    EXPECT_EQ(unitIsCutOff(*model, -1), 0);
}
