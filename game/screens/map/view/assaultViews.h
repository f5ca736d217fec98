#pragma once
// The two map views of the assault screen and the unit strip under them: where a click lands
// and what each view shows. Both views are drawn into the assault screen's own work bitmap,
// never into the map view's, so the map screen finds its picture intact when the pop-up
// closes.
//
// The close view is a map view of its own whose origin lies two columns and two rows before
// the target; the frame shows the 178 x 177 pixels from that origin on. The zoomed map shows
// the overview map (8 pixels a hex) of a 23 x 23 window around the target, with a dot for
// every unit on the map.
#include <cstdint>

#include "game/screens/map/view/mapGeometry.h"
#include "game/screens/common/resourceIds.h"

namespace tavik {

struct GameModel;
class MapView;

// Where the views and the strip lie on the pop-up (which covers the screen from 0, 0).
inline constexpr int32_t assaultViewX = 321, assaultViewY = 135, assaultViewWidth = 178, assaultViewHeight = 177;
// Slots of the strip (relative to it): the first at 10, 85 wide with the gap after it, 88 apart.
inline constexpr int32_t assaultStripFirstX = 10, assaultStripPitch = 88, assaultStripSlotWidth = 84;
inline constexpr int assaultStripSlots = 3;

// The assault screen's work bitmap (600 x 512, like the map view's) and its backdrop.
inline constexpr int32_t assaultWorkBitmap = ids::bitmapAssaultWork, assaultBackdropBitmap = ids::bitmapAssaultBackdrop;

// The slot of the strip under x (relative to the strip), -1 when x lies before the first
// slot, in a gap between slots or past the `units` shown.
int assaultStripSlotAt(int32_t x, int units);

// The zoomed map's window: the target column - 11 to + 11, clamped to columns 1-61, and the
// row - 11 to + 11, clamped to rows 1-49.
struct AssaultZoomWindow {
    int32_t firstCol, lastCol, firstRow, lastRow;
};
AssaultZoomWindow assaultZoomWindow(int32_t col, int32_t row);

// The hex under point (x, y) of the frame (relative to its top-left). The answer may lie
// outside the play area; the caller checks.
HexCoord assaultCloseViewHexAt(int32_t targetCol, int32_t targetRow, int32_t x, int32_t y);
// For the zoomed map: {-1, -1} outside the window.
HexCoord assaultZoomHexAt(const AssaultZoomWindow& window, int32_t x, int32_t y);
// The top-left of hex (col, row)'s 8 x 8 cell within the zoomed frame.
HexCoord assaultZoomCellOf(const AssaultZoomWindow& window, int32_t col, int32_t row);

// The close view's own map view (drawing into the work bitmap), following the map screen's
// display choices.
MapView& assaultCloseView();
// Draws the close view around the target, or the zoomed map, into the work bitmap and onto
// the screen. `shownCol`, `shownRow`: the hex whose stack the strip lists.
void drawAssaultCloseView(const GameModel& model, int32_t targetCol, int32_t targetRow);
void drawAssaultZoomMap(const GameModel& model, int32_t targetCol, int32_t targetRow, int32_t shownCol, int32_t shownRow);

} // namespace tavik
