// The game menu over the map screen: opened by the menu button, its entries enabled by the
// play mode and by the files that exist, each opening what it names, and questions before a
// new game or quitting. The briefing's file is named from the game's scenario name only when
// that name is plain. The network restart's file check takes only plain names from the peer.
#include "tests/screens/gameDataFixture.h"

#include "engine/controls/xcControl.h"
#include "engine/controls/xcLabel.h"
#include "engine/controls/xcScreen.h"
#include "game/model/messages/GameDispatcher.h"
#include "game/model/records/GameModel.h"
#include "game/model/session/gameSession.h"
#include "game/screens/play/fileScreen.h"
#include "game/screens/play/gameMenu.h"
#include "game/screens/play/loadChosenFile.h"
#include "game/screens/play/mapScreen.h"
#include "game/screens/common/messageBox.h"
#include "game/screens/play/startScreen.h"
#include "game/screens/common/textViewer.h"

#include <cstring>

namespace screentest {
namespace {

using namespace tavik;
using namespace tavik::ids;
using namespace tavik::menuControl;

// Places the event at the fixed point 10, 10, since the clicks and ticks built here are told apart
// by kind and id. The list press in SetUp depends on its position, so it fills its own event.
xcEvent event(int32_t kind, int32_t code, int32_t flags = 0) {
    xcEvent e;
    e.xSet(kind, code, flags, 10, 10, 0, 0);
    return e;
}

// Each test starts with the map as the base screen and no pop-up over it. Events go either
// straight to a screen's handler or through the screen stack, and the helpers below differ in
// that.
class GameMenu : public GameDataTest {
protected:
    void SetUp() override {
        makeData();
        boot();
        // This must come before the start screen opens the map, so that counts such as openCount
        // start fresh.
        mapScreenState() = MapScreenState{};
        openStartScreen();
        const int entry = startScreenState().list.find("bastogne.scn");
        ASSERT_GE(entry, 0);
        xcEvent press;
        // The y coordinate alone picks the list row: entry 2 gives startListY + 3 + 2 *
        // startListRowHeight, three pixels into the third row.
        press.xSet(xk_EVENT_DRAG_START, startControl::list, 0, 0, startListY + 3 + startListRowHeight * entry, 0, 0);
        startScreenEvent(&press);
        const xcEvent start = event(xk_EVENT_CLICK, startControl::start);
        startScreenEvent(&start);
        ASSERT_TRUE(mapScreenIsBase()) << log();
        // Each tick runs one stage of the opening, so the order is fixed: the second tick puts up
        // the turn screen, which is then closed to uncover the map.
        const xcEvent tick = event(xk_EVENT_TICK, 0);
        mapScreenOnEvent(&tick);   // the start kind
        mapScreenOnEvent(&tick);   // the first force turn: its turn screen
        xScreenStack->xCloseAllPopups();
    }
    // A fatal failure in the network case leaves its test early with networkGame still set, so the
    // flag is cleared here, before the base fixture tears down.
    void TearDown() override {
        gameModel().machine.networkGame = false;
        GameDataTest::TearDown();
    }
    void openByButton() {
        const xcEvent e = event(xk_EVENT_CLICK, mapControl::gameMenu);
        mapScreenOnEvent(&e);
    }
    // Calls the menu's handler directly, past the screen stack, so a click arrives even for a
    // disabled entry or while another pop-up is on top.
    void click(int32_t id) {
        const xcEvent e = event(xk_EVENT_CLICK, id);
        gameMenuEvent(&e);
    }
    // 0 is enabled and 2 disabled. A missing element, or one that is no xcControl, gives -9, which
    // matches no expected state.
    int32_t state(int32_t id) {
        auto* c = dynamic_cast<xcControl*>(xScreenStack->xFindElement(id));
        return c != nullptr ? c->xGetState() : -9;
    }
    int32_t top() { return xScreenStack->xCurrentScreenId(); }
    std::string boxLine(int n) {
        auto* l = dynamic_cast<xcTextLabel*>(xScreenStack->xFindElement(n));
        return l != nullptr ? l->xText() : "<none>";
    }
    // Unlike click, this goes through the stack to the screen on top, so the message box must be
    // there first.
    void answer(int yes) {
        xScreenStack->xDispatchEvent(
            xcEvent::make(xk_EVENT_CLICK, yes != 0 ? screens::kMsgBoxPositive : screens::kMsgBoxNegative, 0, 0, 0, 0, 0));
    }
};

TEST_F(GameMenu, EntriesFollowThePlayModeAndTheFilesThatExist) {
    struct Case {
        const char* mode;
        bool network;
        int16_t email;
        int32_t saveLoad, newGame;
    };
    // E-mail play disables Save and Load but leaves New Game enabled; network play disables all
    // three.
    const Case cases[] = {
        {"solo", false, 0, 0, 0},
        {"e-mail", false, 1, 2, 0},
        {"network", true, 0, 2, 2},
    };
    for (const Case& c : cases) {
        gameModel().machine.networkGame = c.network;
        gameModel().state.emailMarker = c.email;
        openByButton();
        ASSERT_TRUE(gameMenuIsOpen()) << c.mode;
        EXPECT_EQ(state(save), c.saveLoad) << c.mode;
        EXPECT_EQ(state(load), c.saveLoad) << c.mode;
        EXPECT_EQ(state(newGame), c.newGame) << c.mode;
        for (int32_t id : {quit, summary, menuControl::options, sound, about, briefing, menuControl::close}) EXPECT_EQ(state(id), 0) << c.mode << " " << id;
        // A disabled entry's click that arrives anyway opens nothing.
        click(save);
        // The solo case must open the file screen, which proves that the click works and that the
        // other two modes really refuse it.
        EXPECT_EQ(fileScreenIsOpen(), c.saveLoad == 0) << c.mode;
        xScreenStack->xCloseAllPopups();
    }
    // Both modes are switched off first, so that only the missing files can disable an entry.
    gameModel().machine.networkGame = false;
    gameModel().state.emailMarker = 0;

    fs::remove(roots.roots.dataDir / "eanim" / "about.txt");
    // The briefings of both sides go, so the result does not depend on whose turn it is.
    fs::remove(roots.roots.dataDir / "armydata" / "bastogne_axis.txt");
    fs::remove(roots.roots.dataDir / "armydata" / "bastogne_allied.txt");
    openByButton();
    EXPECT_EQ(state(about), 2);
    EXPECT_EQ(state(briefing), 2);
}

TEST_F(GameMenu, EachEntryOpensWhatItNamesAndBackReturnsToTheMenu) {
    auto* button = dynamic_cast<xcControl*>(xScreenStack->xBase().xFindElement(mapControl::gameMenu));
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->xGetState(), 0) << "the map screen's menu button is enabled";
    openByButton();
    click(save);
    ASSERT_TRUE(fileScreenIsOpen());
    EXPECT_EQ(fileScreenState().saving, 1);
    EXPECT_EQ(fileScreenState().fromGame, 1);
    const xcEvent back = event(xk_EVENT_CLICK, fileControl::back);
    fileScreenEvent(&back);
    EXPECT_TRUE(gameMenuIsOpen()) << "back from the file screen opened from the game";

    struct Case {
        int32_t entry;
        int32_t popup;
    };
    for (const Case& c : {Case{load, popupFileScreen}, Case{summary, popupSettingsSummary}, Case{menuControl::options, popupOptions},
                          Case{sound, popupSound}, Case{about, popupTextViewer}, Case{briefing, popupTextViewer}}) {
        xScreenStack->xCloseAllPopups();
        openByButton();
        click(c.entry);
        EXPECT_EQ(top(), streamOfPopup(c.popup)) << c.entry;
    }
    // About and Briefing share one pop-up id. Briefing is last in the table, so this page count
    // belongs to its viewer.
    EXPECT_GT(screens::textViewerPageCount(), 0) << "the side's briefing was found";
    xScreenStack->xCloseAllPopups();
    openByButton();
    click(menuControl::close);
    EXPECT_TRUE(mapScreenIsTop());
}

TEST_F(GameMenu, NewGameAndQuitAskFirst) {
    openByButton();
    click(quit);
    ASSERT_EQ(top(), streamOfPopup(popupMessageBox));
    EXPECT_EQ(boxLine(1), "Quit Game");
    answer(0);
    EXPECT_FALSE(quitPosted());
    // The menu need not be reopened after the refusal, because click reaches its handler directly.
    click(newGame);
    ASSERT_EQ(top(), streamOfPopup(popupMessageBox));
    EXPECT_EQ(boxLine(4), "to abandon this game?");
    answer(0);
    EXPECT_TRUE(mapScreenIsBase());
    click(newGame);
    answer(1);
    EXPECT_TRUE(startScreenIsOpen());
    EXPECT_FALSE(mapScreenIsBase());
    EXPECT_FALSE(quitPosted());
}

TEST_F(GameMenu, OnlyPlainScenarioNamesBecomeBriefingPaths) {
    struct Case {
        const char* name;
        int16_t side;
        const char* file;   // null: no file is named
    };
    const Case cases[] = {
        {"bastogne", sideAllied, ".\\armydata\\bastogne_allied.txt"},
        {"north_2", sideAxis, ".\\armydata\\north_2_axis.txt"},
        {"..\\x", sideAxis, nullptr},
        {"a/b", sideAxis, nullptr},
        {"", sideAxis, nullptr},
        {"123456789", sideAxis, nullptr},   // fills the field without an end
    };
    for (const Case& c : cases) {
        GameModel& m = gameModel();
        // Without the clearing, "north_2" copied over "bastogne" would read "north_2e".
        std::memset(m.state.scenarioName, 0, sizeof m.state.scenarioName);
        // The copy stops at the field's size, so the nine-character name leaves no terminating
        // zero, while "bastogne" keeps one from the clearing.
        std::memcpy(m.state.scenarioName, c.name, std::min(std::strlen(c.name), sizeof m.state.scenarioName));
        m.state.sideToMove = c.side;
        const auto file = sideBriefingFile(m);
        EXPECT_EQ(file.has_value(), c.file != nullptr) << c.name;
        // The expectation above does not stop the test, so both sides are checked before the
        // optional and the null pointer are used.
        if (file && c.file) {
            EXPECT_EQ(*file, c.file);
        }
    }
}

TEST_F(GameMenu, TheRestartChecksOnlyPlainNamesFromTheOtherMachine) {
    const fs::path folder = roots.roots.userDir / "network";
    fs::create_directories(folder);
    vorn::test::TempRoots::write(folder / "ardennes.net", "x");
    // This file lies one folder above the network folder, so "../secret" would find it if the name
    // were simply joined to the path. A false answer therefore means the name was refused.
    vorn::test::TempRoots::write(roots.roots.userDir / "secret.net", "x");
    const auto& hooks = gameDispatcher().hooks();
    ASSERT_TRUE(hooks.networkFileExists);
    EXPECT_TRUE(hooks.networkFileExists("ardennes"));
    // The lookup ignores case: the file on disk is ardennes.net.
    EXPECT_TRUE(hooks.networkFileExists("ARDENNES"));
    for (const char* name : {"..\\secret", "../secret", "", "a b", "missing"}) EXPECT_FALSE(hooks.networkFileExists(name)) << name;
    // A restart to a name that is not plain opens nothing and says so.
    const int opened = mapScreenState().openCount;
    // An unchanged openCount shows that the map screen was not opened again, and the box on top is
    // the message.
    hooks.restartNetworkGame("..\\secret");
    EXPECT_EQ(mapScreenState().openCount, opened);
    EXPECT_EQ(top(), streamOfPopup(popupMessageBox));
}

} // namespace
} // namespace screentest
