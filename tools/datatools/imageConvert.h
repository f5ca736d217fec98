#pragma once
// Turns drawn art (PNG or binary PPM) into the engine's 8-bit BMP on the game palette: the key
// colour (and any pixel less than half opaque) becomes 11, the transparent index; every other
// pixel becomes the nearest program colour. The BMP is laid out exactly as the engine writes its
// own (1078-byte header with the palette, rows bottom-up, padded to 4 bytes).
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "tools/datatools/palette.h"

namespace tavik::datatools {

struct RgbaImage {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> pixels; // RGBA, row by row from the top
};

struct IndexedImage {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> pixels; // palette indices, row by row from the top
};

// PNG (by signature) or binary PPM ("P6", maxval 255). nullopt with a message on failure.
std::optional<RgbaImage> readImage(const std::vector<uint8_t>& bytes, std::string& error);

struct KeyColour {
    int r = 255, g = 0, b = 255;
};
IndexedImage mapToPalette(const RgbaImage& image, const Palette& palette, KeyColour key = {});

std::vector<uint8_t> encodeBmp(const IndexedImage& image, const Palette& palette);
// Reads an 8-bit BMP (as encodeBmp writes it) back into indices; nullopt when it is not one.
std::optional<IndexedImage> decodeBmp8(const std::vector<uint8_t>& bytes);

} // namespace tavik::datatools
