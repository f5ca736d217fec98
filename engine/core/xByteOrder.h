#pragma once
// Little-endian reads and appends for the file formats the engine parses and writes.
#include <cstdint>
#include <string>

namespace vorn {

inline uint16_t readLe16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

inline uint32_t readLe32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
           static_cast<uint32_t>(p[3]) << 24;
}

inline void appendLe16(std::string& s, uint32_t v) {
    s.push_back(static_cast<char>(v & 0xFF));
    s.push_back(static_cast<char>((v >> 8) & 0xFF));
}

inline void appendLe32(std::string& s, uint32_t v) {
    appendLe16(s, v & 0xFFFF);
    appendLe16(s, v >> 16);
}

} // namespace vorn
