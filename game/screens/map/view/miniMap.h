#pragma once
// The minimap beside the side panel: the whole map at 2 pixels a hex, the part nobody owns
// dimmed, in a plain version and one with dots along the ownership borders (display flag 5),
// with a frame around the part the map view shows. A press on it centres the view on the hex
// under the pointer; a drag moves the view with the pointer.
//
// Bitmap 58 holds the pictures: the composition shown (0, 0), the plain picture (124, 0), the
// picture with dots (248, 0), each 124 x 101, and the frame lines and dots (art). The plain
// picture is the small map of bitmap 11 (494, 96, 122 x 99: hex (col, row) at (492 + 2 col,
// 94 + 2 row), one lower in even columns), dimmed, with the owned part's rectangle plain.
//
// The pictures are built again when asked (every side-panel redraw) and whenever the hex
// owners or the side to move changed since the last build, so a capture shows at the next
// refresh.
#include <cstdint>

#include "game/model/records/GameModel.h"
#include "game/screens/map/view/mapGeometry.h"
#include "game/screens/map/view/mapSurfaces.h"

namespace tavik {

class MapSheets;
class MapView;

inline constexpr int32_t minimapScreenX = 513, minimapScreenY = 62, minimapWidth = 124, minimapHeight = 101;
// The small map's place in bitmap 11.
inline constexpr int32_t smallMapX = 494, smallMapY = 96, smallMapWidth = 122, smallMapHeight = 99;

// The minimap pixel of hex (col, row): (2 col, 2 row + 1) in an even column, (2 col, 2 row)
// in an odd one. The dots and the view frame are placed by it alike.
HexCoord minimapPixelOf(int32_t col, int32_t row);

// Whether an owned hex borders a hex of another owner (the hexes that get a dot).
bool isOwnershipBorderHex(const GameModel& model, int32_t col, int32_t row);

class Minimap {
public:
    explicit Minimap(MapSheets& sheets) : sheets_(sheets) {}

    // The pictures are built at the next refresh.
    void requestRebuild();
    bool ready() const { return ready_; }
    // The minimap refresh: builds the pictures when asked or when the owners changed, then
    // composes the chosen picture (`dots`) with the frame for the view origin. Answers false
    // when nothing can be shown yet (no rebuild was ever asked for).
    bool refresh(const GameModel& model, bool dots, int32_t originCol, int32_t originRow);
    // Builds the plain picture and the one with dots.
    void buildMinimap(const GameModel& model);
    void drawMinimapOwnership(const GameModel& model);
    // Draws the frame for the view origin into the composition; false when it is already there.
    bool drawMinimapFrame(int32_t originCol, int32_t originRow);
    // Copies the picture with dots (or the plain one) to (x, y) of `target`, building first
    // when the pictures are not ready.
    void blitMinimap(const GameModel& model, const PixelSurface& target, int32_t x, int32_t y, bool dots);

    uint32_t buildCount() const { return builds_; }
    // Where the frame was drawn last (-1, -1 none).
    HexCoord framePosition() const { return {frameX_, frameY_}; }

private:
    uint32_t ownerSignature(const GameModel& model) const;

    MapSheets& sheets_;
    bool pending_ = false;
    bool ready_ = false;
    int32_t frameX_ = -1, frameY_ = -1;
    uint32_t owners_ = 0;
    uint32_t builds_ = 0;
};

// The view origin that centres the hex under screen point (x, y) of the minimap: a point
// beyond the map's bounds counts as the nearest hex inside them.
HexCoord minimapCentringOrigin(const MapView& view, int32_t x, int32_t y);

} // namespace tavik
