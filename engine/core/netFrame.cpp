#include "engine/core/netFrame.h"

#include <cstring>

namespace vorn {

size_t encodeNetFrame(const gameMsg& msg, int payloadLength, uint8_t (&out)[kNetFrameMax]) {
    if (payloadLength < 0 || payloadLength > xk_NET_PAYLOAD_MAX) return 0;
    const int recordSize = xk_NET_HEADER + payloadLength;
    const auto type = static_cast<uint16_t>(msg.type);
    const auto sender = static_cast<uint16_t>(msg.sender);
    out[0] = static_cast<uint8_t>(recordSize & 0xFF);
    out[1] = static_cast<uint8_t>(recordSize >> 8);
    out[2] = static_cast<uint8_t>(type & 0xFF);
    out[3] = static_cast<uint8_t>(type >> 8);
    out[4] = static_cast<uint8_t>(sender & 0xFF);
    out[5] = static_cast<uint8_t>(sender >> 8);
    std::memcpy(out + kNetFrameHeader + xk_NET_HEADER, msg.payload, static_cast<size_t>(payloadLength));
    return static_cast<size_t>(kNetFrameHeader + recordSize);
}

int decodeNetRecord(const uint8_t* bytes, size_t size, gameMsg& msg) {
    if (size < static_cast<size_t>(xk_NET_HEADER) || size > static_cast<size_t>(xk_NET_RECORD_MAX)) return -1;
    msg.type = static_cast<int16_t>(bytes[0] | (bytes[1] << 8));
    msg.sender = static_cast<int16_t>(bytes[2] | (bytes[3] << 8));
    const size_t payloadLength = size - xk_NET_HEADER;
    std::memcpy(msg.payload, bytes + xk_NET_HEADER, payloadLength);
    std::memset(msg.payload + payloadLength, 0, sizeof msg.payload - payloadLength);
    return static_cast<int>(payloadLength);
}

size_t NetFrameReader::consume(const uint8_t* data, size_t size, Status& status) {
    status = Status::NeedMore;
    size_t used = 0;
    // A frame handed out by the last call is finished; start the next one.
    if (frameComplete()) reset();
    while (used < size) {
        if (filled_ < static_cast<size_t>(kNetFrameHeader)) {
            buffer_[filled_++] = data[used++];
            if (filled_ == static_cast<size_t>(kNetFrameHeader)) {
                const size_t length = buffer_[0] | (buffer_[1] << 8);
                if (length < static_cast<size_t>(xk_NET_HEADER) || length > static_cast<size_t>(xk_NET_RECORD_MAX)) {
                    reset();
                    status = Status::Malformed;
                    return used;
                }
                expected_ = length;
            }
            continue;
        }
        const size_t want = kNetFrameHeader + expected_ - filled_;
        const size_t take = want < size - used ? want : size - used;
        std::memcpy(buffer_ + filled_, data + used, take);
        filled_ += take;
        used += take;
        if (filled_ == kNetFrameHeader + expected_) {
            status = Status::Frame;
            return used;
        }
    }
    return used;
}

} // namespace vorn
