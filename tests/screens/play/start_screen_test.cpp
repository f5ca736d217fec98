// The start screen over a running program: the scenario list from the army data, the row a
// press picks, both sides' set-up, the time limit, the lamps, the version handshake, and the
// start of a game through message 8 into the map screen.
#include "tests/screens/gameDataFixture.h"

#include "engine/controls/xcButton.h"
#include "engine/controls/xcLabel.h"
#include "engine/controls/xcScreen.h"
#include "game/model/messages/GameDispatcher.h"
#include "game/model/records/fileBytes.h"
#include "game/model/files/saveFiles.h"
#include "game/model/files/scenarioFiles.h"
#include "game/model/session/gameSession.h"
#include "game/screens/play/mapScreen.h"
#include "game/screens/common/messageBox.h"
#include "game/screens/play/newGameSetup.h"
#include "game/screens/play/settingsSummary.h"
#include "game/screens/play/startScreen.h"
#include "game/screens/play/versionHandshake.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

namespace screentest {
namespace {

using namespace tavik;
using namespace tavik::ids;
using namespace tavik::startControl;

// Builds an input event by value. A caller must keep it in a local for as long as the handler
// runs, since the handlers take a pointer to it.
xcEvent event(int32_t kind, int32_t code, int32_t flags = 0, int32_t x = 0, int32_t y = 0) {
    xcEvent e;
    e.xSet(kind, code, flags, x, y, 0, 0);
    return e;
}

// Fixture for a program that has booted and shows the start screen. Its helpers hand events
// straight to startScreenEvent and read the result back from the screen's elements, the start
// screen's state and the game state, so each test covers the way from a press to the text shown.
class StartScreen : public GameDataTest {
protected:
    // The data must be there before boot. The map screen's state is reset because several tests
    // compare openCount with fixed numbers such as 0 or 1. If the start screen is not on top at
    // the end, the fatal failure keeps the test body from running.
    void SetUp() override {
        makeData();
        boot();
        mapScreenState() = MapScreenState{};
        openStartScreen();
        ASSERT_EQ(xScreenStack->xCurrentScreenId(), streamOfScreen(screenStart));
    }
    // Some tests install a file store that is a local of the test body and is gone by now, so the
    // pointer to it is dropped before the base class takes the rest down.
    void TearDown() override {
        setGameFileStore(nullptr);
        GameDataTest::TearDown();
    }

    // Goes past the screen stack's dispatch, so the click reaches the handler even when the
    // control is disabled. The tests use this to show that the handler keeps its own limits.
    void click(int32_t id) {
        const xcEvent e = event(xk_EVENT_CLICK, id);
        startScreenEvent(&e);
    }
    // A picture or the list reacts to the start of a drag, not to a click. x stays 0 because the
    // list finds its row from y; flags 1 stands for the right button.
    void pressPicture(int32_t id, int32_t y = 0, int32_t flags = 0) {
        const xcEvent e = event(xk_EVENT_DRAG_START, id, flags, 0, y);
        startScreenEvent(&e);
    }
    std::string label(int32_t id) {
        auto* l = dynamic_cast<xcTextLabel*>(xScreenStack->xFindElement(id));
        return l != nullptr ? l->xText() : "<none>";
    }
    // The tests read 0 as usable, 1 as switched on and 2 as disabled. -9 is none of these, so a
    // missing control cannot pass for one.
    int32_t state(int32_t id) {
        auto* c = dynamic_cast<xcControl*>(xScreenStack->xFindElement(id));
        return c != nullptr ? c->xGetState() : -9;
    }
    int entryOf(const char* name) { return startScreenState().list.find(name); }
    // The overload without an argument is the game's state, not a control's. It is a reference
    // into the one game model, so tests also write through it.
    gameState& state() { return gameModel().state; }
    bool messageBoxOpen() { return xScreenStack->xCurrentScreenId() == streamOfPopup(popupMessageBox); }
    // Selects a scenario by pressing its row, which holds only while the list is not scrolled and
    // the entry is among the rows shown. A failed ASSERT here ends this helper, not the test that
    // called it, which goes on with the old selection.
    void pick(const char* name) {
        const int entry = entryOf(name);
        ASSERT_GE(entry, 0) << name;
        pressPicture(list, startListY + 3 + startListRowHeight * entry);
        ASSERT_EQ(startScreenState().selectedScenario, entry);
    }
};

TEST_F(StartScreen, ListsTheScenariosOfTheArmyData) {
    const StartScreenState& s = startScreenState();
    EXPECT_EQ(s.scenarioCount, 3);
    std::vector<std::string> names;
    for (int i = 0; i < s.scenarioCount; ++i) {
        names.emplace_back(s.list.names[i]);
        // "Error" is the title given to a scenario whose header could not be read, so any other
        // title shows that the file was opened.
        EXPECT_STRNE(s.list.titles[i], "Error") << names.back();
        EXPECT_STRNE(s.list.titles[i], "");
    }
    // The order of the entries is left open here. Tests that need a certain scenario look up its
    // index by name.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"bastogne.scn", "campaign.scn", "north.scn"}));
    EXPECT_EQ(s.selectedScenario, -1);
    EXPECT_EQ(label(title), "No Scenario Selected");
    EXPECT_EQ(state(start), 2) << "nothing to start yet";
    EXPECT_EQ(state(rowUp), 2);
    EXPECT_EQ(state(rowDown), 2);
    EXPECT_EQ(label(timeLimit), "No Time Limit");
    EXPECT_EQ(label(alliedController), "Human");
    // A side's setting labels run in the order fog, supply, replacements, combat, so + 1 is the
    // supply line.
    EXPECT_EQ(label(axisSettingFirst + 1), "Normal Supply");
}

TEST_F(StartScreen, EveryControlHasItsHelp) {
    int controls = 0;
    const xcElementList* screen = xScreenStack->xTop();
    for (size_t i = 0; i < screen->xElementCount(); ++i) {
        // Elements that are not controls, for which the cast gives null, need no help and are not
        // counted.
        const auto* control = dynamic_cast<const xcControl*>(screen->xElementAt(i));
        if (control == nullptr) continue;
        ++controls;
        EXPECT_STRNE(control->xHelpTitle(), "") << control->xGetId();
        EXPECT_STRNE(control->xHelpText(), "") << control->xGetId();
    }
    // The sum is 31. It keeps the loop from passing because it found nothing to check, and a
    // control added to the screen must be added here as well.
    EXPECT_EQ(controls, 5 + 1 + 10 + 9 + 6) << "buttons 1-5, the list, ten pictures, nine lamps, 41-46";
}

TEST_F(StartScreen, TheRowUnderThePointer) {
    struct Case {
        int32_t y;
        int row;
    };
    // The edges fit rows of 13 pixels counted from y 45: 57 gives 12 / 13 = row 0, 58 gives 13 /
    // 13 = row 1, 71 gives 26 / 13 = row 2. A y above the list is held at row 0, and one far
    // below, such as 400, at row 9, the last of the ten shown.
    for (const Case c : {Case{0, 0}, {47, 0}, {48, 0}, {57, 0}, {58, 1}, {70, 1}, {71, 2}, {162, 9}, {169, 9},
                         {170, 9}, {400, 9}})
        EXPECT_EQ(startListRowAt(c.y), c.row) << c.y;
}

TEST_F(StartScreen, PickingARowSelectsItsScenarioAndBelowTheLastDoesNothing) {
    const int last = startScreenState().scenarioCount - 1;
    // With three scenarios this is y 79, and (79 - 45) / 13 = 2, the last entry.
    pressPicture(list, 48 + 13 * last + 5);
    ASSERT_EQ(startScreenState().selectedScenario, last);
    const std::string chosen = startScreenState().list.names[last];
    EXPECT_EQ(label(title), startScreenState().list.titles[last]);
    EXPECT_STREQ(state().scenarioTitle, startScreenState().list.titles[last]);
    // The state holds the name without its extension: "north.scn" in the list becomes "north"
    // here.
    EXPECT_EQ(std::string(state().scenarioName), chosen.substr(0, chosen.find('.')));
    EXPECT_NE(label(turns).find("Turns"), std::string::npos) << label(turns);
    EXPECT_NE(label(startDate).find("1944"), std::string::npos) << label(startDate);
    EXPECT_EQ(state(start), 0);
    EXPECT_EQ(state(briefing), 0) << "every scenario of the data set has its briefing";

    // y 92 falls in row 3, which is on the screen but has no entry. The earlier selection must
    // stay and not be cleared.
    pressPicture(list, 48 + 13 * (last + 1) + 5); // the empty row under the last entry
    EXPECT_EQ(startScreenState().selectedScenario, last);
    // y 60 is row 1, which does hold an entry other than the selected one, so a pick by mistake
    // would show.
    pressPicture(list, 60, 1); // right button: the control's help, no pick
    EXPECT_EQ(startScreenState().selectedScenario, last);
}

TEST_F(StartScreen, UpAndDownMoveTheSelectionWithinTheList) {
    pressPicture(list, 50);
    ASSERT_EQ(startScreenState().selectedScenario, 0);
    // At either end of the list the button that would leave it is disabled; in between both can be
    // used.
    EXPECT_EQ(state(rowUp), 2);
    EXPECT_EQ(state(rowDown), 0);
    click(rowDown);
    click(rowDown);
    EXPECT_EQ(startScreenState().selectedScenario, 2);
    EXPECT_EQ(state(rowDown), 2) << "no entry below the last";
    // The button is disabled by now, but the click still reaches the handler, which must not move
    // the selection past the last entry.
    click(rowDown);
    EXPECT_EQ(startScreenState().selectedScenario, 2);
    click(rowUp);
    EXPECT_EQ(startScreenState().selectedScenario, 1);
    // Three entries fit into the ten rows, so moving through them never scrolls the list.
    EXPECT_EQ(startScreenState().scenarioListTop, 0);
}

TEST_F(StartScreen, ScenarioNamesFromMessageFourAreCheckedBeforeTheyNameAFile) {
    struct Case {
        const char* payload;
        bool selects;
    };
    // Kept in a variable of its own because the case table holds only a pointer to its characters,
    // which must stay valid through the loop.
    const std::string upper = [] {
        std::string n = startScreenState().list.names[0];
        std::transform(n.begin(), n.end(), n.begin(), ::toupper);
        return n;
    }();
    for (const Case c : {Case{"nosuch.scn", false}, {"..\\campaign.scn", false}, {"", false},
                         {"campaign.scn/../x", false}, {upper.c_str(), true}}) {
        // Selection and name are cleared before each case, so that what an earlier case left
        // behind cannot pass for this one's result.
        startScreenState().selectedScenario = -1;
        std::memset(state().scenarioName, 0, sizeof state().scenarioName);
        uint8_t payload[scenarioNameFieldSize] = {};
        // At most the field's size less one is copied into the zeroed payload, so even a name that
        // is too long is sent with its ending zero.
        std::memcpy(payload, c.payload, std::min<size_t>(std::strlen(c.payload), scenarioNameFieldSize - 1));
        // The name goes through the dispatcher as a game message and not through the list, so the
        // check on it is the one a message meets.
        gameDispatcher().post(gmScenarioPick, payload, scenarioNameFieldSize);
        EXPECT_EQ(startScreenState().selectedScenario >= 0, c.selects) << c.payload;
        if (c.selects) {
            // The name of entry 0 in capitals must find entry 0: the comparison ignores case.
            EXPECT_EQ(startScreenState().selectedScenario, 0);
        } else {
            // A refused name must leave nothing behind in the state, not even a part of it, since
            // the state's name is what later names the files.
            EXPECT_STREQ(state().scenarioName, "") << c.payload;
        }
    }
}

TEST_F(StartScreen, ControllersAndSettingsCycleThroughMessageTwo) {
    struct Case {
        int32_t control;
        int presses;
        // A pointer to the member lets one loop check different fields of either side.
        int16_t sideSetup::*field;
        bool axis;
        int16_t expected;
        const char* text;
    };
    // Each press moves one step on and the last value wraps to the first. A controller goes from
    // human to computer on the first press, stands at "Computer +2" after the third and is human
    // again after the fourth. A supply bonus goes 1, 2, 0.
    const Case cases[] = {
        {alliedPlayer, 1, &sideSetup::controller, false, controllerComputer, "Computer"},
        {axisPlayer, 3, &sideSetup::controller, true, controllerHelp2, "Computer +2"},
        {axisPlayer, 4, &sideSetup::controller, true, controllerHuman, "Human"},
        {14, 2, &sideSetup::fogLevel, false, 2, "No Fog of War"},
        {15, 3, &sideSetup::supplyBonus, false, 0, "Normal Supply"},
        {21, 1, &sideSetup::replacementBonus, true, 1, "Replacements +1"},
        {22, 2, &sideSetup::combatBonus, true, 2, "Combat +2"},
    };
    for (const Case& c : cases) {
        // Both sides start from zero in every case, so the number of presses alone decides the
        // expected value.
        std::memset(&state().allied, 0, sizeof(sideSetup));
        std::memset(&state().axis, 0, sizeof(sideSetup));
        for (int k = 0; k < c.presses; ++k) pressPicture(c.control);
        const sideSetup& side = c.axis ? state().axis : state().allied;
        EXPECT_EQ(side.*c.field, c.expected) << c.control;
        // Turns a picture's id into the id of its label. Control 22 gives axisSettingFirst + 3,
        // the combat line, and control 15 gives alliedSettingFirst + 1, the supply line. The
        // controllers have labels outside these two runs.
        const int32_t textLabel = c.field == &sideSetup::controller
                                      ? (c.axis ? axisController : alliedController)
                                      : (c.axis ? axisSettingFirst + c.control - 19 : alliedSettingFirst + c.control - 14);
        EXPECT_EQ(label(textLabel), c.text) << c.control;
    }
    // Ids outside 13-22 change nothing, whoever sends them.
    const gameState before = state();
    // 12 and 23 are the nearest ids on either side of the valid range. The state is then compared
    // as a whole, so a write to a field of the wrong side would show too.
    for (int bad : {0, 12, 23, 40, -1, 0x7fff}) gameDispatcher().postWord(gmStartCycle, bad);
    EXPECT_EQ(std::memcmp(&before, &state(), sizeof before), 0);
    // With the e-mail marker on, the controllers stay.
    click(emailPlay);
    ASSERT_NE(state().emailMarker, 0);
    pressPicture(alliedPlayer);
    EXPECT_EQ(state().allied.controller, before.allied.controller);
    // The two buttons act as a pair: switching one on puts the other back to 0, and normal play
    // clears the marker again.
    EXPECT_EQ(state(emailPlay), 1);
    EXPECT_EQ(state(normalPlay), 0);
    click(normalPlay);
    EXPECT_EQ(state().emailMarker, 0);
}

// The name beside a side's player picture ("Human") changes the player as the picture does; a
// press beside both changes nothing.
TEST_F(StartScreen, ClickingAPlayersNameChangesThePlayer) {
    struct Case {
        int32_t x, y;
        int16_t allied, axis;
        const char* alliedText;
        const char* axisText;
    };
    // The cases build on each other, as nothing is reset between them. The first turns the Allied
    // player from human to computer, the second does the same for the Axis, and the last two must
    // leave both as they are, so the order matters.
    const Case cases[] = {
        {97, 255, controllerComputer, controllerHuman, "Computer", "Human"},  // the Allied name
        {271, 250, controllerComputer, controllerComputer, "Computer", "Computer"}, // the Axis name
        {185, 255, controllerComputer, controllerComputer, "Computer", "Computer"}, // between them
        {97, 300, controllerComputer, controllerComputer, "Computer", "Computer"},  // the fog row below
    };
    for (const Case& c : cases) {
        // Kind, code and flags are the same in every case, so the position alone decides which
        // player changes.
        const xcEvent press = event(xk_EVENT_LBUTTON, 1, 0, c.x, c.y);
        startScreenEvent(&press);
        EXPECT_EQ(state().allied.controller, c.allied) << c.x << "," << c.y;
        EXPECT_EQ(state().axis.controller, c.axis) << c.x << "," << c.y;
        EXPECT_EQ(label(alliedController), c.alliedText);
        EXPECT_EQ(label(axisController), c.axisText);
    }
}

TEST_F(StartScreen, TheTimeLimitStaysWithinNoneAndFifteenMinutes) {
    // Twenty clicks are five more than the range has steps. The last ones reach a button already
    // disabled and must not take the value past 15.
    for (int k = 0; k < 20; ++k) click(timeLonger);
    EXPECT_EQ(state().timeLimit, 15);
    EXPECT_EQ(label(timeLimit), "15 Minutes");
    EXPECT_EQ(state(timeLonger), 2);
    // A message from outside with a value out of range changes nothing; a direct call is kept
    // within the range.
    for (int bad : {16, -1, 1000}) gameDispatcher().postWord(gmTimeLimit, bad);
    EXPECT_EQ(state().timeLimit, 15);
    // Fourteen steps down from 15 leave 1, which has its own text in the singular.
    for (int k = 0; k < 14; ++k) click(timeShorter);
    EXPECT_EQ(label(timeLimit), "1 Minute");
    click(timeShorter);
    EXPECT_EQ(label(timeLimit), "No Time Limit");
    EXPECT_EQ(state(timeShorter), 2);
    click(timeShorter);
    EXPECT_EQ(state().timeLimit, 0);
    // The direct call takes the nearest allowed value, 40 becoming 15 and -3 becoming 0, where the
    // message with a bad value is dropped whole.
    setTimeLimit(gameModel(), 40);
    EXPECT_EQ(state().timeLimit, 15);
    setTimeLimit(gameModel(), -3);
    EXPECT_EQ(state().timeLimit, 0);
}

TEST_F(StartScreen, LampsShowTheOptionsAndTheGameSwitches) {
    // Reads which row of its bitmap a lamp is drawn from: 0 is the lit picture and 97 the dark
    // one. -1 means that there is no such button.
    auto lampRow = [](int32_t id) {
        auto* b = dynamic_cast<xcBitmapButton*>(xScreenStack->xFindElement(id));
        return b != nullptr ? b->xSourceY() : -1;
    };
    EXPECT_EQ(lampRow(variableWeather), 97);
    click(variableWeather);
    EXPECT_EQ(state().variableWeather, 1);
    EXPECT_EQ(lampRow(variableWeather), 0);
    click(hexGrid);
    EXPECT_EQ(tavik::screens::optionsInUse().gridOption, 1);
    EXPECT_EQ(lampRow(hexGrid), 0);
    EXPECT_EQ(lampRow(counterFirst), 0);
    // The three counter lamps are one choice: lighting the third must put out the first, which was
    // lit when the screen opened.
    click(counterFirst + 2);
    EXPECT_EQ(lampRow(counterFirst), 97);
    EXPECT_EQ(lampRow(counterFirst + 2), 0);
    EXPECT_EQ(tavik::screens::optionsRecord().counterChoice[2], 1);
}

TEST_F(StartScreen, AChosenCounterDisplayLightsOnlyItsLampOnScreen) {
    // What the screen shows of a lamp, read from the framebuffer.
    auto shown = [this](int32_t id) {
        // Collects the element's pixels row by row without its position, so lamps at different
        // places can be compared as strings. An id that is not found gives an empty string.
        const xcElement* e = xScreenStack->xFindElement(id);
        std::string pixels;
        if (e == nullptr) return pixels;
        for (int32_t y = e->xTop(); y < e->xTop() + e->xHeight(); ++y)
            for (int32_t x = e->xLeft(); x < e->xLeft() + e->xWidth(); ++x)
                pixels += static_cast<char>(platform.nullPresenter().pixelAt(x, y));
        return pixels;
    };
    // The first lamp is lit and its neighbour dark when the screen opens, which gives the two
    // patterns the loop compares with.
    const std::string lit = shown(counterFirst);
    const std::string dark = shown(counterFirst + 1);
    ASSERT_FALSE(lit.empty());
    // If both patterns were alike, the loop below would prove nothing.
    ASSERT_NE(lit, dark);
    // The first lamp comes last, so the one lit at the start is seen both going out and being lit
    // again.
    for (int32_t chosen : {counterFirst + 2, counterFirst + 1, counterFirst}) {
        click(chosen);
        for (int32_t k = counterFirst; k <= counterFirst + 2; ++k)
            EXPECT_EQ(shown(k), k == chosen ? lit : dark) << "lamp " << k << " after choosing " << chosen;
    }
}

TEST_F(StartScreen, VersionsOfOneDotZeroPlayTogether) {
    struct Case {
        int version;
        const char* text;
        bool conflict;
    };
    // A version is one number, major * 100 + minor * 10 + release: 107 is 1.0.7 and 9900 is
    // 99.0.0. Versions play together when major and minor are 1 and 0, whatever the release, so
    // 107 passes while 110 and 99 conflict.
    for (const Case c : {Case{100, "1.0.0", false}, {107, "1.0.7", false}, {110, "1.1.0", true}, {200, "2.0.0", true},
                         {99, "0.9.9", true}, {9900, "99.0.0", true}}) {
        EXPECT_EQ(isVersionOne(c.version) == 0, c.conflict) << c.version;
        EXPECT_EQ(versionText(c.version), c.text);
        gameMsg msg{};
        msg.type = gmVersion;
        msg.sender = 1;
        // The number travels with its low byte first: 9900 is 0x26AC, sent as 0xAC and then 0x26.
        msg.payload[0] = static_cast<uint8_t>(c.version & 0xff);
        msg.payload[1] = static_cast<uint8_t>(c.version >> 8);
        onHandshakeMsg(msg);
        EXPECT_EQ(messageBoxOpen(), c.conflict) << c.version;
        if (c.conflict) {
            EXPECT_EQ(label(3), std::string("with Version '") + c.text + "'");
            EXPECT_EQ(label(4), "and Version '1.0.0'");
            // The box must be closed before the next case, or it would count as that case's box
            // and keep a new one from showing.
            xScreenStack->xClosePopup();
        }
    }
    // A peer repeating its version gets one box, not a pile: the same version again shows
    // nothing until the start screen opens anew.
    gameMsg again{};
    again.type = gmVersion;
    again.sender = 1;
    again.payload[0] = 9900 & 0xff;
    again.payload[1] = 9900 >> 8;
    // 9900 was the last version in the table above, so it counts as shown and all five repeats
    // must stay silent.
    for (int n = 0; n < 5; ++n) onHandshakeMsg(again);
    EXPECT_FALSE(messageBoxOpen()) << "the box of 99.0.0 was shown already";
    // After this call a version already shown counts as new, so the same message brings up its box
    // once more.
    tellUntoldPeerVersion();
    onHandshakeMsg(again);
    EXPECT_TRUE(messageBoxOpen()) << "a new opening shows it again";
    xScreenStack->xClosePopup();
    // minor and release start at 9, so the zeros expected below show that the call wrote them.
    int major = 0, minor = 9, release = 9;
    EXPECT_EQ(programVersion(&major, &minor, &release), 100);
    EXPECT_EQ(major * 100 + minor * 10 + release, 100);
    // Two texts of one message stay apart.
    const std::string a = versionText(107), b = versionText(110);
    EXPECT_EQ(a + b, "1.0.71.1.0");
}

// A peer that keeps changing its version gets one box at a time: while it is up, no other
// piles on top; once it is closed, a version not shown yet gets its box again.
TEST_F(StartScreen, ChangingPeerVersionsShowOneConflictBoxAtATime) {
    // Versions shown before are forgotten here, so that 200 counts as new. The same call at the
    // end of the test leaves nothing behind for the tests after it.
    tellUntoldPeerVersion();
    const int32_t depth = xScreenStack->xDepth();
    auto version = [](int v) {
        gameMsg msg{};
        msg.type = gmVersion;
        msg.sender = 1;
        msg.payload[0] = static_cast<uint8_t>(v & 0xff);
        msg.payload[1] = static_cast<uint8_t>(v >> 8);
        onHandshakeMsg(msg);
    };
    // 200 opens the box. 201 comes while it is up, so it shows nothing and is not counted as shown
    // either, which is why it gets its own box once this one is closed.
    for (int v : {200, 201, 200, 201}) version(v);
    EXPECT_TRUE(messageBoxOpen());
    EXPECT_EQ(xScreenStack->xDepth(), depth + 1) << "one box, not a pile";
    EXPECT_EQ(label(3), "with Version '2.0.0'");
    xScreenStack->xClosePopup();
    EXPECT_EQ(xScreenStack->xDepth(), depth);
    version(201);
    EXPECT_EQ(xScreenStack->xDepth(), depth + 1);
    EXPECT_EQ(label(3), "with Version '2.0.1'");
    // 200 has had its box already and another is up now, so the depth must not grow.
    version(200);
    EXPECT_EQ(xScreenStack->xDepth(), depth + 1);
    xScreenStack->xClosePopup();
    // Another message box at the level the conflict box had does not count as it.
    showMsgBox(0, 4, "Network", "Something else", nullptr, nullptr, nullptr);
    version(202);
    // Two boxes above the start screen: the unrelated one and the conflict box on top of it. Both
    // must be closed to get back to the start screen.
    EXPECT_EQ(xScreenStack->xDepth(), depth + 2);
    EXPECT_EQ(label(3), "with Version '2.0.2'");
    xScreenStack->xClosePopup();
    xScreenStack->xClosePopup();
    tellUntoldPeerVersion();
}

TEST_F(StartScreen, PlayerOneArrivingIsNoted) {
    // The flag lives as long as the program's one session: an earlier test's arrival is cleared.
    startScreenState().peerArrived = 0;
    // A message from this machine with the word 0 must leave the flag alone; the one below comes
    // from player 1 with the word 1.
    gameDispatcher().postWord(gmPeerArrived, 0);
    EXPECT_EQ(startScreenState().peerArrived, 0);
    gameMsg msg{};
    msg.type = gmPeerArrived;
    msg.sender = 1;
    msg.payload[0] = 1;
    onHandshakeMsg(msg);
    EXPECT_EQ(startScreenState().peerArrived, 1);
}

// Who plays a side and with which help, by the controller chosen on the start screen.
TEST_F(StartScreen, StartingTurnsTheControllerChoiceIntoComputerHelp) {
    struct Case {
        int16_t controller;
        int16_t chosenBonus; // supply, replacements and combat as chosen
        int16_t controllerAfter;
        int16_t help;
        int16_t bonusAfter;
    };
    // With help, each of the three bonuses is raised to at least the help level and is never
    // lowered: help 1 turns 0 into 1 but keeps a chosen 2, and help 2 turns 1 into 2. The
    // controller itself becomes the plain computer, so the level is kept apart from it. A plain
    // computer leaves the bonuses as chosen.
    const Case cases[] = {
        {controllerHuman, 0, controllerHuman, 0, 0},   {controllerComputer, 2, controllerComputer, 0, 2},
        {controllerHelp1, 0, controllerComputer, 1, 1}, {controllerHelp1, 2, controllerComputer, 1, 2},
        {controllerHelp2, 0, controllerComputer, 2, 2}, {controllerHelp2, 1, controllerComputer, 2, 2},
    };
    for (const Case& c : cases) {
        // Starting the game in the case before left the start screen, so every case opens it again
        // and picks its scenario anew.
        openStartScreen();
        pick("campaign.scn");
        state().axis.controller = c.controller;
        state().axis.fogLevel = 1;
        state().axis.supplyBonus = state().axis.replacementBonus = state().axis.combatBonus = c.chosenBonus;
        // The counter runs on through the cases, so each compares with its value just before the
        // start.
        const int before = mapScreenState().openCount;
        click(start);
        EXPECT_EQ(mapScreenState().openCount, before + 1) << log();
        EXPECT_EQ(mapScreenState().lastOpenKind, startKindNew);
        EXPECT_FALSE(startScreenIsOpen());
        EXPECT_EQ(state().axis.controller, c.controllerAfter);
        // Index 1 is the Axis and 0 the Allies. The Allied side is human throughout and must get
        // no help from the other side's choice.
        EXPECT_EQ(computerHelpLevels().level[1], c.help);
        EXPECT_EQ(computerHelpLevels().level[0], 0);
        EXPECT_EQ(state().axis.supplyBonus, c.bonusAfter);
        EXPECT_EQ(state().axis.replacementBonus, c.bonusAfter);
        EXPECT_EQ(state().axis.combatBonus, c.bonusAfter);
        EXPECT_EQ(state().axis.fogLevel, 1) << "fog is left as chosen";
        EXPECT_EQ(state().allied.controller, controllerHuman);
        EXPECT_STREQ(state().scenarioName, "campaign");
    }
    EXPECT_NE(log().find("doMapScreen: start kind 0"), std::string::npos);
}

TEST_F(StartScreen, AScenarioThatCannotBeReadKeepsThePlayerOnTheStartScreen) {
    pick("north.scn");
    // The file is removed after the pick, so choosing the scenario works and the failure comes
    // when the game is started.
    fs::remove(roots.roots.dataDir / "armydata" / "north.con");
    click(start);
    EXPECT_EQ(mapScreenState().openCount, 0);
    ASSERT_TRUE(messageBoxOpen());
    EXPECT_EQ(label(1), "Scenario Error");
    xScreenStack->xClosePopup();
    EXPECT_TRUE(startScreenIsOpen());
    // The failed start keeps the selection, so the player can go on from where they were.
    EXPECT_EQ(startScreenState().selectedScenario, entryOf("north.scn"));
}

// Data errors reach the player: an unknown unit id in the scenario shows the "Error" box and
// the game still starts without that unit.
TEST_F(StartScreen, AScenarioWithAnUnknownUnitShowsTheErrorBoxAndStillStarts) {
    const fs::path scn = roots.roots.dataDir / "armydata" / "north.scn";
    std::vector<char> bytes;
    {
        std::ifstream in(scn, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), {});
    }
    // The first deployment record follows the 132-byte header and the four view bounds.
    constexpr size_t firstDeployId = sizeof(scenarioHeader) + 8;
    // The id stands at byte 132 + 8 = 140 and takes two bytes, so the file must reach beyond them
    // before they are overwritten.
    ASSERT_GT(bytes.size(), firstDeployId + 2);
    // 12345 is 0x3039, stored with its low byte first.
    bytes[firstDeployId] = static_cast<char>(0x39);       // 12345
    bytes[firstDeployId + 1] = static_cast<char>(0x30);
    // The stream is a temporary that closes at the end of this statement, so the changed file is
    // complete on disk before the scenario is picked.
    std::ofstream(scn, std::ios::binary | std::ios::trunc).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));

    pick("north.scn");
    click(start);
    // This box is the platform's own, recorded by its null version, not a popup on the screen
    // stack, so it does not hold up the way into the map screen.
    const auto& boxes = platform.nullMessageBoxes().shown();
    ASSERT_EQ(boxes.size(), 1u) << log();
    EXPECT_EQ(boxes[0].caption, "Error");
    EXPECT_EQ(boxes[0].text, "Cannot find scenario unit id 12345");
    EXPECT_NE(log().find("warning: Cannot find scenario unit id 12345"), std::string::npos);
    EXPECT_EQ(mapScreenState().openCount, 1) << "a warning does not stop the game";
}

// A message the dispatcher refuses is logged with its reason, and changes nothing.
TEST_F(StartScreen, ARefusedMessageIsLoggedWithItsReason) {
    const int16_t before = state().timeLimit;
    gameDispatcher().postWord(gmTimeLimit, 40);
    EXPECT_EQ(state().timeLimit, before);
    EXPECT_NE(log().find("refused game message 34 from player 0: time limit out of range"), std::string::npos) << log();
}

TEST_F(StartScreen, AnEmptyArmyDataFolderGivesAnEmptyListAndNoStart) {
    fs::remove_all(roots.roots.dataDir / "armydata");
    // The list is read when the screen opens, so the screen must be opened again to see the folder
    // gone.
    openStartScreen();
    EXPECT_EQ(startScreenState().scenarioCount, 0);
    pressPicture(list, 50);
    EXPECT_EQ(startScreenState().selectedScenario, -1);
    EXPECT_EQ(state(start), 2);
    // The button is disabled, yet the click reaches the handler, which must refuse to start
    // without a selection.
    click(start);
    EXPECT_EQ(mapScreenState().openCount, 0);
}

TEST_F(StartScreen, ScenarioFilesThatCannotBeListedOrReadWhole) {
    // Names too long for the list's field are left out (a cut name would name another file);
    // a header that cannot be read is listed as "Error"; at most 80 entries.
    MemoryFileStore files;
    std::vector<uint8_t> header(sizeof(scenarioHeader), 0);
    std::memcpy(header.data(), "A Title", 7);
    files.put("armydata\\good.scn", header);
    // 20 bytes are fewer than a header needs, so the file is listed but its title cannot be read.
    files.put("armydata\\short.scn", std::vector<uint8_t>(20, 1));
    files.put("armydata\\abcdefghij123.scn", header); // 17 characters
    files.put("armydata\\abcdefghi.scn", header);     // 13 characters: fits
    setGameFileStore(&files);
    ScenarioList listed;
    fillScenarioList(listed, gameFileStore(), gameModel());
    // The three are good.scn, short.scn and the name of 13 characters.
    EXPECT_EQ(listed.count, 3);
    EXPECT_LT(listed.find("abcdefghij123.scn"), 0);
    ASSERT_GE(listed.find("short.scn"), 0);
    EXPECT_STREQ(listed.titles[listed.find("short.scn")], "Error");
    // The lookup ignores case, so the name in capitals finds the entry stored in small letters.
    EXPECT_STREQ(listed.titles[listed.find("GOOD.SCN")], "A Title");
    EXPECT_GE(listed.find("abcdefghi.scn"), 0);

    // With the three from before, 93 names now fit the field, more than the list can hold, so it
    // must stop at its last entry.
    for (int i = 0; i < 90; ++i) files.put("armydata\\s" + std::to_string(i) + ".scn", header);
    fillScenarioList(listed, gameFileStore(), gameModel());
    EXPECT_EQ(listed.count, ScenarioList::maxEntries);

    // Room for eight characters and the ending zero. The stem is what goes into the state's name
    // field, so its limit is tighter than the list's: abcdefghi.scn can be listed but has no stem
    // that fits.
    char stem[9];
    EXPECT_TRUE(scenarioStemOf("Bastogne.SCN", stem));
    EXPECT_STREQ(stem, "bastogne");
    EXPECT_FALSE(scenarioStemOf("abcdefghi.scn", stem)) << "a stem of nine does not fit the state";
    EXPECT_FALSE(scenarioStemOf(".scn", stem));
    EXPECT_FALSE(scenarioStemOf("a b.scn", stem));
}

// A network game as the screen sees it once the session has set its state: the guest's set-up
// controls stay disabled and its list follows the host's pick; the host unlocks when the guest
// has arrived; the controller pictures name this machine and the other player.
TEST_F(StartScreen, NetworkGuestFollowsTheHostAndTheHostWaitsForTheGuest) {
    MemoryFileStore files;
    std::vector<uint8_t> header(sizeof(scenarioHeader), 0);
    for (int i = 0; i < 15; ++i) {
        const std::string title = "Scenario " + std::to_string(i);
        // The ending zero is copied with the title, as one buffer serves all the files and the
        // title must end there whatever it held before.
        std::memcpy(header.data(), title.c_str(), title.size() + 1);
        files.put("armydata\\s" + std::to_string(100 + i) + ".scn", header);
    }
    setGameFileStore(&files);
    openStartScreen();
    ASSERT_EQ(startScreenState().scenarioCount, 15);

    StartScreenState& s = startScreenState();
    // The fields are set by hand to what the session would leave on a guest, in the screen's state
    // and in the model's machine record alike. The redraw below then brings the controls into line
    // with them.
    s.networkGame = 1;
    s.isHost = 0;
    s.setupLocked = 1;
    s.peerReady = 0;
    s.peerArrived = 0;
    gameModel().machine.networkGame = true;
    gameModel().machine.localPlayer = 1;
    state().allied.controller = controllerHelp1;
    state().axis.controller = controllerHelp2;
    xScreenStack->xRedrawCurrent();
    for (int32_t id : {list, alliedPlayer, 14, 22, variableWeather, timeLonger, timeShorter, loadGame, start})
        EXPECT_EQ(state(id), 2) << id;
    // Both calls are alike but for the controller, so in a network game its value alone decides
    // between picture 5 and picture 4.
    EXPECT_EQ(controllerPictureIndex(state().axis.controller, true, 1), 5);
    EXPECT_EQ(controllerPictureIndex(state().allied.controller, true, 1), 4);

    // The host's pick of the last entry scrolls the guest's list so that it shows.
    const int last = s.list.find("s114.scn");
    ASSERT_GE(last, 10);
    selectScenarioByName("S114.SCN");
    EXPECT_EQ(s.selectedScenario, last);
    // The list scrolls just far enough to put the pick in the tenth and last row: entry 14 makes 5
    // the top, and rows 5 to 14 are shown.
    EXPECT_EQ(s.scenarioListTop, last - 9);
    const int first = s.list.find("s100.scn");
    ASSERT_LT(first, s.scenarioListTop);
    selectScenarioByName("s100.scn");
    EXPECT_EQ(s.scenarioListTop, first) << "a pick above the rows shown scrolls up to it";
    EXPECT_EQ(state(start), 2) << "the guest never starts the game";

    // The host: locked until the guest's message 27 came; the next event unlocks.
    s.isHost = 1;
    gameModel().machine.localPlayer = 0;
    const xcEvent tick = event(xk_EVENT_TICK, 0);
    // An event without the guest's arrival must leave the set-up locked.
    startScreenEvent(&tick);
    EXPECT_EQ(s.setupLocked, 1);
    gameMsg arrived{};
    arrived.type = gmPeerArrived;
    arrived.sender = 1;
    arrived.payload[0] = 1;
    // The message only notes the arrival. The unlocking is left to the start screen's next event,
    // which is why a tick follows.
    onHandshakeMsg(arrived);
    startScreenEvent(&tick);
    EXPECT_EQ(s.setupLocked, 0);
    EXPECT_EQ(s.peerReady, 1);
    EXPECT_EQ(state(alliedPlayer), 0);
    EXPECT_EQ(state(computerBritish), 2) << "the computer never plays a side of a network game";
    EXPECT_EQ(state(start), 0);
}

// Loading a saved game from the start screen: a file of another version asks first; "yes" loads
// it all the same, "no" leaves the player on the start screen.
TEST_F(StartScreen, AFileOfAnotherVersionIsLoadedOnlyWhenThePlayerAgrees) {
    // Writes a small save file that is zero but for the title at its start, the three version
    // words at byte 82 and the scenario's name at its place in the game state behind the header.
    // Slot 3 becomes game03.sav.
    auto writeSave = [](int slot, int16_t major, int16_t minor, int16_t patch) {
        std::vector<uint8_t> bytes(200, 0);
        std::memcpy(bytes.data(), "A saved game", 12);
        const int16_t version[3] = {major, minor, patch};
        std::memcpy(bytes.data() + 82, version, sizeof version);
        // The scenario the game was saved in: its army data is read before the load.
        std::memcpy(bytes.data() + sizeof(saveFileHeader) + offsetof(gameState, scenarioName), "bastogne", 8);
        char name[32];
        std::snprintf(name, sizeof name, ".\\save\\game%02d.sav", slot);
        ASSERT_TRUE(gameFileStore().write(name, bytes));
    };
    // Sets the request in the start screen's state; it is the redraw that makes the screen act on
    // it.
    auto requestLoad = [&](int slot) {
        startScreenState().startKind = startKindSave;
        startScreenState().chosenSlot = static_cast<int16_t>(slot);
        startScreenState().loadRequested = 1;
        xScreenStack->xRedrawCurrent();
    };
    // Unlike click(), this goes through the screen stack, so the message box on top gets the
    // answer and not the start screen under it.
    auto answer = [](int32_t button) {
        const xcEvent e = event(xk_EVENT_CLICK, button);
        xScreenStack->xDispatchEvent(e);
    };
    writeSave(3, 1, 1, 0);
    writeSave(4, 1, 0, 5);

    requestLoad(3);
    ASSERT_TRUE(messageBoxOpen());
    EXPECT_EQ(label(1), "VERSION CONFLICT");
    EXPECT_EQ(label(3), "'1.1.0' and '1.0.0'");
    // The request is used up when the question is shown. If it stayed set, the next redraw would
    // ask again.
    EXPECT_EQ(startScreenState().loadRequested, 0);
    answer(tavik::screens::kMsgBoxNegative);
    EXPECT_TRUE(startScreenIsOpen());
    EXPECT_EQ(mapScreenState().openCount, 0);
    // A "no" leaves no consent behind, so the same file brings up the question again below.
    EXPECT_EQ(startScreenState().versionAccepted, 0);

    requestLoad(3);
    ASSERT_TRUE(messageBoxOpen());
    answer(tavik::screens::kMsgBoxPositive);
    EXPECT_EQ(mapScreenState().openCount, 1);
    EXPECT_EQ(mapScreenState().lastOpenKind, startKindSave);
    EXPECT_FALSE(startScreenIsOpen());

    openStartScreen();
    requestLoad(4); // 1.0.5 plays with 1.0.0: no question
    EXPECT_FALSE(messageBoxOpen());
    // One opening from the "yes" above and one from this load.
    EXPECT_EQ(mapScreenState().openCount, 2);

    openStartScreen();
    requestLoad(9); // no such file: said so, nothing loaded
    ASSERT_TRUE(messageBoxOpen());
    EXPECT_EQ(label(1), "Load Game");
    answer(tavik::screens::kMsgBoxPositive);
    EXPECT_TRUE(startScreenIsOpen());
    EXPECT_EQ(mapScreenState().openCount, 2);
}

TEST_F(StartScreen, TheSettingsSummaryShowsTheSetUp) {
    state().allied.controller = controllerComputer;
    state().axis.supplyBonus = 2;
    state().timeLimit = 1;
    openSettingsSummary();
    ASSERT_EQ(xScreenStack->xCurrentScreenId(), streamOfPopup(popupSettingsSummary));
    EXPECT_EQ(label(summaryControl::alliedFirst), "Computer");
    EXPECT_EQ(label(summaryControl::axisFirst), "Human");
    // Counted from the side's first line, + 2 is the supply line. The value 2 set above shows as
    // text with its sign.
    EXPECT_EQ(label(summaryControl::axisFirst + 2), "Supply +2");
    EXPECT_EQ(label(summaryControl::timeLimit), "1 Minute");
    const xcEvent close = event(xk_EVENT_CLICK, summaryControl::close);
    // The summary has its own handler, so the click is given to that one. Closing it must bring
    // back the start screen underneath.
    settingsSummaryEvent(&close);
    EXPECT_TRUE(startScreenIsOpen());
}


// In network play the other machine's version message may come while this machine still shows
// the loading screen: it is logged at once and its conflict box waits for the start screen.
class EarlyVersion : public GameDataTest {};

TEST_F(EarlyVersion, AVersionThatCameBeforeTheStartScreenIsCheckedWhenItOpens) {
    makeData();
    boot();
    for (const int version : {100, 200}) {
        // Popups are closed first and then the screen under them, which leaves the stack empty. In
        // the second round this also removes the start screen that the first round left open.
        xScreenStack->xCloseAllPopups();
        xScreenStack->xCloseScreen();
        ASSERT_FALSE(startScreenIsOpen());
        // The log is emptied in each round, so the count of one below belongs to this round's
        // message alone.
        logText().clear();
        gameMsg msg{};
        msg.type = gmVersion;
        msg.sender = 0;
        msg.payload[0] = static_cast<uint8_t>(version & 0xff);
        msg.payload[1] = static_cast<uint8_t>(version >> 8);
        // The message takes the dispatching way here, where other tests call onHandshakeMsg
        // directly, since the logging without a start screen is part of what is checked.
        dispatchGameMsg(msg, 2);
        EXPECT_EQ(countLines(logText(), "version of player 0: " + std::to_string(version)), 1) << logText();
        EXPECT_EQ(xScreenStack->xCurrentScreenId(), 0) << "no box without the start screen";

        openStartScreen();
        if (version == 100) {
            EXPECT_TRUE(startScreenIsOpen()) << "versions that play together show nothing";
            continue;
        }
        // The opening itself brings up the box for 200, with no new message: the version was kept
        // from before.
        ASSERT_EQ(xScreenStack->xCurrentScreenId(), streamOfPopup(popupMessageBox));
        auto* line = dynamic_cast<xcTextLabel*>(xScreenStack->xFindElement(3));
        ASSERT_NE(line, nullptr);
        EXPECT_EQ(std::string(line->xText()), "with Version '2.0.0'");
        xScreenStack->xClosePopup();
        // Told once: the next opening of the start screen shows no box again.
        xScreenStack->xCloseScreen();
        // No message came in between, so this opening has nothing left to tell.
        openStartScreen();
        EXPECT_TRUE(startScreenIsOpen());
    }
}

} // namespace
} // namespace screentest
