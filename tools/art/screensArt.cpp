// Sheets of the report, reference and pop-up screens: the overview markers (35), the combat
// panel (33), the status report (42), order-of-battle frames (44), message-log senders (46),
// nationality flags (54), the schedule screen (57), the end-of-game emblems (119), the sound
// sliders (125), the generals' portrait sheets and the pictures the game assigns by file name
// (order-of-battle and bridge-result pictures). Simple, clean pieces at the places the screens
// cut them; the screens that use them refine them.
#include <cmath>
#include <string>

#include "tools/art/artSheets.h"

namespace tavik::art {

namespace {

void label(Canvas& c, double x, double y, const std::string& text, uint8_t colour, double px, Align align,
           const char* font = "DejaVu Sans Bold") {
    cairo_t* cr = c.layer();
    c.source(cr, colour);
    drawText(cr, x, y, text, TextStyle{font, px, align, 0.5});
    c.fold();
}

void burst(Canvas& c, double cx, double cy, double r) {
    cairo_t* cr = c.layer();
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
    for (int k = 0; k < 16; ++k) {
        const double rr = (k % 2 == 0) ? r : r * 0.45, a = k * M_PI / 8;
        if (k == 0) cairo_move_to(cr, cx + rr * std::cos(a), cy + rr * std::sin(a));
        else cairo_line_to(cr, cx + rr * std::cos(a), cy + rr * std::sin(a));
    }
    cairo_close_path(cr);
    c.source(cr, pal::red);
    cairo_fill_preserve(cr);
    c.source(cr, pal::black);
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
    cairo_arc(cr, cx, cy, r * 0.3, 0, 2 * M_PI);
    c.source(cr, pal::highlight);
    cairo_fill(cr);
    c.fold();
}

} // namespace

void drawOverviewMarkers(Canvas& c) {
    // Unit markers g (1-17) at (7 g + 123, 0 / 7 / 14) for the U.S., British and Axis, 7 x 7.
    const uint8_t force[3] = {pal::friendlyBlue, pal::cube(2, 4, 5), pal::hostileRed};
    for (int f = 0; f < 3; ++f)
        for (int g = 1; g <= 17; ++g) {
            const int x = 7 * g + 123, y = 7 * f;
            c.frameRect(x, y, 7, 7, pal::black);
            if (g == 16) continue; // hidden: an empty box
            c.fillRect(x + 1, y + 1, 5, 5, force[f]);
            if (g <= 4) c.set(x + 3, y + 3, pal::black); // armoured classes get a centre dot
        }
    // Defended-hex markers (249, 0 Allied / 14 Axis), border markers (100, 0 / 9), combat mark.
    for (int k = 0; k < 2; ++k) {
        const int y = k == 0 ? 0 : 14;
        for (int j = 0; j < 7; ++j) {
            const int half = 3 - std::abs(j - 3);
            c.hLine(249 + 3 - half, y + j, 2 * half + 1, k == 0 ? pal::cube(0, 1, 3) : pal::black);
        }
        const int by = k == 0 ? 0 : 9;
        for (int j = 0; j < 8; ++j)
            for (int i = 0; i < 8; ++i)
                if ((i + j) % 2 == 0) c.set(100 + i, by + j, k == 0 ? pal::friendlyBlue : pal::hostileRed);
    }
    for (int k = 0; k < 7; ++k) {
        c.set(27 + k, 1 + k, pal::red);
        c.set(33 - k, 1 + k, pal::red);
    }
    burst(c, 13, 13, 11.5);
    // Force emblems 35 x 43 at (130 U.S., 95 British, 60 Axis; 154).
    forceEmblem(c, 130, 154, 35, 43, 1);
    forceEmblem(c, 95, 154, 35, 43, 2);
    forceEmblem(c, 60, 154, 35, 43, 3);
}

void drawCombatPanel(Canvas& c) {
    plate(c, 0, 0, c.width(), c.height());
    // Result cells 37 x 21 and, below them, the cell of each force (Axis 109, British 131, U.S. 153).
    const int xs[4] = {144, 187, 230, 273}, ys[4] = {3, 30, 57, 84};
    for (int x : xs) {
        for (int y : ys) well(c, x, y, 37, 21, pal::cube(1, 1, 0));
        c.fillRect(x, 109, 37, 21, pal::fieldGrey);
        c.fillRect(x, 131, 37, 21, pal::khaki);
        c.fillRect(x, 153, 37, 21, pal::olive);
        for (int y : {109, 131, 153}) c.bevel(x, y, 37, 21, pal::cube(4, 4, 3), pal::black, 1);
    }
    // The 50 x 50 ground tile at (40, 200) and the close view's frame (321, 201), 178 x 177, keyed.
    contours(c, 40, 200, 50, 50, pal::cube(3, 4, 2), pal::cube(2, 3, 1), 20, 3, 33);
    c.fillRect(321, 201, 178, 177, kKey);
    for (int d = 0; d < 6; ++d) c.frameRect(321 + d, 201 + d, 178 - 2 * d, 177 - 2 * d, d < 2 ? pal::black : pal::olive);
    c.bevel(327, 207, 166, 165, pal::black, pal::cube(3, 4, 2), 1);
}

void drawStatusSheet(Canvas& c) {
    plate(c, 0, 0, c.width(), c.height());
    // Column heading background (312, 336) 70 x 14 and the row cell (383, 120) 70 x 26.
    c.fillRect(312, 336, 70, 14, pal::cube(1, 1, 0));
    c.bevel(312, 336, 70, 14, pal::cube(3, 4, 2), pal::black, 1);
    well(c, 383, 120, 70, 26, pal::paper);
    // Holder pictures 33 x 101 at (387 Allied, 453 Axis; 10).
    forceEmblem(c, 387, 10, 33, 101, 1);
    forceEmblem(c, 453, 10, 33, 101, 3);
    // Place marks 4 x 4 at (486 Allied-held, 490 Axis-held, 494 selected; 0).
    c.fillRect(486, 0, 4, 4, pal::friendlyBlue);
    c.fillRect(490, 0, 4, 4, pal::hostileRed);
    c.fillRect(494, 0, 4, 4, pal::highlight);
    // Arrows 15 x 25 on the key colour at (0, 0) pointing up and (15, 0) pointing down.
    c.fillRect(0, 0, 30, 25, kKey);
    for (int k = 0; k < 2; ++k) {
        const bool up = k == 0;
        const double x = 15 * k + 7.5, tip = up ? 1 : 24, base = up ? 9 : 16, tail = up ? 24 : 1;
        cairo_t* cr = c.layer();
        cairo_move_to(cr, x, tip);
        cairo_line_to(cr, x - 6.5, base);
        cairo_line_to(cr, x - 2, base);
        cairo_line_to(cr, x - 2, tail);
        cairo_line_to(cr, x + 2, tail);
        cairo_line_to(cr, x + 2, base);
        cairo_line_to(cr, x + 6.5, base);
        cairo_close_path(cr);
        c.source(cr, pal::highlight);
        cairo_fill_preserve(cr);
        c.source(cr, pal::black);
        cairo_set_line_width(cr, 1);
        cairo_stroke(cr);
        c.fold();
    }
}

void drawFormationFrames(Canvas& c) {
    // Frames 30 x 30 at y 136: selected (0), formation in play (30), not in play (90).
    const int xs[3] = {0, 30, 90};
    const uint8_t colours[3] = {pal::highlight, pal::khaki, pal::midGrey};
    for (int k = 0; k < 3; ++k) {
        c.frameRect(xs[k], 136, 30, 30, pal::black);
        c.frameRect(xs[k] + 1, 137, 28, 28, colours[k]);
        c.frameRect(xs[k] + 2, 138, 26, 26, colours[k]);
    }
}

void drawSenderPictures(Canvas& c) {
    // 24 x 24 at (1 / 26 / 51, 175) for sender codes 1-3.
    const uint8_t faces[3] = {pal::hostileRed, pal::fieldGrey, pal::olive};
    for (int k = 0; k < 3; ++k) {
        const int x = 1 + 25 * k, y = 175;
        c.fillRect(x, y, 24, 24, faces[k]);
        c.bevel(x, y, 24, 24, pal::cube(4, 4, 4), pal::black, 1);
        cairo_t* cr = c.layer();
        c.source(cr, pal::paper);
        cairo_arc(cr, x + 12, y + 10, 4, 0, 2 * M_PI);
        cairo_fill(cr);
        cairo_move_to(cr, x + 4, y + 22);
        cairo_curve_to(cr, x + 5, y + 14, x + 19, y + 14, x + 20, y + 22);
        cairo_fill(cr);
        c.fold();
    }
}

void drawFlags(Canvas& c) {
    // Nationality flags 11 x 11 at y 106: other 0, U.S. 13, British 25, German 37.
    const int y = 106;
    c.fillRect(0, y, 11, 11, pal::midGrey);
    for (int j = 0; j < 11; ++j) c.hLine(13, y + j, 11, j % 2 == 0 ? pal::red : pal::white);
    c.fillRect(13, y, 5, 5, pal::cube(0, 0, 3));
    c.fillRect(25, y, 11, 11, pal::cube(0, 0, 3));
    c.hLine(25, y + 5, 11, pal::red);
    c.vLine(30, y, 11, pal::red);
    for (int k = 0; k < 11; ++k) {
        c.set(25 + k, y + k, pal::white);
        c.set(35 - k, y + k, pal::white);
    }
    c.fillRect(37, y, 11, 11, pal::fieldGrey);
    c.fillRect(41, y + 2, 3, 7, pal::black);
    c.fillRect(39, y + 4, 7, 3, pal::black);
    for (int x : {0, 13, 25, 37}) c.frameRect(x, y, 11, 11, pal::black);
}

void drawScheduleSheet(Canvas& c) {
    plate(c, 0, 0, c.width(), c.height());
    // Weather pictures 62 x 48 at (517 Allied view / 579 Axis view, 48 (code - 1)); the unknown
    // weather picture at (146, 304); the AM and PM cell frames 67 x 111 at (381 / 449, 0); the
    // reinforcement row background (68, 102) 51 x 26.
    for (int view = 0; view < 2; ++view)
        for (int code = 1; code <= 3; ++code) {
            const int x = view == 0 ? 517 : 579, y = 48 * (code - 1);
            // The picture above, a paper strip of 12 rows at its foot for the legend the
            // schedule writes there ("Clear", "Overcast", "Bleak").
            well(c, x, y, 62, 48, pal::paper);
            weatherPicture(c, x, y, 62, 36, code);
        }
    well(c, 146, 304, 62, 48, pal::cube(2, 2, 2));
    label(c, 177, 314, "?", pal::paper, 22, Align::Centre, "DejaVu Serif Bold");
    // The five supply pictures, 0 % to 100 %, 61 x 48 at (208 + 62 level, 304): a paper box
    // with the place of the force's flag (11 x 11 at 5, 5) and of its percentage (at 20, 4), over
    // a gauge of four cans, as many filled as the level.
    for (int level = 0; level <= 4; ++level) {
        const int x = 208 + 62 * level, y = 304;
        well(c, x, y, 61, 48, pal::paper);
        for (int k = 0; k < 4; ++k) {
            const int cx = x + 6 + 13 * k, cy = y + 22;
            c.fillRect(cx, cy, 11, 20, k < level ? pal::olive : pal::darkPaper);
            c.frameRect(cx, cy, 11, 20, pal::ink);
            c.fillRect(cx + 3, cy - 3, 5, 3, pal::ink);  // the can's spout
        }
    }
    // The marker pictures, 61 x 48: the Axis (Greif teams) at (0, 256), the Allied (air
    // interdiction) at (0, 352); the left half holds the picture, the right the count.
    for (int side = 0; side < 2; ++side) {
        const int x = 0, y = side == 0 ? 256 : 352;
        well(c, x, y, 61, 48, pal::paper);
        cairo_t* cr = c.layer();
        if (side == 0) {
            // A disguised jeep's white star under the German cross: the commandos.
            c.source(cr, pal::fieldGrey);
            cairo_arc(cr, x + 18, y + 24, 14, 0, 2 * M_PI);
            cairo_fill(cr);
            c.source(cr, pal::white);
            star(cr, x + 18, y + 24, 10);
            cairo_fill(cr);
            c.fold();
            cr = c.layer();
            balkenkreuz(c, cr, x + 28, y + 12, 12);
        } else {
            // An aircraft seen from above over the road it closes.
            c.source(cr, pal::cube(3, 3, 2));
            cairo_rectangle(cr, x + 4, y + 30, 30, 5);
            cairo_fill(cr);
            c.source(cr, pal::friendlyBlue);
            cairo_move_to(cr, x + 18, y + 6);
            cairo_line_to(cr, x + 20, y + 14);
            cairo_line_to(cr, x + 33, y + 20);
            cairo_line_to(cr, x + 33, y + 23);
            cairo_line_to(cr, x + 20, y + 21);
            cairo_line_to(cr, x + 20, y + 34);
            cairo_line_to(cr, x + 25, y + 38);
            cairo_line_to(cr, x + 25, y + 40);
            cairo_line_to(cr, x + 11, y + 40);
            cairo_line_to(cr, x + 11, y + 38);
            cairo_line_to(cr, x + 16, y + 34);
            cairo_line_to(cr, x + 16, y + 21);
            cairo_line_to(cr, x + 3, y + 23);
            cairo_line_to(cr, x + 3, y + 20);
            cairo_line_to(cr, x + 16, y + 14);
            cairo_close_path(cr);
            cairo_fill(cr);
        }
        c.fold();
    }
    for (int k = 0; k < 2; ++k) {
        const int x = k == 0 ? 381 : 449;
        c.fillRect(x, 0, 67, 111, kKey);
        for (int d = 0; d < 2; ++d) c.frameRect(x + d, d, 67 - 2 * d, 111 - 2 * d, pal::highlight);
    }
    well(c, 68, 102, 51, 26, pal::paper);
}

void drawEndEmblems(Canvas& c) {
    c.fillRect(0, 0, c.width(), c.height(), kKey);
    // Victory emblems 256 x 237: Allied at (312, 236), Axis at (30, 236), keyed.
    for (int k = 0; k < 2; ++k) {
        const int x = k == 0 ? 312 : 30, y = 236;
        cairo_t* cr = c.layer();
        const double cx = x + 128, cy = y + 118;
        // A laurel wreath of leaves round the side's mark.
        c.source(cr, pal::cube(4, 4, 1));
        for (int side = -1; side <= 1; side += 2)
            for (int leaf = 0; leaf < 11; ++leaf) {
                const double a = M_PI / 2 + side * (0.3 + leaf * 0.24);
                const double lx = cx + 100 * std::cos(a), ly = cy + 100 * std::sin(a);
                cairo_save(cr);
                cairo_translate(cr, lx, ly);
                cairo_rotate(cr, a + side * 0.6);
                cairo_scale(cr, 14, 6);
                cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
                cairo_restore(cr);
                cairo_fill(cr);
            }
        c.source(cr, k == 0 ? pal::olive : pal::fieldGrey);
        cairo_arc(cr, cx, cy, 80, 0, 2 * M_PI);
        cairo_fill_preserve(cr);
        c.source(cr, pal::black);
        cairo_set_line_width(cr, 3);
        cairo_stroke(cr);
        if (k == 0) {
            c.source(cr, pal::white);
            star(cr, cx, cy, 66);
            cairo_fill(cr);
        } else {
            balkenkreuz(c, cr, cx, cy, 110);
        }
        c.fold();
    }
}

void drawSliders(Canvas& c) {
    c.fillRect(0, 0, c.width(), c.height(), pal::olive);
    // Track (1, 93) 128 x 32, knob (1, 127) 15 x 22 keyed, scales (154, 106) and (154, 116) 112 x 9.
    well(c, 1, 93, 128, 32, pal::cube(1, 1, 0));
    c.hLine(8, 108, 114, pal::black);
    c.hLine(8, 109, 114, pal::cube(3, 3, 2));
    c.fillRect(1, 127, 15, 22, kKey);
    panel(c, 3, 128, 11, 20, pal::khaki, 1);
    c.hLine(5, 137, 7, pal::black);
    for (int s = 0; s < 2; ++s) {
        const int y = s == 0 ? 106 : 116;
        c.fillRect(154, y, 112, 9, pal::olive);
        for (int k = 0; k <= 10; ++k) c.vLine(154 + 1 + k * 11, y + (k % 5 == 0 ? 0 : 4), k % 5 == 0 ? 9 : 5, pal::paper);
    }
}

void drawPortraitSheet(Canvas& c, int sheet) {
    // Twelve 131 x 131 cells at (132 (n mod 4) + 1, 132 (n div 4) + 1).
    c.fillRect(0, 0, c.width(), c.height(), pal::black);
    for (int n = 0; n < 12; ++n) {
        const int x = 132 * (n % 4) + 1, y = 132 * (n / 4) + 1;
        c.fillRect(x, y, 131, 131, pal::darkPaper);
        cairo_t* cr = c.layer();
        c.source(cr, pal::cube(1, 1, 0));
        cairo_move_to(cr, x + 15, y + 131);
        cairo_curve_to(cr, x + 20, y + 92, x + 111, y + 92, x + 116, y + 131);
        cairo_fill(cr);
        cairo_arc(cr, x + 65.5, y + 62, 22, 0, 2 * M_PI);
        cairo_fill(cr);
        cairo_move_to(cr, x + 38, y + 48); // the peaked cap
        cairo_curve_to(cr, x + 42, y + 20, x + 90, y + 20, x + 94, y + 48);
        cairo_line_to(cr, x + 100, y + 52);
        cairo_line_to(cr, x + 34, y + 52);
        cairo_close_path(cr);
        cairo_fill(cr);
        c.source(cr, pal::ink);
        drawText(cr, x + 65.5, y + 112, "No. " + std::to_string(sheet * 12 + n + 1),
                 TextStyle{"DejaVu Sans Bold", 10, Align::Centre, 0});
        c.fold();
        c.bevel(x, y, 131, 131, pal::paper, pal::cube(2, 2, 1), 2);
    }
}

void drawViewPicture(Canvas& c, const char* title, const char* subtitle, int force) {
    plate(c, 0, 0, c.width(), c.height());
    forceEmblem(c, 12, 14, 40, 46, force);
    label(c, c.width() / 2.0 + 20, 20, title, pal::paper, 20, Align::Centre, "DejaVu Serif Bold");
    label(c, c.width() / 2.0 + 20, 50, subtitle, pal::khaki, 11, Align::Centre);
}

} // namespace tavik::art
