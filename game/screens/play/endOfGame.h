#pragma once
// The end of the game: who won and whose outcome this machine shows, the two-second zoom of
// the end picture and the end-of-game screen (base screen 5) with the closing text, the
// victory emblem and its four buttons (Status, Continue, New Game, Quit).
#include "engine/input/xEvent.h"

#include <cstdint>

class xcElementList;

namespace tavik {
struct GameModel;
class GameDispatcher;
} // namespace tavik

namespace tavik::screens {

// The ending codes: the outcome one side's player reads.
enum EndingCode : int16_t {
    endingNone = 0,
    endingAlliedVictory = 1,
    endingAlliedDefeat = 2,
    endingAxisVictory = 3,
    endingAxisDefeat = 4,
};

// Everything the outcome shown on this machine depends on.
struct EndingSituation {
    bool alliedWon = false;   // the Allied projected total is the greater (a tie is the Axis's)
    bool network = false;
    bool mayActHere = false;  // network play: this machine's player may act
    int16_t sideToMove = 0;
    bool email = false;
    bool alliedHuman = false; // played by a person before the computer's sides were handed over
    bool axisHuman = false;
};

// A network machine shows its own side's outcome; e-mail play the Axis outcome; a solo game
// the winner's victory when both sides were people's, the Axis outcome when only the Axis was,
// else the Allied outcome.
int16_t endingCodeFor(const EndingSituation& situation);
// The situation of `model` on the machine of `dispatcher`; the totals are projected without
// writing anything.
EndingSituation endingSituationOf(const GameModel& model, const GameDispatcher& dispatcher, bool alliedHuman,
                                  bool axisHuman);

// The end picture (bitmap 118) and the closing text of a code; an unknown code has the
// "error" picture and no text.
const char* endPictureName(int16_t code);
const char* closingTextName(int16_t code);

// One step (1-20) of the zoom: the central 32 i x 24 i area of the 640 x 480 picture, split
// into its quarters, each in its corner of the screen; step 20 shows the whole picture.
struct ZoomPiece {
    int32_t sourceX, sourceY, width, height, screenX, screenY;
};
void zoomPieces(int32_t step, ZoomPiece out[4]);
inline constexpr int32_t kZoomSteps = 20;

// Assigns the end picture of `code` to bitmap 118 and zooms it onto the screen in 20 steps of
// 100 ms through the engine's pumping waits; false when the program is quitting.
bool zoomEndPicture(int16_t code);
// The turn sequence's end of the game on the program's session: the outcome, the zoom (through
// the engine's pumping waits) and the end screen.
void doGameEndAnimation(bool axisHuman, bool alliedHuman);
void openEndScreen();
// The code shown by the last end of the game (endingNone before any).
int16_t shownEndingCode();
// Pages of the closing text loaded on the end screen (0 when it could not be shown).
int32_t closingTextPages();
bool endScreenIsOpen();

namespace endControl {
inline constexpr int32_t status = 1, continueGame = 2, newGame = 3, quit = 4, text = 5;
} // namespace endControl

// Where the victory emblems lie in bitmap 119 and where the screen shows them.
inline constexpr int32_t kEmblemSheetAlliedX = 312, kEmblemSheetAxisX = 30, kEmblemSheetY = 236;
inline constexpr int32_t kEndEmblemWidth = 256, kEndEmblemHeight = 237, kEndEmblemX = 342, kEndEmblemY = 98;

int16_t endScreenEvent(const xcEvent* event);
void endScreenRedraw(xcElementList* screen);
void endScreenPhase(int32_t phase);

} // namespace tavik::screens
