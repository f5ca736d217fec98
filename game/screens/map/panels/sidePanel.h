#pragma once
// The side panel of the map screen: the force to move's emblem strip beside the minimap, its
// status box with the force's supply level, and the turn and weather labels (26, 27); the
// minimap's refresh and its press and drag; the counter sheets rebuilt for the viewer.
//
// The pictures are drawn into the map screen's panel picture (panelPicture.h) and the labels
// into the map screen's own elements, so a pop-up over the map never receives them.
#include <cstdint>
#include <string>

#include "game/model/records/GameModel.h"
#include "game/screens/map/view/mapGeometry.h"
#include "game/screens/map/view/mapSurfaces.h"

namespace tavik {

class CounterSheet;
class MapSheets;
class Minimap;

inline constexpr int32_t forceStripX = 479, forceStripY = 62, forceStripWidth = 33, forceStripHeight = 101;
inline constexpr int32_t statusBoxX = 478, statusBoxY = 233, statusBoxWidth = 159, statusBoxHeight = 34;

// The supply overlay of the status box for a supply level: none at 0 (or below), levels above
// 3 count as 4.
int supplyOverlayLevel(int supplyLevel);
// The force strip and the status box of `force` (1-3) with its supply overlay, drawn into
// `target` at their screen places. Any other force (no game yet) draws nothing; answers
// whether it drew.
bool drawSidePanelPictures(MapSheets& sheets, int force, int supplyLevel, const PixelSurface& target);

struct TurnStatusTexts {
    std::string turn, weather;
};
// "Turn %d of %d" and "Weather is %s"; after the last turn "Turn %d" and "Game is Over". A
// weather code outside 1-3 gives an empty weather text.
TurnStatusTexts turnStatusTexts(const gameState& state);
// The same texts between two force turns, before the phase of the force to move has started:
// the weather is the one the schedule gives its turn (the turn may have changed since the
// last phase set the weather).
TurnStatusTexts turnStatusTextsBeforePhase(const GameModel& model);

// The three counter sheets composed for the viewing force, Axis, U.S., British in turn.
void rebuildCountersForViewer(const GameModel& model, CounterSheet& counters, MapSheets& sheets);

// ---- the program's side panel ----
// The map screen's minimap.
Minimap& programMinimap();
void drawSidePanel();
// Between two force turns, while the turn screen of the force to move is up: that force's
// strip and status box and the turn and weather its phase will have. The special-phase panel
// stays empty until the phase starts and gives the force its allotments.
void drawSidePanelBeforePhase();
// The turn status: the special-phase panel (through the drawer below) and the turn and weather
// labels.
void drawTurnStatus(int flag);
// What the turn status draws before its labels; the orders, which own the program's
// special-phase panel, put its drawing here (nothing until then).
void setTurnStatusPanelDrawer(void (*draw)());
// The side-panel and stack-panel areas get their backdrop back (end of a force turn).
void clearPanelAreas();
void requestMinimapRebuild();
// The minimap refresh of the map screen: builds when needed and shows the composition.
void showMinimap();
// A press (`drag` false: a smooth scroll) or a drag (the view jumps, so the frame follows
// the pointer) at screen point (x, y) of the minimap.
void centreOnMinimapPoint(int32_t x, int32_t y, bool drag);

// ---- the whole panel picture (panelPicture.h) ----
// The picture gets the backdrop's panel areas back (a new map screen); the bottom panel's
// report goes with them.
void resetPanelPicture();
// Every panel area: the four stack slots, the force strip, the status box, the minimap and the
// bottom panel's report while it is shown.
void showPanels();

} // namespace tavik
