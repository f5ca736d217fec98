// The army-data compiler's one reader of source files: whole files up to a limit, and a clear
// error naming the file for one that is too large, missing or no regular file.
#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "tools/armydata/lib/boundedRead.h"

namespace {

namespace fs = std::filesystem;
using tavik::armydata::Diagnostics;
using tavik::armydata::readBounded;

TEST(BoundedRead, ReadsWholeFilesUpToTheLimitAndNamesWhatItRefuses) {
    const fs::path dir = fs::temp_directory_path() / ("tavik_bounded_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()));
    fs::remove_all(dir);
    fs::create_directories(dir / "folder");
    const std::string text("line one\r\n\0 and a zero byte\n", 28);
    std::ofstream(dir / "ten.txt", std::ios::binary) << "0123456789";
    std::ofstream(dir / "text.txt", std::ios::binary) << text;
    std::ofstream(dir / "empty.txt", std::ios::binary);
    ASSERT_EQ(::mkfifo((dir / "pipe.txt").c_str(), 0600), 0) << "a FIFO would block a plain read for ever";

    struct Case {
        const char* file;
        std::uintmax_t limit;
        bool read;
        std::string contents;  // what is read, or what the error says after the file's name
    };
    const Case cases[] = {
        {"ten.txt", 10, true, "0123456789"},
        {"ten.txt", 9, false, ": 10 bytes; at most 9 are read"},
        {"text.txt", 100, true, text},
        {"empty.txt", 0, true, ""},
        {"missing.txt", 100, false, ": cannot be read"},
        {"folder", 100, false, ": cannot be read"},
        {"pipe.txt", 100, false, ": cannot be read"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.file) + " with a limit of " + std::to_string(c.limit));
        Diagnostics d;
        std::string out = "left from before";
        const fs::path path = dir / c.file;
        EXPECT_EQ(readBounded(path, c.limit, out, d), c.read);
        if (c.read) {
            EXPECT_EQ(out, c.contents);
            EXPECT_TRUE(d.errors.empty());
        } else {
            ASSERT_EQ(d.errors.size(), 1u);
            EXPECT_EQ(d.errors[0], path.string() + c.contents);
        }
    }
    fs::remove_all(dir);
}

} // namespace
