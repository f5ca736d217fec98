#pragma once
// Sheets for map view tests without the engine: every bitmap the view reads is a buffer of
// its data-set size filled with a pattern that differs from bitmap to bitmap and from pixel to
// pixel (with the key colour sprinkled in), so that any wrong source, place or mask shows up
// in a comparison of two pictures.
#include <algorithm>
#include <array>
#include <cstdint>
#include <map>
#include <vector>

#include "game/screens/map/view/mapView.h"

namespace maptest {

class TestSheets : public tavik::MapSheets {
public:
    TestSheets() {
        for (int i = 0; i < 256; ++i) dim_[static_cast<size_t>(i)] = static_cast<uint8_t>((i * 7 + 3) & 0xFF);
    }
    tavik::PixelSurface surface(int32_t id) override {
        auto it = bitmaps_.find(id);
        if (it == bitmaps_.end()) {
            const Size s = sizeOf(id);
            if (s.w == 0) return {};
            std::vector<uint8_t> pixels(static_cast<size_t>(s.w * s.h));
            for (int32_t y = 0; y < s.h; ++y)
                for (int32_t x = 0; x < s.w; ++x) {
                    uint32_t h = static_cast<uint32_t>(id) * 73856093u ^ static_cast<uint32_t>(x) * 19349663u ^
                                 static_cast<uint32_t>(y) * 83492791u;
                    h ^= h >> 13;
                    h *= 0x5bd1e995u;
                    h ^= h >> 15;
                    pixels[static_cast<size_t>(y * s.w + x)] = (h % 5 == 0) ? tavik::mapKeyColour : static_cast<uint8_t>(h >> 8);
                }
            if (id == tavik::mapBitmap::view || id == tavik::mapBitmap::counters || id == tavik::mapBitmap::labelSheet)
                std::fill(pixels.begin(), pixels.end(), uint8_t{0});
            it = bitmaps_.emplace(id, Bitmap{s, std::move(pixels)}).first;
        }
        Bitmap& b = it->second;
        return {b.pixels.data(), b.size.w, b.size.h, b.size.w};
    }
    const uint8_t* dimTable() override { return dim_.data(); }
    int32_t labelTextWidth(const char* name) override {
        int32_t n = 0;
        while (name[n] != 0) ++n;
        return 6 * n;
    }
    void drawLabelName(int city, const char* name) override {
        tavik::PixelSurface s = surface(tavik::mapBitmap::labelSheet);
        for (int i = 0; name[i] != 0 && i < 30; ++i)
            tavik::fillRect(s, (city % 3) * 180 + 2 + 6 * i, (city / 3) * 12 + 2, 5, 8, static_cast<uint8_t>(name[i]));
    }
    // A view bitmap of its own for a second view over the same sheets.
    void swapView(std::vector<uint8_t>& other) {
        surface(tavik::mapBitmap::view);
        std::swap(bitmaps_[tavik::mapBitmap::view].pixels, other);
    }

private:
    struct Size {
        int32_t w, h;
    };
    struct Bitmap {
        Size size;
        std::vector<uint8_t> pixels;
    };
    static Size sizeOf(int32_t id) {
        switch (id) {
        case 2: return {640, 480};
        case 9: return {640, 480};
        case 10: return {600, 512};
        case 11: return {640, 224};
        case 12: return {496, 264};
        case 13: return {625, 400};
        case 14: return {640, 400};
        case 15: return {640, 330};
        case 17: return {640, 264};
        case 29: return {180, 160};
        case 36: return {540, 408};
        case 51: return {408, 288};
        case 58: return {380, 112};
        case 140: return {640, 480};
        default: return id >= 18 && id <= 28 ? Size{640, 480} : Size{0, 0};
        }
    }
    std::map<int32_t, Bitmap> bitmaps_;
    std::array<uint8_t, 256> dim_{};
};

// The visible part of the view bitmap.
inline std::vector<uint8_t> visiblePart(tavik::MapSheets& sheets) {
    const tavik::PixelSurface v = sheets.surface(tavik::mapBitmap::view);
    std::vector<uint8_t> out;
    out.reserve(static_cast<size_t>(tavik::mapViewWidth * tavik::mapViewHeight));
    for (int32_t y = 0; y < tavik::mapViewHeight; ++y) {
        const uint8_t* row = v.row(tavik::viewBitmapVisibleY + y) + tavik::viewBitmapVisibleX;
        out.insert(out.end(), row, row + tavik::mapViewWidth);
    }
    return out;
}

} // namespace maptest
