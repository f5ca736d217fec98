#pragma once
// The turn screen (pop-up 3) between force turns: the force's picture and "<force> Turn <n>".
// A key or a click posts message 6, which starts the phase on every machine; in network play
// only once both players have said they are ready (message 7, posted from the screen's tick).
#include <cstdint>

#include "engine/input/xEvent.h"

class xcElementList;

namespace tavik {

struct GameModel;

// Opens pop-up 3 for `force` over the map screen.
void showTurnScreen(int force);
void closeTurnScreen();
bool turnScreenIsOpen();
void redrawTurnScreen();

// Whether the turn screen of the side to move hands the game over to another person at this
// computer (hot seat: the view on screen is the other side's). Then the map stays covered
// while the turn screen is open.
bool turnScreenHandsOver(const GameModel& model);
bool turnScreenCurtainUp();
// Covers the screen under the turn screen again after the map repainted itself there.
void drawHandoverCurtain();

// The caption's palette entry: at one computer always the same; in a network game by whether
// both players said they are ready and whether this player may act (or the game is over).
int32_t turnCaptionColour(bool networkGame, bool bothReady, bool mayAct);

// "U.S. Turn 3": the caption for force and turn.
void turnScreenCaption(int force, int turn, char* out, int outSize);

int16_t turnScreenEvent(const xcEvent* event);
void turnScreenPaint(xcElementList* screen);

} // namespace tavik
