#pragma once
// The program's computer opponent: on the program's game session (gameSession()), rolling the
// engine's dice, writing the quick save into the game's file tree before each computer turn.
// The map screen gives it its screen hooks and its Escape poll.
#include "game/ai/computerOpponent.h"

namespace tavik {

class GameFileStore;

// Installed on the session's turn sequence at the first call.
ComputerOpponent& programComputerOpponent();

// A note kept beside the quick save while a computer turn is under way, so that a game stopped
// in the middle of one (the program closed or killed) can be continued from the quick save.
inline constexpr const char* kComputerTurnNote = ".\\save\\tolva.run";
void noteComputerTurn(GameFileStore& files, bool underWay);
// Whether the last computer turn was stopped before its end and its quick save is there.
bool computerTurnInterrupted(GameFileStore& files);

} // namespace tavik
