#pragma once
// Selecting a stack, planning its move and executing move orders (message 10), with the one
// pending undo snapshot that messages 11 (commit) and 12 (undo) act on.
//
// The selection (GameModel::order, the visited flag, destinations, stack groups) is this
// machine's own: execution reads only what message 10 carries and the shared state. Every
// machine takes the same undo snapshot when it applies a move, so an undo restores the same
// state everywhere.
#include <cstdint>
#include <functional>
#include <memory>

#include "game/model/records/GameModel.h"
#include "game/model/records/hexGeometry.h"
#include "game/model/rules/ruleHooks.h"

namespace tavik {

class GameDispatcher;

inline constexpr int maxUndoSteps = 29;          // a longer move cannot be taken back
inline constexpr int undoPositions = maxUndoSteps + 1;
inline constexpr int destinationMarker = 31;

struct moveUndoRecord {
    bool available;
    uint32_t gamesLoaded; // the model's count of loaded games when the record was taken
    bool marker;          // the pending action is a marker placement
    int16_t markerSide;   // 1 air-interdiction slot, 0 Greif slot
    int16_t markerSlot;
    bool singleUnit;      // a replacement or supply action of one unit
    // This machine's map view origin when the record was taken (MoveRules::viewOrigin). Each
    // machine keeps its own: the record is never saved, sent or hashed.
    HexXY viewOrigin;
    moveOrder order;
    unitRecord units[3];
    int16_t positions;
    HexXY position[undoPositions];
    bool saved[undoPositions][6];
    mapCell cells[undoPositions][6];
};

// Overlay marker of a path hex entered through side a (seen from the hex) and left in
// direction b (a != b): 1-30.
int pathPieceMarker(int enteredFrom, int leftToward);

// A received move order fits the game: path bytes 1-6 up to a 0 (or all 100 of them), its
// stack of the force to move on the stack hex, no unit twice. Null when it may be applied.
const char* checkReceivedMove(const GameModel& model, const moveOrder& order);

// What this machine's own rules let the order's moving units do in the game as it stands,
// whatever the order claims about them: each step is priced from the movement tables of the
// smallest movement class among the units (as the plan was), may not cost more than the
// smallest allowance, may not enter a hex the other side holds, and all of them together may
// not cost more than the fewest operation points; each unit must also be able to take every
// step in its own class and pay for all of them from its own points; the stack must fit on
// the hex it ends on.
// Null when the order's whole path length keeps to that, else why not. The movement tables
// must be built.
const char* checkMoveClaims(const GameModel& model, const moveOrder& order);
// The most steps of the order's path, up to its path length, that keep to those rules and
// end where the stack fits: what a poster trims its order to before sending it.
int movableSteps(const GameModel& model, const moveOrder& order);
// The group marks of order buttons 11 (done) and 10 (hold), in unitGroupMarks: this machine's
// own notes, which the next-unit search passes over.
inline constexpr uint16_t unitDoneMark = 0x0002, unitHoldMark = 0x0004;
static_assert((unitDoneMark | unitHoldMark) == unitGroupMarks);

class MoveRules {
public:
    MoveRules(GameDispatcher& dispatcher, const RuleHooks& hooks);

    // ---- selection (this machine) ----
    void selectStack(const int16_t units[3]);
    void selectStackOfUnit(int unit);
    void clearSelection(bool keepPath);
    // The selection stays, its destination goes: the moving units' planned destinations, the
    // path and its marks and the path's cache key.
    void clearDestination();
    // Sets a group mark (unitHoldMark, unitDoneMark) on the moving units of the selection.
    void markMovingUnits(uint16_t mark);
    // Puts the moving units of the selection in stack group `group` (0: none).
    void setMovingStackGroup(unsigned group);
    // Measures every hex the selection can reach (the range display's distances); the path's
    // cache key is dropped, since the flood replaced the distances its path was read from.
    void floodSelectionReach();
    // Only the selected stack's hex carries the selected mark (this machine's display).
    void markSelectedHex();
    // 1 when the selection can reach (x, y); overStack becomes 1 when it would not fit there.
    int canMoveSelectionTo(int x, int y, int* overStack) const;
    // Plans (and marks) the path to (x, y); with execute posts message 10. False when
    // nothing is selected or (x, y) is off the map.
    bool setDestination(int x, int y, bool execute, bool fromComputer);
    // Marks the planned path and sets the order's path length to the executable steps.
    void markPath(moveOrder& order);
    void erasePathMarks();
    // Order button 8: post message 12 with the selection.
    bool sendUndo();
    // Posts message 11 when an undo record exists.
    bool sendMoveCommit(int flag);

    // ---- undo (every machine) ----
    bool recordMoveUndo(const moveOrder& order);
    void recordSingleUnitMove(int unit);
    void recordMarkerUndo(int side, int slot);
    // A record taken before a saved game was loaded over the model is not available.
    bool undoAvailable() const;
    const moveUndoRecord& undoRecord() const { return undo_; }
    // Drops the record: the pending action becomes final (message 11, or any later order).
    void commitUndo();
    // Message 11: the pending record is dropped; the units it moved are first seen by the
    // enemy as they stand now (a level that fell is kept and their hex recounted).
    void onMoveCommit();

    // ---- message handlers ----
    void onMoveOrder(const moveOrder& order, bool poster);
    void onUndo(const moveOrder& order, bool poster);

    // What message 21's handler gives back when a single-unit action is undone.
    std::function<void(GameModel&, int unit, bool supplyActionBack, bool stepBack)> singleUnitUndone;
    // Takes a marker placement back (the special-phase panel's work).
    std::function<void(GameModel&, int side, int slot)> markerUndone;
    // Each step of an executed move, once the stack stands on (toX, toY) and both hexes were
    // recounted (the map screen slides the stack there). Empty: nothing.
    std::function<void(const moveOrder& order, int fromX, int fromY, int toX, int toY)> stepTaken;
    // Where this machine's map view stands, kept with each move or single-unit snapshot.
    // Empty: (0, 0).
    std::function<HexXY()> viewOrigin;
    // An undo on the machine that views the force to move puts its view back where it stood
    // when the move was made. The view is this machine's own, so the watching machine keeps
    // its view. Empty: nothing.
    std::function<void(int col, int row)> restoreViewOrigin;

private:
    void executeMove(const moveOrder& order, bool poster);
    // The units on (x, y) as the stacking limit counts them: a hex holding units of another
    // force counts as full.
    int stackCountOn(int x, int y, int force) const;

    GameDispatcher& dispatcher_;
    RuleHooks hooks_;
    moveUndoRecord undo_{};
    bool commitAfterMove_ = false;
};

// Registers the move (10) and undo (11, 12) handlers on the dispatcher.
std::shared_ptr<MoveRules> registerMoveHandlers(GameDispatcher& dispatcher, const RuleHooks& hooks);

} // namespace tavik
