// Paths read back from a flood over steps that cost differently in the two directions of a
// hexside: a road link that only one hex of the pair holds, a river stored on one side only.
// The path must be the one the flood priced, and it must lead to the destination.
#include <gtest/gtest.h>

#include "game/model/records/hexGeometry.h"
#include "game/model/rules/movement.h"
#include "tests/model/movement_support.h"

using namespace tavik;
using namespace tavik::test;

namespace {

// Follows a planned path with the forward step costs; answers the hex reached and adds the
// cost of every step to `cost` (-1 when a step is impossible).
HexXY followPath(GameModel& model, const moveOrder& order, int& cost) {
    int x = order.hexX;
    int y = order.hexY;
    cost = 0;
    for (int i = 0; i < order.pathLength; ++i) {
        const int d = order.path[i] - 1;
        const int c = moveCostInDirection(model, x, y, d, order.moveClass, 0);
        if (c == 0) {
            cost = -1;
            break;
        }
        cost += c;
        stepHex(x, y, d);
    }
    return HexXY{static_cast<int16_t>(x), static_cast<int16_t>(y)};
}

struct OneWayCase {
    const char* what;
    void (*shape)(GameModel&);
    int fromX, fromY, toX, toY;
    int steps;   // of the cheapest path
};

// Heavy terrain (class 3: 12 a step for movement class 1) so that a cheap one-way step is
// always the one the flood takes.
const OneWayCase cases[] = {
    {"road link held by the start only",
     [](GameModel& m) {
         m.cell(3, 3).setRoadClass(1);
         m.cell(3, 3).setRoadLinks(1u << dirN);
     },
     3, 3, 3, 2, 1},
    {"one-way road along a column, then off the road",
     [](GameModel& m) {
         for (int y = 3; y <= 8; ++y) {
             m.cell(4, y).setRoadClass(2);
             m.cell(4, y).setRoadLinks(1u << dirS);
         }
     },
     4, 3, 5, 9, 6},
    {"major river stored on the far hex only",
     [](GameModel& m) { m.cell(6, 5).setHexsideFeature(dirS, hexsideMajorRiver); },
     6, 6, 6, 5, 1},
};

TEST(PathWalk, OneWayStepsGiveThePathTheFloodPriced) {
    for (const OneWayCase& c : cases) {
        SCOPED_TRACE(c.what);
        auto model = plainMap(12, 12, 3);
        c.shape(*model);
        buildMoveTables(*model);
        moveOrder order{};
        order.hexX = static_cast<int16_t>(c.fromX);
        order.hexY = static_cast<int16_t>(c.fromY);
        order.moveClass = 1;
        order.stepLimit = noStepLimit;
        order.movementLeft = 500;
        order.destX = static_cast<int16_t>(c.toX);
        order.destY = static_cast<int16_t>(c.toY);
        ASSERT_TRUE(planStackPath(*model, order, true));
        ASSERT_EQ(order.pathLength, c.steps);
        int cost = 0;
        const HexXY end = followPath(*model, order, cost);
        EXPECT_EQ(end, (HexXY{static_cast<int16_t>(c.toX), static_cast<int16_t>(c.toY)}));
        EXPECT_EQ(cost + floodStartValue, distanceAt(*model, c.toX, c.toY));

        // The way back uses the other direction's costs and still finds its path.
        moveOrder back = order;
        back.hexX = order.destX;
        back.hexY = order.destY;
        back.destX = order.hexX;
        back.destY = order.hexY;
        ASSERT_TRUE(planStackPath(*model, back, true));
        ASSERT_GT(back.pathLength, 0);
        EXPECT_EQ(followPath(*model, back, cost), (HexXY{order.hexX, order.hexY}));
        EXPECT_EQ(cost + floodStartValue, distanceAt(*model, order.hexX, order.hexY));
    }
}

} // namespace
