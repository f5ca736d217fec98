/*
 * Exercises the engine's shell object, xcVorn, against a null platform driven by a virtual clock:
 * opening it step by step, quitting, titles and path prefixes, and pumping messages. The open is
 * watched by putting small functions in place of its step loaders; they append their number to a
 * shared list, which is then compared with the answer. The fixture attaches the platform before
 * each of its tests, which then mostly reach the object through the global xVorn. Step loaders,
 * the forced failure and the shell hooks are set outside that object, so they are put back after
 * each fixture test. The last two tests build their own objects because they need control over
 * construction or the clock.
 */
#include "engine/core/xDebug.h"
#include "engine/xEngineObjects.h"
#include "engine/window/xShell.h"
#include "engine/window/xShellHooks.h"
#include "engine/window/xcVorn.h"
#include "platform/null/nullPlatform.h"
#include "tests/engine/open_step_stand_ins.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using vorn::platform::MessageKind;
using vorn::platform::NullPlatform;
using vorn::platform::WindowMessage;

namespace {

std::vector<int> gStepsRun;
std::string gLog;

int32_t recordStep4(xcVorn&, const char*) { gStepsRun.push_back(4); return 0; }
int32_t recordStep7(xcVorn&, const char*) { gStepsRun.push_back(7); return 0; }
// Returns 27 rather than 8 so that a test can tell the loader's own result from the step number
// the open answers with.
int32_t failStep8(xcVorn&, const char*) { gStepsRun.push_back(8); return 27; }
int32_t recordStep9(xcVorn&, const char*) { gStepsRun.push_back(9); return 0; }
int32_t failStep6(xcVorn&, const char*) { gStepsRun.push_back(6); return 1; }

class VornObject : public ::testing::Test {
protected:
    void SetUp() override {
        gStepsRun.clear();
        // The fixture's members are built before SetUp runs, so the engine objects already exist
        // here, and the tests rely on xVorn still pointing at them after this reset.
        xResetShellGlobals();
        xSetShellHooks(nullptr);
        ASSERT_TRUE(platform.presenter().open(640, 480));
        objects.vorn().xAttachPlatform(&platform);
    }
    void TearDown() override {
        // Loaders are set through static calls and would otherwise carry over into the next test,
        // which may count on a step having none.
        for (int step = 1; step <= xcVorn::kOpenSteps; ++step) xcVorn::xSetOpenStep(step, nullptr);
        xcVorn::xForceOpenFailure(0);
        // A test may install hooks that are a local of its own body, so the pointer must not
        // outlive it.
        xSetShellHooks(nullptr);
    }
    bool nextIsQuit() {
        WindowMessage m;
        // The kind is read only if a message came; an empty queue and a message of another kind
        // both give false.
        return platform.events().nextMessage(m, 0) && m.kind == MessageKind::Quit;
    }

    // Declaration order matters: the platform is built on the clock, and on destruction the
    // objects go first, while the platform attached to them still exists.
    vorn::os::VirtualClock clock;
    NullPlatform platform{clock};
    xcEngineObjects objects;
};

TEST_F(VornObject, OpensWhenEveryStepHasItsLoaderAndBlacksOutTheProgramsPalette) {
    // The resource file, fonts, bitmaps, media and image cuts are not built here.
    OpenStepStandIns standIns{7, 8, 9, 10, 11};
    // Starting from all white makes the blackened range visible: entries 10 and 245 turn black,
    // while their neighbours 9 and 246 stay white.
    vorn::platform::PaletteColour white[256];
    for (auto& c : white) c = {255, 255, 255};
    platform.presenter().setPalette(0, 256, white);
    EXPECT_EQ(xVorn, &objects.vorn());
    EXPECT_EQ(xVorn->xOpenDefault(), 0);
    EXPECT_STREQ(xVorn->xGetTitle(), "VORN4 Application");
    EXPECT_EQ(platform.presenter().paletteEntry(9).red, 255);
    EXPECT_EQ(platform.presenter().paletteEntry(10).red, 0);
    EXPECT_EQ(platform.presenter().paletteEntry(245).blue, 0);
    EXPECT_EQ(platform.presenter().paletteEntry(246).green, 255);
    EXPECT_EQ(xShellHooks().engineTimerId(), 1); // step 6 opened the timer
}

// Every part of the engine has its open step: one whose part was not built stops the start
// with the step's number and says so in the log, rather than letting the engine run without it.
TEST_F(VornObject, AStepWithoutItsLoaderFailsWithItsNumber) {
    struct Case {
        int32_t step;
        const char* paletteFile;
        int16_t answer;
    };
    // Step 5 appears twice because its loader is needed only when a palette file is named: with
    // GAME.PAL the open answers 5, without a file it succeeds with 0.
    const Case cases[] = {
        {4, nullptr, 4},  {5, "GAME.PAL", 5}, {5, nullptr, 0}, {7, nullptr, 7},
        {8, nullptr, 8},  {9, nullptr, 9},    {10, nullptr, 10}, {11, nullptr, 11},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.step);
        // Emptied for each row, so a message logged for an earlier step cannot satisfy the search
        // below.
        gLog.clear();
        xDebugInit([](const char* text) { gLog += text; }, nullptr, 0);
        OpenStepStandIns standIns{4, 7, 8, 9, 10, 11};
        xcVorn::xSetOpenStep(c.step, nullptr);
        EXPECT_EQ(xVorn->xOpen(nullptr, "T", nullptr, c.paletteFile, nullptr), c.answer);
        const std::string log = gLog;
        xDebugReset();
        if (c.answer == 0) continue;
        const std::string said = c.paletteFile != nullptr ? "step 5 has no palette loader for GAME.PAL"
                                                           : "step " + std::to_string(c.step) + " has no loader";
        EXPECT_NE(log.find(said), std::string::npos) << log;
    }
}

TEST_F(VornObject, AFailingStepAnswersItsNumberAndLaterStepsDoNotRun) {
    xcVorn::xSetOpenStep(4, &recordStep4);
    xcVorn::xSetOpenStep(7, &recordStep7);
    xcVorn::xSetOpenStep(8, &failStep8);
    xcVorn::xSetOpenStep(9, &recordStep9);
    EXPECT_EQ(xVorn->xOpenDefault(), 8);
    // Step 8 returned 27 but the open answered 8, and the missing 9 shows that nothing ran after
    // the failure.
    EXPECT_EQ(gStepsRun, (std::vector<int>{4, 7, 8}));
}

TEST_F(VornObject, TimerFailureGivesSixEvenThoughTheCursorExists) {
    xcVorn::xSetOpenStep(4, &recordStep4);
    xcVorn::xSetOpenStep(6, &failStep6);
    EXPECT_EQ(xVorn->xOpenDefault(), 6);
    EXPECT_EQ(gStepsRun, (std::vector<int>{4, 6}));
}

TEST_F(VornObject, ForcedFailureAndMissingWindowStopTheOpen) {
    xcVorn::xForceOpenFailure(7);
    xcVorn::xSetOpenStep(9, &recordStep9);
    EXPECT_EQ(xVorn->xOpenDefault(), 7);
    EXPECT_TRUE(gStepsRun.empty());

    // Cleared first, so that the 2 below can come only from the detached platform and not from the
    // forced 7.
    xcVorn::xForceOpenFailure(0);
    xVorn->xAttachPlatform(nullptr);
    EXPECT_EQ(xVorn->xOpenDefault(), 2);
}

TEST_F(VornObject, QuitWithoutCallbackPostsQuitAndAnswersYes) {
    EXPECT_TRUE(xVorn->xQuit(1));
    EXPECT_TRUE(nextIsQuit());
    EXPECT_TRUE(xVorn->xQuit(0));
    EXPECT_TRUE(nextIsQuit());
}

TEST_F(VornObject, QuitAsksTheCallbackOnlyWhenConfirming) {
    static int asked = 0;
    // The static is initialised once per process, so it is set back by hand in case the test is
    // repeated in one run.
    asked = 0;
    // The answer is not checked; the test needs only that the callback is kept, which the count
    // below proves.
    xVorn->xOpen([]() { ++asked; return false; }, "t", nullptr, nullptr, nullptr);
    EXPECT_FALSE(xVorn->xQuit(1));
    EXPECT_EQ(asked, 1);
    EXPECT_FALSE(nextIsQuit());
    EXPECT_TRUE(xVorn->xQuit(0));
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(nextIsQuit());
}

TEST_F(VornObject, PathPrefixTitleAndIcon) {
    EXPECT_EQ(xVorn->xGetPathPrefix(2, "X.AVI"), "");
    xVorn->xSetPathPrefix([](int32_t id, const char*) { return std::string(id == 2 ? "D:\\" : ""); });
    EXPECT_EQ(xVorn->xGetPathPrefix(2, "X.AVI"), "D:\\");
    EXPECT_EQ(xVorn->xGetPathPrefix(1, "X.AVI"), "");

    const std::string longTitle(50, 'T');
    xVorn->xSetTitle(longTitle.c_str());
    EXPECT_EQ(std::string(xVorn->xGetTitle()), std::string(35, 'T'));
    EXPECT_EQ(platform.nullPresenter().title(), std::string(35, 'T'));
    xVorn->xSetIcon(vorn::platform::IconImage{1, 1, {0xFFFFFFFFu}}, true);
    EXPECT_EQ(platform.nullPresenter().iconCount(), 1);
}

TEST_F(VornObject, PumpHandsMessagesOnAndKeepsAQuitInForce) {
    std::vector<MessageKind> handled;
    xVorn->xSetMessageHandler([&](const WindowMessage& m) { handled.push_back(m.kind); });
    platform.nullEvents().push(WindowMessage::keyMessage(MessageKind::KeyDown, 65));
    platform.events().postQuit(0);

    EXPECT_EQ(xVorn->xPumpOnce(0), 0x0100);
    // The quit answers 0, just as an empty queue does, so xQuitSeen is what tells them apart. It
    // is not handed to the handler, which leaves one entry, the key.
    EXPECT_EQ(xVorn->xPumpOnce(0), 0);
    EXPECT_TRUE(xVorn->xQuitSeen());
    ASSERT_EQ(handled.size(), 1u);
    // The quit taken inside the wait is still there for the main loop.
    EXPECT_TRUE(nextIsQuit());
}

TEST_F(VornObject, PumpWithoutMessagesRunsIdleWorkAndOneEvent) {
    struct Hooks : xcShellHooks {
        int media = 0, polls = 0, dispatched = 0;
        void mediaTick() override { ++media; }
        void netPoll() override { ++polls; }
        int16_t dispatchEvent() override { ++dispatched; return 5; }
    } hooks;
    xSetShellHooks(&hooks);
    // With 0 the idle work runs but no event is dispatched; with 1 the pump also dispatches one
    // and answers its result, 5. Two pumps therefore give two media ticks, two polls and one
    // dispatch.
    EXPECT_EQ(xVorn->xPumpOnce(0), 0);
    EXPECT_EQ(hooks.dispatched, 0);
    EXPECT_EQ(xVorn->xPumpOnce(1), 5);
    EXPECT_EQ(hooks.media, 2);
    EXPECT_EQ(hooks.polls, 2);
    EXPECT_EQ(hooks.dispatched, 1);
}

// The fixture would not do here, as its objects are built before the test body could set the
// screen width.
TEST(VornObjects, BuiltInOrderAndGoneAfterwards) {
    xResetShellGlobals();
    xScreenWidth = 800;
    {
        xcEngineObjects objects;
        // xcVorn copies the screen size at construction.
        EXPECT_EQ(objects.vorn().xGetWidth(), 800);
        EXPECT_STREQ(objects.vorn().xGetVersion(), "VORN 4.1");
        EXPECT_EQ(xVorn, &objects.vorn());
    }
    EXPECT_EQ(xVorn, nullptr);
    xResetShellGlobals();
}

} // namespace

namespace {

TEST(VornPumpWait, SleepsUntilAMessageOrTheLimit) {
    xResetShellGlobals();
    xSetShellHooks(nullptr);
    vorn::os::VirtualClock clock(0);
    vorn::platform::NullPlatform platform(clock);
    ASSERT_TRUE(platform.presenter().open(64, 64));
    xcEngineObjects objects;
    objects.vorn().xAttachPlatform(&platform);
    int handled = 0;
    objects.vorn().xSetMessageHandler([&](const WindowMessage&) { ++handled; });

    EXPECT_EQ(objects.vorn().xPumpWait(0, 50), 0);
    EXPECT_EQ(clock.nowMs64(), 50u);
    // The 70 is a time on the clock, not a delay. The wait starts at 50 and could last until 100,
    // but ends after 20 ms when the message falls due.
    platform.nullEvents().pushAt(70, WindowMessage::keyMessage(MessageKind::Char, 13));
    EXPECT_EQ(objects.vorn().xPumpWait(0, 50), 0x0102);
    EXPECT_EQ(clock.nowMs64(), 70u);
    EXPECT_EQ(handled, 1);
    EXPECT_EQ(objects.vorn().xPumpOnce(0), 0); // never waits
    EXPECT_EQ(clock.nowMs64(), 70u);
}

} // namespace
