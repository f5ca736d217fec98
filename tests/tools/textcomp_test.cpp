#include "tools/datatools/textCompiler.h"

#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/xcTextTable.h"
#include "game/screens/common/resourceIds.h"
#include "tests/platform_os/path_test_support.h"

namespace {

using namespace tavik::datatools;
namespace fs = std::filesystem;

std::optional<std::vector<uint8_t>> compile(const std::string& text, Diagnostics& diag, bool checkIds = false) {
    return compileTexts({{"test.txt", text}}, diag, TextCompileOptions{checkIds});
}

// Loads compiled bytes into the engine's text table through a private data folder.
class LoadedTable {
public:
    explicit LoadedTable(const std::vector<uint8_t>& bytes) {
        vorn::test::TempRoots::write(temp.roots.dataDir / "VORNTEXT.TEX", std::string(bytes.begin(), bytes.end()));
        loaded = table.xLoad() == 1;
    }
    vorn::test::TempRoots temp;
    xcTextTable table;
    bool loaded = false;
};

TEST(TextCompiler, TheGamesTextsCarryTheVariantsTheScreensAskFor) {
    Diagnostics diag;
    const auto sources = readTextSources({fs::path(VORN_SOURCE_DIR) / "data" / "text"}, diag);
    const auto bytes = compileTexts(sources, diag, TextCompileOptions{true});
    ASSERT_TRUE(bytes) << diag.text();

    std::vector<uint8_t> built;
    ASSERT_TRUE(readBinaryFile(fs::path(VORN_BINARY_DIR) / "gamedata" / "VORNTEXT.TEX", built));
    EXPECT_EQ(built, *bytes);

    const auto text = dumpTexts(*bytes, diag);
    ASSERT_TRUE(text) << diag.text();
    EXPECT_EQ(compile(*text, diag), bytes);

    LoadedTable loaded(*bytes);
    ASSERT_TRUE(loaded.loaded);
    using namespace tavik::ids;
    // Text number -> variants the start screen, settings summary and hex card index.
    const std::map<int32_t, int> variants = {
        {textControllerName, 6}, {textFogLevel, 3},      {textSupplyBonus, 3},     {textReplacementBonus, 3},
        {textCombatBonus, 3},    {textTerrainName, 8},   {textEnemyStackPlace, 8}, {textZoneOfControl, 3},
        {textOperationPoints, 7}, {textReserve, 2}};
    for (const auto& [number, count] : variants) {
        SCOPED_TRACE(number);
        for (int v = 0; v < count; ++v) EXPECT_STRNE(loaded.table.xGetText(number, v), "") << "variant " << v;
        EXPECT_STREQ(loaded.table.xGetText(number, count), "");
    }
    EXPECT_STREQ(loaded.table.xGetText(textControllerName, 0), "Human");
}

TEST(TextCompiler, GapsGetOneEmptyVariantAndBytesPassUnchanged) {
    Diagnostics diag;
    const auto bytes = compile("[3]\n0=caf\xe9\n1=\n[1] note\n0=x\n", diag);
    ASSERT_TRUE(bytes) << diag.text();
    LoadedTable loaded(*bytes);
    ASSERT_TRUE(loaded.loaded);
    EXPECT_EQ(loaded.table.xTextCount(), 4);
    EXPECT_STREQ(loaded.table.xGetText(0, 0), "");
    EXPECT_STREQ(loaded.table.xGetText(0, 1), "");
    EXPECT_STREQ(loaded.table.xGetText(1, 0), "x");
    EXPECT_STREQ(loaded.table.xGetText(3, 0), "caf\xe9");
    EXPECT_STREQ(loaded.table.xGetText(3, 1), "");
    const auto text = dumpTexts(*bytes, diag);
    ASSERT_TRUE(text);
    EXPECT_EQ(compile(*text, diag), bytes);
}

TEST(TextCompiler, ErrorsNameTheFileAndLine) {
    struct Case {
        const char* what;
        std::string source;
        std::string message;
    };
    const Case cases[] = {
        {"duplicate number", "[1]\n0=a\n\n[1]\n0=b\n", "test.txt:4: error: text 1 is already defined at test.txt:1"},
        {"variant out of order", "[1]\n0=a\n2=c\n", "test.txt:3: error: variant 2 where 1 comes next"},
        {"too long", "[1]\n0=" + std::string(80, 'x') + "\n", "text of 80 bytes"},
        {"no header", "0=a\n", "needs a [number] line"},
        {"bad header", "[x]\n", "[number]"},
        {"stray line", "[1]\nhello\n", "expected \"variant=text\""},
        {"control character", "[1]\n0=a\x01z\n", "control character"},
        {"no variant", "[1]\n# nothing\n", "text 1 has no variant"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Diagnostics diag;
        EXPECT_FALSE(compile(c.source, diag));
        EXPECT_NE(diag.text().find(c.message), std::string::npos) << diag.text();
    }
    Diagnostics diag;
    EXPECT_FALSE(compile("[0]\n0=a\n", diag, true));
    EXPECT_NE(diag.text().find("textFogLevel (1), which the data does not define"), std::string::npos) << diag.text();
}

TEST(TextDump, RefusesDamagedTables) {
    Diagnostics diag;
    EXPECT_FALSE(dumpTexts({1, 0}, diag));
    EXPECT_FALSE(dumpTexts({8, 0, 0, 0, 4, 0, 0, 0}, diag));  // size word says 8, 4 bytes follow
    // One text whose variant count runs past the blob.
    EXPECT_FALSE(dumpTexts({8, 0, 0, 0, 4, 0, 0, 0, 9, 0, 0, 0}, diag));
}

} // namespace
