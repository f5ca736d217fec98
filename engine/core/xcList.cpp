#include "engine/core/xcList.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "engine/core/xMemory.h"

// A pool block is one memory block: this header, one in-use flag per item, one node per
// item, then the item data. Items are spaced to the strictest alignment so derived lists
// can keep any struct in them.
struct xcList::Node {
    Node* prev;
    Node* next;
    void* data;
    uint32_t* inUse;
};

struct xcList::Block {
    uint32_t items;
    uint32_t used;  // items are taken in order, so the free ones are those from here on
    Block* next;
    char* data;
    uint32_t* flags;
    Node* nodes;
};

namespace {

constexpr size_t kAlign = alignof(std::max_align_t);

constexpr size_t roundUp(size_t value) {
    return (value + kAlign - 1) / kAlign * kAlign;
}

} // namespace

static xcList::Block* newBlock(uint16_t itemSize, uint16_t items) {
    const size_t stride = roundUp(itemSize);
    const size_t flagsOffset = roundUp(sizeof(xcList::Block));
    const size_t nodesOffset = roundUp(flagsOffset + items * sizeof(uint32_t));
    const size_t dataOffset = roundUp(nodesOffset + items * sizeof(xcList::Node));
    const size_t total = dataOffset + items * stride;
    if (total > UINT32_MAX) return nullptr;
    char* memory = static_cast<char*>(xAlloc(static_cast<uint32_t>(total)));
    if (!memory) return nullptr;
    auto* block = new (memory) xcList::Block{items, 0, nullptr, memory + dataOffset,
                                             reinterpret_cast<uint32_t*>(memory + flagsOffset),
                                             reinterpret_cast<xcList::Node*>(memory + nodesOffset)};
    for (uint32_t i = 0; i < items; ++i) {
        block->flags[i] = 0;
        new (&block->nodes[i]) xcList::Node{nullptr, nullptr, block->data + i * stride, &block->flags[i]};
    }
    return block;
}

static void freeBlocks(xcList::Block* block) {
    while (block) {
        xcList::Block* next = block->next;
        xFree(block);
        block = next;
    }
}

xcList::xcList(uint16_t itemSize, uint16_t itemsPerBlock)
    // A block of no items could never hold one and every insertion would chain another.
    : itemSize_(itemSize), itemsPerBlock_(std::max<uint16_t>(itemsPerBlock, 1)) {
    firstBlock_ = newBlock(itemSize_, itemsPerBlock_);
}

xcList::~xcList() {
    freeBlocks(firstBlock_);
}

int32_t xcList::xBlockCount() const {
    int32_t blocks = 0;
    for (const Block* block = firstBlock_; block; block = block->next) ++blocks;
    return blocks;
}

xcList::Node* xcList::allocateNode(const void* item) {
    if (!firstBlock_ || count_ == UINT16_MAX) return nullptr;
    // The first free item in block order: the blocks before fillBlock_ are full.
    Block* block = fillBlock_ ? fillBlock_ : firstBlock_;
    while (block->used == block->items) {
        if (!block->next) {
            block->next = newBlock(itemSize_, itemsPerBlock_);
            if (!block->next) return nullptr;
        }
        block = block->next;
    }
    fillBlock_ = block;
    const uint32_t i = block->used++;
    Node* node = &block->nodes[i];
    block->flags[i] = 1;
    node->prev = node->next = nullptr;
    if (itemSize_ && item) std::memcpy(node->data, item, itemSize_);
    ++count_;
    return node;
}

xcList::Node* xcList::nodeAt(int32_t i) const {
    Node* node = head_;
    for (int32_t step = 0; node && step < i; ++step) node = node->next;
    return node;
}

void* xcList::xAppend(const void* item) {
    return xInsert(item, static_cast<int32_t>(count_) - 1, 1);
}

void* xcList::xInsert(const void* item, int32_t position, int32_t after) {
    Node* node = allocateNode(item);
    if (!node) return nullptr;
    if (count_ == 1) {
        head_ = tail_ = cursor_ = node;
        index_ = 0;
        return node->data;
    }
    const int32_t last = static_cast<int32_t>(count_) - 2;  // count_ already holds the new item
    position = std::clamp(position, 0, last);
    // Appending is the common case; it must not walk the whole list.
    Node* target = position == last ? tail_ : nodeAt(position);
    if (after == 1) {
        node->prev = target;
        node->next = target->next;
        if (target->next) target->next->prev = node; else tail_ = node;
        target->next = node;
        index_ = position + 1;
    } else {
        node->next = target;
        node->prev = target->prev;
        if (target->prev) target->prev->next = node; else head_ = node;
        target->prev = node;
        index_ = position;
    }
    cursor_ = node;
    return node->data;
}

void xcList::xClear() {
    if (firstBlock_) {
        freeBlocks(firstBlock_->next);
        firstBlock_->next = nullptr;
        for (uint32_t i = 0; i < firstBlock_->items; ++i) firstBlock_->flags[i] = 0;
        firstBlock_->used = 0;
    }
    fillBlock_ = nullptr;
    head_ = tail_ = cursor_ = nullptr;
    count_ = 0;
    index_ = 0;
}

void* xcList::xCurrent() const {
    return cursor_ ? cursor_->data : nullptr;
}

void* xcList::xFirst() {
    cursor_ = head_;
    index_ = 0;
    return xCurrent();
}

void* xcList::xLast() {
    cursor_ = tail_;
    index_ = count_ ? count_ - 1 : 0;
    return xCurrent();
}

void* xcList::xPrev(int32_t n) {
    if (n < 0) return xNext(-static_cast<int64_t>(n) > INT32_MAX ? INT32_MAX : -n);
    const int32_t target = std::max<int32_t>(0, index_ - n);
    if (!cursor_) {
        // Past the end: the index still names the last item, so step back from there.
        cursor_ = nodeAt(target);
    } else {
        for (int32_t step = 0; step < n && cursor_->prev; ++step) cursor_ = cursor_->prev;
    }
    index_ = count_ ? target : 0;
    return xCurrent();
}

void* xcList::xNext(int32_t n) {
    if (n < 0) return xPrev(-static_cast<int64_t>(n) > INT32_MAX ? INT32_MAX : -n);
    for (int32_t step = 0; step < n && cursor_; ++step) cursor_ = cursor_->next;
    index_ = static_cast<int32_t>(std::min<int64_t>(static_cast<int64_t>(count_) - 1, static_cast<int64_t>(index_) + n));
    if (index_ < 0) index_ = 0;
    return xCurrent();
}

void* xcList::xSkip(int32_t n) {
    return xNext(n);
}

void* xcList::xSkipBack(int32_t n) {
    return xPrev(n);
}

void* xcList::xGoto(int32_t i) {
    if (count_ == 0) {
        cursor_ = nullptr;
        index_ = 0;
        return nullptr;
    }
    index_ = std::clamp(i, 0, static_cast<int32_t>(count_) - 1);
    cursor_ = nodeAt(index_);
    return xCurrent();
}

int32_t xcList::xCount() const {
    return count_;
}
