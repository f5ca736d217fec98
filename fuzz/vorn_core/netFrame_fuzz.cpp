// The session stream as a hostile peer may send it: frames cut at any point, followed by the
// session rules of a host or a guest that handle each record.
#include "engine/core/xcNet.h"

#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const uint8_t mode = data[0];
    ++data;
    --size;
    xNetSetLog(nullptr);

    xcNet net;
    net.xInit("", [](const gameMsg&, int length) {
        if (length < 0 || length > xk_NET_PAYLOAD_MAX) std::abort();
    }, nullptr);
    // Bit 0: host or guest; the other bits: how the stream is cut into reads.
    const bool host = (mode & 1) != 0;
    net.xAdoptSessionState(host, host ? 1 : 2, host ? 2 : 1, !host);
    const size_t chunk = 1 + (mode >> 1) % 64;

    vorn::NetFrameReader reader;
    for (size_t at = 0; at < size;) {
        const size_t n = size - at < chunk ? size - at : chunk;
        size_t used = 0;
        while (used < n) {
            vorn::NetFrameReader::Status status;
            used += reader.consume(data + at + used, n - used, status);
            if (status == vorn::NetFrameReader::Status::Malformed) return 0;
            if (status != vorn::NetFrameReader::Status::Frame) continue;
            gameMsg record;
            const int length = vorn::decodeNetRecord(reader.record(), reader.recordSize(), record);
            if (length < 0) std::abort();
            uint8_t again[vorn::kNetFrameMax];
            const size_t frameSize = vorn::encodeNetFrame(record, length, again);
            if (frameSize != vorn::kNetFrameHeader + reader.recordSize() ||
                std::memcmp(again + vorn::kNetFrameHeader, reader.record(), reader.recordSize()) != 0)
                std::abort();
            // Records come from the other player or, now and then, from a stranger.
            const uint32_t from = (record.sender & 3) == 3 ? 7 : (host ? 2 : 1);
            net.xHandleRecord(from, record, length);
            if (net.xPlayerCount() < 0 || net.xPlayerCount() > xk_NET_GAME_PLAYERS || net.xOwnPlayer() < 0 ||
                net.xOwnPlayer() >= xk_NET_MAX_PLAYERS)
                std::abort();
        }
        at += n;
    }
    return 0;
}
