#pragma once
// The turn screen (pop-up 3) between force turns: the force's picture and "<force> Turn <n>".
// A key or a click posts message 6, which starts the phase on every machine; in network play
// only once both players have said they are ready (message 7, posted from the screen's tick).
#include <cstdint>

#include "engine/xEvent.h"

class xcElementList;

namespace tavik {

// Opens pop-up 3 for `force` over the map screen.
void showTurnScreen(int force);
void closeTurnScreen();
bool turnScreenIsOpen();
void redrawTurnScreen();

// "U.S. Turn 3": the caption for force and turn.
void turnScreenCaption(int force, int turn, char* out, int outSize);

int16_t turnScreenEvent(const xcEvent* event);
void turnScreenPaint(xcElementList* screen);

} // namespace tavik
