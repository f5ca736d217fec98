/*
 * Connects the computer opponent with the map screen while it plays, and offers to resume a turn
 * that was cut short. The hooks let the opponent redraw the map, switch the marker and queue panel
 * updates. The Escape poll pumps platform messages, looks into the event queue and then flushes
 * it, with gEscapeSeen carrying a key press from one flush to the next poll. The offer ends in
 * continueAnswer, which either clears the note or opens the map from the quick save.
 */
#include "game/screens/computerTurnView.h"

#include "engine/core/xDebug.h"
#include "engine/xcEventRing.h"
#include "engine/xcScreen.h"
#include "engine/xcVorn.h"
#include "game/ai/computerOpponent.h"
#include "game/ai/programOpponent.h"
#include "game/model/fileBytes.h"
#include "game/model/gameSession.h"
#include "game/screens/mapOrders.h"
#include "game/screens/mapScreen.h"
#include "game/screens/markerAnimation.h"
#include "game/screens/messageBox.h"

namespace tavik {

namespace {

constexpr int32_t kEscape = 27;
// However busy the platform is, one poll hands on at most this many messages.
constexpr int kPollMessageLimit = 64;

bool gEscapeSeen = false;

void handOnPlatformInput() {
    if (xVorn == nullptr || xVorn->xGetPlatform() == nullptr) return;
    vorn::platform::EventSource& events = xVorn->xGetPlatform()->events();
    // Pumping also ends once quit is seen, so a closing program takes no further messages from
    // here.
    for (int n = 0; n < kPollMessageLimit && events.hasMessage() && !xVorn->xQuitSeen(); ++n) xVorn->xPumpOnce(0);
}

void continueAnswer(int answer) {
    if (answer != 1) {
        EngineFileStore files;
        // Clearing the note keeps the question from coming back at the next start.
        noteComputerTurn(files, false);
        xDebugPrintf(0, "start screen: the interrupted computer turn is not continued\n");
        return;
    }
    xDebugPrintf(0, "start screen: continuing the interrupted computer turn\n");
    if (xScreenStack != nullptr) xScreenStack->xCloseScreen();
    doMapScreen(mapStartQuickSave);
}

} // namespace

void noteQueuedEscape() {
    // The busy test matters: an Escape typed at another time would otherwise be remembered and
    // stop the next computer turn.
    if (gameSession().model().machine.computerBusy && xKeyQueued(kEscape)) gEscapeSeen = true;
}

void noteDroppedEscape(const xcEvent& dropped) {
    if (gameSession().model().machine.computerBusy && dropped.kind == xk_EVENT_KEY && dropped.code == kEscape)
        gEscapeSeen = true;
}

bool computerEscapePressed() {
    handOnPlatformInput();
    // Read before the flush below empties the queue.
    const bool pressed = gEscapeSeen || xKeyQueued(kEscape);
    // Cleared before the flush, because the flush's watch may set it again and clearing it
    // afterwards would lose that Escape. When Escape was found no watch is passed: the key may
    // still be in the queue and would be counted a second time at the next poll.
    gEscapeSeen = false;
    // An Escape that comes in while the flush handles the window's messages counts next time
    // (the ring held none when nothing was pressed).
    xFlushEvents(pressed ? nullptr : &noteDroppedEscape);
    if (pressed) xDebugPrintf(0, "computer opponent: Escape pressed, people take both sides over\n");
    return pressed;
}

void installComputerScreenHooks(ComputerOpponent& opponent) {
    ComputerOpponentHost& host = opponent.host();
    host.escapePressed = computerEscapePressed;
    ComputerScreenHooks& s = host.screen;
    // Answers the setting as it was, so the caller can put it back later. An unchanged setting is
    // skipped, since setMovementRangeShown asks for a redraw of the whole map.
    s.rangeDisplay = [](bool on) {
        MapDisplay& d = mapScreenView().display();
        const bool was = d.rangeDisplay;
        if (was != on) setMovementRangeShown(on);
        return was;
    };
    s.plainMinimap = [] { requestMinimapRefresh(); };
    s.resetTurnIndicators = [] { updateTurnIndicators(1); };
    // Each order the computer gives is seen as it happens.
    s.redrawMap = [] {
        if (!mapScreenIsBase()) return;
        redrawMapView(mapRedrawChanged);
        pumpWindowMsgs();
    };
    s.markerAnimation = setMarkerAnimation;
    s.redrawTurnStatus = [] { queueMapCommand(mapCommandTurnStatus); };
    s.restoreBottomPanel = [] { queueMapCommand(mapCommandSidePanel); };
}

void offerInterruptedGame() {
    if (gameSession().model().machine.networkGame) return;
    EngineFileStore files;
    if (!computerTurnInterrupted(files)) return;
    xDebugPrintf(0, "start screen: the last computer turn was stopped before its end\n");
    showMsgBox(3, 4, "Continue Game", "The last game stopped during", "the computer's turn.", "Continue it?", continueAnswer);
}

} // namespace tavik
