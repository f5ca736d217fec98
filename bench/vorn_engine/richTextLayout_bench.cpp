// Rich text: showing the last page of a briefing of nearly 16 KB lays out every page before
// it without drawing, then draws one page through the font list onto an in-memory screen.
// Target: under 10 ms for the last page.
#include "engine/text/xRichText.h"
#include "engine/window/xShell.h"
#include "engine/text/xcFontList.h"
#include "engine/controls/xcTextPage.h"
#include "fuzz/vorn_engine/headlessScreen.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

// Paragraphs of briefing prose with the tags authors use, up to the largest text a page
// takes (15998 bytes).
std::string briefing() {
    const std::string paragraph =
        "~J~ ~F~<2> ~COL~<40> At dawn the Sixth Panzer Army strikes the Elsenborn ridge while the "
        "Fifth drives on St. Vith and Bastogne. Hold the road junctions, keep the bridges over the "
        "Our and the Ambleve intact for the armour, and do not let the fuel columns fall behind "
        "the spearheads. ~COL~<44> Weather: overcast, no Allied air support before the 23rd. ~P~ "
        "~GL~<SKETCH.BMP><80,40> ~F~<1> The infantry divisions open the gaps; the panzer divisions "
        "pass through at once and race for the Meuse crossings between Liège and Namur. ~H~ ~P~ ";
    std::string text;
    while (text.size() + paragraph.size() < 15998) text += paragraph;
    return text;
}

void BM_RichTextLastPage(benchmark::State& state) {
    vorn::headless::EngineScreen screen;
    xcFontList fonts;
    fonts.xAddFont(1, "Arial", 12);
    fonts.xAddFont(2, "Times New Roman", 14);
    xFontList = &fonts;

    const std::string text = briefing();
    xcScreenRichSink sink;
    xcRichText layout;
    layout.xSetup(text.c_str(), text.size(), 120, 60, 400, 300, xcRichStyle{1, 40, 0, 0, 0});
    const int32_t pages = layout.xCountPages(sink);
    for (auto _ : state) {
        layout.xShowPage(pages - 1, sink);
        benchmark::ClobberMemory();
    }
    state.counters["pages"] = pages;
    state.counters["bytes"] = static_cast<double>(text.size());
    xFontList = nullptr;
}
BENCHMARK(BM_RichTextLastPage)->Unit(benchmark::kMillisecond);

} // namespace
