/*
 * Decodes an FLC film frame by frame into an 8-bit picture of engine palette indexes. open checks
 * the header, sets up the frame buffer and colour map and decodes frame 1; nextFrame then moves
 * position_ through the file, and rewind goes back to frame 1. readFrame loads a frame's body into
 * scratch_, and decodeChunks hands its chunks to handlers that paint over the picture left by the
 * frame before. Only open lets readFrame take colours, so the map set by frame 1 holds for the
 * whole film.
 */
#include "engine/media/xcFlcDecoder.h"

#include "engine/core/xByteOrder.h"

#include <algorithm>
#include <cstring>

namespace vorn::media {

namespace {


// Reads inside one chunk; every read past its end fails and leaves the rest undone.
class ChunkReader {
public:
    ChunkReader(const uint8_t* p, size_t n) : p_(p), n_(n) {}
    bool byte(uint8_t& v) {
        if (at_ >= n_) return false;
        v = p_[at_++];
        return true;
    }
    bool word(uint16_t& v) {
        if (n_ - at_ < 2 || at_ > n_) return false;
        v = readLe16(p_ + at_);
        at_ += 2;
        return true;
    }
    const uint8_t* take(size_t count) {
        // The count is compared with the bytes left instead of being added to at_, so a huge count
        // cannot wrap past the test.
        if (at_ > n_ || n_ - at_ < count) return nullptr;
        const uint8_t* q = p_ + at_;
        at_ += count;
        return q;
    }

private:
    const uint8_t* p_;
    size_t n_;
    size_t at_ = 0;
};

} // namespace

FlcHeader FlcHeader::decode(const uint8_t* p) {
    FlcHeader h;
    h.size = readLe32(p);
    h.type = readLe16(p + 4);
    h.frames = readLe16(p + 6);
    h.width = readLe16(p + 8);
    h.height = readLe16(p + 10);
    h.speed = readLe32(p + 16);
    h.frame1 = readLe32(p + 80);
    h.frame2 = readLe32(p + 84);
    return h;
}

void FlcDecoder::resetFrame(int32_t width, int32_t height, NearestFn nearest) {
    width_ = std::clamp(width, 0, kFlcMaxSide);
    height_ = std::clamp(height, 0, kFlcMaxSide);
    frame_.assign(static_cast<size_t>(width_) * height_, 0);
    nearest_ = std::move(nearest);
    // Until a colour chunk says otherwise, a film's colours are taken as the engine's own.
    for (int i = 0; i < 256; ++i) map_[i] = static_cast<uint8_t>(i);
}

int32_t FlcDecoder::open(ReadAtFn readAt, uint32_t fileSize, NearestFn nearest) {
    close();
    counter_ = 0;
    last_ = 0;
    if (!readAt) return error_ = kCannotOpen;
    uint8_t raw[kFlcHeaderSize];
    if (fileSize < kFlcHeaderSize || !readAt(0, raw, kFlcHeaderSize)) return error_ = kHeaderUnreadable;
    FlcHeader h = FlcHeader::decode(raw);
    if (h.type != kFlcMagic) return error_ = kNotFlc;
    if (h.width == 0 || h.height == 0 || h.width > kFlcMaxSide || h.height > kFlcMaxSide || h.frames == 0)
        return error_ = kNotFlc;
    readAt_ = std::move(readAt);
    fileSize_ = fileSize;
    header_ = h;
    if (header_.frame1 == 0) header_.frame1 = kFlcHeaderSize;
    resetFrame(h.width, h.height, std::move(nearest));
    // Without a stored offset, frame 2 starts where frame 1 ends: frame 1 at 128 with size 1000
    // gives 1128. The sum is 64-bit and capped at the end of the file, where a later readFrame
    // reports an error. The file has at least 128 bytes here, so fileSize_ - 4 cannot wrap.
    if (header_.frame2 == 0) {
        uint8_t frameHead[4];
        if (header_.frame1 > fileSize_ - 4 || !readAt_(header_.frame1, frameHead, 4)) {
            close();
            return error_ = kFrameUnreadable;
        }
        const uint64_t next = static_cast<uint64_t>(header_.frame1) + readLe32(frameHead);
        header_.frame2 = next > fileSize_ ? fileSize_ : static_cast<uint32_t>(next);
    }
    position_ = header_.frame1;
    if (int32_t e = readFrame(true); e != kOk) {
        close();
        return error_ = e;
    }
    position_ = header_.frame2;
    counter_ = 0;
    // Frame 1 is already decoded, so a film of 3 frames has 2 left: nextFrame returns true once,
    // then false with the last frame in the buffer. A ring frame stored after the last one is not
    // reached.
    last_ = header_.frames - 1;
    open_ = true;
    return error_ = kOk;
}

void FlcDecoder::close() {
    open_ = false;
    readAt_ = nullptr;
    frame_.clear();
    scratch_.clear();
    scratch_.shrink_to_fit();
}

int32_t FlcDecoder::rewind() {
    if (!readAt_) return kCannotOpen;
    position_ = header_.frame1;
    if (int32_t e = readFrame(false); e != kOk) return error_ = e;
    position_ = header_.frame2;
    counter_ = 0;
    return kOk;
}

bool FlcDecoder::nextFrame() {
    if (!open_ || counter_ >= last_) return false;
    if (readFrame(false) != kOk) {
        // Moving the counter to last_ makes atEnd true, so a later xStart rewinds instead of
        // trying the bad frame again.
        counter_ = last_;
        return false;
    }
    ++counter_;
    return counter_ < last_;
}

int32_t FlcDecoder::readFrame(bool allowColours) {
    uint8_t head[kFlcFrameHeaderSize];
    if (position_ > fileSize_ || fileSize_ - position_ < kFlcFrameHeaderSize ||
        !readAt_(position_, head, kFlcFrameHeaderSize))
        return kFrameUnreadable;
    const uint32_t size = readLe32(head);
    // The size comes from the film, so it is held against the rest of the file before scratch_
    // grows to it. A failure in this method leaves position_ and the picture unchanged.
    if (readLe16(head + 4) != kFlcFrameType || size < kFlcFrameHeaderSize || size > fileSize_ - position_)
        return kFrameUnreadable;
    const uint32_t body = size - kFlcFrameHeaderSize;
    if (body > 0) {
        scratch_.resize(body);
        if (!readAt_(position_ + kFlcFrameHeaderSize, scratch_.data(), body)) return kFrameUnreadable;
        decodeChunks(scratch_.data(), body, allowColours);
    }
    position_ += size;
    return kOk;
}

void FlcDecoder::decodeChunks(const uint8_t* data, size_t size, bool allowColours) {
    size_t at = 0;
    while (size - at >= 6) {
        uint32_t chunkSize = readLe32(data + at);
        const uint16_t type = readLe16(data + at + 4);
        // A size below the chunk's own header would never move on: the rest is garbage.
        if (chunkSize < 6) return;
        // A chunk that claims more than is left is cut to the rest, so `at` never passes size and
        // size - at cannot wrap.
        if (chunkSize > size - at) chunkSize = static_cast<uint32_t>(size - at);
        const uint8_t* p = data + at + 6;
        const size_t n = chunkSize - 6;
        switch (type) {
        case 4:
            if (allowColours) chunkColour(p, n);
            break;
        case 7: chunkDelta(p, n); break;
        case 13: std::fill(frame_.begin(), frame_.end(), map_[0]); break;
        case 15: chunkByteRun(p, n); break;
        case 16: chunkCopy(p, n); break;
        default: break;
        }
        at += chunkSize;
    }
}

void FlcDecoder::chunkColour(const uint8_t* p, size_t n) {
    ChunkReader in(p, n);
    uint16_t packets = 0;
    if (!in.word(packets)) return;
    int index = 0;
    for (uint16_t k = 0; k < packets; ++k) {
        uint8_t skip = 0;
        uint8_t count = 0;
        if (!in.byte(skip) || !in.byte(count)) return;
        // The index runs on from packet to packet: skip 10 with count 3 sets entries 10 to 12, and
        // a following skip of 5 starts at 18. Colours past entry 255 are read to stay in step but
        // not stored.
        index += skip;
        const int colours = count == 0 ? 256 : count;
        for (int c = 0; c < colours; ++c, ++index) {
            const uint8_t* rgb = in.take(3);
            if (rgb == nullptr) return;
            if (index < 256)
                map_[index] = nearest_ ? nearest_(rgb[0] / 4, rgb[1] / 4, rgb[2] / 4) : static_cast<uint8_t>(index);
        }
    }
}

void FlcDecoder::chunkDelta(const uint8_t* p, size_t n) {
    ChunkReader in(p, n);
    uint16_t lines = 0;
    if (!in.word(lines)) return;
    int32_t y = 0;
    for (uint32_t line = 0; line < lines && y < height_; ++line) {
        uint16_t word = 0;
        uint16_t packets = 0;
        // Words ahead of a line's packets: top bits 11 skip lines, 0xFFFD giving 0x10000 - 0xFFFD
        // = 3; top bits 10 carry the line's last pixel in the low byte, with the packet count in
        // the next word; anything else is the count itself. Skips do not use up one of `lines`.
        for (;;) {
            if (!in.word(word)) return;
            if ((word & 0xC000) == 0xC000) {
                y += 0x10000 - word;  // a negative count: that many lines skipped
                continue;
            }
            if ((word & 0xC000) == 0x8000) {
                if (y < height_) put(width_ - 1, y, static_cast<uint8_t>(word & 0xFF));
                if (!in.word(packets)) return;
            } else {
                packets = word;
            }
            break;
        }
        if (y >= height_) return;
        int32_t x = 0;
        for (uint16_t k = 0; k < packets; ++k) {
            uint8_t skip = 0;
            uint8_t countByte = 0;
            if (!in.byte(skip) || !in.byte(countByte)) return;
            x += skip;
            // Counts are in pairs of pixels: 3 takes six bytes as they are, while 0xFE is -2 and
            // paints one pair twice, four pixels.
            const auto count = static_cast<int8_t>(countByte);
            if (count >= 0) {
                const uint8_t* pairs = in.take(static_cast<size_t>(count) * 2);
                if (pairs == nullptr) return;
                for (int i = 0; i < count * 2; ++i) put(x++, y, pairs[i]);
            } else {
                const uint8_t* pair = in.take(2);
                if (pair == nullptr) return;
                for (int i = 0; i < -count; ++i) {
                    put(x++, y, pair[0]);
                    put(x++, y, pair[1]);
                }
            }
        }
        ++y;
    }
}

void FlcDecoder::chunkByteRun(const uint8_t* p, size_t n) {
    ChunkReader in(p, n);
    for (int32_t y = 0; y < height_; ++y) {
        uint8_t ignored = 0;
        if (!in.byte(ignored)) return;
        int32_t x = 0;
        // The width ends the row, as the packet count is ignored. A run that goes past the row is
        // clipped by put, and the next row starts again at x = 0.
        while (x < width_) {
            uint8_t countByte = 0;
            if (!in.byte(countByte)) return;
            // The sign works the other way round from the delta chunk: 0xFD is -3 and takes three
            // literal bytes, while 3 repeats the next byte three times.
            const auto count = static_cast<int8_t>(countByte);
            if (count < 0) {
                const uint8_t* literal = in.take(static_cast<size_t>(-count));
                if (literal == nullptr) return;
                for (int i = 0; i < -count; ++i) put(x++, y, literal[i]);
            } else {
                uint8_t value = 0;
                if (!in.byte(value)) return;
                for (int i = 0; i < count; ++i) put(x++, y, value);
            }
        }
    }
}

void FlcDecoder::chunkCopy(const uint8_t* p, size_t n) {
    ChunkReader in(p, n);
    for (int32_t y = 0; y < height_; ++y) {
        const uint8_t* row = in.take(static_cast<size_t>(width_));
        // A short chunk ends the copy here, and the remaining rows keep the picture of the frame
        // before.
        if (row == nullptr) return;
        uint8_t* out = frame_.data() + static_cast<size_t>(y) * width_;
        for (int32_t x = 0; x < width_; ++x) out[x] = map_[row[x]];
    }
}

} // namespace vorn::media
