#include "platform/os/atomicFile.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <functional>
#include <string>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/os/files.h"
#include "tests/platform_os/path_test_support.h"

namespace {

namespace fs = std::filesystem;
using vorn::test::TempRoots;

// Runs `body` in a child process and answers what it returned (or -1 when it died another
// way). Used where a case must change the process itself: its uid, its file-size limit, or
// an exit between write and rename that stands for a crash.
int inChild(const std::function<int()>& body) {
    const pid_t pid = ::fork();
    if (pid == 0) ::_exit(body() & 0xFF);
    int status = 0;
    if (pid < 0 || ::waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

class ReplaceFile : public ::testing::Test {
protected:
    void SetUp() override {
        folder = temp.base / "save";
        target = folder / "game01.sav";
        TempRoots::write(target, oldBytes);
    }
    void TearDown() override {
        vorn::os::setFreeSpaceFunction(nullptr);
        vorn::os::setBeforeReplaceRenameHook(nullptr);
        ::chmod(folder.c_str(), 0755);
    }
    // Every name in the folder, to see what a replace left behind.
    std::vector<std::string> names() const {
        std::vector<std::string> out;
        for (const auto& e : vorn::os::listDirectory(folder)) out.push_back(e.name);
        return out;
    }

    TempRoots temp;
    fs::path folder;
    fs::path target;
    const std::string oldBytes = std::string("the old game\0\1\2", 15);
    const std::string newBytes = std::string(5000, 'N');
};

TEST_F(ReplaceFile, PutsTheWholeNewFileInPlaceAndNothingElse) {
    EXPECT_EQ(vorn::os::replaceFile(target, newBytes.data(), newBytes.size()), 0);
    EXPECT_EQ(TempRoots::read(target), newBytes);
    EXPECT_EQ(names(), std::vector<std::string>{"game01.sav"});
    // A new file, and an empty one, are written as well.
    EXPECT_EQ(vorn::os::replaceFile(folder / "new.sav", "", 0), 0);
    EXPECT_TRUE(fs::exists(folder / "new.sav"));
    EXPECT_EQ(fs::file_size(folder / "new.sav"), 0u);
}

TEST_F(ReplaceFile, FailuresKeepTheOldFileByteForByte) {
    struct Case {
        const char* what;
        std::function<int()> attempt;  // the replace's answer
        int expected;
    };
    const Case cases[] = {
        {"free space below the file's real size",
         [&] {
             // More than the old file and more than a small threshold, less than the new file.
             vorn::os::setFreeSpaceFunction([&](const fs::path&) { return std::optional<uint64_t>(newBytes.size() - 1); });
             const int result = vorn::os::replaceFile(target, newBytes.data(), newBytes.size());
             vorn::os::setFreeSpaceFunction(nullptr);
             return result;
         },
         ENOSPC},
        {"the disc fills up during the write",
         [&] {
             return inChild([&] {
                 // The file-size limit makes the kernel refuse the write part-way, as a full disc does.
                 std::signal(SIGXFSZ, SIG_IGN);
                 const rlimit limit{1000, 1000};
                 if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) return 0;
                 return vorn::os::replaceFile(target, newBytes.data(), newBytes.size());
             });
         },
         EFBIG},
        {"a read-only folder",
         [&] {
             ::chmod(temp.base.c_str(), 0755);
             ::chmod(folder.c_str(), 0555);
             return inChild([&] {
                 // Root writes anywhere: the case runs as an unprivileged user then.
                 if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) return 0;
                 return vorn::os::replaceFile(target, newBytes.data(), newBytes.size());
             });
         },
         EACCES},
        {"the name is a folder",
         [&] { return vorn::os::replaceFile(folder, newBytes.data(), newBytes.size()); },
         EISDIR},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.attempt(), c.expected) << c.what;
        ::chmod(folder.c_str(), 0755);
        EXPECT_EQ(TempRoots::read(target), oldBytes) << c.what;
        EXPECT_EQ(names(), std::vector<std::string>{"game01.sav"}) << c.what << ": the temporary is removed";
    }
}

// A name that is no plain file is replaced as an entry: the new file takes the place of a
// link (whatever it points to) or a pipe, nothing is written through the link or into the
// pipe, and what the link pointed to stays as it was. Only a folder itself is refused.
TEST_F(ReplaceFile, ALinkOrPipeAtTheNameIsReplacedNeverWrittenThrough) {
    const fs::path elsewhere = temp.base / "elsewhere.sav";
    const fs::path aFolder = temp.base / "a folder";
    fs::create_directory(aFolder);
    TempRoots::write(aFolder / "inside.txt", "kept");
    struct Case {
        const char* what;
        std::function<void(const fs::path&)> make;
    };
    const Case cases[] = {
        {"a link to a file", [&](const fs::path& at) { fs::create_symlink(elsewhere, at); }},
        {"a link to a folder", [&](const fs::path& at) { fs::create_symlink(aFolder, at); }},
        {"a link to nothing", [&](const fs::path& at) { fs::create_symlink(temp.base / "gone.sav", at); }},
        {"a pipe", [&](const fs::path& at) { ASSERT_EQ(::mkfifo(at.c_str(), 0644), 0); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempRoots::write(elsewhere, oldBytes);
        const fs::path at = folder / "game02.sav";
        c.make(at);
        ASSERT_EQ(vorn::os::replaceFile(at, newBytes.data(), newBytes.size()), 0);
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(at)));
        EXPECT_EQ(TempRoots::read(at), newBytes);
        EXPECT_EQ(TempRoots::read(elsewhere), oldBytes);
        EXPECT_EQ(TempRoots::read(aFolder / "inside.txt"), "kept");
        EXPECT_FALSE(fs::exists(temp.base / "gone.sav"));
        EXPECT_EQ(names(), (std::vector<std::string>{"game01.sav", "game02.sav"})) << "no temporary is left";
        fs::remove(at);
    }
}

TEST_F(ReplaceFile, ACrashBetweenWriteAndRenameLeavesTheOldFile) {
    const int exitCode = inChild([&] {
        vorn::os::setBeforeReplaceRenameHook([](const fs::path& temporary) {
            // The new bytes are complete on the disc at this point; the process dies here.
            ::_exit(fs::file_size(temporary) == 5000 ? 42 : 1);
        });
        vorn::os::replaceFile(target, newBytes.data(), newBytes.size());
        return 0;
    });
    ASSERT_EQ(exitCode, 42);
    EXPECT_EQ(TempRoots::read(target), oldBytes);
    // What the crash left is a hidden file that no listing by extension picks up, and the
    // next save goes through.
    const auto left = names();
    ASSERT_EQ(left.size(), 2u);
    EXPECT_EQ(left[0].rfind(".game01.sav.", 0), 0u) << left[0];
    EXPECT_FALSE(vorn::os::wildcardMatch("*.sav", left[0]));
    EXPECT_EQ(vorn::os::replaceFile(target, newBytes.data(), newBytes.size()), 0);
    EXPECT_EQ(TempRoots::read(target), newBytes);
    // At the next start the left-over goes, and only it.
    EXPECT_EQ(vorn::os::removeStaleTemporaries(folder), 1);
    EXPECT_EQ(names(), std::vector<std::string>{"game01.sav"});
}

// The clean-up at start removes temporaries of processes that are gone (and of this one, which
// has written nothing yet), keeps those of a running process (another copy of the program
// sharing the folder) unless they are a day old, and touches no other name, folder or link.
TEST_F(ReplaceFile, StaleTemporariesGoAndEverythingElseStays) {
    // A process that has ended: its number is free.
    const pid_t gone = ::fork();
    if (gone == 0) ::_exit(0);
    ASSERT_GT(gone, 0);
    ::waitpid(gone, nullptr, 0);
    // A process that runs while the clean-up does.
    const pid_t running = ::fork();
    if (running == 0) {
        ::pause();
        ::_exit(0);
    }
    ASSERT_GT(running, 0);
    const auto temporary = [](const std::string& file, pid_t pid) {
        return "." + file + "." + std::to_string(pid) + "-3-0.tmp";
    };
    struct Case {
        std::string name;
        bool removed;
    };
    const Case cases[] = {
        {temporary("game01.sav", gone), true},
        {temporary("tolva.sav", ::getpid()), true},
        {temporary("options.dat", running), false},
        {temporary("game02.sav", running), true},  // made a day and more ago, below
        {".game03.sav.tmp", false},
        {"game04.sav." + std::to_string(gone) + "-0-0.tmp", false},   // not hidden
        {".game05.sav." + std::to_string(gone) + "-x-0.tmp", false},  // not a number
        {"." + std::to_string(gone) + "-0-0.tmp", false},             // no file name
        {temporary("game06.sav", gone) + ".keep", false},
    };
    for (const Case& c : cases) TempRoots::write(folder / c.name, "left");
    const auto old = fs::file_time_type::clock::now() - std::chrono::hours(25);
    fs::last_write_time(folder / temporary("game02.sav", running), old);
    // A folder and a link named as temporaries are never removed, nor what the link names.
    fs::create_directory(folder / temporary("game07.sav", gone));
    fs::create_symlink(target, folder / temporary("game08.sav", gone));

    const int removed = vorn::os::removeStaleTemporaries(folder);
    ::kill(running, SIGKILL);
    ::waitpid(running, nullptr, 0);

    int expected = 0;
    for (const Case& c : cases) {
        EXPECT_EQ(fs::exists(folder / c.name), !c.removed) << c.name;
        expected += c.removed ? 1 : 0;
    }
    EXPECT_EQ(removed, expected);
    EXPECT_TRUE(fs::is_directory(folder / temporary("game07.sav", gone)));
    EXPECT_TRUE(fs::is_symlink(folder / temporary("game08.sav", gone)));
    EXPECT_EQ(TempRoots::read(target), oldBytes);
    // A folder that is missing or is a file removes nothing.
    EXPECT_EQ(vorn::os::removeStaleTemporaries(temp.base / "nowhere"), 0);
    EXPECT_EQ(vorn::os::removeStaleTemporaries(target), 0);
}

} // namespace
