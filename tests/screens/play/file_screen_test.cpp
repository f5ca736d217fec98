// The save and load screen: the list of a folder (bounded, sorted without case, crafted
// descriptions shown safely), saving by button and by Enter, the full-folder and low-space
// warnings, writes that fail leaving the old file, delete, and loading from the start screen
// and from the game, where a damaged file is refused and the game goes on.
#include "tests/screens/gameDataFixture.h"

#include "engine/xVornCalls.h"
#include "engine/controls/xcControl.h"
#include "engine/controls/xcLabel.h"
#include "engine/controls/xcScreen.h"
#include "game/model/messages/GameDispatcher.h"
#include "game/model/records/GameModel.h"
#include "game/model/records/fileBytes.h"
#include "game/model/files/saveFiles.h"
#include "game/model/messages/stateHash.h"
#include "game/model/files/gameFileName.h"
#include "game/screens/common/fileList.h"
#include "game/screens/play/fileScreen.h"
#include "game/screens/play/loadChosenFile.h"
#include "game/screens/play/mapScreen.h"
#include "game/screens/common/messageBox.h"
#include "game/screens/play/startScreen.h"
#include "platform/os/files.h"

#include <algorithm>
#include <cstring>
#include <fstream>

#include <sys/stat.h>

namespace screentest {
namespace {

using namespace tavik;
using namespace tavik::ids;

std::vector<uint8_t> withDescription(const std::string& description, size_t size = 120) {
    std::vector<uint8_t> bytes(size, 0);
    std::memcpy(bytes.data(), description.data(), std::min(description.size(), size));
    return bytes;
}

// ---- the list alone, over files in memory ------------------------------------------------

TEST(FileList, SortsWithoutCaseAndPutsTheLaterOfEqualDescriptionsFirst) {
    MemoryFileStore store;
    store.put(".\\save\\game01.sav", withDescription("Alpha"));
    store.put(".\\save\\game02.sav", withDescription("alpha"));
    store.put(".\\save\\game03.sav", withDescription("bravo"));
    store.put(".\\save\\game04.sav", withDescription("Charlie"));
    const std::vector<FileRow> rows = buildFileList(store, folderSaves);
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[0].description, "alpha");
    EXPECT_EQ(rows[0].slot, 2);
    EXPECT_EQ(rows[1].description, "Alpha");
    EXPECT_EQ(rows[1].slot, 1);
    EXPECT_EQ(rows[2].description, "bravo");
    EXPECT_EQ(rows[3].description, "Charlie");
    EXPECT_EQ(rows[3].fileName, "game04.sav");
}

TEST(FileList, OnlyNamesThatNameSlotsOneTo99OrPlainFilesAreListed) {
    struct Case {
        const char* name;
        int kind;
        int slot;   // 0: not listed
    };
    const Case cases[] = {
        {"game07.sav", folderSaves, 7},   {"GAME08.SAV", folderSaves, 8},   {"game99.sav", folderSaves, 99},
        {"game00.sav", folderSaves, 0},   {"game100.sav", folderSaves, 0},  {"game5.sav", folderSaves, 0},
        {"gameab.sav", folderSaves, 0},   {"notes.sav", folderSaves, 0},    {"game07.sav.sav", folderSaves, 0},
        {"Bastogne_al_t01.eml", folderEmail, 1}, {"a b.eml", folderEmail, 0}, {"x..eml", folderEmail, 0},
        {".eml", folderEmail, 0},         {"caf\xe9.eml", folderEmail, 0},  {"north.net", folderNetwork, 1},
        {"north.eml", folderNetwork, 0},
    };
    for (const Case& c : cases) {
        MemoryFileStore store;
        store.put(std::string(fileFolderOf(c.kind)) + "\\" + c.name, withDescription("x"));
        const std::vector<FileRow> rows = buildFileList(store, c.kind);
        EXPECT_EQ(rows.size(), c.slot != 0 ? 1u : 0u) << c.name;
        if (!rows.empty()) {
            EXPECT_EQ(rows[0].slot, c.slot) << c.name;
        }
        EXPECT_EQ(filesExist(store, c.kind), c.slot != 0) << c.name;
    }
}

TEST(FileList, CraftedDescriptionsAreCutAt79AndShownPrintable) {
    struct Case {
        std::vector<uint8_t> bytes;
        std::string shown;
    };
    std::vector<uint8_t> unterminated(200, 'A');
    std::vector<uint8_t> controls = withDescription(std::string("ok\x01\x1b[2J\x7f!", 9));
    const Case cases[] = {
        {unterminated, std::string(79, 'A')},
        {controls, "ok??[2J?!"},
        // Too short for a file's header: the row names the file rather than stay blank.
        {{}, "Damaged file crafted.eml"},
        {{'h', 'i'}, "Damaged file crafted.eml"},
        // A whole header with an empty description: named by its file too.
        {std::vector<uint8_t>(200, 0), "(no description) crafted.eml"},
    };
    for (const Case& c : cases) {
        MemoryFileStore store;
        store.put(".\\email\\crafted.eml", c.bytes);
        const std::vector<FileRow> rows = buildFileList(store, folderEmail);
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_EQ(rows[0].description, c.shown);
    }
}

TEST(FileList, AFolderOf120FilesGives99RowsAndFreeSlotsAreOneTo99) {
    MemoryFileStore store;
    for (int i = 0; i < 120; ++i) store.put(".\\email\\turn" + std::to_string(1000 + i) + ".eml", withDescription(std::to_string(i)));
    const std::vector<FileRow> rows = buildFileList(store, folderEmail);
    ASSERT_EQ(rows.size(), 99u);
    std::vector<bool> seen(100, false);
    for (const FileRow& row : rows) {
        ASSERT_GE(row.slot, 1);
        ASSERT_LE(row.slot, 99);
        EXPECT_FALSE(seen[static_cast<size_t>(row.slot)]);
        seen[static_cast<size_t>(row.slot)] = true;
    }

    EXPECT_EQ(firstFreeSaveSlot(store), 1);
    store.put(".\\save\\game00.sav", withDescription("zero"));
    store.put(".\\save\\game01.sav", withDescription("one"));
    EXPECT_EQ(firstFreeSaveSlot(store), 2) << "slot 0 is never a free slot";
    for (int slot = 2; slot <= 99; ++slot) {
        char name[32];
        std::snprintf(name, sizeof name, ".\\save\\game%02d.sav", slot);
        store.put(name, withDescription("s"));
    }
    EXPECT_EQ(firstFreeSaveSlot(store), 0) << "all 99 taken: no slot 100";
    store.remove(".\\save\\game42.sav");
    EXPECT_EQ(firstFreeSaveSlot(store), 42);
}

// ---- the screen in the running program --------------------------------------------------

xcEvent event(int32_t kind, int32_t code, int32_t flags = 0) {
    xcEvent e;
    e.xSet(kind, code, flags, 10, 10, 0, 0);
    return e;
}

class FileScreen : public GameDataTest {
protected:
    void SetUp() override {
        makeData();
        boot();
        mapScreenState() = MapScreenState{};
        openStartScreen();
        ASSERT_TRUE(startScreenIsOpen());
    }
    void TearDown() override {
        vorn::os::setFreeSpaceFunction(nullptr);
        GameDataTest::TearDown();
    }

    // Bastogne with both sides played here, on the map screen with its start carried out.
    void startGame() {
        const int entry = startScreenState().list.find("bastogne.scn");
        ASSERT_GE(entry, 0);
        xcEvent press;
        press.xSet(xk_EVENT_DRAG_START, startControl::list, 0, 0, startListY + 3 + startListRowHeight * entry, 0, 0);
        startScreenEvent(&press);
        const xcEvent start = event(xk_EVENT_CLICK, startControl::start);
        startScreenEvent(&start);
        ASSERT_TRUE(mapScreenIsBase()) << log();
        const xcEvent tick = event(xk_EVENT_TICK, 0);
        mapScreenOnEvent(&tick);   // the start kind
        mapScreenOnEvent(&tick);   // the first force turn: its turn screen
        xScreenStack->xCloseAllPopups();
    }
    void send(int32_t kind, int32_t code, int32_t flags = 0) {
        const xcEvent e = event(kind, code, flags);
        fileScreenEvent(&e);
    }
    void click(int32_t id) { send(xk_EVENT_CLICK, id); }
    void type(const char* text) { xEntrySetText(fileControl::name, text); }
    void enter() { send(xk_EVENT_KEY, 13); }
    void chooseRow(int row) { send(xk_EVENT_LIST_SELECT, fileControl::list, row); }
    bool messageBoxOpen() { return xScreenStack->xCurrentScreenId() == streamOfPopup(popupMessageBox); }
    std::string boxLine(int n) {
        auto* l = dynamic_cast<xcTextLabel*>(xScreenStack->xFindElement(n));
        return l != nullptr ? l->xText() : "<none>";
    }
    // Answers the message box on top: 1 yes, 0 no.
    void answer(int yes) {
        xScreenStack->xDispatchEvent(
            xcEvent::make(xk_EVENT_CLICK, yes != 0 ? screens::kMsgBoxPositive : screens::kMsgBoxNegative, 0, 0, 0, 0, 0));
    }
    int32_t state(int32_t id) {
        auto* c = dynamic_cast<xcControl*>(xScreenStack->xFindElement(id));
        return c != nullptr ? c->xGetState() : -9;
    }
    fs::path savePath(int slot) {
        char name[32];
        std::snprintf(name, sizeof name, "game%02d.sav", slot);
        return roots.roots.userDir / "save" / name;
    }
    std::string fileText(const fs::path& p) { return vorn::test::TempRoots::read(p); }
    std::vector<std::string> descriptions() {
        std::vector<std::string> d;
        for (const FileRow& row : fileScreenState().rows) d.push_back(row.description);
        return d;
    }
    void saveByEnter(const char* description) {
        openFileScreen(true, true, folderSaves);
        ASSERT_TRUE(fileScreenIsOpen());
        type(description);
        enter();
        ASSERT_FALSE(fileScreenIsOpen()) << log();
    }
    // Every later free-space question answers `bytes`.
    void freeSpace(uint64_t bytes) {
        vorn::os::setFreeSpaceFunction([bytes](const fs::path&) { return std::optional<uint64_t>(bytes); });
    }
};

TEST_F(FileScreen, SavesByEnterAndButtonListsSortedAndPreselectsTheLastSave) {
    startGame();
    saveByEnter("Zulu");
    EXPECT_TRUE(fs::exists(savePath(1))) << "Enter writes the lowest free slot";
    saveByEnter("alpha");
    EXPECT_TRUE(fs::exists(savePath(2)));
    EXPECT_EQ(gameModel().state.lastSaveSlot, 2);

    openFileScreen(true, true, folderSaves);
    EXPECT_EQ(descriptions(), (std::vector<std::string>{"alpha", "Zulu"}));
    EXPECT_EQ(fileScreenState().haveSelection, 1) << "the last save is chosen";
    EXPECT_EQ(fileScreenState().chosenSlot, 2);
    char typed[80] = {};
    xEntryGetText(fileControl::name, typed);
    EXPECT_STREQ(typed, "alpha");
    EXPECT_EQ(state(fileControl::save), 0);

    // The button writes over the chosen row's slot; Enter would have taken slot 3.
    chooseRow(1);
    EXPECT_EQ(fileScreenState().chosenSlot, 1);
    type("Bravo");
    click(fileControl::save);
    EXPECT_FALSE(fileScreenIsOpen());
    EXPECT_FALSE(fs::exists(savePath(3)));
    EXPECT_EQ(fileText(savePath(1)).substr(0, 6), std::string("Bravo\0", 6));

    openFileScreen(false, true, folderSaves);
    EXPECT_EQ(descriptions(), (std::vector<std::string>{"alpha", "Bravo"}));
    EXPECT_EQ(state(fileControl::load), 0);
    click(fileControl::back);
    EXPECT_FALSE(fileScreenIsOpen());
}

TEST_F(FileScreen, NinetyNineSavesWarnAndNothingIsWrittenUntilOneIsDeleted) {
    startGame();
    saveByEnter("first");
    const std::string bytes = fileText(savePath(1));
    for (int slot = 2; slot <= 99; ++slot) vorn::test::TempRoots::write(savePath(slot), bytes);

    openFileScreen(true, true, folderSaves);
    EXPECT_EQ(fileScreenState().rows.size(), 99u);
    EXPECT_EQ(fileScreenState().slotsFull, 1);
    EXPECT_EQ(fileScreenState().firstFreeSlot, 0);
    // The save button still replaces the chosen row; only Enter needs a free slot.
    EXPECT_EQ(state(fileControl::save), 0);
    send(xk_EVENT_TICK, 0);
    ASSERT_TRUE(messageBoxOpen());
    EXPECT_EQ(boxLine(2), "Maximum slots used.");
    answer(1);
    type("one more");
    enter();
    ASSERT_TRUE(messageBoxOpen()) << "Enter says why nothing was saved";
    EXPECT_EQ(boxLine(2), "Maximum slots used.");
    answer(1);
    EXPECT_TRUE(fileScreenIsOpen());
    EXPECT_FALSE(fs::exists(savePath(0)));
    EXPECT_FALSE(fs::exists(savePath(100)));
    EXPECT_EQ(fileText(savePath(1)), bytes);

    // Deleting the chosen (last saved) row frees its slot and forgets the preselection.
    ASSERT_EQ(fileScreenState().chosenSlot, 1);
    click(fileControl::erase);
    ASSERT_TRUE(messageBoxOpen());
    answer(1);
    EXPECT_FALSE(fs::exists(savePath(1)));
    EXPECT_EQ(gameModel().state.lastSaveSlot, -1);
    EXPECT_EQ(fileScreenState().rows.size(), 98u);
    EXPECT_EQ(fileScreenState().slotsFull, 0);
    EXPECT_EQ(fileScreenState().firstFreeSlot, 1);
    type("again");
    enter();
    EXPECT_FALSE(fileScreenIsOpen());
    EXPECT_EQ(fileText(savePath(1)).substr(0, 6), std::string("again\0", 6));

    // Full again: a chosen row is overwritten by the save button.
    openFileScreen(true, true, folderSaves);
    EXPECT_EQ(fileScreenState().slotsFull, 1);
    send(xk_EVENT_TICK, 0);
    ASSERT_TRUE(messageBoxOpen());
    answer(1);
    const auto row = std::find_if(fileScreenState().rows.begin(), fileScreenState().rows.end(),
                                  [](const FileRow& r) { return r.slot == 42; });
    ASSERT_NE(row, fileScreenState().rows.end());
    chooseRow(static_cast<int>(row - fileScreenState().rows.begin()));
    EXPECT_EQ(fileScreenState().chosenSlot, 42);
    EXPECT_EQ(state(fileControl::save), 0);
    type("forty-two");
    click(fileControl::save);
    EXPECT_FALSE(fileScreenIsOpen());
    EXPECT_EQ(fileText(savePath(42)).substr(0, 10), std::string("forty-two\0", 10));
    EXPECT_FALSE(fs::exists(savePath(0)));
}

TEST_F(FileScreen, LowSpaceAndFailedWritesAreReportedAndKeepTheOldFile) {
    startGame();
    saveByEnter("kept");
    const std::string old = fileText(savePath(1));
    // A late game: its file is larger than the fixed floor of 200,000 bytes.
    gameModel().history.recordedTurn = 60;
    ASSERT_GT(saveSpaceNeeded(), fileLowSpaceBytes);

    struct Case {
        const char* what;
        uint64_t free;
        bool byEnter;
        const char* boxCaption;
    };
    const Case cases[] = {
        {"under the floor, Enter", 150000, true, "Low Memory"},
        {"under the floor, button", 150000, false, "Low Memory"},
        {"above the floor but below the file, Enter", 205000, true, "Low Memory"},
        {"above the floor but below the file, button", 205000, false, "Low Memory"},
    };
    for (const Case& c : cases) {
        freeSpace(c.free);
        openFileScreen(true, true, folderSaves);
        ASSERT_TRUE(fileScreenIsOpen()) << c.what;
        EXPECT_EQ(fileScreenState().lowDisk, 1) << c.what;
        send(xk_EVENT_TICK, 0);
        ASSERT_TRUE(messageBoxOpen()) << c.what;
        EXPECT_EQ(boxLine(1), c.boxCaption);
        answer(1);
        chooseRow(0);
        type("overwritten");
        EXPECT_EQ(state(fileControl::save), 2) << c.what;
        // A click that arrives anyway is checked as firmly as Enter.
        if (c.byEnter) enter();
        else click(fileControl::save);
        ASSERT_TRUE(messageBoxOpen()) << c.what;
        EXPECT_EQ(boxLine(1), c.boxCaption);
        EXPECT_TRUE(fileText(savePath(1)) == old) << c.what;
        EXPECT_FALSE(fs::exists(savePath(2))) << c.what;
        xScreenStack->xCloseAllPopups();
    }

    // The disc fills between the check and the write: the replace refuses, the old file stays
    // and the player is told.
    int asked = 0;
    vorn::os::setFreeSpaceFunction([&asked](const fs::path&) {
        // The screen asks twice (at opening and before writing); the replace asks last.
        return std::optional<uint64_t>(++asked <= 2 ? 100000000 : 1000);
    });
    openFileScreen(true, true, folderSaves);
    chooseRow(0);
    type("overwritten");
    click(fileControl::save);
    EXPECT_TRUE(fileText(savePath(1)) == old);
    ASSERT_TRUE(messageBoxOpen()) << log();
    EXPECT_EQ(boxLine(1), "Save Game");
    EXPECT_EQ(boxLine(2), "The game could not be saved.");
    EXPECT_EQ(gameModel().state.lastSaveSlot, 1);
    answer(1);
    EXPECT_TRUE(fileScreenIsOpen()) << "the player may try again";
}

TEST_F(FileScreen, ADamagedSaveIsRefusedDuringTheGameAndTheGameGoesOn) {
    startGame();
    saveByEnter("good");
    std::string bytes = fileText(savePath(1));
    bytes.resize(bytes.size() - 100);
    vorn::test::TempRoots::write(savePath(1), bytes);
    const uint64_t before = sharedStateHash(gameModel());
    const int opened = mapScreenState().openCount;

    openFileScreen(false, true, folderSaves);
    chooseRow(0);
    click(fileControl::load);
    ASSERT_TRUE(messageBoxOpen()) << log();
    EXPECT_EQ(boxLine(1), "Load Game");
    EXPECT_EQ(boxLine(4), "The game goes on.");
    answer(1);
    EXPECT_TRUE(mapScreenIsBase());
    EXPECT_EQ(mapScreenState().openCount, opened);
    EXPECT_EQ(sharedStateHash(gameModel()), before);
}

TEST_F(FileScreen, ASaveLoadsDuringTheGameAndFromTheStartScreen) {
    startGame();
    saveByEnter("turn one");
    const uint64_t saved = sharedStateHash(gameModel());
    gameModel().state.turn = 5;   // the game moves on after the save

    openFileScreen(false, true, folderSaves);
    chooseRow(0);
    click(fileControl::load);
    EXPECT_FALSE(fileScreenIsOpen());
    EXPECT_EQ(mapScreenState().lastOpenKind, mapStartRefresh) << log();
    EXPECT_EQ(gameModel().state.turn, 1);

    // From the start screen: the scenario's army data first, then the save in the map screen.
    xScreenStack->xCloseAllPopups();
    xScreenStack->xCloseScreen();
    gameModel().state.turn = 7;
    std::memset(gameModel().state.scenarioName, 0, sizeof gameModel().state.scenarioName);
    openStartScreen();
    const xcEvent loadGame = event(xk_EVENT_CLICK, startControl::loadGame);
    startScreenEvent(&loadGame);
    ASSERT_TRUE(fileScreenIsOpen());
    EXPECT_EQ(fileScreenState().fromGame, 0);
    chooseRow(0);
    click(fileControl::load);
    EXPECT_TRUE(mapScreenIsBase()) << log();
    EXPECT_EQ(mapScreenState().lastOpenKind, mapStartSave);
    const xcEvent tick = event(xk_EVENT_TICK, 0);
    mapScreenOnEvent(&tick);
    EXPECT_EQ(gameModel().state.turn, 1);
    EXPECT_STREQ(gameModel().state.scenarioName, "bastogne");
    EXPECT_EQ(sharedStateHash(gameModel()), saved);
}

TEST_F(FileScreen, ACraftedEmailFolderIsListedWithinItsBounds) {
    const fs::path folder = roots.roots.userDir / "email";
    fs::create_directories(folder);
    for (int i = 0; i < 120; ++i) {
        std::string bytes(80, static_cast<char>('A' + i % 26));
        if (i % 3 == 0) bytes[5] = '\x07';
        if (i % 7 == 0) bytes.clear();
        vorn::test::TempRoots::write(folder / ("t" + std::to_string(i) + ".eml"), bytes);
    }
    vorn::test::TempRoots::write(folder / "evil..eml", "x");
    openFileScreen(false, false, folderEmail);
    ASSERT_TRUE(fileScreenIsOpen());
    ASSERT_EQ(fileScreenState().rows.size(), 99u);
    for (const FileRow& row : fileScreenState().rows) {
        EXPECT_LE(row.description.size(), 79u);
        EXPECT_EQ(row.description.find('\x07'), std::string::npos);
        EXPECT_TRUE(plainFileName(row.fileName.substr(0, row.fileName.size() - 4))) << row.fileName;
    }
    // A full folder is warned about on the first event.
    send(xk_EVENT_TICK, 0);
    ASSERT_TRUE(messageBoxOpen());
    EXPECT_EQ(boxLine(2), "Maximum slots used.");
    answer(1);
    // Rows outside the list do nothing.
    for (int row : {-1, 99, 100, 5000}) {
        send(xk_EVENT_LIST_SELECT, fileControl::list, row);
        send(xk_EVENT_LIST_RCLICK, fileControl::list, row);
    }
    EXPECT_EQ(fileScreenState().haveSelection, 0);
    EXPECT_EQ(xScreenStack->xCurrentScreenId(), streamOfPopup(popupFileScreen));
    EXPECT_EQ(state(fileControl::load), 2);
    chooseRow(98);
    EXPECT_EQ(state(fileControl::load), 0);
}

TEST_F(FileScreen, AnEmailFileLoadsFromTheStartScreenByItsFileName) {
    startGame();
    gameModel().state.emailMarker = 101;
    ASSERT_TRUE(setGameFileName(gameModel().state, "Bastogne", false));
    ASSERT_TRUE(saveEmailTurn(gameModel(), gameFileStore(), "Bastogne_al_t01", saveViewState{}, nullptr));
    // A second file whose description is not a usable name still loads by its file name.
    ASSERT_TRUE(saveToPath(gameModel(), gameFileStore(), ".\\email\\other.eml", "..\\..\\x y", saveViewState{}));
    const uint64_t saved = sharedStateHash(gameModel());
    xScreenStack->xCloseAllPopups();
    xScreenStack->xCloseScreen();
    gameModel().state.turn = 9;
    openStartScreen();
    const xcEvent loadEmail = event(xk_EVENT_CLICK, startControl::loadEmail);
    startScreenEvent(&loadEmail);
    ASSERT_TRUE(fileScreenIsOpen());
    EXPECT_EQ(fileScreenState().folderKind, folderEmail);
    ASSERT_EQ(descriptions(), (std::vector<std::string>{"..\\..\\x y", "Bastogne_al_t01"}));
    chooseRow(0);
    click(fileControl::load);
    ASSERT_TRUE(mapScreenIsBase()) << log();
    EXPECT_EQ(startScreenState().chosenFileName, "other");
    EXPECT_EQ(mapScreenState().lastOpenKind, mapStartEmail);
    const xcEvent tick = event(xk_EVENT_TICK, 0);
    mapScreenOnEvent(&tick);
    EXPECT_EQ(gameModel().state.turn, 1);
    EXPECT_EQ(sharedStateHash(gameModel()), saved);
    EXPECT_NE(log().find("load: the e-mail file carries no message log"), std::string::npos) << log().substr(log().size() > 3000 ? log().size() - 3000 : 0);
}

// An e-mail file whose game name is not a name (it would name the turn files to come) is
// refused when it is loaded: the start screen comes back with the reason and nothing of the
// file is taken.
TEST_F(FileScreen, AnEmailFileWhoseGameNameIsNoNameIsRefusedAtLoad) {
    startGame();
    GameModel& m = gameModel();
    m.state.emailMarker = 101;
    std::memset(m.state.gameFileName, 0, sizeof m.state.gameFileName);
    std::memcpy(m.state.gameFileName, "../../x", 7);
    ASSERT_TRUE(saveEmailTurn(m, gameFileStore(), "Forged_al_t01", saveViewState{}, nullptr));
    ASSERT_TRUE(setGameFileName(m.state, "Bastogne", false));
    m.state.emailMarker = 0;
    xScreenStack->xCloseAllPopups();
    xScreenStack->xCloseScreen();
    openStartScreen();
    const xcEvent loadEmail = event(xk_EVENT_CLICK, startControl::loadEmail);
    startScreenEvent(&loadEmail);
    ASSERT_TRUE(fileScreenIsOpen());
    ASSERT_EQ(descriptions(), (std::vector<std::string>{"Forged_al_t01"}));
    chooseRow(0);
    click(fileControl::load);
    ASSERT_TRUE(mapScreenIsBase()) << log();
    const xcEvent tick = event(xk_EVENT_TICK, 0);
    mapScreenOnEvent(&tick);
    ASSERT_TRUE(messageBoxOpen()) << log();
    EXPECT_EQ(boxLine(2), "The game could not be loaded.");
    EXPECT_EQ(boxLine(3), "The game name is not 1-10 letters/digits");
    answer(1);
    EXPECT_TRUE(startScreenIsOpen()) << log();
    EXPECT_STRNE(m.state.gameFileName, "../../x") << "nothing of the file was taken";
    EXPECT_EQ(m.state.emailMarker, 0);
}

TEST_F(FileScreen, InANetworkGameTheLoadButtonAsksTheOtherMachineFirst) {
    startGame();
    vorn::test::TempRoots::write(roots.roots.userDir / "network" / "ardennes.net", std::string(200, 'x'));
    const uint64_t before = sharedStateHash(gameModel());
    gameModel().machine.networkGame = true;
    gameModel().machine.localPlayer = 0;
    openFileScreen(false, false, folderNetwork);
    ASSERT_EQ(fileScreenState().rows.size(), 1u);
    // A right click on the row tells its file, as in every other folder.
    send(xk_EVENT_LIST_RCLICK, fileControl::list, 0);
    ASSERT_EQ(xScreenStack->xCurrentScreenId(), streamOfPopup(popupInfoBox));
    EXPECT_EQ(boxLine(screens::kInfoBoxTitle), "File Name");
    EXPECT_EQ(boxLine(screens::kInfoBoxText), "ardennes.net");
    xScreenStack->xClosePopup();
    chooseRow(0);
    click(fileControl::load);
    // Message 31 went out (and came back here): the host keeps the name and waits for the answer.
    EXPECT_STREQ(gameModel().machine.restartName, "ardennes");
    EXPECT_TRUE(fileScreenIsOpen());
    gameModel().machine.networkGame = false;
    EXPECT_EQ(sharedStateHash(gameModel()), before);
}

// Under 200,000 bytes free only the save screen warns; the load screens write nothing, so the
// first click there is the player's (here: choosing a row, which the warning used to swallow).
TEST_F(FileScreen, OnlyTheSaveScreenWarnsOfLowSpace) {
    startGame();
    saveByEnter("kept");
    vorn::test::TempRoots::write(roots.roots.userDir / "email" / "bastogne_al_t01.eml", fileText(savePath(1)));
    freeSpace(150000);
    struct Case {
        bool saving;
        int16_t folder;
    };
    for (const Case c : {Case{true, folderSaves}, Case{false, folderSaves}, Case{false, folderEmail}}) {
        const std::string what = std::string(c.saving ? "save" : "load") + " screen, folder " + std::to_string(c.folder);
        openFileScreen(c.saving, true, c.folder);
        ASSERT_TRUE(fileScreenIsOpen()) << what;
        fileScreenState().haveSelection = 0;
        chooseRow(0);
        EXPECT_EQ(messageBoxOpen(), c.saving) << what;
        if (c.saving) {
            EXPECT_EQ(boxLine(3), "You must delete some") << what;
            answer(1);
        } else {
            EXPECT_EQ(fileScreenState().haveSelection, 1) << what << ": the first click chose the row";
            EXPECT_EQ(state(fileControl::load), 0) << what;
        }
        click(fileControl::back);
        xScreenStack->xCloseAllPopups();
    }
}

// A zero-byte save, one cut short and one that cannot be read (its name is a folder, which
// stops root too) are rows that say so, not blank rows; they can be deleted or saved over, and
// loading one tells the player and keeps the game.
TEST_F(FileScreen, DamagedAndUnreadableSavesAreListedAsDamaged) {
    startGame();
    saveByEnter("good");
    vorn::test::TempRoots::write(savePath(5), "");
    vorn::test::TempRoots::write(savePath(6), "short");
    fs::create_directories(savePath(7));
    const uint64_t before = sharedStateHash(gameModel());

    openFileScreen(false, true, folderSaves);
    ASSERT_TRUE(fileScreenIsOpen());
    EXPECT_EQ(descriptions(), (std::vector<std::string>{"Damaged file game05.sav", "Damaged file game06.sav",
                                                         "Damaged file game07.sav", "good"}));
    chooseRow(0);
    click(fileControl::load);
    ASSERT_TRUE(messageBoxOpen()) << log();
    EXPECT_EQ(boxLine(2), "The game could not be loaded.");
    answer(1);
    EXPECT_EQ(sharedStateHash(gameModel()), before);
    xScreenStack->xCloseAllPopups();

    // On the save screen a damaged row offers no description to keep, and is saved over.
    openFileScreen(true, true, folderSaves);
    chooseRow(1);
    EXPECT_EQ(fileScreenState().chosenSlot, 6);
    char typed[80] = {};
    xEntryGetText(fileControl::name, typed);
    EXPECT_STREQ(typed, "");
    type("mended");
    click(fileControl::save);
    EXPECT_FALSE(fileScreenIsOpen());
    EXPECT_EQ(fileText(savePath(6)).substr(0, 7), std::string("mended\0", 7));
    // Enter skips the damaged slot 5: it is taken.
    saveByEnter("new");
    EXPECT_TRUE(fs::exists(savePath(2)));
    EXPECT_EQ(fileText(savePath(5)), "");
}

// A slot that is a symbolic link (to another save outside the folder, to a folder, or to
// nothing) or a pipe is no save of the folder: its row is "Damaged file", its slot is taken,
// the link's target is neither shown nor loaded, and a save over it replaces the entry with a
// file, leaving whatever a link points to alone.
TEST_F(FileScreen, SlotsThatAreNoPlainFilesAreListedAsDamaged) {
    startGame();
    saveByEnter("good");
    const fs::path elsewhere = roots.roots.userDir / "elsewhere.sav";
    fs::copy_file(savePath(1), elsewhere);
    std::string target = fileText(elsewhere);
    const std::string secret = "secret line";
    std::copy(secret.begin(), secret.end(), target.begin());
    vorn::test::TempRoots::write(elsewhere, target);
    const fs::path folder = roots.roots.userDir / "a folder";
    fs::create_directory(folder);
    vorn::test::TempRoots::write(folder / "inside.txt", "kept");
    fs::create_symlink(roots.roots.userDir / "gone.sav", savePath(6));  // points nowhere
    fs::create_symlink(folder, savePath(7));
    fs::create_symlink(elsewhere, savePath(8));
    ASSERT_EQ(::mkfifo(savePath(9).c_str(), 0644), 0);
    const uint64_t before = sharedStateHash(gameModel());

    openFileScreen(false, true, folderSaves);
    ASSERT_TRUE(fileScreenIsOpen());
    EXPECT_EQ(descriptions(), (std::vector<std::string>{"Damaged file game06.sav", "Damaged file game07.sav",
                                                        "Damaged file game08.sav", "Damaged file game09.sav", "good"}));
    for (int row : {0, 1, 2, 3}) {
        chooseRow(row);
        click(fileControl::load);
        ASSERT_TRUE(messageBoxOpen()) << "row " << row << ": " << log();
        EXPECT_EQ(boxLine(2), "The game could not be loaded.");
        answer(1);
        EXPECT_EQ(sharedStateHash(gameModel()), before) << "row " << row;
        if (!fileScreenIsOpen()) openFileScreen(false, true, folderSaves);
    }
    xScreenStack->xCloseAllPopups();

    // Enter takes the lowest free slot: the entries that are no files hold theirs.
    saveByEnter("second");
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(savePath(2))));
    for (int slot : {6, 7, 8, 9}) EXPECT_FALSE(fs::is_regular_file(fs::symlink_status(savePath(slot)))) << slot;

    for (int slot : {6, 7, 8, 9}) {
        SCOPED_TRACE("slot " + std::to_string(slot));
        openFileScreen(true, true, folderSaves);
        chooseRow(0);  // the damaged rows sort first; each one saved over leaves the list
        EXPECT_EQ(fileScreenState().chosenSlot, slot);
        type("over it");
        click(fileControl::save);
        EXPECT_FALSE(fileScreenIsOpen()) << log();
        xScreenStack->xCloseAllPopups();
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(savePath(slot))));
        EXPECT_EQ(fileText(savePath(slot)).substr(0, 7), "over it");
    }
    EXPECT_EQ(fileText(elsewhere), target) << "the link's target is not written";
    EXPECT_EQ(vorn::test::TempRoots::read(folder / "inside.txt"), "kept");
    EXPECT_TRUE(fs::is_directory(folder));
    EXPECT_FALSE(fs::exists(roots.roots.userDir / "gone.sav")) << "nothing is made where the link pointed";
}

} // namespace
} // namespace screentest
