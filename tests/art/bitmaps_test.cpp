// The data set's bitmaps as the engine sees them: every record of the compiled resource file
// loads through the bitmap list from the drawn files, at the size the record gives, and the
// pictures the game cuts out by position are really there.
#include "tests/display/display_fixture.h"

#include "engine/core/xcResFile.h"
#include "engine/core/xcResFileFormat.h"
#include "game/screens/common/resourceIds.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>
#include <vector>

namespace {

namespace fs = std::filesystem;

class ArtTest : public vorn::test::DisplayTest {
protected:
    void SetUp() override {
        DisplayTest::SetUp();
        const fs::path gamedata = fs::path(VORN_BINARY_DIR) / "gamedata";
        if (!fs::exists(gamedata / "data" / "TAVIK.RES") || !fs::exists(gamedata / "ART"))
            GTEST_SKIP() << "the data set is not built: " << gamedata;
        roots.roots.dataDir = gamedata; // read only: nothing here writes
        roots.install();
        ASSERT_TRUE(resources.xSetName("DATA\\TAVIK.RES"));
        ASSERT_EQ(resources.xOpen(), 0);
        ASSERT_EQ(list.xInit(resources), 0);
    }

    std::vector<xcResBitmapEntry> records() {
        std::vector<xcResBitmapEntry> out;
        xcResSectionHeader header;
        if (resources.xFindSection(xk_RES_BITMAPS, 0, &header) == 0) return out;
        for (int32_t i = 1; i < header.count; ++i) {
            uint8_t raw[xk_RES_BITMAP_ENTRY_SIZE];
            if (resources.xReadEntry(xk_RES_BITMAPS, 0, i, raw, xk_RES_BITMAP_ENTRY_SIZE) == 0) break;
            xcResBitmapEntry entry;
            entry.xDecode(raw);
            out.push_back(entry);
        }
        return out;
    }

    // Pixels of a loaded bitmap's rectangle.
    std::vector<uint8_t> area(int32_t id, int32_t x, int32_t y, int32_t w, int32_t h) {
        std::vector<uint8_t> out;
        xcBmap* b = list.xFind(id);
        if (b == nullptr || b->xLoad(0) != 0) return out;
        int32_t pitch = 0;
        const uint8_t* p = b->xLock(nullptr, &pitch);
        if (p == nullptr) return out;
        for (int32_t j = y; j < y + h; ++j)
            for (int32_t i = x; i < x + w; ++i) out.push_back(p[j * pitch + i]);
        b->xUnlock();
        return out;
    }

    static size_t drawn(const std::vector<uint8_t>& pixels) {
        size_t n = 0;
        for (uint8_t p : pixels) n += p != 11 ? 1 : 0;
        return n;
    }

    xcResFile resources;
};

TEST_F(ArtTest, EveryRecordLoadsAtItsSizeOnProgramColours) {
    const auto entries = records();
    ASSERT_GE(entries.size(), 40u);
    std::set<int32_t> ids;
    for (const auto& e : entries) {
        SCOPED_TRACE("bitmap " + std::to_string(e.id) + " " + e.fileName);
        ids.insert(e.id);
        xcBmap* b = list.xFind(e.id);
        ASSERT_NE(b, nullptr);
        ASSERT_EQ(b->xLoad(0), 0);
        EXPECT_EQ(b->xGetWidth(), e.width);
        EXPECT_EQ(b->xGetHeight(), e.height);
        if (b->xIsBlank()) continue;
        // Drawn art uses only the program's entries (10-245): the display's own colours at
        // 0-9 and 246-255 are not ours to rely on.
        int32_t pitch = 0;
        const uint8_t* p = b->xLock(nullptr, &pitch);
        ASSERT_NE(p, nullptr);
        int outside = 0;
        for (int32_t y = 0; y < e.height; ++y)
            for (int32_t x = 0; x < e.width; ++x) outside += (p[y * pitch + x] < 10 || p[y * pitch + x] > 245) ? 1 : 0;
        b->xUnlock();
        EXPECT_EQ(outside, 0);
    }
    // What start-up and the loading screen load.
    for (int32_t id : {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 17, 29, 30, 31, 32, 48, 49, 50, 51, 61})
        EXPECT_TRUE(ids.count(id)) << id;
    for (int32_t id = 18; id <= 28; ++id) EXPECT_TRUE(ids.count(id)) << id;
}

TEST_F(ArtTest, EveryPointerCellHoldsAPointerAtItsHotSpot) {
    struct Cell {
        int type, hotX, hotY, x, y;
    };
    // The seventeen pointer types the game creates from the pointer sheet.
    const Cell cells[] = {{1, 7, 7, 306, 18},  {2, 8, 8, 340, 52},  {3, 8, 6, 357, 18},  {4, 8, 8, 357, 35},
                          {5, 0, 0, 289, 1},   {6, 0, 0, 289, 18},  {7, 7, 7, 340, 1},   {8, 7, 8, 374, 35},
                          {9, 8, 7, 340, 35},  {10, 8, 7, 357, 1},  {11, 8, 6, 357, 69}, {12, 7, 6, 374, 69},
                          {13, 7, 7, 374, 52}, {14, 0, 0, 391, 18}, {15, 6, 6, 357, 52}, {16, 7, 7, 374, 18},
                          {17, 7, 7, 340, 1}};
    std::set<std::vector<uint8_t>> looks;
    for (const Cell& c : cells) {
        SCOPED_TRACE("pointer type " + std::to_string(c.type));
        const auto pixels = area(tavik::ids::bitmapPointerSheet, c.x, c.y, 16, 16);
        ASSERT_EQ(pixels.size(), 256u);
        EXPECT_GE(drawn(pixels), 20u);
        EXPECT_LE(drawn(pixels), 220u); // a pointer, not a filled square
        // Something is drawn at or right beside the hot spot.
        size_t nearHot = 0;
        for (int j = c.hotY - 1; j <= c.hotY + 1; ++j)
            for (int i = c.hotX - 1; i <= c.hotX + 1; ++i)
                if (i >= 0 && j >= 0 && i < 16 && j < 16) nearHot += pixels[static_cast<size_t>(j * 16 + i)] != 11;
        EXPECT_GT(nearHot, 0u);
        looks.insert(pixels);
    }
    EXPECT_EQ(looks.size(), 16u); // all different, but type 17 is type 7
}

TEST_F(ArtTest, LoadingPicturesBuildUpOnFullCells) {
    static constexpr int sheetOf[15] = {0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 2, 2, 2};
    static constexpr int xs[15] = {0, 257, 2, 257, 2, 257, 2, 257, 2, 257, 2, 257, 2, 257, 2};
    static constexpr int ys[15] = {0, 7, 209, 209, 404, 404, 7, 7, 209, 209, 404, 404, 7, 7, 209};
    std::vector<uint8_t> previous;
    for (int k = 0; k < 15; ++k) {
        SCOPED_TRACE("progress picture " + std::to_string(k));
        const auto pixels = area(tavik::ids::bitmapLoadingSheetFirst + sheetOf[k], xs[k], ys[k], 240, 193);
        ASSERT_EQ(pixels.size(), 240u * 193u);
        EXPECT_EQ(drawn(pixels), pixels.size()); // opaque over the whole cut
        EXPECT_NE(pixels, previous);             // each step shows something new
        previous = pixels;
    }
    EXPECT_EQ(drawn(area(tavik::ids::bitmapLoadingSheetFirst, 0, 0, 254, 207)), 254u * 207u);
}

TEST_F(ArtTest, StartScreenPartsSitWhereTheScreenCutsThem) {
    using tavik::ids::bitmapStartParts;
    struct Rect {
        int x, y, w, h;
    };
    // Controller pictures, list row background, panel frames, buttons and lamps: all opaque.
    const Rect opaque[] = {{1, 281, 32, 34},    {34, 281, 32, 34},   {67, 281, 32, 34},  {100, 281, 32, 34},
                           {133, 281, 32, 34},  {167, 246, 32, 34},  {200, 246, 32, 34}, {233, 246, 32, 34},
                           {167, 281, 32, 34},  {200, 281, 32, 34},  {153, 189, 149, 13}, {336, 271, 47, 49},
                           {287, 271, 47, 49},  {433, 189, 47, 131}, {384, 189, 47, 131}, {0, 0, 110, 92},
                           {450, 94, 110, 92},  {0, 94, 110, 92},    {609, 0, 20, 80},   {609, 97, 20, 80}};
    for (const Rect& r : opaque) {
        SCOPED_TRACE(std::to_string(r.x) + "," + std::to_string(r.y));
        const auto pixels = area(bitmapStartParts, r.x, r.y, r.w, r.h);
        ASSERT_EQ(pixels.size(), static_cast<size_t>(r.w * r.h));
        EXPECT_EQ(drawn(pixels), pixels.size());
    }
    // The highlight strip is drawn keyed over a row: mostly see-through.
    const auto strip = area(bitmapStartParts, 153, 217, 149, 13);
    EXPECT_GT(drawn(strip), 100u);
    EXPECT_LT(drawn(strip), strip.size() / 2);
    // Lit and unlit lamps differ.
    EXPECT_NE(area(bitmapStartParts, 609, 0, 20, 20), area(bitmapStartParts, 609, 97, 20, 20));
}

} // namespace

namespace {

// Row j of the 38 x 32 hex box starts at inset(j) and is 38 - 2 inset(j) wide.
int hexInset(int j) {
    static constexpr int s[16] = {8, 7, 7, 6, 6, 5, 5, 4, 4, 3, 3, 2, 2, 1, 1, 0};
    return j < 16 ? s[j] : s[31 - j];
}

TEST_F(ArtTest, TerrainTilesFillTheirHexAndRoadsStayInTheirCells) {
    // The map view copies a tile through the hex mask: a hole in a tile would show the view
    // bitmap's old content. Tiles 0-7 of the plain set and of the first detailed sheet.
    for (int32_t sheet : {9, 18}) {
        for (int t = 0; t < 8; ++t) {
            SCOPED_TRACE("sheet " + std::to_string(sheet) + " tile " + std::to_string(t));
            const int x = (t % 21) * 30, y = (t / 21) * 32 + ((t % 21) % 2 == 1 ? 16 : 0);
            const auto box = area(sheet, x, y, 38, 32);
            ASSERT_EQ(box.size(), 38u * 32u);
            int holes = 0;
            for (int j = 0; j < 32; ++j)
                for (int i = hexInset(j); i < 38 - hexInset(j); ++i) holes += box[static_cast<size_t>(j * 38 + i)] == 11;
            EXPECT_EQ(holes, 0);
        }
    }
    // Road pictures are copied keyed as 30 x 32 boxes 31 and 33 apart: the gutters stay clear.
    xcBmap* roads = list.xFind(12);
    ASSERT_NE(roads, nullptr);
    const auto all = area(12, 0, 0, roads->xGetWidth(), roads->xGetHeight());
    int bleeding = 0;
    for (int y = 0; y < roads->xGetHeight(); ++y)
        for (int x = 0; x < roads->xGetWidth(); ++x) {
            const bool gutter = (x % 31) == 30 || (x >= 248 && ((x - 248) % 31) == 30) || (y % 33) == 32;
            if (gutter && all[static_cast<size_t>(y * roads->xGetWidth() + x)] != 11) ++bleeding;
        }
    EXPECT_EQ(bleeding, 0);
    EXPECT_GT(drawn(area(12, (3 % 8) * 31, (3 / 8) * 33, 30, 32)), 20u); // links N and NE: a road is there
}

TEST_F(ArtTest, OnlyTheMarkerFramesUseTheCycledColours) {
    // The map screen rotates entries 235-239 every 100 ms: any other picture using them would
    // flicker. The marker's three frames (icons 50-52 of the icon sheet) are drawn with them.
    constexpr int32_t kIconSheet = 11, kFirstFrame = 50;
    auto cycled = [](uint8_t p) { return p >= 235 && p <= 239; };
    auto inFrameCell = [&](int32_t id, int32_t x, int32_t y) {
        if (id != kIconSheet || y < 96 || y >= 128) return false;
        return x >= (kFirstFrame % 16) * 38 && x < (kFirstFrame % 16 + 3) * 38;
    };
    for (const auto& e : records()) {
        SCOPED_TRACE("bitmap " + std::to_string(e.id) + " " + e.fileName);
        xcBmap* b = list.xFind(e.id);
        ASSERT_NE(b, nullptr);
        ASSERT_EQ(b->xLoad(0), 0);
        if (b->xIsBlank()) continue;
        const auto pixels = area(e.id, 0, 0, e.width, e.height);
        ASSERT_EQ(pixels.size(), static_cast<size_t>(e.width) * static_cast<size_t>(e.height));
        int stray = 0;
        for (int32_t y = 0; y < e.height; ++y)
            for (int32_t x = 0; x < e.width; ++x)
                stray += cycled(pixels[static_cast<size_t>(y * e.width + x)]) && !inFrameCell(e.id, x, y) ? 1 : 0;
        EXPECT_EQ(stray, 0);
    }
    // Three different frames inside the hex, each in cycled colours and the key only, with
    // every colour of the run in it (the rotation then runs round the ring).
    std::vector<std::vector<uint8_t>> frames;
    for (int f = 0; f < 3; ++f) {
        SCOPED_TRACE("frame " + std::to_string(f));
        const int icon = kFirstFrame + f;
        const auto box = area(kIconSheet, (icon % 16) * 38, (icon / 16) * 32, 38, 32);
        ASSERT_EQ(box.size(), 38u * 32u);
        std::set<uint8_t> colours;
        int outside = 0;
        for (int j = 0; j < 32; ++j)
            for (int i = 0; i < 38; ++i) {
                const uint8_t p = box[static_cast<size_t>(j * 38 + i)];
                if (p == 11) continue;
                colours.insert(p);
                outside += (i < hexInset(j) || i >= 38 - hexInset(j)) ? 1 : 0;
            }
        EXPECT_EQ(outside, 0);
        EXPECT_EQ(colours, (std::set<uint8_t>{235, 236, 237, 238, 239}));
        frames.push_back(box);
    }
    EXPECT_NE(frames[0], frames[1]);
    EXPECT_NE(frames[1], frames[2]);
}

} // namespace

namespace {

// The backdrops the screens put down whole and unkeyed: a pixel of the key colour there shows
// as magenta on the screen.
TEST_F(ArtTest, UnkeyedBackdropsHoldNoKeyColour) {
    for (int32_t id : {tavik::ids::bitmapMapBackdrop}) {
        SCOPED_TRACE("bitmap " + std::to_string(id));
        xcBmap* b = list.xFind(id);
        ASSERT_NE(b, nullptr);
        const auto pixels = area(id, 0, 0, b->xGetWidth(), b->xGetHeight());
        ASSERT_FALSE(pixels.empty());
        int key = 0, firstX = -1, firstY = -1;
        for (size_t k = 0; k < pixels.size(); ++k)
            if (pixels[k] == 11 && key++ == 0) {
                firstX = static_cast<int>(k) % b->xGetWidth();
                firstY = static_cast<int>(k) / b->xGetWidth();
            }
        EXPECT_EQ(key, 0) << "the first at " << firstX << "," << firstY;
    }
}

// "Plain map graphics" must look plain: one flat colour a terrain class, a colour of its own
// for each class, and far from the detailed tile of the same class.
TEST_F(ArtTest, PlainTilesAreFlatColoursOfTheirClassUnlikeTheDetailedOnes) {
    constexpr int32_t kPlainSheet = 9, kDetailedSheet = 18;
    std::set<uint8_t> classColours;
    for (int t = 1; t <= 7; ++t) { // tiles 1-7: terrain classes 1-7
        SCOPED_TRACE("tile " + std::to_string(t));
        const int x = (t % 21) * 30, y = (t % 2 == 1 ? 16 : 0);
        const auto plain = area(kPlainSheet, x, y, 38, 32), detailed = area(kDetailedSheet, x, y, 38, 32);
        ASSERT_EQ(plain.size(), 38u * 32u);
        ASSERT_EQ(detailed.size(), 38u * 32u);
        std::map<uint8_t, int> counts;
        int inside = 0, differ = 0;
        for (int j = 0; j < 32; ++j)
            for (int i = hexInset(j); i < 38 - hexInset(j); ++i) {
                const size_t k = static_cast<size_t>(j * 38 + i);
                ++counts[plain[k]];
                ++inside;
                differ += plain[k] != detailed[k] ? 1 : 0;
            }
        const auto main = std::max_element(counts.begin(), counts.end(),
                                           [](const auto& a, const auto& b) { return a.second < b.second; });
        EXPECT_GE(main->second * 10, inside * 8) << "a plain tile is mostly one colour";
        EXPECT_LE(counts.size(), 2u);
        EXPECT_TRUE(classColours.insert(main->first).second) << "each class has a colour of its own";
        EXPECT_GE(differ * 5, inside) << "a fifth of the hex at least differs from the detailed tile";
    }
}

} // namespace
