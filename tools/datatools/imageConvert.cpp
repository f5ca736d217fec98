#include "tools/datatools/imageConvert.h"

#include <png.h>

#include <cstring>
#include <unordered_map>

namespace tavik::datatools {

namespace {

// Art is small; a bigger picture is a mistake rather than a picture.
constexpr int kMaxSide = 8192;

std::optional<RgbaImage> readPng(const std::vector<uint8_t>& bytes, std::string& error) {
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) {
        error = std::string("PNG: ") + image.message;
        return std::nullopt;
    }
    if (image.width == 0 || image.height == 0 || image.width > kMaxSide || image.height > kMaxSide) {
        png_image_free(&image);
        error = "PNG: picture size out of range";
        return std::nullopt;
    }
    image.format = PNG_FORMAT_RGBA;
    RgbaImage out;
    out.width = static_cast<int>(image.width);
    out.height = static_cast<int>(image.height);
    out.pixels.resize(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, out.pixels.data(), 0, nullptr)) {
        error = std::string("PNG: ") + image.message;
        png_image_free(&image);
        return std::nullopt;
    }
    return out;
}

// Reads one header number of a PPM, skipping blanks and '#' comments.
bool ppmNumber(const std::vector<uint8_t>& b, size_t& at, int& out) {
    while (at < b.size()) {
        if (b[at] == '#') {
            while (at < b.size() && b[at] != '\n') ++at;
        } else if (b[at] == ' ' || b[at] == '\t' || b[at] == '\r' || b[at] == '\n') {
            ++at;
        } else {
            break;
        }
    }
    long v = 0;
    size_t digits = 0;
    while (at < b.size() && b[at] >= '0' && b[at] <= '9' && digits < 6) {
        v = v * 10 + (b[at] - '0');
        ++at;
        ++digits;
    }
    if (digits == 0) return false;
    out = static_cast<int>(v);
    return true;
}

std::optional<RgbaImage> readPpm(const std::vector<uint8_t>& bytes, std::string& error) {
    size_t at = 2;
    int w = 0, h = 0, maxval = 0;
    if (!ppmNumber(bytes, at, w) || !ppmNumber(bytes, at, h) || !ppmNumber(bytes, at, maxval) || at >= bytes.size()) {
        error = "PPM: bad header";
        return std::nullopt;
    }
    ++at; // the single blank after maxval
    if (w <= 0 || h <= 0 || w > kMaxSide || h > kMaxSide || maxval != 255) {
        error = "PPM: only 8-bit pictures of sensible size";
        return std::nullopt;
    }
    const size_t need = static_cast<size_t>(w) * static_cast<size_t>(h) * 3;
    if (bytes.size() - at < need) {
        error = "PPM: pixel data cut short";
        return std::nullopt;
    }
    RgbaImage out;
    out.width = w;
    out.height = h;
    out.pixels.resize(static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
    for (size_t i = 0; i < static_cast<size_t>(w) * static_cast<size_t>(h); ++i) {
        out.pixels[4 * i] = bytes[at + 3 * i];
        out.pixels[4 * i + 1] = bytes[at + 3 * i + 1];
        out.pixels[4 * i + 2] = bytes[at + 3 * i + 2];
        out.pixels[4 * i + 3] = 255;
    }
    return out;
}

void put32(std::vector<uint8_t>& out, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) out[at + static_cast<size_t>(i)] = static_cast<uint8_t>(v >> (8 * i));
}

uint32_t get32(const std::vector<uint8_t>& b, size_t at) {
    return static_cast<uint32_t>(b[at]) | static_cast<uint32_t>(b[at + 1]) << 8 | static_cast<uint32_t>(b[at + 2]) << 16 |
           static_cast<uint32_t>(b[at + 3]) << 24;
}

} // namespace

std::optional<RgbaImage> readImage(const std::vector<uint8_t>& bytes, std::string& error) {
    static const uint8_t pngSignature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    if (bytes.size() >= 8 && std::memcmp(bytes.data(), pngSignature, 8) == 0) return readPng(bytes, error);
    if (bytes.size() >= 2 && bytes[0] == 'P' && bytes[1] == '6') return readPpm(bytes, error);
    error = "neither a PNG nor a binary PPM (P6) picture";
    return std::nullopt;
}

IndexedImage mapToPalette(const RgbaImage& image, const Palette& palette, KeyColour key) {
    IndexedImage out;
    out.width = image.width;
    out.height = image.height;
    out.pixels.resize(static_cast<size_t>(image.width) * static_cast<size_t>(image.height));
    std::unordered_map<uint32_t, uint8_t> cache;
    for (size_t i = 0; i < out.pixels.size(); ++i) {
        const uint8_t* p = &image.pixels[4 * i];
        if (p[3] < 128 || (p[0] == key.r && p[1] == key.g && p[2] == key.b)) {
            out.pixels[i] = 11;
            continue;
        }
        const uint32_t rgb = static_cast<uint32_t>(p[0]) << 16 | static_cast<uint32_t>(p[1]) << 8 | p[2];
        auto it = cache.find(rgb);
        if (it == cache.end()) it = cache.emplace(rgb, palette.nearestProgramColour(p[0], p[1], p[2])).first;
        out.pixels[i] = it->second;
    }
    return out;
}

std::vector<uint8_t> encodeBmp(const IndexedImage& image, const Palette& palette) {
    const size_t row = (static_cast<size_t>(image.width) + 3) & ~static_cast<size_t>(3);
    const size_t size = 1078 + row * static_cast<size_t>(image.height);
    std::vector<uint8_t> out(size, 0);
    out[0] = 'B';
    out[1] = 'M';
    put32(out, 2, static_cast<uint32_t>(size));
    put32(out, 10, 1078);
    put32(out, 14, 40);
    put32(out, 18, static_cast<uint32_t>(image.width));
    put32(out, 22, static_cast<uint32_t>(image.height));
    out[26] = 1;
    out[28] = 8;
    for (int i = 0; i < 256; ++i) {
        const auto& c = palette.colours[static_cast<size_t>(i)];
        out[54 + 4 * static_cast<size_t>(i)] = static_cast<uint8_t>(c.b << 2);
        out[55 + 4 * static_cast<size_t>(i)] = static_cast<uint8_t>(c.g << 2);
        out[56 + 4 * static_cast<size_t>(i)] = static_cast<uint8_t>(c.r << 2);
    }
    for (int y = 0; y < image.height; ++y) {
        const size_t dst = 1078 + row * static_cast<size_t>(image.height - 1 - y);
        std::memcpy(&out[dst], &image.pixels[static_cast<size_t>(y) * static_cast<size_t>(image.width)], static_cast<size_t>(image.width));
    }
    return out;
}

std::optional<IndexedImage> decodeBmp8(const std::vector<uint8_t>& bytes) {
    if (bytes.size() < 54 || bytes[0] != 'B' || bytes[1] != 'M') return std::nullopt;
    const uint32_t offset = get32(bytes, 10);
    const auto width = static_cast<int32_t>(get32(bytes, 18));
    const auto height = static_cast<int32_t>(get32(bytes, 22));
    if (bytes[28] != 8 || get32(bytes, 30) != 0 || width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide) {
        return std::nullopt;
    }
    const size_t row = (static_cast<size_t>(width) + 3) & ~static_cast<size_t>(3);
    if (offset > bytes.size() || bytes.size() - offset < row * static_cast<size_t>(height)) return std::nullopt;
    IndexedImage out;
    out.width = width;
    out.height = height;
    out.pixels.resize(static_cast<size_t>(width) * static_cast<size_t>(height));
    for (int y = 0; y < height; ++y) {
        std::memcpy(&out.pixels[static_cast<size_t>(y) * static_cast<size_t>(width)],
                    &bytes[offset + row * static_cast<size_t>(height - 1 - y)], static_cast<size_t>(width));
    }
    return out;
}

} // namespace tavik::datatools
