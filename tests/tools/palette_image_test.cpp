#include <png.h>

#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tools/datatools/imageConvert.h"
#include "tools/datatools/palette.h"
#include "tools/datatools/resCompiler.h"

namespace {

using namespace tavik::datatools;
namespace fs = std::filesystem;

Palette gamePalette() {
    std::vector<uint8_t> source;
    EXPECT_TRUE(readBinaryFile(fs::path(VORN_SOURCE_DIR) / "data" / "palette" / "tavik.txt", source));
    Diagnostics diag;
    auto palette = buildPalette("tavik.txt", std::string(source.begin(), source.end()), diag);
    EXPECT_TRUE(palette) << diag.text();
    return palette.value_or(Palette{});
}

TEST(PaletteBuilder, TheGamePaletteKeepsMagentaTransparentAndRemapsIntoTheProgramRange) {
    const Palette p = gamePalette();
    const auto bytes = p.toBytes();
    ASSERT_EQ(bytes.size(), 1280u);
    std::vector<uint8_t> built;
    ASSERT_TRUE(readBinaryFile(fs::path(VORN_BINARY_DIR) / "gamedata" / "TAVIK.PAL", built));
    EXPECT_EQ(built, bytes);

    EXPECT_EQ(bytes[33], 63);
    EXPECT_EQ(bytes[34], 0);
    EXPECT_EQ(bytes[35], 63);
    for (int i = 0; i < 256; ++i) {
        SCOPED_TRACE(i);
        for (const auto* table : {&p.remap1, &p.remap2}) {
            const int to = (*table)[static_cast<size_t>(i)];
            if (i == 11) {
                EXPECT_EQ(to, 11);
            } else {
                EXPECT_GE(to, 10);
                EXPECT_LE(to, 245);
                EXPECT_NE(to, 11);
                // The cycled run would make a shadow flicker.
                EXPECT_FALSE(isCycledColour(to));
            }
        }
        // A shadow is never brighter than what it darkens.
        const auto& from = p.colours[static_cast<size_t>(i)];
        const auto& dark = p.colours[p.remap1[static_cast<size_t>(i)]];
        if (i != 11) {
            EXPECT_LE(dark.r + dark.g + dark.b, from.r + from.g + from.b + 6);
        }
    }
    EXPECT_EQ(p.remap1[15], 13);  // white halves to the mid grey

    // The cycled run holds five different colours, and even its own colours are matched
    // elsewhere.
    for (int i = kCycledFirst; i <= kCycledLast; ++i) {
        const auto& c = p.colours[static_cast<size_t>(i)];
        for (int j = i + 1; j <= kCycledLast; ++j) {
            const auto& d = p.colours[static_cast<size_t>(j)];
            EXPECT_FALSE(c.r == d.r && c.g == d.g && c.b == d.b) << i << " " << j;
        }
        EXPECT_FALSE(isCycledColour(p.nearestProgramColour(c.r << 2, c.g << 2, c.b << 2))) << i;
    }
}

TEST(PaletteBuilder, RefusesIncompleteOrWrongSources) {
    struct Case {
        const char* what;
        std::string source;
        std::string message;
    };
    const std::string complete = "cube 10 6\n226 #000000\n227 #000000\nramp 228 245 #000000 #FFFFFF\nremap1 darken 50\nremap2 grey 70\n";
    const Case cases[] = {
        {"entry 11 not magenta", complete, "entry 11 is the transparent colour"},
        {"missing entries", "11 #FF00FF\nremap1 darken 50\nremap2 grey 70\n", "program entry 10 is not given"},
        {"twice", "11 #FF00FF\n11 #FF00FF\n", "entry 11 is given twice"},
        {"no remap", "11 #FF00FF\n", "remap1 is not given"},
        {"bad colour", "12 #12345\n", "test:1: error: expected \"<index> #RRGGBB\""},
        {"unknown", "fade 1 2\n", "unknown directive"},
        {"short cycle", "cycle #FFFFFF #000000\n", "test:1: error: expected \"cycle #RRGGBB\" with five colours"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Diagnostics diag;
        EXPECT_FALSE(buildPalette("test", c.source, diag));
        EXPECT_NE(diag.text().find(c.message), std::string::npos) << diag.text();
    }
}

TEST(PaletteFile, MissingRemapTablesDefaultAsTheEngineReadsThem) {
    std::vector<uint8_t> bytes(768, 1);
    auto p = Palette::fromBytes(bytes);
    ASSERT_TRUE(p);
    EXPECT_EQ(p->remap1[0], 10);
    EXPECT_EQ(p->remap2[255], 15);
    bytes.resize(1024, 3);
    p = Palette::fromBytes(bytes);
    ASSERT_TRUE(p);
    EXPECT_EQ(p->remap1[0], 3);
    EXPECT_EQ(p->remap2[0], 15);
    EXPECT_FALSE(Palette::fromBytes(std::vector<uint8_t>(900)));
    EXPECT_FALSE(Palette::fromBytes(std::vector<uint8_t>(767)));
}

std::vector<uint8_t> ppm(int w, int h, const std::vector<uint8_t>& rgb) {
    const std::string header = "P6\n# made by a test\n" + std::to_string(w) + " " + std::to_string(h) + "\n255\n";
    std::vector<uint8_t> out(header.begin(), header.end());
    out.insert(out.end(), rgb.begin(), rgb.end());
    return out;
}

TEST(ImageConverter, MapsTheKeyTo11AndColoursToTheNearestProgramEntry) {
    const Palette p = gamePalette();
    // 30 pixels wide so that rows need padding; the key colour, white and an olive drab.
    std::vector<uint8_t> rgb;
    for (int y = 0; y < 2; ++y) {
        for (int x = 0; x < 30; ++x) {
            if (x == 0) rgb.insert(rgb.end(), {255, 0, 255});
            else if (y == 0) rgb.insert(rgb.end(), {255, 255, 255});
            else rgb.insert(rgb.end(), {86, 97, 47});
        }
    }
    std::string error;
    const auto image = readImage(ppm(30, 2, rgb), error);
    ASSERT_TRUE(image) << error;
    const auto bmp = encodeBmp(mapToPalette(*image, p), p);
    ASSERT_EQ(bmp.size(), 1078u + 32u * 2u);
    EXPECT_EQ(bmp[0], 'B');
    EXPECT_EQ(bmp[28], 8);
    EXPECT_EQ(bmp[54 + 4 * 11], 252);  // blue of entry 11, 63 shifted left by 2
    EXPECT_EQ(bmp[1078 + 30], 0);      // padding of the bottom row
    const auto back = decodeBmp8(bmp);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->pixels[0], 11);
    EXPECT_EQ(back->pixels[1], 15);       // top row (stored last) is white
    EXPECT_EQ(back->pixels[30 + 1], 21);  // olive drab has its own entry
}

TEST(ImageConverter, ReadsPngWithTransparencyAsKey) {
    const uint8_t rgba[] = {255, 0, 0, 255, 0, 0, 0, 0};
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = 2;
    image.height = 1;
    image.format = PNG_FORMAT_RGBA;
    png_alloc_size_t size = 0;
    ASSERT_TRUE(png_image_write_to_memory(&image, nullptr, &size, 0, rgba, 0, nullptr));
    std::vector<uint8_t> png(size);
    ASSERT_TRUE(png_image_write_to_memory(&image, png.data(), &size, 0, rgba, 0, nullptr));
    png.resize(size);

    std::string error;
    const auto decoded = readImage(png, error);
    ASSERT_TRUE(decoded) << error;
    const auto indexed = mapToPalette(*decoded, gamePalette());
    EXPECT_NE(indexed.pixels[0], 11);
    EXPECT_EQ(indexed.pixels[1], 11);

    png.resize(40);  // cut short
    EXPECT_FALSE(readImage(png, error));
}

TEST(ImageConverter, RefusesDamagedPictures) {
    std::string error;
    EXPECT_FALSE(readImage({'G', 'I', 'F'}, error));
    EXPECT_FALSE(readImage(ppm(4, 4, std::vector<uint8_t>(10)), error));  // pixels cut short
    EXPECT_FALSE(readImage({'P', '6', ' ', '9', '9', '9', '9', '9', '9', ' ', '1', ' ', '2', '5', '5', '\n'}, error));
    EXPECT_FALSE(readImage({'P', '6', '\n'}, error));
    EXPECT_FALSE(decodeBmp8({'B', 'M'}));
}

} // namespace
