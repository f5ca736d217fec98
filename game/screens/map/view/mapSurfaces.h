#pragma once
// The pixel surfaces the map view and the counters draw on (the engine's 8-bit bitmaps, or
// plain buffers in tests) and the copies between them. Every copy checks its rectangles
// against both surfaces and draws nothing for a rectangle that does not lie wholly inside the
// source: a bad index into a sheet shows nothing instead of a neighbouring picture or a read
// outside the surface. Destination rectangles are clipped.
#include <cstddef>
#include <cstdint>

namespace tavik {

inline constexpr uint8_t mapKeyColour = 11;

struct PixelSurface {
    uint8_t* pixels = nullptr;
    int32_t width = 0;
    int32_t height = 0;
    int32_t pitch = 0;
    bool valid() const { return pixels != nullptr && width > 0 && height > 0 && pitch >= width; }
    bool holds(int32_t x, int32_t y, int32_t w, int32_t h) const {
        return valid() && w >= 0 && h >= 0 && x >= 0 && y >= 0 && x + w <= width && y + h <= height;
    }
    uint8_t* row(int32_t y) const { return pixels + static_cast<std::ptrdiff_t>(y) * pitch; }
};

enum class CopyMode : uint8_t { opaque, keyed, remapped, remappedKeyed };

// A rectangle; `remap` (256 entries) is used by the remapped modes, which draw nothing without it.
void copyRect(const PixelSurface& src, int32_t sx, int32_t sy, int32_t w, int32_t h, const PixelSurface& dst,
              int32_t dx, int32_t dy, CopyMode mode, const uint8_t* remap = nullptr);

// A 38 x 32 box through the hex mask: the part of the w x h source rectangle at (sx, sy) that
// lands inside the hex whose box is at (hx, hy) in the destination, placed at (dx, dy).
void copyThroughHex(const PixelSurface& src, int32_t sx, int32_t sy, int32_t w, int32_t h, const PixelSurface& dst,
                    int32_t dx, int32_t dy, int32_t hx, int32_t hy, CopyMode mode, const uint8_t* remap = nullptr);

// The whole hex box from (sx, sy) to (dx, dy) through the mask.
inline void copyHex(const PixelSurface& src, int32_t sx, int32_t sy, const PixelSurface& dst, int32_t dx, int32_t dy,
                    CopyMode mode, const uint8_t* remap = nullptr) {
    copyThroughHex(src, sx, sy, 38, 32, dst, dx, dy, dx, dy, mode, remap);
}

void fillRect(const PixelSurface& dst, int32_t x, int32_t y, int32_t w, int32_t h, uint8_t colour);

} // namespace tavik
