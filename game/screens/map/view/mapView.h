#pragma once
// The map view: the scrolling 15 x 11 hex window of the map screen, drawn into the view bitmap
// (bitmap 10, 19 x 15 hex slots) in two layers, terrain with its markers and then units with
// theirs, through a cache of what every slot shows.
//
// A slot's cache key holds everything both layers draw for its hex (the hex's words and flags,
// what its neighbours add to it, the unit shown there as the viewer sees it and the revision
// of that unit's counter, and the display settings), so a redraw of the changed slots gives
// exactly the picture of a full redraw and no rule has to mark hexes for redrawing. Scrolling
// moves the picture and the cache together and draws only the slots that came into view.
//
// The view reads the model and never writes it. Its pictures come from a MapSheets (the
// engine's bitmap list in the program, plain buffers in tests).
#include <array>
#include <cstdint>
#include <functional>
#include <vector>

#include "game/model/records/GameModel.h"
#include "game/screens/map/view/counterSheet.h"
#include "game/screens/map/view/mapGeometry.h"
#include "game/screens/map/view/mapSurfaces.h"

namespace tavik {

// Bitmaps the view draws from and into.
namespace mapBitmap {
inline constexpr int32_t plainTiles = 9, view = 10, icons = 11, roads = 12, counters = 13, parts = 14;
inline constexpr int32_t scratch = 17, firstDetailSheet = 18, markers = 29, labelSheet = 36;
inline constexpr int32_t detailSheetCount = 11, tilesPerSheet = 294;
} // namespace mapBitmap

// The panels' bitmaps.
namespace panelBitmap {
inline constexpr int32_t backdrop = 2, sidePanel = 15, parts = 17, unitTypes = 51, minimap = 58;
// The map screen's panel picture (640 x 480, screen coordinates): the panels and the minimap
// are drawn into it and copied to the screen from it, so that they are kept up to date while
// a pop-up covers the map.
inline constexpr int32_t picture = 140;
} // namespace panelBitmap

// Where the visible part of the view bitmap starts, and its size.
inline constexpr int32_t viewBitmapVisibleX = 60, viewBitmapVisibleY = 64;

class MapSheets {
public:
    virtual ~MapSheets() = default;
    // The pixels of a bitmap (loaded when needed); an invalid surface when it cannot be had.
    virtual PixelSurface surface(int32_t bitmapId) = 0;
    // The palette's first remap table (256 entries, the dimmed colours), or null.
    virtual const uint8_t* dimTable() = 0;
    // Width in pixels of a city name in the label font.
    virtual int32_t labelTextWidth(const char* name) = 0;
    // Draws a city name into its 180 x 12 cell of the label sheet (cell (city mod 3) x 180,
    // (city div 3) x 12), already cleared.
    virtual void drawLabelName(int city, const char* name) = 0;
    // Draws the cost marker's text at (266, 297) of the parts bitmap, into the marker's work
    // box (264, 294, 19 x 18). Sheets without a font draw no text.
    virtual void drawCostText(const char* text) { (void)text; }
    // Draws a number of the stack panel ("%2d" in the panels' style) at (x, y) of the panel
    // parts (bitmap 17), inside one of its work boxes. Sheets without a font draw no text.
    virtual void drawPanelNumber(int32_t x, int32_t y, const char* text) {
        (void)x;
        (void)y;
        (void)text;
    }
};

// The cost marker's value when no marker is shown.
inline constexpr int32_t noCostMarker = -32768;

// The display choices of the view. Flags 5-9 are the display flags of the view buttons and
// keys: 5 the minimap's second picture, 6 ownership borders, 7 zone numbers, 8 supply-range
// shading, 9 the grid of the close view.
struct MapDisplay {
    bool detailed = true;        // detailed terrain tiles, else the plain set
    int16_t grid = 0;            // hex grid option 0 (off) .. 3 (icon grid - 1)
    bool labels = false;
    bool roadOverlay = true;
    bool hexsideOverlay = true;
    bool flags[10] = {};         // display flags 5..9 at their numbers
    bool option11 = false;
    bool mapShading = false;
    bool rangeDisplay = false;   // the movement-range display of the selection
    bool watchingOpponent = false;
    bool showUnits = true;
    int16_t dimMode = 0;         // 0, or 37 dim acted units, 38 dim units not ready
    bool computerRunning = false;
};

class MapView {
public:
    static constexpr int32_t cacheCols = 19, cacheRows = 15;

    explicit MapView(MapSheets& sheets);

    MapDisplay& display() { return display_; }
    const MapDisplay& display() const { return display_; }
    CounterSheet& counters() { return counters_; }
    const CounterSheet& counters() const { return counters_; }

    const MapBounds& bounds() const { return bounds_; }
    // New bounds; the origin is clamped into them.
    void setBounds(const MapBounds& bounds);
    int32_t originCol() const { return originCol_; }
    int32_t originRow() const { return originRow_; }
    // Moves the origin (clamped to the bounds); the drawn picture and the cache move with it,
    // so the next redraw draws only what came into view. Answers whether the origin changed.
    bool moveOrigin(int32_t col, int32_t row);
    // The origin that centres (col, row), clamped.
    HexCoord centringOrigin(int32_t col, int32_t row) const;
    // Whether (col, row) is in the 15 x 11 view; with `inner` at least one hex inside each edge.
    bool hexInView(int32_t col, int32_t row, bool inner) const;

    // The origins a smooth scroll passes through to reach `target` (clamped): single steps
    // first, from the sixth step on two at a time while more than 6 remain; at most 101.
    std::vector<HexCoord> smoothScrollPath(HexCoord target) const;

    // Draws into the view bitmap: with `full` every slot, else the slots whose content changed
    // (and, with labels on, the hexes under labels). Answers the number of slots drawn.
    int32_t redraw(const GameModel& model, bool full);
    // Every slot counts as changed at the next redraw, and the city-name sheet is drawn again
    // (the bitmaps were lost or replaced).
    void forget();

    // The hex whose picture holds screen point (x, y).
    HexCoord hexAtScreen(int32_t x, int32_t y) const { return screenToHex(x, y, originCol_, originRow_); }

    // The tile's sheet bitmap and its place in it for the current tile set (`tile` as the set
    // numbers it); an out-of-range tile gives tile 0.
    struct TileSource {
        int32_t bitmap, x, y;
    };
    TileSource terrainTileSource(int32_t tile) const;
    int32_t tileOf(const mapCell& cell) const;

    // Selection hooks the orders part provides: whether the selection may not move to a hex
    // (shading of the range display), and the movement left for the cost marker (noCostMarker:
    // none; below 0 the destination is beyond reach).
    std::function<bool(int32_t col, int32_t row)> selectionBlockedAt;
    std::function<int32_t(int32_t col, int32_t row)> costMarkerValue;

    // Whether a hex lies under a city label (labels on); for tests.
    bool underLabel(int32_t col, int32_t row) const;

    // A moving stack on its way between two hexes: while it slides, its units count as off
    // the map, so the hex it left shows what stays there and the hex it enters what stood
    // there before; the sliding counter is drawn over the picture by drawSlidingCounter.
    void setSlidingUnits(const int16_t units[3]);
    void clearSlidingUnits();
    bool sliding() const { return sliding_[0] != 0 || sliding_[1] != 0 || sliding_[2] != 0; }
    // The counter of the sliding stack as the viewer sees it (0: none of its units is seen).
    int32_t slidingCounterUnit(const GameModel& model) const;
    // Draws `unit`'s counter into the view bitmap at `part` (0..parts) of the way from hex
    // `from` to hex `to`, keeping what lay under it; takeBackSlidingCounter puts that back.
    // Answers false when the counter would not lie on the drawn part of the view.
    bool drawSlidingCounter(const GameModel& model, int32_t unit, HexCoord from, HexCoord to, int32_t part,
                            int32_t parts);
    void takeBackSlidingCounter();
    // Where the sliding counter was drawn last in the view bitmap (its 24 x 24 box).
    HexCoord slidingCounterAt() const { return {underX_, underY_}; }

private:
    struct SlotKey {
        int32_t words[16];
        bool operator==(const SlotKey&) const = default;
    };
    struct Frame;  // what one redraw reads once

    SlotKey packSlot(const GameModel& model, const Frame& frame, int32_t col, int32_t row, int32_t& shownUnit);
    void drawTerrain(const GameModel& model, const Frame& frame, int32_t col, int32_t row, int32_t x, int32_t y);
    void drawUnits(const GameModel& model, const Frame& frame, int32_t col, int32_t row, int32_t x, int32_t y,
                   int32_t unit);
    void drawHexIcon(const Frame& frame, int32_t icon, int32_t col, int32_t row, int32_t x, int32_t y, bool anywhere = false);
    void markLabels(const GameModel& model);
    void drawCityLabels(const GameModel& model, const Frame& frame);
    int32_t labelWidthOf(const GameModel& model, int city);
    uint32_t displayWord(const GameModel& model) const;
    bool isSliding(int32_t unit) const { return unit != 0 && (sliding_[0] == unit || sliding_[1] == unit || sliding_[2] == unit); }
    int32_t topUnitWithoutSliding(const GameModel& model, int32_t col, int32_t row, int32_t viewerSide, int preference) const;

    MapSheets& sheets_;
    MapDisplay display_;
    CounterSheet counters_;
    MapBounds bounds_;
    int32_t originCol_ = 1, originRow_ = 1;
    std::array<SlotKey, cacheCols * cacheRows> keys_{};
    std::array<bool, cacheCols * cacheRows> valid_{};
    // Label geometry: the hexes under each label, found once per label set.
    std::vector<uint8_t> labelMarks_;
    std::array<int16_t, cityCount> labelWidths_{};
    bool labelsMarked_ = false;
    bool labelSheetReady_ = false;
    uint32_t labelSignature_ = 0;
    // The sliding stack and the pixels under its counter.
    int16_t sliding_[3] = {};
    std::array<uint8_t, 24 * 24> under_{};
    int32_t underX_ = -1, underY_ = -1;
};

} // namespace tavik
