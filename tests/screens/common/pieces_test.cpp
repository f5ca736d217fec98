// The message box and the controls' help over a running program, and the disc search with
// its path prefixes.
#include "tests/screens/gameDataFixture.h"

#include "engine/core/xcFile.h"
#include "engine/display/xcBmap.h"
#include "engine/display/xcBmapList.h"
#include "engine/controls/xcButton.h"
#include "engine/controls/xcLabel.h"
#include "engine/controls/xcScreen.h"
#include "game/screens/common/discSearch.h"
#include "game/screens/common/messageBox.h"

namespace screentest {
namespace {

using namespace tavik::ids;
using namespace tavik::screens;

// The message box tests boot the headless program, open popups on the global screen stack, send
// events to it, and check the controls, the view position and the pixels the null presenter
// received. Answers are gathered in a global list, which is emptied before each test. The disc
// tests need no running program: they lay out marker files in temporary folders and check the
// drive letter and path prefixes that follow from them.
std::vector<int> gAnswers;
void record(int answer) { gAnswers.push_back(answer); }

class MessageBox : public GameDataTest {
protected:
    // The data must be in place before boot reads it. Boot ends on the loading screen, which lies
    // under every box opened here.
    void SetUp() override {
        gAnswers.clear();
        makeData();
        boot();
        ASSERT_EQ(xScreenStack->xCurrentScreenId(), streamOfScreen(screenLoading));
    }
    xcBitmapButton* button(int32_t id) { return dynamic_cast<xcBitmapButton*>(xScreenStack->xFindElement(id)); }
    std::string label(int32_t id) {
        auto* l = dynamic_cast<xcTextLabel*>(xScreenStack->xFindElement(id));
        return l != nullptr ? l->xText() : "<none>";
    }
};

TEST_F(MessageBox, LinesAndAnswerPicturesByKind) {
    struct Case {
        int16_t negative, positive;
        bool negativeShown, positiveShown;
        MsgBoxPicture negativePicture, positivePicture;
    };
    // Each answer's kind selects where its picture begins in the button sheet, and kind 0 hides
    // the button. So 2 and 1 show both buttons, with pictures at 0, 0 and 126, 0, while 0 and 5
    // show only the positive one.
    const Case cases[] = {
        {2, 1, true, true, {0, 0}, {126, 0}},
        {3, 4, true, true, {126, 93}, {0, 93}},
        {0, 5, false, true, {0, 0}, {252, 0}},
        {0, 0, false, false, {0, 0}, {0, 0}},
        {9, -1, false, false, {0, 0}, {0, 0}}, // outside the kinds: hidden, not read past the table
    };
    for (const Case& c : cases) {
        showMsgBox(c.negative, c.positive, "One", nullptr, "Three", "Four", nullptr);
        ASSERT_EQ(xScreenStack->xCurrentScreenId(), streamOfPopup(popupMessageBox));
        EXPECT_EQ(label(1), "One");
        // The null passed for the second line must come out as an empty label.
        EXPECT_EQ(label(2), "");
        EXPECT_EQ(label(4), "Four");
        ASSERT_NE(button(kMsgBoxNegative), nullptr);
        EXPECT_EQ(button(kMsgBoxNegative)->xIsShown(), c.negativeShown);
        EXPECT_EQ(button(kMsgBoxPositive)->xIsShown(), c.positiveShown);
        if (c.negativeShown) {
            EXPECT_EQ(button(kMsgBoxNegative)->xSourceX(), c.negativePicture.x);
            EXPECT_EQ(button(kMsgBoxNegative)->xSourceY(), c.negativePicture.y);
            EXPECT_EQ(button(kMsgBoxNegative)->xGetState(), 0);
        }
        if (c.positiveShown) {
            EXPECT_EQ(button(kMsgBoxPositive)->xSourceX(), c.positivePicture.x);
            EXPECT_EQ(button(kMsgBoxPositive)->xSourceY(), c.positivePicture.y);
        }
        xScreenStack->xClosePopup();
    }
}

TEST_F(MessageBox, EachKindShowsItsPictureOfTheButtonSheet) {
    xcBmap* sheet = xFindBmap(bitmapButtonSheet);
    ASSERT_NE(sheet, nullptr);
    // Starts at 1 because kind 0 has no button to compare.
    for (int16_t kind = 1; kind < kMsgBoxKinds; ++kind) {
        showMsgBox(0, kind, "", "", "", "", nullptr);
        xcBitmapButton* positive = button(kMsgBoxPositive);
        ASSERT_NE(positive, nullptr);
        ASSERT_TRUE(sheet->xIsLoaded());
        int32_t differing = 0;
        int32_t compared = 0;
        for (int32_t y = 0; y < positive->xHeight(); ++y) {
            for (int32_t x = 0; x < positive->xWidth(); ++x) {
                // The sheet is read row by row through its pitch. For kind 4, whose picture begins
                // at 0, 93, the button's pixel 2, 1 is byte 94 * pitch + 2.
                const uint8_t want = sheet->xSurface()[(kMsgBoxPictures[kind].y + y) * sheet->xSurfacePitch() +
                                                       kMsgBoxPictures[kind].x + x];
                if (want == 11) continue; // keyed: the backdrop shows through
                ++compared;
                // Control positions are relative to the popup, so the view's origin is added to
                // reach screen pixels.
                const int32_t sx = xScreenStack->xViewX() + positive->xLeft() + x;
                const int32_t sy = xScreenStack->xViewY() + positive->xTop() + y;
                differing += platform.nullPresenter().pixelAt(sx, sy) != want;
            }
        }
        // Were every pixel keyed, nothing would be compared and the check below would pass without
        // proving anything.
        EXPECT_GT(compared, 0);
        EXPECT_EQ(differing, 0) << "kind " << kind;
        xScreenStack->xClosePopup();
    }
}

TEST_F(MessageBox, TheAnswerComesAfterTheBoxHasClosed) {
    for (int32_t pressed : {kMsgBoxPositive, kMsgBoxNegative}) {
        showMsgBox(2, 1, "Quit Game", "", "Do you really want", "to abandon this game?", [](int answer) {
            // The box is gone by the time the handler runs.
            EXPECT_EQ(xScreenStack->xDepth(), 0);
            record(answer);
        });
        EXPECT_NE(currentMsgBoxHandler(), nullptr);
        xScreenStack->xDispatchEvent(xcEvent::make(xk_EVENT_CLICK, pressed, 0, 0, 0, 0, 0));
        // The handler is forgotten once it has answered, so it cannot be called for a later box.
        EXPECT_EQ(currentMsgBoxHandler(), nullptr);
    }
    // Positive answers 1 and negative 0, in the order the loop pressed them.
    EXPECT_EQ(gAnswers, (std::vector<int>{1, 0}));
    // Without a handler a click only closes it; other events leave it open.
    showMsgBox(0, 1, "Note", "", "", "", nullptr);
    // Control 3 is not an answer button, so its click must leave the box open.
    xScreenStack->xDispatchEvent(xcEvent::make(xk_EVENT_CLICK, 3, 0, 0, 0, 0, 0));
    EXPECT_EQ(xScreenStack->xDepth(), 1);
    xScreenStack->xDispatchEvent(xcEvent::make(xk_EVENT_CLICK, kMsgBoxPositive, 0, 0, 0, 0, 0));
    EXPECT_EQ(xScreenStack->xDepth(), 0);
    EXPECT_EQ(gAnswers.size(), 2u);
}

TEST_F(MessageBox, RightClickShowsTheControlsHelpInTheInformationBox) {
    showMsgBox(2, 1, "Question", "", "", "", &record);
    xScreenStack->xDispatchEvent(xcEvent::make(xk_EVENT_RBUTTON_DOWN, kMsgBoxNegative, 0, 200, 0, 0, 0));
    ASSERT_EQ(xScreenStack->xCurrentScreenId(), streamOfPopup(popupInfoBox));
    EXPECT_EQ(label(kInfoBoxTitle), "Answer");
    EXPECT_EQ(label(kInfoBoxText), "Decline, or go back");
    // Centred on the click, which is relative to the message box at (170, 165).
    EXPECT_EQ(xScreenStack->xViewX(), 170 + 200 - 150);
    EXPECT_EQ(xScreenStack->xViewY(), 165 + 0 - 24);
    // Any key closes it, back to the question.
    xScreenStack->xDispatchEvent(xcEvent::make(xk_EVENT_KEY, 'a', 0, 0, 0, 0, 0));
    EXPECT_EQ(xScreenStack->xCurrentScreenId(), streamOfPopup(popupMessageBox));
    // An unknown control shows nothing.
    const xcEvent unknown = xcEvent::make(xk_EVENT_RBUTTON_DOWN, 77, 0, 10, 10, 0, 0);
    showControlHelp(&unknown);
    EXPECT_EQ(xScreenStack->xCurrentScreenId(), streamOfPopup(popupMessageBox));
    // Neither the right click nor the key that closed the help may count as an answer to the
    // question.
    EXPECT_TRUE(gAnswers.empty());
}

TEST_F(MessageBox, TheInformationBoxStaysInsideTheScreen) {
    struct Case {
        int32_t x, y;
        int32_t left, top;
    };
    // An 8 pixel margin is kept on all sides. A click at x 600 would put the left edge at 450,
    // which is pulled back to 332; one at y 470 would put the top at 446, pulled up to 424. With x
    // at -1 the y is ignored too, and (480 - 48) / 2 gives 216.
    const Case cases[] = {
        {600, 5, 640 - 8 - 300, 19}, // high on the right it drops below the top bar
        {100, 5, 8, 8},
        {320, 470, 170, 480 - 8 - 48},
        {-1, 100, 170, 216}, // no place given: centred
    };
    for (const Case& c : cases) {
        showInfoBox("Title", "Text", c.x, c.y);
        EXPECT_EQ(xScreenStack->xViewX(), c.left) << c.x << "," << c.y;
        EXPECT_EQ(xScreenStack->xViewY(), c.top) << c.x << "," << c.y;
        xScreenStack->xClosePopup();
    }
}

class Disc : public ::testing::Test {
protected:
    // Both variables are cleared so that settings of the shell running the tests cannot change
    // which folder is found.
    Disc() {
        ::unsetenv("TAVIK_DRIVE_D");
        ::unsetenv("TAVIK_DISC_DIR");
    }
    // The letter and the music switch are globals, so they are put back for the tests that run
    // later.
    ~Disc() override {
        cdDriveLetter = 0;
        cdMusicEnabled = 0;
    }
    vorn::test::TempRoots roots;
};

TEST_F(Disc, TheDiscFolderBesideTheDataIsFoundByItsMarker) {
    EXPECT_EQ(configureDiscDrive(), "");
    EXPECT_EQ(findCdDrive(), 0);
    // Music is on even though no drive was found.
    EXPECT_EQ(cdMusicEnabled, 1);

    vorn::test::TempRoots::write(roots.roots.dataDir / "disc" / "hlv.ico", "icon");
    vorn::test::TempRoots::write(roots.roots.dataDir / "disc" / "Startup" / "INTRO.FLC", "film");
    EXPECT_EQ(configureDiscDrive(), (roots.roots.dataDir / "disc").string());
    EXPECT_EQ(findCdDrive(), 'D');
    // The lookup goes through drive D to the folder and ignores case: the file was written as
    // Startup/INTRO.FLC.
    EXPECT_TRUE(xFileExists("D:\\startup\\intro.flc"));
}

TEST_F(Disc, AnotherFolderCanBeNamed) {
    // Outside the data folder, so the search beside the data cannot find it and only the variable
    // leads there. The marker is in capitals here, and still counts.
    const fs::path elsewhere = roots.base / "elsewhere";
    vorn::test::TempRoots::write(elsewhere / "HLV.ICO", "icon");
    ::setenv("TAVIK_DISC_DIR", elsewhere.c_str(), 1);
    EXPECT_EQ(configureDiscDrive(), elsewhere.string());
    EXPECT_EQ(findCdDrive(), 'D');
    ::unsetenv("TAVIK_DISC_DIR");
}

TEST_F(Disc, PathPrefixesNameTheDiscOnlyForKindsTwoAndThree) {
    struct Case {
        char letter;
        int32_t kind;
        const char* prefix;
    };
    // Kind 2 is the disc's root and kind 3 its Startup folder. The prefix follows the current
    // letter, and letter 0, no disc, gives an empty one for both.
    const Case cases[] = {
        {'D', 2, "D:\\"}, {'D', 3, "D:\\Startup\\"}, {'D', 0, ""}, {'D', 1, ""}, {'D', 4, ""}, {'D', -1, ""},
        {'E', 2, "E:\\"}, {0, 2, ""},           {0, 3, ""},
    };
    for (const Case& c : cases) {
        cdDriveLetter = c.letter;
        // Only the prefix comes back; the file name passed in is not part of the result.
        EXPECT_EQ(cdPathCallback(c.kind, "X.AVI"), c.prefix) << c.letter << c.kind;
    }
}

} // namespace
} // namespace screentest
