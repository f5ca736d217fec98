#include "engine/core/xMemory.h"

#include <cstdlib>

void* xAlloc(uint32_t bytes) {
    // A zero-byte request still gets its own block, as the old global allocator gave one.
    return std::malloc(bytes ? bytes : 1);
}

void xFree(void* address) {
    std::free(address);
}
