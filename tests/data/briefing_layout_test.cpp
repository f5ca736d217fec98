// The briefings laid out by the engine's own rich-text layout in a page the size of the text
// viewer's: every word of every briefing is shown whole, in order, on a reasonable number of
// pages, and headings come out in their fonts.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/text/xRichText.h"
#include "tests/data/richTextMetrics.h"

namespace {

namespace fs = std::filesystem;
using tavik::datatest::MetricSink;
using tavik::datatest::plainWords;

} // namespace

TEST(BriefingLayout, EveryBriefingShowsWholeInTheTextViewer) {
    const fs::path dir = fs::path(VORN_SOURCE_DIR) / "data" / "armydata" / "briefings";
    int files = 0;
    for (const auto& entry : fs::directory_iterator(dir)) {
        if (entry.path().extension() != ".txt") continue;
        ++files;
        std::ifstream in(entry.path(), std::ios::binary);
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        const std::string name = entry.path().filename().string();

        // The text viewer's page, body font 5.
        const tavik::datatest::PageSize page = tavik::datatest::textViewerPageSize();
        ASSERT_GT(page.width, 0);
        xcRichText layout;
        const xcRichStyle defaults{5, 16, 0, 0, 0};
        layout.xSetup(text.c_str(), text.size(), 24, 60, page.width, page.height, defaults);
        MetricSink sink;
        const int32_t pages = layout.xCountPages(sink);
        EXPECT_GE(pages, 1) << name;
        EXPECT_LE(pages, 4) << name << " needs " << pages << " pages";
        for (int32_t p = 0; p < pages; ++p) layout.xShowPage(p, sink);

        std::vector<std::string> shown;
        for (const auto& d : sink.drawn) shown.push_back(d.text);
        EXPECT_EQ(shown, plainWords(text)) << name;
        ASSERT_FALSE(sink.drawn.empty()) << name;
        EXPECT_EQ(sink.drawn.front().font, 2) << name << ": the title in the heading font";
        EXPECT_EQ(sink.drawn.front().colour, 17) << name;
        EXPECT_EQ(sink.drawn.back().font, 4) << name << ": the body in the text font";
    }
    EXPECT_EQ(files, 9);
}
