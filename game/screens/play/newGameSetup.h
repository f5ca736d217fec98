#pragma once
// The screen half of the new-game set-up: the start screen's messages 1, 2, 4, 8 and 34 are
// applied by the model (game/model/rules/setupMessages.h); this half redraws the start screen after
// them, carries out the scenario pick, and after message 8 loads the scenario and goes on to
// the map screen, or back to the start screen with a message when the scenario cannot be read.
#include <string>

#include "game/model/rules/setupMessages.h"

namespace tavik {

class GameDispatcher;

// The program's side of its game session: the dispatcher's debug log, the "Error" warning box
// (data errors, the load handshake), the game's message box and the network-file check.
void installProgramGameHooks();

// Puts the set-up handler (1, 2, 4, 8, 34) and the version handshake (27, 39) on `dispatcher`.
void installGameSetupHandlers(GameDispatcher& dispatcher);

// The computer help levels message 8 gave each side (Allied, Axis).
HelpLevels computerHelpLevels();

// One line naming the scenario, both sides' controllers, fog and bonuses, the help levels, the
// options and the time limit, as the debug log shows it when a game starts.
std::string describeGameSetup(const GameModel& model, HelpLevels help);

} // namespace tavik
