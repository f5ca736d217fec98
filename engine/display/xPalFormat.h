#pragma once
// The *.PAL file: 768 bytes of 6-bit colours, optionally followed by remap table 1 and
// remap table 2 (256 bytes each). Parsed from bytes so that the palette object and the
// fuzzer share one reader.
#include <cstddef>
#include <cstdint>

struct xcPalFile {
    uint8_t colours[768] = {};
    uint8_t remap1[256] = {};
    uint8_t remap2[256] = {};
};

// 0, or xk_ERROR_PALFILE (19) when the colours are short or a remap table is cut off.
// Missing tables become all 10 (table 1) and all 15 (table 2). Colour values above 63 are
// taken as 63: the display shifts them left by 2, and more would wrap to dark colours.
int16_t xDecodePal(const uint8_t* data, size_t size, xcPalFile& out);
