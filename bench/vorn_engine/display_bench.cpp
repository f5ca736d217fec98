// The display's hot paths on an in-memory screen that converts what changed through the
// palette, as the desktop presenter does: keyed blits, a fade step, labels.
// Targets: 1000 keyed 48 x 48 blits under 3 ms, one fade step with its re-present under
// 2 ms, 200 short labels under 5 ms.
#include "engine/xShell.h"
#include "engine/xcBmapList.h"
#include "engine/xcDirectDraw.h"
#include "engine/xcFontList.h"
#include "engine/xcPalette.h"

#include <benchmark/benchmark.h>

#include <array>
#include <vector>

namespace {

class MemoryPresenter final : public vorn::platform::Presenter {
public:
    bool open(int32_t width, int32_t height) override {
        width_ = width;
        height_ = height;
        pixels_.assign(static_cast<size_t>(width * height), 0);
        argb_.assign(pixels_.size(), 0);
        return true;
    }
    bool isOpen() const override { return width_ > 0; }
    std::string lastError() const override { return {}; }
    int32_t width() const override { return width_; }
    int32_t height() const override { return height_; }
    int32_t pitch() const override { return width_; }
    uint8_t* pixels() override { return pixels_.data(); }
    void setPalette(int32_t first, int32_t count, const vorn::platform::PaletteColour* colours) override {
        for (int32_t i = 0; i < count && first + i < 256; ++i) {
            const auto& c = colours[i];
            table_[static_cast<size_t>(first + i)] = 0xFF000000u | uint32_t(c.red) << 16 | uint32_t(c.green) << 8 | c.blue;
        }
        dirty_ = vorn::platform::Rect{0, 0, width_, height_};
    }
    vorn::platform::PaletteColour paletteEntry(int32_t) const override { return {}; }
    void markDirty(const vorn::platform::Rect& area) override {
        dirty_ = vorn::platform::unite(dirty_, vorn::platform::clipToScreen(area, width_, height_));
    }
    void present() override {
        for (int32_t y = dirty_.top; y < dirty_.bottom; ++y)
            for (int32_t x = dirty_.left; x < dirty_.right; ++x)
                argb_[static_cast<size_t>(y * width_ + x)] = table_[pixels_[static_cast<size_t>(y * width_ + x)]];
        dirty_ = {};
        benchmark::DoNotOptimize(argb_.data());
    }
    void setTitle(const std::string&) override {}
    void setIcon(const vorn::platform::IconImage&, bool) override {}
    void minimise() override {}

private:
    int32_t width_ = 0, height_ = 0;
    std::vector<uint8_t> pixels_;
    std::vector<uint32_t> argb_;
    std::array<uint32_t, 256> table_{};
    vorn::platform::Rect dirty_{};
};

struct Screen {
    Screen() : display(presenter, 640, 480) {
        xDisplay = &display;
        xBmapList = &list;
        xPalette = &palette;
        palette.xAttach(&display);
    }
    ~Screen() {
        xPalette = nullptr;
        xBmapList = nullptr;
        xDisplay = nullptr;
    }
    MemoryPresenter presenter;
    xcDirectDraw display;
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
    xcPalette::xSetFadeWait([](int32_t) {
        if (xDisplay != nullptr) xDisplay->xPresenter().present();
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
