#include "game/screens/play/computerTurnView.h"

#include <string>

#include "engine/core/xDebug.h"
#include "engine/input/xcEventRing.h"
#include "engine/controls/xcScreen.h"
#include "engine/xVornCalls.h"
#include "engine/window/xcVorn.h"
#include "game/ai/computerOpponent.h"
#include "game/ai/programOpponent.h"
#include "game/model/records/fileBytes.h"
#include "game/model/session/gameSession.h"
#include "game/screens/map/orders/mapOrders.h"
#include "game/screens/play/mapScreen.h"
#include "game/screens/map/animations/markerAnimation.h"
#include "game/screens/common/messageBox.h"
#include "game/screens/map/view/miniMap.h"
#include "game/screens/map/panels/panelPicture.h"
#include "game/screens/common/resourceIds.h"
#include "game/screens/map/panels/sidePanel.h"

namespace tavik {

namespace {

constexpr int32_t kEscape = 27;

// A computer turn of a game of two computer sides was cut short because the program closes.
bool gStoppedByClose = false;
std::string gStatus;

bool closing() { return xVorn != nullptr && xVorn->xQuitSeen(); }

void continueAnswer(int answer) {
    if (answer != 1) {
        EngineFileStore files;
        noteComputerTurn(files, false);
        xDebugPrintf(0, "start screen: the interrupted computer turn is not continued\n");
        return;
    }
    xDebugPrintf(0, "start screen: continuing the interrupted computer turn\n");
    if (xScreenStack != nullptr) xScreenStack->xCloseScreen();
    doMapScreen(mapStartQuickSave);
}

} // namespace

bool computerTurnClosing() {
    if (!closing()) return false;
    // The program is to close: the turn stops at once, and the main loop ends the program.
    if (!gStoppedByClose) xDebugPrintf(0, "computer opponent: the program closes, the computer turn stops\n");
    gStoppedByClose = true;
    return true;
}

bool computerEscapePressed() {
    pumpWindowMsgs();
    if (computerTurnClosing()) return true;
    bool& seen = droppedEscapeSeen();
    const bool pressed = seen || xKeyQueued(kEscape);
    seen = false;
    // An Escape that comes in while the flush handles the window's messages counts next time
    // (the ring held none when nothing was pressed).
    xFlushEvents(pressed ? nullptr : &noteDroppedEscape);
    if (pressed) xDebugPrintf(0, "computer opponent: Escape pressed, people take both sides over\n");
    return pressed;
}

void showComputerStatus(const char* text) {
    gStatus = text != nullptr ? text : "";
    if (!mapScreenIsBase()) return;
    const PixelSurface picture = panelPictureSurface(), backdrop = mapBackdropSurface();
    if (!picture.valid() || !backdrop.valid()) return;
    copyRect(backdrop, computerStatusX, computerStatusY, computerStatusWidth, computerStatusHeight, picture,
             computerStatusX, computerStatusY, CopyMode::opaque);
    if (!gStatus.empty()) {
        xTextSetStyle(ids::fontSmall, 15, 0, 0, 1);
        xTextDrawBmap(ids::bitmapPanelPicture, computerStatusX + 2, computerStatusY + 1, gStatus.c_str());
    }
    showPanelRect(computerStatusX, computerStatusY, computerStatusWidth, computerStatusHeight);
}

const char* computerStatusText() { return gStatus.c_str(); }

void onComputerTurnStep(const char* step) {
    if (step == nullptr) return;
    const std::string s = step;
    if (s == "Change Turn") {
        setComputerTurnShown(true);
        showComputerStatus("Change Turn");
    } else if (s == "doAI") {
        showComputerStatus("forceMapDraw");
        // The phase start has run: the side panel shows the force whose turn it is now (its
        // queued redraw waits for an event that the computer's turns do not give).
        if (mapScreenIsBase()) drawSidePanel();
        if (mapScreenIsBase()) forceMapDraw();
        showComputerStatus("doAI");
    } else if (s == "End Turn") {
        showComputerStatus("End Turn");
    } else {
        return;
    }
    pumpWindowMsgs();
}

bool afterComputerTurns() {
    const bool stopped = gStoppedByClose;
    if (stopped) {
        // The quick save holds the start of the turn that was cut short: it can be continued.
        EngineFileStore files;
        noteComputerTurn(files, true);
        gStoppedByClose = false;
    }
    setComputerTurnShown(false);
    return stopped;
}

void installComputerScreenHooks(ComputerOpponent& opponent) {
    ComputerOpponentHost& host = opponent.host();
    host.escapePressed = computerEscapePressed;
    host.programClosing = computerTurnClosing;
    ComputerScreenHooks& s = host.screen;
    s.rangeDisplay = [](bool on) {
        MapDisplay& d = mapScreenView().display();
        const bool was = d.rangeDisplay;
        if (was != on) setMovementRangeShown(on);
        return was;
    };
    // The plain picture, at once: the computer's turn shows no view frame on it.
    s.plainMinimap = [] {
        if (!mapScreenIsBase()) return;
        const PixelSurface picture = panelPictureSurface();
        if (!picture.valid()) return;
        programMinimap().blitMinimap(gameSession().model(), picture, minimapScreenX, minimapScreenY, false);
        showPanelRect(minimapScreenX, minimapScreenY, minimapWidth, minimapHeight);
    };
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
