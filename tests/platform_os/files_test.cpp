#include "platform/os/files.h"

#include <gtest/gtest.h>

#include "tests/platform_os/path_test_support.h"

#include <cerrno>

#include <sys/stat.h>

namespace {

namespace fs = std::filesystem;
using vorn::os::File;
using vorn::os::FileMode;
using vorn::os::SeekFrom;
using vorn::test::TempRoots;

class HostFiles : public ::testing::Test {
protected:
    TempRoots temp;
    fs::path at(const char* name) const { return temp.base / name; }
};

TEST_F(HostFiles, ModesCreateTruncateAndAppend) {
    const fs::path path = at("f.bin");
    EXPECT_FALSE(File::open(path, FileMode::Read).isOpen());  // read needs an existing file

    File created = File::open(path, FileMode::Create);
    ASSERT_TRUE(created.isOpen());
    EXPECT_EQ(created.write("hello", 5), 5);
    created.close();

    File append = File::open(path, FileMode::Append);
    ASSERT_TRUE(append.isOpen());
    EXPECT_EQ(append.seek(0, SeekFrom::Current), 5);
    EXPECT_EQ(append.write("!", 1), 1);
    append.close();
    EXPECT_EQ(TempRoots::read(path), "hello!");

    File update = File::open(path, FileMode::ReadWrite);
    char buffer[8] = {};
    EXPECT_EQ(update.read(buffer, sizeof buffer), 6);
    EXPECT_EQ(update.seek(-1, SeekFrom::Begin), -1);  // before the start is an error, not a wrap
    EXPECT_EQ(update.size(), 6);
    update.close();

    File truncated = File::open(path, FileMode::Create);
    ASSERT_TRUE(truncated.isOpen());
    EXPECT_EQ(truncated.size(), 0);
    EXPECT_FALSE(File::open(temp.base, FileMode::Read).isOpen());  // a folder is not a file
}

TEST_F(HostFiles, SharingRulesKeepWritersExclusive) {
    const fs::path path = at("shared.bin");
    TempRoots::write(path, "keep me");
    File reader1 = File::open(path, FileMode::Read);
    File reader2 = File::open(path, FileMode::Read);
    EXPECT_TRUE(reader1.isOpen());
    EXPECT_TRUE(reader2.isOpen());  // readers share

    int error = 0;
    // A create while others read would empty the file under them: it fails and empties nothing.
    EXPECT_FALSE(File::open(path, FileMode::Create, &error).isOpen());
    EXPECT_EQ(error, EBUSY);
    EXPECT_EQ(TempRoots::read(path), "keep me");
    reader1.close();
    reader2.close();

    File writer = File::open(path, FileMode::ReadWrite);
    ASSERT_TRUE(writer.isOpen());
    EXPECT_FALSE(File::open(path, FileMode::Read).isOpen());
    EXPECT_FALSE(File::open(path, FileMode::Append).isOpen());
    writer.close();
    EXPECT_TRUE(File::open(path, FileMode::Read).isOpen());
}

TEST_F(HostFiles, ListingLeavesOutDotEntriesAndSorts) {
    TempRoots::write(at("dir/b.txt"), "12345");
    TempRoots::write(at("dir/a.txt"), "");
    fs::create_directories(at("dir/sub"));
    const auto entries = vorn::os::listDirectory(at("dir"));
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].name, "a.txt");
    EXPECT_EQ(entries[1].name, "b.txt");
    EXPECT_EQ(entries[1].size, 5u);
    EXPECT_EQ(entries[2].name, "sub");
    EXPECT_TRUE(entries[2].isDirectory);
    EXPECT_TRUE(vorn::os::listDirectory(at("missing")).empty());
}

TEST_F(HostFiles, FreeSpaceIsSixtyFourBitAndInjectable) {
    EXPECT_TRUE(vorn::os::freeSpaceBytes(temp.base).has_value());  // statvfs answers for a real folder
    EXPECT_FALSE(vorn::os::freeSpaceBytes(at("no/such/folder")).has_value());

    const uint64_t fiveGiB = uint64_t{5} << 30;
    fs::path asked;
    vorn::os::setFreeSpaceFunction([&](const fs::path& path) -> std::optional<uint64_t> {
        asked = path;
        return fiveGiB;
    });
    EXPECT_EQ(vorn::os::freeSpaceBytes(temp.base), fiveGiB);
    EXPECT_EQ(asked, temp.base);
    vorn::os::setFreeSpaceFunction(nullptr);
    EXPECT_FALSE(vorn::os::freeSpaceBytes(at("no/such/folder")).has_value());
}

TEST_F(HostFiles, OnlyRegularFilesOpenAndNothingWaits) {
    // A FIFO where a data file is expected would block a plain open until some writer came.
    const fs::path fifo = at("trap.scn");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
    const fs::path folder = at("folder.scn");
    fs::create_directories(folder);
    for (const FileMode mode : {FileMode::Read, FileMode::ReadWrite, FileMode::Create, FileMode::Append}) {
        int error = 0;
        EXPECT_FALSE(File::open(fifo, mode, &error).isOpen()) << static_cast<int>(mode);
        EXPECT_TRUE(error == EINVAL || error == ENXIO) << static_cast<int>(mode) << " " << error;
        EXPECT_FALSE(File::open(folder, mode, &error).isOpen()) << static_cast<int>(mode);
    }
    // A regular file still reads and writes blocking as before.
    File file = File::open(at("plain.bin"), FileMode::Create);
    ASSERT_TRUE(file.isOpen());
    EXPECT_EQ(file.write("abc", 3), 3);
}

} // namespace
