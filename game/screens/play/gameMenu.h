#pragma once
// The game menu (pop-up 9), opened from the map screen's menu button: save and load numbered
// games, a new game, quit, the settings summary, the about text, the options and sound
// pop-ups, the briefing of the side to move, and back to the map.
#include <cstdint>
#include <optional>
#include <string>

#include "engine/input/xEvent.h"

class xcElementList;

namespace tavik {

struct GameModel;

namespace menuControl {
inline constexpr int32_t save = 2, newGame = 3, quit = 4, summary = 5, about = 6, load = 7, options = 8, sound = 9;
inline constexpr int32_t briefing = 10, close = 11;
} // namespace menuControl

inline constexpr const char* aboutTextFile = ".\\eanim\\about.txt";

// The briefing of the side to move: ".\armydata\<scenario>_allied.txt" or "_axis.txt". The
// scenario name comes from the game (a loaded file): nothing when it is not a plain name of
// letters, digits and '_'.
std::optional<std::string> sideBriefingFile(const GameModel& model);

void openGameMenu();
bool gameMenuIsOpen();

int16_t gameMenuEvent(const xcEvent* event);
void gameMenuRedraw(xcElementList* screen);
void gameMenuPhase(int32_t phase);

} // namespace tavik
