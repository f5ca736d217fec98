#pragma once
// Loading the file the save and load screen chose into the program's game: numbered saves,
// e-mail turn files and network game files, from the start screen (through the map screen's
// start kinds 2-4), from the game menu, and for the network restart (messages 31-33).
//
// The chosen names reach file paths only as plain names (letters, digits and '_'); anything
// else is refused before a path is made. A load that fails changes nothing in the game.
#include <cstdint>
#include <string>

namespace tavik {

struct SaveFileInfo;
struct GameDispatcherHooks;
struct emailLog;

// Whether `name` may become part of a path: 1-64 letters, digits and '_'.
bool plainFileName(const std::string& name);

// Start kind 2 loads the numbered save of the start screen's chosen slot, 3 the e-mail file
// and 4 the network file of its chosen name. Answers as the loaders (saveLoaded when the game
// was replaced); `info.error` says why not.
int loadChosenFile(int16_t startKind, SaveFileInfo& info);

// Before a load from the start screen: the army data of the chosen file's scenario is read,
// as for a new game of that scenario. False (a message box told why) when the file or its
// scenario cannot be read; the player then stays on the start screen.
bool loadScenarioDataOfChosenFile(int16_t startKind);

// The game menu's load: the numbered save replaces the game in play and the map screen shows
// it from its start; a file that cannot be loaded is told in a message box and the game in
// play goes on untouched.
void loadSaveDuringGame(int slot);

// The message log an e-mail turn file carried: handed to the message log when it is loaded.
void readBackEmailLog(const emailLog& log);

// The program's hooks of the network restart: whether the other machine's named file exists
// here, and message 33 (both machines read the scenario again and open the map screen to
// restore the network game).
void installRestartHooks(GameDispatcherHooks& hooks);

} // namespace tavik
