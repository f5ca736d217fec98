#pragma once
// Building and blowing bridges. A blown bridge turns both sides of a river hexside into the
// blown feature and marks both hexes (flag bit 24); a rebuilt one restores both sides and
// leaves a movement-penalty marker. Every change is made on both sides of the hexside, so
// the two hexes always agree about it.
#include <cstdint>

#include "game/model/records/GameModel.h"
#include "game/model/rules/ruleHooks.h"

namespace tavik {

class GameDispatcher;

// Engineering result shown after an order (the result screen's number).
enum bridgeResult : int { bridgeBuilt = 0, bridgeFailed = 1, bridgeDestroyed = 2, bridgeNothingTried = -1 };

// Roll thresholds: an attempt succeeds on a roll at or below these.
inline constexpr int engineerBlowThreshold = 66;
inline constexpr int otherBlowThreshold = 50;

// A unit of the other side than `side` stands on (x, y) or on a neighbour.
int enemyAdjacent(const GameModel& model, int x, int y, int side);

// Whether the stack of `units` on (x, y) can build; with mark the hexes it can build toward
// get flag bit 3 and every other neighbour loses it.
int canBuildFrom(GameModel& model, int x, int y, const int16_t units[3], bool mark);
// Whether it can blow (after its force's release turn); with mark as above.
int canBlowFrom(GameModel& model, int x, int y, const int16_t units[3], bool mark);
// A crossing from (x, y) in direction d that blowing would take down.
bool blowableCrossing(const GameModel& model, int x, int y, int d);

// Null when the order may be applied, else why not: hexes, target a neighbour, units of the
// force to move on the stack hex, rolls 1-100 for the units of a blow, the release turn.
const char* checkBridgeOrder(const GameModel& model, const bridgeOrder& order, bool blow);

// The same and what the order claims: a ready engineer (build) or unit that can blow (blow)
// among the units, no unit of the other side on or next to the stack's hex, and a blown
// bridge (build) or an intact crossing (blow) toward the target. Null when taken.
const char* checkBridgeClaims(const GameModel& model, const bridgeOrder& order, bool blow);

// Messages 13 and 14 on every machine; answer the engineering result.
int applyBuildBridge(GameModel& model, const bridgeOrder& order, const RuleHooks& hooks);
int applyBlowBridge(GameModel& model, const bridgeOrder& order, const RuleHooks& hooks);

// Posting: the order of the stack in model.order toward (x, y); a blow rolls one 1-100 per
// unit slot first.
bool orderBuildBridge(GameDispatcher& dispatcher, int x, int y, bool fromComputer);
bool orderBlowBridge(GameDispatcher& dispatcher, int x, int y);

void registerBridgeHandlers(GameDispatcher& dispatcher, const RuleHooks& hooks);

} // namespace tavik
