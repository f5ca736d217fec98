// PCX files are outside input: runs, line padding and sizes are all taken from the file.
#include "engine/display/xBmpFormat.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    xcIndexedImage image;
    if (xDecodePcx(data, size, image) != 0) {
        if (!image.pixels.empty()) std::abort();
        return 0;
    }
    if (image.width <= 0 || image.height <= 0 || image.width > xk_IMAGE_MAX_SIDE || image.height > xk_IMAGE_MAX_SIDE ||
        image.pixels.size() != static_cast<size_t>(image.width) * static_cast<size_t>(image.height))
        std::abort();
    return 0;
}
