/*
 * Finds the format and the sample bytes of a PCM WAVE without copying the samples, and builds such
 * a file in memory. The two source variants wrap a memory block or an engine file in a
 * bounds-checked read function and hand it to parseWav, which walks the chunk list until it has
 * both format and data. The result is an offset and a length, from which the samples can then be
 * read.
 */
#include "engine/media/xcWavFile.h"

#include "engine/core/xByteOrder.h"

#include <cstring>

namespace vorn::media {

namespace {


// A real fmt chunk is 16 to 40 bytes; anything far larger is not a sound file.
constexpr uint32_t kMaxFmtChunk = 1024;

} // namespace

// info is reset first and filled as chunks are found, so it holds a usable result only when true
// is returned.
bool parseWav(const ReadAtFn& readAt, uint32_t fileSize, WavInfo& info, std::string& error) {
    info = WavInfo{};
    uint8_t head[12];
    if (fileSize < 12 || !readAt(0, head, 12)) {
        error = "file too short for a RIFF header";
        return false;
    }
    if (std::memcmp(head, "RIFF", 4) != 0 || std::memcmp(head + 8, "WAVE", 4) != 0) {
        error = "not a RIFF WAVE file";
        return false;
    }
    // The RIFF size may be wrong in either direction; the file's own size bounds the walk.
    uint64_t end = static_cast<uint64_t>(readLe32(head + 4)) + 8;
    if (end > fileSize) end = fileSize;
    bool haveFmt = false;
    bool haveData = false;
    // Kept in 64 bits, so a chunk size near 4 GB moves past end and stops the loop instead of
    // wrapping back to the start.
    uint64_t at = 12;
    while (at + 8 <= end && !(haveFmt && haveData)) {
        uint8_t chunk[8];
        if (!readAt(static_cast<uint32_t>(at), chunk, 8)) break;
        const uint32_t size = readLe32(chunk + 4);
        const uint64_t body = at + 8;
        if (std::memcmp(chunk, "fmt ", 4) == 0 && !haveFmt) {
            // Unlike the data chunk, which is cut to what is there, a format chunk running past
            // the end is refused.
            if (size < 16 || size > kMaxFmtChunk || body + size > end) {
                error = "fmt chunk of a bad size";
                return false;
            }
            uint8_t fmt[16];
            if (!readAt(static_cast<uint32_t>(body), fmt, 16)) {
                error = "fmt chunk unreadable";
                return false;
            }
            const uint16_t tag = readLe16(fmt);
            if (tag != 1) {
                error = "not PCM (format tag " + std::to_string(tag) + ")";
                return false;
            }
            info.format.channels = readLe16(fmt + 2);
            info.format.rate = readLe32(fmt + 4);
            info.format.bitsPerSample = readLe16(fmt + 14);
            // The stored frame size must agree with the one worked out from the format, 4 bytes
            // for 16-bit stereo. The byte rate field is not compared.
            if (!info.format.valid() || readLe16(fmt + 12) != info.format.blockAlign()) {
                error = "unsupported PCM layout (only 8 or 16 bits, 1 or 2 channels)";
                return false;
            }
            haveFmt = true;
        } else if (std::memcmp(chunk, "data", 4) == 0 && !haveData) {
            info.dataOffset = static_cast<uint32_t>(body);
            const uint64_t there = end > body ? end - body : 0;
            info.dataLength = static_cast<uint32_t>(size < there ? size : there);
            haveData = true;
        }
        // Chunks are word-aligned: an odd size is followed by a pad byte.
        at = body + size + (size & 1u);
    }
    if (!haveFmt) {
        error = "no fmt chunk";
        return false;
    }
    if (!haveData) {
        error = "no data chunk";
        return false;
    }
    // Done after the walk because the data chunk may come before the format. With 4-byte frames,
    // 1003 bytes become 1000.
    info.dataLength -= info.dataLength % info.format.blockAlign();
    return true;
}

bool parseWavMemory(const uint8_t* data, size_t size, WavInfo& info, std::string& error) {
    // Offsets are 32 bits wide, so of a larger block only the first 4 GB less one byte is looked
    // at.
    const uint32_t fileSize = size > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<uint32_t>(size);
    auto readAt = [&](uint32_t offset, void* buffer, uint32_t n) {
        if (static_cast<uint64_t>(offset) + n > fileSize) return false;
        std::memcpy(buffer, data + offset, n);
        return true;
    };
    return parseWav(readAt, fileSize, info, error);
}

bool parseWavFile(xcFile& file, WavInfo& info, std::string& error) {
    const uint32_t size = file.xSeekEnd();
    auto readAt = [&](uint32_t offset, void* buffer, uint32_t n) {
        if (static_cast<uint64_t>(offset) + n > size) return false;
        if (file.xSeek(static_cast<int32_t>(offset), xk_SEEK_BEGIN) != offset) return false;
        return file.xRead(buffer, static_cast<int32_t>(n)) == static_cast<int32_t>(n);
    };
    return parseWav(readAt, size, info, error);
}

std::string makeWav(const PcmFormat& format, const void* samples, size_t bytes) {
    std::string out(44, '\0');
    auto put32 = [&](size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i) out[at + i] = static_cast<char>(v >> (8 * i));
    };
    auto put16 = [&](size_t at, uint16_t v) {
        out[at] = static_cast<char>(v);
        out[at + 1] = static_cast<char>(v >> 8);
    };
    std::memcpy(out.data(), "RIFF", 4);
    // Counts what follows the first 8 bytes: 5 sample bytes give 36 + 5 + 1 = 42 in a file of 50,
    // while the data size below stays 5, without the pad.
    put32(4, static_cast<uint32_t>(36 + bytes + (bytes & 1)));
    std::memcpy(out.data() + 8, "WAVEfmt ", 8);
    put32(16, 16);
    put16(20, 1);
    put16(22, format.channels);
    put32(24, format.rate);
    put32(28, format.rate * format.blockAlign());
    put16(32, format.blockAlign());
    put16(34, format.bitsPerSample);
    std::memcpy(out.data() + 36, "data", 4);
    put32(40, static_cast<uint32_t>(bytes));
    out.append(static_cast<const char*>(samples), bytes);
    if (bytes & 1) out.push_back('\0');
    return out;
}

} // namespace vorn::media
