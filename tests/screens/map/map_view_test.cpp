// The map view's geometry, cache and layers, on sheets of test patterns.
#include <algorithm>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/xDice.h"
#include "game/model/messages/GameDispatcher.h"
#include "game/harness/fixtureModel.h"
#include "game/harness/headlessPlay.h"
#include "game/harness/randomPlayer.h"
#include "game/screens/map/view/mapView.h"
#include "tests/screens/mapTestSheets.h"

using namespace tavik;

namespace {

// The fixture game spread over the whole campaign area, with labelled cities.
void campaignModel(GameModel& m) {
    // The fixture goes in first, because the loop below fills only hexes whose terrain tile is
    // still 0 and so leaves the fixture's own terrain alone.
    buildFixtureModel(m);
    for (int x = 1; x <= playMaxX; ++x)
        for (int y = 1; y <= playMaxY; ++y) {
            mapCell& c = m.cell(x, y);
            if (c.terrainTile() == 0) {
                // The remainders give tiles and classes 1 to 7, never 0. For (3, 4) the terrain
                // tile is 1 + 19 % 7 = 6.
                c.setTerrainTile(static_cast<unsigned>(1 + (x * 5 + y) % 7));
                c.setTerrainClass(1 + static_cast<unsigned>((x + y) % 7));
                c.setPlainTile(static_cast<unsigned>(1 + (x + 2 * y) % 7));
                // About one hex in eleven gets owner 0, for example (3, 2), where 3 * 3 + 2 = 11.
                // The others belong to 1 up to column 30 and to 2 beyond it.
                c.setOwner((x * 3 + y) % 11 == 0 ? 0u : x <= 30 ? 1u : 2u);
            }
        }
    // The bounds are stored as lowest column, lowest row, highest column, highest row, the order
    // boundsFromState reads.
    m.state.viewBounds[0] = 1;
    m.state.viewBounds[1] = 1;
    m.state.viewBounds[2] = playMaxX;
    m.state.viewBounds[3] = playMaxY;
    m.state.viewingSide = sideAxis;
    m.state.viewingForce = forceAxis;
    for (int i = 1; i <= 3; ++i) {
        m.cities[i].labelX = static_cast<int16_t>(m.cities[i].hexX);
        m.cities[i].labelY = static_cast<int16_t>(m.cities[i].hexY + 1);
    }
    m.cities[3].labelX = 60; // a label running off the right of the map
    m.cities[3].labelY = 20;
}

// Draws the model from scratch with a new view that has the same display, counter choice, bounds
// and origin as the given one, and returns the visible part. The redraw tests use it as the
// reference for an incrementally updated picture.
std::vector<uint8_t> fullPicture(maptest::TestSheets& sheets, const GameModel& model, const MapView& like) {
    std::vector<uint8_t> own(600 * 512, 0);
    // The new view draws on a borrowed blank buffer, so the picture the tested view has built up
    // is not overwritten.
    sheets.swapView(own);
    MapView fresh(sheets);
    fresh.display() = like.display();
    fresh.counters().setChoice(like.counters().choice());
    // Bounds come before the origin, because moveOrigin clamps to the bounds in force.
    fresh.setBounds(like.bounds());
    fresh.moveOrigin(like.originCol(), like.originRow());
    fresh.redraw(model, true);
    std::vector<uint8_t> picture = maptest::visiblePart(sheets);
    // The second swap puts the tested view's picture back. Without it the next incremental redraw
    // would build on the reference picture and could no longer show a missed update.
    sheets.swapView(own);
    return picture;
}

} // namespace

// Paints each hex's mask into a table of pixel owners, then asks screenToHex about every pixel of
// the view. The origins cover odd and even columns, and (47, 39) is the last origin the full map
// allows.
TEST(MapGeometry, ScreenToHexIsTheInverseOfTheHexMasks) {
    for (HexCoord origin : {HexCoord{1, 1}, HexCoord{2, 1}, HexCoord{10, 7}, HexCoord{47, 39}}) {
        // The loop below reaches hexes such as (-1, -1), so the "no owner" value lies well outside
        // that range.
        std::vector<HexCoord> owner(static_cast<size_t>(mapViewWidth * mapViewHeight), HexCoord{-99, -99});
        std::vector<int> paints(owner.size(), 0);
        // Goes two hexes past the view on every side, since hexes that are only partly visible own
        // pixels along the edges.
        for (int col = origin.col - 2; col <= origin.col + mapViewCols + 1; ++col)
            for (int row = origin.row - 2; row <= origin.row + mapViewRows + 1; ++row) {
                const int hx = hexScreenX(col, origin.col), hy = hexScreenY(col, row, origin.row);
                for (int j = 0; j < hexBoxHeight; ++j)
                    for (int i = 0; i < hexBoxWidth; ++i) {
                        const int x = hx + i - mapViewScreenX, y = hy + j - mapViewScreenY;
                        // Box corners outside the mask belong to neighbouring hexes. Pixels off
                        // the view must be dropped here, before x and y are turned into an index.
                        if (!inHexMask(i, j) || x < 0 || y < 0 || x >= mapViewWidth || y >= mapViewHeight) continue;
                        owner[static_cast<size_t>(y * mapViewWidth + x)] = {col, row};
                        ++paints[static_cast<size_t>(y * mapViewWidth + x)];
                    }
            }
        for (int y = 0; y < mapViewHeight; ++y)
            for (int x = 0; x < mapViewWidth; ++x) {
                const size_t i = static_cast<size_t>(y * mapViewWidth + x);
                // The count is checked before the owner: the table keeps only the last hex
                // painted, so an overlap would not show there.
                ASSERT_EQ(paints[i], 1) << "the masks must tile the view: pixel " << x << "," << y;
                const HexCoord h = screenToHex(x + mapViewScreenX, y + mapViewScreenY, origin.col, origin.row);
                ASSERT_EQ(h, owner[i]) << "pixel " << x << "," << y << " origin " << origin.col << "," << origin.row;
            }
    }
}

TEST(MapGeometry, GeneralHexShapeMatchesTheMask) {
    for (int k = 0; k < 32; ++k) {
        // Each row is inset equally on both sides, so an inset of 8 would leave 38 - 16 = 22
        // pixels.
        const HexSpan s = hexShapeRow(38, 22, 32, k);
        EXPECT_EQ(s.start, hexMaskInset(k)) << k;
        EXPECT_EQ(s.width, 38 - 2 * hexMaskInset(k)) << k;
    }
}

TEST(MapGeometry, BoundsAreInclusiveAndEveryHexCanBeBroughtIntoView) {
    maptest::TestSheets sheets;
    MapView view(sheets);
    // The whole map, a part of it, and an area smaller than the 15 by 11 hex view.
    const MapBounds cases[] = {MapBounds{1, 1, 61, 49}, MapBounds{18, 20, 52, 47}, MapBounds{5, 5, 10, 8}};
    for (const MapBounds& b : cases) {
        view.setBounds(b);
        for (int col = b.minCol; col <= b.maxCol; ++col)
            for (int row = b.minRow; row <= b.maxRow; ++row) {
                const HexCoord o = view.centringOrigin(col, row);
                view.moveOrigin(o.col, o.row);
                ASSERT_TRUE(view.hexInView(col, row, false)) << col << "," << row;
            }
        // Targets far outside show the clamping at both ends. For bounds 18 to 52 the last origin
        // column is 52 - 15 + 1 = 38; for 5 to 10 the sum gives -4, so the lowest column 5 is
        // used.
        view.moveOrigin(-100, -100);
        EXPECT_EQ(view.originCol(), b.minCol);
        EXPECT_EQ(view.originRow(), b.minRow);
        view.moveOrigin(1000, 1000);
        EXPECT_EQ(view.originCol(), std::max(b.minCol, b.maxCol - mapViewCols + 1));
        EXPECT_EQ(view.originRow(), std::max(b.minRow, b.maxRow - mapViewRows + 1));
    }
    // The highest column 70 lies past the map and the highest row 10 lies below the lowest row 30.
    // Both come back as the map's own limits.
    const int32_t damaged[4] = {0, 30, 70, 10};
    const MapBounds repaired = boundsFromState(damaged);
    EXPECT_EQ(repaired.maxCol, 61);
    EXPECT_EQ(repaired.maxRow, 49);
}

TEST(MapGeometry, SmoothScrollTakesFiveSingleStepsThenDoubles) {
    maptest::TestSheets sheets;
    MapView view(sheets);
    view.setBounds(MapBounds{});
    const std::vector<HexCoord> path = view.smoothScrollPath({21, 1});
    std::vector<int> cols;
    for (const HexCoord& h : path) cols.push_back(h.col);
    // From column 1 the path takes five single steps to 6, five double steps to 16, and single
    // steps again over the last five columns.
    EXPECT_EQ(cols, (std::vector<int>{2, 3, 4, 5, 6, 8, 10, 12, 14, 16, 17, 18, 19, 20, 21}));
    EXPECT_TRUE(view.smoothScrollPath({-5, 200}).back() == (HexCoord{1, 39})) << "the target is clamped";
    // Asking for a path does not move the view: the origin is still (1, 1) here, so a path to it
    // has no steps.
    EXPECT_TRUE(view.smoothScrollPath({1, 1}).empty());
}

// Makes one random change per step straight in the model or the view's settings, then compares an
// incremental redraw with a full one. Nothing tells the view what changed, so it has to find out
// for itself.
TEST(MapView, IncrementalRedrawEqualsFullRedraw) {
    for (bool detailed : {true, false}) {
        auto model = std::make_unique<GameModel>();
        campaignModel(*model);
        maptest::TestSheets sheets;
        MapView view(sheets);
        view.display().detailed = detailed;
        view.setBounds(boundsFromState(model->state.viewBounds));
        view.moveOrigin(1, 1);
        view.redraw(*model, true);
        // Fixed seeds let a failing step be repeated, and each tile set gets its own series of
        // changes.
        std::mt19937 rng(detailed ? 7u : 11u);
        auto pick = [&rng](int n) { return static_cast<int>(rng() % static_cast<uint32_t>(n)); };
        for (int step = 0; step < 300; ++step) {
            // The offsets run from -1 to 15 columns and -1 to 11 rows, one hex beyond the view on
            // each side, so changes just out of sight are tried too.
            const int col = view.originCol() + pick(17) - 1, row = view.originRow() + pick(13) - 1;
            mapCell& c = model->cell(std::clamp(col, 0, 64), std::clamp(row, 0, 54));
            switch (pick(12)) {
            // Any of the 32 flag bits may flip. The unsigned 1 keeps a shift by 31 well defined.
            case 0: c.flags ^= 1u << pick(32); break;
            case 1: c.setOwner(static_cast<unsigned>(pick(4))); break;
            case 2: c.setZoneOfControl(static_cast<unsigned>(pick(16))); break;
            case 3: c.setStackPicture(static_cast<unsigned>(pick(16))); break;
            case 4: c.setOverlayMarker(static_cast<unsigned>(pick(40))); break;
            case 5: c.setRoadLinks(static_cast<unsigned>(pick(64))); c.setRoadClass(static_cast<unsigned>(pick(3))); break;
            case 6: c.setHexsideFeature(pick(6), static_cast<unsigned>(pick(6))); break;
            case 7: { // a unit moves, changes its state or its fog level
                // A move touches two hexes, the one the unit leaves and the one it enters, and
                // both must be redrawn. The flag flipped afterwards is picked at random from all
                // 16.
                unitRecord& u = model->unit(1 + pick(9));
                u.hexX = static_cast<uint8_t>(std::clamp(col, 1, 61));
                u.hexY = static_cast<uint8_t>(std::clamp(row, 1, 49));
                u.setFlag(unitOnMap, true);
                u.flags ^= static_cast<uint16_t>(1u << pick(16));
                u.setHiddenLevel(static_cast<unsigned>(pick(4)));
                break;
            }
            // Scrolls by up to four columns and three rows either way; moveOrigin keeps the result
            // within the bounds.
            case 8: view.moveOrigin(view.originCol() + pick(9) - 4, view.originRow() + pick(7) - 3); break;
            case 9: {
                MapDisplay& d = view.display();
                // Values 0 to 4 each change one named setting, and 5 to 8 flip one of the display
                // flags 5 to 9. The dim mode becomes 0, 37 or 38 with about equal chance.
                const int which = pick(9);
                if (which == 0) d.labels = !d.labels;
                else if (which == 1) d.grid = static_cast<int16_t>(pick(5));
                else if (which == 2) d.showUnits = !d.showUnits;
                else if (which == 3) d.dimMode = static_cast<int16_t>(pick(3) == 0 ? 0 : pick(2) == 0 ? 37 : 38);
                else if (which == 4) d.roadOverlay = !d.roadOverlay;
                else d.flags[5 + pick(5)] ^= true;
                break;
            }
            case 10:
                model->state.viewingForce = static_cast<int16_t>(1 + pick(3));
                // The side is derived from the force just chosen, so the two always agree.
                model->state.viewingSide = sideOfForce(model->state.viewingForce);
                break;
            default: view.counters().setChoice(CounterChoice{pick(2) == 0, pick(2) == 0}); break;
            }
            view.redraw(*model, false);
            ASSERT_EQ(maptest::visiblePart(sheets), fullPicture(sheets, *model, view))
                << "step " << step << (detailed ? " detailed" : " plain");
        }
    }
}

TEST(MapView, MarkersDrawOnTheLastColumnAndRowOfTheMap) {
    auto model = std::make_unique<GameModel>();
    campaignModel(*model);
    maptest::TestSheets sheets;
    MapView view(sheets);
    view.setBounds(MapBounds{});
    // Asks for the last hex as origin and is clamped to column 61 - 15 + 1 = 47, which puts (61,
    // 49) in the view's last column and row.
    view.moveOrigin(61, 49);
    ASSERT_EQ(view.originCol(), 47);
    view.redraw(*model, true);
    const std::vector<uint8_t> plain = maptest::visiblePart(sheets);
    // Each flag is cleared before the next is set, so every comparison with the plain picture is
    // about one marker.
    for (uint32_t flag : {cellLightCombat, cellPenaltyPhase2, cellAirMarker}) {
        model->cell(61, 49).flags |= flag;
        view.redraw(*model, false);
        EXPECT_NE(maptest::visiblePart(sheets), plain) << "flag " << flag << " on (61, 49)";
        model->cell(61, 49).flags &= ~flag;
    }
    // With the last flag cleared the incremental redraw must also erase the marker, not just draw
    // it.
    view.redraw(*model, false);
    EXPECT_EQ(maptest::visiblePart(sheets), plain);
}

TEST(MapView, OutOfRangeIndicesDrawNothing) {
    auto model = std::make_unique<GameModel>();
    campaignModel(*model);
    maptest::TestSheets sheets;
    MapView view(sheets);
    view.setBounds(MapBounds{});
    view.moveOrigin(1, 1);
    view.redraw(*model, true);
    const std::vector<uint8_t> plain = maptest::visiblePart(sheets);
    struct Case {
        const char* what;
        // A plain function pointer is enough, because the lambdas below capture nothing.
        void (*apply)(GameModel&, MapView&);
    };
    const Case cases[] = {
        {"stack code 12", [](GameModel& m, MapView&) { m.cell(4, 4).setStackPicture(12); }},
        {"overlay marker 200", [](GameModel& m, MapView&) { m.cell(4, 4).setOverlayMarker(200); }},
        {"grid option 9", [](GameModel&, MapView& v) { v.display().grid = 9; }},
        {"plain tile past the set", [](GameModel& m, MapView& v) {
             v.display().detailed = false;
             m.cell(4, 4).setPlainTile(400);
         }},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> expected = plain;
        // Each case works on its own copy of the model and a new view, so one bad value cannot
        // carry over into the next case.
        auto copy = std::make_unique<GameModel>(*model);
        MapView fresh(sheets);
        fresh.setBounds(MapBounds{});
        fresh.moveOrigin(1, 1);
        c.apply(*copy, fresh);
        // The test picks this branch by the start of the case's name, so renaming that case
        // changes what it is compared with. It turns detailed off, which the shared picture was
        // not drawn with.
        if (std::string(c.what).rfind("plain", 0) == 0) {
            // Compare with the same view drawn with the hex on tile 0.
            auto zero = std::make_unique<GameModel>(*copy);
            zero->cell(4, 4).setPlainTile(0);
            MapView other(sheets);
            other.display().detailed = false;
            other.setBounds(MapBounds{});
            other.moveOrigin(1, 1);
            // This view draws on the same sheets as the one under test, so its picture has to be
            // read into expected before the redraw below replaces it.
            other.redraw(*zero, true);
            expected = maptest::visiblePart(sheets);
        }
        fresh.redraw(*copy, true);
        EXPECT_EQ(maptest::visiblePart(sheets), expected) << c.what;
    }
}

TEST(MapView, RoadPiecesStayInsideTheirHex) {
    auto model = std::make_unique<GameModel>();
    campaignModel(*model);
    // Clears links over 20 by 15 hexes, more than the view shows from (1, 1), so the first picture
    // holds no linked roads and later differences come from (6, 5) alone.
    for (int x = 1; x <= 20; ++x)
        for (int y = 1; y <= 15; ++y) model->cell(x, y).setRoadLinks(0);
    maptest::TestSheets sheets;
    MapView view(sheets);
    view.setBounds(MapBounds{});
    view.moveOrigin(1, 1);
    view.redraw(*model, true);
    const std::vector<uint8_t> before = maptest::visiblePart(sheets);
    // 63 sets all six link bits, so pieces run towards every side of the hex.
    model->cell(6, 5).setRoadLinks(63);
    view.redraw(*model, false);
    const std::vector<uint8_t> after = maptest::visiblePart(sheets);
    int changed = 0;
    for (int y = 0; y < mapViewHeight; ++y)
        for (int x = 0; x < mapViewWidth; ++x) {
            const size_t i = static_cast<size_t>(y * mapViewWidth + x);
            if (before[i] == after[i]) continue;
            ++changed;
            // Each changed pixel is traced back to its hex, and one that falls in a neighbour
            // fails the test.
            ASSERT_EQ(screenToHex(x + mapViewScreenX, y + mapViewScreenY, 1, 1), (HexCoord{6, 5})) << x << "," << y;
        }
    // Without this the test would pass even if no road were drawn.
    EXPECT_GT(changed, 0);
}

TEST(MapView, EnemyUnitsShowAsTheViewerSeesThem) {
    auto model = std::make_unique<GameModel>();
    campaignModel(*model);
    maptest::TestSheets sheets;
    MapView view(sheets);
    view.setBounds(MapBounds{});
    view.moveOrigin(1, 1);
    // The U.S. views; Axis unit 6 on (9, 2) alone.
    model->state.viewingForce = forceUS;
    model->state.viewingSide = sideAllied;
    // The first picture is drawn with the unit on the map at level 3. Taking the unit off must
    // leave it unchanged, while level 2 must alter it.
    model->unit(6).setHiddenLevel(3);
    view.redraw(*model, true);
    const std::vector<uint8_t> hidden = maptest::visiblePart(sheets);
    model->unit(6).setFlag(unitOnMap, false);
    view.redraw(*model, false);
    EXPECT_EQ(maptest::visiblePart(sheets), hidden) << "a unit the viewer misses is not drawn";
    model->unit(6).setFlag(unitOnMap, true);
    model->unit(6).setHiddenLevel(2);
    view.redraw(*model, false);
    EXPECT_NE(maptest::visiblePart(sheets), hidden) << "a partly seen unit is drawn";
}

// Whole turns of random play: after every applied message, while the view scrolls and its
// display choices change, the incremental redraw equals a full one, with each tile set.
TEST(MapView, RandomGameMessagesKeepIncrementalEqualToFull) {
    for (bool detailed : {true, false}) {
        auto model = std::make_unique<GameModel>();
        campaignModel(*model);
        // Turns enough for 200 messages: the random player moves only as the rules allow.
        model->state.lastTurn = 10;
        HeadlessMachine machine(*model);
        vorn::Dice dice;
        dice.setSeed(detailed ? 5u : 9u);
        model->dice = &dice;
        RandomPlayer player(machine.dispatcher(), machine.moves(), detailed ? 17u : 23u);
        maptest::TestSheets sheets;
        MapView view(sheets);
        view.display().detailed = detailed;
        view.setBounds(boundsFromState(model->state.viewBounds));
        view.moveOrigin(1, 1);
        // This generator serves only the view's changes, so scrolling and switching do not use up
        // numbers from the dice or the random player.
        std::mt19937 rng(detailed ? 3u : 4u);
        int messages = 0;
        // Registered before the game starts, so messages sent during the start are checked as
        // well. The view is changed first and redrawn afterwards, so one redraw has to cope with
        // both the message and the change.
        machine.dispatcher().addObserver([&](const gameMsg&, int, bool) {
            ++messages;
            if (rng() % 4 == 0) view.moveOrigin(view.originCol() + static_cast<int>(rng() % 5) - 2, view.originRow() + static_cast<int>(rng() % 3) - 1);
            if (rng() % 6 == 0) view.display().flags[6 + rng() % 3] ^= true;
            if (rng() % 8 == 0) view.display().labels = !view.display().labels;
            // The viewer follows the force to move, as the turn screen makes it.
            view.redraw(*model, false);
            ASSERT_EQ(maptest::visiblePart(sheets), fullPicture(sheets, *model, view)) << "message " << messages;
        });
        machine.startNewGame();
        // The cap of 400 steps ends a game that stops producing messages; the count check after
        // the loop then fails instead of the test hanging.
        for (int step = 0; step < 400 && messages < 200 && !machine.gameOver(); ++step) {
            machine.runQueuedCommands();
            // Queued commands have run by now, and at most one action follows. A turn screen is
            // answered first; otherwise, in a running phase, the turn is passed at steps 11, 23,
            // 35 and so on, and the player acts at the others.
            if (machine.turnScreenShown()) machine.turnScreenKey();
            else if (machine.phaseRunning() && step % 12 == 11) machine.passTurn();
            else if (machine.phaseRunning()) player.act();
            // A failed ASSERT in the observer leaves only the lambda, so the loop has to look for
            // it here and stop.
            if (::testing::Test::HasFatalFailure()) return;
        }
        EXPECT_GE(messages, 200) << (detailed ? "detailed" : "plain");
    }
}
