#pragma once
// How well each unit is seen by the other side, and which unit the rules see on top of each
// hex.
//
// A unit is only ever hidden from the enemy side, so its hidden level (force word bits 11-12)
// is kept as "seen by the other side" for every unit alike, computed on every machine from
// shared state. Rules ask with the side that acts; the display asks with its local viewer
// through hiddenLevelSeenBy, for which the viewer's own units are always fully seen.
//
// The top unit stored in each hex is the rules' one: from the point of view of the side to
// move (its own units and the enemy units it does not fully miss), lowest class first, first
// slot on ties. Display options that favour moved or ready units choose only what is drawn
// (displayTopUnit).
#include "game/model/records/GameModel.h"

namespace tavik {

// Row by distance 0..6 (6 or more), column by the current hidden level 0..3.
extern const uint8_t fogTable[7][4];

// Updates the hidden level of one unit on the map (0: every unit on the map).
void updateFog(GameModel& model, int unit);

// The level at which `viewerSide` sees the unit: 0 for the viewer's own units.
int hiddenLevelSeenBy(const GameModel& model, int unit, int viewerSide);

// The rules' occupancy: unit counts (at most 3) and top units of every hex; with `all`
// fully hidden enemy units count as well. Stack picture codes follow the viewing force.
void rebuildHexOccupancy(GameModel& model, bool all);
void recountHex(GameModel& model, int x, int y);
// 1 when `unit` should replace `current` as a hex's top unit: the lower class wins.
int topUnitBeats(const GameModel& model, int unit, int current);

// What the map shows on top of (x, y) for a viewer: units the viewer does not fully miss;
// with `preferNotMoved` units that moved this phase (flag bit 13), with `preferNotReady`
// units with the ready flag, rank 50 lower. 0 when nothing is shown.
enum topUnitPreference : int { preferClassOnly = 0, preferNotMoved = 1, preferNotReady = 2 };
int displayTopUnit(const GameModel& model, int x, int y, int viewerSide, int preference);

} // namespace tavik
