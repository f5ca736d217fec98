// The army and division histories: every formation of the order of battle has one, under the
// name the order-of-battle report looks up, that passes the text page's checks and is laid out
// whole in the text viewer; the compiler refuses a missing, stray or broken history. Every
// portrait the look-up table gives a formation has its sheet in the built data set.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/text/xRichText.h"
#include "tests/data/richTextMetrics.h"
#include "game/model/records/lookupTables.h"
#include "tools/armydata/lib/formationHistories.h"

namespace {

namespace fs = std::filesystem;
using tavik::MemoryFileStore;
using tavik::armydata::Diagnostics;
using tavik::datatest::MetricSink;
using tavik::datatest::plainWords;

std::string readAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void writeAll(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

bool mentions(const std::vector<std::string>& errors, const std::string& what) {
    for (const std::string& e : errors) {
        if (e.find(what) != std::string::npos) return true;
    }
    return false;
}

} // namespace

TEST(FormationHistories, NamesFollowTheKeysTheReportLooksUp) {
    const struct {
        int key;
        const char* name;
    } cases[] = {{2001, "army01.txt"}, {2023, "army23.txt"}, {2099, "army99.txt"}, {1001, "div1001.txt"},
                 {1068, "div1068.txt"}, {2000, ""},          {999, ""},          {0, ""},
                 {-2001, ""},           {10000, ""}};
    for (const auto& c : cases) EXPECT_EQ(tavik::armydata::formationHistoryName(c.key), c.name) << c.key;
}

TEST(FormationHistories, EveryFormationHasOneTheTextViewerShowsWhole) {
    const fs::path source = fs::path(VORN_SOURCE_DIR) / "data" / "armydata";
    Diagnostics d;
    const std::vector<std::string> names = tavik::armydata::formationHistoryNames(source, d);
    ASSERT_TRUE(d.ok()) << d.errors.front();
    // 23 armies and corps, 68 divisions and brigades.
    ASSERT_EQ(names.size(), 91u);

    MemoryFileStore built;
    const std::vector<std::string> written = tavik::armydata::compileFormationHistories(source, built, d);
    for (const std::string& e : d.errors) ADD_FAILURE() << e;
    EXPECT_EQ(written, names);

    const tavik::datatest::PageSize page = tavik::datatest::textViewerPageSize();
    ASSERT_GT(page.width, 0);
    ASSERT_GT(page.height, 0);
    for (const std::string& name : names) {
        const std::vector<uint8_t>* bytes = built.find("info\\" + name);
        ASSERT_NE(bytes, nullptr) << name;
        const std::string text(bytes->begin(), bytes->end());
        EXPECT_EQ(text, readAll(source / "info" / name)) << name;

        // The text viewer's page, body font 5: a history takes a page or two of it.
        xcRichText layout;
        const xcRichStyle defaults{5, 16, 0, 0, 0};
        layout.xSetup(text.c_str(), text.size(), 24, 60, page.width, page.height, defaults);
        MetricSink sink;
        const int32_t pages = layout.xCountPages(sink);
        EXPECT_GE(pages, 1) << name;
        EXPECT_LE(pages, 2) << name << " needs " << pages << " pages";
        for (int32_t p = 0; p < pages; ++p) layout.xShowPage(p, sink);

        std::vector<std::string> shown;
        for (const auto& w : sink.drawn) shown.push_back(w.text);
        EXPECT_EQ(shown, plainWords(text)) << name;
        ASSERT_FALSE(sink.drawn.empty()) << name;
        EXPECT_EQ(sink.drawn.front().font, 2) << name << ": the title in the heading font";
        EXPECT_EQ(sink.drawn.back().font, 4) << name << ": the body in the text font";
    }
}

TEST(FormationHistories, MissingStrayAndBrokenHistoriesAreRefused) {
    const fs::path dir = fs::temp_directory_path() / ("tavik_histories_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()));
    fs::remove_all(dir);
    writeAll(dir / "oob.json", R"({"armies": [{"key": 2001}, {"key": 2002}],
                                   "divisions": [{"key": 1001}, {"key": 1002}]})");
    writeAll(dir / "info" / "army01.txt", "~F~<4> Good text. ~P~\n");
    writeAll(dir / "info" / "div1001.txt", "~F~<9> The font tag is out of range.\n");
    writeAll(dir / "info" / "div1002.txt", "A word far longer than the page keeps: Generalfeldmarschallstellvertreter.\n");
    writeAll(dir / "info" / "div1003.txt", "A division the order of battle does not have.\n");

    MemoryFileStore out;
    Diagnostics d;
    const std::vector<std::string> written = tavik::armydata::compileFormationHistories(dir, out, d);
    EXPECT_EQ(written, std::vector<std::string>{"army01.txt"});
    EXPECT_NE(out.find("info\\army01.txt"), nullptr);
    EXPECT_EQ(out.find("info\\div1001.txt"), nullptr);
    EXPECT_TRUE(mentions(d.errors, "info/army02.txt: missing")) << "the army without a history";
    EXPECT_TRUE(mentions(d.errors, "info/div1001.txt:1: unknown or malformed tag"));
    EXPECT_TRUE(mentions(d.errors, "info/div1002.txt:1: word longer than"));
    EXPECT_TRUE(mentions(d.errors, "info/div1003.txt: no army or division"));
    EXPECT_EQ(d.errors.size(), 4u);

    // An army listed under divisions would be looked up under the wrong name.
    writeAll(dir / "oob.json", R"({"armies": [{"key": 2001}], "divisions": [{"key": 2002}]})");
    Diagnostics wrongList;
    tavik::armydata::formationHistoryNames(dir, wrongList);
    EXPECT_TRUE(mentions(wrongList.errors, "divisions: a key that names no history file: 2002"));
    fs::remove_all(dir);
}

TEST(FormationPortraits, EveryPortraitTheLookUpTableUsesHasItsSheet) {
    // Portrait n is cell (n - 1) mod 12 of the sheet popups\b-gen<(n - 1) / 12 + 1>.
    int used = 0;
    for (int key = 1000; key < 2100; ++key) {
        const int n = tavik::generalPortraitOf(key);
        if (n <= 0) continue;
        ++used;
        const fs::path sheet = fs::path(VORN_BINARY_DIR) / "gamedata" / "popups" / ("b-gen" + std::to_string((n - 1) / 12 + 1) + ".BMP");
        EXPECT_TRUE(fs::exists(sheet)) << "formation " << key << ", portrait " << n << ": no " << sheet;
    }
    EXPECT_EQ(used, 95);
}
