#pragma once
// What the player does on the map screen, turned into selections and orders: picking a stack of
// the force to move, setting its destination, moving it and taking the move back, the order
// buttons 3-11, stack groups, the next-unit search, the bridge modes and the assault. Every
// order goes out as a game message through the dispatcher (10 move, 11 commit, 12 undo,
// 13/14 bridges, 15 assault); the selection, the visited and group marks and the highlights
// are this machine's own.
#include <cstdint>

#include "engine/input/xEvent.h"
#include "game/screens/map/orders/mapPointer.h"

namespace tavik {

struct GameModel;
class SpecialPanel;

// This machine's order state.
struct MapOrdersState {
    MapPointerModes modes;
    // Where the next-unit search measures from: the last moved or selected stack's hex.
    int32_t nextOriginCol = 0, nextOriginRow = 0;
    int pointerType = mapPointer::arrow;  // the pointer last set over the map screen
};
MapOrdersState& mapOrdersState();
// The program's special-phase panel, on the program's session and these orders' pointer modes.
SpecialPanel& specialPanel();
// A new phase: the search starts from (0, 0) and no pointer mode is on.
void resetMapOrders();

// The map-screen point (x, y) with the event's or pointer's modifiers (2 Ctrl) as the pointer
// rules read it.
MapPoint mapPointOnScreen(int32_t x, int32_t y, int32_t modifiers);
// Sets the pointer for (x, y) over the map screen; answers its type.
int updateMapPointer(int32_t x, int32_t y, int32_t modifiers);

// An event of the map picture (press, drag, hold, release; `flags` bit 0 the right button, the
// rest the modifiers) at screen point (x, y). Answers true when it changed the selection, the
// view's marks or posted an order.
bool onMapEvent(int32_t kind, int32_t x, int32_t y, int32_t flags);

// Order buttons 3-11: 3 movement range, 4 centre, 5 next unit, 6 move, 7 clear the
// destination, 8 undo, 9 deselect, 10 hold (group mark 4), 11 done (group mark 2).
bool doOrderCommand(int32_t id);
// The state an order button should have now: 0 enabled, 2 disabled.
int32_t orderButtonState(int32_t id);

// Buttons 24 (blow) and 25 (build): switch the bridge mode. The state of a bridge button:
// 0 enabled (the mode is on or the stack can act), 2 disabled.
bool toggleBridgeMode(int32_t id);
int32_t bridgeButtonState(int32_t id);
// Switches the bridge modes (`bridge`) or the special-phase picks (`special`) off.
void clearPointerModes(bool bridge, bool special);
// Before a control of the map screen acts: the order buttons 3-5 end a bridge mode; the other
// order and view buttons, End Turn and the report, menu and window buttons (6-16, 28-32,
// 34-39) end every pointer mode, so that no pick waits behind a report or a later order. The
// turn history (32) first commits a pending move: the replay shows it as done.
void beforeMapControl(int32_t id);

// Space (put = true): the moving units of the selection form one stack group, the lowest free
// number (findFreeGroupNumber), and a message box says so when none is free; Backspace
// (put = false): they leave it. Needs two units in the panel.
bool groupOrUngroupStack(bool put);
// A click on slot 0-2 of the stack panel: its unit moves with the selection or stays. The
// first slot's unit leads: told to stay it gives the lead to the next unit that moves and
// goes last; when it moves alone it cannot stay, and a message box says so. A unit told to
// move along takes the lead's stack group; a lead without one first gets the lowest free
// number (findFreeGroupNumber, as Space), and when none is free a message box says so and
// nothing changes.
bool onUnitSlotClick(int slot);

// Selects the stack of the force to move that `unit` stands in, the unit first.
void selectStackOfUnit(int unit);

// Selects the nearest unit that can still act; with none, deselects. Answers whether one was.
bool selectNextUnit();
// Key "0": the view centred on the selected stack.
void recentreOnSelection();
// Order button 3's display: the hexes the selection cannot reach are shaded.
void setMovementRangeShown(bool shown);

// Message reactions of this machine's screen (the map screen's observer calls them).
// After a move this machine posted: a stack that cannot go on is marked done and the next unit
// is selected.
void afterOwnMove();
// After a combat was applied here: the selection keeps the units of its stack that are still
// on the map, with their steps, attack and defence as the combat left them; a stack that lost
// every unit is deselected. The stack panel shows it at once.
void refreshSelectionAfterCombat();
// Only this machine's display: the selected stack's hex carries the selected mark, no other.
void markSelectedHex();
// After an undo was applied here: the map shows the restored stack's path, no stale marks; on
// the machine that views the force to move the next-unit search measures from the hex the
// taken-back units stand on again.
void showPathAfterUndo();
// The distances of the range display and the cost marker follow the selection after a change.
void refreshSelectionDistances();

// The engineering result of the bridge order this machine posted last (bridgeResult of
// game/model/rules/bridges.h), once, after the order was applied.
int takeBridgeResult();

} // namespace tavik
