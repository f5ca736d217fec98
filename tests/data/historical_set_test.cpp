// The historical army data: the sources compile and the checker passes every scenario without
// an error or a warning; each scenario has its three briefings, and they fit the text page.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

#include <gtest/gtest.h>

#include "game/model/records/fileBytes.h"
#include "tools/armydata/lib/armyCompiler.h"

using namespace tavik;

namespace {

namespace fs = std::filesystem;

const fs::path sourceDir = fs::path(VORN_SOURCE_DIR) / "data" / "armydata";

std::string joined(const std::vector<std::string>& lines) {
    std::string out;
    for (const std::string& l : lines) out += l + "\n";
    return out;
}

struct Compiled {
    MemoryFileStore files;
    armydata::Diagnostics diagnostics;
    std::vector<std::string> scenarios;
};

const Compiled& historicalSet() {
    static const Compiled set = [] {
        Compiled c;
        c.scenarios = armydata::compileArmyData(sourceDir, c.files, c.diagnostics);
        std::sort(c.scenarios.begin(), c.scenarios.end());
        return c;
    }();
    return set;
}

std::string fileText(const MemoryFileStore& files, const std::string& name) {
    const std::vector<uint8_t>* bytes = files.find(std::string(".\\armydata\\") + name);
    return bytes == nullptr ? std::string() : std::string(bytes->begin(), bytes->end());
}

} // namespace

TEST(HistoricalSet, CompilesAndChecksWithoutAWord) {
    const Compiled& set = historicalSet();
    EXPECT_TRUE(set.diagnostics.errors.empty()) << joined(set.diagnostics.errors);
    EXPECT_TRUE(set.diagnostics.warnings.empty()) << joined(set.diagnostics.warnings);
    EXPECT_EQ(set.scenarios, (std::vector<std::string>{"bastogne", "campaign", "north"}));

    MemoryFileStore files = set.files;
    armydata::Diagnostics checked;
    armydata::checkArmyData(files, set.scenarios, checked);
    EXPECT_TRUE(checked.errors.empty()) << joined(checked.errors);
    EXPECT_TRUE(checked.warnings.empty()) << joined(checked.warnings);
}

TEST(HistoricalSet, EveryScenarioHasThreeBriefingsThatFitTheTextPage) {
    const Compiled& set = historicalSet();
    for (const std::string& name : set.scenarios) {
        for (const char* suffix : {"", "_allied", "_axis"}) {
            const std::string file = name + suffix + ".txt";
            const std::string text = fileText(set.files, file);
            ASSERT_FALSE(text.empty()) << file << " was not written";
            EXPECT_LE(text.size(), armydata::maxBriefingBytes) << file;
            armydata::Diagnostics d;
            armydata::checkBriefingText(text, file, d);
            EXPECT_TRUE(d.errors.empty()) << joined(d.errors);
            // Each opens with a centred heading and ends its last paragraph.
            EXPECT_EQ(text.rfind("~C~ ", 0), 0u) << file;
            const size_t last = text.find_last_not_of(" \r\n");
            ASSERT_NE(last, std::string::npos);
            EXPECT_EQ(text.substr(last - 2, 3), "~P~") << file;
        }
    }
}

TEST(BriefingCheck, AcceptsTheMarkupAndRefusesWhatThePageCannotShow) {
    struct Case {
        const char* what;
        std::string text;
        const char* expected;   // nullptr: no error
    };
    const std::string longWord(25, 'x');
    const std::vector<Case> cases = {
        {"every tag the page knows",
         "~C~ ~F~<2> ~COL~<17> Title ~B~ ~P~ ~L~ ~J~ ~R~ ~Q~ ~H~ ~E~ ~S~<1> ~M~<2> text ~PAGE~\n"
         "~GL~<MAP.BMP><100,50> ~TR~<FLAG.PCX><35,43> ~GC~<X.BMP><1,1> ~TL~<A.BMP><9,9> ~GR~<B.BMP><2,2> ~TC~<C.BMP><3,3> end ~P~",
         nullptr},
        {"a word of 24 characters", "~J~ " + std::string(24, 'y') + " ~P~", nullptr},
        {"a word of 25 characters", "~J~ " + longWord + " ~P~", "word longer than 24"},
        {"an accented letter", "Li\xC3\xA8ge ~P~", "not plain printable ASCII"},
        {"a control byte", "tab\x01 ok ~P~", "not plain printable ASCII"},
        {"an unknown tag", "~X~ text ~P~", "unknown or malformed tag ~X~"},
        {"a lower-case tag", "~p~ text", "unknown or malformed tag ~p~"},
        {"a font the resource file lacks", "~F~<8> text ~P~", "tag ~F~<8>"},
        {"a colour beyond the palette", "~COL~<256> text ~P~", "tag ~COL~<256>"},
        {"text glued to a tag", "~F~<3>Title ~P~", "tag ~F~<3>Title"},
        {"a picture without a size", "~GL~<MAP.BMP> text ~P~", "malformed tag"},
        {"a picture without an extension", "~GL~<MAP><10,10> text ~P~", "malformed tag"},
        {"a picture name of 31 characters", "~GR~<" + std::string(31, 'P') + ".BMP><10,10> text ~P~", nullptr},
        {"a picture name of 32 characters", "~GR~<" + std::string(32, 'P') + ".BMP><10,10> text ~P~", "malformed tag"},
        {"four style tags before one word", "~F~<2> ~COL~<3> ~F~<4> ~COL~<5> text ~P~", "more than three"},
        {"nothing but tags", "~C~ ~P~", "no text"},
        {"the error names its line", "one ~P~\ntwo ~P~\n~Z~ three", "briefing:3: unknown"},
    };
    for (const Case& c : cases) {
        armydata::Diagnostics d;
        armydata::checkBriefingText(c.text, "briefing", d);
        if (c.expected == nullptr) {
            EXPECT_TRUE(d.errors.empty()) << c.what << ": " << joined(d.errors);
        } else {
            const bool found = std::any_of(d.errors.begin(), d.errors.end(),
                                           [&](const std::string& e) { return e.find(c.expected) != std::string::npos; });
            EXPECT_TRUE(found) << c.what << ": " << (d.errors.empty() ? std::string("no error") : joined(d.errors));
        }
    }
}

TEST(BriefingCheck, SizeLimitIsTheTextPagesLoadLimit) {
    std::string text = "~J~ ";
    while (text.size() < armydata::maxBriefingBytes) text += "word ";
    text.resize(armydata::maxBriefingBytes);
    text.back() = ' ';
    armydata::Diagnostics fits;
    armydata::checkBriefingText(text, "b", fits);
    EXPECT_TRUE(fits.errors.empty()) << joined(fits.errors);
    armydata::Diagnostics tooLong;
    armydata::checkBriefingText(text + "x", "b", tooLong);
    ASSERT_EQ(tooLong.errors.size(), 1u);
    EXPECT_NE(tooLong.errors[0].find("15999 bytes"), std::string::npos) << tooLong.errors[0];
}

// A copy of the model's fixture sources with briefings beside it: the sound one is written
// under the game's name, the broken one is left out with an error, the missing one is a warning.
TEST(BriefingCompile, WritesSoundBriefingsAndReportsTheOthers) {
    const fs::path work = fs::temp_directory_path() / ("tavik-briefings-" + std::to_string(::getpid()));
    fs::remove_all(work);
    fs::copy(fs::path(VORN_SOURCE_DIR) / "tests" / "fixtures" / "armydata", work, fs::copy_options::recursive);
    fs::create_directories(work / "briefings");
    std::ofstream(work / "briefings" / "fixture.txt") << "~C~ ~F~<2> Fixture ~P~\n~J~ Hold the bridge. ~P~\n";
    std::ofstream(work / "briefings" / "fixture_axis.txt") << "~J~ Take M\xC3\xBCnchen. ~P~\n";

    MemoryFileStore out;
    armydata::Diagnostics d;
    const std::vector<std::string> written = armydata::compileArmyData(work, out, d);
    fs::remove_all(work);

    EXPECT_EQ(written, std::vector<std::string>{"fixture"});
    EXPECT_EQ(fileText(out, "fixture.txt"), "~C~ ~F~<2> Fixture ~P~\n~J~ Hold the bridge. ~P~\n");
    EXPECT_EQ(out.find(".\\armydata\\fixture_axis.txt"), nullptr);
    EXPECT_EQ(out.find(".\\armydata\\fixture_allied.txt"), nullptr);
    ASSERT_EQ(d.errors.size(), 2u) << joined(d.errors);   // the two bytes of the u with umlaut
    EXPECT_NE(d.errors[0].find("briefings/fixture_axis.txt:1"), std::string::npos) << d.errors[0];
    ASSERT_EQ(d.warnings.size(), 1u) << joined(d.warnings);
    EXPECT_NE(d.warnings[0].find("no briefing briefings/fixture_allied.txt"), std::string::npos) << d.warnings[0];
}
