#include "engine/core/xcFile.h"

#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/xPathPrefix.h"
#include "tests/platform_os/path_test_support.h"

namespace {

namespace fs = std::filesystem;
using vorn::test::TempRoots;

class EngineFiles : public ::testing::Test {
protected:
    void TearDown() override {
        xFileCloseAll();
        xFindClose();
        xSetPathPrefixCallback(nullptr);
        vorn::os::setFreeSpaceFunction(nullptr);
    }
    const fs::path& data() const { return temp.roots.dataDir; }
    const fs::path& user() const { return temp.roots.userDir; }

    TempRoots temp;
};

TEST_F(EngineFiles, ModesOpenCreateAndTruncateAsTheTableSays) {
    TempRoots::write(data() / "SHIPPED.DAT", "shipped");

    xcFile reader("MISSING.DAT", xk_FILE_READ);
    EXPECT_EQ(reader.xOpen(), 0);  // read needs the file
    EXPECT_FALSE(reader.xIsOpen());

    xcFile update("SHIPPED.DAT", xk_FILE_READWRITE);
    ASSERT_EQ(update.xOpen(), 1);
    EXPECT_EQ(update.xOpen(), 0);  // already open
    char buffer[16] = {};
    EXPECT_EQ(update.xRead(buffer, 7), 7);
    EXPECT_STREQ(buffer, "shipped");
    EXPECT_EQ(update.xWrite("+", 1), 1);
    EXPECT_EQ(update.xClose(), 1);
    EXPECT_EQ(update.xClose(), 0);
    // The update went to the user's copy; the data folder is never written.
    EXPECT_EQ(TempRoots::read(user() / "SHIPPED.DAT"), "shipped+");
    EXPECT_EQ(TempRoots::read(data() / "SHIPPED.DAT"), "shipped");

    xcFile fresh("NEW\\FRESH.DAT", xk_FILE_READWRITE);
    ASSERT_EQ(fresh.xOpen(), 1);  // mode 0 creates a missing file (and its folder)
    fresh.xClose();
    EXPECT_TRUE(fs::exists(user() / "NEW" / "FRESH.DAT"));

    xcFile create("SHIPPED.DAT", xk_FILE_CREATE);
    ASSERT_EQ(create.xOpen(), 1);
    EXPECT_EQ(create.xRead(buffer, 4), 0);  // write only
    create.xClose();
    EXPECT_EQ(TempRoots::read(user() / "SHIPPED.DAT"), "");

    xcFile invalid("SHIPPED.DAT", 7);
    EXPECT_EQ(invalid.xOpen(), 0);
    EXPECT_FALSE(invalid.xIsOpen());
    EXPECT_EQ(invalid.xRead(buffer, 4), 0);
    EXPECT_EQ(invalid.xSeek(0, xk_SEEK_END), 0u);
}

TEST_F(EngineFiles, AppendModeWritesAfterTheExistingContents) {
    TempRoots::write(user() / "LOG.TXT", "one,");
    xcFile file("LOG.TXT", xk_FILE_APPEND);
    ASSERT_EQ(file.xOpen(), 1);
    EXPECT_EQ(file.xWrite("two", 3), 3);
    EXPECT_EQ(file.xSeek(0, xk_SEEK_CURRENT), 7u);
    file.xClose();
    ASSERT_EQ(file.xOpen("LOG.TXT", xk_FILE_APPEND), 1);
    EXPECT_EQ(file.xWrite(",three", 6), 6);
    file.xClose();
    EXPECT_EQ(TempRoots::read(user() / "LOG.TXT"), "one,two,three");
    EXPECT_EQ(file.xSize(), 13u);
}

TEST_F(EngineFiles, SeekAndSize) {
    TempRoots::write(data() / "TEN.BIN", "0123456789");
    xcFile file("TEN.BIN", xk_FILE_READ);
    EXPECT_EQ(file.xSize(), 10u);  // measured without opening it for good
    EXPECT_FALSE(file.xIsOpen());
    ASSERT_EQ(file.xOpen(), 1);
    EXPECT_EQ(file.xSeek(4, xk_SEEK_BEGIN), 4u);
    char c = 0;
    EXPECT_EQ(file.xRead(&c, 1), 1);
    EXPECT_EQ(c, '4');
    EXPECT_EQ(file.xSeek(-2, xk_SEEK_END), 8u);
    EXPECT_EQ(file.xSeekEnd(), 10u);
    EXPECT_EQ(file.xSeek(0, 9), 0u);  // unknown method
    EXPECT_EQ(file.xRead(&c, 1), 0);
}

TEST_F(EngineFiles, SizeOfACreateRecordDoesNotEmptyTheFile) {
    TempRoots::write(user() / "KEEP.SAV", "precious");
    xcFile file("KEEP.SAV", xk_FILE_CREATE);
    EXPECT_EQ(file.xSize(), 8u);
    EXPECT_EQ(file.xExists(), 1);
    EXPECT_EQ(file.xGetMode(), xk_FILE_CREATE);
    EXPECT_EQ(TempRoots::read(user() / "KEEP.SAV"), "precious");
}

TEST_F(EngineFiles, ExistsAndDeleteWorkOnTheWritableCopy) {
    TempRoots::write(data() / "save" / "a.sav", "shipped");
    TempRoots::write(user() / "SAVE" / "B.SAV", "mine");
    EXPECT_TRUE(xFileExists("SAVE\\A.SAV"));
    EXPECT_TRUE(xFileExists("save\\b.sav"));
    EXPECT_FALSE(xFileExists("SAVE\\C.SAV"));
    EXPECT_FALSE(xFileExists(""));
    EXPECT_FALSE(xFileExists(nullptr));

    EXPECT_NE(xFileDelete("SAVE\\B.SAV"), 0);
    EXPECT_FALSE(fs::exists(user() / "SAVE" / "B.SAV"));
    EXPECT_EQ(xFileDelete("SAVE\\B.SAV"), 0);
    EXPECT_EQ(xFileDelete("SAVE\\A.SAV"), 0);  // the data folder is read-only
    EXPECT_TRUE(fs::exists(data() / "save" / "a.sav"));

    xcFile open("SAVE\\OPEN.SAV", xk_FILE_CREATE);
    ASSERT_EQ(open.xOpen(), 1);
    EXPECT_EQ(open.xDelete(), 1);  // closes first
    EXPECT_FALSE(open.xIsOpen());
    EXPECT_FALSE(xFileExists("SAVE\\OPEN.SAV"));
}

TEST_F(EngineFiles, FifthSlotIsRefusedAndFreedSlotsAreReused) {
    std::vector<int32_t> slots;
    for (int i = 0; i < 4; ++i) {
        const std::string name = "SLOT" + std::to_string(i) + ".DAT";
        slots.push_back(xFileOpen(name.c_str(), xk_FILE_CREATE));
    }
    EXPECT_EQ(slots, (std::vector<int32_t>{0, 1, 2, 3}));
    EXPECT_EQ(xFileOpen("FIFTH.DAT", xk_FILE_CREATE), -1);
    EXPECT_FALSE(fs::exists(user() / "FIFTH.DAT"));

    EXPECT_EQ(xFileWrite(2, "abc", 3), 3);
    xFileClose(1);
    xFileClose(1);  // a free slot: nothing
    EXPECT_EQ(xFileWrite(1, "abc", 3), 0);
    EXPECT_EQ(xFileOpen("AGAIN.DAT", xk_FILE_CREATE), 1);

    // A failed open keeps the slot free.
    xFileClose(3);
    EXPECT_EQ(xFileOpen("NOT-THERE.DAT", xk_FILE_READ), -1);
    EXPECT_EQ(xFileOpen("SLOT2.DAT", xk_FILE_READ), -1);  // slot 2 still holds it for writing
    xFileClose(2);
    const int32_t reader = xFileOpen("SLOT2.DAT", xk_FILE_READ);
    EXPECT_EQ(reader, 2);
    char buffer[4] = {};
    EXPECT_EQ(xFileRead(reader, buffer, 3), 3);
    EXPECT_STREQ(buffer, "abc");

    for (const int32_t bad : {-1, 4, 1000}) {
        EXPECT_EQ(xFileRead(bad, buffer, 3), 0);
        EXPECT_EQ(xFileWrite(bad, buffer, 3), 0);
        xFileClose(bad);
    }
}

std::vector<std::string> readAllLines(const std::string& contents, int32_t n, int16_t maxLine = 80) {
    TempRoots::write(vorn::os::currentPathResolver()->roots().userDir / "LINES.TXT", contents);
    xcTextFile file("LINES.TXT", xk_FILE_READ, 0, maxLine);
    std::vector<std::string> lines;
    if (!file.xOpen()) return {"<not opened>"};
    std::vector<char> buffer(static_cast<size_t>(std::max<int32_t>(n, maxLine)) + 1, 'X');
    for (int guard = 0; guard < 100; ++guard) {
        const int32_t length = file.xReadLine(buffer.data(), n);
        if (length < 0) return lines;
        EXPECT_EQ(std::strlen(buffer.data()), static_cast<size_t>(length));
        lines.emplace_back(buffer.data(), static_cast<size_t>(length));
    }
    return {"<no end>"};
}

TEST_F(EngineFiles, LineReaderEndsLinesOnlyAtCrLf) {
    using Lines = std::vector<std::string>;
    struct Case {
        const char* what;
        std::string contents;
        int32_t n;
        Lines lines;
    };
    const Case cases[] = {
        {"CR LF pairs", "a\r\nb\r\n", 79, {"a", "b"}},
        {"lone LF stays in the text", "a\nb\r\n", 79, {"a\nb"}},
        {"lone CR stays in the text", "a\rb\r\nc", 79, {"a\rb", "c"}},
        {"last line without CR LF", "first\r\nlast", 79, {"first", "last"}},
        {"long line is cut, rest is the next line", "abcdefgh\r\n", 3, {"abc", "def", "gh\r", "\n"}},
        {"cut just before CR LF gives an empty line", "abcdef\r\nx", 3, {"abc", "def", "", "x"}},
        {"empty lines", "\r\n\r\n", 79, {"", ""}},
        {"empty file", "", 79, {}},
        {"n < 0 uses the maximum line length - 1", "abcdefg", -1, {"abc", "def", "g"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(readAllLines(c.contents, c.n, c.n < 0 ? 4 : 80), c.lines) << c.what;
    }
}

TEST_F(EngineFiles, ReadsAfterALineContinueWhereTheLineEnded) {
    TempRoots::write(user() / "MIXED.TXT", "head\r\nBINARY");
    xcTextFile file("MIXED.TXT", xk_FILE_READ, 0, 80);
    ASSERT_EQ(file.xOpen(), 1);
    char line[81];
    EXPECT_EQ(file.xReadLine(line, 79), 4);
    EXPECT_EQ(file.xSeek(0, xk_SEEK_CURRENT), 6u);
    char rest[7] = {};
    EXPECT_EQ(file.xRead(rest, 6), 6);
    EXPECT_STREQ(rest, "BINARY");
    EXPECT_EQ(file.xReadLine(line, 79), -1);
}

std::string savePrefix(int32_t prefixId, const char*) {
    return prefixId == 2 ? "SAVE\\" : "";
}

TEST_F(EngineFiles, PathPrefixIsPutBeforeTheName) {
    xcFile before("G1.SAV", xk_FILE_CREATE, 2);
    EXPECT_STREQ(before.xGetName(), "G1.SAV");  // no callback: the name stays unchanged

    xSetPathPrefixCallback(savePrefix);
    xcFile prefixed("G1.SAV", xk_FILE_CREATE, 2);
    EXPECT_STREQ(prefixed.xGetName(), "SAVE\\G1.SAV");
    ASSERT_EQ(prefixed.xOpen(), 1);
    prefixed.xClose();
    EXPECT_TRUE(fs::exists(user() / "SAVE" / "G1.SAV"));

    xcFile unprefixed("G1.SAV", xk_FILE_CREATE, 0);
    EXPECT_STREQ(unprefixed.xGetName(), "G1.SAV");

    // Reopening by a new name takes the new prefix id.
    ASSERT_EQ(unprefixed.xOpen("G2.SAV", xk_FILE_CREATE, 2), 1);
    EXPECT_STREQ(unprefixed.xGetName(), "SAVE\\G2.SAV");
    EXPECT_EQ(unprefixed.xOpen("G3.SAV", xk_FILE_CREATE, 2), 0);  // already open
    unprefixed.xClose();
    EXPECT_EQ(unprefixed.xOpen("", xk_FILE_CREATE, 2), 0);
}

TEST_F(EngineFiles, NamesLongerThanTheFieldAreRefusedNotCut) {
    const std::string fits(255, 'a');
    xcFile ok(fits.c_str(), xk_FILE_READ);
    EXPECT_FALSE(ok.xNameTooLong());
    EXPECT_EQ(std::strlen(ok.xGetName()), 255u);

    const std::string tooLong(256, 'a');
    xcFile refused(tooLong.c_str(), xk_FILE_CREATE);
    EXPECT_TRUE(refused.xNameTooLong());
    EXPECT_STREQ(refused.xGetName(), "");
    EXPECT_EQ(refused.xOpen(), 0);

    // The prefix counts: 250 characters of name fit alone but not behind "SAVE\\".
    xSetPathPrefixCallback(savePrefix);
    const std::string name(251, 'b');
    xcFile withPrefix(name.c_str(), xk_FILE_CREATE, 2);
    EXPECT_TRUE(withPrefix.xNameTooLong());
    EXPECT_EQ(xFileOpen(tooLong.c_str(), xk_FILE_CREATE), -1);
    EXPECT_TRUE(fs::is_empty(temp.base / "data"));
}

TEST_F(EngineFiles, RefusedNamesOpenNothing) {
    TempRoots::write(temp.base / "outside.txt", "secret");
    xcFile file("..\\outside.txt", xk_FILE_READ);
    EXPECT_EQ(file.xOpen(), 0);
    EXPECT_FALSE(xFileExists("DATA\\..\\..\\outside.txt"));
    EXPECT_EQ(xFileOpen("..\\..\\escape.txt", xk_FILE_CREATE), -1);
    EXPECT_EQ(xMakeDir("..\\up"), 0);
    EXPECT_FALSE(fs::exists(temp.base / "up"));
}

TEST_F(EngineFiles, MakeDirCreatesInTheUserFolderOnce) {
    EXPECT_EQ(xMakeDir("SAVE"), 1);
    EXPECT_TRUE(fs::is_directory(user() / "SAVE"));
    EXPECT_EQ(xMakeDir("save"), 0);  // already there, under any spelling
}

TEST_F(EngineFiles, WildcardSearchMergesBothLayers) {
    TempRoots::write(data() / "save" / "a.sav", "12");
    TempRoots::write(data() / "save" / "shared.sav", "data");
    TempRoots::write(data() / "save" / "notes.txt", "");
    TempRoots::write(user() / "SAVE" / "C.SAV", "");
    TempRoots::write(user() / "SAVE" / "SHARED.SAV", "user!");
    fs::create_directories(user() / "SAVE" / "OLD.SAV");

    std::vector<std::string> names;
    for (const char* name = xFindFirst("SAVE\\*.SAV"); name; name = xFindNext()) names.emplace_back(name);
    EXPECT_EQ(names, (std::vector<std::string>{"C.SAV", "OLD.SAV", "SHARED.SAV", "a.sav"}));
    EXPECT_EQ(xFindNext(), nullptr);  // stays at the end
    xFindClose();
    EXPECT_EQ(xFindNext(), nullptr);  // no search open
    xFindClose();                      // closing twice is harmless

    // A search of one's own, with the record copied out.
    xFindHandle handle = nullptr;
    xFindData record{};
    const char* first = xFindFirst("save\\S*.SAV", &handle, &record);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first, record.name);
    EXPECT_STREQ(record.name, "SHARED.SAV");
    EXPECT_EQ(record.size, 5u);  // the user's copy hides the shipped one
    EXPECT_EQ(record.attributes & xk_ATTRIBUTE_DIRECTORY, 0u);
    EXPECT_EQ(xFindNext(&handle, &record), nullptr);
    xFindClose(&handle);
    EXPECT_EQ(handle, nullptr);

    ASSERT_NE(xFindFirst("SAVE\\OLD.*", &handle, &record), nullptr);
    EXPECT_NE(record.attributes & xk_ATTRIBUTE_DIRECTORY, 0u);
    xFindClose(&handle);

    EXPECT_EQ(xFindFirst("SAVE\\*.XYZ"), nullptr);
    EXPECT_EQ(xFindFirst("NOWHERE\\*.*"), nullptr);
    EXPECT_EQ(xFindFirst("..\\*"), nullptr);
    EXPECT_EQ(xFindFirst("SAVE\\"), nullptr);
}

TEST_F(EngineFiles, DriveKindsAndTheDriveHoldingAFile) {
    const fs::path cdEmpty = temp.base / "cd-empty";
    const fs::path cdFull = temp.base / "cd-full";
    fs::create_directories(cdEmpty);
    TempRoots::write(cdFull / "TAVIK" / "INTRO.FLC", "film");
    TempRoots::write(data() / "TAVIK" / "INTRO.FLC", "film");
    temp.roots.drives['D' - 'A'] = {vorn::os::DriveKind::None, {}};
    temp.roots.drives['Q' - 'A'] = {vorn::os::DriveKind::CdRom, cdEmpty};
    temp.roots.drives['Z' - 'A'] = {vorn::os::DriveKind::CdRom, cdFull};
    temp.roots.drives['N' - 'A'] = {vorn::os::DriveKind::Network, cdFull};
    temp.install();

    EXPECT_EQ(xGetDriveKind('q'), 4);
    EXPECT_EQ(xGetDriveKind('Z'), 4);
    EXPECT_EQ(xGetDriveKind('C'), 3);
    EXPECT_EQ(xGetDriveKind('N'), 2);
    EXPECT_EQ(xGetDriveKind('D'), 0);
    EXPECT_EQ(xGetDriveKind('@'), 0);

    EXPECT_EQ(xFindDriveWithFile("\\TAVIK\\INTRO.FLC", xk_DRIVE_CDROM), 'Z');  // C and N hold it too
    EXPECT_EQ(xFindDriveWithFile("\\TAVIK\\INTRO.FLC", xk_DRIVE_FIXED), 'C');
    EXPECT_EQ(xFindDriveWithFile("\\TAVIK\\INTRO.FLC", xk_DRIVE_NETWORK | xk_DRIVE_CDROM), 'N');
    EXPECT_EQ(xFindDriveWithFile("\\TAVIK\\INTRO.FLC", xk_DRIVE_REMOVABLE | xk_DRIVE_RAMDISK), 0);
    EXPECT_EQ(xFindDriveWithFile("\\TAVIK\\MISSING.FLC", 31), 0);
    EXPECT_EQ(xFindDriveWithFile(std::string(300, 'x').c_str(), 31), 0);
}

TEST_F(EngineFiles, FreeSpaceAboveFourGibibytes) {
    const uint64_t sixGiB = uint64_t{6} << 30;
    fs::path asked;
    vorn::os::setFreeSpaceFunction([&](const fs::path& path) -> std::optional<uint64_t> {
        asked = path;
        return sixGiB;
    });
    EXPECT_EQ(xGetDiskFree64("C:\\"), sixGiB);
    EXPECT_EQ(xGetDiskFree("C:\\"), 0xFFFFFFFFu);  // saturates instead of wrapping to 2 GiB
    // The user folder does not exist yet: its nearest existing ancestor answers.
    EXPECT_EQ(asked, temp.base);

    vorn::os::setFreeSpaceFunction([](const fs::path&) -> std::optional<uint64_t> { return 12345; });
    EXPECT_EQ(xGetDiskFree(nullptr), 12345u);
    vorn::os::setFreeSpaceFunction([](const fs::path&) -> std::optional<uint64_t> { return std::nullopt; });
    EXPECT_EQ(xGetDiskFree("C:\\"), 0u);
    EXPECT_EQ(xGetDiskFree("E:\\"), 0u);  // no such drive
}

} // namespace
