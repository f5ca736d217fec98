// The program's start-up, run headless through the real shell and the game's hooks over a
// temporary copy of the data set: the loading screen's pictures and bitmaps, the
// reduced-graphics fallback, "Memory Problem", and the failures that end the start.
#include "tests/screens/gameDataFixture.h"

#include "engine/input/xcAnimCursor.h"
#include "engine/display/xcBmapList.h"
#include "engine/controls/xcControl.h"
#include "engine/controls/xcCut.h"
#include "engine/controls/xcLabel.h"
#include "engine/controls/xcScreen.h"
#include "game/screens/common/cursors.h"
#include "game/screens/common/messageBox.h"
#include "game/screens/start/vornHooks.h"
#include "shell/initErrors.h"

namespace screentest {
namespace {

using namespace tavik::ids;
using namespace tavik::screens;

constexpr uint64_t kLongEnough = 60000; // the whole loading sequence takes 22.5 s

// Words are numbered from 0 and read in the machine's own byte order. A file too short to hold the
// word gives -1, which a stored -1 would also give, so compare only with other values.
int16_t optionsWord(const fs::path& file, int word) {
    const std::string bytes = vorn::test::TempRoots::read(file);
    // Word 0 needs 2 bytes and word 10 needs 2 * 10 + 2 = 22, the full length of the eleven-word
    // options file written further down.
    if (bytes.size() < static_cast<size_t>(2 * word + 2)) return -1;
    int16_t value = 0;
    std::memcpy(&value, bytes.data() + 2 * word, 2);
    return value;
}

std::string labelText(int32_t id) {
    auto* label = dynamic_cast<xcTextLabel*>(xScreenStack->xFindElement(id));
    return label != nullptr ? label->xText() : "<none>";
}

class Boot : public GameDataTest {};

TEST_F(Boot, LoadingShowsFifteenPicturesThenOpensTheStartScreen) {
    makeData();
    EXPECT_EQ(runFor(kLongEnough), 0);
    const std::string text = log();
    EXPECT_EQ(countLines(text, "loading screen: progress picture"), 15) << text;
    EXPECT_EQ(loadingStep, 15);
    EXPECT_EQ(loadedMapDetail(), 1);
    EXPECT_NE(text.find("openStartScreen"), std::string::npos);
    // If "progress picture 14" were absent, find would give npos, the largest size_t, and this
    // would fail. An absent "openStartScreen" would let it pass, which is why its presence is
    // checked separately above.
    EXPECT_LT(text.find("progress picture 14"), text.find("openStartScreen"));
    EXPECT_EQ(countLines(text, "did not load"), 0) << text;
    // Everything the sequence asked for is in memory: the detailed tile sheets too.
    for (int32_t id : {9, 10, 15, 17, 18, 28, 51})
        EXPECT_TRUE(xFindBmap(id) != nullptr && xFindBmap(id)->xIsLoaded()) << id;
    EXPECT_TRUE(platform.nullMessageBoxes().shown().empty());
    EXPECT_NE(xScreenStack->xCurrentScreenId(), streamOfScreen(screenLoading));
    EXPECT_EQ(optionsRecord().reducedGraphics, 0);
}

// One sheet out of the detailed set is enough to give up the whole set. The switch comes while
// loading is already under way, so all fifteen pictures still show, not the twelve of a start that
// finds the option already set.
TEST_F(Boot, AMissingTileSheetSwitchesToReducedGraphicsAndSavesIt) {
    makeData({23});
    EXPECT_EQ(runFor(kLongEnough), 0);
    const std::string text = log();
    EXPECT_EQ(countLines(text, "loading screen: progress picture"), 15) << text;
    EXPECT_EQ(loadedMapDetail(), 0);
    EXPECT_EQ(optionsRecord().reducedGraphics, 1);
    // The lock tells a forced fallback from a stored choice: the next test starts with the option
    // already at 1 and expects it unlocked.
    EXPECT_TRUE(optionsInUse().reducedGraphicsLocked);
    EXPECT_EQ(optionsWord(roots.roots.configDir / "options.dat", 0), 1);
    EXPECT_NE(text.find("openStartScreen"), std::string::npos);
    // The fallback let go of the detailed sheets.
    EXPECT_FALSE(xFindBmap(18)->xIsLoaded());
    // Bitmap 10 is not one of the detailed sheets, so the fallback must leave it in memory.
    EXPECT_TRUE(xFindBmap(10)->xIsLoaded());
}

TEST_F(Boot, ReducedGraphicsShowsTwelvePicturesAndNeverLoadsTheTileSheets) {
    // Eleven words of 2 bytes each make the 22 bytes of the file. It has to be on disk before the
    // run starts, since the options are read during start-up.
    std::string saved(22, '\0');
    // The leading 1 is the reduced-graphics flag, the same word 0 that the fallback test reads
    // back from the file.
    const int16_t words[11] = {1, 0, 0, 0, 1, 0, 0, 7, 7, 1, 1};
    std::memcpy(saved.data(), words, sizeof words);
    vorn::test::TempRoots::write(roots.roots.configDir / "options.dat", saved);
    makeData();
    EXPECT_EQ(runFor(kLongEnough), 0);
    EXPECT_EQ(countLines(log(), "loading screen: progress picture"), 12);
    EXPECT_EQ(loadedMapDetail(), 0);
    // The list has an entry for each of these eleven ids although none is loaded: being listed and
    // being in memory are separate states.
    for (int32_t id = 18; id <= 28; ++id) EXPECT_FALSE(xFindBmap(id)->xIsLoaded()) << id;
    EXPECT_FALSE(optionsInUse().reducedGraphicsLocked);
}

TEST_F(Boot, TheProgramWritesItsDebugLogAfreshIntoTheUserFolder) {
    const fs::path file = roots.roots.userDir / "debug.out";
    vorn::test::TempRoots::write(file, "a line of the run before\n");
    makeData();
    // The program's own init hook is needed here because the test is about the file it writes, so
    // the text is read from disk and not from log(). It must be set before boot().
    hooks.init = &VornInit;
    boot();
    const std::string text = vorn::test::TempRoots::read(file);
    EXPECT_EQ(text.find("a line of the run before"), std::string::npos) << text;
    // rfind with start position 0 can match only at the very beginning, so this demands that the
    // file opens with that line.
    EXPECT_EQ(text.rfind("Last Drevokar...", 0), 0u) << text;
    EXPECT_NE(text.find("VornInit:end"), std::string::npos) << text;
    EXPECT_NE(text.find("VornMain: nearly finished"), std::string::npos) << text;
}

TEST_F(Boot, AClickEndsTheWaitsButEveryPictureIsStillShown) {
    makeData();
    // A click 2 s in (during the second wait); the whole sequence is then over long before
    // the 22.5 s of a run without input.
    platform.nullEvents().pushAt(clock.nowMs64() + 2000, vorn::platform::WindowMessage::mouse(
                                                              vorn::platform::MessageKind::LeftButtonDown, 5, 5, 1));
    // Six seconds is far less than an undisturbed sequence needs, so fifteen pictures can be
    // reached only if the waits after the click fall away.
    EXPECT_EQ(runFor(6000), 0);
    EXPECT_EQ(countLines(log(), "loading screen: progress picture"), 15);
    EXPECT_EQ(loadingSkipWaits, 1);
    EXPECT_LT(clock.nowMs64(), 1000u + 15000u);
    EXPECT_NE(log().find("openStartScreen"), std::string::npos);
}

TEST_F(Boot, AMissingBitmapTenGivesMemoryProblemAndItsAnswerQuits) {
    makeData({10});
    // Closing the window instead of answering still ends as a failed start.
    EXPECT_EQ(runFor(kLongEnough), kLoadingFailureExitCode);
    EXPECT_EQ(log().find("openStartScreen"), std::string::npos);
    // The labels and the button below are looked up on the open pop-up, so nothing after this
    // makes sense unless the message box is on top.
    ASSERT_EQ(xScreenStack->xCurrentScreenId(), streamOfPopup(popupMessageBox));
    EXPECT_EQ(labelText(1), "Memory Problem");
    EXPECT_EQ(labelText(2), "Please check the read.me file");
    EXPECT_EQ(labelText(3), "about memory problems. The game");
    EXPECT_EQ(labelText(4), "will now exit.");
    auto* negative = dynamic_cast<xcControl*>(xScreenStack->xFindElement(kMsgBoxNegative));
    ASSERT_NE(negative, nullptr);
    // The message box has a negative button as an element even when it offers one answer; here it
    // must exist but stay hidden.
    EXPECT_FALSE(negative->xIsShown());
    // Called for its effect, with the answer dropped: a quit left over from the run above must not
    // be taken for the one that the button posts.
    quitPosted();
    xScreenStack->xDispatchEvent(xcEvent::make(xk_EVENT_CLICK, kMsgBoxPositive, 0, 0, 0, 0, 0));
    // The answer leaves the stack empty: the loading screen goes along with the message box.
    EXPECT_EQ(xScreenStack->xDepth(), 0);
    int32_t code = 0;
    EXPECT_TRUE(quitPosted(&code));
    EXPECT_EQ(code, kLoadingFailureExitCode);
}

TEST_F(Boot, AMissingResourceFileShowsTheTextOfStepSeven) {
    makeData({}, false);
    boot();
    const auto lines = tavik::shell::readInitErrorLines(13);
    ASSERT_GE(lines.size(), 9u);
    const auto& shown = platform.nullMessageBoxes().shown();
    ASSERT_EQ(shown.size(), 1u);
    // The expected text is composed by the shell's own function from the same lines, so this
    // checks that step 7 is the one reported, not how the message is worded.
    EXPECT_EQ(shown[0].text, tavik::shell::composeStartupFailure(lines, 7).text);
    int32_t code = 0;
    EXPECT_TRUE(quitPosted(&code));
    EXPECT_EQ(code, tavik::shell::kStartupFailureExitCode);
}

TEST_F(Boot, AMissingPointerSheetEndsTheStartWithAClearMessage) {
    makeData({bitmapPointerSheet});
    boot();
    const auto& shown = platform.nullMessageBoxes().shown();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].caption, kPointerFailureCaption);
    EXPECT_EQ(shown[0].text, kPointerFailureText);
    int32_t code = 0;
    EXPECT_TRUE(quitPosted(&code));
    EXPECT_EQ(code, kPointerFailureExitCode);
    // Id 0 means that no screen was opened: the failure comes before the loading screen.
    EXPECT_EQ(xScreenStack->xCurrentScreenId(), 0);
    EXPECT_NE(log().find("VornMain: initCursors failed"), std::string::npos);
}

TEST_F(Boot, AResourceFileWithoutTheLoadingScreenEndsTheStartWithAClearMessage) {
    // Unlike the test of the missing resource file, the file is made here and lacks just this one
    // screen. The exit code is the same, but the message is a different one.
    makeData({}, true, {"loading.json"});
    boot();
    const auto& shown = platform.nullMessageBoxes().shown();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text, kFirstScreenFailureText);
    int32_t code = 0;
    EXPECT_TRUE(quitPosted(&code));
    EXPECT_EQ(code, tavik::shell::kStartupFailureExitCode);
}

TEST_F(Boot, SeventeenPointerTypesWithTheArrowCurrent) {
    makeData();
    boot();
    ASSERT_NE(xAnimCursor, nullptr);
    EXPECT_EQ(xAnimCursor->xGetType(), kPointerArrow);
    for (int32_t type = 1; type <= kPointerTypeCount; ++type) {
        setCursorType(type);
        EXPECT_EQ(xAnimCursor->xGetType(), type);
    }
    EXPECT_EQ(setCursorType(18), 17); // no eighteenth: ignored
    EXPECT_EQ(xAnimCursor->xGetType(), 17);
    // Type 17 is drawn from the cell of type 7, with its hot spot.
    const PointerCell& seven = kPointerCells[6];
    // The table counts from 0 while types count from 1, so type 17 stands at index 16 and type 7
    // at index 6. The check of the type field guards that offset.
    const PointerCell& seventeen = kPointerCells[16];
    EXPECT_EQ(seventeen.type, 17);
    EXPECT_EQ(std::tie(seven.sourceX, seven.sourceY, seven.hotX, seven.hotY),
              std::tie(seventeen.sourceX, seventeen.sourceY, seventeen.hotX, seventeen.hotY));
    EXPECT_STREQ(xVorn->xGetTitle(), kWindowTitle);
    EXPECT_EQ(platform.nullPresenter().title(), kWindowTitle);
    EXPECT_EQ(platform.nullPresenter().iconCount(), 1);
}

TEST_F(Boot, PointerSeventeenLooksLikeSeven) {
    makeData();
    boot();
    // A pointer of the test's own, stepped by hand, drawn away from the engine's.
    xcAnimCursor* engineCursor = xAnimCursor;
    {
        xcAnimCursor mine(32, false);
        // Screen writes of other threads read the global under the blit mutex.
        const auto install = [](xcAnimCursor* cursor) {
            std::lock_guard<vorn::os::RecursiveMutex> lock(xBlitMutex);
            xAnimCursor = cursor;
        };
        // This comes before initCursors(), so that the pointer types are set up on the test's
        // pointer and not on the engine's.
        install(&mine);
        ASSERT_EQ(initCursors(), 0);
        mine.xSetPointer(300, 300);
        const auto shot = [&](int32_t type) {
            setCursorType(type);
            // The step draws the newly chosen type; the pixels read below would otherwise still be
            // those of the type before.
            mine.xStep();
            std::string pixels;
            // The square runs from 284 to 315 both ways, 32 by 32 pixels around the pointer's
            // place at 300,300, so each shot holds 1024 characters.
            for (int32_t y = 284; y < 316; ++y)
                for (int32_t x = 284; x < 316; ++x) pixels += static_cast<char>(platform.nullPresenter().pixelAt(x, y));
            return pixels;
        };
        const auto differing = [](const std::string& a, const std::string& b) {
            int n = 0;
            for (size_t i = 0; i < a.size() && i < b.size(); ++i) n += a[i] != b[i];
            return n;
        };
        const std::string seven = shot(7);
        const std::string sixteen = shot(16);
        const std::string seventeen = shot(17);
        EXPECT_EQ(differing(seventeen, seven), 0);
        // This gives the zero above its meaning: if no pointer were drawn at all, every shot would
        // be equal and types 7 and 17 would match for nothing.
        EXPECT_GT(differing(sixteen, seven), 0); // the pictures do differ from type to type
        // The test's pointer is destroyed at the end of this block, so the global must name the
        // engine's again before then.
        install(engineCursor);
    }
}

TEST_F(Boot, TheProgressCutsOfTheDataAreTheSequenceOfPictures) {
    makeData();
    boot();
    for (int32_t k = 0; k < kProgressPictures; ++k) {
        const xcCut* cut = xFindCut(cutLoadingProgressFirst + k);
        // The cut is read through this pointer in all the checks that follow, so a missing one has
        // to end the test here.
        ASSERT_NE(cut, nullptr) << k;
        EXPECT_EQ(cut->bitmapId, bitmapLoadingSheetFirst + kProgressSequence[k].sheet) << k;
        EXPECT_EQ(cut->sourceX, kProgressSequence[k].x) << k;
        EXPECT_EQ(cut->sourceY, kProgressSequence[k].y) << k;
        EXPECT_EQ(cut->width, kProgressWidth);
        EXPECT_EQ(cut->height, kProgressHeight);
        // Every picture lies inside its sheet.
        const xcBmap* sheet = xFindBmap(cut->bitmapId);
        ASSERT_NE(sheet, nullptr);
        // The right edge is exclusive, so a picture may end exactly at the sheet's width; the same
        // holds for the height.
        EXPECT_LE(cut->sourceX + cut->width, sheet->xGetWidth()) << k;
        EXPECT_LE(cut->sourceY + cut->height, sheet->xGetHeight()) << k;
    }
}

TEST_F(Boot, TheDeveloperOptionOpensTheElementTestScreen) {
    ::setenv("TAVIK_TEST_SCREEN", "1", 1);
    makeData();
    boot();
    EXPECT_EQ(xScreenStack->xCurrentScreenId(), streamOfScreen(screenElementTest));
    EXPECT_GT(xScreenStack->xBase().xElementCount(), 10u);
    // Every control is on the screen: taking it off gives back a different picture.
    const xcElementList& screen = xScreenStack->xBase();
    auto pixelsOf = [this](const xcElement& e) {
        std::string pixels;
        for (int32_t y = e.xTop(); y < e.xTop() + e.xHeight(); ++y)
            for (int32_t x = e.xLeft(); x < e.xLeft() + e.xWidth(); ++x)
                pixels += static_cast<char>(platform.nullPresenter().pixelAt(x, y));
        return pixels;
    };
    int controls = 0;
    for (size_t i = 0; i < screen.xElementCount(); ++i) {
        auto* control = dynamic_cast<xcControl*>(screen.xElementAt(i));
        // Elements that are not controls, such as plain labels, are passed over and not counted.
        if (control == nullptr) continue;
        ++controls;
        const std::string shown = pixelsOf(*control);
        control->xHide();
        // No draw call stands between hiding and reading, so the check also relies on xHide()
        // changing the presented picture at once.
        EXPECT_NE(pixelsOf(*control), shown) << "control " << control->xcElement::xGetId() << " of type "
                                            << control->xcElement::xGetType() << " is not drawn";
        // Shown again before the next turn, so that each control is compared against the complete
        // screen.
        control->xShow();
    }
    // Without a lower bound, a screen with no controls would pass the loop without checking
    // anything.
    EXPECT_GE(controls, 9);
    xScreenStack->xDrawDirty();
    // A right click on its first button shows that button's help; Escape asks to end.
    xScreenStack->xDispatchEvent(xcEvent::make(xk_EVENT_RBUTTON_DOWN, 1, 0, 40, 30, 0, 0));
    EXPECT_EQ(xScreenStack->xCurrentScreenId(), streamOfPopup(popupInfoBox));
    EXPECT_EQ(labelText(kInfoBoxTitle), "Bitmap");
    // The help box has to go first, so that Escape reaches the test screen under it.
    xScreenStack->xClosePopup();
    EXPECT_EQ(xScreenStack->xDispatchEvent(xcEvent::make(xk_EVENT_KEY, 27, 0, 0, 0, 0, 0)), 1);
}

} // namespace
} // namespace screentest
