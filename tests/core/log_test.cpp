#include "engine/core/xDebug.h"

#include <mutex>
#include <sstream>
#include <string>
#include <vector>

#include <sys/stat.h>

#include <gtest/gtest.h>

#include "platform/os/clock.h"
#include "platform/os/thread.h"
#include "tests/platform_os/path_test_support.h"

namespace {

namespace fs = std::filesystem;
using vorn::test::TempRoots;

// What the output callback received. The log calls it under its own lock.
std::string captured;
void capture(const char* text) {
    captured += text;
}

class DebugLog : public ::testing::Test {
protected:
    DebugLog() : useClock(clock) {
        xDebugReset();
        captured.clear();
    }
    ~DebugLog() override { xDebugReset(); }
    fs::path logFile() const { return temp.roots.userDir / "debug.out"; }

    TempRoots temp;
    vorn::os::VirtualClock clock{1000};
    vorn::os::ScopedClock useClock;
};

TEST_F(DebugLog, LevelFilter) {
    xDebugInit(capture, nullptr, 0);
    xDebugPrintf(0, "zero;");
    xDebugPrintf(1, "one;");
    EXPECT_EQ(captured, "zero;");
    EXPECT_EQ(xDebugSetLevel(12), 0);
    captured.clear();
    xDebugPrintf(12, "twelve;");
    xDebugPrintf(13, "thirteen;");
    xDebugText(9, "nine;");
    EXPECT_EQ(captured, std::string(12, ' ') + "twelve;" + std::string(9, ' ') + "nine;");
    EXPECT_EQ(xDebugSetLevel(3), 12);
    EXPECT_EQ(xDebugGetLevel(), 3);
}

TEST_F(DebugLog, TimeStampIsTheTimeSinceSetUp) {
    xDebugInit(capture, nullptr, xk_DEBUG_TIMESTAMPS);
    xDebugPrintf(0, "start");
    EXPECT_EQ(captured, "00:00:00.000: start");
    captured.clear();
    clock.advanceMs(3600000 + 2 * 60000 + 3 * 1000 + 4);
    xDebugPrintf(0, "later");
    EXPECT_EQ(captured, "01:02:03.004: later");
    captured.clear();
    clock.advanceMs(59 * 60000 + 56 * 1000 + 996 + 100 * 3600000);  // minutes and seconds roll over
    xDebugPrintf(0, "x");
    EXPECT_EQ(captured, "102:02:00.000: x");
    // Stamps stay on once set.
    xDebugInit(capture, nullptr, 0);
    captured.clear();
    xDebugPrintf(0, "y");
    EXPECT_EQ(captured, "00:00:00.000: y");
}

TEST_F(DebugLog, FileGetsFourSpacesPerLevelAndIsAppended) {
    TempRoots::write(logFile(), "old run\n");
    xDebugInit(capture, nullptr, xk_DEBUG_DELETEFILE | xk_DEBUG_TIMESTAMPS);
    EXPECT_FALSE(fs::exists(logFile()));
    EXPECT_EQ(xDebugSetLevel(12), 0);
    xDebugPrintf(2, "not in the file\n");
    EXPECT_FALSE(fs::exists(logFile()));  // file output is off by default
    EXPECT_EQ(xDebugSetFileLog(1), 0);
    clock.advanceMs(1500);
    xDebugPrintf(2, "two %d\n", 2);
    xDebugPrintf(0, "zero\n");
    EXPECT_EQ(TempRoots::read(logFile()), "00:00:01.500:         two 2\n00:00:01.500: zero\n");
    EXPECT_EQ(captured, "00:00:00.000:   not in the file\n00:00:01.500:   two 2\n00:00:01.500: zero\n");
    EXPECT_EQ(xDebugSetFileLog(0), 1);
    xDebugPrintf(0, "off\n");
    EXPECT_EQ(TempRoots::read(logFile()), "00:00:01.500:         two 2\n00:00:01.500: zero\n");
}

TEST_F(DebugLog, AFullFileMovesAsideAndTheLogStartsAfresh) {
    xDebugInit(nullptr, nullptr, 0);
    xDebugSetFileLog(1);
    EXPECT_EQ(xDebugSetFileLimit(100), 8 * 1024 * 1024);
    const std::string line(39, 'a');
    for (int i = 0; i < 3; ++i) xDebugPrintf(0, "%s\n", line.c_str());
    // The message that reached the limit is the last one of the old part.
    EXPECT_FALSE(fs::exists(logFile()));
    EXPECT_EQ(TempRoots::read(temp.roots.userDir / "debug.out.old").size(), 120u);
    xDebugPrintf(0, "new\n");
    EXPECT_EQ(TempRoots::read(logFile()), "new\n");
    // A second time the old part is replaced: the log never takes more than twice the limit.
    const std::string other(39, 'b');
    for (int i = 0; i < 3; ++i) xDebugPrintf(0, "%s\n", other.c_str());
    EXPECT_EQ(TempRoots::read(temp.roots.userDir / "debug.out.old"), "new\n" + other + "\n" + other + "\n" + other + "\n");
    EXPECT_FALSE(fs::exists(logFile()));
}

TEST_F(DebugLog, AFifoUnderTheLogsNameIsPassedOverWithoutWaiting) {
    fs::create_directories(logFile().parent_path());
    ASSERT_EQ(::mkfifo(logFile().c_str(), 0644), 0);
    xDebugInit(capture, nullptr, 0);
    xDebugSetFileLog(1);
    xDebugPrintf(0, "still running;");   // waited for a reader for ever before
    EXPECT_EQ(captured, "still running;");
    EXPECT_TRUE(fs::is_fifo(logFile()));
}

TEST_F(DebugLog, FileNameCanBeChangedButNotOverrun) {
    xDebugInit(capture, "engine.log", 0);
    xDebugSetFileLog(1);
    xDebugPrintf(0, "a");
    EXPECT_EQ(TempRoots::read(temp.roots.userDir / "engine.log"), "a");
    xDebugInit(capture, "a-name-of-16-chr", 0);  // too long for the field: keeps the old one
    xDebugPrintf(0, "b");
    EXPECT_EQ(TempRoots::read(temp.roots.userDir / "engine.log"), "ab");
    EXPECT_FALSE(fs::exists(temp.roots.userDir / "a-name-of-16-chr"));
}

TEST_F(DebugLog, MessagesAreNeverTakenAsFormats) {
    xDebugInit(capture, nullptr, 0);
    xDebugText(0, "100% %s %n done;");
    xDebugPrintf(0, "%s;", "%s %n %x");
    EXPECT_EQ(captured, "100% %s %n done;%s %n %x;");
}

TEST_F(DebugLog, AtSignMarkerAndLongMessages) {
    xDebugInit(capture, nullptr, 0);
    xDebugPrintf(0, "@marked;");
    xDebugPrintf(0, "@");
    EXPECT_EQ(captured, "marked;@");
    captured.clear();
    const std::string longText(400, 'x');
    xDebugPrintf(0, "%s", longText.c_str());
    EXPECT_EQ(captured, std::string(255, 'x'));  // cut at the buffer, not past it
}

TEST_F(DebugLog, NullCallbackDropsOutputButKeepsTheFile) {
    xDebugInit(nullptr, nullptr, 0);
    xDebugSetFileLog(1);
    xDebugPrintf(0, "only in the file");
    EXPECT_EQ(captured, "");
    EXPECT_EQ(TempRoots::read(logFile()), "only in the file");
}

TEST_F(DebugLog, MessagesFromSeveralThreadsDoNotInterleave) {
    xDebugInit(capture, nullptr, xk_DEBUG_TIMESTAMPS);
    xDebugSetLevel(12);
    xDebugSetFileLog(1);
    {
        std::vector<std::unique_ptr<vorn::os::Thread>> threads;
        for (int t = 0; t < 4; ++t) {
            threads.push_back(std::make_unique<vorn::os::Thread>([t] {
                for (int i = 0; i < 100; ++i) xDebugPrintf(3, "thread %d message %d\n", t, i);
            }));
        }
    }
    for (const std::string& text : {captured, TempRoots::read(logFile())}) {
        std::istringstream lines(text);
        std::string line;
        int count = 0;
        while (std::getline(lines, line)) {
            ++count;
            int thread = -1, message = -1;
            char stamp[32];
            ASSERT_EQ(std::sscanf(line.c_str(), "%31s thread %d message %d", stamp, &thread, &message), 3) << line;
            EXPECT_TRUE(thread >= 0 && thread < 4 && message >= 0 && message < 100) << line;
        }
        EXPECT_EQ(count, 400);
    }
}

} // namespace
