// The pointer sheet: 16 x 16 pointers in a grid of 17-pixel cells (a one-pixel gutter around
// each), drawn as pixel art on the transparent key so that they read clearly on any map colour.
#include <cmath>
#include <functional>

#include "tools/art/artSheets.h"

namespace tavik::art {

namespace {

const std::unordered_map<char, uint8_t> kLegend = {
    {'k', pal::black}, {'w', pal::white},     {'y', pal::highlight}, {'r', pal::red},
    {'R', pal::darkRed}, {'s', pal::khaki},   {'n', pal::cube(3, 2, 0)}, {'g', pal::lightGrey},
    {'o', pal::olive}, {'G', pal::midGrey},   {'b', pal::friendlyBlue},
};

const std::vector<std::string> kArrow = {
    "k...............", "kk..............", "kwk.............", "kwwk............",
    "kwwwk...........", "kwwwwk..........", "kwwwwwk.........", "kwwwwwwk........",
    "kwwwwwwwk.......", "kwwwwwwwwk......", "kwwwwwkkkkk.....", "kwwkwwk.........",
    "kwk.kwwk........", "kk...kwwk.......", "k....kwwk.......", "......kk........",
};

const std::vector<std::string> kControlArrow = {
    "k...............", "kk..............", "kyk.............", "kyyk............",
    "kyyyk...........", "kyyyyk..........", "kyyyyyk.........", "kyyyyyyk........",
    "kyyyyyyyk.......", "kyyyyyyyyk......", "kyyyyykkkkk.....", "kyykyyk.........",
    "kyk.kyyk........", "kk...kyyk.......", "k....kyyk.......", "......kk........",
};

const std::vector<std::string> kHourglass = {
    "kkkkkkkkkkkk....", "knnnnnnnnnnk....", "kkkkkkkkkkkk....", ".kwwwwwwwwk.....",
    ".kwyyyyyywk.....", "..kwyyyywk......", "...kwyywk.......", "....kwwk........",
    "....kwyk........", "...kwwywk.......", "..kwwwywwk......", ".kwwyyyywwk.....",
    "kkkkkkkkkkkk....", "knnnnnnnnnnk....", "kkkkkkkkkkkk....", "................",
};

// A cairo drawing in one cell, without antialiasing so that the pixels stay crisp.
using CellDrawing = std::function<void(Canvas&, cairo_t*)>;

void inCell(Canvas& c, int x, int y, const CellDrawing& draw) {
    cairo_t* cr = c.layer(x, y, 16, 16);
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
    cairo_translate(cr, x, y);
    draw(c, cr);
    c.fold();
}

// Strokes the current path twice: a black outline, then the colour inside it.
void outlined(Canvas& c, cairo_t* cr, uint8_t colour, double width) {
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_SQUARE);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_MITER);
    c.source(cr, pal::black);
    cairo_set_line_width(cr, width + 2);
    cairo_stroke_preserve(cr);
    c.source(cr, colour);
    cairo_set_line_width(cr, width);
    cairo_stroke(cr);
}

void filledOutlined(Canvas& c, cairo_t* cr, uint8_t colour) {
    c.source(cr, colour);
    cairo_fill_preserve(cr);
    c.source(cr, pal::black);
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
}

// Crosshair: four arms around the hot spot with a gap in the middle.
void crosshair(Canvas& c, cairo_t* cr, double cx, double cy, uint8_t colour) {
    cairo_move_to(cr, cx, cy - 6);
    cairo_line_to(cr, cx, cy - 2);
    cairo_move_to(cr, cx, cy + 2);
    cairo_line_to(cr, cx, cy + 6);
    cairo_move_to(cr, cx - 6, cy);
    cairo_line_to(cr, cx - 2, cy);
    cairo_move_to(cr, cx + 2, cy);
    cairo_line_to(cr, cx + 6, cy);
    outlined(c, cr, colour, 1);
}

void plusSign(Canvas& c, cairo_t* cr, double x, double y) {
    // A small green plus: replacements.
    cairo_rectangle(cr, x + 2, y, 2, 6);
    cairo_rectangle(cr, x, y + 2, 6, 2);
    c.source(cr, pal::black);
    cairo_set_line_width(cr, 2);
    cairo_stroke_preserve(cr);
    c.source(cr, pal::cube(0, 5, 0));
    cairo_fill(cr);
}

} // namespace

void drawPointerSheet(Canvas& c) {
    // Cell (i, j) of the grid lies at (17 i + 1, 17 j + 1); only the cells the game names are drawn.
    // Type 5, the arrow; 14, the arrow over an enabled control; 6, busy.
    c.sprite(289, 1, kArrow, kLegend);
    c.sprite(391, 18, kControlArrow, kLegend);
    c.sprite(289, 18, kHourglass, kLegend);

    // Type 1 (7, 7): a plain white crosshair, the map pointer with nothing to do.
    inCell(c, 306, 18, [](Canvas& cv, cairo_t* cr) {
        crosshair(cv, cr, 7.5, 7.5, pal::white);
        cairo_rectangle(cr, 7, 7, 1, 1);
        cv.source(cr, pal::white);
        cairo_fill(cr);
    });
    // Type 7 (7, 7), also 17: attack an adjacent enemy: a red gun sight.
    inCell(c, 340, 1, [](Canvas& cv, cairo_t* cr) {
        cairo_arc(cr, 7.5, 7.5, 5.5, 0, 2 * M_PI);
        outlined(cv, cr, pal::red, 1);
        crosshair(cv, cr, 7.5, 7.5, pal::red);
        cairo_rectangle(cr, 7, 7, 1, 1);
        cv.source(cr, pal::red);
        cairo_fill(cr);
    });
    // Type 12 (7, 6): an enemy hex out of reach: the sight struck through.
    inCell(c, 374, 69, [](Canvas& cv, cairo_t* cr) {
        cairo_arc(cr, 7.5, 6.5, 5.5, 0, 2 * M_PI);
        outlined(cv, cr, pal::midGrey, 1);
        cairo_move_to(cr, 3.5, 10.5);
        cairo_line_to(cr, 11.5, 2.5);
        outlined(cv, cr, pal::red, 1);
    });
    // Type 13 (7, 7): move destination: four corner brackets round a dot.
    inCell(c, 374, 52, [](Canvas& cv, cairo_t* cr) {
        const double a = 1.5, b = 13.5, l = 4;
        cairo_move_to(cr, a, a + l);
        cairo_line_to(cr, a, a);
        cairo_line_to(cr, a + l, a);
        cairo_move_to(cr, b - l, a);
        cairo_line_to(cr, b, a);
        cairo_line_to(cr, b, a + l);
        cairo_move_to(cr, b, b - l);
        cairo_line_to(cr, b, b);
        cairo_line_to(cr, b - l, b);
        cairo_move_to(cr, a + l, b);
        cairo_line_to(cr, a, b);
        cairo_line_to(cr, a, b - l);
        outlined(cv, cr, pal::white, 1);
        cairo_rectangle(cr, 6.5, 6.5, 2, 2);
        outlined(cv, cr, pal::white, 1);
    });
    // Type 16 (7, 7): over a unit of the force to move: a small counter in a white frame.
    inCell(c, 374, 18, [](Canvas& cv, cairo_t* cr) {
        cairo_rectangle(cr, 2.5, 2.5, 10, 10);
        outlined(cv, cr, pal::white, 1);
        cairo_rectangle(cr, 4, 4, 7, 7);
        cv.source(cr, pal::olive);
        cairo_fill(cr);
        cairo_rectangle(cr, 4.5, 5.5, 6, 4);
        cv.source(cr, pal::white);
        cairo_set_line_width(cr, 1);
        cairo_stroke(cr);
        cairo_move_to(cr, 4.5, 5.5);
        cairo_line_to(cr, 10.5, 9.5);
        cairo_move_to(cr, 10.5, 5.5);
        cairo_line_to(cr, 4.5, 9.5);
        cairo_stroke(cr);
    });
    // Type 8 (7, 8): over the selected stack's own hex: a white ring.
    inCell(c, 374, 35, [](Canvas& cv, cairo_t* cr) {
        cairo_arc(cr, 7.5, 8.5, 5, 0, 2 * M_PI);
        outlined(cv, cr, pal::white, 1);
        cairo_rectangle(cr, 7, 8, 1, 1);
        cv.source(cr, pal::white);
        cairo_fill(cr);
    });
    // Type 2 (8, 8): place an air-interdiction marker: an aircraft seen from above.
    inCell(c, 340, 52, [](Canvas& cv, cairo_t* cr) {
        cairo_move_to(cr, 8, 1);
        cairo_line_to(cr, 9, 3);
        cairo_line_to(cr, 9, 6);
        cairo_line_to(cr, 15, 9);
        cairo_line_to(cr, 15, 10);
        cairo_line_to(cr, 9, 9);
        cairo_line_to(cr, 9, 12);
        cairo_line_to(cr, 11, 14);
        cairo_line_to(cr, 11, 15);
        cairo_line_to(cr, 5, 15);
        cairo_line_to(cr, 5, 14);
        cairo_line_to(cr, 7, 12);
        cairo_line_to(cr, 7, 9);
        cairo_line_to(cr, 1, 10);
        cairo_line_to(cr, 1, 9);
        cairo_line_to(cr, 7, 6);
        cairo_line_to(cr, 7, 3);
        cairo_close_path(cr);
        filledOutlined(cv, cr, pal::lightGrey);
    });
    // Type 3 (8, 6): armour replacement pick: a tank with a plus.
    inCell(c, 357, 18, [](Canvas& cv, cairo_t* cr) {
        cairo_rectangle(cr, 1.5, 7.5, 13, 4);   // hull
        filledOutlined(cv, cr, pal::olive);
        cairo_rectangle(cr, 5.5, 4.5, 6, 3);    // turret
        filledOutlined(cv, cr, pal::olive);
        cairo_move_to(cr, 11.5, 5.5);           // gun
        cairo_line_to(cr, 15, 5.5);
        cv.source(cr, pal::black);
        cairo_set_line_width(cr, 1);
        cairo_stroke(cr);
        cairo_rectangle(cr, 2.5, 11.5, 11, 2);  // tracks
        filledOutlined(cv, cr, pal::darkGrey);
        plusSign(cv, cr, 0, 0);
    });
    // Type 10 (8, 7): foot replacement pick: a helmet with a plus.
    inCell(c, 357, 1, [](Canvas& cv, cairo_t* cr) {
        cairo_move_to(cr, 2.5, 11.5);
        cairo_curve_to(cr, 2.5, 3.5, 13.5, 3.5, 13.5, 11.5);
        cairo_close_path(cr);
        filledOutlined(cv, cr, pal::olive);
        cairo_move_to(cr, 1, 12.5);
        cairo_line_to(cr, 15, 12.5);
        outlined(cv, cr, pal::olive, 1);
        plusSign(cv, cr, 0, 0);
    });
    // Type 11 (8, 6): supply pick: a jerrycan.
    inCell(c, 357, 69, [](Canvas& cv, cairo_t* cr) {
        cairo_rectangle(cr, 3.5, 3.5, 9, 11);
        filledOutlined(cv, cr, pal::olive);
        cairo_rectangle(cr, 5.5, 1.5, 4, 2);
        filledOutlined(cv, cr, pal::olive);
        cairo_move_to(cr, 4.5, 5.5);
        cairo_line_to(cr, 11.5, 13.5);
        cairo_move_to(cr, 11.5, 5.5);
        cairo_line_to(cr, 4.5, 13.5);
        cv.source(cr, pal::cube(1, 2, 0));
        cairo_set_line_width(cr, 1);
        cairo_stroke(cr);
    });
    // Type 9 (8, 7): place a Greif marker: a domino mask (commandos in borrowed uniforms).
    inCell(c, 340, 35, [](Canvas& cv, cairo_t* cr) {
        cairo_move_to(cr, 1.5, 5.5);
        cairo_curve_to(cr, 4, 3.5, 6, 4.5, 8, 5.5);
        cairo_curve_to(cr, 10, 4.5, 12, 3.5, 14.5, 5.5);
        cairo_line_to(cr, 14.5, 8.5);
        cairo_curve_to(cr, 12, 11.5, 10, 10.5, 8, 8.5);
        cairo_curve_to(cr, 6, 10.5, 4, 11.5, 1.5, 8.5);
        cairo_close_path(cr);
        filledOutlined(cv, cr, pal::darkGrey);
        cairo_rectangle(cr, 4, 6, 3, 2);
        cairo_rectangle(cr, 10, 6, 3, 2);
        cv.source(cr, pal::white);
        cairo_fill(cr);
    });
    // Type 4 (8, 8): blow a bridge: a burst.
    inCell(c, 357, 35, [](Canvas& cv, cairo_t* cr) {
        for (int k = 0; k < 16; ++k) {
            const double r = (k % 2 == 0) ? 7.5 : 3.5;
            const double a = k * M_PI / 8;
            const double x = 8 + r * std::cos(a), y = 8 + r * std::sin(a);
            if (k == 0) cairo_move_to(cr, x, y);
            else cairo_line_to(cr, x, y);
        }
        cairo_close_path(cr);
        filledOutlined(cv, cr, pal::red);
        cairo_arc(cr, 8, 8, 2.2, 0, 2 * M_PI);
        cv.source(cr, pal::highlight);
        cairo_fill(cr);
    });
    // Type 15 (6, 6): build a bridge: a span over water.
    inCell(c, 357, 52, [](Canvas& cv, cairo_t* cr) {
        cairo_rectangle(cr, 0, 9, 16, 5);
        cv.source(cr, pal::cube(1, 2, 4));
        cairo_fill(cr);
        cairo_move_to(cr, 0.5, 6.5);
        cairo_line_to(cr, 14.5, 6.5);
        outlined(cv, cr, pal::khaki, 1);
        cairo_move_to(cr, 2.5, 7.5);
        cairo_line_to(cr, 2.5, 12.5);
        cairo_move_to(cr, 7.5, 7.5);
        cairo_line_to(cr, 7.5, 12.5);
        cairo_move_to(cr, 12.5, 7.5);
        cairo_line_to(cr, 12.5, 12.5);
        outlined(cv, cr, pal::khaki, 1);
        cairo_rectangle(cr, 6, 6, 1, 1);
        cv.source(cr, pal::white);
        cairo_fill(cr);
    });
}

} // namespace tavik::art
