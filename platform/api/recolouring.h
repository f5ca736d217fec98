#pragma once
// Palette changes as the screen sees them: a new colour for an entry matters only where the
// screen uses that entry. A back-end notes the entries whose colour really changed and, when
// it next shows the screen, converts just the area that holds them, so that cycling a few
// entries no pixel shows (or a palette set again unchanged) costs nothing on the screen.
#include "platform/api/presenter.h"

#include <array>
#include <cstdint>
#include <cstring>

namespace vorn::platform {

class Recolouring {
public:
    // Entry `index` now shows another colour.
    void note(int32_t index) {
        if (index < 0 || index > 255) return;
        changed_[static_cast<size_t>(index)] = 1;
        any_ = true;
    }
    bool any() const { return any_; }
    bool changed(int32_t index) const { return index >= 0 && index <= 255 && changed_[static_cast<size_t>(index)] != 0; }

    // The smallest rectangle holding every pixel of a changed entry (empty when none shows
    // one); the changes are forgotten.
    Rect take(const uint8_t* pixels, int32_t pitch, int32_t width, int32_t height) {
        Rect area{};
        if (!any_) return area;
        if (pixels != nullptr && width > 0 && height > 0 && pitch >= width) {
            // A few entries (a colour cycle) are searched for with memchr, many (a fade) by table.
            std::array<uint8_t, kFewEntries> few{};
            size_t fewCount = 0;
            for (size_t i = 0; i < changed_.size() && fewCount <= kFewEntries; ++i)
                if (changed_[i] != 0) {
                    if (fewCount < kFewEntries) few[fewCount] = static_cast<uint8_t>(i);
                    ++fewCount;
                }
            int32_t left = width, right = -1, top = -1, bottom = -1;
            for (int32_t y = 0; y < height; ++y) {
                const uint8_t* row = pixels + static_cast<size_t>(y) * static_cast<size_t>(pitch);
                int32_t first = width;
                if (fewCount <= kFewEntries) {
                    for (size_t k = 0; k < fewCount; ++k) {
                        const void* at = std::memchr(row, few[k], static_cast<size_t>(first));
                        if (at != nullptr) first = static_cast<int32_t>(static_cast<const uint8_t*>(at) - row);
                    }
                } else {
                    first = 0;
                    while (first < width && changed_[row[first]] == 0) ++first;
                }
                if (first == width) continue;
                // Only what lies beyond the right edge found so far can widen it.
                int32_t last = width - 1;
                while (last > right && last > first && changed_[row[last]] == 0) --last;
                if (first < left) left = first;
                if (last > right) right = last;
                if (top < 0) top = y;
                bottom = y;
            }
            if (top >= 0) area = Rect{left, top, right + 1, bottom + 1};
        }
        changed_.fill(0);
        any_ = false;
        return area;
    }

private:
    static constexpr size_t kFewEntries = 8;
    std::array<uint8_t, 256> changed_{};
    bool any_ = false;
};

} // namespace vorn::platform
