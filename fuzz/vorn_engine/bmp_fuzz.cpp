// Pictures are outside input: any bytes either decode into a picture of consistent size or
// are refused, and what decodes survives the engine's own writer unchanged.
#include "engine/display/xBmpFormat.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    xcIndexedImage image;
    if (xDecodeBmp(data, size, image) != 0) {
        if (!image.pixels.empty()) std::abort();
        return 0;
    }
    if (image.width <= 0 || image.height <= 0 ||
        image.pixels.size() != static_cast<size_t>(image.width) * static_cast<size_t>(image.height))
        std::abort();
    const std::vector<uint8_t> again =
        xEncodeBmp(image.width, image.height, image.pixels.data(), image.width, nullptr);
    xcIndexedImage back;
    if (xDecodeBmp(again.data(), again.size(), back) != 0 || back.pixels != image.pixels) std::abort();
    return 0;
}
