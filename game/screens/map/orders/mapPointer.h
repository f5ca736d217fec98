#pragma once
// What a point of the map means: the pointer shape over it and what a press, drag, hold or
// release there does. Both come from one function of the point, its modifiers and the game, so
// a press is judged from the event's own point and never from a pointer chosen earlier.
#include <cstdint>

namespace tavik {

struct GameModel;

// Pointer types over the map screen.
namespace mapPointer {
inline constexpr int airMarker = 2, armourPick = 3, blowBridge = 4, arrow = 5, attack = 7, ownStack = 8;
inline constexpr int greifMarker = 9, footPick = 10, supplyPick = 11, enemyFar = 12, destination = 13;
inline constexpr int buildBridge = 15, ownUnit = 16;
} // namespace mapPointer

// The pointer modes of the bridge buttons and the special-phase panel; at most one is on.
struct MapPointerModes {
    bool blowMode = false, buildMode = false;
    bool markerPickMode = false, footReplacementPick = false, armourReplacementPick = false, supplyPick = false;
    bool bridge() const { return blowMode || buildMode; }
    bool special() const { return markerPickMode || footReplacementPick || armourReplacementPick || supplyPick; }
};

// A point of the map screen as the pointer or an event gives it.
struct MapPoint {
    bool overMap = false;        // over the map picture (control 17)
    int32_t col = 0, row = 0;    // the hex under it
    bool ctrl = false;
    bool mayAct = true;          // this player may act now (not the computer's or the other player's turn)
};

// The other side's hold on a hex, as the side to move sees it: 1 when its top unit is the
// enemy's; otherwise `mark` (when not null) gets the other side's defended mark of the hex
// (Allied to move: 3 weak, 4 strong, 7 both; Axis to move: 1 weak, 2 strong, 3 both) and the
// answer is 1 when there is one.
int enemyAtHex(const GameModel& model, int32_t col, int32_t row, int* mark);

// The pointer type over a point.
int mapPointerAt(const GameModel& model, const MapPointerModes& modes, const MapPoint& point);

// What an event on the map picture does.
enum class MapPress {
    nothing,
    select,        // select the stack of the force to move on the hex
    deselect,
    retarget,      // set the destination and show the path, no move
    execute,       // move to the destination (message 10)
    assault,       // commit a pending move and open the assault (message 15)
    airMarker,
    greifMarker,
    specialPick,   // the special-phase panel's pick on the hex
    blowBridge,
    buildBridge,
};

// Event kinds of the map picture: press (drag start), drag, release (drag end), hold.
enum class MapEvent { press, drag, release, hold };

// What `event` at `point` does. The pointer type is mapPointerAt's for the same point.
MapPress mapPressAt(const GameModel& model, const MapPointerModes& modes, const MapPoint& point, MapEvent event);

// The units of the force to move at (col, row): `first` (when not 0) first, then the others in
// slot order, three at most; the rest 0. Answers how many.
int listStackAtHex(const GameModel& model, int16_t list[3], int first, int32_t col, int32_t row);

// A unit that may take part in an assault: ready, with attack at its step.
bool assaultEligible(const GameModel& model, int unit);

} // namespace tavik
