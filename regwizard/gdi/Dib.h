#pragma once
// Device-independent bitmaps (.BMP files and the pictures built into the wizard) read into cairo
// image surfaces. Only what the wizard's pictures use is accepted: an uncompressed bitmap with a
// 40-byte header and 1, 4, 8 or 24 bits a pixel. Every size the file states is checked against the
// bytes that are really there before anything is read, so a damaged or hostile file is refused.
#include <cairo.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace pelreg::gdi {

class Dib {
public:
    // Larger pictures are refused: the wizard's are about 100 pixels a side.
    static constexpr int kMaxSide = 4096;
    // A file larger than this is not read at all.
    static constexpr size_t kMaxFileBytes = 64u << 20;

    Dib() = default;
    ~Dib();
    Dib(Dib&& other) noexcept;
    Dib& operator=(Dib&& other) noexcept;
    Dib(const Dib&) = delete;
    Dib& operator=(const Dib&) = delete;

    // A whole .BMP file (file header first).
    static Dib FromFileBytes(const uint8_t* data, size_t size, std::string* error = nullptr);
    static Dib FromFile(const std::string& path, std::string* error = nullptr);
    // A packed bitmap: the 40-byte header, the colour table, the pixels (a resource's layout).
    static Dib FromPacked(const uint8_t* data, size_t size, std::string* error = nullptr);

    bool IsValid() const { return surface_ != nullptr; }
    int Width() const { return width_; }
    int Height() const { return height_; }
    int BitsPerPixel() const { return bitsPerPixel_; }
    // The colour table as 0x00RRGGBB (the 256-colour cube for a 24-bit picture).
    const std::vector<uint32_t>& Palette() const { return palette_; }
    // RGB24 surface owned by this object.
    cairo_surface_t* Surface() const { return surface_; }

private:
    cairo_surface_t* surface_ = nullptr;
    int width_ = 0;
    int height_ = 0;
    int bitsPerPixel_ = 0;
    std::vector<uint32_t> palette_;
};

// Writes an uncompressed bitmap file (1, 4, 8 or 24 bits) from an RGB24 surface: the pixels are
// mapped to the nearest palette entry for the paletted depths. Used by the picture tools.
bool WriteBmpFile(const std::string& path, cairo_surface_t* surface, int bitsPerPixel, const std::vector<uint32_t>& palette);
std::vector<uint8_t> EncodeBmp(cairo_surface_t* surface, int bitsPerPixel, const std::vector<uint32_t>& palette);

} // namespace pelreg::gdi
