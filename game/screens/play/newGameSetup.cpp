/*
 * Ties the game's set-up messages to the screens and leads from a started game to its first
 * screen. The installers put hooks on the dispatcher; after the start message the scenario is
 * loaded, the set-up is logged, and the player goes on to the map or to naming the game. The same
 * handlers can serve a dispatcher over another model: its results are logged, but message boxes,
 * name questions and the map screen are kept for the program's own model.
 */
#include "game/screens/play/newGameSetup.h"

#include "engine/core/xDebug.h"
#include "engine/controls/xcScreen.h"
#include "engine/window/xcVorn.h"
#include "game/model/messages/GameDispatcher.h"
#include "game/model/records/fileBytes.h"
#include "game/model/session/gameSession.h"
#include "game/model/files/scenarioFiles.h"
#include "game/screens/play/emailTurns.h"
#include "game/screens/play/loadChosenFile.h"
#include "game/screens/play/mapScreen.h"
#include "game/screens/common/messageBox.h"
#include "game/screens/common/optionsFile.h"
#include "game/screens/play/startScreen.h"
#include "game/screens/play/versionHandshake.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace tavik {

namespace {

// The set-up handler is given this object's address at registration and fills it in; here it is
// read for the log line and for callers who ask for the levels.
HelpLevels gHelp{{0, 0}};

// Compares addresses, not contents: a copy of the program's model is another model.
bool isProgramModel(const GameModel& model) { return &model == &gameModel(); }

// The scenario name of the state; its field has no terminator when the name fills it.
std::string scenarioNameOf(const gameState& s) {
    return {s.scenarioName, strnlen(s.scenarioName, sizeof s.scenarioName)};
}

void logSetup(const GameModel& model) { xDebugText(0, (describeGameSetup(model, gHelp) + "\n").c_str()); }

// Answers true when the scenario was read in full. Pop-ups are closed first, so a failure box
// comes up over the start screen itself. For another model the failure is logged and reported
// without a box.
bool loadChosenScenario(GameDispatcher& dispatcher) {
    if (xScreenStack != nullptr) xScreenStack->xCloseAllPopups();
    ScenarioLoadReport report;
    const int result = loadScenario(dispatcher, gameFileStore(), ScenarioLoadOptions{}, &report);
    if (result == scenarioLoaded) return true;
    xDebugPrintf(0, "new game: scenario not loaded (%d)\n", result);
    xDebugText(0, report.error.c_str());
    if (!isProgramModel(dispatcher.model())) return false;
    // The game cannot go on without its scenario: the player stays on the start screen.
    char line[40];
    std::snprintf(line, sizeof line, "'%s' could not", scenarioNameOf(dispatcher.model().state).c_str());
    showMsgBox(0, 1, "Scenario Error", "The scenario", line, "be read.", nullptr);
    return false;
}

void afterStart(GameModel& model) {
    logSetup(model);
    if (!isProgramModel(model)) return;
    // The options of this machine go with the game: the rules read the British setting there.
    screens::shareOptionsWithGame(model);
    // E-mail play is tested first, so its file name is asked for before the map opens. A local
    // game closes the start screen and goes straight to the map. In network play player 0 names
    // the game and the other machine waits for that name.
    if (model.state.emailMarker != 0) {
        xDebugPrintf(0, "new game: e-mail play, the game's name is asked for\n");
        askEmailFileName();
    } else if (!model.machine.networkGame) {
        if (xScreenStack != nullptr) xScreenStack->xCloseScreen();
        doMapScreen(startKindNew);
    } else if (model.machine.localPlayer == 0) {
        xDebugPrintf(0, "new game: network play, the game's name is asked for\n");
        askNetworkFileName();
    } else {
        xDebugPrintf(0, "new game: network play, waiting for the host's game name\n");
    }
}

void settingsChanged(GameModel& model, int type) {
    // When a pop-up covers the start screen nothing is drawn here; its uncovered phase redraws the
    // panels later.
    if (!isProgramModel(model) || !startScreenIsOpen()) return;
    // A cycle message changes who plays a side or one of its settings, which the side panels show;
    // the other messages need just the general redraw.
    if (type == gmStartCycle) drawStartSidePanels(0);
    xScreenStack->xRedrawCurrent();
}

} // namespace

HelpLevels computerHelpLevels() { return gHelp; }

// Level 0 of the help levels belongs to the Allied side and level 1 to the Axis. Text beyond the
// 512-byte buffer would be cut, still terminated.
std::string describeGameSetup(const GameModel& model, HelpLevels help) {
    const gameState& s = model.state;
    char text[512];
    std::snprintf(text, sizeof text,
                  "game set-up: scenario '%s'; Allied controller %d fog %d supply %d replacements %d combat %d help %d; "
                  "Axis controller %d fog %d supply %d replacements %d combat %d help %d; weather %d reinforcements %d "
                  "e-mail %d time limit %d",
                  scenarioNameOf(s).c_str(), s.allied.controller, s.allied.fogLevel, s.allied.supplyBonus,
                  s.allied.replacementBonus,
                  s.allied.combatBonus, help.level[0], s.axis.controller, s.axis.fogLevel, s.axis.supplyBonus,
                  s.axis.replacementBonus, s.axis.combatBonus, help.level[1], s.variableWeather,
                  s.variableReinforcements, s.emailMarker, s.timeLimit);
    return text;
}

void installProgramGameHooks() {
    GameDispatcherHooks& hooks = gameSession().dispatcher().hooks();
    hooks.log = [](int level, const char* text) { xDebugText(level, (std::string(text) + "\n").c_str()); };
    // The "Error" box of data errors: the platform's own box, shown whatever screen is up.
    hooks.warning = [](const char* text) {
        xDebugPrintf(0, "warning: %s\n", text);
        vorn::platform::Platform* platform = xVorn != nullptr ? xVorn->xGetPlatform() : nullptr;
        if (platform != nullptr) platform->messageBoxes().show("Error", text);
    };
    hooks.messageBox = [](const char* line1, const char* line2, const char* line3, const char* line4) {
        showMsgBox(0, 1, line1, line2, line3, line4, nullptr);
    };
    installRestartHooks(hooks);
}

void installGameSetupHandlers(GameDispatcher& dispatcher) {
    SetupHooks hooks;
    hooks.selectScenario = [](GameModel& model, const char* name) {
        // Picking writes the scenario into the program's state whatever model is passed, so picks
        // for another model are dropped here.
        if (isProgramModel(model)) selectScenarioByName(name);
    };
    // The hook keeps a reference to the dispatcher, which must therefore live as long as the hook
    // can be called.
    hooks.loadScenario = [&dispatcher](GameModel&) { return loadChosenScenario(dispatcher); };
    hooks.afterStart = afterStart;
    hooks.changed = settingsChanged;
    registerSetupHandler(dispatcher, hooks, &gHelp);
    registerHandshakeHandler(dispatcher);
}

} // namespace tavik
