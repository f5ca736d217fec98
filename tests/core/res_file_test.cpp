#include "engine/core/xcResFile.h"

#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/xErrors.h"
#include "tests/platform_os/path_test_support.h"

namespace {

using vorn::test::TempRoots;

// Builds resource files byte by byte, so a test can say exactly what lies where, including
// lengths and counts that do not match their data.
class ResBytes {
public:
    explicit ResBytes(const std::string& signature = "[VORN40]") : bytes_(signature.begin(), signature.end()) {}

    ResBytes& section(int32_t type, int32_t subtype, int32_t count, int32_t entrySize, const std::vector<uint8_t>& data,
                      std::optional<int32_t> dataLength = std::nullopt) {
        xcResSectionHeader h{type, subtype, count, entrySize, dataLength.value_or(static_cast<int32_t>(data.size()))};
        uint8_t header[xk_RES_SECTION_HEADER_SIZE];
        h.xEncode(header);
        bytes_.insert(bytes_.end(), header, header + sizeof header);
        bytes_.insert(bytes_.end(), data.begin(), data.end());
        return *this;
    }
    ResBytes& raw(const std::vector<uint8_t>& data) {
        bytes_.insert(bytes_.end(), data.begin(), data.end());
        return *this;
    }
    std::string str() const { return std::string(bytes_.begin(), bytes_.end()); }

private:
    std::vector<uint8_t> bytes_;
};

std::vector<uint8_t> ints(std::initializer_list<int32_t> values) {
    std::vector<uint8_t> out;
    for (int32_t v : values) {
        uint8_t b[4];
        vorn::res::writeInt32(b, v);
        out.insert(out.end(), b, b + 4);
    }
    return out;
}

std::vector<uint8_t> cutEntries(int n) {
    std::vector<uint8_t> out;
    for (int i = 0; i < n; ++i) {
        xcResCutEntry e;
        e.id = i == 0 ? 0 : 100 + i;
        e.bitmapId = 7;
        e.width = 10 * i;
        uint8_t b[xk_RES_CUT_ENTRY_SIZE];
        e.xEncode(b);
        out.insert(out.end(), b, b + sizeof b);
    }
    return out;
}

class ResFile : public ::testing::Test {
protected:
    int16_t openWith(const std::string& contents) {
        TempRoots::write(temp.roots.dataDir / "DATA" / "TAVIK.RES", contents);
        EXPECT_TRUE(res.xSetName("DATA\\TAVIK.RES"));
        return res.xOpen();
    }

    TempRoots temp;
    xcResFile res;
};

TEST_F(ResFile, OpenChecksPresenceAndTheExactSignature) {
    struct Case {
        const char* what;
        std::optional<std::string> contents;
        int16_t expected;
    };
    const Case cases[] = {
        {"missing", std::nullopt, xk_ERROR_FILENOTFOUND},
        {"lower-case signature", ResBytes("[vorn40]").str(), xk_ERROR_RESSIGNATURE},
        {"short file", std::string("[VORN"), xk_ERROR_RESSIGNATURE},
        {"empty file", std::string(), xk_ERROR_RESSIGNATURE},
        {"signature only", ResBytes().str(), 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove(temp.roots.dataDir / "DATA" / "TAVIK.RES");
        if (c.contents) {
            EXPECT_EQ(openWith(*c.contents), c.expected);
        } else {
            EXPECT_TRUE(res.xSetName("DATA\\TAVIK.RES"));
            EXPECT_EQ(res.xOpen(), c.expected);
        }
        EXPECT_EQ(res.xIsOpen(), c.expected == 0);
        // A refused file answers nothing afterwards.
        xcResSectionHeader h;
        EXPECT_EQ(res.xFindSection(xk_RES_FONTS, 0, &h), 0);
    }
}

TEST_F(ResFile, NameDefaultsAndRefusesWhatDoesNotFit) {
    EXPECT_STREQ(res.xGetName(), "RESOURCE.RES");
    EXPECT_FALSE(res.xSetName(std::string(40, 'A').c_str()));
    EXPECT_STREQ(res.xGetName(), "RESOURCE.RES");
    EXPECT_TRUE(res.xSetName(std::string(39, 'A').c_str()));
}

TEST_F(ResFile, EntriesRunFromZeroToCountMinusOne) {
    ASSERT_EQ(openWith(ResBytes().section(xk_RES_CUTS, 0, 3, xk_RES_CUT_ENTRY_SIZE, cutEntries(3)).str()), 0);
    xcResSectionHeader h;
    ASSERT_EQ(res.xFindSection(xk_RES_CUTS, 0, &h), 1);
    EXPECT_EQ(h.count, 3);
    EXPECT_EQ(h.entrySize, xk_RES_CUT_ENTRY_SIZE);

    uint8_t buffer[xk_RES_CUT_ENTRY_SIZE];
    ASSERT_EQ(res.xReadEntry(xk_RES_CUTS, 0, 2, buffer, sizeof buffer), 1);
    xcResCutEntry cut;
    cut.xDecode(buffer);
    EXPECT_EQ(cut.id, 102);
    EXPECT_EQ(cut.width, 20);

    EXPECT_EQ(res.xReadEntry(xk_RES_CUTS, 0, 3, buffer, sizeof buffer), 0);   // index = count
    EXPECT_EQ(res.xReadEntry(xk_RES_CUTS, 0, -1, buffer, sizeof buffer), 0);  // negative
    EXPECT_EQ(res.xReadEntry(xk_RES_CUTS, 0, INT32_MIN, buffer, sizeof buffer), 0);
    EXPECT_EQ(res.xReadEntry(xk_RES_BITMAPS, 0, 1, buffer, sizeof buffer), 0);  // no such section
    // A caller whose buffer is not the section's entry size gets nothing rather than an overrun.
    uint8_t small[16];
    EXPECT_EQ(res.xReadEntry(xk_RES_CUTS, 0, 1, small, sizeof small), 0);
    uint8_t large[64];
    EXPECT_EQ(res.xReadEntry(xk_RES_CUTS, 0, 1, large, sizeof large), 0);
}

TEST_F(ResFile, AFileEntrySizeThatDiffersFromTheCallersBufferIsRefused) {
    // 56-byte entries claimed for the 60-byte bitmap entries.
    ASSERT_EQ(openWith(ResBytes().section(xk_RES_BITMAPS, 0, 2, 56, std::vector<uint8_t>(112, 1)).str()), 0);
    uint8_t buffer[xk_RES_BITMAP_ENTRY_SIZE];
    EXPECT_EQ(res.xReadEntry(xk_RES_BITMAPS, 0, 1, buffer, sizeof buffer), 0);
}

TEST_F(ResFile, NamesWithoutTerminatingZeroAreCutToTheField) {
    std::vector<uint8_t> entry = ints({5});
    entry.insert(entry.end(), 32, 'X');  // no zero anywhere in the name field
    const auto height = ints({12});
    entry.insert(entry.end(), height.begin(), height.end());
    ASSERT_EQ(openWith(ResBytes().section(xk_RES_FONTS, 0, 1, xk_RES_FONT_ENTRY_SIZE, entry).str()), 0);
    uint8_t buffer[xk_RES_FONT_ENTRY_SIZE];
    ASSERT_EQ(res.xReadEntry(xk_RES_FONTS, 0, 0, buffer, sizeof buffer), 1);
    xcResFontEntry font;
    font.xDecode(buffer);
    EXPECT_EQ(std::strlen(font.face), 31u);
    EXPECT_EQ(font.height, 12);
}

TEST_F(ResFile, OpeningStreamFourSkipsStreamThreeByItsDataLength) {
    // Stream 3's data would read as a stream header if the walk did not skip it whole.
    const auto fake = ints({xk_RES_ELEMENTS, 4, 99, 0, 0});
    const auto stream4 = ints({16, 8, 1, 2, 3, 4, 1, 10});
    ASSERT_EQ(openWith(ResBytes()
                           .section(xk_RES_ELEMENTS, 3, 1, 0, fake)
                           .section(xk_RES_ELEMENTS, 4, 2, 0, stream4)
                           .str()),
              0);
    xcResStream stream;
    ASSERT_EQ(res.xOpenStream(4, &stream), 1);
    EXPECT_EQ(stream.xStreamId(), 4);
    EXPECT_EQ(stream.xRecordCount(), 2);
    int32_t type = 0;
    ASSERT_TRUE(stream.xReadInt32(&type));
    EXPECT_EQ(type, 16);
    ASSERT_TRUE(stream.xReadInt32(&type));
    EXPECT_EQ(type, 8);
    int32_t record[6];
    ASSERT_TRUE(stream.xRead(record, sizeof record));
    EXPECT_EQ(stream.xRemaining(), 0u);
    EXPECT_FALSE(stream.xReadInt32(&type));  // bounded by the section: the file ends here anyway

    // Stream 3 cannot read on into stream 4's header.
    ASSERT_EQ(res.xOpenStream(3, &stream), 1);
    uint8_t all[20];
    ASSERT_TRUE(stream.xRead(all, sizeof all));
    EXPECT_FALSE(stream.xRead(all, 1));
}

TEST_F(ResFile, StreamReadsSurviveEntryReadsInBetween) {
    ASSERT_EQ(openWith(ResBytes()
                           .section(xk_RES_CUTS, 0, 2, xk_RES_CUT_ENTRY_SIZE, cutEntries(2))
                           .section(xk_RES_ELEMENTS, 1, 2, 0, ints({16, 15}))
                           .str()),
              0);
    xcResStream stream;
    ASSERT_EQ(res.xOpenStream(1, &stream), 1);
    int32_t type = 0;
    ASSERT_TRUE(stream.xReadInt32(&type));
    uint8_t buffer[xk_RES_CUT_ENTRY_SIZE];
    ASSERT_EQ(res.xReadEntry(xk_RES_CUTS, 0, 1, buffer, sizeof buffer), 1);  // moves the file
    ASSERT_TRUE(stream.xReadInt32(&type));
    EXPECT_EQ(type, 15);
}

TEST_F(ResFile, AZeroLengthSectionIsFoundAndSkippedWithoutReadingPastIt) {
    ASSERT_EQ(openWith(ResBytes()
                           .section(xk_RES_MEDIA, 0, 0, xk_RES_MEDIA_ENTRY_SIZE, {})
                           .section(xk_RES_CUTS, 0, 2, xk_RES_CUT_ENTRY_SIZE, cutEntries(2))
                           .str()),
              0);
    xcResSectionHeader h;
    ASSERT_EQ(res.xFindSection(xk_RES_MEDIA, 0, &h), 1);
    EXPECT_EQ(h.count, 0);
    EXPECT_EQ(h.dataLength, 0);
    uint8_t media[xk_RES_MEDIA_ENTRY_SIZE];
    EXPECT_EQ(res.xReadEntry(xk_RES_MEDIA, 0, 0, media, sizeof media), 0);
    EXPECT_EQ(res.xFindSection(xk_RES_CUTS, 0, &h), 1);
    EXPECT_EQ(h.count, 2);
}

TEST_F(ResFile, StreamIdsZeroAndNegativeAreNeverFound) {
    ASSERT_EQ(openWith(ResBytes()
                           .section(xk_RES_ELEMENTS, 0, 1, 0, ints({16}))
                           .section(xk_RES_ELEMENTS, -1, 1, 0, ints({16}))
                           .str()),
              0);
    xcResStream stream;
    EXPECT_EQ(res.xOpenStream(0, &stream), 0);
    EXPECT_EQ(res.xOpenStream(-1, &stream), 0);
    EXPECT_EQ(res.xOpenStream(5, &stream), 0);
}

TEST_F(ResFile, TheFirstOfTwoEqualSectionsWins) {
    ASSERT_EQ(openWith(ResBytes()
                           .section(xk_RES_CUTS, 0, 2, xk_RES_CUT_ENTRY_SIZE, cutEntries(2))
                           .section(xk_RES_CUTS, 0, 3, xk_RES_CUT_ENTRY_SIZE, cutEntries(3))
                           .str()),
              0);
    xcResSectionHeader h;
    ASSERT_EQ(res.xFindSection(xk_RES_CUTS, 0, &h), 1);
    EXPECT_EQ(h.count, 2);
}

// A damaged header must neither loop nor lead a read into another section's bytes: the
// sections before it stay readable and nothing after it is believed.
TEST_F(ResFile, CorruptLengthsAndCountsFailCleanly) {
    const auto good = [] { return ResBytes().section(xk_RES_CUTS, 0, 2, xk_RES_CUT_ENTRY_SIZE, cutEntries(2)); };
    struct Case {
        const char* what;
        std::string contents;
        bool mediaFound;
        bool fontsFound;
    };
    const Case cases[] = {
        {"negative data length",
         good().section(xk_RES_MEDIA, 0, 0, 52, {}, -20).section(xk_RES_FONTS, 0, 0, 40, {}).str(), false, false},
        {"data length past the end",
         good().section(xk_RES_MEDIA, 0, 0, 52, std::vector<uint8_t>(8), 4096).str(), false, false},
        // The length fits the file, so the walk believes it, lands inside the font header and
        // finds only a cut-off header there.
        {"length reaching into the next header",
         good().section(xk_RES_MEDIA, 0, 0, 52, {}, 10).section(xk_RES_FONTS, 0, 0, 40, {}).str(), true, false},
        {"cut-off header", good().raw({7, 0, 0, 0, 1}).str(), false, false},
        {"valid", good().section(xk_RES_MEDIA, 0, 0, 52, {}).section(xk_RES_FONTS, 0, 0, 40, {}).str(), true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(openWith(c.contents), 0);
        xcResSectionHeader h;
        EXPECT_EQ(res.xFindSection(xk_RES_CUTS, 0, &h), 1);
        uint8_t buffer[xk_RES_CUT_ENTRY_SIZE];
        EXPECT_EQ(res.xReadEntry(xk_RES_CUTS, 0, 1, buffer, sizeof buffer), 1);
        EXPECT_EQ(res.xFindSection(xk_RES_MEDIA, 0, &h), c.mediaFound ? 1 : 0);
        EXPECT_EQ(res.xFindSection(xk_RES_FONTS, 0, &h), c.fontsFound ? 1 : 0);
    }
}

TEST_F(ResFile, CountsThatTheDataCannotHoldReadNothingBeyondIt) {
    // Count 5 claimed over data for two cut entries, then a stream whose count exceeds its words.
    ASSERT_EQ(openWith(ResBytes()
                           .section(xk_RES_CUTS, 0, 5, xk_RES_CUT_ENTRY_SIZE, cutEntries(2))
                           .section(xk_RES_ELEMENTS, 2, 1000000, 0, ints({16, 16}))
                           .section(xk_RES_ELEMENTS, 3, -1, 0, ints({16}))
                           .str()),
              0);
    uint8_t buffer[xk_RES_CUT_ENTRY_SIZE];
    EXPECT_EQ(res.xReadEntry(xk_RES_CUTS, 0, 1, buffer, sizeof buffer), 1);
    EXPECT_EQ(res.xReadEntry(xk_RES_CUTS, 0, 2, buffer, sizeof buffer), 0);  // would be stream 2's header
    xcResStream stream;
    EXPECT_EQ(res.xOpenStream(2, &stream), 0);
    EXPECT_EQ(res.xOpenStream(3, &stream), 0);
}

TEST_F(ResFile, ReopeningReadsTheFileAfresh) {
    ASSERT_EQ(openWith(ResBytes().section(xk_RES_CUTS, 0, 2, xk_RES_CUT_ENTRY_SIZE, cutEntries(2)).str()), 0);
    EXPECT_EQ(res.xSectionCount(), 1u);
    ASSERT_EQ(openWith(ResBytes().str()), 0);
    EXPECT_EQ(res.xSectionCount(), 0u);
    xcResSectionHeader h;
    EXPECT_EQ(res.xFindSection(xk_RES_CUTS, 0, &h), 0);
    res.xClose();
    EXPECT_EQ(res.xFindSection(xk_RES_CUTS, 0, &h), 0);
}

} // namespace
