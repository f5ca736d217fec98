// The map screen's 100 ms slot: the selected stack's marker on sheets of test patterns with a
// screen of its own (frames, where nothing is drawn, no trail), and in the program on the
// real data: the timer slot draws the frames, cycles only the palette's run 235-239, and the
// computer opponent's switch takes the marker away.
#include <array>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/display/xcPalette.h"
#include "engine/input/xcTimer.h"
#include "game/ai/programOpponent.h"
#include "game/harness/fixtureModel.h"
#include "game/screens/play/computerTurnView.h"
#include "game/screens/map/animations/markerAnimation.h"
#include "game/screens/map/view/mapView.h"
#include "tests/screens/gameDataFixture.h"
#include "tests/screens/mapTestSheets.h"

using namespace tavik;

namespace {

constexpr int32_t kScreenWidth = 640, kScreenHeight = 480;
constexpr HexCoord kOrigin{10, 10};

class MarkerAnimationTest : public ::testing::Test {
protected:
    void SetUp() override {
        buildFixtureModel(model);
        view.setBounds(MapBounds{1, 1, 61, 49});
        view.moveOrigin(kOrigin.col, kOrigin.row);
        view.redraw(model, true);
        screen.assign(static_cast<size_t>(kScreenWidth * kScreenHeight), 0);
        showView();
        animation.surface = [this](int32_t id) { return sheets.surface(id); };
        animation.show = [this](const PixelSurface& box, int32_t x, int32_t y) {
            ++shows;
            shownAt = {x, y};
            lastBox.assign(box.pixels, box.pixels + box.width * box.height);
            for (int32_t j = 0; j < box.height; ++j)
                for (int32_t i = 0; i < box.width; ++i)
                    if (inHexMask(i, j)) screen[static_cast<size_t>((y + j) * kScreenWidth + x + i)] = box.row(j)[i];
        };
        animation.rotateColours = [this](int32_t first, int32_t count) {
            EXPECT_EQ(first, 235);
            EXPECT_EQ(count, 5);
            ++rotations;
        };
    }

    PixelSurface screenSurface() { return {screen.data(), kScreenWidth, kScreenHeight, kScreenWidth}; }
    // What the program does after a redraw or a scroll: the view's visible part to the screen.
    void showView() {
        copyRect(sheets.surface(mapBitmap::view), viewBitmapVisibleX, viewBitmapVisibleY, mapViewWidth, mapViewHeight,
                 screenSurface(), mapViewScreenX, mapViewScreenY, CopyMode::opaque);
    }
    void select(int32_t col, int32_t row) {
        model.order.selectionActive = 1;
        model.order.hexX = static_cast<int16_t>(col);
        model.order.hexY = static_cast<int16_t>(row);
    }
    void ticks(int n, bool onTop = true) {
        for (int i = 0; i < n; ++i) animation.tick(model, view, onTop);
    }

    // Screen pixels of the view's area that differ from the view bitmap, and how many of them
    // lie outside hex (col, row) of the current view.
    struct Difference {
        int count = 0, outside = 0;
    };
    Difference difference(HexCoord hex) {
        const PixelSurface v = sheets.surface(mapBitmap::view);
        const int32_t hx = hexScreenX(hex.col, view.originCol()), hy = hexScreenY(hex.col, hex.row, view.originRow());
        Difference d;
        for (int32_t y = 0; y < mapViewHeight; ++y)
            for (int32_t x = 0; x < mapViewWidth; ++x) {
                const int32_t sx = mapViewScreenX + x, sy = mapViewScreenY + y;
                if (screen[static_cast<size_t>(sy * kScreenWidth + sx)] ==
                    v.row(viewBitmapVisibleY + y)[viewBitmapVisibleX + x])
                    continue;
                ++d.count;
                if (!inHexMask(sx - hx, sy - hy)) ++d.outside;
            }
        return d;
    }

    // The box frame `icon` makes of hex (col, row): the view's picture through the mask with
    // the icon keyed over it, the key outside the hex.
    std::vector<uint8_t> expectedBox(HexCoord hex, int32_t icon) {
        const PixelSurface v = sheets.surface(mapBitmap::view), icons = sheets.surface(mapBitmap::icons);
        const int32_t bx = (hex.col - view.originCol() + 2) * 30;
        const int32_t by = (hex.row - view.originRow() + 2) * 32 + (hex.col % 2 == 0 ? 16 : 0);
        std::vector<uint8_t> box(38 * 32, mapKeyColour);
        for (int32_t j = 0; j < 32; ++j)
            for (int32_t i = 0; i < 38; ++i) {
                if (!inHexMask(i, j)) continue;
                const uint8_t mark = icons.row((icon / 16) * 32 + j)[(icon % 16) * 38 + i];
                box[static_cast<size_t>(j * 38 + i)] = mark != mapKeyColour ? mark : v.row(by + j)[bx + i];
            }
        return box;
    }

    maptest::TestSheets sheets;
    MapView view{sheets};
    GameModel model;
    MarkerAnimation animation;
    std::vector<uint8_t> screen;
    std::vector<uint8_t> lastBox;
    int shows = 0, rotations = 0;
    HexCoord shownAt{0, 0};
};

TEST_F(MarkerAnimationTest, EveryFourthTickDrawsTheNextOfTheThreeFramesAndEveryTickCyclesTheColours) {
    const HexCoord hex{15, 15};
    select(hex.col, hex.row);
    const int expectedFrame[4] = {50, 51, 52, 50};
    for (int t = 1; t <= 16; ++t) {
        SCOPED_TRACE("tick " + std::to_string(t));
        ticks(1);
        EXPECT_EQ(rotations, t);
        EXPECT_EQ(shows, t / 4);
        EXPECT_EQ(animation.frame(), (t / 4) % 3);
        if (t % 4 != 0) continue;
        EXPECT_EQ(shownAt, (HexCoord{hexScreenX(hex.col, kOrigin.col), hexScreenY(hex.col, hex.row, kOrigin.row)}));
        EXPECT_EQ(lastBox, expectedBox(hex, expectedFrame[t / 4 - 1]));
        const Difference d = difference(hex);
        EXPECT_GT(d.count, 0);
        EXPECT_EQ(d.outside, 0);
    }
}

TEST_F(MarkerAnimationTest, DrawsOnlyForASelectionInTheViewOnAnUncoveredMapWhileSwitchedOn) {
    struct Case {
        const char* what;
        bool selected;
        HexCoord hex;
        bool onTop, on, draws;
    };
    // The view shows columns 10-24 and rows 10-20.
    const Case cases[] = {
        {"in the view", true, {15, 15}, true, true, true},
        {"top-left hex", true, {10, 10}, true, true, true},
        {"bottom-right hex of an even column", true, {24, 20}, true, true, true},
        {"no selection", false, {15, 15}, true, true, false},
        {"left of the view", true, {9, 15}, true, true, false},
        {"right of the view", true, {25, 15}, true, true, false},
        {"above the view", true, {15, 9}, true, true, false},
        {"below the view", true, {15, 21}, true, true, false},
        {"a pop-up on top", true, {15, 15}, false, true, false},
        {"switched off", true, {15, 15}, true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        animation = MarkerAnimation{};
        SetUp();
        shows = rotations = 0;
        model.order.selectionActive = 0;
        if (c.selected) select(c.hex.col, c.hex.row);
        animation.setOn(c.on, c.onTop);
        ticks(8, c.onTop);
        EXPECT_EQ(shows, c.draws ? 2 : 0);
        EXPECT_EQ(animation.frame(), c.draws ? 2 : 0);
        EXPECT_EQ(rotations, 8);  // the colours cycle whatever is drawn
        const Difference d = difference(c.hex);
        EXPECT_EQ(d.count > 0, c.draws);
        EXPECT_EQ(d.outside, 0);
    }
}

TEST_F(MarkerAnimationTest, TheHexLeftBehindIsPutBackFromTheView) {
    select(15, 15);
    ticks(4);
    ASSERT_GT(difference({15, 15}).count, 0);

    // The selection moves: the old hex is put back at the next tick, the new one is drawn at
    // the fourth.
    select(17, 16);
    ticks(1);
    EXPECT_EQ(difference({17, 16}).count, 0);
    ticks(3);
    EXPECT_GT(difference({17, 16}).count, 0);
    EXPECT_EQ(difference({17, 16}).outside, 0);

    // The view scrolls one column: its copy to the screen brings the last frame back at once,
    // at the hex's new place, and the frames go on from there.
    view.moveOrigin(kOrigin.col + 1, kOrigin.row);
    view.redraw(model, false);
    showView();
    const int frame = animation.frame();
    animation.viewShown(model, view, true);
    EXPECT_EQ(animation.frame(), frame);
    EXPECT_EQ(shownAt.col, hexScreenX(17, kOrigin.col + 1));
    EXPECT_GT(difference({17, 16}).count, 0);
    EXPECT_EQ(difference({17, 16}).outside, 0);
    ticks(4);
    EXPECT_EQ(animation.frame(), (frame + 1) % 3);
    EXPECT_EQ(difference({17, 16}).outside, 0);

    // A pop-up opens: nothing is drawn under it; the map shown again gets the marker back.
    const int before = shows;
    ticks(8, false);
    EXPECT_EQ(shows, before);
    EXPECT_FALSE(animation.shown());
    showView();
    ticks(4);
    EXPECT_TRUE(animation.shown());

    // Switched off, the marker goes at once; on again, it comes back.
    animation.setOn(false, true);
    EXPECT_EQ(difference({17, 16}).count, 0);
    ticks(8);
    EXPECT_EQ(difference({17, 16}).count, 0);
    animation.setOn(true, true);
    ticks(4);
    EXPECT_GT(difference({17, 16}).count, 0);

    // The selection is dropped; a copy of the view then brings nothing back.
    model.order.selectionActive = 0;
    ticks(1);
    EXPECT_EQ(difference({17, 16}).count, 0);
    EXPECT_FALSE(animation.shown());
    showView();
    animation.viewShown(model, view, true);
    EXPECT_EQ(difference({17, 16}).count, 0);
}

// ---- in the program ------------------------------------------------------------------------

class ProgramMarker : public screentest::GameDataTest {
protected:
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(bootWithScenario("bastogne")); }
    void TearDown() override {
        setMarkerAnimation(true);
        if (xScreenStack != nullptr) {
            xScreenStack->xCloseAllPopups();
            xScreenStack->xCloseScreen();
        }
        GameDataTest::TearDown();
    }
    std::array<uint8_t, 768> colours() const {
        std::array<uint8_t, 768> c{};
        xPalette->xGetColours(c.data());
        return c;
    }
    // Pixels of the cycled run on the screen inside hex (col, row) of the map view.
    int cycledPixelsAt(HexCoord hex) {
        const MapView& v = mapScreenView();
        const int32_t hx = hexScreenX(hex.col, v.originCol()), hy = hexScreenY(hex.col, hex.row, v.originRow());
        int n = 0;
        for (int32_t j = 0; j < 32; ++j)
            for (int32_t i = 0; i < 38; ++i) {
                const uint8_t p = platform.nullPresenter().pixelAt(hx + i, hy + j);
                n += inHexMask(i, j) && p >= 235 && p <= 239 ? 1 : 0;
            }
        return n;
    }
};

TEST_F(ProgramMarker, TheMapScreensFastSlotDrawsTheMarkerAndCyclesOnlyTheRun) {
    doMapScreen(mapStartRefresh);
    ASSERT_TRUE(mapScreenIsTop());
    ASSERT_NE(xTimer, nullptr);
    ASSERT_NE(xPalette, nullptr);
    GameModel& m = gameModel();
    const MapView& v = mapScreenView();
    const HexCoord hex{v.originCol() + 6, v.originRow() + 5};
    m.order.selectionActive = 1;
    m.order.hexX = static_cast<int16_t>(hex.col);
    m.order.hexY = static_cast<int16_t>(hex.row);
    EXPECT_EQ(cycledPixelsAt(hex), 0);

    const auto before = colours();
    for (int i = 0; i < 4; ++i) xTimer->xTick();
    const auto after = colours();
    EXPECT_GT(cycledPixelsAt(hex), 20);
    // Four places round the run of five: entry 235 + k shows what 235 + (k + 4) mod 5 showed.
    for (int e = 0; e < 256; ++e) {
        SCOPED_TRACE("entry " + std::to_string(e));
        const int from = e >= 235 && e <= 239 ? 235 + (e - 235 + 4) % 5 : e;
        for (int ch = 0; ch < 3; ++ch) EXPECT_EQ(after[static_cast<size_t>(e * 3 + ch)], before[static_cast<size_t>(from * 3 + ch)]);
    }

    // The computer opponent's turn switches it off: the marker goes and stays away.
    ComputerScreenHooks& hooks = programComputerOpponent().host().screen;
    ASSERT_TRUE(hooks.markerAnimation);
    hooks.markerAnimation(false);
    EXPECT_FALSE(programMarkerAnimation().on());
    EXPECT_EQ(cycledPixelsAt(hex), 0);
    for (int i = 0; i < 8; ++i) xTimer->xTick();
    EXPECT_EQ(cycledPixelsAt(hex), 0);
    hooks.markerAnimation(true);
    for (int i = 0; i < 4; ++i) xTimer->xTick();
    EXPECT_GT(cycledPixelsAt(hex), 20);
}

} // namespace
