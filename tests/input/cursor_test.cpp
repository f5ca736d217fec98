// The software pointer on the in-memory screen, stepped by hand on a virtual clock.
#include "cursorFixture.h"

#include "engine/core/xErrors.h"
#include "engine/window/xcVorn.h"

#include <thread>

namespace cursortest {
namespace {

class CursorTest : public CursorFixture {
protected:
    void SetUp() override {
        CursorFixture::SetUp();
        makeCursor();
        ASSERT_EQ(cursor->xCreateTypeFromPixels(1, sheet.view(), 32, 32, 0, 0, 1, 1, 0, 0), xk_OK);
    }
    // Shows type 1 with its corner at (x, y).
    void showAt(int32_t x, int32_t y) {
        cursor->xSetPointer(x, y);
        cursor->xSetType(1);
        cursor->xStep();
    }
    FrameSheet sheet{32, 2, 3};
};

TEST_F(CursorTest, NothingIsDrawnUntilATypeIsSelected) {
    cursor->xSetPointer(50, 50);
    cursor->xStep();
    EXPECT_FALSE(cursor->xIsOnScreen());
    EXPECT_EQ(droppings(), 0);
    showAt(50, 50);
    EXPECT_TRUE(cursor->xIsOnScreen());
    EXPECT_EQ(at(60, 60), 100);
    EXPECT_EQ(at(51, 51), background(51, 51)); // the transparent corner
}

TEST_F(CursorTest, HideAndShowNest) {
    showAt(50, 50);
    cursor->xHide();
    cursor->xHide();
    EXPECT_FALSE(cursor->xIsOnScreen());
    EXPECT_EQ(droppings(), 0);
    cursor->xShow();
    cursor->xStep(); // the thread must not bring it back either
    EXPECT_FALSE(cursor->xIsOnScreen());
    cursor->xShow();
    EXPECT_TRUE(cursor->xIsOnScreen());
    EXPECT_EQ(at(60, 60), 100);
    // A show too many does not make the count go round.
    cursor->xShow();
    EXPECT_EQ(cursor->xGetHideCount(), 0);
    cursor->xHide();
    EXPECT_FALSE(cursor->xIsOnScreen());
}

TEST_F(CursorTest, HideCountStopsAtItsLimit) {
    showAt(50, 50);
    for (int i = 0; i < 300; ++i) cursor->xHide();
    EXPECT_EQ(cursor->xGetHideCount(), 255);
    for (int i = 0; i < 254; ++i) cursor->xShow();
    EXPECT_FALSE(cursor->xIsOnScreen());
    cursor->xShow();
    EXPECT_TRUE(cursor->xIsOnScreen());
}

TEST_F(CursorTest, WritesTouchingThePictureTakeItOffEdgesInclusive) {
    // The picture covers 100..131 x 200..231.
    struct Row {
        int32_t x, y, w, h;
        bool takenOff;
    };
    const Row rows[] = {
        {90, 200, 10, 5, true},   // ends at the left edge: x + w == 100
        {89, 200, 10, 5, false},  // one short
        {132, 200, 5, 5, true},   // starts just past the right edge: 100 + 32 >= 132
        {133, 200, 5, 5, false},
        {110, 190, 5, 10, true},  // ends at the top edge
        {110, 189, 5, 10, false},
        {110, 232, 5, 5, true},   // starts just past the bottom edge
        {110, 233, 5, 5, false},
        {0, 0, 640, 480, true},   // the whole screen
    };
    showAt(100, 200);
    for (const Row& row : rows) {
        SCOPED_TRACE(::testing::Message() << row.x << "," << row.y << " " << row.w << "x" << row.h);
        {
            xcScreenWrite write(row.x, row.y, row.w, row.h);
            EXPECT_EQ(cursor->xIsOnScreen(), !row.takenOff);
            if (row.takenOff) {
                EXPECT_EQ(at(110, 210), background(110, 210));
            }
        }
        EXPECT_TRUE(cursor->xIsOnScreen());
        EXPECT_EQ(at(110, 210), 100);
    }
}

TEST_F(CursorTest, PartlyOffScreenPicturesPutBackExactlyTheBytesUnderThem) {
    cursor->xSetType(1);
    cursor->xHide();
    for (const auto& corner : {std::pair{-7, -7}, std::pair{630, 470}, std::pair{-31, 479}, std::pair{639, -31}}) {
        SCOPED_TRACE(::testing::Message() << corner.first << "," << corner.second);
        const std::vector<uint8_t> before = snapshot();
        cursor->xSetPointer(corner.first, corner.second);
        cursor->xShow();
        cursor->xStep();
        EXPECT_EQ(cursor->xGetX(), corner.first);
        EXPECT_NE(snapshot(), before);
        cursor->xHide();
        EXPECT_EQ(snapshot(), before);
        cursor->xShow();
        cursor->xSetPointer(300, 300); // moving away puts the bytes back too
        cursor->xStep();
        cursor->xHide();
        EXPECT_EQ(snapshot(), before);
    }
    // Wholly off the screen: nothing is written.
    const std::vector<uint8_t> before = snapshot();
    cursor->xSetPointer(-100, -100);
    cursor->xShow();
    cursor->xStep();
    EXPECT_EQ(snapshot(), before);
}

TEST_F(CursorTest, NestedWritesPutThePictureBackOnlyAtTheOutermostEnd) {
    showAt(100, 200);
    {
        xcScreenWrite outer(0, 0, 640, 480);
        EXPECT_FALSE(cursor->xIsOnScreen());
        { xcScreenWrite inner(100, 200, 10, 10); }
        EXPECT_FALSE(cursor->xIsOnScreen()); // the outer write is still going on
        cursor->xStep();                     // and the thread keeps off
        EXPECT_FALSE(cursor->xIsOnScreen());
    }
    EXPECT_TRUE(cursor->xIsOnScreen());

    // An outer write elsewhere, an inner one over the picture.
    {
        xcScreenWrite outer(400, 400, 10, 10);
        EXPECT_TRUE(cursor->xIsOnScreen());
        {
            xcScreenWrite inner(105, 205, 4, 4);
            EXPECT_FALSE(cursor->xIsOnScreen());
        }
        EXPECT_FALSE(cursor->xIsOnScreen());
    }
    EXPECT_TRUE(cursor->xIsOnScreen());
    cursor->xHide();
    EXPECT_EQ(droppings(), 0);
}

TEST_F(CursorTest, WritesUnderThePictureShowOnceItMoves) {
    showAt(100, 200);
    {
        xcScreenWrite write(100, 200, 64, 64);
        uint8_t* p = write.surface().pixels;
        for (int32_t y = 200; y < 264; ++y)
            for (int32_t x = 100; x < 164; ++x) p[y * kWidth + x] = 7;
    }
    cursor->xSetPointer(300, 300);
    cursor->xStep();
    EXPECT_EQ(at(110, 210), 7); // what the write left, not what the pointer covered before
    EXPECT_EQ(at(131, 231), 7);
}

TEST_F(CursorTest, SixFramesComeFromTwoColumnsAndThreeRowsEveryTwoTenths) {
    ASSERT_EQ(cursor->xCreateTypeFromPixels(2, sheet.view(), 32, 32, 16, 16, 6, 2, 0, 0), xk_OK);
    cursor->xSetPointer(216, 216);
    cursor->xSetType(2);
    std::vector<std::pair<uint64_t, int>> changes;
    int shown = at(210, 210);
    for (int step = 0; step < 140; ++step) { // 1.4 s in 10 ms steps
        clock.advanceMs(10);
        cursor->xStep();
        if (at(210, 210) != shown) {
            shown = at(210, 210);
            changes.push_back({clock.nowMs64(), shown});
        }
    }
    ASSERT_GE(changes.size(), 6u);
    for (size_t i = 0; i < 6; ++i) EXPECT_EQ(changes[i].second, 100 + static_cast<int>((i + 1) % 6)) << i;
    for (size_t i = 1; i < changes.size(); ++i) {
        EXPECT_GE(changes[i].first - changes[i - 1].first, 200u);
        EXPECT_LE(changes[i].first - changes[i - 1].first, 220u);
    }
}

TEST_F(CursorTest, TypesThatCannotBeDrawnAreRefused) {
    struct Row {
        const char* what;
        int32_t width, height, frames, sourceX, sourceY;
        int16_t result;
    };
    const Row rows[] = {
        {"larger than the save-under", 101, 32, 1, 0, 0, xk_ERROR_CURSORBMAP},
        {"empty", 0, 32, 1, 0, 0, xk_ERROR_CURSORBMAP},
        {"frames past the bitmap", 32, 32, 7, 0, 0, xk_ERROR_CURSORBMAP},
        {"source outside", 32, 32, 1, 40, 0, xk_ERROR_CURSORBMAP},
        {"no frames stands still", 32, 32, 0, 0, 0, xk_OK},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        EXPECT_EQ(cursor->xCreateTypeFromPixels(9, sheet.view(), row.width, row.height, 0, 0, row.frames, 1, row.sourceX,
                                                row.sourceY),
                  row.result);
    }
    cursor->xSetPointer(10, 10);
    EXPECT_EQ(cursor->xSetType(9), 0);
    for (int i = 0; i < 10; ++i) {
        clock.advanceMs(150);
        cursor->xStep();
    }
    EXPECT_EQ(cursor->xGetFrame(), 0);
    EXPECT_EQ(at(20, 20), 100);
}

// The desktop's pointer would show beside the drawn one: the first type defined hides it, a
// refused definition does not (there would be no pointer at all), and nothing shows it again.
TEST_F(CursorFixture, TheFirstTypeHidesTheDesktopPointerForGood) {
    FrameSheet sheet{16, 1, 1};
    makeCursor();
    const auto& screen = platform.nullPresenter();
    EXPECT_TRUE(screen.systemPointerShown());
    EXPECT_EQ(cursor->xCreateTypeFromPixels(1, sheet.view(), 101, 16, 0, 0, 1, 1, 0, 0), xk_ERROR_CURSORBMAP);
    EXPECT_EQ(cursor->xCreateType(2, 12345, 16, 16, 0, 0, 1, 1, 0, 0), xk_ERROR_CURSORBMAP);
    EXPECT_TRUE(screen.systemPointerShown());
    ASSERT_EQ(cursor->xCreateTypeFromPixels(3, sheet.view(), 16, 16, 0, 0, 1, 1, 0, 0), xk_OK);
    EXPECT_FALSE(screen.systemPointerShown());
    ASSERT_EQ(cursor->xCreateTypeFromPixels(4, sheet.view(), 16, 16, 0, 0, 1, 1, 0, 0), xk_OK);
    cursor->xSetType(3);
    EXPECT_EQ(cursor->xPushType(4), 3);
    cursor->xHide();
    cursor->xShow();
    EXPECT_EQ(cursor->xPopType(), 3);
    EXPECT_FALSE(screen.systemPointerShown());
}

TEST_F(CursorTest, TheTableHoldsMaxTypesAndUnknownBitmapsLeaveTheMutexFree) {
    for (int32_t type = 2; type <= 32; ++type)
        ASSERT_EQ(cursor->xCreateTypeFromPixels(type, sheet.view(), 8, 8, 0, 0, 1, 1, 0, 0), xk_OK);
    EXPECT_EQ(cursor->xCreateTypeFromPixels(33, sheet.view(), 8, 8, 0, 0, 1, 1, 0, 0), xk_ERROR_NOMEMORY);
    EXPECT_EQ(cursor->xCreateType(40, 12345, 8, 8, 0, 0, 1, 1, 0, 0), xk_ERROR_CURSORBMAP);
    bool free = false;
    std::thread other([&] {
        free = xBlitMutex.tryLock();
        if (free) xBlitMutex.unlock();
    });
    other.join();
    EXPECT_TRUE(free);
}

TEST_F(CursorTest, PushAndPopAreBoundedAndSwapPicturesCleanly) {
    ASSERT_EQ(cursor->xCreateTypeFromPixels(2, sheet.view(), 16, 16, 8, 8, 1, 1, 32, 0), xk_OK);
    EXPECT_EQ(cursor->xPushType(2), 0); // no type current yet
    showAt(100, 100);
    EXPECT_EQ(cursor->xPushType(77), 0); // undefined: nothing changes
    EXPECT_EQ(cursor->xGetType(), 1);
    EXPECT_EQ(cursor->xPushType(2), 1);
    // The smaller picture with its hot spot: nothing of the larger one is left.
    EXPECT_EQ(at(100, 100), 101);
    EXPECT_EQ(at(120, 120), background(120, 120));
    for (int i = 1; i < 32; ++i) {
        const int32_t before = cursor->xGetType();
        EXPECT_EQ(cursor->xPushType(i % 2 + 1), before);
    }
    EXPECT_EQ(cursor->xPushType(1), 0); // 32 outstanding
    for (int i = 0; i < 32; ++i) cursor->xPopType();
    EXPECT_EQ(cursor->xGetType(), 1);
    EXPECT_EQ(cursor->xPopType(), 1); // nothing left to pop
    cursor->xHide();
    EXPECT_EQ(droppings(), 0);
}

TEST_F(CursorTest, NothingIsDrawnWhilePausedOrInactive) {
    showAt(100, 100);
    cursor->xSetPaused(true);
    cursor->xSetPointer(300, 300);
    cursor->xStep();
    EXPECT_EQ(cursor->xGetX(), 100);
    cursor->xSetPaused(false);
    xAppActive = 0;
    cursor->xStep();
    EXPECT_EQ(cursor->xGetX(), 100);
    xAppActive = 1;
    cursor->xStep();
    EXPECT_EQ(cursor->xGetX(), 300);
}

TEST_F(CursorTest, TheThreadMaySleepUntilTheNextFrameOrForEverWhenNothingAnimates) {
    ASSERT_EQ(cursor->xCreateTypeFromPixels(2, sheet.view(), 32, 32, 0, 0, 6, 2, 0, 0), xk_OK);
    EXPECT_EQ(cursor->xMsUntilNextStep(), -1); // no type yet
    showAt(100, 100);
    EXPECT_EQ(cursor->xMsUntilNextStep(), -1); // one frame: nothing to animate
    cursor->xSetType(2);
    cursor->xStep(); // the first frame turn
    struct Case {
        const char* what;
        uint64_t advanceMs;
        bool hidden, paused, inactive;
        int32_t expected;
    };
    const Case cases[] = {
        {"a frame just turned", 0, false, false, false, 201},
        {"part of the delay gone", 150, false, false, false, 51},
        {"the delay ran out", 60, false, false, false, 0},
        {"hidden", 0, true, false, false, -1},
        {"paused", 0, false, true, false, -1},
        {"the application inactive", 0, false, false, true, -1},
    };
    for (const Case& c : cases) {
        clock.advanceMs(c.advanceMs);
        if (c.hidden) cursor->xHide();
        cursor->xSetPaused(c.paused);
        xAppActive = c.inactive ? 0 : 1;
        EXPECT_EQ(cursor->xMsUntilNextStep(), c.expected) << c.what;
        if (c.hidden) cursor->xShow();
    }
    xAppActive = 1;
    cursor->xSetPaused(false);
    // Taken off by a write that is still going on: drawing it back is due at once.
    {
        xcScreenWrite write(100, 100, 10, 10);
        EXPECT_EQ(cursor->xMsUntilNextStep(), 0);
    }
}

} // namespace
} // namespace cursortest
