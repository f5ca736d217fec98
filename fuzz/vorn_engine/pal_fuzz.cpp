// Palette files are outside input: only the sizes the format allows load, colours stay
// 6-bit, and missing remap tables take their defaults.
#include "engine/display/xPalFormat.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    xcPalFile pal;
    if (xDecodePal(data, size, pal) != 0) return 0;
    if (size < 768 || (size > 768 && size < 1024) || (size > 1024 && size < 1280)) std::abort();
    for (uint8_t c : pal.colours)
        if (c > 63) std::abort();
    if (size < 1024 && pal.remap1[200] != 10) std::abort();
    if (size < 1280 && pal.remap2[200] != 15) std::abort();
    return 0;
}
