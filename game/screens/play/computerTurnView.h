#pragma once
// What the window shows while the computer plays a force turn, and the player's way to stop a
// game of two computer sides with Escape: the opponent's screen hooks and its Escape poll, as
// the map screen gives them. Also the offer to continue a game that was stopped in the middle
// of a computer turn.
#include <cstdint>

#include "game/screens/map/view/mapServices.h"

struct xcEvent;

namespace tavik {

class ComputerOpponent;

// Gives the opponent the map screen's hooks and the Escape poll.
void installComputerScreenHooks(ComputerOpponent& opponent);

// The Escape poll: lets the platform hand on the input it holds, then answers whether an
// Escape waits anywhere among the queued events (or was seen by an earlier drop). The queued
// events are dropped: while the computer plays, clicks are not orders.
bool computerEscapePressed();
// The close poll of every computer turn: true once the program was asked to close (close
// button, Alt+F4, the desktop destroying the window, SIGTERM); the turn then stops, and the
// note of the quick save stays at 1 so the next start offers to continue it.
bool computerTurnClosing();
// Each event a flush drops while the computer plays goes to noteDroppedEscape (mapServices.h),
// so an Escape queued behind other events is not lost.

// The turn sequence's steps of a computer force turn ("Change Turn", "doAI", "End Turn"): the
// map screen's status line shows each; "doAI" is preceded by an immediate full redraw of the
// map ("forceMapDraw").
void onComputerTurnStep(const char* step);
// After the sequence handed the game back (a person's turn, the end, a stop): the status line
// is emptied and the buttons come back. When the program is closing while a computer turn was
// cut short, the note that it was interrupted is kept, so it can be continued; the answer
// then is true.
bool afterComputerTurns();
// The status line of the computer's turn in the map screen's bottom panel.
void showComputerStatus(const char* text);
const char* computerStatusText();
inline constexpr int32_t computerStatusX = 8, computerStatusY = 410, computerStatusWidth = 200, computerStatusHeight = 14;

// When the start screen opens and the last computer turn was stopped before its end (the
// program closed or killed in the middle of it), asks whether to continue it from the quick
// save (the map screen's start kind 1); either answer clears the note.
void offerInterruptedGame();

} // namespace tavik
