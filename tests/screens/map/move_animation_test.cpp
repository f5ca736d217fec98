// Moves as the player sees them, on sheets of test patterns: a sliding stack leaves the hex it
// left and the hex it enters as they were and puts back what its counter covered; when a move
// is shown step by step; how the view follows the stack; the selected stack's hex.
#include <gtest/gtest.h>

#include <vector>

#include "game/harness/fixtureModel.h"
#include "game/screens/map/view/mapView.h"
#include "game/screens/map/animations/moveAnimation.h"
#include "tests/screens/mapTestSheets.h"

using namespace tavik;

namespace {

std::vector<uint8_t> viewPixels(maptest::TestSheets& sheets) {
    const PixelSurface v = sheets.surface(mapBitmap::view);
    return std::vector<uint8_t>(v.pixels, v.pixels + static_cast<ptrdiff_t>(v.pitch) * v.height);
}

// The picture a fresh view draws of `model` (its own view bitmap, so the view under test keeps
// its own).
std::vector<uint8_t> freshPicture(maptest::TestSheets& sheets, const GameModel& model, const MapView& like) {
    std::vector<uint8_t> own(600 * 512, 0);
    sheets.swapView(own);
    MapView fresh(sheets);
    fresh.display() = like.display();
    fresh.setBounds(like.bounds());
    fresh.moveOrigin(like.originCol(), like.originRow());
    fresh.redraw(model, true);
    std::vector<uint8_t> picture = viewPixels(sheets);
    sheets.swapView(own);
    return picture;
}

class MoveAnimationView : public ::testing::Test {
protected:
    void SetUp() override {
        buildFixtureModel(model);
        model.state.viewingSide = sideAllied;
        model.state.viewingForce = forceUS;
        model.state.forceToMove = forceUS;
        model.state.sideToMove = sideAllied;
        view.setBounds(MapBounds{1, 1, 61, 49});
        view.moveOrigin(1, 1);
    }
    GameModel model;
    maptest::TestSheets sheets;
    MapView view{sheets};
};

TEST_F(MoveAnimationView, ASlidingStackShowsBothHexesAsTheyWereAndPutsBackWhatItsCounterCovered) {
    // Units 2 and 3 share (5, 5), unit 3 on top; unit 3 moves to (5, 4), where unit 1 stands and
    // which it will top too; unit 2 stays.
    const HexCoord from{5, 5}, to{5, 4};
    model.unit(3).unitClass = 1;
    model.unit(2).unitClass = 5;
    model.unit(1).unitClass = 6;
    model.unit(1).hexX = static_cast<uint8_t>(to.col);
    model.unit(1).hexY = static_cast<uint8_t>(to.row);
    GameModel without = model;
    without.unit(3).flags &= static_cast<uint16_t>(~unitOnMap);
    view.redraw(model, true);

    model.unit(3).hexX = static_cast<uint8_t>(to.col);
    model.unit(3).hexY = static_cast<uint8_t>(to.row);
    const int16_t moving[3] = {3, 0, 0};
    view.setSlidingUnits(moving);
    EXPECT_EQ(view.slidingCounterUnit(model), 3);
    view.redraw(model, false);
    const std::vector<uint8_t> beforeArrival = freshPicture(sheets, without, view);
    EXPECT_EQ(viewPixels(sheets), beforeArrival) << "the hex left shows what stays there, the hex entered what stood there";

    const PixelSurface v = sheets.surface(mapBitmap::view), counters = sheets.surface(mapBitmap::counters);
    HexCoord last{-1, -1};
    for (int part = 0; part < 5; ++part) {
        ASSERT_TRUE(view.drawSlidingCounter(model, 3, from, to, part, 5)) << part;
        const HexCoord at = view.slidingCounterAt();
        EXPECT_NE(at, last) << "the counter moves at every picture";
        last = at;
        for (int y = 0; y < 24; ++y)
            for (int x = 0; x < 24; ++x)
                ASSERT_EQ(v.row(at.row + y)[at.col + x], counters.row(counterCellY(3) + y)[counterCellX(3) + x])
                    << "part " << part << " pixel " << x << "," << y;
        // Nothing outside the counter's box changed.
        std::vector<uint8_t> now = viewPixels(sheets);
        for (int y = 0; y < 24; ++y)
            for (int x = 0; x < 24; ++x)
                now[static_cast<size_t>((at.row + y) * v.pitch + at.col + x)] =
                    beforeArrival[static_cast<size_t>((at.row + y) * v.pitch + at.col + x)];
        EXPECT_EQ(now, beforeArrival) << part;
    }
    view.takeBackSlidingCounter();
    EXPECT_EQ(viewPixels(sheets), beforeArrival) << "what the counter covered is put back";

    // A redraw while the counter is drawn takes it back first: no trail is left.
    ASSERT_TRUE(view.drawSlidingCounter(model, 3, from, to, 2, 5));
    view.clearSlidingUnits();
    view.redraw(model, false);
    EXPECT_EQ(viewPixels(sheets), freshPicture(sheets, model, view)) << "the stack on its new hex";
}

TEST_F(MoveAnimationView, AMoveIsShownStepByStepWhenThisPlayerMaySeeIt) {
    // The Axis moves unit 5 from (8, 5); the viewer is the U.S. player.
    moveOrder o{};
    o.moving[0] = 5;
    o.force = forceAxis;
    struct Case {
        const char* what;
        int16_t phaseFog, viewingForce;
        unsigned hidden;
        bool mapOnTop;
        bool animated;
    };
    const Case cases[] = {
        {"a hidden enemy under fog", 0, forceUS, 3, true, false},
        {"a seen enemy under fog", 0, forceUS, 1, true, true},
        {"a hidden enemy without fog", 2, forceUS, 3, true, true},
        {"the mover's own view", 0, forceAxis, 3, true, true},
        {"a pop-up over the map", 2, forceAxis, 0, false, false},
    };
    for (const Case& c : cases) {
        model.state.phaseFogLevel = c.phaseFog;
        model.state.viewingForce = c.viewingForce;
        model.state.viewingSide = c.viewingForce == forceAxis ? sideAxis : sideAllied;
        model.unit(5).setHiddenLevel(c.hidden);
        EXPECT_EQ(moveIsAnimated(model, o, c.mapOnTop), c.animated) << c.what;
    }
}

TEST_F(MoveAnimationView, TheViewKeepsTheHexEnteredOneHexInsideItsEdges) {
    view.setBounds(MapBounds{1, 1, 61, 49});
    struct Case {
        HexCoord origin, hex, expected;
    };
    const Case cases[] = {
        {{10, 10}, {15, 15}, {10, 10}},  // inside: the view stays
        {{10, 10}, {10, 15}, {9, 10}},   // on the left edge: one column
        {{10, 10}, {24, 20}, {11, 11}},  // beyond the bottom right: both, a hex at a time
        {{10, 10}, {3, 2}, {2, 1}},      // toward the top left, clamped to the bounds
        {{1, 1}, {1, 1}, {1, 1}},        // the map's corner cannot come further in
        {{40, 30}, {61, 49}, {47, 39}},  // nor the far corner
    };
    for (const Case& c : cases) {
        view.moveOrigin(c.origin.col, c.origin.row);
        EXPECT_EQ(originKeepingInView(view, c.hex.col, c.hex.row), c.expected) << c.hex.col << "," << c.hex.row;
    }
}

TEST_F(MoveAnimationView, TheSelectedStacksHexShowsItsOwnPictureInsteadOfTheTerrain) {
    const HexCoord hex{6, 3};  // no unit stands there
    model.cell(hex.col, hex.row).setFlag(cellSelectedStack, true);
    view.redraw(model, true);
    const PixelSurface v = sheets.surface(mapBitmap::view), icons = sheets.surface(mapBitmap::icons);
    // The hex's box in the view bitmap (slot column col - origin + 2; even columns 16 lower).
    const int bx = (hex.col - view.originCol() + 2) * 30, by = (hex.row - view.originRow() + 2) * 32 + (hex.col % 2 == 0 ? 16 : 0);
    const int ix = (35 % 16) * 38, iy = (35 / 16) * 32;
    int checked = 0;
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 38; ++x) {
            if (!inHexMask(x, y)) continue;
            ASSERT_EQ(v.row(by + y)[bx + x], icons.row(iy + y)[ix + x]) << x << "," << y;
            ++checked;
        }
    EXPECT_GT(checked, 900);
    // Deselected, the terrain comes back.
    model.cell(hex.col, hex.row).setFlag(cellSelectedStack, false);
    view.redraw(model, false);
    EXPECT_EQ(viewPixels(sheets), freshPicture(sheets, model, view));
}

} // namespace
