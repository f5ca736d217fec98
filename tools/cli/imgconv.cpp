// tavik-imgconv: converts a PNG or binary PPM picture into an 8-bit BMP on the game palette.
//   tavik-imgconv --palette TAVIK.PAL [--key RRGGBB] IN.png OUT.BMP
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "tools/datatools/imageConvert.h"
#include "tools/datatools/resCompiler.h"

using namespace tavik::datatools;

static int usage() {
    std::fprintf(stderr, "usage: tavik-imgconv --palette TAVIK.PAL [--key RRGGBB] IN.png|IN.ppm OUT.BMP\n");
    return 2;
}

int main(int argc, char** argv) {
    std::string paletteFile, input, output;
    KeyColour key;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--palette") == 0 && i + 1 < argc) {
            paletteFile = argv[++i];
        } else if (std::strcmp(argv[i], "--key") == 0 && i + 1 < argc) {
            const std::string hex = argv[++i];
            char* end = nullptr;
            const unsigned long v = std::strtoul(hex.c_str(), &end, 16);
            if (hex.size() != 6 || *end != '\0') return usage();
            key = {static_cast<int>(v >> 16), static_cast<int>(v >> 8 & 0xFF), static_cast<int>(v & 0xFF)};
        } else if (argv[i][0] == '-') {
            return usage();
        } else if (input.empty()) {
            input = argv[i];
        } else if (output.empty()) {
            output = argv[i];
        } else {
            return usage();
        }
    }
    if (paletteFile.empty() || input.empty() || output.empty()) return usage();
    std::vector<uint8_t> paletteBytes, imageBytes;
    if (!readBinaryFile(paletteFile, paletteBytes)) {
        std::fprintf(stderr, "%s: cannot read the file\n", paletteFile.c_str());
        return 1;
    }
    const auto palette = Palette::fromBytes(paletteBytes);
    if (!palette) {
        std::fprintf(stderr, "%s: not a palette file\n", paletteFile.c_str());
        return 1;
    }
    if (!readBinaryFile(input, imageBytes)) {
        std::fprintf(stderr, "%s: cannot read the file\n", input.c_str());
        return 1;
    }
    std::string error;
    const auto image = readImage(imageBytes, error);
    if (!image) {
        std::fprintf(stderr, "%s: %s\n", input.c_str(), error.c_str());
        return 1;
    }
    if (!writeBinaryFile(output, encodeBmp(mapToPalette(*image, *palette, key), *palette))) {
        std::fprintf(stderr, "%s: cannot write\n", output.c_str());
        return 1;
    }
    return 0;
}
