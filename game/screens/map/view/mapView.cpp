/*
 * Keeps the hex map picture in the view bitmap current by drawing again the slots whose content
 * changed, plus the hexes under labels while labels are on. A redraw gathers sheets and model
 * settings into one Frame, packs a key for each slot, compares it with the stored one, and draws
 * the chosen slots as terrain, then city labels, then units. The origin ties slots to hexes: slot
 * c stands for column origin + c - 2, which leaves a border of two slots before the visible
 * window. Pixels saved from under a sliding counter belong to one fixed place in the bitmap, so
 * they go back before the picture is scrolled or redrawn.
 */
#include "game/screens/map/view/mapView.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "game/model/rules/fogOfWar.h"
#include "game/model/records/hexGeometry.h"

namespace tavik {

namespace {

constexpr int32_t kIconCount = 16 * 7;  // the icon sheet's cells
constexpr int32_t kMarkerCount = 30;    // path markers 1..30 of bitmap 29
// The label backgrounds in the parts bitmap run from x 312 to 511, so a wider label would have
// nothing to be cut from.
constexpr int32_t kLabelWidthMax = 200;
constexpr int32_t kLabelHeight = 16;

// A hex the view treats as a hex of the map (its data are read); others show the ground.
bool onViewGrid(int32_t col, int32_t row) { return col >= 0 && col <= playMaxX && row >= 0 && row <= playMaxY; }

// The shifted copies of h make the result depend on the order of the values, so two hashes can be
// compared only when their values were fed in the same order.
uint32_t mix(uint32_t h, uint32_t v) {
    h ^= v + 0x9e3779b9u + (h << 6) + (h >> 2);
    return h;
}

int32_t slotX(int32_t c) { return c * hexColumnPitch; }
// The half-row shift follows the parity of the map column, not of the slot. A hex therefore keeps
// its shift when the origin moves by an odd number of columns, which lets moveOrigin translate the
// whole picture.
int32_t slotY(int32_t col, int32_t r) { return r * hexRowPitch + ((col & 1) == 0 ? 16 : 0); }

// Neighbour-dependent parts of a hex's picture: bit 0 an ownership border, bits 1-6 the blown
// bridge ends toward directions 0-5.
int32_t neighbourWord(const GameModel& model, int32_t col, int32_t row) {
    const mapCell& cell = model.cell(col, row);
    int32_t word = 0;
    const unsigned owner = cell.owner();
    for (int d = 0; d < 6; ++d) {
        const HexXY n = neighbourOf(col, row, d);
        if (!onGrid(n.x, n.y)) continue;
        const mapCell& other = model.cell(n.x, n.y);
        // Both hexes need an owner and the neighbour a terrain tile. One such neighbour is enough,
        // and its direction is not kept.
        if (owner != 0 && other.terrainTile() != 0 && other.owner() != 0 && other.owner() != owner) word |= 1;
        // The test relies on the numeric order of the hexside features: values from
        // hexsideRiverBlown upward count. Shifting 2 rather than 1 keeps bit 0 free, so direction
        // 3 sets 16, and drawTerrain tests the bits with the same shift.
        if (cell.hexsideFeature(d) >= hexsideRiverBlown && other.hasFlag(cellBlownBridgeEnd)) word |= 2 << d;
    }
    return word;
}

} // namespace

// Filled at the start of redraw and then passed as const, so the keys and both drawing passes work
// from the same surfaces and settings. A value that could change between packing and drawing would
// leave a key that does not describe its picture.
struct MapView::Frame {
    PixelSurface view, icons, roads, counterSheet, parts, markers, labelSheet;
    const uint8_t* dim = nullptr;
    int32_t viewingSide = 0, viewingForce = 0, forceToMove = 0, sideToMove = 0;
    bool selectionActive = false;
    bool unitsShown = true;
    bool zonesShown = false;
    bool labelsOn = false;
    uint32_t displayWord = 0;
    // Which cache slots hold at least one unit on the map.
    std::array<bool, cacheCols * cacheRows> occupied{};
};

// One mark per map cell, indexed by GameModel::cellIndex; markLabels and underLabel rely on this
// size and never resize it.
MapView::MapView(MapSheets& sheets) : sheets_(sheets) { labelMarks_.assign(static_cast<size_t>(mapCells), 0); }

void MapView::setBounds(const MapBounds& bounds) {
    bounds_ = bounds;
    // Passing the current origin looks idle, but moveOrigin clamps it to the bounds just stored
    // and shifts the picture if that changes it.
    moveOrigin(originCol_, originRow_);
}

bool MapView::moveOrigin(int32_t col, int32_t row) {
    col = bounds_.clampCol(col);
    row = bounds_.clampRow(row);
    const int32_t dc = col - originCol_, dr = row - originRow_;
    // The comparison uses the clamped position, so a request to scroll past the edge while already
    // there changes nothing and leaves a sliding counter in place.
    if (dc == 0 && dr == 0) return false;
    // This must precede the translation. Otherwise the counter's pixels would move with the
    // picture, while the saved background would later be written back at the old place.
    takeBackSlidingCounter();
    originCol_ = col;
    originRow_ = row;
    // The picture of hex k stays at 30 k, 32 row (+16 for even k) in map space, so moving the
    // origin is a translation of the bitmap by whole slots, and the cache moves with it.
    if (std::abs(dc) >= cacheCols || std::abs(dr) >= cacheRows) {
        // A jump of 19 columns or 15 rows leaves no slot in common with the old window, so there
        // is nothing to translate.
        forget();
        return true;
    }
    const PixelSurface view = sheets_.surface(mapBitmap::view);
    if (view.valid()) {
        const int32_t px = dc * hexColumnPitch, py = dr * hexRowPitch;
        // Source and destination are the same bitmap and their rows overlap, so the shift reads
        // from a copy; otherwise rows already written would be read again as source.
        std::vector<uint8_t> copy(view.pixels, view.pixels + static_cast<ptrdiff_t>(view.pitch) * view.height);
        for (int32_t y = 0; y < view.height; ++y) {
            const int32_t sy = y + py;
            if (sy < 0 || sy >= view.height) continue;
            // Destination columns whose source lies inside the bitmap. Moving 2 columns right
            // gives px = 60, so x runs from 0 to width - 60 and reads x + 60; moving 1 left gives
            // px = -30, so x starts at 30.
            const int32_t x0 = std::max(int32_t{0}, -px), x1 = std::min(view.width, view.width - px);
            if (x1 > x0)
                std::memcpy(view.row(y) + x0, copy.data() + static_cast<ptrdiff_t>(sy) * view.pitch + x0 + px,
                            static_cast<size_t>(x1 - x0));
        }
    }
    // Slots without a source keep valid = false and are drawn at the next redraw. With dc = 2 and
    // dr = 0 these are columns 17 and 18, 30 slots in all. If the view surface is invalid no
    // pixels were moved, so no slot stays valid.
    std::array<SlotKey, cacheCols * cacheRows> keys{};
    std::array<bool, cacheCols * cacheRows> valid{};
    for (int32_t r = 0; r < cacheRows; ++r)
        for (int32_t c = 0; c < cacheCols; ++c) {
            const int32_t oc = c + dc, orow = r + dr;
            if (oc < 0 || oc >= cacheCols || orow < 0 || orow >= cacheRows || !view.valid()) continue;
            keys[static_cast<size_t>(r * cacheCols + c)] = keys_[static_cast<size_t>(orow * cacheCols + oc)];
            valid[static_cast<size_t>(r * cacheCols + c)] = valid_[static_cast<size_t>(orow * cacheCols + oc)];
        }
    keys_ = keys;
    valid_ = valid;
    return true;
}

HexCoord MapView::centringOrigin(int32_t col, int32_t row) const {
    // Half the view is taken off by integer division, so with 15 columns column 20 gives origin
    // 13, and column 20 is the eighth one shown. Near an edge the clamp wins and the hex is no
    // longer in the middle.
    return {bounds_.clampCol(col - mapViewCols / 2), bounds_.clampRow(row - mapViewRows / 2)};
}

bool MapView::hexInView(int32_t col, int32_t row, bool inner) const {
    // The margin shrinks the window on both sides: with origin column 10 and 15 columns, the plain
    // test accepts 10 to 24 and the inner one 11 to 23.
    const int32_t m = inner ? 1 : 0;
    return col >= originCol_ + m && col < originCol_ + mapViewCols - m && row >= originRow_ + m &&
           row < originRow_ + mapViewRows - m;
}

// Only computes the origins; the caller has to pass them to moveOrigin. The path leaves out the
// starting origin and is empty when the target is already reached.
std::vector<HexCoord> MapView::smoothScrollPath(HexCoord target) const {
    target = {bounds_.clampCol(target.col), bounds_.clampRow(target.row)};
    std::vector<HexCoord> path;
    HexCoord at{bounds_.clampCol(originCol_), bounds_.clampRow(originRow_)};
    for (int step = 0; step < 101 && !(at == target); ++step) {
        auto stepOf = [step](int32_t diff) {
            if (diff == 0) return 0;
            const int32_t sign = diff > 0 ? 1 : -1;
            // From column 1 to 20, five single steps reach 6, four double steps reach 14, where 6
            // remain, and six single steps finish: 15 origins. Columns and rows choose their step
            // separately, so one can finish before the other.
            return step >= 5 && std::abs(diff) > 6 ? 2 * sign : sign;
        };
        at.col += stepOf(target.col - at.col);
        at.row += stepOf(target.row - at.row);
        path.push_back(at);
    }
    return path;
}

// The stored keys may stay, because redraw ignores the key of a slot that is not valid.
void MapView::forget() {
    valid_.fill(false);
    // The name sheet lives in a bitmap of its own, which a new engine or a reload replaces too.
    labelSheetReady_ = false;
    // Clearing this makes markLabels measure the names and mark the hexes again even when its
    // signature is unchanged.
    labelsMarked_ = false;
}

MapView::TileSource MapView::terrainTileSource(int32_t tile) const {
    const int32_t sheets = display_.detailed ? mapBitmap::detailSheetCount : 1;
    const int32_t limit = sheets * mapBitmap::tilesPerSheet;
    // Falling back to tile 0 keeps both the bitmap number and the position in the sheet within
    // range for unexpected cell data.
    if (tile < 0 || tile >= limit) tile = 0;
    const int32_t t = tile % mapBitmap::tilesPerSheet;
    const int32_t sheet = tile / mapBitmap::tilesPerSheet;
    const int32_t bitmap = display_.detailed ? mapBitmap::firstDetailSheet + sheet : mapBitmap::plainTiles;
    // A sheet holds 21 tiles across, with odd sheet columns 16 pixels lower. Detailed tile 700 is
    // tile 112 of sheet 2, so it lies in bitmap 20 at column 7, row 5: x = 210, y = 160 + 16 =
    // 176.
    return {bitmap, (t % 21) * 30, (t / 21) * 32 + ((t % 21) % 2 == 1 ? 16 : 0)};
}

int32_t MapView::tileOf(const mapCell& cell) const {
    return static_cast<int32_t>(display_.detailed ? cell.terrainTile() : cell.plainTile());
}

// Condenses the settings that concern the whole view into one key word, so changing one of them
// makes the slots differ and be redrawn. A new setting that affects the picture must be mixed in
// here or stored by packSlot, or slots would keep their old picture.
uint32_t MapView::displayWord(const GameModel& model) const {
    const MapDisplay& d = display_;
    uint32_t h = 0;
    h = mix(h, static_cast<uint32_t>(d.detailed) | d.labels << 1 | d.roadOverlay << 2 | d.hexsideOverlay << 3 |
                   d.option11 << 4 | d.mapShading << 5 | d.rangeDisplay << 6 | d.watchingOpponent << 7 |
                   d.showUnits << 8 | d.computerRunning << 9);
    uint32_t f = 0, bit = 1;
    for (bool on : d.flags) {
        if (on) f |= bit;
        bit <<= 1;
    }
    h = mix(h, f);
    h = mix(h, static_cast<uint32_t>(d.grid) | static_cast<uint32_t>(d.dimMode) << 8);
    const gameState& s = model.state;
    h = mix(h, static_cast<uint32_t>(s.viewingSide) | static_cast<uint32_t>(s.viewingForce) << 4 |
                   static_cast<uint32_t>(s.forceToMove) << 8 | static_cast<uint32_t>(s.sideToMove) << 12 |
                   static_cast<uint32_t>(model.order.selectionActive != 0) << 16);
    // The counter style belongs to the counter sheet, not to MapDisplay, so it has to be added
    // separately.
    h = mix(h, static_cast<uint32_t>(counters_.choice().showInsignia) | counters_.choice().altSymbols << 1);
    return h;
}

MapView::SlotKey MapView::packSlot(const GameModel& model, const Frame& frame, int32_t col, int32_t row,
                                   int32_t& shownUnit) {
    // Zeroing matters because the whole array is compared: words that do not apply to a hex must
    // be equal from one redraw to the next.
    SlotKey k{};
    k.words[0] = col;
    k.words[1] = row;
    k.words[2] = static_cast<int32_t>(frame.displayWord);
    shownUnit = 0;
    // Outside the view grid, position and display word are the whole key, and no cell is read.
    if (!onViewGrid(col, row)) return k;
    const mapCell& cell = model.cell(col, row);
    k.words[3] = cell.terrain;
    k.words[4] = cell.roads;
    k.words[5] = cell.hexsides;
    // The top unit stored in the cell is masked out because the unit really shown is worked out
    // below and goes into word 11. A change to the stored one alone then causes no redraw.
    k.words[6] = cell.occupant & ~static_cast<int32_t>(cellBits::topUnit.mask());
    k.words[7] = cell.display;
    k.words[8] = cell.plain;
    // Neither masked flag is read by the drawing code, so a change in them must not count as a
    // change of the picture.
    k.words[9] = static_cast<int32_t>(cell.flags & ~(cellRedraw | cellUnderCityLabel));
    k.words[10] = neighbourWord(model, col, row);
    // The same slot formula as in redraw, which filled frame.occupied; both must shift by 2 for
    // the border.
    const int32_t slot = (row - originRow_ + 2) * cacheCols + (col - originCol_ + 2);
    // The occupied table spares the search for a top unit in slots where no unit stands.
    if (frame.unitsShown && slot >= 0 && slot < cacheCols * cacheRows && frame.occupied[static_cast<size_t>(slot)]) {
        // The preference follows the dimming mode: mode 37 looks first for a unit that has not
        // moved, mode 38 for one that is not ready.
        const int preference = display_.dimMode == 37 ? preferNotMoved : display_.dimMode == 38 ? preferNotReady : preferClassOnly;
        shownUnit = sliding() ? topUnitWithoutSliding(model, col, row, frame.viewingSide, preference)
                              : displayTopUnit(model, col, row, frame.viewingSide, preference);
    }
    if (shownUnit != 0) {
        const unitRecord& u = model.unit(shownUnit);
        k.words[11] = shownUnit;
        // Besides supplying the key word, this call comes before drawUnits copies the counter from
        // the sheet, so the cell is prepared by then.
        k.words[12] = static_cast<int32_t>(
            counters_.ensure(model, shownUnit, frame.viewingForce, frame.parts, frame.counterSheet));
        // The state drawUnits reads directly for dimming and for the supply mark. It is not
        // covered by the cell's words and needs a place of its own.
        k.words[13] = (u.flags & (unitMoved | unitReady | unitFullSupply | unitInSupply)) | u.unitClass << 16 |
                      static_cast<int32_t>(u.force()) << 24;
    }
    // The number on a cost marker comes from a hook and can change while the cell stays the same,
    // so the value itself is part of the key.
    if (costMarkerValue && cell.overlayMarker() == 31) k.words[14] = costMarkerValue(col, row);
    // The hook may be unset, and its answer matters only while the range display shades hexes for
    // an active selection; otherwise the word stays 0.
    if (selectionBlockedAt && display_.rangeDisplay && frame.selectionActive)
        k.words[15] = selectionBlockedAt(col, row) ? 1 : 0;
    return k;
}

// An icon number outside the sheet draws nothing, so callers may pass computed numbers without
// checking them. The sheet has 16 icons to a row: icon 37 lies at column 5, row 2, which is x =
// 190, y = 64.
void MapView::drawHexIcon(const Frame& frame, int32_t icon, int32_t col, int32_t row, int32_t x, int32_t y, bool anywhere) {
    if (icon < 0 || icon >= kIconCount) return;
    if (!anywhere && !inPlayArea(col, row)) return;
    // Icons 3 and 6 have a second picture directly after them for even columns.
    if ((icon == 3 || icon == 6) && (col & 1) == 0) ++icon;
    copyHex(frame.icons, (icon % 16) * 38, (icon / 16) * 32, frame.view, x, y, CopyMode::keyed);
}

void MapView::drawTerrain(const GameModel& model, const Frame& frame, int32_t col, int32_t row, int32_t x, int32_t y) {
    const bool inside = onViewGrid(col, row);
    // An off-grid hex gets an empty cell and tile 0, so the ground can be drawn by the same copy
    // below without reading the model out of range.
    const mapCell empty{};
    const mapCell& cell = inside ? model.cell(col, row) : empty;
    const int32_t tile = inside ? tileOf(cell) : 0;
    const bool unowned = inside && cell.owner() == 0;
    const TileSource src = terrainTileSource(tile);
    bool shaded = false;
    if (inside && !unowned && display_.rangeDisplay) {
        // With a selection, the hexes it may not move to are shaded; without one, the mapShading
        // option decides for all owned hexes alike.
        shaded = frame.selectionActive ? (selectionBlockedAt && selectionBlockedAt(col, row)) : display_.mapShading;
    }
    if (inside && cell.hasFlag(cellSelectedStack) && inPlayArea(col, row)) {
        // The selected stack's hex shows its own picture instead of the terrain.
        copyHex(frame.icons, (35 % 16) * 38, (35 / 16) * 32, frame.view, x, y, CopyMode::opaque);
    } else {
        copyHex(sheets_.surface(src.bitmap), src.x, src.y, frame.view, x, y,
                shaded ? CopyMode::remapped : CopyMode::opaque, frame.dim);
    }
    if (!inside) return;
    if (tile != 0 && cell.hasFlag(cellShaded)) drawHexIcon(frame, 6, col, row, x, y);
    // Display flag 9 takes precedence over the grid option, so two grids are never drawn on one
    // hex.
    if (display_.flags[9]) drawHexIcon(frame, 0, col, row, x, y);
    else if (display_.grid >= 1 && display_.grid <= 3) drawHexIcon(frame, display_.grid - 1, col, row, x, y);
    if (unowned && !display_.option11) drawHexIcon(frame, 3, col, row, x, y);
    if (display_.flags[8] && !display_.watchingOpponent && !unowned && frame.viewingForce == frame.forceToMove &&
        frame.forceToMove >= forceUS && frame.forceToMove <= forceAxis) {
        const uint32_t range = frame.forceToMove == forceUS ? cellSupplyRangeForce1
                             : frame.forceToMove == forceBritish ? cellSupplyRangeForce2 : cellSupplyRangeForce3;
        // Supply shading marks the hexes outside the range of the force to move, and only while
        // the viewer plays that force. For the Axis, a fortified line counts as in range without
        // the flag.
        const bool inRange = cell.hasFlag(range) || (frame.forceToMove == forceAxis && cell.fortifiedLine());
        if (!inRange && cell.terrainClass() != 0) drawHexIcon(frame, 1, col, row, x, y);
    }
    if (display_.hexsideOverlay) {
        // The icons are laid over one another in drawing order, so running down from 5 leaves
        // direction 0 on top where pictures meet.
        for (int d = 5; d >= 0; --d) {
            const unsigned f = cell.hexsideFeature(d);
            if (f == hexsideMajorRiver || f == hexsideMajorRiverBlown) drawHexIcon(frame, 14 + d, col, row, x, y);
            else if (f == hexsideCrossing || f == hexsideRiver || f == hexsideRiverBlown) drawHexIcon(frame, 8 + d, col, row, x, y);
        }
    }
    const unsigned links = cell.roadLinks();
    if (display_.roadOverlay && links != 0) {
        // The road sheet is indexed by the set of linked directions, 8 cells to a row, with road
        // class 1 in a second block 248 pixels to the right. Links 19 of class 1 give x = 3 * 31 +
        // 248 = 341, y = 2 * 33 = 66.
        const int32_t sx = static_cast<int32_t>(links % 8) * 31 + (cell.roadClass() == 1 ? 248 : 0);
        copyThroughHex(frame.roads, sx, static_cast<int32_t>(links / 8) * 33, 30, 32, frame.view, x + 4, y, x, y,
                       CopyMode::keyed);
    }
    // Passing true lifts the play area check, so entry hexes outside that area still get their
    // icon.
    if (cell.hasFlag(cellEntryHex)) drawHexIcon(frame, 24 + frame.forceToMove, col, row, x, y, true);
    // Light is 1 and heavy 2, so both together give 3, which shows the heavy picture.
    const int combat = (cell.hasFlag(cellLightCombat) ? 1 : 0) + (cell.hasFlag(cellHeavyCombat) ? 2 : 0);
    if (combat != 0) drawHexIcon(frame, combat == 1 ? 30 : 31, col, row, x, y);
    // Here the sum 3 has a picture of its own: 1 selects icon 38, 2 selects 37 and 3 selects 25.
    const int resupply = (cell.hasFlag(cellResupplyPhase2) ? 1 : 0) + (cell.hasFlag(cellResupplyPhase1) ? 2 : 0);
    if (resupply != 0) drawHexIcon(frame, resupply == 1 ? 38 : resupply == 2 ? 37 : 25, col, row, x, y);
    if (cell.hasFlag(cellAlliedArrival)) drawHexIcon(frame, 59, col, row, x, y);
    else if (cell.hasFlag(cellAxisArrival)) drawHexIcon(frame, 58, col, row, x, y);
    if (cell.hasFlag(cellBlownBridgeEnd)) {
        // Indexed by direction; the icons are stored starting from direction 3, so direction d
        // uses 39 + (d + 3) % 6.
        static constexpr int32_t blown[6] = {42, 43, 44, 39, 40, 41};
        const int32_t n = neighbourWord(model, col, row);
        for (int d = 0; d < 6; ++d)
            if ((n & (2 << d)) != 0) drawHexIcon(frame, blown[d], col, row, x, y);
    }
    const int penalty = (cell.hasFlag(cellPenaltyPhase2) ? 1 : 0) + (cell.hasFlag(cellPenaltyPhase1) ? 2 : 0);
    if (penalty != 0) drawHexIcon(frame, penalty == 1 ? 46 : 45, col, row, x, y);
    if (cell.hasFlag(cellGreifMarker)) drawHexIcon(frame, 48, col, row, x, y);
    if (cell.hasFlag(cellAirMarker)) drawHexIcon(frame, 49, col, row, x, y);
    if (display_.flags[6] && !display_.watchingOpponent && cell.owner() != 0 && (neighbourWord(model, col, row) & 1) != 0)
        drawHexIcon(frame, 19 + static_cast<int32_t>(cell.owner()), col, row, x, y);
}

void MapView::drawUnits(const GameModel& model, const Frame& frame, int32_t col, int32_t row, int32_t x, int32_t y,
                        int32_t unit) {
    if (!onViewGrid(col, row) || !frame.unitsShown) return;
    const mapCell& cell = model.cell(col, row);
    // A single flag gives a number from 1 to 4, the index into the picture tables below, whose
    // entry 0 is unused. On a fortified line only zero or non-zero matters.
    const int d = (cell.hasFlag(cellAlliedWeakDefended) ? 1 : 0) + (cell.hasFlag(cellAlliedStrongDefended) ? 2 : 0) +
                  (cell.hasFlag(cellAxisWeakDefended) ? 3 : 0) + (cell.hasFlag(cellAxisStrongDefended) ? 4 : 0);
    if (cell.fortifiedLine()) {
        if (cell.owner() == sideAxis) drawHexIcon(frame, d != 0 ? 91 : 92, col, row, x, y);
    } else if (d >= 1 && d <= 4) {
        static constexpr int32_t own[5] = {0, 33, 32, 36, 34}, other[5] = {0, 68, 69, 66, 67};
        // A contested hex counts as the viewer's own, so either side sees the own-side pictures
        // there.
        const bool ownSide = cell.owner() == sideContested || static_cast<int32_t>(cell.owner()) == frame.viewingSide;
        drawHexIcon(frame, ownSide ? own[d] : other[d], col, row, x, y);
    }
    if (unit != 0) {
        const unitRecord& u = model.unit(unit);
        const bool mover = static_cast<int32_t>(u.force()) == frame.forceToMove;
        // Only counters of the force to move are dimmed; those of other forces keep their colours
        // in both modes.
        const bool dim = mover && ((display_.dimMode == 37 && u.hasFlag(unitMoved)) ||
                                   (display_.dimMode == 38 && !u.hasFlag(unitReady)));
        // The offset of 8 and 4 pixels must match the one in drawSlidingCounter, or a counter
        // would jump when its slide ends.
        copyRect(frame.counterSheet, counterCellX(unit), counterCellY(unit), 24, 24, frame.view, x + 8, y + 4,
                 dim ? CopyMode::remappedKeyed : CopyMode::opaque, frame.dim);
        if (cell.hasFlag(cellSelectedStack)) {
            if (u.unitClass == classSupply) {
                copyRect(frame.parts, u.hasFlag(unitFullSupply) ? 367 : 389, 273, 11, 3, frame.view,
                         x + (u.side() == sideAxis ? 19 : 10), y + 10, CopyMode::keyed);
            } else {
                // The marks are tried from best to worst, because a unit in full supply may also
                // carry the plain supply flag.
                const int32_t sx = u.hasFlag(unitFullSupply) ? 362 : u.hasFlag(unitInSupply) ? 374 : 386;
                copyRect(frame.parts, sx, 265, 6, 6, frame.view, x + 25, y + 6, CopyMode::keyed);
            }
        }
        const unsigned code = cell.stackPicture();
        // Seven pictures lie side by side, 22 pixels apart: code 5 is cut from x = 256 + 44 = 300.
        // Other codes draw nothing.
        if (code >= 3 && code <= 9)
            copyRect(frame.parts, 256 + 22 * static_cast<int32_t>(code - 3), 278, 22, 7, frame.view, x + 9, y + 20,
                     CopyMode::keyed);
    }
    const int32_t m = static_cast<int32_t>(cell.overlayMarker());
    if (m != 0 && !display_.computerRunning && inPlayArea(col, row)) {
        if (m == 31) {
            // Without a hook the marker counts as absent. noCostMarker is itself negative, so it
            // must be ruled out before the sign is read as beyond reach.
            const int32_t left = costMarkerValue ? costMarkerValue(col, row) : noCostMarker;
            if (left != noCostMarker) {
                // The number is built in the parts bitmap's work box on its background, then
                // copied keyed onto the hex.
                copyRect(frame.parts, left < 0 ? 307 : 288, 294, 19, 18, frame.parts, 264, 294, CopyMode::opaque);
                char text[8];
                if (left < 0) std::snprintf(text, sizeof text, " +");
                else std::snprintf(text, sizeof text, "%2d", static_cast<int>(std::min<int32_t>(left, 99)));
                sheets_.drawCostText(text);
                copyRect(frame.parts, 264, 294, 19, 18, frame.view, x + 10, y + 8, CopyMode::keyed);
            }
        } else if (m <= kMarkerCount) {
            // Markers are numbered from 1 and run down the sheet, five to a column: marker 13 lies
            // at x = 60, y = 64.
            copyThroughHex(frame.markers, ((m - 1) / 5) * 30, ((m - 1) % 5) * 32, 30, 32, frame.view, x + 4, y, x, y,
                           CopyMode::keyed);
        }
    }
    if (cell.hasFlag(cellHighlighted))
        drawHexIcon(frame, frame.selectionActive && cell.hasFlag(cellSelectedStack) ? 57 : 56, col, row, x, y);
    const unsigned zone = cell.zoneOfControl();
    if (frame.zonesShown && zone != 0) drawHexIcon(frame, 79 + static_cast<int32_t>(zone), col, row, x, y);
    if (cell.hasFlag(cellAssaultTarget)) drawHexIcon(frame, 29, col, row, x, y);
}

int32_t MapView::labelWidthOf(const GameModel& model, int city) {
    int16_t& w = labelWidths_[static_cast<size_t>(city)];
    // 0 means not measured yet. The lower limit of 26 below keeps a measured width from ever being
    // 0, even for an empty name.
    if (w == 0) {
        const cityRecord& c = model.cities[city];
        // One byte longer than the record's field, so a name that fills the field completely still
        // ends in a zero.
        char name[sizeof c.name + 1] = {};
        std::memcpy(name, c.name, sizeof c.name);
        w = static_cast<int16_t>(std::clamp(sheets_.labelTextWidth(name) + 26, int32_t{26}, kLabelWidthMax));
    }
    return w;
}

void MapView::markLabels(const GameModel& model) {
    // A signature of the label places: a new scenario brings new labels.
    uint32_t sig = 0;
    for (int i = 0; i < cityCount; ++i) {
        const cityRecord& c = model.cities[i];
        sig = mix(sig, static_cast<uint32_t>(c.labelX) | static_cast<uint32_t>(c.labelY) << 8);
        for (char ch : c.name) sig = mix(sig, static_cast<uint8_t>(ch));
    }
    // The signature covers positions and names, so an edited name also leads to new widths and
    // marks; an unchanged set costs just the hashing.
    if (labelsMarked_ && sig == labelSignature_) return;
    labelSignature_ = sig;
    labelsMarked_ = true;
    labelSheetReady_ = false;
    // Must be cleared before the loop below, which measures through labelWidthOf and would
    // otherwise get the old widths.
    labelWidths_.fill(0);
    std::fill(labelMarks_.begin(), labelMarks_.end(), 0);
    for (int i = 0; i < cityCount; ++i) {
        const cityRecord& c = model.cities[i];
        if (c.labelX <= 0 || c.labelX >= mapColumns || c.labelY < 0 || c.labelY >= mapRows) continue;
        // In map space (hex k's box at 30 k, 32 row + 16 for even k), the label's strip; every
        // hex whose box meets it is redrawn with it.
        const int32_t lx = 30 * c.labelX + 8, ly = 32 * c.labelY + (c.labelX % 2 == 0 ? 16 : 0);
        const int32_t w = labelWidthOf(model, i);
        // A coarse range of columns that the exact box test then narrows. A label at column 10
        // with w = 100 covers x 308 to 407; columns 9 to 14 are tried, and 14 drops out because
        // its box starts at 420.
        for (int32_t k = std::max(0, c.labelX - 1); k <= std::min(mapColumns - 1, c.labelX + w / 30 + 1); ++k)
            for (int32_t r = std::max(0, c.labelY - 1); r <= std::min(mapRows - 1, c.labelY + 1); ++r) {
                const int32_t bx = 30 * k, by = 32 * r + (k % 2 == 0 ? 16 : 0);
                if (bx < lx + w && bx + hexBoxWidth > lx && by < ly + kLabelHeight && by + hexBoxHeight > ly)
                    labelMarks_[static_cast<size_t>(GameModel::cellIndex(k, r))] = 1;
            }
    }
}

bool MapView::underLabel(int32_t col, int32_t row) const {
    // Answers false until markLabels has run, so redraw calls that before it asks about slots.
    return labelsMarked_ && onGrid(col, row) && labelMarks_[static_cast<size_t>(GameModel::cellIndex(col, row))] != 0;
}

void MapView::drawCityLabels(const GameModel& model, const Frame& frame) {
    if (!labelSheetReady_) {
        // The sheet of names, once: every cell cleared from the parts' strip, the name drawn in.
        const PixelSurface sheet = sheets_.surface(mapBitmap::labelSheet);
        for (int i = 0; i < cityCount; ++i) {
            const cityRecord& c = model.cities[i];
            if (c.labelX == 0) continue;
            copyRect(frame.parts, 0, 372, 180, 12, sheet, (i % 3) * 180, (i / 3) * 12, CopyMode::opaque);
            char name[sizeof c.name + 1] = {};
            std::memcpy(name, c.name, sizeof c.name);
            sheets_.drawLabelName(i, name);
        }
        labelSheetReady_ = true;
    }
    for (int i = 0; i < cityCount; ++i) {
        const cityRecord& c = model.cities[i];
        if (c.labelX <= 0 || c.labelX >= mapColumns || c.labelY < 0 || c.labelY >= mapRows) continue;
        const int32_t w = labelWidthOf(model, i);
        const int32_t x = (c.labelX - originCol_ + 2) * 30 + 8;
        const int32_t y = (c.labelY - originRow_ + 2) * 32 + (c.labelX % 2 == 0 ? 16 : 0);
        // A label cut off at the top or bottom is left out altogether, while one reaching past the
        // left or right edge is still drawn in part.
        if (y < 0 || y + kLabelHeight > frame.view.height || x >= frame.view.width || x + w <= 0) continue;
        unsigned owner = onGrid(c.hexX, c.hexY) ? model.cell(c.hexX, c.hexY).owner() : 0;
        // A contested city takes the colours of the side to move, so its label can change with the
        // turn.
        if (owner == sideContested) owner = static_cast<unsigned>(frame.sideToMove);
        const int32_t s = owner == sideAllied ? 358 : owner == sideAxis ? 326 : 374;
        // Assembled in the parts' work area, then copied; the copy clips on both sides.
        copyRect(frame.parts, 312, s, kLabelWidthMax, kLabelHeight, frame.parts, 312, 342, CopyMode::opaque);
        // The last 18 pixels of the full strip, at 494 to 511, are set over the shortened one as
        // its right end. A name 50 pixels wide gives w = 76, so the end piece goes to x = 312 + 58
        // = 370.
        copyRect(frame.parts, 494, s, 18, kLabelHeight, frame.parts, 312 + w - 18, 342, CopyMode::opaque);
        // The name starts 4 pixels in and may take w - 22 pixels. As labelWidthOf adds 26 to the
        // text width, an uncapped name fits with 4 to spare; a longer one is cut off here.
        copyRect(frame.labelSheet, (i % 3) * 180, (i / 3) * 12, std::min(w - 22, int32_t{180}), 12, frame.parts, 316,
                 344, CopyMode::keyed);
        copyRect(frame.parts, 312, 342, w, kLabelHeight, frame.view, x, y, CopyMode::opaque);
    }
}

void MapView::setSlidingUnits(const int16_t units[3]) {
    // Numbers outside the unit table become 0, which stands for no unit, so sliding() and
    // isSliding need no range check.
    for (int i = 0; i < 3; ++i) sliding_[i] = units[i] > 0 && units[i] < unitCount ? units[i] : 0;
}

void MapView::clearSlidingUnits() { sliding_[0] = sliding_[1] = sliding_[2] = 0; }

// What displayTopUnit chooses, leaving the sliding units out: the lowest rank wins, the first
// slot on ties.
int32_t MapView::topUnitWithoutSliding(const GameModel& model, int32_t col, int32_t row, int32_t viewerSide,
                                       int preference) const {
    int32_t best = 0, bestRank = 0;
    for (int i = 1; i < unitCount; ++i) {
        const unitRecord& u = model.unit(i);
        if (!onMapUnit(u) || u.hexX != col || u.hexY != row || isSliding(i)) continue;
        // Level 3 excludes a unit for this viewer, as it does in slidingCounterUnit.
        if (hiddenLevelSeenBy(model, i, viewerSide) == 3) continue;
        int32_t rank = u.unitClass;
        // The penalty puts less wanted units behind without excluding them: a moved unit of class
        // 2 ranks 52 and loses to an unmoved one of class 9, but is still shown if it stands
        // alone.
        if (preference == preferNotMoved && u.hasFlag(unitMoved)) rank += 50;
        if (preference == preferNotReady && u.hasFlag(unitReady)) rank += 50;
        if (best == 0 || rank < bestRank) {
            best = i;
            bestRank = rank;
        }
    }
    return best;
}

int32_t MapView::slidingCounterUnit(const GameModel& model) const {
    int32_t best = 0, bestRank = 0;
    for (int16_t unit : sliding_) {
        if (unit <= 0 || unit >= unitCount) continue;
        const unitRecord& u = model.unit(unit);
        if (!onMapUnit(u) || hiddenLevelSeenBy(model, unit, model.state.viewingSide) == 3) continue;
        // Lowest class wins and the earlier entry on ties, the order topUnitWithoutSliding uses
        // without a preference, so the stack tends to show the same unit moving as standing.
        if (best == 0 || u.unitClass < bestRank) {
            best = unit;
            bestRank = u.unitClass;
        }
    }
    return best;
}

bool MapView::drawSlidingCounter(const GameModel& model, int32_t unit, HexCoord from, HexCoord to, int32_t part,
                                 int32_t parts) {
    // Comes before the checks, so a call that answers false still removes the previous counter. It
    // also ensures that the pixels saved below are the map's and not those of the last step.
    takeBackSlidingCounter();
    if (unit <= 0 || unit >= unitCount || parts <= 0) return false;
    const PixelSurface view = sheets_.surface(mapBitmap::view);
    const PixelSurface counterSheet = sheets_.surface(mapBitmap::counters);
    if (!view.valid() || !counterSheet.valid()) return false;
    // The counter's place in each hex's box (map space of the bitmap), then the point between.
    auto boxX = [this](HexCoord h) { return slotX(h.col - originCol_ + 2) + 8; };
    auto boxY = [this](HexCoord h) { return slotY(h.col, h.row - originRow_ + 2) + 4; };
    part = std::clamp(part, int32_t{0}, parts);
    // Multiplying before dividing keeps the fraction: from x = 68 to 98, part 1 of 4 gives 68 + 30
    // / 4 = 75. At part = parts the result is exactly the target.
    const int32_t x = boxX(from) + (boxX(to) - boxX(from)) * part / parts;
    const int32_t y = boxY(from) + (boxY(to) - boxY(from)) * part / parts;
    // The whole 24 x 24 box must fit, because the save below copies raw rows without clipping.
    if (!view.holds(x, y, 24, 24)) return false;
    // Saved before the counter is copied in; these bytes are what takeBackSlidingCounter writes
    // back.
    for (int32_t r = 0; r < 24; ++r) std::memcpy(under_.data() + r * 24, view.row(y + r) + x, 24);
    underX_ = x;
    underY_ = y;
    const gameState& s = model.state;
    counters_.ensure(model, unit, s.viewingForce, sheets_.surface(mapBitmap::parts), counterSheet);
    copyRect(counterSheet, counterCellX(unit), counterCellY(unit), 24, 24, view, x, y, CopyMode::opaque);
    return true;
}

void MapView::takeBackSlidingCounter() {
    // A negative x means that nothing is saved, which makes repeated calls harmless and lets other
    // methods call this without asking first.
    if (underX_ < 0) return;
    const PixelSurface view = sheets_.surface(mapBitmap::view);
    // The surface is fetched anew and may differ from the one the counter was drawn on, so the box
    // is checked again before the raw copy.
    if (view.holds(underX_, underY_, 24, 24))
        for (int32_t r = 0; r < 24; ++r) std::memcpy(view.row(underY_ + r) + underX_, under_.data() + r * 24, 24);
    underX_ = underY_ = -1;
}

int32_t MapView::redraw(const GameModel& model, bool full) {
    // The counter is not part of a slot's key, so the cache could not tell that its pixels need
    // replacing. The caller draws it again after the redraw.
    takeBackSlidingCounter();
    Frame frame;
    frame.view = sheets_.surface(mapBitmap::view);
    // Leaves before the cache is touched, so the changes are still found once the view bitmap can
    // be had.
    if (!frame.view.valid()) return 0;
    frame.icons = sheets_.surface(mapBitmap::icons);
    frame.roads = sheets_.surface(mapBitmap::roads);
    frame.counterSheet = sheets_.surface(mapBitmap::counters);
    frame.parts = sheets_.surface(mapBitmap::parts);
    frame.markers = sheets_.surface(mapBitmap::markers);
    frame.dim = sheets_.dimTable();
    const gameState& s = model.state;
    frame.viewingSide = s.viewingSide;
    frame.viewingForce = s.viewingForce;
    frame.forceToMove = s.forceToMove;
    frame.sideToMove = s.sideToMove;
    frame.selectionActive = model.order.selectionActive != 0;
    // While the opponent's moves are watched, units are shown even if the viewer has switched them
    // off.
    frame.unitsShown = display_.watchingOpponent || display_.showUnits;
    frame.zonesShown = display_.flags[7] && !display_.watchingOpponent;
    frame.labelsOn = display_.labels;
    frame.displayWord = displayWord(model);
    if (frame.labelsOn) {
        // Must run before the key loop, which decides through underLabel which slots to draw.
        markLabels(model);
        frame.labelSheet = sheets_.surface(mapBitmap::labelSheet);
    }
    for (int slot = 0; slot < unitCount; ++slot) {
        const unitRecord& u = model.unit(slot);
        // Sliding units do not occupy their hex, so a hex holding nothing else skips the search
        // for a top unit.
        if (!onMapUnit(u) || isSliding(slot)) continue;
        const int32_t c = u.hexX - originCol_ + 2, r = u.hexY - originRow_ + 2;
        if (c >= 0 && c < cacheCols && r >= 0 && r < cacheRows) frame.occupied[static_cast<size_t>(r * cacheCols + c)] = true;
    }

    std::array<bool, cacheCols * cacheRows> draw{};
    std::array<int32_t, cacheCols * cacheRows> shown{};
    int32_t drawn = 0;
    // Settles all slots before anything is drawn. The shown units are kept for the unit pass,
    // which thus draws the same unit its key describes.
    for (int32_t r = 0; r < cacheRows; ++r)
        for (int32_t c = 0; c < cacheCols; ++c) {
            const size_t i = static_cast<size_t>(r * cacheCols + c);
            const int32_t col = originCol_ + c - 2, row = originRow_ + r - 2;
            const SlotKey key = packSlot(model, frame, col, row, shown[i]);
            // Labels are drawn over the terrain at each redraw, covering whatever counters lay
            // there. The hexes under them must therefore be drawn again even with an unchanged
            // key, so that their units return on top.
            draw[i] = full || !valid_[i] || !(keys_[i] == key) || (frame.labelsOn && underLabel(col, row));
            keys_[i] = key;
            valid_[i] = true;
            if (draw[i]) ++drawn;
        }
    for (int32_t r = 0; r < cacheRows; ++r)
        for (int32_t c = 0; c < cacheCols; ++c) {
            const int32_t col = originCol_ + c - 2;
            if (draw[static_cast<size_t>(r * cacheCols + c)])
                drawTerrain(model, frame, col, originRow_ + r - 2, slotX(c), slotY(col, r));
        }
    // Placed between the passes so that labels cover terrain and units cover labels.
    if (frame.labelsOn) drawCityLabels(model, frame);
    for (int32_t r = 0; r < cacheRows; ++r)
        for (int32_t c = 0; c < cacheCols; ++c) {
            const int32_t col = originCol_ + c - 2;
            const size_t i = static_cast<size_t>(r * cacheCols + c);
            if (draw[i]) drawUnits(model, frame, col, originRow_ + r - 2, slotX(c), slotY(col, r), shown[i]);
        }
    return drawn;
}

} // namespace tavik
