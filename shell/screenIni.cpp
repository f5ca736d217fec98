#include "shell/screenIni.h"

#include "engine/core/xDebug.h"
#include "engine/core/xcFile.h"

#include <cctype>

namespace tavik::shell {

namespace {

constexpr size_t kReadBytes = 80;

// One "%d": optional white space, an optional sign and at least one digit. Answers false
// (and leaves `pos`) when no number is there; a number beyond 16 bits saturates, and the
// clamping below takes care of it.
bool scanInt(const char* text, size_t length, size_t& pos, int32_t& value) {
    size_t p = pos;
    while (p < length && std::isspace(static_cast<unsigned char>(text[p]))) ++p;
    bool negative = false;
    if (p < length && (text[p] == '+' || text[p] == '-')) {
        negative = text[p] == '-';
        ++p;
    }
    if (p >= length || !std::isdigit(static_cast<unsigned char>(text[p]))) return false;
    int64_t v = 0;
    while (p < length && std::isdigit(static_cast<unsigned char>(text[p]))) {
        if (v < 1000000) v = v * 10 + (text[p] - '0');
        ++p;
    }
    value = static_cast<int32_t>(negative ? -v : v);
    pos = p;
    return true;
}

// Out-of-range sizes are said, not just changed: the player wonders why the screen differs.
int16_t clamp16(const char* what, int32_t v, int16_t low, int16_t high) {
    const int16_t used = v < low ? low : v > high ? high : static_cast<int16_t>(v);
    if (used != v) xDebugPrintf(0, "SCREEN.INI: %s %d asked for, %d used\n", what, static_cast<int>(v), static_cast<int>(used));
    return used;
}

} // namespace

ScreenSettings parseScreenIni(const char* text, size_t length) {
    ScreenSettings s;
    if (text == nullptr) return s;
    if (length > kReadBytes) length = kReadBytes;
    size_t pos = 0;
    // The text ends at the first zero byte, as the old reader's string did.
    for (size_t i = 0; i < length; ++i) {
        if (text[i] == '\0') {
            length = i;
            break;
        }
    }
    int32_t value = 0;
    if (!scanInt(text, length, pos, value)) return s;
    s.width = clamp16("width", value, kMinScreenWidth, kMaxScreenWidth);
    if (!scanInt(text, length, pos, value)) return s;
    s.height = clamp16("height", value, kMinScreenHeight, kMaxScreenHeight);
    if (!scanInt(text, length, pos, value)) return s;
    if (value != 8) xDebugPrintf(0, "SCREEN.INI: %d bits per pixel asked for, 8 used\n", static_cast<int>(value));
    s.bits = 8;
    return s;
}

ScreenSettings readScreenIni() {
    xcFile file;
    if (file.xOpen("SCREEN.INI", xk_FILE_READ, 0) != 1) return ScreenSettings{};
    char buffer[kReadBytes + 1] = {};
    const int32_t got = file.xRead(buffer, static_cast<int32_t>(kReadBytes));
    file.xClose();
    return parseScreenIni(buffer, got > 0 ? static_cast<size_t>(got) : 0);
}

} // namespace tavik::shell
