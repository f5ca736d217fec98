/*
 * Brings a chosen save, e-mail or network file into the game model. One path reads just the
 * scenario name from the file and loads that scenario's data; the other loads the saved game
 * itself. Both take the slot or file name from the start screen's shared state, so a caller must
 * set it there first. A load during play and a network restart build on these two and then start
 * the map screen again.
 */
#include "game/screens/play/loadChosenFile.h"

#include "engine/core/xDebug.h"
#include "engine/controls/xcScreen.h"
#include "game/model/messages/GameDispatcher.h"
#include "game/model/session/gameSession.h"
#include "game/model/files/saveFiles.h"
#include "game/model/files/scenarioFiles.h"
#include "game/model/rules/supply.h"
#include "game/screens/common/cursors.h"
#include "game/screens/play/mapScreen.h"
#include "game/screens/common/messageBox.h"
#include "game/screens/play/messageLog.h"
#include "game/screens/common/optionsFile.h"
#include "game/screens/play/startScreen.h"

#include <cctype>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <vector>

namespace tavik {

namespace {

// Where the scenario name lies in every save, e-mail and network file.
constexpr size_t kScenarioNameAt = sizeof(saveFileHeader) + offsetof(gameState, scenarioName);
// The size counts the terminator, so the longest usable name is one character shorter.
constexpr size_t kScenarioNameSize = sizeof(gameState::scenarioName);

// An empty result means that the choice is refused. A save is named by its slot alone, so slot 7
// gives .\save\game07.sav whatever the chosen file name holds; the other two kinds need a plain
// name before it enters a path.
std::string chosenPath(int16_t kind) {
    const StartScreenState& chosen = startScreenState();
    if (kind == startKindSave) {
        if (chosen.chosenSlot < 1 || chosen.chosenSlot > 99) return {};
        char path[32];
        std::snprintf(path, sizeof path, ".\\save\\game%02d.sav", chosen.chosenSlot);
        return path;
    }
    if (!plainFileName(chosen.chosenFileName)) return {};
    if (kind == startKindEmail) return ".\\email\\" + chosen.chosenFileName + ".eml";
    if (kind == startKindNetwork) return ".\\network\\" + chosen.chosenFileName + ".net";
    return {};
}

void scenarioDataFailed(const char* line2, const char* line3) {
    showMsgBox(0, 1, "Load Game", "The game could not be loaded.", line2, line3, nullptr);
}

} // namespace

// Accepts 1 to 64 ASCII letters, digits and underscores. With no dot or backslash allowed, a name
// can bring neither a folder nor its own extension: "game07" passes and "game07.sav" does not. The
// cast to unsigned char is needed because isalnum is undefined for negative values.
bool plainFileName(const std::string& name) {
    if (name.empty() || name.size() > 64) return false;
    for (const char ch : name) {
        const unsigned char c = static_cast<unsigned char>(ch);
        if (!((c < 0x80 && std::isalnum(c) != 0) || c == '_')) return false;
    }
    return true;
}

// Returns the loader's result code and leaves its details in info. The result starts as
// saveNameRefused, so an unknown kind or a name that is not plain leaves the switch without a
// loader being called.
int loadChosenFile(int16_t startKind, SaveFileInfo& info) {
    GameModel& m = gameModel();
    const StartScreenState& chosen = startScreenState();
    clearSupplyShading(m);
    int result = saveNameRefused;
    switch (startKind) {
    case startKindSave: result = loadSlot(m, gameFileStore(), chosen.chosenSlot, info); break;
    case startKindEmail:
        if (!plainFileName(chosen.chosenFileName)) break;
        result = loadEmailFile(m, gameFileStore(), chosen.chosenFileName, info);
        if (result == saveLoaded) {
            // The marker must not be 0 in an e-mail game: the game menu takes any other value as
            // the sign to refuse saving and loading.
            if (m.state.emailMarker == 0) m.state.emailMarker = 1;
            readBackEmailLog(info.log);
        }
        break;
    case startKindNetwork:
        if (!plainFileName(chosen.chosenFileName)) break;
        result = loadNetworkFile(m, gameFileStore(), chosen.chosenFileName, info);
        // The network file keeps the message log as an e-mail file does.
        if (result == saveLoaded && info.log.present) {
            xDebugPrintf(0, "load: the network file carries a message log of %d lines\n", static_cast<int>(info.log.value));
            screens::readMsgLog(info.log);
        }
        break;
    default: break;
    }
    // A loader's own error text is kept; this one fills in only when there is none, as when the
    // name was refused above.
    if (result == saveNameRefused && info.error.empty()) info.error = "The file name is not usable.";
    if (result == saveLoaded) {
        // The options of this machine, not of the machine that saved, go with the game.
        screens::shareOptionsWithGame(m);
        // The slot the game came from is chosen again on the next visit of the file screen.
        if (startKind == startKindSave) m.state.lastSaveSlot = chosen.chosenSlot;
    }
    return result;
}

// Reads the chosen file whole, takes the scenario name from its fixed place and loads that
// scenario under this name. The size test must come before the name is touched, because the field
// is read straight from the buffer. Each failure shows its own message and answers false, so
// callers need not report it again.
bool loadScenarioDataOfChosenFile(int16_t startKind) {
    const std::string path = chosenPath(startKind);
    std::vector<uint8_t> bytes;
    // A link or other entry that is no plain file is refused as the loaders refuse it.
    if (path.empty() || !gameFileStore().plainFile(path) || gameFileStore().read(path, maxSaveFileSize, bytes) != GameFileStore::ReadResult::ok ||
        bytes.size() < kScenarioNameAt + kScenarioNameSize) {
        scenarioDataFailed("The file is missing", "or damaged.");
        return false;
    }
    // The name comes from the file: it must be a terminated plain name before it names files.
    const char* field = reinterpret_cast<const char*>(bytes.data() + kScenarioNameAt);
    const size_t length = strnlen(field, kScenarioNameSize);
    const std::string name(field, length);
    if (length == kScenarioNameSize || !plainFileName(name)) {
        scenarioDataFailed("Its scenario name", "is damaged.");
        return false;
    }
    GameDispatcher& dispatcher = gameDispatcher();
    GameModel& m = dispatcher.model();
    char before[kScenarioNameSize];
    // The old name is kept for the case that the scenario cannot be read.
    std::memcpy(before, m.state.scenarioName, kScenarioNameSize);
    // The field is cleared whole first, so no tail of a longer old name stays behind the new one
    // and the terminator is there.
    std::memset(m.state.scenarioName, 0, kScenarioNameSize);
    std::memcpy(m.state.scenarioName, name.data(), length);
    ScenarioLoadOptions options;
    options.rollChance = false;   // the saved game brings its own rolled values
    ScenarioLoadReport report;
    if (loadScenario(dispatcher, gameFileStore(), options, &report) != scenarioLoaded) {
        std::memcpy(m.state.scenarioName, before, kScenarioNameSize);
        xDebugPrintf(0, "load: the scenario '%s' of the chosen file could not be read: %s\n", name.c_str(), report.error.c_str());
        // The fixed words take 21 of the 39 usable characters, so a scenario name of up to 18
        // shows in full and a longer one cuts the end of the message. The debug log above has the
        // whole name.
        char line[40];
        std::snprintf(line, sizeof line, "'%s' could not be read.", name.c_str());
        scenarioDataFailed("Its scenario", line);
        return false;
    }
    return true;
}

// Loads a numbered save over the game in play. The map screen is taken down only after the load
// has succeeded; on a failure the player gets a message and the screens stay as they are.
void loadSaveDuringGame(int slot) {
    GameModel& m = gameModel();
    startScreenState().chosenSlot = static_cast<int16_t>(slot);
    ::setCursorType(screens::kPointerBusy);
    SaveFileInfo info;
    const int result = loadChosenFile(startKindSave, info);
    ::setCursorType(screens::kPointerArrow);
    if (result != saveLoaded) {
        std::string error = info.error;
        // The loader's text comes first, then a general one chosen by the result. The next line
        // overrides both for a positive result other than saveNotFound.
        if (error.empty()) error = result == saveNotFound ? "The file is missing." : "The file is damaged.";
        if (result > 0 && result != saveNotFound) error = "It was saved by another version.";
        xDebugPrintf(0, "load: slot %d was not loaded: %s\n", slot, error.c_str());
        // Cut to 40 characters for the message box only, after the full text has gone to the log.
        if (error.size() > 40) error.resize(40);
        showMsgBox(0, 1, "Load Game", "The game could not be loaded.", error.c_str(), "The game goes on.", nullptr);
        return;
    }
    xDebugPrintf(0, "load: slot %d loaded during the game\n", slot);
    (void)m;
    // The map screen starts again over the loaded game, as after a load from the start screen.
    if (xScreenStack != nullptr) {
        xScreenStack->xCloseAllPopups();
        if (mapScreenIsBase()) xScreenStack->xCloseScreen();
    }
    doMapScreen(mapStartRefresh);
    // The view position is the map's origin column and row, which saveGameToSlot stored with the
    // save.
    requestRescrollAfterLoad(info.header.viewX, info.header.viewY, info.scenarioChanged);
    queueMapCommand(mapCommandSidePanel);
}

// Passes the log on even when the file carries none, whereas a network file's log is read only if
// present.
void readBackEmailLog(const emailLog& log) {
    xDebugPrintf(0, "load: the e-mail file carries %s message log\n", log.present ? "a" : "no");
    screens::readMsgLog(log);
}

// Gives the dispatcher its two ways into the network files: a test whether the named file exists,
// and the restart itself. Both check the name before it becomes part of a path.
void installRestartHooks(GameDispatcherHooks& hooks) {
    hooks.networkFileExists = [](const char* name) {
        // The name came from the other machine.
        if (name == nullptr || !plainFileName(name)) return false;
        std::vector<uint8_t> bytes;
        // As in the game menu, a read limited to 0 bytes serves as the test, and any result but
        // missing means the file is there.
        return gameFileStore().read(std::string(".\\network\\") + name + ".net", 0, bytes) != GameFileStore::ReadResult::missing;
    };
    hooks.restartNetworkGame = [](const char* name) {
        if (name == nullptr || !plainFileName(name)) {
            xDebugPrintf(0, "restart: the network game's name is not usable\n");
            showMsgBox(0, 1, "File Error", "The network game's name", "cannot be used.", "Cannot restart net game.", nullptr);
            return;
        }
        xDebugPrintf(0, "restart: the network game '%s'\n", name);
        // The choice is stored first because loadScenarioDataOfChosenFile takes the file name from
        // this state, not from an argument.
        StartScreenState& chosen = startScreenState();
        chosen.chosenFileName = name;
        chosen.startKind = startKindNetwork;
        if (xScreenStack != nullptr) xScreenStack->xCloseAllPopups();
        // The scenario is read while the base screen is still up. If that fails, the message has
        // been shown and the screen stays; only a success closes it and starts the map in network
        // mode.
        if (!loadScenarioDataOfChosenFile(startKindNetwork)) return;
        if (xScreenStack != nullptr) xScreenStack->xCloseScreen();
        doMapScreen(mapStartNetwork);
    };
}

} // namespace tavik
