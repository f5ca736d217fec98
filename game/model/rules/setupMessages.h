#pragma once
// The model's half of the new-game set-up: messages 1, 2, 4, 8 and 34 change the settings
// both machines share, so that a game can be set up through messages alone. Screens redraw
// from the model afterwards.
#include <cstdint>
#include <functional>

#include "game/model/records/GameModel.h"

namespace tavik {

class GameDispatcher;

struct SetupHooks {
    // Message 4: select the scenario of this name (the scenario list's work).
    std::function<void(GameModel&, const char* name)> selectScenario;
    // Message 8, step 4: read the scenario data; false when it failed.
    std::function<bool(GameModel&)> loadScenario;
    // Message 8, step 5: what comes after the load (e-mail name, map screen, network name).
    std::function<void(GameModel&)> afterStart;
    // After messages 1, 2 and 34 have changed the settings (the screens redraw).
    std::function<void(GameModel&, int type)> changed;
};

// Help levels given to the computer by message 8 (0 none, 1 or 2), by side index 0 Allied,
// 1 Axis.
struct HelpLevels {
    int16_t level[2];
};

void toggleStartOption(GameModel& model, int control);
void cycleSideSetting(GameModel& model, int control);
// Message 34: the time limit in minutes, kept within 0-15.
void setTimeLimit(GameModel& model, int minutes);
// Steps 2 and 3 of message 8: help levels and, in solo play, computer controllers.
HelpLevels startGameSettings(GameModel& model);
void prepareDefencesForComputerGame(GameModel& model);

// Registers the set-up handler and opens a new set-up on the dispatcher (the start screen
// does this each time it opens); `help` (when given) receives the help levels of message 8.
// A start whose scenario could not be loaded leaves the set-up open.
void registerSetupHandler(GameDispatcher& dispatcher, SetupHooks hooks, HelpLevels* help);

} // namespace tavik
