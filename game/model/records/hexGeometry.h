#pragma once
// The hex grid of the map: 65 columns by 55 rows in column-offset layout, odd columns half a
// hex higher than even ones. Directions 0 N, 1 NE, 2 SE, 3 S, 4 SW, 5 NW.
#include <array>
#include <cstdint>

#include "game/model/records/GameModel.h"

namespace tavik {

struct HexXY {
    int16_t x;
    int16_t y;
    bool operator==(const HexXY&) const = default;
};

inline constexpr int farAway = 10000;   // the distance a nearest search starts from

constexpr int oppositeDirection(int d) { return (d + 3) % 6; }

// Step of direction d (0-5) from column x: (dx, dy).
constexpr HexXY directionStep(int x, int d) {
    constexpr int8_t dx[6] = {0, 1, 1, 0, -1, -1};
    constexpr int8_t dyEven[6] = {-1, 0, 1, 1, 1, 0};
    constexpr int8_t dyOdd[6] = {-1, -1, 0, 1, 0, -1};
    return HexXY{dx[d], (x & 1) != 0 ? dyOdd[d] : dyEven[d]};
}

// The neighbour of (x, y) in direction d without any bounds check.
constexpr HexXY neighbourOf(int x, int y, int d) {
    const HexXY s = directionStep(x, d);
    return HexXY{static_cast<int16_t>(x + s.x), static_cast<int16_t>(y + s.y)};
}

int16_t hexDistance(int x1, int y1, int x2, int y2);

// Six neighbours in direction order; a neighbour whose row leaves the play area is (-1, -1),
// one whose column leaves it has x = -1.
std::array<HexXY, 6> hexNeighbours(int x, int y);

// Moves (x, y) one hex in direction d when the result stays in the play area: answers 1;
// otherwise 0 and the coordinates are unchanged.
int stepHex(int& x, int& y, int d);

// Direction 0-5 from (x1, y1) toward (x2, y2); -1 for the same hex.
int directionToward(int x1, int y1, int x2, int y2);

// The eight-slot form (0 N, 1 NE, 2 E, 3 SE, 4 S, 5 SW, 6 W, 7 NW): two slots per column
// parity are empty and read (-1, -1), as do coordinates outside the play area.
std::array<HexXY, 8> hexNeighbours8(int x, int y);
// Direction held by each slot of the eight-slot form for column x, -1 for an empty slot.
int slotDirection(int x, int slot);
// The slot number of the n-th (counted from 0) non-empty slot of column x's form; 0 when n
// is not 0-5.
int neighbourSlotOfCount(int x, int n);

// The six hexside features in direction order; answers non-zero when any is set.
int getHexsideFeatures(const GameModel& model, int x, int y, uint8_t out[6]);
// The same in eight-slot form, 0 in the empty slots.
int hexsideFeatures8(const GameModel& model, int x, int y, uint8_t out[8]);
// Blows (blown = 1) or repairs (0) the bridge across hexside d of this one hex only.
void setHexsideBridgeState(GameModel& model, int x, int y, int d, int blown);

// ---- proximity ------------------------------------------------------------------------------

// Nearest used city whose hex has an owner; with groupOnly only cities with a computer
// opponent group for the force to move. 0 when none (ties: the lowest index).
int nearestHeldCity(const GameModel& model, int x, int y, bool groupOnly);
// Nearest city held by the mover or contested; with g non-zero only cities of group g.
int nearestOwnCityInGroup(const GameModel& model, int x, int y, int g);
// First used city standing on (x, y), 0 when none.
int cityAtHex(const GameModel& model, int x, int y);
// Distance to the nearest unit of the side not to move (see the .cpp), farAway when none.
int nearestEnemyDistance(const GameModel& model, int x, int y, int g, bool withReinforcements);
// Distance to the nearest unit of the side to move on the map, farAway when none.
int nearestOwnUnitDistance(const GameModel& model, int x, int y);
// How many owned neighbours on the map are held against the hex's own owner.
int countEnemyHexesAroundHex(const GameModel& model, int x, int y);
// 1 when the unit has an enemy next to it and no own hex to fall back on.
int unitIsCutOff(const GameModel& model, int unit);

} // namespace tavik
