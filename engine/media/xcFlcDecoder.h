#pragma once
// Our decoder of the published FLC animation format (magic 0xAF12): 128-byte file header,
// frames of type 0xF1FA made of chunks 4 (256-level colour), 7 (word delta), 13 (black),
// 15 (byte run) and 16 (copy); other chunk types are skipped by their size. Pixels are
// written through a 256-entry colour map onto the engine's palette into a private 8-bit
// frame buffer. Films are outside input: every size is checked, a chunk's reads stay inside
// the chunk, writes are clipped to the frame, and a chunk size below its own header ends the
// frame instead of looping.
#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

namespace vorn::media {

inline constexpr uint16_t kFlcMagic = 0xAF12;
inline constexpr uint16_t kFliMagic = 0xAF11;
inline constexpr uint16_t kFlcFrameType = 0xF1FA;
inline constexpr uint32_t kFlcHeaderSize = 128;
inline constexpr uint32_t kFlcFrameHeaderSize = 16;
// Larger films than this are not ours and would only cost memory.
inline constexpr int32_t kFlcMaxSide = 4096;

struct FlcHeader {
    uint32_t size = 0;
    uint16_t type = 0;
    uint16_t frames = 0;
    uint16_t width = 0;
    uint16_t height = 0;
    uint32_t speed = 0;
    uint32_t frame1 = 0;
    uint32_t frame2 = 0;
    static FlcHeader decode(const uint8_t* p);
};

class FlcDecoder {
public:
    // The decoder's failure codes. xcFlcPlayer::xOpen hands them on to the media list as they
    // are, so their numbers must not change.
    enum Error : int32_t { kOk = 0, kNoMemory = 1, kHeaderUnreadable = 2, kCannotOpen = 3, kNotFlc = 4, kFrameUnreadable = 5 };
    using ReadAtFn = std::function<bool(uint32_t offset, void* buffer, uint32_t n)>;
    // 6-bit components to an engine palette index.
    using NearestFn = std::function<uint8_t(uint8_t red6, uint8_t green6, uint8_t blue6)>;

    // Reads the header and frame 1 (with its colours); kOk or an error, and nothing kept on
    // failure.
    int32_t open(ReadAtFn readAt, uint32_t fileSize, NearestFn nearest);
    void close();
    bool isOpen() const { return open_; }

    // Shows frame 1 again (without colour chunks) and positions at frame 2.
    int32_t rewind();
    // Decodes the next frame; true while more frames follow, false at the end or when a
    // frame cannot be read (which ends the film like its last frame).
    bool nextFrame();
    bool atEnd() const { return counter_ >= last_; }

    // Decodes one frame's chunk data (after its 16-byte header) into the frame buffer.
    void decodeChunks(const uint8_t* data, size_t size, bool allowColours);

    const FlcHeader& header() const { return header_; }
    int32_t width() const { return width_; }
    int32_t height() const { return height_; }
    const std::vector<uint8_t>& pixels() const { return frame_; }
    const std::array<uint8_t, 256>& colourMap() const { return map_; }
    int32_t error() const { return error_; }
    int32_t counter() const { return counter_; }

    // For the fuzzer and tests: a decoder over a frame buffer of this size without a file.
    void resetFrame(int32_t width, int32_t height, NearestFn nearest);

private:
    int32_t readFrame(bool allowColours);  // at position_, advances it
    void chunkColour(const uint8_t* p, size_t n);
    void chunkDelta(const uint8_t* p, size_t n);
    void chunkByteRun(const uint8_t* p, size_t n);
    void chunkCopy(const uint8_t* p, size_t n);
    void put(int32_t x, int32_t y, uint8_t colour) {
        if (x >= 0 && x < width_ && y >= 0 && y < height_) frame_[static_cast<size_t>(y) * width_ + x] = map_[colour];
    }

    ReadAtFn readAt_;
    NearestFn nearest_;
    uint32_t fileSize_ = 0;
    bool open_ = false;
    FlcHeader header_;
    uint32_t position_ = 0;
    int32_t counter_ = 0;
    int32_t last_ = 0;
    int32_t error_ = 0;
    int32_t width_ = 0;
    int32_t height_ = 0;
    std::vector<uint8_t> frame_;
    std::vector<uint8_t> scratch_;
    std::array<uint8_t, 256> map_{};
};

} // namespace vorn::media
