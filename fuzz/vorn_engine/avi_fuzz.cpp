// Films are outside input: the AVI reader must accept or refuse any bytes, what it accepts
// must lie inside the file, and every frame must decode inside its picture however its runs,
// skips and rows are coded.
#include "engine/media/xcAviFile.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 20)) return 0;
    auto readAt = [&](uint32_t offset, void* buffer, uint32_t n) {
        if (static_cast<uint64_t>(offset) + n > size) return false;
        std::memcpy(buffer, data + offset, n);
        return true;
    };
    vorn::media::AviInfo info;
    std::string error;
    std::vector<uint8_t> pixels;
    if (vorn::media::parseAvi(readAt, static_cast<uint32_t>(size), info, error)) {
        if (info.width <= 0 || info.height <= 0) std::abort();
        for (const auto& list : {info.frames, info.sound}) {
            for (const auto& chunk : list) {
                if (static_cast<uint64_t>(chunk.offset) + chunk.size > size) std::abort();
            }
        }
        size_t decoded = 0;
        for (const auto& frame : info.frames) {
            if (++decoded > 64) break;
            vorn::media::decodeAviFrame(info, data + frame.offset, frame.size, pixels);
            if (pixels.size() != static_cast<size_t>(info.width) * static_cast<size_t>(info.height)) std::abort();
        }
    }
    // The bytes as one frame of a small picture, in both compressions and row orders.
    for (const bool rle : {true, false}) {
        for (const bool bottomUp : {true, false}) {
            vorn::media::AviInfo small;
            small.width = 7;
            small.height = 5;
            small.rle = rle;
            small.bottomUp = bottomUp;
            pixels.assign(35, 0);
            vorn::media::decodeAviFrame(small, data, size, pixels);
            if (pixels.size() != 35) std::abort();
        }
    }
    return 0;
}
