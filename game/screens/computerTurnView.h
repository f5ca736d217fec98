#pragma once
// What the window shows while the computer plays a force turn, and the player's way to stop a
// game of two computer sides with Escape: the opponent's screen hooks and its Escape poll, as
// the map screen gives them. Also the offer to continue a game that was stopped in the middle
// of a computer turn.
struct xcEvent;

namespace tavik {

class ComputerOpponent;

// Gives the opponent the map screen's hooks and the Escape poll.
void installComputerScreenHooks(ComputerOpponent& opponent);

// The Escape poll: lets the platform hand on the input it holds, then answers whether an
// Escape waits anywhere among the queued events (or was seen by an earlier drop). The queued
// events are dropped: while the computer plays, clicks are not orders.
bool computerEscapePressed();
// Called before the queued events are dropped while the computer plays, so an Escape queued
// behind other events is not lost.
void noteQueuedEscape();
// The same for one event a flush drops (xFlushEvents' watch).
void noteDroppedEscape(const xcEvent& dropped);

// When the start screen opens and the last computer turn was stopped before its end (the
// program closed or killed in the middle of it), asks whether to continue it from the quick
// save (the map screen's start kind 1); either answer clears the note.
void offerInterruptedGame();

} // namespace tavik
