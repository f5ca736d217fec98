#include "regwizard/gdi/Dib.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <limits>
#include <unordered_map>
#include <utility>

namespace pelreg::gdi {
namespace {

constexpr size_t kFileHeaderBytes = 14;
constexpr size_t kInfoHeaderBytes = 40;

uint32_t Read32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
           (static_cast<uint32_t>(p[3]) << 24);
}
uint16_t Read16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

Dib Fail(std::string* error, const char* why) {
    if (error)
        *error = why;
    return Dib();
}

void Put16(std::vector<uint8_t>& out, uint32_t v) {
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}
void Put32(std::vector<uint8_t>& out, uint32_t v) {
    Put16(out, v & 0xFFFF);
    Put16(out, v >> 16);
}

} // namespace

Dib::~Dib() {
    if (surface_)
        cairo_surface_destroy(surface_);
}

Dib::Dib(Dib&& other) noexcept
    : surface_(std::exchange(other.surface_, nullptr)), width_(other.width_), height_(other.height_),
      bitsPerPixel_(other.bitsPerPixel_), palette_(std::move(other.palette_)) {}

Dib& Dib::operator=(Dib&& other) noexcept {
    if (this != &other) {
        if (surface_)
            cairo_surface_destroy(surface_);
        surface_ = std::exchange(other.surface_, nullptr);
        width_ = other.width_;
        height_ = other.height_;
        bitsPerPixel_ = other.bitsPerPixel_;
        palette_ = std::move(other.palette_);
    }
    return *this;
}

Dib Dib::FromFileBytes(const uint8_t* data, size_t size, std::string* error) {
    if (!data || size < kFileHeaderBytes)
        return Fail(error, "shorter than a bitmap file header");
    if (Read16(data) != 0x4D42)
        return Fail(error, "not a bitmap file (no BM)");
    // The total size the header states decides how much is read, but never more than is there.
    const uint32_t total = Read32(data + 2);
    if (total < kFileHeaderBytes + kInfoHeaderBytes)
        return Fail(error, "file size in the header is too small");
    if (total > size)
        return Fail(error, "file is shorter than its header says");
    return FromPacked(data + kFileHeaderBytes, total - kFileHeaderBytes, error);
}

Dib Dib::FromFile(const std::string& path, std::string* error) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return Fail(error, "cannot open the file");
    in.seekg(0, std::ios::end);
    const std::streamoff length = in.tellg();
    if (length < 0 || static_cast<unsigned long long>(length) > kMaxFileBytes)
        return Fail(error, "file too large");
    in.seekg(0);
    std::vector<uint8_t> bytes(static_cast<size_t>(length));
    if (!bytes.empty() && !in.read(reinterpret_cast<char*>(bytes.data()), length))
        return Fail(error, "short read");
    return FromFileBytes(bytes.data(), bytes.size(), error);
}

Dib Dib::FromPacked(const uint8_t* data, size_t size, std::string* error) {
    if (!data || size < kInfoHeaderBytes)
        return Fail(error, "shorter than a bitmap header");
    if (Read32(data) != kInfoHeaderBytes)
        return Fail(error, "bitmap header is not 40 bytes");
    const int32_t width = static_cast<int32_t>(Read32(data + 4));
    const int32_t rawHeight = static_cast<int32_t>(Read32(data + 8));
    const uint16_t planes = Read16(data + 12);
    const uint16_t bits = Read16(data + 14);
    const uint32_t compression = Read32(data + 16);
    const uint32_t coloursUsed = Read32(data + 32);
    if (planes != 1)
        return Fail(error, "more than one colour plane");
    if (compression != 0)
        return Fail(error, "compressed bitmaps are not supported");
    if (bits != 1 && bits != 4 && bits != 8 && bits != 24)
        return Fail(error, "unsupported bits per pixel");
    if (rawHeight == std::numeric_limits<int32_t>::min())
        return Fail(error, "bad height");
    const int32_t height = rawHeight < 0 ? -rawHeight : rawHeight;
    if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide)
        return Fail(error, "picture size out of range");

    size_t colours = coloursUsed;
    if (colours == 0)
        colours = bits == 24 ? 0 : (size_t{1} << bits);
    if (bits != 24 && colours > (size_t{1} << bits))
        return Fail(error, "more colours than the depth can address");
    if (colours > 256)
        return Fail(error, "colour table too large");
    const size_t tableBytes = colours * 4;
    const size_t stride = ((static_cast<size_t>(width) * bits + 31) / 32) * 4;
    const size_t pixelBytes = stride * static_cast<size_t>(height);
    if (tableBytes > size - kInfoHeaderBytes || pixelBytes > size - kInfoHeaderBytes - tableBytes)
        return Fail(error, "bitmap data shorter than its header says");

    Dib dib;
    dib.width_ = width;
    dib.height_ = height;
    dib.bitsPerPixel_ = bits;
    const uint8_t* table = data + kInfoHeaderBytes;
    for (size_t i = 0; i < colours; ++i)
        dib.palette_.push_back((static_cast<uint32_t>(table[i * 4 + 2]) << 16) | (static_cast<uint32_t>(table[i * 4 + 1]) << 8) |
                               table[i * 4]);
    if (bits == 24 && colours == 0) {
        // The colour cube a 256-colour display showed true-colour pictures through.
        for (uint32_t i = 0; i < 256; ++i)
            dib.palette_.push_back(((32 * (i % 8)) << 16) | ((32 * ((i / 8) % 8)) << 8) | (64 * (i / 64)));
    }
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(surface);
        return Fail(error, "no memory for the picture");
    }
    cairo_surface_flush(surface);
    unsigned char* out = cairo_image_surface_get_data(surface);
    const int outStride = cairo_image_surface_get_stride(surface);
    const uint8_t* pixels = table + tableBytes;
    for (int32_t y = 0; y < height; ++y) {
        const int32_t sourceRow = rawHeight < 0 ? y : height - 1 - y;
        const uint8_t* row = pixels + static_cast<size_t>(sourceRow) * stride;
        uint32_t* to = reinterpret_cast<uint32_t*>(out + static_cast<size_t>(y) * outStride);
        for (int32_t x = 0; x < width; ++x) {
            uint32_t colour = 0;
            if (bits == 24) {
                const uint8_t* p = row + static_cast<size_t>(x) * 3;
                colour = (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[1]) << 8) | p[0];
            } else {
                const size_t bit = static_cast<size_t>(x) * bits;
                const uint8_t byte = row[bit / 8];
                const unsigned shift = static_cast<unsigned>(8 - bits - bit % 8);
                const size_t index = (byte >> shift) & ((1u << bits) - 1);
                // An index past a short colour table shows black instead of reading beyond it.
                colour = index < dib.palette_.size() ? dib.palette_[index] : 0;
            }
            to[x] = colour;
        }
    }
    cairo_surface_mark_dirty(surface);
    dib.surface_ = surface;
    return dib;
}

std::vector<uint8_t> EncodeBmp(cairo_surface_t* surface, int bitsPerPixel, const std::vector<uint32_t>& palette) {
    std::vector<uint8_t> out;
    if (!surface || (bitsPerPixel != 1 && bitsPerPixel != 4 && bitsPerPixel != 8 && bitsPerPixel != 24))
        return out;
    cairo_surface_flush(surface);
    const int width = cairo_image_surface_get_width(surface);
    const int height = cairo_image_surface_get_height(surface);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    const int inStride = cairo_image_surface_get_stride(surface);
    const size_t colours = bitsPerPixel == 24 ? 0 : std::min(palette.size(), size_t{1} << bitsPerPixel);
    const size_t stride = ((static_cast<size_t>(width) * bitsPerPixel + 31) / 32) * 4;
    const size_t total = kFileHeaderBytes + kInfoHeaderBytes + colours * 4 + stride * static_cast<size_t>(height);
    out.reserve(total);
    out.push_back('B');
    out.push_back('M');
    Put32(out, static_cast<uint32_t>(total));
    Put32(out, 0);
    Put32(out, static_cast<uint32_t>(kFileHeaderBytes + kInfoHeaderBytes + colours * 4));
    Put32(out, 40);
    Put32(out, static_cast<uint32_t>(width));
    Put32(out, static_cast<uint32_t>(height));
    Put16(out, 1);
    Put16(out, static_cast<uint32_t>(bitsPerPixel));
    Put32(out, 0);
    Put32(out, static_cast<uint32_t>(stride * static_cast<size_t>(height)));
    Put32(out, 3780);
    Put32(out, 3780);
    Put32(out, static_cast<uint32_t>(colours));
    Put32(out, 0);
    for (size_t i = 0; i < colours; ++i) {
        out.push_back(static_cast<uint8_t>(palette[i]));
        out.push_back(static_cast<uint8_t>(palette[i] >> 8));
        out.push_back(static_cast<uint8_t>(palette[i] >> 16));
        out.push_back(0);
    }
    std::unordered_map<uint32_t, uint32_t> nearest;
    auto indexOf = [&](uint32_t rgb) {
        auto found = nearest.find(rgb);
        if (found != nearest.end())
            return found->second;
        uint32_t best = 0;
        long bestDistance = -1;
        for (size_t i = 0; i < colours; ++i) {
            const long dr = static_cast<long>((rgb >> 16) & 0xFF) - static_cast<long>((palette[i] >> 16) & 0xFF);
            const long dg = static_cast<long>((rgb >> 8) & 0xFF) - static_cast<long>((palette[i] >> 8) & 0xFF);
            const long db = static_cast<long>(rgb & 0xFF) - static_cast<long>(palette[i] & 0xFF);
            const long distance = dr * dr + dg * dg + db * db;
            if (bestDistance < 0 || distance < bestDistance) {
                bestDistance = distance;
                best = static_cast<uint32_t>(i);
            }
        }
        nearest.emplace(rgb, best);
        return best;
    };
    for (int y = height - 1; y >= 0; --y) {
        const uint32_t* row = reinterpret_cast<const uint32_t*>(data + static_cast<size_t>(y) * inStride);
        std::vector<uint8_t> line(stride, 0);
        for (int x = 0; x < width; ++x) {
            const uint32_t rgb = row[x] & 0xFFFFFF;
            if (bitsPerPixel == 24) {
                line[static_cast<size_t>(x) * 3] = static_cast<uint8_t>(rgb);
                line[static_cast<size_t>(x) * 3 + 1] = static_cast<uint8_t>(rgb >> 8);
                line[static_cast<size_t>(x) * 3 + 2] = static_cast<uint8_t>(rgb >> 16);
            } else {
                const size_t bit = static_cast<size_t>(x) * bitsPerPixel;
                line[bit / 8] |= static_cast<uint8_t>(indexOf(rgb) << (8 - bitsPerPixel - bit % 8));
            }
        }
        out.insert(out.end(), line.begin(), line.end());
    }
    return out;
}

bool WriteBmpFile(const std::string& path, cairo_surface_t* surface, int bitsPerPixel, const std::vector<uint32_t>& palette) {
    const std::vector<uint8_t> bytes = EncodeBmp(surface, bitsPerPixel, palette);
    if (bytes.empty())
        return false;
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

} // namespace pelreg::gdi
