// The picture files: the BMP writer's exact bytes, BMPs of other writers (top-down, longer
// headers, ImageMagick), PCX decoding, the .PAL size rules and screenshots.
#include "tests/display/display_fixture.h"

#include "engine/core/xByteOrder.h"
#include "engine/core/xErrors.h"
#include "engine/display/xBmpFormat.h"
#include "engine/display/xPalFormat.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace vorn::test {
namespace {

uint32_t le32(const std::vector<uint8_t>& b, size_t at) { return readLe32(b.data() + at); }
void put32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}
void put16(std::vector<uint8_t>& b, size_t at, uint16_t v) {
    b[at] = static_cast<uint8_t>(v);
    b[at + 1] = static_cast<uint8_t>(v >> 8);
}

uint8_t pattern(int32_t x, int32_t y) { return static_cast<uint8_t>(20 + (x * 7 + y * 13) % 200); }

// A BMP as other programs lay it out: `infoSize`-byte info header, `colours` table entries,
// rows bottom-up (or top-down with a negative height).
std::vector<uint8_t> foreignBmp(int32_t w, int32_t h, uint32_t infoSize, uint32_t colours, bool topDown) {
    const size_t row = (static_cast<size_t>(w) + 3) & ~size_t{3};
    const size_t offset = 14 + infoSize + colours * 4;
    std::vector<uint8_t> b(offset + row * static_cast<size_t>(h), 0);
    b[0] = 'B';
    b[1] = 'M';
    put32(b, 2, static_cast<uint32_t>(b.size()));
    put32(b, 10, static_cast<uint32_t>(offset));
    put32(b, 14, infoSize);
    put32(b, 18, static_cast<uint32_t>(w));
    put32(b, 22, static_cast<uint32_t>(topDown ? -h : h));
    put16(b, 26, 1);
    put16(b, 28, 8);
    put32(b, 46, colours == 256 ? 0 : colours);
    for (int32_t y = 0; y < h; ++y) {
        const int32_t fileRow = topDown ? y : h - 1 - y;
        for (int32_t x = 0; x < w; ++x) b[offset + static_cast<size_t>(fileRow) * row + static_cast<size_t>(x)] = pattern(x, y);
    }
    return b;
}

void expectPattern(const xcIndexedImage& image, int32_t w, int32_t h) {
    ASSERT_EQ(image.width, w);
    ASSERT_EQ(image.height, h);
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) ASSERT_EQ(image.pixels[static_cast<size_t>(y * w + x)], pattern(x, y)) << x << "," << y;
}

TEST_F(DisplayTest, BmpWriterPadsRowsAndWritesTheEnginePalette) {
    uint8_t colours[6] = {63, 32, 1, 10, 20, 30};
    palette.xSetEntries(20, 2, colours);
    xcBmap& b = makeBitmap(1, 30, 2, pattern);
    ASSERT_TRUE(b.xSaveBmp("OUT.BMP", nullptr));
    const std::vector<uint8_t> f = readUser("OUT.BMP");
    ASSERT_EQ(f.size(), 1078u + 32u * 2u);
    EXPECT_EQ(f[0], 'B');
    EXPECT_EQ(f[1], 'M');
    EXPECT_EQ(le32(f, 2), 1078u + 64u);
    EXPECT_EQ(le32(f, 6), 0u);
    EXPECT_EQ(le32(f, 10), 1078u);
    EXPECT_EQ(le32(f, 14), 40u);
    EXPECT_EQ(le32(f, 18), 30u);
    EXPECT_EQ(le32(f, 22), 2u);
    EXPECT_EQ(f[26] | f[27] << 8, 1);
    EXPECT_EQ(f[28] | f[29] << 8, 8);
    for (size_t i = 30; i < 54; ++i) EXPECT_EQ(f[i], 0) << i;
    // Entry 20: blue, green, red, 0 from 6-bit values shifted left by 2.
    EXPECT_EQ(f[54 + 20 * 4], 4);
    EXPECT_EQ(f[54 + 20 * 4 + 1], 128);
    EXPECT_EQ(f[54 + 20 * 4 + 2], 252);
    EXPECT_EQ(f[54 + 20 * 4 + 3], 0);
    // Last row first, each padded with two zero bytes.
    for (int32_t x = 0; x < 30; ++x) {
        EXPECT_EQ(f[1078 + static_cast<size_t>(x)], pattern(x, 1));
        EXPECT_EQ(f[1078 + 32 + static_cast<size_t>(x)], pattern(x, 0));
    }
    EXPECT_EQ(f[1078 + 30], 0);
    EXPECT_EQ(f[1078 + 31], 0);
    EXPECT_EQ(f[1078 + 62], 0);
}

TEST_F(DisplayTest, BmpWriterSavesAnInclusiveRectangleAndReadsBack) {
    xcBmap& b = makeBitmap(1, 40, 30, pattern);
    const xcRect inclusive{3, 4, 12, 9};  // 10 x 6
    ASSERT_TRUE(b.xSaveBmp("PART.BMP", &inclusive));
    const xcRect tooBig{0, 0, 40, 29};
    EXPECT_FALSE(b.xSaveBmp("BAD.BMP", &tooBig));
    xcBmap& loaded = list.xAdd(2, "PART", 0, 0, 0, 0, 0);
    ASSERT_EQ(loaded.xLoad(0), 0);
    ASSERT_EQ(loaded.xGetWidth(), 10);
    ASSERT_EQ(loaded.xGetHeight(), 6);
    const uint8_t* p = loaded.xLock(nullptr, nullptr);
    for (int32_t y = 0; y < 6; ++y)
        for (int32_t x = 0; x < 10; ++x) EXPECT_EQ(p[y * 10 + x], pattern(x + 3, y + 4));
    loaded.xUnlock();
    // A named bitmap forgets its size when unloaded; the next load takes the file's.
    loaded.xUnload();
    EXPECT_EQ(loaded.xGetWidth(), 0);
}

TEST_F(DisplayTest, ScreenOf640GivesRowsOf640Bytes) {
    xcBmap shot;
    shot.xCreateBlank(640, 480);
    ASSERT_EQ(shot.xLoad(0), 0);
    ASSERT_TRUE(shot.xSaveBmp("WIDE.BMP", nullptr));
    EXPECT_EQ(readUser("WIDE.BMP").size(), 1078u + 640u * 480u);
}

TEST(BmpReader, ReadsTheFormsOtherWritersUse) {
    struct Case {
        const char* name;
        uint32_t infoSize;
        uint32_t colours;
        bool topDown;
    } cases[] = {{"windows", 40, 256, false},  {"topDown", 40, 256, true},   {"fewColours", 40, 16, false},
                 {"gimpV5", 124, 256, false},  {"v4TopDown", 108, 256, true}};
    for (const Case& c : cases) {
        const std::vector<uint8_t> file = foreignBmp(13, 5, c.infoSize, c.colours, c.topDown);
        xcIndexedImage image;
        ASSERT_EQ(xDecodeBmp(file.data(), file.size(), image), 0) << c.name;
        expectPattern(image, 13, 5);
    }
}

TEST(BmpReader, RefusesOtherFormsAndDamage) {
    const std::vector<uint8_t> good = foreignBmp(13, 5, 40, 256, false);
    struct Case {
        const char* name;
        size_t at;
        uint32_t value;
        int bytes;
    } cases[] = {
        {"notBM", 0, 'X', 1},           {"coreHeader", 14, 12, 4},     {"fourBits", 28, 4, 2},
        {"rle8", 30, 1, 4},             {"twoPlanes", 26, 2, 2},       {"zeroWidth", 18, 0, 4},
        {"hugeWidth", 18, 100000, 4},   {"zeroHeight", 22, 0, 4},      {"hugeHeight", 22, 0x7FFFFFFF, 4},
        {"minHeight", 22, 0x80000000u, 4}, {"pixelsPastEnd", 10, 2000, 4}, {"pixelsInHeader", 10, 20, 4},
        {"infoPastEnd", 14, 0xFFFFFF00u, 4}, {"tooManyColours", 46, 300, 4},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> bad = good;
        for (int i = 0; i < c.bytes; ++i) bad[c.at + static_cast<size_t>(i)] = static_cast<uint8_t>(c.value >> (8 * i));
        xcIndexedImage image;
        image.width = 77;
        EXPECT_EQ(xDecodeBmp(bad.data(), bad.size(), image), xk_ERROR_BMAPREAD) << c.name;
        EXPECT_EQ(image.width, 77) << c.name << ": a refused file changes nothing";
    }
    for (size_t cut : {size_t{0}, size_t{13}, size_t{53}, good.size() - 1}) {
        xcIndexedImage image;
        EXPECT_EQ(xDecodeBmp(good.data(), cut, image), xk_ERROR_BMAPREAD) << "cut at " << cut;
    }
}

TEST_F(DisplayTest, NonBmpFileFailsToLoadWith21) {
    writeData("JUNK.BMP", {'X', 'Y', 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15});
    xcBmap& b = list.xAdd(1, "junk", 0, 0, 0, 0, 0);
    EXPECT_EQ(b.xLoad(0), xk_ERROR_BMAPREAD);
    EXPECT_FALSE(b.xIsLoaded());
}

// ImageMagick is the usual tool for pictures made elsewhere. It writes version-5 headers, and
// for palette pictures RLE8 unless told otherwise: the uncompressed form must load with its
// indices intact, the compressed one is refused cleanly.
TEST_F(DisplayTest, BmpWrittenByImageMagickLoads) {
    if (std::system("command -v convert >/dev/null 2>&1") != 0) GTEST_SKIP() << "ImageMagick convert is not installed";
    const std::vector<uint8_t> source = foreignBmp(30, 7, 40, 256, false);
    writeData("SRC.BMP", source);
    const std::string dir = roots.roots.dataDir.string();
    const std::string plain = "convert '" + dir + "/SRC.BMP' -compress none '" + dir + "/MAGICK.BMP'";
    const std::string rle = "convert '" + dir + "/SRC.BMP' -compress RLE '" + dir + "/MAGICKRLE.BMP'";
    ASSERT_EQ(std::system(plain.c_str()), 0);
    ASSERT_EQ(std::system(rle.c_str()), 0);
    xcBmap& b = list.xAdd(1, "magick", 0, 0, 0, 0, 0);
    ASSERT_EQ(b.xLoad(0), 0);
    ASSERT_EQ(b.xGetWidth(), 30);
    ASSERT_EQ(b.xGetHeight(), 7);
    const uint8_t* p = b.xLock(nullptr, nullptr);
    for (int32_t y = 0; y < 7; ++y)
        for (int32_t x = 0; x < 30; ++x) ASSERT_EQ(p[y * 30 + x], pattern(x, y)) << x << "," << y;
    b.xUnlock();
    xcBmap& compressed = list.xAdd(2, "MAGICKRLE", 0, 0, 0, 0, 0);
    EXPECT_EQ(compressed.xLoad(0), xk_ERROR_BMAPREAD);
}

// ---- PCX ----

std::vector<uint8_t> pcxHeader(int32_t w, int32_t h, int32_t bytesPerLine, int planes = 1) {
    std::vector<uint8_t> b(128, 0);
    b[0] = 10;
    b[1] = 5;
    b[2] = 1;
    b[3] = 8;
    put16(b, 4, 100);
    put16(b, 6, 200);
    put16(b, 8, static_cast<uint16_t>(100 + w - 1));
    put16(b, 10, static_cast<uint16_t>(200 + h - 1));
    b[65] = static_cast<uint8_t>(planes);
    put16(b, 66, static_cast<uint16_t>(bytesPerLine));
    return b;
}

TEST(PcxReader, DecodesRunsPerScanLineAndSkipsPadding) {
    // 3 x 2 picture, 4 bytes per line (one padding byte): line 0 is a run of three 200s
    // (a byte >= 192 as a pixel needs a run of 1) plus padding; line 1 has literals and a
    // run of 9 that must stop at the end of its line.
    std::vector<uint8_t> f = pcxHeader(3, 2, 4);
    for (uint8_t v : {0xC3, 200, 0xC1, 77, /* line 1 */ 5, 0xC9, 6}) f.push_back(v);
    xcIndexedImage image;
    ASSERT_EQ(xDecodePcx(f.data(), f.size(), image), 0);
    ASSERT_EQ(image.width, 3);
    ASSERT_EQ(image.height, 2);
    EXPECT_EQ(image.pixels, (std::vector<uint8_t>{200, 200, 200, 5, 6, 6}));
}

TEST(PcxReader, RefusesWhatItCannotDecode) {
    struct Case {
        const char* name;
        std::vector<uint8_t> file;
    };
    std::vector<Case> cases;
    std::vector<uint8_t> ok = pcxHeader(2, 1, 2);
    ok.push_back(1);
    ok.push_back(2);
    cases.push_back({"twoPlanes", [&] { auto f = pcxHeader(2, 1, 2, 2); f.insert(f.end(), 4, 1); return f; }()});
    cases.push_back({"notPcx", [&] { auto f = ok; f[0] = 11; return f; }()});
    cases.push_back({"fourBits", [&] { auto f = ok; f[3] = 4; return f; }()});
    cases.push_back({"shortHeader", std::vector<uint8_t>(ok.begin(), ok.begin() + 100)});
    cases.push_back({"endsEarly", std::vector<uint8_t>(ok.begin(), ok.end() - 1)});
    cases.push_back({"runWithoutValue", [&] { auto f = pcxHeader(2, 1, 2); f.push_back(0xC2); return f; }()});
    cases.push_back({"lineShorterThanPicture", [&] { auto f = pcxHeader(4, 1, 2); f.insert(f.end(), 4, 1); return f; }()});
    cases.push_back({"maxBeforeMin", [&] { auto f = ok; put16(f, 8, 50); return f; }()});
    cases.push_back({"impossiblySized", [&] { auto f = ok; put16(f, 4, 0); put16(f, 8, 65535); put16(f, 66, 65535); return f; }()});
    xcIndexedImage image;
    ASSERT_EQ(xDecodePcx(ok.data(), ok.size(), image), 0);
    for (const Case& c : cases) {
        xcIndexedImage untouched;
        EXPECT_EQ(xDecodePcx(c.file.data(), c.file.size(), untouched), xk_ERROR_BMAPREAD) << c.name;
        EXPECT_TRUE(untouched.pixels.empty()) << c.name;
    }
}

TEST_F(DisplayTest, PcxIsTheSecondChoiceAfterBmp) {
    std::vector<uint8_t> f = pcxHeader(2, 2, 2);
    for (uint8_t v : {1, 2, 3, 4}) f.push_back(v);
    writeData("ART/MAP.PCX", f);
    xcBmap& b = list.xAdd(1, "art\\map", 0, 0, 0, 0, 0);
    ASSERT_EQ(b.xLoad(0), 0);
    EXPECT_EQ(b.xGetWidth(), 2);
    const uint8_t* p = b.xLock(nullptr, nullptr);
    EXPECT_EQ(p[3], 4);
    b.xUnlock();
}

// ---- palette files ----

TEST_F(DisplayTest, PaletteFileSizes) {
    struct Case {
        size_t size;
        int16_t result;
        bool table1FromFile;
        bool table2FromFile;
    } cases[] = {{768, 0, false, false}, {1024, 0, true, false}, {1280, 0, true, true}, {1300, 0, true, true},
                 {900, xk_ERROR_PALFILE, false, false}, {700, xk_ERROR_PALFILE, false, false},
                 {1100, xk_ERROR_PALFILE, false, false}, {0, xk_ERROR_PALFILE, false, false}};
    for (const Case& c : cases) {
        std::vector<uint8_t> f(c.size);
        for (size_t i = 0; i < c.size; ++i) f[i] = static_cast<uint8_t>(i < 768 ? i % 64 : 100 + i % 50);
        const std::string name = "P" + std::to_string(c.size) + ".PAL";
        writeData(name, f);
        xcPalette pal;
        ASSERT_EQ(pal.xLoad(name.c_str(), 0), c.result) << c.size;
        if (c.result != 0) continue;
        EXPECT_EQ(pal.xRemapTable1()[7], c.table1FromFile ? f[768 + 7] : 10) << c.size;
        EXPECT_EQ(pal.xRemapTable2()[7], c.table2FromFile ? f[1024 + 7] : 15) << c.size;
    }
    EXPECT_EQ(palette.xLoad("MISSING.PAL", 0), xk_ERROR_PALFILE);
}

TEST_F(DisplayTest, LoadedPaletteShowsProgramEntriesAndMagentaAt11) {
    std::vector<uint8_t> f(768);
    for (size_t i = 0; i < 768; ++i) f[i] = static_cast<uint8_t>((i * 5) % 64);
    writeData("GAME.PAL", f);
    uint8_t before[768];
    palette.xGetColours(before);
    ASSERT_EQ(palette.xLoad("game.pal", 0), 0);
    const platform::PaletteColour c20 = presenter.paletteEntry(20);
    EXPECT_EQ(c20.red, static_cast<uint8_t>(f[60] << 2));
    EXPECT_EQ(c20.blue, static_cast<uint8_t>(f[62] << 2));
    const platform::PaletteColour c11 = presenter.paletteEntry(11);
    EXPECT_EQ(c11.red, 255);
    EXPECT_EQ(c11.green, 0);
    EXPECT_EQ(c11.blue, 255);
    uint8_t r = 0, g = 0, b = 0;
    palette.xGetEntry(250, &r, &g, &b);  // the system's entries stay
    EXPECT_EQ(r, before[750]);
    palette.xGetEntry(245, &r, &g, &b);
    EXPECT_EQ(r, f[735]);
}

// ---- screenshots ----

TEST_F(DisplayTest, ScreenshotTakesTheNextFreeNumberAndHoldsTheScreen) {
    TempRoots::write(roots.roots.userDir / "SCR_0000.BMP", "x");
    TempRoots::write(roots.roots.dataDir / "SCR_0001.BMP", "x");
    clearScreen(0);
    makeBitmap(1, 50, 40, pattern).xBlitScrAbs(0, 0, -1, -1, 600, 450);
    ASSERT_EQ(xSaveScreenshot(), 2);
    const std::vector<uint8_t> f = readUser("SCR_0002.BMP");
    ASSERT_EQ(f.size(), 1078u + 640u * 480u);
    xcIndexedImage image;
    ASSERT_EQ(xDecodeBmp(f.data(), f.size(), image), 0);
    for (int32_t y = 450; y < 480; ++y)
        for (int32_t x = 600; x < 640; ++x)
            ASSERT_EQ(image.pixels[static_cast<size_t>(y * 640 + x)], pattern(x - 600, y - 450));
    EXPECT_EQ(image.pixels[0], 0);
}

} // namespace
} // namespace vorn::test
