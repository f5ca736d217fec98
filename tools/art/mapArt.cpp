// The map screen's sheets: terrain tiles (plain 9, detailed 18-28), the icon sheet (11), the
// road overlay (12), the panel parts (14, 17), the side panel (15), overlay markers (29), the
// hex card (30, 31), the unit-type pictures (51) and the map screen's backdrop (2).
#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "tools/art/artSheets.h"

namespace tavik::art {

namespace {

std::vector<std::string>& terrainGrid() {
    static std::vector<std::string> rows;
    return rows;
}

// The hex of a 38 x 32 box: row i starts at s(i) and is 38 - 2 s(i) wide.
int hexInset(int row) {
    static constexpr int s[16] = {8, 7, 7, 6, 6, 5, 5, 4, 4, 3, 3, 2, 2, 1, 1, 0};
    return row < 16 ? s[row] : s[31 - row];
}
bool inHex(int i, int j) {
    if (j < 0 || j > 31) return false;
    const int s = hexInset(j);
    return i >= s && i < 38 - s;
}

// Terrain classes 1-7 (clear, woods, forest and rough, strong clear, strong woods, strong forest
// and rough, town); 0 is the ground beyond the play area. A winter palette: pale frozen fields,
// bare brown woods with dark firs, dense dark forest.
// The plain set: one flat colour a terrain class, in the cleaner colours of a printed map (pale
// yellow fields, greens for woods and forest, ochre for strong ground), none of them a detailed
// tile's ground, so that a player tells the classes and the two sets apart at a glance; a town
// keeps a dark block in its middle.
void plainTile(Canvas& c, int x, int y, int terrain) {
    static constexpr uint8_t colours[8] = {pal::cube(2, 2, 2), pal::cube(5, 5, 3), pal::cube(2, 4, 1),
                                           pal::cube(1, 3, 1), pal::cube(4, 4, 1), pal::cube(2, 3, 0),
                                           pal::cube(0, 2, 0), pal::cube(4, 2, 2)};
    for (int j = 0; j < 32; ++j)
        for (int i = 0; i < 38; ++i)
            if (inHex(i, j)) c.set(x + i, y + j, colours[terrain]);
    if (terrain == 7) c.fillRect(x + 13, y + 10, 12, 12, pal::darkRed);
}

void terrainTile(Canvas& c, int x, int y, int terrain, uint32_t seed, bool detailed) {
    if (!detailed) {
        plainTile(c, x, y, terrain);
        return;
    }
    const bool woods = terrain == 2 || terrain == 5, forest = terrain == 3 || terrain == 6;
    const bool strong = terrain >= 4 && terrain <= 6;
    uint8_t base = pal::cube(4, 4, 3);
    if (terrain == 0) base = pal::cube(2, 2, 2);
    if (woods) base = pal::cube(3, 3, 2);
    if (forest) base = pal::cube(2, 3, 2);
    for (int j = 0; j < 32; ++j)
        for (int i = 0; i < 38; ++i)
            if (inHex(i, j)) c.set(x + i, y + j, base);
    if (terrain == 0) return;
    // Frozen fields: a faint stipple of snow.
    uint32_t h = mixBits(seed * 7919u + 17u);
    if (!forest) {
        for (int k = 0; k < 18; ++k) {
            h = mixBits(h + static_cast<uint32_t>(k));
            const int i = static_cast<int>(h % 38), j = static_cast<int>((h >> 8) % 32);
            if (inHex(i, j)) c.set(x + i, y + j, pal::snow);
        }
    }
    // Trees: little firs, sparse in woods, packed in forest.
    const int trees = woods ? 9 : forest ? 22 : 0;
    for (int k = 0; k < trees; ++k) {
        h = mixBits(h + 31u * static_cast<uint32_t>(k));
        const int i = 4 + static_cast<int>(h % 30), j = 2 + static_cast<int>((h >> 8) % 25);
        if (!inHex(i - 2, j) || !inHex(i + 2, j + 4)) continue;
        const uint8_t dark = forest ? pal::cube(0, 1, 0) : pal::cube(1, 2, 1);
        c.set(x + i, y + j, dark);
        c.hLine(x + i - 1, y + j + 1, 3, dark);
        c.hLine(x + i - 2, y + j + 2, 5, dark);
        c.set(x + i, y + j + 3, pal::cube(2, 1, 0));
        c.set(x + i - 1, y + j, pal::snow); // snow on the branches
    }
    // Strong ground: a ridge line with hachures falling away from it.
    if (strong) {
        const uint8_t ink = pal::cube(3, 2, 1);
        const int ridge = 10 + static_cast<int>(seed % 3);
        for (int i = 7; i < 31; ++i) {
            const int j = ridge + static_cast<int>(2.0 * std::sin((i + static_cast<int>(seed)) * 0.4));
            c.set(x + i, y + j, ink);
            if (i % 3 == 0) c.vLine(x + i, y + j + 1, 4, ink);
        }
    }
    // Town: blocks of houses round a church.
    if (terrain == 7) {
        const int bx[7] = {9, 16, 24, 11, 22, 27, 15}, by[7] = {8, 6, 9, 16, 15, 18, 22};
        for (int k = 0; k < 7; ++k) {
            c.fillRect(x + bx[k], y + by[k], 5, 4, pal::cube(3, 1, 1));
            c.hLine(x + bx[k], y + by[k], 5, pal::snow); // snowy roofs
            c.set(x + bx[k] + 4, y + by[k] + 3, pal::darkRed);
        }
        c.fillRect(x + 18, y + 19, 3, 6, pal::darkGrey);
        c.vLine(x + 19, y + 16, 3, pal::darkGrey);
    }
    if (terrain == 1 || terrain == 4) {
        // Field edges: a hedge line across clear ground.
        const int j = 6 + static_cast<int>(mixBits(seed) % 20);
        for (int i = 0; i < 38; ++i)
            if (inHex(i, j) && (i % 3) != 2) c.set(x + i, y + j, pal::cube(3, 3, 2));
    }
}

void tileSheet(Canvas& c, int sheet, bool detailed) {
    for (int t = 0; t < 294; ++t) {
        const int x = (t % 21) * 30, y = (t / 21) * 32 + ((t % 21) % 2 == 1 ? 16 : 0);
        const int global = sheet * 294 + t;
        const int terrain = global == 0 ? 0 : (global - 1) % 7 + 1;
        terrainTile(c, x, y, terrain, static_cast<uint32_t>(global), detailed);
    }
}

// A hex outline in a 38 x 32 icon cell.
void hexOutline(Canvas& c, int x, int y, uint8_t colour) {
    for (int j = 0; j < 32; ++j) {
        const int s = hexInset(j);
        c.set(x + s, y + j, colour);
        c.set(x + 37 - s, y + j, colour);
    }
    c.hLine(x + 8, y, 22, colour);
    c.hLine(x + 8, y + 31, 22, colour);
}

// The hexside of direction d (0 up, clockwise) in a 38 x 32 icon cell.
void hexside(Canvas& c, int x, int y, int d, uint8_t colour, int thickness) {
    cairo_t* cr = c.layer(x, y, 38, 32);
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
    const double px[6] = {8, 30, 38, 30, 8, 0}, py[6] = {0, 0, 16, 32, 32, 16};
    // Corners clockwise from the top left; side d runs from corner d to corner d + 1.
    const int a = d % 6, b = (d + 1) % 6;
    cairo_move_to(cr, x + px[a] + (px[a] < 19 ? 1 : -1), y + py[a] + (py[a] < 16 ? 1 : py[a] > 16 ? -1 : 0));
    cairo_line_to(cr, x + px[b] + (px[b] < 19 ? 1 : -1), y + py[b] + (py[b] < 16 ? 1 : py[b] > 16 ? -1 : 0));
    c.source(cr, colour);
    cairo_set_line_width(cr, thickness);
    cairo_stroke(cr);
    c.fold();
}

void iconGlyph(Canvas& c, int n, int x, int y) {
    cairo_t* cr = c.layer(x, y, 38, 32);
    const double cx = x + 19, cy = y + 16;
    switch (n) {
    case 25: case 26: case 27: { // entry hexes of the three forces: an arrow into the map
        c.source(cr, n == 27 ? pal::fieldGrey : n == 26 ? pal::khaki : pal::olive);
        cairo_move_to(cr, cx - 9, cy - 4);
        cairo_line_to(cr, cx + 2, cy - 4);
        cairo_line_to(cr, cx + 2, cy - 9);
        cairo_line_to(cr, cx + 10, cy);
        cairo_line_to(cr, cx + 2, cy + 9);
        cairo_line_to(cr, cx + 2, cy + 4);
        cairo_line_to(cr, cx - 9, cy + 4);
        cairo_close_path(cr);
        cairo_fill_preserve(cr);
        c.source(cr, pal::black);
        cairo_set_line_width(cr, 1);
        cairo_stroke(cr);
        break;
    }
    case 30: case 31: // combat marks
        c.source(cr, n == 30 ? pal::highlight : pal::red);
        star(cr, cx, cy, 9);
        cairo_fill_preserve(cr);
        c.source(cr, pal::black);
        cairo_set_line_width(cr, 1);
        cairo_stroke(cr);
        break;
    case 48: case 49: // Greif and air interdiction
        c.source(cr, pal::black);
        cairo_arc(cr, cx, cy, 9, 0, 2 * M_PI);
        cairo_fill(cr);
        c.source(cr, n == 48 ? pal::highlight : pal::friendlyBlue);
        drawText(cr, cx, cy - 8, n == 48 ? "G" : "A", TextStyle{"DejaVu Sans Bold", 13, Align::Centre, 0});
        break;
    case 58: case 59: // side marks
        c.source(cr, n == 59 ? pal::friendlyBlue : pal::hostileRed);
        cairo_arc(cr, cx, cy, 5, 0, 2 * M_PI);
        cairo_fill_preserve(cr);
        c.source(cr, pal::black);
        cairo_set_line_width(cr, 1);
        cairo_stroke(cr);
        break;
    case 37: case 38: { // resupply marks: jerrycans (value 3 shares icon 25 with an entry hex)
        const int count = n == 38 ? 1 : 2;
        for (int k = 0; k < count; ++k) {
            const double jx = cx - 4 * count + 8 * k + 1;
            cairo_rectangle(cr, jx, cy - 4, 6, 9);
            c.source(cr, pal::olive);
            cairo_fill_preserve(cr);
            c.source(cr, pal::black);
            cairo_set_line_width(cr, 1);
            cairo_stroke(cr);
        }
        break;
    }
    case 29: // assault target: a red sight
        c.source(cr, pal::red);
        cairo_set_line_width(cr, 2);
        cairo_arc(cr, cx, cy, 8, 0, 2 * M_PI);
        cairo_stroke(cr);
        cairo_move_to(cr, cx - 12, cy);
        cairo_line_to(cr, cx + 12, cy);
        cairo_move_to(cr, cx, cy - 12);
        cairo_line_to(cr, cx, cy + 12);
        cairo_stroke(cr);
        break;
    case 32: case 33: case 34: case 36: case 66: case 67: case 68: case 69: { // defence marks
        // Sandbag chevrons along the bottom of the hex; more for a stronger defence.
        const bool own = n < 40;
        const int level = n == 33 || n == 68 ? 1 : n == 32 || n == 69 ? 2 : n == 36 || n == 66 ? 3 : 4;
        c.source(cr, own ? pal::cube(0, 1, 3) : pal::darkRed);
        cairo_set_line_width(cr, 2);
        for (int k = 0; k < level; ++k) {
            const double yy = y + 27 - 4 * k;
            cairo_move_to(cr, cx - 7, yy);
            cairo_line_to(cr, cx, yy - 3);
            cairo_line_to(cr, cx + 7, yy);
        }
        cairo_stroke(cr);
        break;
    }
    case 45: case 46: // movement penalty: a warning triangle
        cairo_move_to(cr, cx, cy - 8);
        cairo_line_to(cr, cx + 8, cy + 6);
        cairo_line_to(cr, cx - 8, cy + 6);
        cairo_close_path(cr);
        c.source(cr, n == 45 ? pal::red : pal::highlight);
        cairo_fill_preserve(cr);
        c.source(cr, pal::black);
        cairo_set_line_width(cr, 1);
        cairo_stroke(cr);
        drawText(cr, cx, cy - 5, "!", TextStyle{"DejaVu Sans Bold", 9, Align::Centre, 0});
        break;
    case 91: case 92: // the Axis defensive line: dragon's teeth
        c.source(cr, pal::darkGrey);
        for (int k = 0; k < (n == 91 ? 5 : 3); ++k) {
            const double tx = cx - 10 + 5 * k;
            cairo_move_to(cr, tx, y + 26);
            cairo_line_to(cr, tx + 2, y + 21);
            cairo_line_to(cr, tx + 4, y + 26);
            cairo_close_path(cr);
        }
        cairo_fill(cr);
        break;
    default: { // zone levels (80 and up): a small numbered tag in the corner
        if (n < 80) break;
        const std::string text = std::to_string(n >= 80 ? n - 79 : n);
        c.source(cr, pal::paper);
        cairo_rectangle(cr, x + 11, y + 3, 16, 10);
        cairo_fill_preserve(cr);
        c.source(cr, pal::black);
        cairo_set_line_width(cr, 1);
        cairo_stroke(cr);
        drawText(cr, cx, y + 3, text, TextStyle{"DejaVu Sans Bold", 8, Align::Centre, 0});
        break;
    }
    }
    c.fold();
}

// Frame f (0-2) of the selected stack's marker: a ring two pixels wide along the hex's edge,
// f pixels in, so that the three frames pulse. Its pixels take the five entries of the cycled
// run by their angle around the middle, twice round, turned by f: as the map screen rotates
// the run the colours chase around the ring.
void markerFrame(Canvas& c, int x, int y, int f) {
    auto insideBy = [](int i, int j, int d) {
        for (int dj = -d; dj <= d; ++dj)
            for (int di = -d; di <= d; ++di)
                if (!inHex(i + di, j + dj)) return false;
        return true;
    };
    for (int j = 0; j < 32; ++j)
        for (int i = 0; i < 38; ++i) {
            if (!insideBy(i, j, f) || insideBy(i, j, f + 2)) continue;
            const double turn = (std::atan2(j - 15.5, i - 18.5) + M_PI) / (2 * M_PI);
            const int k = (static_cast<int>(turn * 10) + f) % 5;
            c.set(x + i, y + j, pal::cycled(k));
        }
}

} // namespace

void setTerrainGrid(std::vector<std::string> rows) { terrainGrid() = std::move(rows); }

void drawOverviewMap(Canvas& c) {
    // Eight pixels a hex: hex (col, row) at (8 col + 3, 8 row + 2), four lower in even columns,
    // as the overview and the assault screen's close view read it; a legend on the right.
    plate(c, 0, 0, c.width(), c.height());
    well(c, 8, 8, 496, 410, pal::cube(2, 2, 2));
    static const std::string letters = ".wfcWFT";
    const uint8_t colours[7] = {pal::cube(4, 4, 3), pal::cube(3, 3, 2), pal::cube(2, 3, 2), pal::cube(4, 4, 2),
                                pal::cube(3, 3, 1), pal::cube(1, 2, 1), pal::cube(4, 1, 1)};
    const auto& rows = terrainGrid();
    for (size_t r = 0; r < rows.size(); ++r)
        for (size_t k = 0; k < rows[r].size(); ++k) {
            const size_t t = letters.find(rows[r][k]);
            if (t == std::string::npos) continue;
            const int col = static_cast<int>(k) + 1, row = static_cast<int>(r) + 1;
            const int x = 8 * col + 3, y = 8 * row + 2 + (col % 2 == 0 ? 4 : 0);
            c.fillRect(x, y, 8, 8, colours[t]);
            c.set(x, y, pal::cube(3, 3, 2));
            if (t == 6) c.fillRect(x + 2, y + 2, 4, 4, pal::darkRed);
        }
    static const char* names[7] = {"Clear", "Woods", "Forest, rough", "Strong clear", "Strong woods",
                                   "Strong forest", "Town"};
    for (int k = 0; k < 7; ++k) {
        const int y = 30 + 22 * k;
        c.fillRect(516, y, 14, 14, colours[k]);
        c.frameRect(516, y, 14, 14, pal::black);
        cairo_t* cr = c.layer();
        c.source(cr, pal::paper);
        drawText(cr, 536, y + 1, names[k], TextStyle{"DejaVu Sans Bold", 9, Align::Left, 0});
        c.fold();
    }
}

void drawPlainTiles(Canvas& c) { tileSheet(c, 0, false); }
void drawDetailTiles(Canvas& c, int sheet) { tileSheet(c, sheet, true); }

void drawIconSheet(Canvas& c) {
    for (int n = 0; n < 16 * 7; ++n) {
        const int x = (n % 16) * 38, y = (n / 16) * 32;
        if (x >= 494 && y >= 96 && y < 193) continue; // the small map lives there
        if (n <= 2) {
            hexOutline(c, x, y, n == 0 ? pal::cube(2, 2, 1) : n == 1 ? pal::black : pal::white);
        } else if (n == 3 || n == 4 || n == 6 || n == 7) {
            // Shading: every other pixel darkened (colour-keyed chequer).
            for (int j = 0; j < 32; ++j)
                for (int i = 0; i < 38; ++i)
                    if (inHex(i, j) && ((i + j) % 2 == 0)) c.set(x + i, y + j, n < 5 ? pal::darkGrey : pal::black);
        } else if (n >= 8 && n <= 19) {
            hexside(c, x, y, (n - 8) % 6, pal::cube(1, 2, 4), n >= 14 ? 3 : 2);
        } else if (n >= 20 && n <= 22) {
            hexOutline(c, x, y, n == 20 ? pal::friendlyBlue : pal::hostileRed);
        } else if (n == 35 || n == 56 || n == 57) {
            // The selected stack's hex (35) is drawn in place of its tile: a pale hex.
            if (n == 35)
                for (int j = 0; j < 32; ++j)
                    for (int i = 0; i < 38; ++i)
                        if (inHex(i, j)) c.set(x + i, y + j, pal::cube(5, 5, 3));
            hexOutline(c, x, y, pal::highlight);
            for (int j = 1; j < 31; ++j) {
                c.set(x + hexInset(j) + 1, y + j, pal::highlight);
                c.set(x + 36 - hexInset(j), y + j, pal::highlight);
            }
        } else if (n >= 50 && n <= 52) {
            markerFrame(c, x, y, n - 50);
        } else if (n >= 39 && n <= 44) {
            hexside(c, x, y, (n - 39 + 3) % 6, pal::red, 3);
        } else if (n < 96) {
            iconGlyph(c, n, x, y);
        }
    }
    // The small map of the whole area at (494, 96), two pixels a hex: hex (col, row) at
    // (492 + 2 col, 94 + 2 row), one lower in even columns, as the minimap reads it; 122 x 99,
    // so that column 61 and row 49 fit (it reaches into icon row 6, which holds no icons).
    c.fillRect(494, 96, 122, 99, pal::cube(4, 4, 3));
    const auto& rows = terrainGrid();
    static const std::string letters = ".wfcWFT";
    const uint8_t colours[7] = {pal::cube(4, 4, 3), pal::cube(3, 3, 2), pal::cube(2, 3, 2), pal::cube(4, 4, 2),
                                pal::cube(3, 3, 1), pal::cube(1, 2, 1), pal::cube(4, 1, 1)};
    for (size_t r = 0; r < rows.size(); ++r)
        for (size_t k = 0; k < rows[r].size(); ++k) {
            const size_t t = letters.find(rows[r][k]);
            if (t == std::string::npos) continue;
            const int col = static_cast<int>(k) + 1, row = static_cast<int>(r) + 1;
            const int px = 492 + 2 * col, py = 94 + 2 * row + (col % 2 == 0 ? 1 : 0);
            for (int j = 0; j < 2; ++j)
                for (int i = 0; i < 2; ++i)
                    if (px + i < 616 && py + j < 195) c.set(px + i, py + j, colours[t]);
        }
}

void drawRoadSheet(Canvas& c) {
    // Picture for the road links (bit d = a road toward direction d), main roads on the left
    // half, minor roads from x 248: 30 x 32 pictures at ((links mod 8) x 31, (links div 8) x 33).
    for (int cls = 0; cls < 2; ++cls)
        for (int links = 1; links < 64; ++links) {
            const int x = (links % 8) * 31 + cls * 248, y = (links / 8) * 33;
            cairo_t* cr = c.layer(x, y, 30, 32); // keyed copies take the whole box: nothing outside it
            cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
            const double cx = x + 15, cy = y + 16;
            for (int d = 0; d < 6; ++d) {
                if ((links & (1 << d)) == 0) continue;
                // Direction d: 0 up, then clockwise, to the middle of that hexside.
                const double ang = -M_PI / 2 + d * M_PI / 3;
                cairo_move_to(cr, cx, cy);
                cairo_line_to(cr, cx + 16 * std::cos(ang), cy + 16 * std::sin(ang));
            }
            cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
            c.source(cr, pal::black);
            cairo_set_line_width(cr, cls == 0 ? 4 : 3);
            cairo_stroke_preserve(cr);
            c.source(cr, cls == 0 ? pal::cube(5, 2, 1) : pal::cube(5, 5, 4));
            cairo_set_line_width(cr, cls == 0 ? 2 : 1);
            cairo_stroke(cr);
            c.fold();
        }
}

void drawSidePanelSheet(Canvas& c) {
    c.fillRect(0, 0, c.width(), c.height(), pal::olive);
    // Force strips 33 x 101 at x 369 (U.S.), 402 (British), 435 (Axis).
    const uint8_t faces[3] = {pal::olive, pal::khaki, pal::fieldGrey};
    for (int k = 0; k < 3; ++k) forceEmblem(c, 369 + 33 * k, 0, 33, 101, k + 1);
    // Status boxes 159 x 34 at (480, 200/233/266) and supply overlays at (320, 188 + 33 s).
    for (int k = 0; k < 3; ++k) {
        well(c, 480, 200 + 33 * k, 159, 34, faces[k]);
    }
    // The turn clock's strip 76 x 19 at (0, 20): the clock writes on a copy at (0, 0), black
    // for the wall clock and white for the time left.
    well(c, 0, 20, 76, 19, pal::midGrey);
    for (int s = 0; s < 4; ++s) {
        const int y = 188 + 33 * s;
        c.fillRect(320, y, 159, 34, kKey);
        for (int b = 0; b <= s; ++b) c.fillRect(326 + 12 * b, y + 24, 10, 6, b < 2 ? pal::cube(0, 5, 0) : pal::highlight);
    }
}

void drawPanelParts(Canvas& c) {
    c.fillRect(0, 0, c.width(), c.height(), pal::olive);
    auto glyph = [&c](const std::function<void(cairo_t*)>& draw) {
        cairo_t* cr = c.layer();
        draw(cr);
        c.fold();
    };
    // Step boxes 16 x 24: a lost step (321, 73); no such step, neutral (337, 73) and by force
    // (337 + 16 f, 73).
    c.fillRect(321, 73, 16, 24, pal::darkGrey);
    c.bevel(321, 73, 16, 24, pal::midGrey, pal::black, 1);
    glyph([&c](cairo_t* cr) {
        c.source(cr, pal::red);
        cairo_set_line_width(cr, 2);
        cairo_move_to(cr, 324, 78);
        cairo_line_to(cr, 334, 92);
        cairo_move_to(cr, 334, 78);
        cairo_line_to(cr, 324, 92);
        cairo_stroke(cr);
    });
    const uint8_t forces[4] = {pal::cube(1, 1, 0), pal::cube(2, 3, 1), pal::cube(3, 3, 1), pal::cube(2, 2, 2)};
    for (int f = 0; f < 4; ++f) {
        c.fillRect(337 + 16 * f, 73, 16, 24, forces[f]);
        c.bevel(337 + 16 * f, 73, 16, 24, pal::black, pal::cube(3, 3, 2), 1);
    }
    // Strength number background (402, 73) 25 x 17 and its work box below.
    c.fillRect(402, 73, 25, 17, kKey);
    c.fillRect(402, 73, 25, 17, pal::black);
    c.frameRect(402, 73, 25, 17, pal::khaki);
    c.fillRect(402, 91, 25, 17, kKey);
    // Attack boxes 24 x 16 at (456, b + 16 ready): b = 73 attack value, 121 artillery, 153
    // engineer, 185 supply; the dim row is "not ready".
    const int bases[4] = {73, 121, 153, 185};
    for (int kind = 0; kind < 4; ++kind)
        for (int ready = 0; ready < 2; ++ready) {
            const int x = 456, y = bases[kind] + 16 * ready;
            c.fillRect(x, y, 24, 16, ready == 1 ? pal::darkRed : pal::cube(1, 0, 0));
            c.frameRect(x, y, 24, 16, pal::black);
            if (kind == 0) continue;
            glyph([&](cairo_t* cr) {
                c.source(cr, ready == 1 ? pal::highlight : pal::midGrey);
                cairo_set_line_width(cr, 1.5);
                if (kind == 1) { // artillery: a shell burst
                    star(cr, x + 12, y + 8, 5.5);
                    cairo_fill(cr);
                } else if (kind == 2) { // engineer: the bridge sign
                    cairo_move_to(cr, x + 6, y + 12);
                    cairo_line_to(cr, x + 6, y + 4.5);
                    cairo_line_to(cr, x + 18, y + 4.5);
                    cairo_line_to(cr, x + 18, y + 12);
                    cairo_move_to(cr, x + 12, y + 4.5);
                    cairo_line_to(cr, x + 12, y + 12);
                    cairo_stroke(cr);
                } else { // supply: a jerrycan
                    cairo_rectangle(cr, x + 8, y + 3, 8, 11);
                    cairo_fill(cr);
                }
            });
        }
    c.fillRect(431, 74, 24, 16, kKey); // work box
    // Small number boxes 23 x 14 at (432, 122 + 14 v) and their work box (431, 93).
    const uint8_t small[4] = {pal::cube(0, 1, 0), pal::cube(0, 0, 1), pal::cube(1, 1, 1), pal::cube(1, 0, 1)};
    for (int v = 0; v < 4; ++v) {
        c.fillRect(432, 122 + 14 * v, 23, 14, small[v]);
        c.frameRect(432, 122 + 14 * v, 23, 14, pal::black);
    }
    c.fillRect(431, 93, 23, 14, kKey);
    // Unit status icons 24 x 24 at (321, 98) staying, (321, 123) moving, (321, 148) refused.
    c.fillRect(321, 98, 24, 75, kKey);
    glyph([&c](cairo_t* cr) {
        c.source(cr, pal::black);
        cairo_arc(cr, 333, 110, 7, 0, 2 * M_PI);
        cairo_fill(cr);
        c.source(cr, pal::midGrey);
        cairo_arc(cr, 333, 110, 5.5, 0, 2 * M_PI);
        cairo_fill(cr);
        cairo_move_to(cr, 325, 135);
        cairo_line_to(cr, 333, 135);
        cairo_line_to(cr, 333, 129);
        cairo_line_to(cr, 342, 135);
        cairo_line_to(cr, 333, 141);
        cairo_line_to(cr, 333, 135);
        c.source(cr, pal::cube(0, 5, 0));
        cairo_close_path(cr);
        cairo_fill_preserve(cr);
        c.source(cr, pal::black);
        cairo_set_line_width(cr, 1);
        cairo_stroke(cr);
        c.source(cr, pal::red);
        cairo_set_line_width(cr, 3);
        cairo_move_to(cr, 326, 153);
        cairo_line_to(cr, 340, 167);
        cairo_move_to(cr, 340, 153);
        cairo_line_to(cr, 326, 167);
        cairo_stroke(cr);
    });
    // Division marks 17 x 21: the whole division selected (347, 100) or not (381, 100): a pennant.
    for (int k = 0; k < 2; ++k) {
        const int x = k == 0 ? 347 : 381, y = 100;
        c.fillRect(x, y, 17, 21, kKey);
        c.vLine(x + 3, y + 1, 19, pal::black);
        glyph([&](cairo_t* cr) {
            cairo_move_to(cr, x + 4, y + 2);
            cairo_line_to(cr, x + 16, y + 6);
            cairo_line_to(cr, x + 4, y + 10);
            cairo_close_path(cr);
            c.source(cr, k == 0 ? pal::highlight : pal::midGrey);
            cairo_fill_preserve(cr);
            c.source(cr, pal::black);
            cairo_set_line_width(cr, 1);
            cairo_stroke(cr);
        });
    }
    // Indicator lamps 17 x 17 at (322 lit / 340 unlit, 181).
    for (int k = 0; k < 2; ++k) {
        const int x = k == 0 ? 322 : 340;
        c.fillRect(x, 181, 17, 17, kKey);
        glyph([&c, k, x](cairo_t* cr) {
            cairo_arc(cr, x + 8.5, 189.5, 7.5, 0, 2 * M_PI);
            c.source(cr, pal::black);
            cairo_fill(cr);
            cairo_arc(cr, x + 8.5, 189.5, 6, 0, 2 * M_PI);
            c.source(cr, k == 0 ? pal::cube(5, 1, 0) : pal::cube(2, 1, 0));
            cairo_fill(cr);
            if (k == 0) {
                cairo_arc(cr, x + 6.5, 187.5, 2, 0, 2 * M_PI);
                c.source(cr, pal::highlight);
                cairo_fill(cr);
            }
        });
    }
    // Movement-class pictures 52 x 24 at (482 Axis / 535 others, 73 + 24 d).
    static const char* names[6] = {"LEG", "WHEEL", "HALF-TR", "TRACK", "FOOT", "MECH"};
    for (int d = 0; d < 6; ++d)
        for (int k = 0; k < 2; ++k) {
            const int x = k == 0 ? 482 : 535, y = 73 + 24 * d;
            c.fillRect(x, y, 52, 24, k == 0 ? pal::fieldGrey : pal::cube(2, 3, 1));
            c.bevel(x, y, 52, 24, pal::cube(4, 4, 3), pal::black, 1);
            glyph([&c, x, y, d](cairo_t* cr) {
                c.source(cr, pal::paper);
                drawText(cr, x + 26, y + 6, names[d], TextStyle{"DejaVu Sans Bold", 9, Align::Centre, 0});
            });
        }
}

void drawMarkerSheet(Canvas& c) {
    // Path pieces: marker m = 5 a + (b < a ? b : b - 1) + 1 shows the path entering through side a
    // and leaving through side b, 30 x 32 at (((m - 1) div 5) x 30, ((m - 1) mod 5) x 32); drawn
    // like the road pictures, centred on the hex.
    const double sideX[6] = {15, 30, 30, 15, 0, 0}, sideY[6] = {0, 8, 24, 32, 24, 8};
    for (int from = 0; from < 6; ++from)
        for (int to = 0; to < 6; ++to) {
            if (to == from) continue;
            const int m = 5 * from + (to < from ? to : to - 1) + 1;
            const int x = ((m - 1) / 5) * 30, y = ((m - 1) % 5) * 32;
            cairo_t* cr = c.layer(x, y, 30, 32);
            cairo_move_to(cr, x + sideX[from], y + sideY[from]);
            cairo_line_to(cr, x + 15, y + 16);
            cairo_line_to(cr, x + (15 + sideX[to]) / 2, y + (16 + sideY[to]) / 2);
            cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
            cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
            c.source(cr, pal::black);
            cairo_set_line_width(cr, 4);
            cairo_stroke_preserve(cr);
            c.source(cr, pal::highlight);
            cairo_set_line_width(cr, 2);
            cairo_stroke(cr);
            // An arrowhead toward the exit side.
            const double ex = x + (15 + sideX[to]) / 2, ey = y + (16 + sideY[to]) / 2;
            const double dx = sideX[to] - 15, dy = sideY[to] - 16, len = std::sqrt(dx * dx + dy * dy);
            const double ux = dx / len, uy = dy / len;
            cairo_move_to(cr, ex + ux * 5, ey + uy * 5);
            cairo_line_to(cr, ex - uy * 4, ey + ux * 4);
            cairo_line_to(cr, ex + uy * 4, ey - ux * 4);
            cairo_close_path(cr);
            c.source(cr, pal::highlight);
            cairo_fill_preserve(cr);
            c.source(cr, pal::black);
            cairo_set_line_width(cr, 1);
            cairo_stroke(cr);
            c.fold();
        }
}

void drawCardSheet(Canvas& c) {
    c.fillRect(0, 0, c.width(), c.height(), pal::paper);
    // Weather pictures 38 x 32 at (code x 39 - 38, 45), codes 1-3.
    for (int code = 1; code <= 3; ++code) weatherPicture(c, code * 39 - 38, 45, 38, 32, code);
    // Force emblems 30 x 31 at (force x 31 + 1, 78); at (1, 78) the one crossed out.
    for (int f = 0; f <= 3; ++f) forceEmblem(c, f * 31 + 1, 78, 30, 31, f == 0 ? 1 : f);
    cairo_t* cr = c.layer();
    c.source(cr, pal::red);
    cairo_set_line_width(cr, 3);
    cairo_move_to(cr, 3, 80);
    cairo_line_to(cr, 29, 107);
    cairo_move_to(cr, 29, 80);
    cairo_line_to(cr, 3, 107);
    cairo_stroke(cr);
    c.fold();
    // Operations-bar rows 7 pixels a point, at y 111, 123, 138, 148, 158, 168, 178.
    const int rows[7] = {111, 123, 138, 148, 158, 168, 178};
    const uint8_t colours[7] = {pal::midGrey, pal::cube(0, 4, 0), pal::cube(0, 5, 0), pal::cube(0, 3, 5),
                                pal::highlight, pal::red, pal::lightGrey};
    for (int k = 0; k < 7; ++k)
        for (int p = 0; p < 28; ++p) {
            c.fillRect(4 + 7 * p, rows[k], 6, 8, colours[k]);
            c.frameRect(4 + 7 * p, rows[k], 6, 8, pal::black);
        }
    // Own-unit mark 30 x 30 at (235, 13).
    c.fillRect(235, 13, 30, 30, kKey);
    c.frameRect(235, 13, 30, 30, pal::highlight);
}

void drawCardBackground(Canvas& c, int variant) {
    // The hex card: a paper card with a header strip; the second variant (nothing of the hex is
    // known for certain) is a greyer card with a dark strip.
    const int w = c.width(), h = c.height();
    agedPaper(c, 0, 0, w, h, variant == 0 ? pal::paper : pal::darkPaper, variant == 0 ? pal::darkPaper : pal::cube(3, 3, 2),
              30u + static_cast<uint32_t>(variant));
    c.fillRect(0, 0, w, 22, variant == 0 ? pal::olive : pal::fieldGrey);
    c.hLine(0, 22, w, pal::black);
    c.bevel(0, 0, w, h, pal::white, pal::cube(2, 2, 1), 2);
    c.frameRect(0, 0, w, h, pal::black);
}

void drawMiscSheet(Canvas& c) {
    c.fillRect(0, 0, c.width(), c.height(), pal::olive);
    c.bevel(0, 0, c.width(), c.height(), pal::cube(3, 4, 2), pal::cube(1, 1, 0), 2);
}

namespace {

// A winter landscape in flat bands of colour: sky, far hills with firs, a snowy ridge and an
// armoured vehicle of the force in silhouette; `wrecked` leaves it burning under a darker sky.
void winterScene(Canvas& c, int w, int h, int force, bool wrecked, double tankAt = 0.38) {
    const int horizon = h * 62 / 100;
    const uint8_t dusk[5] = {pal::cube(1, 1, 2), pal::cube(2, 2, 3), pal::cube(3, 3, 4), pal::cube(4, 3, 3), pal::cube(5, 4, 3)};
    const uint8_t night[5] = {pal::black, pal::cube(1, 1, 1), pal::cube(1, 1, 2), pal::cube(2, 1, 1), pal::cube(3, 1, 0)};
    const uint8_t* sky = wrecked ? night : dusk;
    for (int k = 0; k < 5; ++k) c.fillRect(0, horizon * k / 5, w, horizon / 5 + 1, sky[k]);
    contours(c, 0, horizon, w, h - horizon, pal::snow, pal::ice, 40.0 * w / 300, 3, static_cast<uint32_t>(force) * 7u);
    cairo_t* cr = c.layer();
    const double s = w / 300.0;
    c.source(cr, wrecked ? pal::cube(1, 1, 1) : pal::cube(2, 2, 3));
    cairo_move_to(cr, 0, horizon);
    for (int x = 0; x <= w; x += 10) cairo_line_to(cr, x, horizon - (18 + 10 * noise(x / (40.0 * s), 1, 5)) * s);
    cairo_line_to(cr, w, horizon);
    cairo_close_path(cr);
    cairo_fill(cr);
    c.source(cr, pal::cube(1, 1, 1));
    for (int k = 0; k < 14; ++k) {
        const double tx = 8 * s + k * (w - 16 * s) / 13.0 + 6 * s * noise(k, 2, 9), ty = horizon - (6 + 10 * noise(k, 3, 9)) * s;
        cairo_move_to(cr, tx, ty - 16 * s);
        cairo_line_to(cr, tx + 6 * s, ty + 6 * s);
        cairo_line_to(cr, tx - 6 * s, ty + 6 * s);
        cairo_close_path(cr);
    }
    cairo_fill(cr);
    c.source(cr, pal::ice);
    cairo_move_to(cr, 0, h * 0.78);
    cairo_curve_to(cr, w * 0.3, h * 0.66, w * 0.6, h * 0.64, w, h * 0.74);
    cairo_line_to(cr, w, h);
    cairo_line_to(cr, 0, h);
    cairo_close_path(cr);
    cairo_fill(cr);
    c.source(cr, pal::black);
    const double tx = w * tankAt, ty = h * 0.66;
    const double gun = force == 3 ? 62 : 40;
    cairo_rectangle(cr, tx, ty - 14 * s, 80 * s, 12 * s);
    if (wrecked) { // turret knocked askew, gun down
        cairo_save(cr);
        cairo_translate(cr, tx + 37 * s, ty - 20 * s);
        cairo_rotate(cr, 0.35);
        cairo_rectangle(cr, -15 * s, -6 * s, 30 * s, 12 * s);
        cairo_rectangle(cr, 13 * s, -2 * s, gun * 0.6 * s, 3 * s);
        cairo_restore(cr);
    } else {
        cairo_rectangle(cr, tx + 22 * s, ty - 26 * s, 30 * s, 12 * s);
        cairo_rectangle(cr, tx + 50 * s, ty - 22 * s, gun * s, 3 * s);
    }
    cairo_fill(cr);
    cairo_move_to(cr, tx - 6 * s, ty - 2 * s);
    cairo_line_to(cr, tx + 86 * s, ty - 2 * s);
    cairo_line_to(cr, tx + 78 * s, ty + 8 * s);
    cairo_line_to(cr, tx + 2 * s, ty + 8 * s);
    cairo_close_path(cr);
    cairo_fill(cr);
    if (wrecked) { // flames and smoke
        c.source(cr, pal::cube(2, 2, 2));
        for (int k = 0; k < 6; ++k) {
            cairo_new_sub_path(cr);
            cairo_arc(cr, tx + (30 + 8 * k) * s, ty - (40 + 18 * k) * s, (8 + 3 * k) * s, 0, 2 * M_PI);
        }
        cairo_fill(cr);
        c.source(cr, pal::cube(5, 3, 0));
        cairo_move_to(cr, tx + 20 * s, ty - 14 * s);
        cairo_curve_to(cr, tx + 26 * s, ty - 40 * s, tx + 36 * s, ty - 30 * s, tx + 40 * s, ty - 46 * s);
        cairo_curve_to(cr, tx + 46 * s, ty - 30 * s, tx + 56 * s, ty - 36 * s, tx + 58 * s, ty - 14 * s);
        cairo_close_path(cr);
        cairo_fill(cr);
    }
    c.fold();
}

} // namespace

void winterLandscape(Canvas& c, int w, int h, int force, bool wrecked, double tankAt) {
    winterScene(c, w, h, force, wrecked, tankAt);
}

void drawTurnPicture(Canvas& c, int force) {
    const int w = c.width(), h = c.height();
    winterScene(c, w, h, force, false);
    // Caption strip: the turn screen writes "<force> Turn <n>" on it (its label 1).
    const int strip = 30;
    // The strip's colours are dark enough for every caption colour of the game (white, yellow,
    // light blue) to read on them: olive drab, a dark khaki, field grey.
    c.fillRect(0, h - strip, w, strip, force == 3 ? pal::fieldGrey : force == 2 ? pal::cube(2, 2, 1) : pal::olive);
    c.hLine(0, h - strip, w, pal::black);
    forceEmblem(c, 6, h - strip + 3, 24, 24, force);
    forceEmblem(c, w - 30, h - strip + 3, 24, 24, force);
    c.frameRect(0, 0, w, h, pal::black);
}

void drawEndPicture(Canvas& c, int code) {
    // Codes 1 Allied victory, 2 Allied defeat, 3 Axis victory, 4 Axis defeat; anything else
    // the plain scene. The winner's armour stands; the loser's burns.
    const bool allied = code == 1 || code == 2, won = code == 1 || code == 3;
    const int force = allied ? 1 : 3;
    winterScene(c, c.width(), c.height(), (code >= 1 && code <= 4) ? force : 1, code == 2 || code == 4, 0.1);
    const char* title = code == 1 ? "ALLIED VICTORY" : code == 2 ? "ALLIED DEFEAT" : code == 3 ? "AXIS VICTORY"
                      : code == 4 ? "AXIS DEFEAT" : "THE END";
    cairo_t* cr = c.layer();
    TextStyle style{"DejaVu Serif Bold", 40, Align::Centre, 6};
    c.source(cr, pal::black, 0.8);
    drawText(cr, 323, 23, title, style);
    c.source(cr, won ? pal::highlight : pal::khaki);
    drawText(cr, 320, 20, title, style);
    c.source(cr, pal::paper);
    // Every scenario ends under this picture, the short ones in December: no dates that only
    // the campaign reaches.
    drawText(cr, 320, 72, "THE ARDENNES  \xC2\xB7  WINTER 1944 - 1945", TextStyle{"DejaVu Serif Bold", 12, Align::Centre, 2});
    c.fold();
    // The end screen lays its closing text on a paper panel at the left (the emblem of a
    // victory stands right of it, at 342,98) and its buttons on a plate along the foot.
    well(c, 24, 92, 308, 320, pal::paper);
    plate(c, 0, 422, c.width(), c.height() - 422);
    c.frameRect(0, 0, c.width(), c.height(), pal::black);
}

void drawMapBackdrop(Canvas& c) {
    // Tool bar (0-21) with the two indicator lamps' sockets at 295,1 and 352,1.
    c.fillRect(0, 0, 640, 22, pal::cube(1, 1, 0));
    c.bevel(0, 0, 640, 21, pal::cube(3, 4, 2), pal::black, 1);
    c.hLine(0, 21, 640, pal::black);
    for (int x : {294, 351}) well(c, x, 0, 19, 19, pal::black);
    // The map view (3, 22, 458 x 368) with its scroll bars right (462, 22, 12 x 368) and below
    // (3, 391, 458 x 12), in one black well.
    well(c, 1, 20, 476, 386, pal::black);
    c.vLine(0, 20, 386, pal::black); // the well starts one pixel in: nothing of the key beside it
    // Right-hand panel: force strip and minimap (479, 62 and 513, 62); the special-phase panel
    // (title 514, 167; slots from y 183 to 214); the status box (478, 233); turn and weather;
    // the allotment rows. The area 477,165 162x240 is what the panel gives back.
    plate(c, 476, 23, 164, 383);
    well(c, 477, 60, 162, 105, pal::black);
    well(c, 477, 165, 162, 52, pal::cube(1, 1, 0));
    well(c, 476, 231, 163, 38, pal::black);
    well(c, 477, 272, 162, 36, pal::cube(1, 1, 0));
    well(c, 477, 310, 162, 70, pal::cube(1, 1, 0));
    {
        cairo_t* cr = c.layer();
        c.source(cr, pal::khaki);
        drawText(cr, 557, 27, "ARDENNES 1944", TextStyle{"DejaVu Sans Bold", 10, Align::Centre, 2});
        c.fold();
    }
    // Stack panel along the bottom: the three unit slots and the summary (85 x 70 at 3, 91,
    // 179 and 390; y 407), the bridge pictures between them, the order buttons at the right.
    plate(c, 1, 405, 638, 75);
    for (int x : {3, 91, 179, 390}) well(c, x, 407, 85, 70, pal::cube(1, 1, 0));
    well(c, 477, 407, 162, 72, pal::cube(1, 1, 0));
}

} // namespace tavik::art
