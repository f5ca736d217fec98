#pragma once
// Small builders for game messages in tests.
#include <cstring>
#include <initializer_list>

#include "game/model/records/gameMsg.h"
#include "game/model/records/records.h"

namespace tavik::test {

struct Msg {
    gameMsg msg{};
    int length = 0;
};

inline Msg words(int type, int sender, std::initializer_list<int> values) {
    Msg m;
    m.msg.type = static_cast<int16_t>(type);
    m.msg.sender = static_cast<int16_t>(sender);
    for (int v : values) {
        m.msg.payload[m.length] = static_cast<uint8_t>(v & 0xFF);
        m.msg.payload[m.length + 1] = static_cast<uint8_t>((v >> 8) & 0xFF);
        m.length += 2;
    }
    return m;
}

inline Msg longs(int type, int sender, std::initializer_list<int32_t> values) {
    Msg m;
    m.msg.type = static_cast<int16_t>(type);
    m.msg.sender = static_cast<int16_t>(sender);
    for (int32_t v : values) {
        std::memcpy(m.msg.payload + m.length, &v, 4);
        m.length += 4;
    }
    return m;
}

template <typename Record>
Msg record(int type, int sender, const Record& r) {
    Msg m;
    m.msg.type = static_cast<int16_t>(type);
    m.msg.sender = static_cast<int16_t>(sender);
    std::memcpy(m.msg.payload, &r, sizeof(r));
    m.length = sizeof(r);
    return m;
}

inline Msg text(int type, int sender, const char* s, int fieldSize) {
    Msg m;
    m.msg.type = static_cast<int16_t>(type);
    m.msg.sender = static_cast<int16_t>(sender);
    const size_t n = std::strlen(s) < static_cast<size_t>(fieldSize) ? std::strlen(s) : static_cast<size_t>(fieldSize);
    std::memcpy(m.msg.payload, s, n);   // a name filling the field has no terminator
    m.length = fieldSize;
    return m;
}

// A move order of the fixture's Axis unit 5 at (8, 5) one hex north.
inline moveOrder fixtureMove() {
    moveOrder o{};
    o.units[0] = 5;
    o.moving[0] = 5;
    o.hexX = 8;
    o.hexY = 5;
    o.force = forceAxis;
    o.destX = 8;
    o.destY = 4;
    o.pathLength = 1;
    o.path[0] = 1;   // forward direction 1 = direction 0 (N)
    return o;
}

inline phaseAction fixtureAction(int kind, int slot) {
    phaseAction a{};
    a.hexX = 4;
    a.hexY = 4;
    a.kind = static_cast<uint8_t>(kind);
    a.markerSlot = static_cast<uint8_t>(slot);
    a.unit = kind == actionGreifMarker || kind == actionAirMarker ? 0 : 5;
    return a;
}

} // namespace tavik::test
