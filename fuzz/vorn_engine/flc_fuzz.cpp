// Films are outside input: any bytes must open or be refused, and every frame decode must
// stay inside the file, the chunk and the frame buffer.
#include "engine/media/xcFlcDecoder.h"

#include <cstdint>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 20)) return 0;
    vorn::media::FlcDecoder decoder;
    auto readAt = [&](uint32_t offset, void* buffer, uint32_t n) {
        if (static_cast<uint64_t>(offset) + n > size) return false;
        std::memcpy(buffer, data + offset, n);
        return true;
    };
    auto nearest = [](uint8_t r, uint8_t g, uint8_t b) { return static_cast<uint8_t>(r ^ g ^ b); };
    if (decoder.open(readAt, static_cast<uint32_t>(size), nearest) == 0) {
        for (int i = 0; i < 4096 && decoder.nextFrame(); ++i) {
        }
        (void)decoder.rewind();
    }
    // The chunk decoder alone, over a small frame, with colours allowed.
    vorn::media::FlcDecoder chunks;
    chunks.resetFrame(37, 23, nearest);
    chunks.decodeChunks(data, size, true);
    return 0;
}
