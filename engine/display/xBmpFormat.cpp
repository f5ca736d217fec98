#include "engine/display/xBmpFormat.h"

#include "engine/core/xByteOrder.h"
#include "engine/core/xErrors.h"

#include <cstring>

namespace {

using vorn::readLe16;
using vorn::readLe32;

void write32(uint8_t* p, uint32_t v) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
    p[2] = static_cast<uint8_t>(v >> 16);
    p[3] = static_cast<uint8_t>(v >> 24);
}
void write16(uint8_t* p, uint16_t v) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}

constexpr size_t kFileHeader = 14;
constexpr uint32_t kCompressionNone = 0;

} // namespace

int16_t xDecodeBmp(const uint8_t* data, size_t size, xcIndexedImage& out) {
    if (data == nullptr || size < kFileHeader + 4) return xk_ERROR_BMAPREAD;
    if (data[0] != 'B' || data[1] != 'M') return xk_ERROR_BMAPREAD;
    const uint32_t pixelOffset = readLe32(data + 10);
    const uint32_t infoSize = readLe32(data + 14);
    // 12-byte OS/2 headers and anything shorter than the Windows header are other forms.
    if (infoSize < 40 || infoSize > size - kFileHeader) return xk_ERROR_BMAPREAD;
    const uint8_t* info = data + kFileHeader;
    const int32_t width = static_cast<int32_t>(readLe32(info + 4));
    const int32_t rawHeight = static_cast<int32_t>(readLe32(info + 8));
    const uint16_t planes = readLe16(info + 12);
    const uint16_t bits = readLe16(info + 14);
    const uint32_t compression = readLe32(info + 16);
    uint32_t coloursUsed = readLe32(info + 32);
    if (planes != 1 || bits != 8 || compression != kCompressionNone) return xk_ERROR_BMAPREAD;
    if (width <= 0 || width > xk_IMAGE_MAX_SIDE) return xk_ERROR_BMAPREAD;
    if (rawHeight == 0 || rawHeight < -xk_IMAGE_MAX_SIDE || rawHeight > xk_IMAGE_MAX_SIDE) return xk_ERROR_BMAPREAD;
    const bool topDown = rawHeight < 0;
    const int32_t height = topDown ? -rawHeight : rawHeight;
    if (coloursUsed == 0) coloursUsed = 256;
    if (coloursUsed > 256) return xk_ERROR_BMAPREAD;

    const size_t rowBytes = (static_cast<size_t>(width) + 3u) & ~size_t{3};
    const size_t pixelBytes = rowBytes * static_cast<size_t>(height);
    if (pixelOffset < kFileHeader + infoSize || pixelOffset > size || size - pixelOffset < pixelBytes)
        return xk_ERROR_BMAPREAD;

    xcIndexedImage image;
    image.width = width;
    image.height = height;
    image.pixels.resize(static_cast<size_t>(width) * static_cast<size_t>(height));
    for (int32_t y = 0; y < height; ++y) {
        const int32_t fileRow = topDown ? y : height - 1 - y;
        std::memcpy(image.pixels.data() + static_cast<size_t>(y) * static_cast<size_t>(width),
                    data + pixelOffset + static_cast<size_t>(fileRow) * rowBytes, static_cast<size_t>(width));
    }
    // The colour table sits between the info header and the pixels; some writers leave it
    // shorter than colours-used says, so only what is really there is taken.
    const size_t tableStart = kFileHeader + infoSize;
    const size_t tableEntries = (pixelOffset - tableStart) / 4;
    const size_t entries = tableEntries < coloursUsed ? tableEntries : coloursUsed;
    image.fileColours.assign(768, 0);
    for (size_t i = 0; i < entries; ++i) {
        const uint8_t* e = data + tableStart + i * 4;
        image.fileColours[i * 3] = e[2];
        image.fileColours[i * 3 + 1] = e[1];
        image.fileColours[i * 3 + 2] = e[0];
    }
    out = std::move(image);
    return xk_OK;
}

std::vector<uint8_t> xEncodeBmp(int32_t width, int32_t height, const uint8_t* pixels, int32_t pitch,
                                const uint8_t* palette6) {
    if (width <= 0 || height <= 0 || pixels == nullptr || pitch < width) return {};
    const size_t rowBytes = (static_cast<size_t>(width) + 3u) & ~size_t{3};
    const size_t size = 1078 + rowBytes * static_cast<size_t>(height);
    std::vector<uint8_t> bytes(size, 0);
    uint8_t* p = bytes.data();
    p[0] = 'B';
    p[1] = 'M';
    write32(p + 2, static_cast<uint32_t>(size));
    write32(p + 10, 1078);
    write32(p + 14, 40);
    write32(p + 18, static_cast<uint32_t>(width));
    write32(p + 22, static_cast<uint32_t>(height));
    write16(p + 26, 1);
    write16(p + 28, 8);
    for (size_t i = 0; i < 256; ++i) {
        uint8_t* e = p + 54 + i * 4;
        if (palette6 != nullptr) {
            e[0] = static_cast<uint8_t>(palette6[i * 3 + 2] << 2);
            e[1] = static_cast<uint8_t>(palette6[i * 3 + 1] << 2);
            e[2] = static_cast<uint8_t>(palette6[i * 3] << 2);
        }
    }
    for (int32_t y = 0; y < height; ++y) {
        const uint8_t* src = pixels + static_cast<size_t>(y) * static_cast<size_t>(pitch);
        std::memcpy(p + 1078 + static_cast<size_t>(height - 1 - y) * rowBytes, src, static_cast<size_t>(width));
    }
    return bytes;
}

int16_t xDecodePcx(const uint8_t* data, size_t size, xcIndexedImage& out) {
    constexpr size_t kHeader = 128;
    if (data == nullptr || size < kHeader) return xk_ERROR_BMAPREAD;
    if (data[0] != 10 || data[3] != 8 || data[65] != 1) return xk_ERROR_BMAPREAD;
    const int32_t xmin = readLe16(data + 4);
    const int32_t ymin = readLe16(data + 6);
    const int32_t xmax = readLe16(data + 8);
    const int32_t ymax = readLe16(data + 10);
    const int32_t bytesPerLine = readLe16(data + 66);
    if (xmax < xmin || ymax < ymin) return xk_ERROR_BMAPREAD;
    const int32_t width = xmax - xmin + 1;
    const int32_t height = ymax - ymin + 1;
    if (width > xk_IMAGE_MAX_SIDE || height > xk_IMAGE_MAX_SIDE) return xk_ERROR_BMAPREAD;
    // A line shorter than the picture cannot hold it.
    if (bytesPerLine < width) return xk_ERROR_BMAPREAD;

    xcIndexedImage image;
    image.width = width;
    image.height = height;
    image.pixels.assign(static_cast<size_t>(width) * static_cast<size_t>(height), 0);
    std::vector<uint8_t> line(static_cast<size_t>(bytesPerLine));
    size_t pos = kHeader;
    for (int32_t y = 0; y < height; ++y) {
        // Each scan line is decoded on its own: a run that would spill into the next line is
        // cut at the line's end, so damaged data can shift nothing beyond its own row.
        int32_t filled = 0;
        while (filled < bytesPerLine) {
            if (pos >= size) return xk_ERROR_BMAPREAD;
            uint8_t b = data[pos++];
            int32_t count = 1;
            if (b >= 192) {
                count = b & 63;
                if (pos >= size) return xk_ERROR_BMAPREAD;
                b = data[pos++];
            }
            if (count > bytesPerLine - filled) count = bytesPerLine - filled;
            std::memset(line.data() + filled, b, static_cast<size_t>(count));
            filled += count;
        }
        std::memcpy(image.pixels.data() + static_cast<size_t>(y) * static_cast<size_t>(width), line.data(),
                    static_cast<size_t>(width));
    }
    // The 256-colour palette, when present, follows a marker byte 12 at the end of the file.
    image.fileColours.assign(768, 0);
    if (size >= kHeader + 769 && data[size - 769] == 12) std::memcpy(image.fileColours.data(), data + size - 768, 768);
    out = std::move(image);
    return xk_OK;
}
