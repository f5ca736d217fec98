#pragma once
// Frames of the session stream: a 16-bit little-endian record length (4 to 356) and the
// record. The reader never holds more than one frame, so a peer cannot make it grow.
#include "engine/core/netMsg.h"

#include <cstddef>
#include <cstdint>

namespace vorn {

constexpr int kNetFrameHeader = 2;
constexpr int kNetFrameMax = kNetFrameHeader + xk_NET_RECORD_MAX;

// Writes the frame of `msg` with `payloadLength` payload bytes into `out`; answers its size,
// or 0 when the length is out of range.
size_t encodeNetFrame(const gameMsg& msg, int payloadLength, uint8_t (&out)[kNetFrameMax]);

// Reads a record of `size` bytes (4 to 356) into `msg`; the payload beyond the record is
// zeroed so a handler reading past the real length finds zeros, not an older record.
// Answers the payload length, or -1 when the size is out of range.
int decodeNetRecord(const uint8_t* bytes, size_t size, gameMsg& msg);

class NetFrameReader {
public:
    enum class Status { NeedMore, Frame, Malformed };

    // Consumes bytes up to the end of the next frame and answers how many it took. `status`
    // is Frame when a record is ready (record(), recordSize(); valid until the next call),
    // Malformed when the length field is out of range (the stream cannot be trusted after
    // that: the caller drops the connection), else NeedMore.
    size_t consume(const uint8_t* data, size_t size, Status& status);

    const uint8_t* record() const { return buffer_ + kNetFrameHeader; }
    size_t recordSize() const { return expected_; }
    // Bytes of a frame received so far; nonzero means the stream ended inside a frame.
    size_t pending() const { return frameComplete() ? 0 : filled_; }
    void reset() { filled_ = expected_ = 0; }

private:
    bool frameComplete() const { return expected_ != 0 && filled_ == kNetFrameHeader + expected_; }

    uint8_t buffer_[kNetFrameMax] = {};
    size_t filled_ = 0;
    size_t expected_ = 0; // record length once the header is in
};

} // namespace vorn
