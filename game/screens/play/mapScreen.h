#pragma once
// The map screen (base screen 2): the hex map with its tool bar, side panel and stack panel,
// on which every force turn is played. This is its controller: opening it with a start kind,
// the screen's four callbacks, and the deferred work other parts of the game ask for (map
// commands, refresh flags, a redraw level, a rescroll after a load), carried out at the
// screen's next event.
//
// The screen plays through the program's game session: the turn sequence reaches it through
// its hooks (map commands, the turn screen), and it follows every applied message through the
// dispatcher's observer. It never writes the game state itself; what it changes is posted as
// a message.
//
// What the panels and pop-ups ask of the map screen (its state, view, redraw requests, the
// window pump) is in mapServices.h, which sits below them; this header adds what only the
// screen's own room and the rooms above it use.
#include <cstdint>

#include "engine/input/xEvent.h"
#include "game/screens/map/view/mapServices.h"

class xcElementList;

namespace tavik {

class GameSession;

// Opens the map screen with a start kind.
void doMapScreen(int16_t kind);
// The screen's callbacks (the tests drive them).
int16_t mapScreenOnEvent(const xcEvent* event);
void mapScreenOnOpen(xcElementList* screen);
void mapScreenOnPointer(int32_t x, int32_t y, int16_t modifiers);
void mapScreenOnCommand(int32_t phase);

// Flips between the detailed and the plain tiles and redraws.
void switchMapDetail();
void updateTurnIndicators(int reset);
// The computer's turns begin (buttons disabled, path markers hidden, the status line) or are
// over (the buttons back, the status line empty).
void setComputerTurnShown(bool on);

// The turn's time is up: every pop-up closes, the selection is dropped, the map is redrawn.
void clearMapForTimeUp();
void toggleMapOption(int n);
void toggleShowUnits();

// The map screen's hooks on the session: turn screen, map commands, screens of the turn's end
// and start, and the observer. Done once by doMapScreen; public for tests that build the
// screen over a session of their own.
void installMapScreenHooks(GameSession& session);

} // namespace tavik
