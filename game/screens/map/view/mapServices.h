#pragma once
// The map screen's services: what its panels, animations and pop-ups ask of it (the screen's
// state and deferred requests, the view and its sheets, redraws and scrolls, the window pump).
// They live below the panels and pop-ups, so these never include the map screen itself; the
// map screen (mapScreen.h) carries out the deferred requests at its next event.
#include <cstdint>

#include "game/screens/map/view/mapView.h"

struct xcEvent;
class xcElement;

namespace tavik {

// Start kinds of doMapScreen: 0 a new game, 1 the quick save, 2 a numbered save, 3 an e-mail
// turn file, 4 a network file (all three as last chosen on the start screen), 5 only refresh
// after a load done elsewhere.
enum mapStartKind : int16_t {
    mapStartNew = 0, mapStartQuickSave = 1, mapStartSave = 2, mapStartEmail = 3, mapStartNetwork = 4, mapStartRefresh = 5
};

// Redraw levels: the larger magnitude wins.
enum mapRedrawLevel : int16_t {
    mapRedrawChanged = -17, mapRedrawAll = -19, mapRedrawRescrollSmooth = -20, mapRedrawRescroll = -21
};

// Deferred commands, the lowest pending first.
enum mapScreenCommand : int {
    mapCommandBridgeResult = 1, mapCommandNextTurn = 2, mapCommandPhaseStart = 3, mapCommandRestart = 4,
    mapCommandSidePanel = 5, mapCommandTurnStatus = 6, mapCommandWithdrawals = 7
};

// The map screen's controls.
namespace mapControl {
inline constexpr int32_t hScroll = 1, vScroll = 2, firstOrder = 3, lastOrder = 11;
// The order buttons, firstOrder to lastOrder.
inline constexpr int32_t orderRange = 3, orderCentre = 4, orderNextUnit = 5, orderMove = 6, orderClear = 7;
inline constexpr int32_t orderUndo = 8, orderDeselect = 9, orderHold = 10, orderDone = 11;
inline constexpr int32_t borders = 12, units = 13, zones = 14, supply = 15, endTurn = 16;
inline constexpr int32_t map = 17, minimap = 18, unitPanel = 19, markerSlots = 20, footSteps = 21, armourSteps = 22;
inline constexpr int32_t supplyActions = 23, blowBridge = 24, buildBridge = 25, turnText = 26, weatherText = 27;
inline constexpr int32_t gameMenu = 28, status = 29, alliedOb = 30, axisOb = 31, history = 32, unitSlots = 33;
inline constexpr int32_t schedule = 34, equipment = 35, messageLog = 36, dimActed = 37, dimUnready = 38;
inline constexpr int32_t minimise = 39, mapDetail = 40;
} // namespace mapControl

struct MapScreenState {
    int16_t startKind = mapStartNew;
    int16_t startPending = 1;      // the start kind has still to be carried out
    int16_t startJustRan = 0;
    int16_t resumeTurn = 0;        // the argument of the next nextForceTurn
    int16_t queueTurnOnOpen = 1;
    uint16_t pendingCommands = 0;  // bit n set: command n waits
    int withdrawalUnits = 0;       // the count command 7 tells (kept with the command)
    int16_t redrawLevel = 0;
    int16_t rescrollX = 0, rescrollY = 0;
    bool refreshSelectNext = false, refreshView = false, refreshSidePanel = false, refreshMinimap = false;
    int16_t lampReinforcements = -1, lampLog = -1;
    bool open = false;             // base screen 2 is open
    bool viewCopyPending = false;  // the view changed while a pop-up covered it
    bool scrollBarsPending = false;  // the view moved while a pop-up covered the scroll bars
    // Requests of the two timer slots (set by the timers, served by the next event).
    bool secondTickDue = false, fastTickDue = false;
    // What ran, for the log and the tests.
    int commandsRun[8] = {};
    int openCount = 0;
    int16_t lastOpenKind = -1;
};
MapScreenState& mapScreenState();

// Deferred requests, carried out by the map screen's next event.
void requestMapRedraw(int16_t level);
// Queues command 1-7 (4 re-arms the start kind); answers the lowest command pending before.
int queueMapCommand(int command);
// Queues command 7 with the number of units withdrawn; withdrawals made while it waits add to
// its count, so what it tells is what went, whatever phase starts run before it.
void queueWithdrawalNotice(int units);
// Takes the count of the waiting command 7 (0 when none), leaving none.
int takeWithdrawalNoticeUnits();
void requestRescrollAfterLoad(int32_t col, int32_t row, bool otherScenario);
// 2 select the next unit, 3 re-apply the view, 4 reset the side panel.
void setMapRefreshFlags(int flag);
void requestMinimapRefresh();

// Keeps the window alive during long work (a move, a combat, the computer's turns): the
// waiting window messages are handed on (close, paint, timer ticks, so the clocks keep
// running), the music is served, and the queued engine events are dropped, so that clicks
// made while the game was busy do not become commands of the screen that comes next. Once the
// program is asked to close, no more messages are taken (the quit waits for the main loop).
// Shows what was drawn.
void pumpWindowMsgs();
// The view bitmap as it is now goes to the screen at once (when the map is on top).
void showMapViewNow();
// An immediate full redraw of the map view, shown at once.
void forceMapDraw();

// Whether base screen 2 is the top screen.
bool mapScreenIsTop();
// Whether base screen 2 is open under whatever pop-ups cover it.
bool mapScreenIsBase();

// The view of the map screen (one for the program).
MapView& mapScreenView();
// Draws the view into the view bitmap at `level` and, when the map is not covered, onto the
// screen.
void redrawMapView(int16_t level);
// Scrolls to an origin (-1 keeps that coordinate), smoothly.
void scrollMapViewTo(int32_t col, int32_t row);
// Moves the view to an origin at once (a drag on the minimap).
void jumpMapViewTo(int32_t col, int32_t row);
// The engine's bitmaps as the sheets the view and the panels draw from.
MapSheets& mapScreenSheets();

// What the view shows of the selection: the movement left after moving it to (col, row) for
// the cost marker (-1 for none), and whether the range display shades (col, row) because the
// selection cannot reach it or would not fit. The program's view reads both.
int32_t costMarkerValue(int32_t col, int32_t row);
bool selectionBlockedAt(int32_t col, int32_t row);

// What runs each time the view bitmap has gone to the screen; the marker animation above the
// view sets it, so that the selection's marker, which the copy covered, is drawn again at once.
void setAfterMapViewShown(void (*hook)());

// The options in use reach the map: detail, grid, labels and the counter choice (the counter
// sheets recomposed when `rebuildCounters`), with a full redraw.
void applyMapDisplayOptions(bool rebuildCounters);

// While the computer plays, a flush of the queued events notes an Escape among those it drops
// (the window pump and the computer's Escape poll both flush), so the poll still sees it.
void noteDroppedEscape(const xcEvent& dropped);
// Set by noteDroppedEscape; the computer's Escape poll reads and clears it.
bool& droppedEscapeSeen();

// ---- shared with the map screen's own code --------------------------------------------------
namespace mapParts {
// The map screen's own element `id` (never one of a pop-up over it); null when it is not open.
xcElement* element(int32_t id);
template <typename Bar>
Bar* bar(int32_t id) {
    return dynamic_cast<Bar*>(element(id));
}
void setState(int32_t id, int32_t state);
// Draws the changed controls when the map screen is on top.
void drawDirty();
// Shows what was drawn, at once.
void presentNow();
// The view bitmap to the screen (or noted for later while a pop-up covers the map).
void copyViewToScreen();
void updateMapScrollBars();
// The view's grid, labels, detail and counter choice as the options in use say.
void syncDisplayWithOptions();
} // namespace mapParts

} // namespace tavik
