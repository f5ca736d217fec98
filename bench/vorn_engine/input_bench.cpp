// The event ring on a busy pointer: moves merge into one slot, so a burst of moves and a
// take stay cheap. Target: posting 1000 moves and a hover each, then draining, under 50 us.
#include "engine/input/xcEventRing.h"

#include <benchmark/benchmark.h>

namespace {

void BM_MoveBurstThenDrain(benchmark::State& state) {
    xcEventRing ring;
    for (auto _ : state) {
        for (int32_t i = 0; i < 1000; ++i) {
            ring.xPostEvent(xcEvent::make(xk_EVENT_MOVE, 0, 0, i, i, i, i));
            ring.xPostEvent(xcEvent::make(xk_EVENT_HOVER, i % 3, 0, i, i, i, i));
        }
        int taken = 0;
        while (ring.xTakeEvent()) ++taken;
        benchmark::DoNotOptimize(taken);
    }
}
BENCHMARK(BM_MoveBurstThenDrain);

} // namespace
