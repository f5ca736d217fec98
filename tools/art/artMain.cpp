// tavik-art: draws the data set's bitmaps and writes them as the engine's 8-bit BMP files.
//   tavik-art --palette data/palette/tavik.txt --out <gamedata> [--terrain terrain.txt] [--png <folder>]
//             [--stamp <file>] [--equipment <folder>]
// Every picture is drawn from code (no outside art), so the same sources give the same bytes.
#include <cairo.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <algorithm>
#include <utility>
#include <functional>
#include <string>

#include "tools/art/artSheets.h"
#include "tools/datatools/imageConvert.h"
#include "tools/datatools/resCompiler.h"

using namespace tavik::art;
namespace fs = std::filesystem;
namespace dt = tavik::datatools;

namespace {

// One fixed picture: where it goes, its size, and the function that fills a canvas of that size.
struct Picture {
    const char* path; // below the game tree, as the bitmap record names it (with "/")
    int width, height;
    std::function<void(Canvas&)> draw;
};

// main draws these in order, each on a fresh canvas. The small lambdas adapt drawing functions
// that need a further argument, or put two drawings on one sheet; there the second is painted over
// the first.
const Picture kPictures[] = {
    {"ART/START.BMP", 640, 480, drawStartBackdrop},
    {"ART/MAPSCRN.BMP", 640, 480, drawMapBackdrop},
    {"ART/STPARTS.BMP", 640, 336, drawStartParts},
    {"ART/LOADING.BMP", 640, 480, drawLoadingBackdrop},
    {"ART/EMBLEMS.BMP", 112, 144, drawForceEmblems},
    {"ART/BUTTONS.BMP", 640, 192, drawButtonSheet},
    {"ART/VIEWER.BMP", 480, 400, drawTextViewer},
    {"ART/MSGBOX.BMP", 300, 150, drawMessageBox},
    {"ART/SUMMARY.BMP", 386, 250, drawSummaryBackdrop},
    {"ART/PLAINHEX.BMP", 640, 480, drawPlainTiles},
    {"ART/ICONS.BMP", 640, 224, drawIconSheet},
    {"ART/ROADS.BMP", 496, 264, drawRoadSheet},
    {"ART/PARTS.BMP", 640, 400, drawPartsSheet},
    {"ART/SIDEPNL.BMP", 640, 330, [](Canvas& c) { drawSidePanelSheet(c); drawSpecialPanelCells(c); }},
    {"ART/PANEL.BMP", 640, 264, [](Canvas& c) { drawPanelParts(c); drawGreifSlotCells(c); }},
    {"ART/MAPBTNS.BMP", 640, 240, drawMapButtonSheet},
    {"ART/MINIMAP.BMP", 380, 112, drawMinimapSheet},
    {"ART/MARKERS.BMP", 180, 160, drawMarkerSheet},
    {"ART/CARD.BMP", 272, 190, drawCardSheet},
    {"ART/MISC.BMP", 128, 64, drawMiscSheet},
    {"ART/UNITTYPE.BMP", 408, 288, drawUnitTypeSheet},
    {"ART/LOAD1.BMP", 500, 600, [](Canvas& c) { drawLoadingSheet(c, 0); }},
    {"ART/LOAD2.BMP", 500, 600, [](Canvas& c) { drawLoadingSheet(c, 1); }},
    {"ART/LOAD3.BMP", 500, 600, [](Canvas& c) { drawLoadingSheet(c, 2); }},
    {"ART/POINTERS.BMP", 408, 86, drawPointerSheet},
    {"views/popup0.BMP", 240, 200, [](Canvas& c) { drawCardBackground(c, 0); }},
    {"views/popup1.BMP", 240, 200, [](Canvas& c) { drawCardBackground(c, 1); }},
    {"views/aldturn.BMP", 300, 200, [](Canvas& c) { drawTurnPicture(c, 1); }},
    {"views/britturn.BMP", 300, 200, [](Canvas& c) { drawTurnPicture(c, 2); }},
    {"views/axsturn.BMP", 300, 200, [](Canvas& c) { drawTurnPicture(c, 3); }},
    {"views/aldob.BMP", 584, 226, [](Canvas& c) { drawOrderOfBattleView(c, 1, "ALLIED ORDER OF BATTLE: U.S. AND BRITISH FORCES"); }},
    {"views/axsob.BMP", 584, 226, [](Canvas& c) { drawOrderOfBattleView(c, 3, "AXIS ORDER OF BATTLE: GERMAN FORCES IN THE WEST"); }},
    {"views/aldcon.BMP", 300, 200, [](Canvas& c) { drawViewPicture(c, "BRIDGE BUILT", "The engineers have finished", 1); }},
    {"views/aldfail.BMP", 300, 200, [](Canvas& c) { drawViewPicture(c, "NO BRIDGE", "The engineers could not finish", 1); }},
    {"views/aldblow.BMP", 300, 200, [](Canvas& c) { drawViewPicture(c, "BRIDGE BLOWN", "The span is down", 1); }},
    {"views/axscon.BMP", 300, 200, [](Canvas& c) { drawViewPicture(c, "BRIDGE BUILT", "The pioneers have finished", 3); }},
    {"views/axsfail.BMP", 300, 200, [](Canvas& c) { drawViewPicture(c, "NO BRIDGE", "The pioneers could not finish", 3); }},
    {"views/axsblow.BMP", 300, 200, [](Canvas& c) { drawViewPicture(c, "BRIDGE BLOWN", "The span is down", 3); }},
    {"eanim/alvictory.BMP", 640, 480, [](Canvas& c) { drawEndPicture(c, 1); }},
    {"eanim/aldefeat.BMP", 640, 480, [](Canvas& c) { drawEndPicture(c, 2); }},
    {"eanim/axvictory.BMP", 640, 480, [](Canvas& c) { drawEndPicture(c, 3); }},
    {"eanim/axdefeat.BMP", 640, 480, [](Canvas& c) { drawEndPicture(c, 4); }},
    {"eanim/error.BMP", 640, 480, [](Canvas& c) { drawEndPicture(c, 0); }},
    {"popups/b-gen1.BMP", 529, 397, [](Canvas& c) { drawPortraitSheet(c, 0); }},
    {"popups/b-gen2.BMP", 529, 397, [](Canvas& c) { drawPortraitSheet(c, 1); }},
    {"popups/b-gen3.BMP", 529, 397, [](Canvas& c) { drawPortraitSheet(c, 2); }},
    {"popups/b-gen4.BMP", 529, 397, [](Canvas& c) { drawPortraitSheet(c, 3); }},
    {"popups/b-gen5.BMP", 529, 397, [](Canvas& c) { drawPortraitSheet(c, 4); }},
    {"popups/b-gen6.BMP", 529, 397, [](Canvas& c) { drawPortraitSheet(c, 5); }},
    {"popups/b-gen7.BMP", 529, 397, [](Canvas& c) { drawPortraitSheet(c, 6); }},
    {"popups/b-gen8.BMP", 529, 397, [](Canvas& c) { drawPortraitSheet(c, 7); }},
    {"ART/OVERVIEW.BMP", 264, 200, drawOverviewMarkers},
    {"ART/OVERMAP.BMP", 640, 480, drawOverviewMap},
    {"ART/COMBAT.BMP", 500, 380, drawCombatPanel},
    {"ART/STATUS.BMP", 500, 352, drawStatusSheet},
    {"ART/OBFRAMES.BMP", 120, 166, drawFormationFrames},
    {"ART/SENDERS.BMP", 80, 200, drawSenderPictures},
    {"ART/FLAGS.BMP", 48, 117, drawFlags},
    {"ART/SCHEDULE.BMP", 644, 400, drawScheduleSheet},
    {"ART/ENDEMBL.BMP", 570, 475, drawEndEmblems},
    {"ART/SLIDERS.BMP", 270, 150, drawSliders},
    {"ART/SCHEDBK.BMP", 560, 345, drawScheduleBackdrop},
    {"ART/EQUIPBK.BMP", 560, 400, drawEquipmentBackdrop},
    {"ART/STATBK.BMP", 560, 400, drawStatusBackdrop},
    {"ART/HISTBK.BMP", 640, 480, drawHistoryBackdrop},
    {"ART/OBBACK.BMP", 600, 384, drawOrderOfBattleBackdrop},
    {"ART/NETSTART.BMP", 640, 480, drawNetStartBackdrop},
    {"ART/ASSAULT.BMP", 640, 480, drawAssaultBackdrop},
    {"ART/TXTENTRY.BMP", 320, 150, drawTextEntryBackdrop},
    {"ART/MSGLOG.BMP", 420, 342, drawMessageLogBackdrop},
    {"ART/TESTBACK.BMP", 640, 480, drawTestBackdrop},
    {"ART/TESTBTN.BMP", 40, 100, drawTestButtonSheet},
};

// Sheets count from 0 in the code but from 1 in the file names: 0 gives TILES01 and 10 gives
// TILES11.
std::string tilesPath(int sheet) {
    char name[32];
    std::snprintf(name, sizeof name, "ART/TILES%02d.BMP", sheet + 1);
    return name;
}

// Writes a preview for people to look at, not a game file. The key index gets its ordinary palette
// colour here, so transparent areas show as a solid one.
bool writePng(const Canvas& c, const fs::path& path) {
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, c.width(), c.height());
    uint8_t* data = cairo_image_surface_get_data(s);
    const int stride = cairo_image_surface_get_stride(s);
    for (int y = 0; y < c.height(); ++y)
        for (int x = 0; x < c.width(); ++x) {
            const auto& col = c.palette().colours[c.at(x, y)];
            // The 6-bit levels are only shifted, so full white comes out as 252 rather than 255.
            const uint32_t v = static_cast<uint32_t>(col.r << 2) << 16 | static_cast<uint32_t>(col.g << 2) << 8 |
                               static_cast<uint32_t>(col.b << 2);
            reinterpret_cast<uint32_t*>(data + static_cast<ptrdiff_t>(y) * stride)[x] = v;
        }
    // Cairo must be told that the pixels were changed behind its back before it reads them again.
    cairo_surface_mark_dirty(s);
    const bool ok = cairo_surface_write_to_png(s, path.c_str()) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(s);
    return ok;
}

// Writes a file of the game tree (its folder is made as needed); says so when it cannot.
bool writeOut(const fs::path& target, const std::vector<uint8_t>& bytes) {
    if (dt::writeBinaryFile(target, bytes)) return true;
    std::fprintf(stderr, "%s: cannot write\n", target.c_str());
    return false;
}

// Answers 2 for a wrong command line, which main passes on; failures during the work give 1.
int usage() {
    std::fprintf(stderr, "usage: tavik-art --palette PALETTE.txt --out GAMEDATA [--terrain TERRAIN.txt] [--png FOLDER] [--stamp FILE] [--equipment FOLDER]\n");
    return 2;
}

} // namespace

// Reads the options, the palette and the optional terrain grid, then writes the pictures, the
// introduction's palettes and, when asked, a preview map. The first game file that cannot be
// written ends the run with 1; files already written stay. Previews never decide the result.
int main(int argc, char** argv) {
    std::string paletteSource, out, png, stamp, terrainFile, equipmentFolder;
    for (int i = 1; i < argc; ++i) {
        // An option that comes last without its value fails this test and falls through to the
        // usage text, as an unknown word does. When an option is repeated, the last value counts.
        if (std::strcmp(argv[i], "--palette") == 0 && i + 1 < argc) paletteSource = argv[++i];
        else if (std::strcmp(argv[i], "--out") == 0 && i + 1 < argc) out = argv[++i];
        else if (std::strcmp(argv[i], "--png") == 0 && i + 1 < argc) png = argv[++i];
        else if (std::strcmp(argv[i], "--stamp") == 0 && i + 1 < argc) stamp = argv[++i];
        else if (std::strcmp(argv[i], "--terrain") == 0 && i + 1 < argc) terrainFile = argv[++i];
        else if (std::strcmp(argv[i], "--equipment") == 0 && i + 1 < argc) equipmentFolder = argv[++i];
        else return usage();
    }
    if (paletteSource.empty() || out.empty()) return usage();

    std::vector<uint8_t> text;
    if (!dt::readBinaryFile(paletteSource, text)) {
        std::fprintf(stderr, "%s: cannot read the file\n", paletteSource.c_str());
        return 1;
    }
    dt::Diagnostics diag;
    const auto palette = dt::buildPalette(paletteSource, std::string(text.begin(), text.end()), diag);
    if (!palette) {
        std::fprintf(stderr, "%s: not a valid palette source\n", paletteSource.c_str());
        return 1;
    }

    // This must come before any drawing: the drawing functions receive only a canvas, so the grid
    // reaches them through setTerrainGrid.
    if (!terrainFile.empty()) {
        // The terrain grid: 49 rows of class letters; comment lines start with '#'. A file that
        // does not hold that is refused rather than drawn half.
        std::vector<uint8_t> bytes;
        if (!dt::readBinaryFile(terrainFile, bytes)) {
            std::fprintf(stderr, "%s: cannot read the file\n", terrainFile.c_str());
            return 1;
        }
        std::vector<std::string> rows;
        std::string line;
        // Runs one step past the last byte so that a final line without a line break is still
        // taken.
        for (size_t i = 0; i <= bytes.size(); ++i) {
            if (i == bytes.size() || bytes[i] == '\n') {
                // Drops the carriage return of Windows line ends, which would otherwise count as a
                // terrain letter. Blank lines and comments do not count toward the 49.
                if (!line.empty() && line.back() == '\r') line.pop_back();
                if (!line.empty() && line[0] != '#') rows.push_back(line);
                line.clear();
            } else {
                line.push_back(static_cast<char>(bytes[i]));
            }
        }
        if (rows.size() != 49) {
            std::fprintf(stderr, "%s: expected 49 rows of terrain, found %zu\n", terrainFile.c_str(), rows.size());
            return 1;
        }
        setTerrainGrid(std::move(rows));
    }

    // Draws one picture, writes its BMP and, with --png, a preview. A fresh canvas is filled with
    // the key, so whatever the drawing leaves alone stays transparent. Only a failed BMP answers
    // false; a failed preview is just reported.
    auto emit = [&](const std::string& path, int w, int h, const std::function<void(Canvas&)>& draw) {
        Canvas canvas(*palette, w, h);
        draw(canvas);
        dt::IndexedImage image{w, h, canvas.pixels()};
        if (!writeOut(fs::path(out) / path, dt::encodeBmp(image, *palette))) return false;
        if (!png.empty()) {
            std::error_code ec;
            fs::create_directories(png, ec);
            // Only the file name is kept, so previews from all the game folders end up side by
            // side in one folder.
            fs::path name = fs::path(path).filename().replace_extension(".png");
            if (!writePng(canvas, fs::path(png) / name)) std::fprintf(stderr, "%s: no preview written\n", name.c_str());
        }
        return true;
    };

    for (const auto& p : kPictures)
        if (!emit(p.path, p.width, p.height, p.draw)) return 1;
    // The equipment reference: one picture per text of the folder, <cat><row>_<nation>_<name>.txt,
    // as EQUIPMENT/<Name>.BMP (the army compiler refuses the names the game cannot read).
    if (!equipmentFolder.empty()) {
        std::error_code ec;
        // The folder's order is not fixed, which does not matter here because each picture depends
        // on its own file name alone.
        for (const auto& entry : fs::directory_iterator(equipmentFolder, ec)) {
            const std::string file = entry.path().filename().string();
            // 13 is the shortest possible name: five characters of category and row, an
            // underscore, the nation, an underscore, one letter and ".txt". The length is tested
            // before file[5] and file[7] are read. Other files are passed over silently.
            if (entry.path().extension() != ".txt" || file.size() < 13 || file[5] != '_' || file[7] != '_') continue;
            static const char* const categories[] = {"arm", "mch", "art", "air"};
            int category = -1;
            for (int k = 0; k < 4; ++k)
                if (file.compare(0, 3, categories[k]) == 0) category = k;
            // Cuts off the 8 leading characters and the 4 of the extension. For arm01_g_tiger.txt,
            // 17 characters long, that leaves 5: "tiger", which becomes EQUIPMENT/Tiger.BMP with
            // category 0 and nation g.
            std::string name = file.substr(8, file.size() - 12);
            if (category < 0 || name.empty() || name.size() > 31 || name.find('.') != std::string::npos) continue;
            // Plain ASCII arithmetic, so the file name does not depend on the locale.
            if (name[0] >= 'a' && name[0] <= 'z') name[0] = static_cast<char>(name[0] - 'a' + 'A');
            const char nation = file[6];
            if (!emit("EQUIPMENT/" + name + ".BMP", 240, 80, [&](Canvas& c) { drawEquipmentPicture(c, category, nation, name); })) return 1;
        }
        // A folder that cannot be opened makes the loop above run zero times, so the error has to
        // be looked at here or it would pass for an empty folder.
        if (ec) {
            std::fprintf(stderr, "%s: cannot list the folder\n", equipmentFolder.c_str());
            return 1;
        }
    }
    for (int sheet = 0; sheet < 11; ++sheet)
        if (!emit(tilesPath(sheet), 640, 480, [sheet](Canvas& c) { drawDetailTiles(c, sheet); })) return 1;

    // The introduction: band pictures 640 x 279, the logo strip, the prologue and the tank film.
    for (int id : {62, 63, 96, 97, 98, 99, 100, 101, 102, 103, 104, 105, 106, 107, 108, 109, 110, 111, 112, 113,
                   114, 115, 116, 117, 122}) {
        const std::string name = "INTRO/PIC" + std::to_string(id) + ".BMP";
        // The exceptions are 63 (300 x 60), 97 (580 x 380) and 96, which has the normal width but
        // the full height of 480.
        const int w = id == 63 ? 300 : id == 97 ? 580 : 640;
        const int h = id == 63 ? 60 : id == 97 ? 380 : id == 96 ? 480 : 279;
        if (!emit(name, w, h, [id](Canvas& c) { drawIntroPicture(c, id); })) return 1;
    }
    // Frames 0 to 30 use picture numbers 65 to 95, a range the list above leaves free.
    for (int frame = 0; frame < 31; ++frame) {
        const std::string name = "INTRO/TANK" + std::to_string(frame) + ".BMP";
        if (!emit(name, 320, 200, [frame](Canvas& c) { drawIntroPicture(c, 65 + frame); })) return 1;
    }
    // The introduction's palettes: the game's own colours, black, grey and two red tints.
    {
        // Answers the bytes of a recoloured copy; the game palette itself is not changed. Entries
        // 10 to 245 are replaced, except the key 11, and those outside that range keep their
        // colours. With `grey` set the three factors are ignored.
        auto tinted = [&](double rr, double gg, double bb, bool grey) {
            dt::Palette p = *palette;
            for (int i = 10; i <= 245; ++i) {
                if (i == 11) continue;
                auto& col = p.colours[static_cast<size_t>(i)];
                // The plain average serves as brightness. Levels have 6 bits, so the tint is
                // capped at 63: a brightness of 50 with 1.3, 0.45 and 0.35 gives 63, 22 and 17.
                const double v = (col.r + col.g + col.b) / 3.0;
                if (grey) col = {static_cast<uint8_t>(v), static_cast<uint8_t>(v), static_cast<uint8_t>(v)};
                else col = {static_cast<uint8_t>(std::min(63.0, v * rr)), static_cast<uint8_t>(std::min(63.0, v * gg)),
                            static_cast<uint8_t>(std::min(63.0, v * bb))};
            }
            return p.toBytes();
        };
        // Blackens the same range as the tints, again leaving the key and the outer entries as
        // they are.
        dt::Palette black = *palette;
        for (int i = 10; i <= 245; ++i)
            if (i != 11) black.colours[static_cast<size_t>(i)] = {0, 0, 0};
        // Four of the eight are the unchanged game palette under different names.
        const std::pair<const char*, std::vector<uint8_t>> files[] = {
            {"res/black.pal", black.toBytes()},         {"res/cvx.pal", palette->toBytes()},
            {"res/logo.pal", palette->toBytes()},       {"res/cover.pal", palette->toBytes()},
            {"res/map.pal", palette->toBytes()},        {"res/grey.pal", tinted(1, 1, 1, true)},
            {"res/red.pal", tinted(1.3, 0.45, 0.35, false)}, {"res/red2.pal", tinted(1.6, 0.6, 0.45, false)}};
        for (const auto& [name, bytes] : files)
            if (!writeOut(fs::path(out) / name, bytes)) return 1;
    }

    if (!png.empty()) {
        // A preview of the detailed tiles laid out as a piece of map, with roads and a grid.
        Canvas tiles(*palette, 640, 480), roads(*palette, 496, 264), icons(*palette, 640, 224);
        // The sheets are drawn again on canvases of their own, because emit() does not keep the
        // ones it wrote.
        drawDetailTiles(tiles, 0);
        drawRoadSheet(roads);
        drawIconSheet(icons);
        // Columns are 30 pixels apart but a tile is 38 wide, hence the extra 8; every other column
        // sits half a tile lower, hence the extra 16. That makes 488 x 336.
        Canvas map(*palette, 30 * 16 + 8, 32 * 10 + 16, pal::black);
        for (int col = 0; col < 16; ++col)
            for (int row = 0; row < 10; ++row) {
                const int x = 30 * col, y = 32 * row + (col % 2 == 0 ? 16 : 0);
                const double n = noise(col / 4.0, row / 4.0, 7);
                // Cuts smooth noise into terrain classes, so neighbouring hexes tend to match and
                // form patches.
                const int terrain = n < 0.35 ? 1 : n < 0.45 ? 2 : n < 0.55 ? 5 : n < 0.62 ? 3 : n < 0.7 ? 6 : 4;
                // Each class has three variants, 7 places apart: class 4 in column 2, row 3 gives
                // 4 + 7 * 2 = 18. On class 1, hexes where col * 3 + row * 5 divides by 6 take tile
                // 7 instead.
                const int t = (col * 3 + row * 5) % 6 == 0 && terrain == 1 ? 7 : terrain + 7 * ((col + row) % 3);
                // The sheet holds 21 tiles a row in the same staggered layout, odd ones 16 pixels
                // lower: tile 18 starts at (540, 0) and tile 7 at (210, 16).
                const int sx = (t % 21) * 30, sy = (t / 21) * 32 + ((t % 21) % 2 == 1 ? 16 : 0);
                for (int j = 0; j < 32; ++j) { // through the hex mask, as the map view copies tiles
                    const int inset = j < 16 ? std::max(0, 8 - (j + 1) / 2) : std::max(0, 8 - (32 - j) / 2);
                    map.copyFrom(tiles, sx + inset, sy + j, 38 - 2 * inset, 1, x + inset, y + j);
                }
                map.copyFrom(icons, 0, 0, 38, 32, x, y, true);
                // Lays road cell 18 along one row. Cells are 31 x 33 apart with 8 to a row, so it
                // starts at (62, 66); the 4 pixel shift centres its 30 pixels in the 38 wide hex.
                if (row == 4) map.copyFrom(roads, (18 % 8) * 31, (18 / 8) * 33, 30, 32, x + 4, y, true);
            }
        // Counters composed from the parts sheet as the map builds them.
        Canvas parts(*palette, 640, 400);
        drawPartsSheet(parts);
        for (int k = 0; k < 16; ++k) {
            const int cx = 8 + 29 * k, cy = 30 * 10 + 16 - 28;
            const int colour = k < 5 ? 0 : k < 8 ? 1 : k < 12 ? 3 : 4;
            // The counter's body goes down first, since the strip, symbol, label and mark that
            // follow are keyed copies lying on top of it.
            map.copyFrom(parts, 256 + colour * 25, 128, 24, 24, cx, cy, true);
            map.copyFrom(parts, 256 + 17 * (1 + k % 4), 121, 16, 4, cx + 1, cy + 1, true);
            map.copyFrom(parts, 256 + (k % 16) * 16, (k % 3 == 2) ? 12 : 0, 15, 11, cx + 2, cy + 5, true);
            // Labels stand 11 to a row in cells of 23 x 7. The first, 100, is column 1 of row 9
            // and so starts at (23, 63).
            const int label = 100 + 7 * k;
            map.copyFrom(parts, (label % 11) * 23, (label / 11) * 7, 22, 7, cx + 1, cy + 16, true);
            map.copyFrom(parts, 356 + 12 * (k % 3), 265, 6, 6, cx + 17, cy + 2, true);
        }
        std::error_code ec;
        fs::create_directories(png, ec);
        writePng(map, fs::path(png) / "preview-map.png");
    }
    // Written last, so a fresh stamp means that every game file before it was written.
    if (!stamp.empty() && !dt::writeBinaryFile(stamp, {'o', 'k', '\n'})) return 1;
    return 0;
}
