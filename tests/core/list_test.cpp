#include "engine/core/xcList.h"

#include <vector>

#include <gtest/gtest.h>

namespace {

// Items as a derived list keeps them: a small struct with an 8-byte member.
struct Item {
    int32_t value;
    double weight;
};

int valueAt(void* item) {
    return item ? static_cast<Item*>(item)->value : -1;
}

std::vector<int> walk(xcList& list) {
    std::vector<int> values;
    for (void* item = list.xFirst(); item; item = list.xNext(1)) values.push_back(valueAt(item));
    return values;
}

void appendValues(xcList& list, int from, int to) {
    for (int v = from; v <= to; ++v) {
        const Item item{v, v * 0.5};
        list.xAppend(&item);
    }
}

TEST(List, SixthItemChainsASecondBlockAndClearFreesIt) {
    xcList list(sizeof(Item), 5);
    EXPECT_EQ(list.xBlockCount(), 1);
    appendValues(list, 1, 5);
    EXPECT_EQ(list.xBlockCount(), 1);
    std::vector<void*> addresses;
    for (void* item = list.xFirst(); item; item = list.xNext(1)) addresses.push_back(item);

    appendValues(list, 6, 6);
    EXPECT_EQ(list.xBlockCount(), 2);
    EXPECT_EQ(list.xCount(), 6);
    EXPECT_EQ(walk(list), (std::vector<int>{1, 2, 3, 4, 5, 6}));
    // Items stay where they were put: callers keep pointers to them.
    int i = 0;
    for (void* item = list.xFirst(); i < 5; item = list.xNext(1), ++i) EXPECT_EQ(item, addresses[static_cast<size_t>(i)]);
    for (void* item = list.xFirst(); item; item = list.xNext(1)) {
        EXPECT_EQ(reinterpret_cast<uintptr_t>(item) % alignof(double), 0u);
        EXPECT_EQ(static_cast<Item*>(item)->weight, valueAt(item) * 0.5);
    }

    list.xClear();
    EXPECT_EQ(list.xBlockCount(), 1);
    EXPECT_EQ(list.xCount(), 0);
    EXPECT_EQ(list.xFirst(), nullptr);
    appendValues(list, 7, 8);
    EXPECT_EQ(walk(list), (std::vector<int>{7, 8}));
    EXPECT_EQ(list.xFirst(), addresses[0]);  // the first block is used again
}

TEST(List, CursorEdges) {
    xcList list(sizeof(Item), 4);
    EXPECT_EQ(list.xFirst(), nullptr);
    EXPECT_EQ(list.xLast(), nullptr);
    EXPECT_EQ(list.xIndex(), 0);
    EXPECT_EQ(list.xGoto(3), nullptr);
    EXPECT_EQ(list.xNext(1), nullptr);
    EXPECT_EQ(list.xPrev(1), nullptr);
    EXPECT_EQ(list.xIndex(), 0);

    appendValues(list, 0, 9);
    struct Step {
        const char* what;
        void* (*move)(xcList&);
        int value;  // -1: null
        int index;
    };
    const Step steps[] = {
        {"goto -3 gives the first", [](xcList& l) { return l.xGoto(-3); }, 0, 0},
        {"goto count + 5 gives the last", [](xcList& l) { return l.xGoto(15); }, 9, 9},
        {"goto 4", [](xcList& l) { return l.xGoto(4); }, 4, 4},
        {"next 3", [](xcList& l) { return l.xNext(3); }, 7, 7},
        {"skip 1", [](xcList& l) { return l.xSkip(1); }, 8, 8},
        {"next past the end is null, index count - 1", [](xcList& l) { return l.xNext(5); }, -1, 9},
        {"next again stays past the end", [](xcList& l) { return l.xNext(1); }, -1, 9},
        {"prev from past the end follows the index", [](xcList& l) { return l.xPrev(1); }, 8, 8},
        {"prev stops at the start", [](xcList& l) { return l.xPrev(100); }, 0, 0},
        {"last", [](xcList& l) { return l.xLast(); }, 9, 9},
        {"skip back 2", [](xcList& l) { return l.xSkipBack(2); }, 7, 7},
        {"negative next moves back", [](xcList& l) { return l.xNext(-2); }, 5, 5},
        {"negative prev moves forward", [](xcList& l) { return l.xPrev(-1); }, 6, 6},
        {"first", [](xcList& l) { return l.xFirst(); }, 0, 0},
    };
    for (const Step& step : steps) {
        EXPECT_EQ(valueAt(step.move(list)), step.value) << step.what;
        EXPECT_EQ(list.xIndex(), step.index) << step.what;
        EXPECT_EQ(valueAt(list.xCurrent()), step.value) << step.what;
    }
}

TEST(List, InsertBeforeAndAfterWithClampedPositions) {
    xcList list(sizeof(Item), 3);
    const Item a{1, 0}, b{2, 0}, c{3, 0}, d{4, 0}, e{5, 0}, f{6, 0};
    EXPECT_NE(list.xInsert(&a, 7, 0), nullptr);  // empty list: the only item
    EXPECT_EQ(list.xIndex(), 0);
    list.xInsert(&b, 0, 1);   // after 1
    EXPECT_EQ(list.xIndex(), 1);
    list.xInsert(&c, 0, 0);   // before 1: new head
    EXPECT_EQ(list.xIndex(), 0);
    list.xInsert(&d, 99, 1);  // clamped to the last: new tail
    EXPECT_EQ(list.xIndex(), 3);
    list.xInsert(&e, -5, 0);  // clamped to the first
    list.xInsert(&f, 2, 0);   // before the item at 2
    EXPECT_EQ(list.xIndex(), 2);
    EXPECT_EQ(valueAt(list.xCurrent()), 6);
    EXPECT_EQ(walk(list), (std::vector<int>{5, 3, 6, 1, 2, 4}));
    EXPECT_EQ(valueAt(list.xLast()), 4);
    EXPECT_EQ(valueAt(list.xPrev(1)), 2);
    // The cursor index always names the cursor's item.
    const int initialCount = list.xCount();
    for (int i = 0; i < initialCount; ++i) {
        list.xGoto(i);
        list.xInsert(&a, i, i % 2);
        const int index = list.xIndex();
        void* current = list.xCurrent();
        EXPECT_EQ(list.xGoto(index), current) << i;
    }
    EXPECT_EQ(list.xCount(), 2 * initialCount);
}

TEST(List, ZeroItemsPerBlockStillWorks) {
    xcList list(sizeof(Item), 0);
    appendValues(list, 1, 3);
    EXPECT_EQ(walk(list), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(list.xBlockCount(), 3);
}

TEST(List, CountIsCappedAtItsSixteenBits) {
    xcList list(sizeof(int32_t), 4096);
    int32_t value = 0;
    for (int i = 0; i < 65535; ++i) ASSERT_NE(list.xAppend(&value), nullptr) << i;
    EXPECT_EQ(list.xAppend(&value), nullptr);
    EXPECT_EQ(list.xCount(), 65535);
    EXPECT_NE(list.xLast(), nullptr);
    EXPECT_EQ(list.xIndex(), 65534);
}

// Derived lists override the positioning operations; the base must call through them.
class CountingList : public xcList {
public:
    CountingList() : xcList(sizeof(int32_t), 2) {}
    void* xNext(int32_t n) override {
        ++nextCalls;
        return xcList::xNext(n);
    }
    int nextCalls = 0;
};

TEST(List, SkipGoesThroughTheDerivedNext) {
    CountingList list;
    int32_t value = 1;
    list.xAppend(&value);
    list.xAppend(&value);
    list.xFirst();
    xcList& base = list;
    EXPECT_NE(base.xSkip(1), nullptr);
    EXPECT_EQ(list.nextCalls, 1);
}

} // namespace
