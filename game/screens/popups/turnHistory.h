#pragma once
// The turn history (pop-up 6): the whole map at 8 pixels a hex with the markers of a turn
// (overviewMarkers.h), the turn shown with its scroll bar and both sides' points of that turn,
// a replay of every recorded turn with its combat sites, and the combat sites of the turn
// shown. Its waits pump the engine's messages, so the window stays alive; a key, a click or a
// close request ends a replay or an animation at once.
#include <cstdint>
#include <string>

#include "engine/input/xEvent.h"
#include "game/model/records/GameModel.h"

class xcElementList;

namespace tavik::screens {

namespace historyControl {
inline constexpr int32_t turnLabel = 1, turnBar = 2, alliedPoints = 3, axisPoints = 4, close = 5, previous = 6, next = 7,
                         replay = 8, combats = 9;
} // namespace historyControl

struct TurnHistoryView {
    bool open = false;
    int turnShown = 0;
    bool replaying = false;
    bool stampsMissing = false;   // the overview shows no markers
    int replayTurnsShown = 0;     // turns the last replay showed
    int sitesAnimated = 0;        // combat sites the last animation showed
};
const TurnHistoryView& turnHistoryView();

// The texts of labels 1, 3 and 4 for a turn shown: "Turn %d" ("-" past the last turn), and each
// side's points of that turn ("-" for 0); the current totals for the current turn or later.
struct TurnHistoryTexts {
    std::string turn, allied, axis;
};
TurnHistoryTexts turnHistoryTexts(const GameModel& model, int turnShown);

// Opens the pop-up on the current turn.
void openTurnHistory();
// Shows turn `turn` (1 to the current turn; others are refused).
bool showHistoryTurn(int turn);
// Replays the recorded turns from the first; answers true when input or a close request ended it.
bool replayTurns();
// The combat sites of the turn shown, one after the other: every combat of the turn, or with
// `wholeTurn` false the shown side's phase's alone (the replay after the last turn shows each
// side's phase by itself); true when stopped early.
bool animateCombatMarks(bool wholeTurn = true);

int16_t turnHistoryEvent(const xcEvent* event);
void turnHistoryRedraw(xcElementList* screen);
void turnHistoryPhase(int32_t phase);

} // namespace tavik::screens
