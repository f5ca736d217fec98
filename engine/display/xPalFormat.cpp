#include "engine/display/xPalFormat.h"

#include "engine/core/xErrors.h"

#include <cstring>

int16_t xDecodePal(const uint8_t* data, size_t size, xcPalFile& out) {
    // A table is either there in full or absent; a file that ends inside one is damaged.
    if (data == nullptr || size < 768) return xk_ERROR_PALFILE;
    if (size > 768 && size < 1024) return xk_ERROR_PALFILE;
    if (size > 1024 && size < 1280) return xk_ERROR_PALFILE;
    xcPalFile result;
    for (size_t i = 0; i < 768; ++i) result.colours[i] = data[i] > 63 ? 63 : data[i];
    if (size >= 1024)
        std::memcpy(result.remap1, data + 768, 256);
    else
        std::memset(result.remap1, 10, 256);
    if (size >= 1280)
        std::memcpy(result.remap2, data + 1024, 256);
    else
        std::memset(result.remap2, 15, 256);
    out = result;
    return xk_OK;
}
