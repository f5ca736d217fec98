#pragma once
// Writes FLC films (magic 0xAF12) for our tools and tests: frame 1 carries the colours and
// a byte-run picture, later frames word-oriented deltas (or a black or copy chunk where that
// is smaller), and the ring frame back to frame 1 closes the file as the format expects.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace vorn::media {

struct FlcColour {
    uint8_t red = 0;
    uint8_t green = 0;
    uint8_t blue = 0;
};

struct FlcFilm {
    int32_t width = 0;
    int32_t height = 0;
    uint32_t speedMs = 70;
    std::array<FlcColour, 256> palette{};  // 8-bit components
    std::vector<std::vector<uint8_t>> frames;  // width x height colour indices each
};

// The whole file; empty when the film is not writable (no frames, a frame of the wrong size,
// a side outside 1..4096).
std::string writeFlc(const FlcFilm& film);

// Chunk bodies, for tests that build frames by hand.
std::string encodeByteRun(const uint8_t* pixels, int32_t width, int32_t height);
std::string encodeDelta(const uint8_t* previous, const uint8_t* pixels, int32_t width, int32_t height);
std::string encodeColours(const std::array<FlcColour, 256>& palette);
// A chunk with its 6-byte header, and a frame of chunks with its 16-byte header.
std::string flcChunk(uint16_t type, const std::string& body);
std::string flcFrame(const std::vector<std::string>& chunks);
// The 128-byte header; frame2 0 leaves it to the reader to find.
std::string flcHeader(uint32_t fileSize, uint16_t magic, uint16_t frames, int32_t width, int32_t height,
                      uint32_t speedMs, uint32_t frame1, uint32_t frame2);

} // namespace vorn::media
