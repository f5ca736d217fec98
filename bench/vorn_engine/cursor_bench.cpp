// What the software pointer adds to screen writes and what its thread's step costs.
// Target: a bracketed 48 x 48 write that takes the pointer off and puts it back under
// 20 us; one thread step that moves and redraws the pointer under 20 us.
#include "engine/display/xDrawScreen.h"
#include "engine/window/xShell.h"
#include "engine/input/xcAnimCursor.h"
#include "fuzz/vorn_engine/headlessScreen.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <vector>

namespace {

struct Scene {
    Scene() : frames(32 * 32 * 4, 100) {
        xcScreenWriteHooks hooks;
        hooks.writeBegin = &xcAnimCursor::xScreenWriteBegin;
        hooks.writeEnd = &xcAnimCursor::xScreenWriteEnd;
        xSetScreenWriteHooks(hooks);
        cursor = std::make_unique<xcAnimCursor>(32, false);
        xAnimCursor = cursor.get();
        cursor->xCreateTypeFromPixels(1, xcCursorPixels{frames.data(), 128, 32, 128}, 32, 32, 16, 16, 4, 0, 0, 0);
        cursor->xSetPointer(200, 200);
        cursor->xSetType(1);
        cursor->xStep();
    }
    ~Scene() {
        cursor.reset();
        xSetScreenWriteHooks(xcScreenWriteHooks{});
    }
    vorn::headless::EngineScreen screen;
    std::vector<uint8_t> frames;
    std::unique_ptr<xcAnimCursor> cursor;
};

void writeBlock(int32_t x, int32_t y) {
    xcScreenWrite write(x, y, 48, 48);
    for (int32_t row = 0; row < 48; ++row) std::memset(write.surface().pixels + (y + row) * 640 + x, 30, 48);
}

void BM_WriteOverThePointer(benchmark::State& state) {
    Scene scene;
    for (auto _ : state) writeBlock(180, 180);
}
BENCHMARK(BM_WriteOverThePointer);

void BM_WriteElsewhere(benchmark::State& state) {
    Scene scene;
    for (auto _ : state) writeBlock(400, 300);
}
BENCHMARK(BM_WriteElsewhere);

void BM_ThreadStepThatMoves(benchmark::State& state) {
    Scene scene;
    int32_t x = 100;
    for (auto _ : state) {
        x = x == 100 ? 300 : 100;
        scene.cursor->xSetPointer(x, 200);
        scene.cursor->xStep();
    }
}
BENCHMARK(BM_ThreadStepThatMoves);

} // namespace
