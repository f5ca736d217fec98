// The counter parts sheet (bitmap 14): everything a 24 x 24 unit counter is composed from, in
// the grids the counter drawing reads, plus the map's small parts (supply bars, cost boxes,
// city label strips). Parts are drawn on the transparent key unless they are copied opaque.
#include <cmath>
#include <string>

#include "tools/art/artSheets.h"

namespace tavik::art {

namespace {

// A 3 x 5 digit font for the designation labels.
const char* const kDigits[10][5] = {
    {"###", "#.#", "#.#", "#.#", "###"}, {".#.", "##.", ".#.", ".#.", "###"}, {"###", "..#", "###", "#..", "###"},
    {"###", "..#", "###", "..#", "###"}, {"#.#", "#.#", "###", "..#", "..#"}, {"###", "#..", "###", "..#", "###"},
    {"###", "#..", "###", "#.#", "###"}, {"###", "..#", "..#", ".#.", ".#."}, {"###", "#.#", "###", "#.#", "###"},
    {"###", "#.#", "###", "..#", "###"}};

void tinyNumber(Canvas& c, int x, int y, int w, int value, uint8_t colour) {
    const std::string text = std::to_string(value);
    const int width = static_cast<int>(text.size()) * 4 - 1;
    int left = x + (w - width) / 2;
    for (char ch : text) {
        const int d = ch - '0';
        for (int j = 0; j < 5; ++j)
            for (int i = 0; i < 3; ++i)
                if (kDigits[d][j][i] == '#') c.set(left + i, y + j, colour);
        left += 4;
    }
}

// NATO symbol of a unit class in a 15 x 11 box.
void natoSymbol(Canvas& c, int x, int y, int cls) {
    const uint8_t ink = pal::black;
    c.frameRect(x, y, 15, 11, ink);
    cairo_t* cr = c.layer(x, y, 15, 11);
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
    c.source(cr, ink);
    cairo_set_line_width(cr, 1);
    auto cross = [&]() {
        cairo_move_to(cr, x + 0.5, y + 0.5);
        cairo_line_to(cr, x + 14.5, y + 10.5);
        cairo_move_to(cr, x + 14.5, y + 0.5);
        cairo_line_to(cr, x + 0.5, y + 10.5);
    };
    auto track = [&]() {
        cairo_move_to(cr, x + 4.5, y + 2.5);
        cairo_line_to(cr, x + 10.5, y + 2.5);
        cairo_arc(cr, x + 10.5, y + 5.5, 3, -M_PI / 2, M_PI / 2);
        cairo_line_to(cr, x + 4.5, y + 8.5);
        cairo_arc(cr, x + 4.5, y + 5.5, 3, M_PI / 2, 3 * M_PI / 2);
    };
    switch (cls) {
    case 0: track(); break;                                   // armour
    case 1: track(); cairo_move_to(cr, x + 7.5, y + 2.5); cairo_line_to(cr, x + 7.5, y + 8.5); break; // tank destroyer
    case 2: cross(); cairo_stroke(cr); track(); break;         // mechanised
    case 3: cross(); cairo_move_to(cr, x + 7.5, y + 0.5); cairo_line_to(cr, x + 7.5, y + 10.5); break; // motorised
    case 4: cairo_move_to(cr, x + 0.5, y + 10.5); cairo_line_to(cr, x + 7.5, y + 1.5); cairo_line_to(cr, x + 14.5, y + 10.5); break; // anti-tank
    case 5: cairo_move_to(cr, x + 0.5, y + 10.5); cairo_line_to(cr, x + 14.5, y + 0.5); break; // recon
    case 6: case 7: // engineers: the bridge sign
        cairo_move_to(cr, x + 3.5, y + 7.5);
        cairo_line_to(cr, x + 3.5, y + 3.5);
        cairo_line_to(cr, x + 11.5, y + 3.5);
        cairo_line_to(cr, x + 11.5, y + 7.5);
        cairo_move_to(cr, x + 7.5, y + 3.5);
        cairo_line_to(cr, x + 7.5, y + 7.5);
        if (cls == 7) {
            cairo_stroke(cr);
            cairo_move_to(cr, x + 1.5, y + 9.5);
            cairo_line_to(cr, x + 13.5, y + 9.5);
        }
        break;
    case 8: cross(); break; // infantry
    case 9: cross(); cairo_stroke(cr); cairo_move_to(cr, x + 5.5, y + 10.5); cairo_line_to(cr, x + 7.5, y + 7.5); cairo_line_to(cr, x + 9.5, y + 10.5); break; // mountain
    case 10: cross(); cairo_stroke(cr); cairo_arc(cr, x + 5, y + 3, 2, M_PI, 2 * M_PI); cairo_arc(cr, x + 10, y + 3, 2, M_PI, 2 * M_PI); break; // airborne
    case 11: cross(); cairo_stroke(cr); cairo_move_to(cr, x + 3.5, y + 2.5); cairo_line_to(cr, x + 11.5, y + 2.5); break; // glider
    case 12: cross(); cairo_stroke(cr); cairo_move_to(cr, x + 3.5, y + 1.5); cairo_line_to(cr, x + 7.5, y + 3.5); cairo_line_to(cr, x + 11.5, y + 1.5); break; // Luftwaffe field
    case 13: cairo_arc(cr, x + 7.5, y + 5.5, 2, 0, 2 * M_PI); cairo_fill(cr); break; // artillery
    case 14: cairo_arc(cr, x + 7.5, y + 6.5, 1.5, 0, 2 * M_PI); cairo_fill(cr); cairo_move_to(cr, x + 7.5, y + 4.5); cairo_line_to(cr, x + 7.5, y + 1.5); cairo_move_to(cr, x + 5.5, y + 3.5); cairo_line_to(cr, x + 7.5, y + 1.5); cairo_line_to(cr, x + 9.5, y + 3.5); break; // rocket
    default: cairo_move_to(cr, x + 0.5, y + 7.5); cairo_line_to(cr, x + 14.5, y + 7.5); break; // supply
    }
    cairo_stroke(cr);
    c.fold();
}

// The alternative symbols: small silhouettes of the equipment, 15 x 11.
void silhouette(Canvas& c, int x, int y, int cls) {
    const uint8_t ink = pal::black;
    cairo_t* cr = c.layer(x, y, 15, 11);
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
    c.source(cr, ink);
    const bool tank = cls <= 2, truck = cls == 3 || cls == 15, gun = cls == 4 || cls == 13 || cls == 14;
    if (tank) {
        cairo_rectangle(cr, x + 1, y + 6, 13, 3);
        cairo_rectangle(cr, x + 4, y + 3, 6, 3);
        cairo_rectangle(cr, x + 10, y + 4, 5, 1);
        cairo_fill(cr);
        if (cls == 2) { cairo_rectangle(cr, x, y + 9, 4, 2); cairo_fill(cr); }
    } else if (truck) {
        cairo_rectangle(cr, x + 1, y + 3, 9, 5);
        cairo_rectangle(cr, x + 10, y + 5, 4, 3);
        cairo_fill(cr);
        cairo_arc(cr, x + 3.5, y + 9, 1.5, 0, 2 * M_PI);
        cairo_arc(cr, x + 11.5, y + 9, 1.5, 0, 2 * M_PI);
        cairo_fill(cr);
    } else if (gun) {
        cairo_set_line_width(cr, cls == 13 ? 2 : 1);
        cairo_move_to(cr, x + 4, y + 7);
        cairo_line_to(cr, x + 14, y + (cls == 4 ? 6 : 1));
        cairo_stroke(cr);
        cairo_arc(cr, x + 5, y + 8, 2, 0, 2 * M_PI);
        cairo_fill(cr);
        cairo_move_to(cr, x + 5, y + 8);
        cairo_line_to(cr, x, y + 10);
        cairo_stroke(cr);
    } else if (cls == 5) { // armoured car
        cairo_rectangle(cr, x + 2, y + 4, 11, 4);
        cairo_rectangle(cr, x + 5, y + 2, 4, 2);
        cairo_fill(cr);
        for (int k = 0; k < 3; ++k) cairo_arc(cr, x + 3.5 + 4 * k, y + 9, 1.2, 0, 2 * M_PI);
        cairo_fill(cr);
    } else if (cls == 6 || cls == 7) { // shovel
        cairo_rectangle(cr, x + 7, y + 1, 1, 6);
        cairo_fill(cr);
        cairo_move_to(cr, x + 5, y + 7);
        cairo_line_to(cr, x + 10, y + 7);
        cairo_line_to(cr, x + 7.5, y + 11);
        cairo_close_path(cr);
        cairo_fill(cr);
    } else { // a rifleman's helmet
        cairo_arc(cr, x + 7.5, y + 7, 5, M_PI, 2 * M_PI);
        cairo_fill(cr);
        cairo_rectangle(cr, x + 1, y + 7, 13, 1);
        cairo_fill(cr);
        if (cls == 10 || cls == 11) { // airborne: a canopy above
            cairo_arc(cr, x + 7.5, y + 2, 3, M_PI, 2 * M_PI);
            cairo_fill(cr);
        }
    }
    c.fold();
}

const uint8_t kBackgrounds[5] = {pal::fieldGrey, pal::cube(2, 2, 2), pal::cube(2, 3, 3), pal::olive, pal::khaki};

void counterChip(Canvas& c, int x, int y, uint8_t face) {
    c.fillRect(x, y, 24, 24, face);
    c.bevel(x, y, 24, 24, pal::cube(4, 4, 4), pal::black, 1);
}

} // namespace

void drawPartsSheet(Canvas& c) {
    // Designation labels n: 22 x 7 at ((n mod 11) x 23, (n div 11) x 7).
    for (int n = 1; n < 11 * 37; ++n) tinyNumber(c, (n % 11) * 23, (n / 11) * 7 + 1, 22, n, pal::white);
    // Unit-type symbols s (and the alternative ones, s + 16): 15 x 11 at (256 + (s mod 16) x 16, (s div 16) x 12).
    for (int s = 0; s < 16; ++s) {
        natoSymbol(c, 256 + s * 16, 0, s);
        silhouette(c, 256 + s * 16, 12, s);
    }
    // Size marks m: 16 x 4 at (256 + 17 m, 121): none, battalion, regiment, brigade, corps.
    for (int m = 1; m <= 4; ++m) {
        const int x = 256 + 17 * m, y = 121;
        if (m == 1 || m == 2) {
            for (int k = 0; k <= m; ++k) c.vLine(x + 8 - m * 2 + 3 * k - 1, y, 4, pal::black);
        } else {
            const int count = m == 3 ? 1 : 3;
            for (int k = 0; k < count; ++k) {
                const int cx = x + 8 - count * 2 + 4 * k;
                for (int j = 0; j < 4; ++j) {
                    c.set(cx + j - 1, y + j, pal::black);
                    c.set(cx + 2 - j, y + j, pal::black);
                }
            }
        }
    }
    // Backgrounds p: 24 x 24 at (256 + (p mod 10) x 25, 128 + (p div 10) x 25): 0-4 the counter
    // colours (Heer, SS, Luftwaffe, U.S., British), 47 the neutral one, 48 and 49 the Allied
    // and Axis entrenchment overlays.
    auto cell = [](int p) { return std::pair<int, int>{256 + (p % 10) * 25, 128 + (p / 10) * 25}; };
    for (int p = 0; p < 5; ++p) {
        const auto [x, y] = cell(p);
        counterChip(c, x, y, kBackgrounds[p]);
    }
    {
        const auto [x, y] = cell(47);
        counterChip(c, x, y, pal::midGrey);
    }
    for (int p = 48; p <= 49; ++p) {
        const auto [x, y] = cell(p);
        const uint8_t bag = p == 48 ? pal::cube(4, 3, 1) : pal::cube(3, 3, 2);
        for (int k = 0; k < 24; k += 3) {
            c.fillRect(x + k, y + 22, 2, 2, bag);
            c.fillRect(x, y + k, 2, 2, bag);
            c.fillRect(x + 22, y + k, 2, 2, bag);
        }
    }
    // Garrison markers 24 x 24 at y 253: Axis 256 (weak) and 281 (strong), Allied 306 and 331,
    // the fortified line at 481.
    const int gx[5] = {256, 281, 306, 331, 481};
    for (int g = 0; g < 5; ++g) {
        const int x = gx[g], y = 253;
        const bool axis = g < 2, strong = g == 1 || g == 3;
        counterChip(c, x, y, g == 4 ? pal::lightGrey : axis ? pal::fieldGrey : pal::olive);
        cairo_t* cr = c.layer(x, y, 24, 24);
        cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
        c.source(cr, g == 4 ? pal::black : pal::paper);
        cairo_set_line_width(cr, 1);
        for (int row = 0; row < (strong || g == 4 ? 2 : 1); ++row) {
            const double yy = y + 9.5 + 6 * row;
            cairo_move_to(cr, x + 3, yy);
            for (int k = 0; k < 6; ++k) cairo_line_to(cr, x + 5 + 3 * k, yy + ((k % 2) == 0 ? -3 : 0));
            cairo_stroke(cr);
        }
        c.fold();
    }
    // Status dots 6 x 6 at y 265 (full supply, in supply, out of supply, each drawn twice so
    // that both the counter's and the map's positions find them) and the not-ready dot.
    const uint8_t dots[6] = {pal::cube(0, 5, 0), pal::cube(0, 5, 0), pal::highlight, pal::highlight, pal::red, pal::red};
    for (int k = 0; k < 6; ++k) {
        c.fillRect(356 + 6 * k, 265, 6, 6, pal::black);
        c.fillRect(357 + 6 * k, 266, 4, 4, dots[k]);
    }
    c.fillRect(356, 253, 6, 6, pal::black);
    c.fillRect(357, 254, 4, 4, pal::white);
    // Supply-unit bars 11 x 3 at y 273: full supply (356, 367), not in full supply (378, 389), neutral (400).
    const uint8_t bars[5] = {pal::cube(0, 5, 0), pal::cube(0, 5, 0), pal::red, pal::red, pal::midGrey};
    for (int k = 0; k < 5; ++k) c.fillRect(356 + 11 * k, 273, 11, 3, bars[k]);
    // Stack pictures 22 x 7 at (256 + 22 n, 278) for the hex's stack codes 3-9 (n = code - 3):
    // a bar that shortens and reddens as the code rises.
    for (int n = 0; n < 7; ++n) {
        c.fillRect(256 + 22 * n, 278, 22, 7, pal::black);
        const uint8_t colour = n == 0 ? pal::highlight : n < 3 ? pal::cube(5, 3, 0) : n < 5 ? pal::red : pal::darkRed;
        c.fillRect(257 + 22 * n, 279, 20 - 3 * n, 5, colour);
    }
    // Movement-cost backgrounds 19 x 18 at (288 / 307 / 326, 294): normal, negative, during a move.
    const uint8_t costs[3] = {pal::cube(0, 2, 0), pal::darkRed, pal::darkGrey};
    for (int k = 0; k < 3; ++k) {
        c.fillRect(288 + 19 * k, 294, 19, 18, costs[k]);
        c.frameRect(288 + 19 * k, 294, 19, 18, pal::black);
    }
    // Division insignia k: 16 x 15 at ((k mod 15) x 17, 260 + (k div 15) x 16).
    static const uint8_t colours[7] = {pal::red, pal::highlight, pal::cube(0, 2, 5), pal::white,
                                       pal::cube(0, 4, 0), pal::cube(5, 3, 0), pal::black};
    for (int k = 1; k < 105; ++k) {
        const int x = (k % 15) * 17, y = 260 + (k / 15) * 16;
        cairo_t* cr = c.layer(x, y, 16, 15);
        cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
        const uint8_t a = colours[k % 7], b = colours[(k / 7 + 3) % 7 == k % 7 ? (k + 1) % 7 : (k / 7 + 3) % 7];
        c.source(cr, a);
        switch (k % 4) {
        case 0: cairo_rectangle(cr, x + 2, y + 2, 12, 11); break;
        case 1: cairo_arc(cr, x + 8, y + 7.5, 6, 0, 2 * M_PI); break;
        case 2:
            cairo_move_to(cr, x + 8, y + 1);
            cairo_line_to(cr, x + 15, y + 7.5);
            cairo_line_to(cr, x + 8, y + 14);
            cairo_line_to(cr, x + 1, y + 7.5);
            cairo_close_path(cr);
            break;
        default:
            cairo_move_to(cr, x + 2, y + 2);
            cairo_line_to(cr, x + 14, y + 2);
            cairo_line_to(cr, x + 14, y + 9);
            cairo_line_to(cr, x + 8, y + 14);
            cairo_line_to(cr, x + 2, y + 9);
            cairo_close_path(cr);
            break;
        }
        cairo_fill_preserve(cr);
        c.source(cr, pal::black);
        cairo_set_line_width(cr, 1);
        cairo_stroke(cr);
        c.source(cr, b);
        cairo_rectangle(cr, x + 6, y + 5, 4, 5);
        cairo_fill(cr);
        c.fold();
    }
    // The strip that clears a city-name cell (0, 372), 180 x 12.
    c.fillRect(0, 372, 180, 12, pal::darkGrey);
    // City label backgrounds 200 x 16 with 18 x 16 end caps at x 494: owner none (y 374),
    // Allied (358), Axis (326).
    const int ys[3] = {374, 358, 326};
    const uint8_t faces[3] = {pal::darkGrey, pal::cube(0, 1, 3), pal::cube(2, 0, 0)};
    for (int k = 0; k < 3; ++k) {
        c.fillRect(312, ys[k], 200, 16, faces[k]);
        c.hLine(312, ys[k], 200, pal::black);
        c.hLine(312, ys[k] + 15, 200, pal::black);
        c.vLine(312, ys[k], 16, pal::black);
        c.fillRect(494, ys[k], 18, 16, faces[k]);
        c.frameRect(494, ys[k], 18, 16, pal::black);
        for (int j = 1; j < 15; ++j) c.set(511 - std::abs(j - 8) / 2, ys[k] + j, kKey); // pointed end
    }
}

} // namespace tavik::art
