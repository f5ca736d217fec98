#pragma once
// RIFF WAVE reading for the digital sound items. Sound files are outside input, so every
// size is checked against the file: only PCM of 8 or 16 bits in one or two channels is
// taken, chunk sizes never carry a read past the end, pad bytes after odd-sized chunks are
// skipped, and a data chunk that claims more than the file holds gives what is there.
#include "engine/core/xcFile.h"
#include "engine/media/mixer.h"

#include <cstdint>
#include <functional>
#include <string>

namespace vorn::media {

struct WavInfo {
    PcmFormat format;
    uint32_t dataOffset = 0;  // file offset of the first sample byte
    uint32_t dataLength = 0;  // whole frames only
};

// Reads n bytes at offset; false when they are not all there.
using ReadAtFn = std::function<bool(uint32_t offset, void* buffer, uint32_t n)>;

// False with the reason in `error` for anything that is not a playable PCM WAVE.
bool parseWav(const ReadAtFn& readAt, uint32_t fileSize, WavInfo& info, std::string& error);
bool parseWavMemory(const uint8_t* data, size_t size, WavInfo& info, std::string& error);
// Through an open engine file (its position is moved).
bool parseWavFile(xcFile& file, WavInfo& info, std::string& error);

// A minimal PCM WAVE (44-byte header) around `samples`: for our tools and tests.
std::string makeWav(const PcmFormat& format, const void* samples, size_t bytes);

} // namespace vorn::media
