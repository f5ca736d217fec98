#pragma once
// The picture formats the engine reads and writes, as pure functions over bytes: the file
// layer opens, these parse. Files are outside input, so every size and offset is checked
// against the bytes at hand before anything is read, and an answer other than 0 leaves the
// image untouched.
#include <cstddef>
#include <cstdint>
#include <vector>

// An 8-bit picture: one palette index per pixel, rows top-down, `width` bytes a row.
struct xcIndexedImage {
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint8_t> pixels;
    // The colours the file carried (red, green, blue, 8-bit), for tools and tests; the
    // engine draws the indices with its own palette.
    std::vector<uint8_t> fileColours;
};

// The largest side the readers accept: far above any screen, far below sizes whose
// allocation would be a denial of service.
inline constexpr int32_t xk_IMAGE_MAX_SIDE = 8192;

// Windows bitmap, 8 bits per pixel, uncompressed, any info-header version from 40 bytes on
// (what GIMP and ImageMagick write), bottom-up or top-down. 0 or xk_ERROR_BMAPREAD (21).
int16_t xDecodeBmp(const uint8_t* data, size_t size, xcIndexedImage& out);

// The engine's own BMP: 40-byte info header, 256 colours from 6-bit entries shifted left by
// 2, rows bottom-up padded to 4 bytes. `palette6` holds 768 bytes (red, green, blue).
std::vector<uint8_t> xEncodeBmp(int32_t width, int32_t height, const uint8_t* pixels, int32_t pitch,
                                const uint8_t* palette6);

// PCX, 8 bits per pixel, one plane, run-length encoded. 0 or xk_ERROR_BMAPREAD (21).
int16_t xDecodePcx(const uint8_t* data, size_t size, xcIndexedImage& out);
