#pragma once
// Fixed global memory blocks, as the engine's lists and bitmaps allocate them.
#include <cstdint>

// A block of at least one byte, or null without memory.
void* xAlloc(uint32_t bytes);
// Frees a block of xAlloc; null does nothing.
void xFree(void* address);
