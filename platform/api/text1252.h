#pragma once
// Text inside the engine is Windows-1252; windows, message boxes and text input of the
// host speak UTF-8. These two conversions are the border.
#include <cstdint>
#include <string>

namespace vorn::platform {

namespace detail {
// Unicode of 0x80..0x9F in Windows-1252; 0 where the code page defines nothing.
inline constexpr uint16_t kHigh1252[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};
} // namespace detail

// The Windows-1252 code of a Unicode code point, or 0 when the code page has none.
inline uint8_t unicodeToWindows1252(uint32_t codePoint) {
    if (codePoint < 0x80 || (codePoint >= 0xA0 && codePoint <= 0xFF)) return static_cast<uint8_t>(codePoint);
    for (uint32_t i = 0; i < 32; ++i)
        if (detail::kHigh1252[i] != 0 && detail::kHigh1252[i] == codePoint) return static_cast<uint8_t>(0x80 + i);
    return 0;
}

inline std::string windows1252ToUtf8(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (unsigned char c : text) {
        uint32_t cp = c;
        if (c >= 0x80 && c < 0xA0) cp = detail::kHigh1252[c - 0x80] != 0 ? detail::kHigh1252[c - 0x80] : 0xFFFD;
        if (cp < 0x80) {
            out += static_cast<char>(cp);
        } else if (cp < 0x800) {
            out += static_cast<char>(0xC0 | (cp >> 6));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else {
            out += static_cast<char>(0xE0 | (cp >> 12));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        }
    }
    return out;
}

// Whether a Windows-1252 code is a character a person can type and see: the printable ASCII
// range and the page's high half, apart from the five codes it leaves undefined.
inline bool isTypedWindows1252(int32_t code) {
    if (code >= 0x20 && code <= 0x7E) return true;
    if (code >= 0xA0 && code <= 0xFF) return true;
    return code >= 0x80 && code < 0xA0 && detail::kHigh1252[code - 0x80] != 0;
}

// Calls `emit(code)` with the Windows-1252 code of every character of UTF-8 text that the
// code page can show; malformed sequences are skipped, and so is every other character
// unless `replacement` is non-zero, which stands for it instead.
template <typename Emit>
void forEachWindows1252(const char* utf8, Emit emit, uint8_t replacement = 0) {
    const unsigned char* p = reinterpret_cast<const unsigned char*>(utf8);
    while (p != nullptr && *p != 0) {
        uint32_t cp = 0;
        int extra = 0;
        if (*p < 0x80) cp = *p;
        else if ((*p & 0xE0) == 0xC0) cp = *p & 0x1F, extra = 1;
        else if ((*p & 0xF0) == 0xE0) cp = *p & 0x0F, extra = 2;
        else if ((*p & 0xF8) == 0xF0) cp = *p & 0x07, extra = 3;
        else {
            ++p;
            continue;
        }
        ++p;
        bool ok = true;
        for (int i = 0; i < extra; ++i) {
            if ((*p & 0xC0) != 0x80) {
                ok = false;
                break;
            }
            cp = (cp << 6) | (*p & 0x3F);
            ++p;
        }
        if (!ok) continue;
        const uint8_t code = unicodeToWindows1252(cp);
        if (code != 0) emit(code);
        else if (replacement != 0 && cp != 0) emit(replacement);
    }
}

} // namespace vorn::platform
