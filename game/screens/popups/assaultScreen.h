#pragma once
// The assault screen (pop-up 5): preparing an attack on one enemy hex. Message 15 marks the
// target on every machine; the machine whose player moves the force to move opens this
// screen over the map. The player chooses who takes part (add everything allowed, take
// everything out, add the best supports, air support, air strike, a unit of the strip, the
// stack that opened the assault with Space and Backspace), looks at the target in a close
// view or on a zoomed map, picks another own hex of either view for the strip, and then
// executes (message 19) or cancels (message 16).
//
// The participants and the odds are the combat set-up's (CombatSession); the screen keeps
// only which hex the strip lists and which view is shown. It follows messages 15, 16 and 19
// through the dispatcher's observer and changes the shared game only by posting them.
#include <cstdint>

#include "engine/input/xEvent.h"

class xcElementList;

namespace tavik {

class CombatSession;
class GameSession;
struct GameModel;

// The pop-up's controls.
namespace assaultControl {
inline constexpr int32_t info = 1, bestSupport = 2, airSupport = 3, airStrike = 4, addAll = 5, takeOut = 6;
inline constexpr int32_t cancel = 7, execute = 8, switchView = 9, views = 10, strip = 11;
inline constexpr int32_t title = 20, odds = 21, attack = 22, defence = 23, shift = 24, supports = 25, air = 26;
inline constexpr int32_t stripCaption = 27, viewCaption = 28, groundCaption = 29;
// Under the attack and defence readouts: what changed them (the river, the division, dug in).
inline constexpr int32_t attackFigures = 30, defenceFigures = 31;
// The target's ground, hex-shaped, in the readouts' well under the texts.
inline constexpr int32_t groundX = 24, groundY = 296;
} // namespace assaultControl

// Operations on the participant lists: 1 can anything still be added, 2 add everything
// allowed (the best two supports, every allowed attacker, air support and the air strike
// when offered), 3 does anything take part, 4 take everything out.
enum assaultListOp : int { assaultCanAdd = 1, assaultAddAll = 2, assaultAnyTaking = 3, assaultTakeAllOut = 4 };

struct AssaultScreenState {
    bool open = false;
    int32_t targetCol = 0, targetRow = 0;
    int32_t shownCol = 0, shownRow = 0;  // the hex whose stack the strip lists
    bool zoomed = false;                 // the zoomed map instead of the close view
    int16_t group[3] = {};               // the stack that opened the assault
    int16_t strip[3] = {};               // the units the strip shows
    int stripCount = 0;
    // Execute posted the combat: the screen waits for it to be applied, then shows the strip
    // with what the combat took and the result over it; OK on the result closes the screen.
    bool executing = false;
    bool resultShown = false;
};
AssaultScreenState& assaultScreenState();
// The set-up of the assault being prepared; null when none is.
CombatSession* assaultCombat();

// Whether `unit` may take part now. Unit 0 asks whether an assault is being prepared; with
// `noRangeOnly` a unit with a range is never eligible.
bool isAssaultEligible(int unit, bool noRangeOnly);
// The list operations above; answers 1 or 0 for the questions, whether anything changed
// for the others. The odds are recomputed.
int updateAssaultList(int op);
// Button 2: with supports up to the limit (or every listed support) taking part, all of them
// are taken out; otherwise the best one not taking part is added.
int addOneBestSupport();
// Space (removeAll false): every unit of the opening stack that does not take part is added.
// Backspace (true): only when every one of them takes part, they are all taken out.
void toggleAssaultGroup(bool removeAll);
// A click on the views at (x, y) of the frame: an own hex of the play area becomes the hex
// the strip lists. Answers whether it did.
bool onAssaultMapClick(int32_t x, int32_t y);
// A click on the strip at x (relative to it): the unit of that slot is switched in or out
// when it may take part. Answers whether it was.
bool onAssaultUnitClick(int32_t x);

// The control states the set-up allows now: 0 enabled, 2 disabled.
int32_t assaultButtonState(int32_t control);
// The odds column as the screen writes it ("3:1"; column 0 "under 1:1.5").
const char* assaultOddsName(int column);

// Opens the screen on the target (message 15 applied here, this machine's player moves).
void beginAssaultOnHex(int32_t col, int32_t row);
bool assaultScreenIsOpen();
// Gives the open assault up as Cancel does (message 16): the turn's time ran out.
void cancelAssaultScreen();
// The pop-up's callbacks.
int16_t assaultScreenOnEvent(const xcEvent* event);
void assaultScreenOnRedraw(xcElementList* screen);
void assaultScreenOnPhase(int32_t phase);
void refreshAssaultScreen();

// The screen's observer on the session's dispatcher (messages 15, 16 and 19).
void installAssaultScreenHooks(GameSession& session);

} // namespace tavik
