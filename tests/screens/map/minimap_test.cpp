// The minimap: where a press centres the view, where the frame lies for an origin, what the
// plain picture and the one with dots show for the owners, and that a capture shows without
// being asked for.
#include <gtest/gtest.h>

#include <memory>

#include "game/model/records/GameModel.h"
#include "game/screens/map/view/mapView.h"
#include "game/screens/map/view/miniMap.h"
#include "tests/screens/mapTestSheets.h"

namespace {

using namespace tavik;

constexpr int32_t kPlainX = 124, kDotsX = 248;

struct Scene {
    std::unique_ptr<GameModel> model = std::make_unique<GameModel>();
    maptest::TestSheets sheets;
    Minimap minimap{sheets};
    Scene() {
        model->clear();
        model->state.sideToMove = sideAxis;
        for (int x = playMinX; x <= playMaxX; ++x)
            for (int y = playMinY; y <= playMaxY; ++y) model->cell(x, y).setTerrainTile(1);
    }
    // The Allied side holds columns first..30, the Axis 31..last.
    void split(int first = playMinX, int last = playMaxX) {
        for (int x = first; x <= last; ++x)
            for (int y = playMinY; y <= playMaxY; ++y) model->cell(x, y).setOwner(x <= 30 ? sideAllied : sideAxis);
    }
    uint8_t at(int32_t x, int32_t y) { return sheets.surface(58).row(y)[x]; }
    uint8_t smallMap(int32_t x, int32_t y) { return sheets.surface(11).row(y)[x]; }
    // Whether the dot of `side` is at hex (col, row) of the picture at x0.
    bool dotAt(int32_t x0, int32_t col, int32_t row, int side) {
        const HexCoord p = minimapPixelOf(col, row);
        for (int j = 0; j < 2; ++j)
            for (int i = 0; i < 2; ++i) {
                const uint8_t dot = at(374 + i, (side == sideAxis ? 2 : 0) + j);
                if (dot != mapKeyColour && at(x0 + p.col + i, p.row + j) != dot) return false;
            }
        return true;
    }
};

TEST(Minimap, APressCentresTheViewOnTheHexUnderIt) {
    maptest::TestSheets sheets;
    MapView view(sheets);
    view.setBounds(MapBounds{});
    struct Case {
        const char* name;
        int32_t x, y;
        HexCoord origin;
    };
    const MapBounds b;
    const Case cases[] = {
        {"middle", minimapScreenX + 2 * 30, minimapScreenY + 2 * 25, {30 - 7, 25 - 5}},
        {"odd pixel of a column", minimapScreenX + 2 * 30 + 1, minimapScreenY + 2 * 25 + 1, {30 - 7, 25 - 5}},
        {"left of the bounds", minimapScreenX - 9, minimapScreenY + 2 * 20, {b.minCol, 20 - 5}},
        {"above the bounds", minimapScreenX + 2 * 30, minimapScreenY - 3, {30 - 7, b.minRow}},
        {"beyond the bounds", minimapScreenX + 130, minimapScreenY + 110, {b.maxOriginCol(), b.maxOriginRow()}},
        {"column 8 keeps the first origin", minimapScreenX + 2 * 8, minimapScreenY + 2 * 6, {1, 1}},
    };
    for (const Case& c : cases) {
        const HexCoord o = minimapCentringOrigin(view, c.x, c.y);
        EXPECT_EQ(o.col, c.origin.col) << c.name;
        EXPECT_EQ(o.row, c.origin.row) << c.name;
    }
}

// The frame's corner is the origin hex's own minimap pixel: one lower in an even column, by
// the column's parity as every other hex of the minimap.
TEST(Minimap, TheFrameSitsOnTheOriginHex) {
    struct Case {
        int32_t col, row, fx, fy;
    };
    const Case cases[] = {{10, 5, 20, 11}, {11, 5, 22, 10}, {10, 6, 20, 13}, {11, 6, 22, 12}, {1, 1, 2, 2}, {47, 39, 94, 78}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "origin " << c.col << "," << c.row);
        Scene s;
        s.split();
        s.minimap.requestRebuild();
        ASSERT_TRUE(s.minimap.refresh(*s.model, false, c.col, c.row));
        EXPECT_EQ(s.minimap.framePosition(), (HexCoord{c.fx, c.fy}));
        // The top and bottom lines (0, 101) and the left and right ones (372, 0) are there.
        // (The corner pixels belong to the side lines, drawn last.)
        for (int32_t i = 1; i < 28; ++i) {
            const uint8_t line = s.at(i, 101);
            if (line == mapKeyColour) continue;
            EXPECT_EQ(s.at(c.fx + i, c.fy), line);
            if (c.fy + 21 < minimapHeight) {
                EXPECT_EQ(s.at(c.fx + i, c.fy + 21), line);
            }
        }
        for (int32_t j = 1; j < 21; ++j) {
            const uint8_t line = s.at(372, j);
            if (line != mapKeyColour) {
                EXPECT_EQ(s.at(c.fx, c.fy + j), line);
            }
        }
        // Drawn again at the same place: nothing to do.
        EXPECT_FALSE(s.minimap.drawMinimapFrame(c.col, c.row));
    }
}

TEST(Minimap, NothingIsShownBeforeTheFirstRebuildRequest) {
    Scene s;
    s.split();
    EXPECT_FALSE(s.minimap.refresh(*s.model, true, 1, 1));
    EXPECT_EQ(s.minimap.buildCount(), 0u);
}

// Without an owned hex there is no owned rectangle: the whole small map is dimmed.
TEST(Minimap, WithoutOwnersTheWholeMapIsDimmed) {
    Scene s;
    s.minimap.buildMinimap(*s.model);
    const uint8_t* dim = s.sheets.dimTable();
    for (int32_t y = 0; y < smallMapHeight; ++y)
        for (int32_t x = 0; x < smallMapWidth; ++x)
            ASSERT_EQ(s.at(kPlainX + 2 + x, 2 + y), dim[s.smallMap(smallMapX + x, smallMapY + y)]) << x << "," << y;
}

// The owned rectangle is plain up to column 61 and row 49, and owners outside the play area do
// not make the copy read beyond the small map or write beyond the picture.
TEST(Minimap, TheOwnedRectangleReachesTheLastColumnAndRow) {
    Scene s;
    s.split();
    s.model->cell(0, 0).setOwner(sideAllied);
    s.model->cell(mapColumns - 1, mapRows - 1).setOwner(sideAxis);
    const PixelSurface sheet = s.sheets.surface(58);
    const std::vector<uint8_t> art(sheet.row(0) + 372, sheet.row(0) + 380);
    s.minimap.buildMinimap(*s.model);
    for (const HexCoord h : {HexCoord{61, 49}, HexCoord{60, 49}, HexCoord{1, 1}, HexCoord{2, 1}}) {
        const HexCoord p = minimapPixelOf(h.col, h.row);
        EXPECT_EQ(s.at(kPlainX + p.col, p.row), s.smallMap(492 + p.col, 94 + p.row)) << h.col << "," << h.row;
        EXPECT_EQ(s.at(kPlainX + p.col + 1, p.row + 1), s.smallMap(493 + p.col, 95 + p.row)) << h.col << "," << h.row;
    }
    EXPECT_EQ(std::vector<uint8_t>(sheet.row(0) + 372, sheet.row(0) + 380), art);
}

TEST(Minimap, DotsMarkTheBordersAndACaptureShowsAtTheNextRefresh) {
    Scene s;
    s.split();
    s.minimap.requestRebuild();
    ASSERT_TRUE(s.minimap.refresh(*s.model, true, 1, 1));
    EXPECT_EQ(s.minimap.buildCount(), 1u);
    EXPECT_TRUE(s.dotAt(kDotsX, 30, 20, sideAllied));
    EXPECT_TRUE(s.dotAt(kDotsX, 31, 20, sideAxis));
    EXPECT_FALSE(s.dotAt(kDotsX, 10, 20, sideAllied) && s.dotAt(kDotsX, 10, 20, sideAxis));
    EXPECT_FALSE(isOwnershipBorderHex(*s.model, 10, 20));
    // Nothing changed: a refresh builds nothing.
    ASSERT_TRUE(s.minimap.refresh(*s.model, true, 1, 1));
    EXPECT_EQ(s.minimap.buildCount(), 1u);
    // The Axis takes a hex deep in Allied ground: its dot and its neighbours' appear without a
    // rebuild being asked for, in the composition too (origin far away, so no frame over it).
    s.model->cell(10, 20).setOwner(sideAxis);
    ASSERT_TRUE(s.minimap.refresh(*s.model, true, 40, 35));
    EXPECT_EQ(s.minimap.buildCount(), 2u);
    EXPECT_TRUE(s.dotAt(kDotsX, 10, 20, sideAxis));
    EXPECT_TRUE(s.dotAt(0, 10, 20, sideAxis));
    EXPECT_TRUE(s.dotAt(kDotsX, 10, 21, sideAllied));
    // A contested hex shows the dot of the side to move.
    s.model->cell(10, 20).setOwner(sideContested);
    s.model->state.sideToMove = sideAllied;
    ASSERT_TRUE(s.minimap.refresh(*s.model, false, 40, 35));
    EXPECT_TRUE(s.dotAt(kDotsX, 10, 20, sideAllied));
}

} // namespace
