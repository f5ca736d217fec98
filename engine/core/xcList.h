#pragma once
// The engine's generic list: a doubly linked list of fixed-size items kept by value in
// pooled blocks, with a cursor. Every engine list derives from it. Items stay at a fixed
// address until the list is cleared or destroyed; single items are never removed.
#include <cstddef>
#include <cstdint>

class xcList {
public:
    // Allocates the first block (all items free). Without memory the list has no block and
    // every insertion is ignored.
    xcList(uint16_t itemSize, uint16_t itemsPerBlock);
    virtual ~xcList();
    xcList(const xcList&) = delete;
    xcList& operator=(const xcList&) = delete;

    // Positioning: each answers the item's data at the new cursor, or null.
    virtual void* xFirst();
    virtual void* xLast();
    virtual void* xPrev(int32_t n = 1);   // stops at the first item
    virtual void* xNext(int32_t n = 1);   // null past the end; the index stays at count - 1
    virtual void* xSkip(int32_t n);       // as xNext
    virtual void* xSkipBack(int32_t n);   // as xPrev
    virtual void* xGoto(int32_t i);       // i clamped to 0 .. count - 1
    virtual int32_t xCount() const;

    // Copies item (item-size bytes) in after the last item; answers the stored copy, or null
    // when there is no memory or the list is full (65535 items).
    void* xAppend(const void* item);
    // position is clamped to 0 .. count - 1; after = 1 puts the item after it, else before.
    // The new item becomes the cursor. Answers the stored copy or null.
    void* xInsert(const void* item, int32_t position, int32_t after);
    // Frees every block but the first and empties the list.
    void xClear();

    void* xCurrent() const;   // the cursor's item or null
    int32_t xIndex() const { return index_; }
    uint16_t xItemSize() const { return itemSize_; }
    uint16_t xItemsPerBlock() const { return itemsPerBlock_; }
    int32_t xBlockCount() const;

    struct Node;
    struct Block;

private:
    Node* allocateNode(const void* item);
    Node* nodeAt(int32_t i) const;

    int32_t index_ = 0;
    Node* cursor_ = nullptr;
    Block* firstBlock_ = nullptr;
    // Items are only ever freed all at once, so every block before this one is full.
    Block* fillBlock_ = nullptr;
    Node* head_ = nullptr;
    Node* tail_ = nullptr;
    uint16_t itemSize_;
    uint16_t itemsPerBlock_;
    uint16_t count_ = 0;
};
