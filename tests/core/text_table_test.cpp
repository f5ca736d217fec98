#include "engine/core/xcTextTable.h"

#include <cstring>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/xDice.h"
#include "tests/platform_os/path_test_support.h"

namespace {

using vorn::test::TempRoots;

void put32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + static_cast<size_t>(i)] = static_cast<uint8_t>(v >> (8 * i));
}

// The blob as the format lays it out: offset table, entries, strings.
std::vector<uint8_t> blobOf(const std::vector<std::vector<std::string>>& texts) {
    size_t entries = 0;
    for (const auto& t : texts) entries += 4 + 4 * t.size();
    std::vector<uint8_t> blob(4 * texts.size() + entries, 0);
    size_t entry = 4 * texts.size();
    for (size_t n = 0; n < texts.size(); ++n) {
        put32(blob, 4 * n, static_cast<uint32_t>(entry));
        blob[entry] = static_cast<uint8_t>(texts[n].size());
        blob[entry + 1] = static_cast<uint8_t>(texts[n].size() >> 8);
        for (size_t v = 0; v < texts[n].size(); ++v) {
            put32(blob, entry + 4 + 4 * v, static_cast<uint32_t>(blob.size()));
            blob.insert(blob.end(), texts[n][v].begin(), texts[n][v].end());
            blob.push_back(0);
        }
        entry += 4 + 4 * texts[n].size();
    }
    return blob;
}

std::string fileOf(const std::vector<uint8_t>& blob, std::optional<uint32_t> sizeWord = std::nullopt) {
    std::vector<uint8_t> out(4, 0);
    put32(out, 0, sizeWord.value_or(static_cast<uint32_t>(blob.size())));
    out.insert(out.end(), blob.begin(), blob.end());
    return std::string(out.begin(), out.end());
}

class TextTable : public ::testing::Test {
protected:
    void write(const std::string& contents, const char* name = "VORNTEXT.TEX") {
        TempRoots::write(temp.roots.dataDir / name, contents);
    }

    TempRoots temp;
    xcTextTable table;
};

TEST_F(TextTable, FetchesRotateThroughFourBuffers) {
    write(fileOf(blobOf({{"one"}, {"two"}, {"three"}, {"four"}, {"five"}})));
    ASSERT_EQ(table.xLoad(), 1);
    EXPECT_EQ(table.xTextCount(), 5);
    const char* first = table.xGetText(0, 0);
    const char* second = table.xGetText(1, 0);
    const char* third = table.xGetText(2, 0);
    const char* fourth = table.xGetText(3, 0);
    EXPECT_STREQ(first, "one");
    const char* fifth = table.xGetText(4, 0);
    EXPECT_EQ(fifth, first);  // the fifth answer overwrites the first's buffer
    EXPECT_STREQ(first, "five");
    EXPECT_STREQ(second, "two");
    EXPECT_STREQ(third, "three");
    EXPECT_STREQ(fourth, "four");
}

TEST_F(TextTable, LongTextsComeBackCutTo79Characters) {
    const std::string hundred(100, 'x');
    write(fileOf(blobOf({{hundred, std::string(79, 'y'), ""}})));
    ASSERT_EQ(table.xLoad(), 1);
    EXPECT_EQ(std::string(table.xGetText(0, 0)), std::string(79, 'x'));
    EXPECT_EQ(std::string(table.xGetText(0, 1)), std::string(79, 'y'));
    EXPECT_STREQ(table.xGetText(0, 2), "");
}

TEST_F(TextTable, NumbersAndVariantsOutsideTheTableGiveEmptyText) {
    EXPECT_STREQ(table.xGetText(0, 0), "");  // not loaded
    write(fileOf(blobOf({{"a", "b"}, {"c"}})));
    ASSERT_EQ(table.xLoad(), 1);
    const std::pair<int32_t, int32_t> outside[] = {{2, 0}, {-1, 0}, {INT32_MAX, 0}, {0, 2}, {0, -2}, {1, 1}, {0, INT32_MIN}};
    for (const auto& [number, variant] : outside) {
        SCOPED_TRACE(std::to_string(number) + "/" + std::to_string(variant));
        EXPECT_STREQ(table.xGetText(number, variant), "");
    }
    EXPECT_STREQ(table.xGetText(0, 1), "b");
}

TEST_F(TextTable, RandomVariantsStayInRangeAndASingleVariantIsAlwaysChosen) {
    vorn::globalDice().setSeed(4711);
    write(fileOf(blobOf({{"only"}, {"v0", "v1", "v2"}})));
    ASSERT_EQ(table.xLoad(), 1);
    std::set<std::string> seen;
    for (int i = 0; i < 200; ++i) {
        EXPECT_STREQ(table.xGetText(0, -1), "only");
        seen.insert(table.xGetText(1, -1));
    }
    EXPECT_EQ(seen, (std::set<std::string>{"v0", "v1", "v2"}));
}

TEST_F(TextTable, LoadsAreCountedSoAnInnerUnloadKeepsTheTable) {
    write(fileOf(blobOf({{"first"}})));
    ASSERT_EQ(table.xLoad(), 1);
    write(fileOf(blobOf({{"second"}})));
    ASSERT_EQ(table.xLoad("OTHER.TEX"), 1);  // a pop-up loads over its screen: not read again
    EXPECT_EQ(table.xLoadCount(), 2);
    EXPECT_STREQ(table.xGetFileName(), "VORNTEXT.TEX");
    table.xUnload();  // the pop-up closes
    EXPECT_TRUE(table.xIsLoaded());
    EXPECT_STREQ(table.xGetText(0, 0), "first");
    table.xUnload();
    EXPECT_FALSE(table.xIsLoaded());
    EXPECT_STREQ(table.xGetText(0, 0), "");
    table.xUnload();  // one unload too many does nothing harmful
    ASSERT_EQ(table.xLoad(), 1);  // loading again reads the file again
    EXPECT_STREQ(table.xGetText(0, 0), "second");
}

TEST_F(TextTable, AMissingOrDamagedFileLeavesTheTableUnloaded) {
    EXPECT_EQ(table.xLoad(), 0);  // missing
    struct Case {
        const char* what;
        std::string contents;
    };
    const auto blob = blobOf({{"a"}});
    const Case cases[] = {
        {"size word beyond the file", fileOf(blob, static_cast<uint32_t>(blob.size() + 1))},
        {"huge size word", fileOf(blob, 0xFFFFFFF0u)},
        {"no size word", std::string("\x01\x00", 2)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        write(c.contents);
        EXPECT_EQ(table.xLoad(), 0);
        EXPECT_FALSE(table.xIsLoaded());
        EXPECT_STREQ(table.xGetText(0, 0), "");
    }
    EXPECT_EQ(table.xLoad(std::string(64, 'N').c_str()), 0);  // the name does not fit
    EXPECT_STREQ(table.xGetFileName(), "VORNTEXT.TEX");
}

// Offsets inside a loaded blob are outside input too: each is checked before it is followed.
TEST_F(TextTable, DamagedOffsetsAndCountsGiveEmptyTextNotACrash) {
    auto blob = blobOf({{"a"}, {"b", "c"}, {"d"}, {"e"}});
    // Text 0's entry moved past the end; text 1 claims 5000 variants; text 2 has a negative
    // count; text 3's string points past the end.
    const size_t entry1 = 4 * 4 + 8, entry2 = entry1 + 12, entry3 = entry2 + 8;
    put32(blob, 0, static_cast<uint32_t>(blob.size() + 100));
    blob[entry1] = 0x88;
    blob[entry1 + 1] = 0x13;
    blob[entry2] = 0xFF;
    blob[entry2 + 1] = 0xFF;
    put32(blob, entry3 + 4, static_cast<uint32_t>(blob.size()));
    write(fileOf(blob));
    ASSERT_EQ(table.xLoad(), 1);
    for (int n = 0; n < 4; ++n) {
        SCOPED_TRACE(n);
        EXPECT_STREQ(table.xGetText(n, 0), "");
        EXPECT_STREQ(table.xGetText(n, -1), "");
    }
}

TEST_F(TextTable, AnUnterminatedLastTextStopsAtTheEndOfTheBlob) {
    auto blob = blobOf({{"abc"}});
    blob.pop_back();  // drop the final zero
    write(fileOf(blob));
    ASSERT_EQ(table.xLoad(), 1);
    EXPECT_STREQ(table.xGetText(0, 0), "abc");
}

TEST_F(TextTable, AnEmptyBlobHoldsNoTexts) {
    write(fileOf({}));
    ASSERT_EQ(table.xLoad(), 1);
    EXPECT_EQ(table.xTextCount(), 0);
    EXPECT_STREQ(table.xGetText(0, 0), "");
}

} // namespace
