#pragma once
// Files built into the wizard library (dialog templates, pictures), found by file name in any case.
#include <cstdint>
#include <span>
#include <string_view>

namespace pelreg::ui {

std::span<const uint8_t> FindEmbedded(std::string_view name);

inline bool EqualsNoCaseAscii(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i];
        char y = b[i];
        if (x >= 'A' && x <= 'Z')
            x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z')
            y = static_cast<char>(y - 'A' + 'a');
        if (x != y)
            return false;
    }
    return true;
}

} // namespace pelreg::ui
