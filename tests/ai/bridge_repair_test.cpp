// The Axis computer rebuilds the Our bridge at Dasburg, blown at the start of the Bastogne
// scenario, with its bridging engineer (an engineer without attack strength).
#include <gtest/gtest.h>

#include "aiTestSupport.h"

namespace tavik::test {
namespace {

TEST(ComputerBridges, AxisRebuildsTheOurBridgeAtDasburg) {
    bool rebuilt = false;
    for (uint32_t seed = 1; seed <= 3 && !rebuilt; ++seed) {
        ComputerMachine a;
        ASSERT_TRUE(a.load("bastogne"));
        a.installOpponent(seed);
        a.setControllers(true, false);
        ASSERT_TRUE(a.model->cell(42, 28).hasFlag(cellBlownBridgeEnd));
        int turns = 0;
        auto inner = a.machine->sequence().hooks().doAI;
        a.machine->sequence().hooks().doAI = [&](GameModel& m, bool both) {
            inner(m, both);
            // A few turns are enough; people pass through the rest.
            if (++turns >= 3) m.state.axis.controller = controllerHuman;
        };
        a.playToEnd();
        const unsigned feature = a.model->cell(42, 28).hexsideFeature(2);
        rebuilt = feature == hexsideRiver || feature == hexsideMajorRiver;
        EXPECT_EQ(rebuilt, a.opponent->stats().bridgeRepairs > 0) << "seed " << seed;
        EXPECT_EQ(a.refusals, 0);
    }
    EXPECT_TRUE(rebuilt);
}

} // namespace
} // namespace tavik::test
