// The ring's merge rules, its capacity and the screen stamps.
#include "inputFixture.h"

namespace inputtest {
namespace {

using E = xcEvent;

class EventRingTest : public InputFixture {
protected:
    void SetUp() override {
        InputFixture::SetUp();
        screenStack().push_back(&base);
    }
    FakeScreen base{1};
    FakeScreen popup{2};
};

TEST_F(EventRingTest, HoldsNineteenEventsAndDropsTheTwentieth) {
    for (int32_t key = 0; key < 20; ++key) xPostEvent(E::make(xk_EVENT_KEY, 100 + key, 0, -1, -1, -1, -1));
    EXPECT_EQ(ring.xCount(), 19);
    const std::vector<E> taken = drain();
    ASSERT_EQ(taken.size(), 19u);
    EXPECT_EQ(taken.front().code, 100);
    EXPECT_EQ(taken.back().code, 118);
    // Wrapping round the slots keeps working once the ring was full.
    xPostEvent(E::make(xk_EVENT_KEY, 1, 0, -1, -1, -1, -1));
    EXPECT_EQ(drain().size(), 1u);
}

struct MergeCase {
    const char* name;
    std::vector<E> posted;
    std::vector<E> expected; // stamps are checked separately
};

class RingMerge : public EventRingTest, public ::testing::WithParamInterface<MergeCase> {};

TEST_P(RingMerge, KeepsWhatTheRulesKeep) {
    for (const E& e : GetParam().posted) xPostEvent(e);
    std::vector<E> got = drain();
    for (E& e : got) {
        EXPECT_EQ(e.stamp, 1);
        e.stamp = 0;
    }
    EXPECT_EQ(got, GetParam().expected);
}

const E kMoveA = E::make(1, 0, 0, 5, 6, 5, 6);
const E kMoveB = E::make(1, 0, 4, 50, 60, 50, 60);
const E kKey = E::make(5, 65, 0, -1, -1, -1, -1);
const E kTickA = E::make(10, 0, 0, 1, 1, -1, -1);
const E kTickB = E::make(10, 0, 0, 2, 2, -1, -1);
const E kHold = E::make(13, 3, 0, 9, 9, 1, 1);
const E kHover7 = E::make(16, 7, 0, 3, 3, 1, 1);
const E kHover0 = E::make(16, 0, 0, 3, 3, 3, 3);
const E kHover8 = E::make(16, 8, 0, 3, 3, 1, 1);

INSTANTIATE_TEST_SUITE_P(
    Rules, RingMerge,
    ::testing::Values(
        MergeCase{"LaterMoveOverwritesTheQueuedOneInPlace", {kMoveA, kKey, kMoveB}, {kMoveB, kKey}},
        MergeCase{"SecondTickDroppedWhileOneWaits", {kTickA, kKey, kTickB}, {kTickA, kKey}},
        MergeCase{"SecondDragHoldDropped", {kHold, kHold}, {kHold}},
        MergeCase{"RepeatedHoverDropped", {kHover7, kHover7}, {kHover7}},
        MergeCase{"HoverForZeroBetweenLetsTheSameControlThrough", {kHover7, kHover0, kHover7}, {kHover7, kHover0, kHover7}},
        MergeCase{"OnlyTheLastQueuedHoverCounts", {kHover7, kHover8, kHover7}, {kHover7, kHover8, kHover7}},
        MergeCase{"KeysAreNeverMerged", {kKey, kKey}, {kKey, kKey}}),
    [](const ::testing::TestParamInfo<MergeCase>& p) { return p.param.name; });

TEST_F(EventRingTest, EventsOfAScreenNoLongerOnTopAreDropped) {
    xPostEvent(E::make(xk_EVENT_KEY, 1, 0, -1, -1, -1, -1));
    screenStack().push_back(&popup);
    xPostEvent(E::make(xk_EVENT_KEY, 2, 0, -1, -1, -1, -1));
    std::optional<E> taken = xTakeEvent();
    ASSERT_TRUE(taken.has_value());
    EXPECT_EQ(taken->code, 2);
    EXPECT_EQ(taken->stamp, 2);
    EXPECT_TRUE(ring.xIsEmpty());
    // Back on the base screen, the pop-up's leftovers go the same way.
    xPostEvent(E::make(xk_EVENT_KEY, 3, 0, -1, -1, -1, -1));
    screenStack().pop_back();
    EXPECT_FALSE(xTakeEvent().has_value());
    EXPECT_TRUE(ring.xIsEmpty());
}

TEST_F(EventRingTest, MergedMoveTakesTheCurrentStamp) {
    xPostEvent(kMoveA);
    screenStack().push_back(&popup);
    xPostEvent(kMoveB);
    std::optional<E> taken = xTakeEvent();
    ASSERT_TRUE(taken.has_value());
    EXPECT_EQ(taken->x, 50);
    EXPECT_EQ(taken->stamp, 2);
}

TEST_F(EventRingTest, DispatchHandsOneEventToTheTopScreenAndPassesItsAnswer) {
    base.quitKey = 27;
    EXPECT_EQ(xDispatchEvent(), 0); // nothing queued
    xPostEvent(E::make(xk_EVENT_KEY, 65, 0, -1, -1, -1, -1));
    xPostEvent(E::make(xk_EVENT_KEY, 27, 0, -1, -1, -1, -1));
    EXPECT_EQ(xDispatchEvent(), 0);
    EXPECT_EQ(xDispatchEvent(), 1);
    ASSERT_EQ(base.handled.size(), 2u);
    EXPECT_EQ(base.handled[0].code, 65);
    screenStack().clear();
    xPostEvent(E::make(xk_EVENT_KEY, 65, 0, -1, -1, -1, -1));
    EXPECT_EQ(xDispatchEvent(), 0); // no screen open
}

TEST_F(EventRingTest, WithoutARingNothingIsQueuedOrTaken) {
    xEventRing = nullptr;
    xPostEvent(kKey);
    EXPECT_FALSE(xTakeEvent().has_value());
    EXPECT_EQ(xDispatchEvent(), 0);
    xFlushEvents();
}

} // namespace
} // namespace inputtest
