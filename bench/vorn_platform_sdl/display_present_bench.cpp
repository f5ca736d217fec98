// The desktop presenter: a full 640 x 480 present (target under 1 ms) and a palette change,
// which makes every pixel dirty, with its re-present. Uses SDL's dummy video driver unless
// another is asked for, so it runs without a display.
#include "platform/os/clock.h"
#include "platform/sdl/sdlPlatform.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

namespace {

std::unique_ptr<vorn::platform::SdlPlatform> openPlatform(benchmark::State& state) {
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    static vorn::os::RealClock clock;
    std::string error;
    vorn::platform::SdlOptions options;
    options.windowed = true;
    auto platform = vorn::platform::SdlPlatform::create(options, clock, error);
    if (!platform || !platform->presenter().open(640, 480)) {
        state.SkipWithError(("no SDL window: " + error).c_str());
        return nullptr;
    }
    return platform;
}

void BM_Present640x480(benchmark::State& state) {
    auto platform = openPlatform(state);
    if (!platform) return;
    vorn::platform::Presenter& screen = platform->presenter();
    for (auto _ : state) {
        uint8_t* p = screen.pixels();
        p[0] = static_cast<uint8_t>(p[0] + 1);
        screen.markDirty(vorn::platform::Rect{0, 0, 640, 480});
        screen.present();
    }
}
BENCHMARK(BM_Present640x480)->Unit(benchmark::kMicrosecond);

void BM_PaletteChangeRepresent(benchmark::State& state) {
    auto platform = openPlatform(state);
    if (!platform) return;
    vorn::platform::Presenter& screen = platform->presenter();
    vorn::platform::PaletteColour colours[236];
    uint8_t level = 0;
    for (auto _ : state) {
        ++level;
        for (auto& c : colours) c = {level, level, level};
        screen.setPalette(10, 236, colours);
        screen.present();
    }
}
BENCHMARK(BM_PaletteChangeRepresent)->Unit(benchmark::kMicrosecond);

} // namespace
