// The display's hot paths on an in-memory screen that converts what changed through the
// palette, as the desktop presenter does: keyed blits, a fade step, labels.
// Targets: 1000 keyed 48 x 48 blits under 3 ms, one fade step with its re-present under
// 2 ms, 200 short labels under 5 ms.
#include "engine/window/xShell.h"
#include "engine/display/xcBmapList.h"
#include "engine/text/xcFontList.h"
#include "engine/display/xcPalette.h"
#include "fuzz/vorn_engine/headlessScreen.h"

#include <benchmark/benchmark.h>

#include <array>
#include <vector>

namespace {

// What the desktop presenter adds to a present: the changed area converted through the
// palette into the 32-bit picture it shows.
void presentConverted(vorn::platform::NullPresenter& presenter) {
    static std::vector<uint32_t> argb;
    const int before = presenter.presentCount();
    presenter.present();
    if (presenter.presentCount() == before) return;
    std::array<uint32_t, 256> table{};
    for (int32_t i = 0; i < 256; ++i) {
        const vorn::platform::PaletteColour c = presenter.paletteEntry(i);
        table[static_cast<size_t>(i)] = 0xFF000000u | uint32_t(c.red) << 16 | uint32_t(c.green) << 8 | c.blue;
    }
    const int32_t pitch = presenter.pitch();
    argb.resize(static_cast<size_t>(pitch * presenter.height()));
    const uint8_t* pixels = presenter.pixels();
    const vorn::platform::Rect area = presenter.lastPresented();
    for (int32_t y = area.top; y < area.bottom; ++y)
        for (int32_t x = area.left; x < area.right; ++x)
            argb[static_cast<size_t>(y * pitch + x)] = table[pixels[static_cast<size_t>(y * pitch + x)]];
    benchmark::DoNotOptimize(argb.data());
}

struct Screen {
    Screen() {
        xBmapList = &list;
        xPalette = &palette;
        palette.xAttach(&canvas.display);
    }
    ~Screen() {
        xPalette = nullptr;
        xBmapList = nullptr;
    }
    vorn::headless::EngineScreen canvas;
    xcBmapList list;
    xcPalette palette;
};

void BM_KeyedBlits1000(benchmark::State& state) {
    Screen screen;
    xcBmap& counter = screen.list.xAdd(1, "None", 0, 1, 48, 48, 0);
    counter.xLoad(0);
    uint8_t* p = counter.xLock(nullptr, nullptr);
    for (int32_t i = 0; i < 48 * 48; ++i) p[i] = static_cast<uint8_t>(i % 5 == 0 ? 11 : 20 + i % 100);
    counter.xUnlock();
    for (auto _ : state) {
        for (int32_t i = 0; i < 1000; ++i) counter.xTransScrAbs(0, 0, 48, 48, (i * 37) % 600, (i * 53) % 440);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_KeyedBlits1000)->Unit(benchmark::kMillisecond);

void BM_FadeStepWithPresent(benchmark::State& state) {
    Screen screen;
    // The display here is always a headless screen's.
    xcPalette::xSetFadeWait([](int32_t) {
        if (xDisplay != nullptr) presentConverted(static_cast<vorn::platform::NullPresenter&>(xDisplay->xPresenter()));
    });
    // Every program colour one 6-bit unit away: four moving steps (a quarter unit each)
    // and the one that finds rest. The key colour keeps its target, or it alone would
    // need 252 steps.
    uint8_t colours[768];
    screen.palette.xGetColours(colours);
    for (auto _ : state) {
        for (int i = 30; i < 738; ++i)
            if (i / 3 != 11) colours[i] = static_cast<uint8_t>(colours[i] == 0 ? 1 : 0);
        screen.palette.xSmoothFade(colours, 0, -1, 10, 246);
    }
    // Seconds per fade step.
    state.counters["per_step"] = benchmark::Counter(static_cast<double>(state.iterations()) * 5,
                                                    benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    xcPalette::xSetFadeWait(nullptr);
}
BENCHMARK(BM_FadeStepWithPresent)->Unit(benchmark::kMillisecond);

void BM_Labels200(benchmark::State& state) {
    Screen screen;
    xcFontList fonts;
    fonts.xAddFont(1, "Arial", 12);
    fonts.xSetStyle(1, 40, 41, 0, 1);
    const char* labels[] = {"Bastogne", "St. Vith", "Houffalize", "Clervaux", "Wiltz", "Malmedy", "Elsenborn"};
    for (auto _ : state) {
        for (int32_t i = 0; i < 200; ++i)
            fonts.xDrawText((i * 71) % 560, (i * 29) % 460, labels[i % 7], i % 3);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_Labels200)->Unit(benchmark::kMillisecond);

} // namespace
