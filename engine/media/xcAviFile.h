#pragma once
// The AVI forms our own tools write, and nothing else: one video stream of 8-bit frames,
// uncompressed or RLE8, with its palette, and at most one PCM sound stream of 8 or 16 bits.
// Films are outside input: every list and chunk is bounded by its parent and by the file,
// frames decode only inside their rectangle, and any other form is refused with a reason.
#include "engine/media/mixer.h"

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace vorn::media {

struct AviColour {
    uint8_t red = 0;
    uint8_t green = 0;
    uint8_t blue = 0;
};

struct AviChunk {
    uint32_t offset = 0;  // of the data
    uint32_t size = 0;
};

struct AviInfo {
    uint32_t microSecPerFrame = 0;
    int32_t width = 0;
    int32_t height = 0;
    bool bottomUp = true;
    bool rle = false;
    std::array<AviColour, 256> palette{};
    std::vector<AviChunk> frames;
    bool hasSound = false;
    PcmFormat soundFormat;
    std::vector<AviChunk> sound;
};

using AviReadAtFn = std::function<bool(uint32_t offset, void* buffer, uint32_t n)>;

bool parseAvi(const AviReadAtFn& readAt, uint32_t fileSize, AviInfo& info, std::string& error);

// Decodes one frame's bytes onto `pixels` (width x height, top row first); an RLE frame
// changes only what it codes, so frames must come in order.
void decodeAviFrame(const AviInfo& info, const uint8_t* data, size_t size, std::vector<uint8_t>& pixels);

// Our writer: frames of width x height indices, top row first; sound optional.
struct AviFilm {
    int32_t width = 0;
    int32_t height = 0;
    uint32_t microSecPerFrame = 100000;
    bool rle = false;
    std::array<AviColour, 256> palette{};
    std::vector<std::vector<uint8_t>> frames;
    PcmFormat soundFormat;
    std::vector<uint8_t> sound;  // empty: no sound stream
};
std::string writeAvi(const AviFilm& film);

} // namespace vorn::media
