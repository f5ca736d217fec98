// The special-phase panel's cells of the side-panel sheet (15) and the panel sheet (17): the
// air-interdiction slots in their four states, the two title strips, the allotment icons and
// the "no eligible unit" mark; the Greif slots in their four states. The places are those the
// panel reads (data/res/bitmaps.json lists them).
#include <cmath>

#include "tools/art/artSheets.h"

namespace tavik::art {

namespace {

// A slot frame by state: 0 not available (dim, empty), 1 available, 2 chosen (lit frame),
// 3 placed (a dark socket with the marker's tick).
void slotFrame(Canvas& c, int x, int y, int w, int h, int state, uint8_t face) {
    const uint8_t faces[4] = {pal::darkGrey, face, pal::highlight, pal::cube(1, 1, 0)};
    c.fillRect(x, y, w, h, faces[state]);
    c.bevel(x, y, w, h, state == 2 ? pal::white : pal::cube(4, 4, 3), pal::black, 1);
    if (state == 2) c.frameRect(x + 1, y + 1, w - 2, h - 2, pal::red);
}

// An aircraft seen from above, centred on (cx, cy), `span` wide.
void aircraft(Canvas& c, double cx, double cy, double span, uint8_t colour) {
    cairo_t* cr = c.layer();
    c.source(cr, colour);
    const double s = span / 30.0;
    cairo_rectangle(cr, cx - 2 * s, cy - 8 * s, 4 * s, 16 * s);        // fuselage
    cairo_rectangle(cr, cx - 15 * s, cy - 3 * s, 30 * s, 4 * s);       // wings
    cairo_rectangle(cr, cx - 6 * s, cy + 6 * s, 12 * s, 2.5 * s);      // tail
    cairo_fill(cr);
    c.fold();
}

// A commando's beret badge: a dagger on a disc.
void greifBadge(Canvas& c, double cx, double cy, double r, uint8_t disc, uint8_t blade) {
    cairo_t* cr = c.layer();
    c.source(cr, disc);
    cairo_arc(cr, cx, cy, r, 0, 2 * M_PI);
    cairo_fill(cr);
    c.source(cr, blade);
    cairo_move_to(cr, cx, cy - r * 0.85);
    cairo_line_to(cr, cx + r * 0.18, cy + r * 0.3);
    cairo_line_to(cr, cx - r * 0.18, cy + r * 0.3);
    cairo_close_path(cr);
    cairo_fill(cr);
    cairo_rectangle(cr, cx - r * 0.45, cy + r * 0.3, r * 0.9, r * 0.14);
    cairo_rectangle(cr, cx - r * 0.1, cy + r * 0.44, r * 0.2, r * 0.4);
    cairo_fill(cr);
    c.fold();
}

void titleStrip(Canvas& c, int x, int y, const char* text) {
    c.fillRect(x, y, 93, 16, pal::cube(1, 1, 0));
    c.bevel(x, y, 93, 16, pal::cube(3, 3, 1), pal::black, 1);
    cairo_t* cr = c.layer();
    c.source(cr, pal::highlight);
    drawText(cr, x + 46.5, y + 2, text, TextStyle{"DejaVu Sans Bold", 9, Align::Centre, 0.5});
    c.fold();
}

// Allotment icons 14 x 16: a boot (foot replacements), a track wheel (armour), a jerrycan
// (supply); the selected look has a lit ground.
void allotmentIcon(Canvas& c, int x, int y, int kind, bool selected) {
    c.fillRect(x, y, 14, 16, selected ? pal::highlight : kKey);
    if (selected) c.frameRect(x, y, 14, 16, pal::black);
    cairo_t* cr = c.layer();
    c.source(cr, kind == 2 ? pal::cube(1, 2, 0) : pal::black);
    if (kind == 0) { // a boot
        cairo_move_to(cr, x + 4, y + 2);
        cairo_line_to(cr, x + 8, y + 2);
        cairo_line_to(cr, x + 8, y + 10);
        cairo_line_to(cr, x + 12, y + 11);
        cairo_line_to(cr, x + 12, y + 14);
        cairo_line_to(cr, x + 3, y + 14);
        cairo_close_path(cr);
        cairo_fill(cr);
    } else if (kind == 1) { // a tank's track wheel
        cairo_arc(cr, x + 7, y + 8, 5.5, 0, 2 * M_PI);
        cairo_fill(cr);
        c.source(cr, selected ? pal::highlight : pal::midGrey);
        cairo_arc(cr, x + 7, y + 8, 2.2, 0, 2 * M_PI);
        cairo_fill(cr);
    } else { // a jerrycan
        cairo_rectangle(cr, x + 3, y + 4, 8, 11);
        cairo_fill(cr);
        cairo_rectangle(cr, x + 5, y + 1.5, 3, 2.5);
        cairo_fill(cr);
        c.source(cr, pal::khaki);
        cairo_set_line_width(cr, 1);
        cairo_move_to(cr, x + 4, y + 5);
        cairo_line_to(cr, x + 10, y + 14);
        cairo_move_to(cr, x + 10, y + 5);
        cairo_line_to(cr, x + 4, y + 14);
        cairo_stroke(cr);
    }
    c.fold();
}

} // namespace

void drawSpecialPanelCells(Canvas& c) {
    // Air slots 38 x 22 at (330, 17 + 23 state).
    for (int state = 0; state < 4; ++state) {
        const int x = 330, y = 17 + 23 * state;
        slotFrame(c, x, y, 38, 22, state, pal::cube(2, 3, 4));
        if (state != 0) aircraft(c, x + 19, y + 11, 24, state == 3 ? pal::highlight : pal::black);
    }
    titleStrip(c, 546, 1, "AIR STRIKES");
    titleStrip(c, 546, 18, "GREIF TEAMS");
    for (int kind = 0; kind < 3; ++kind) {
        allotmentIcon(c, 546 + 15 * kind, 40, kind, false);
        allotmentIcon(c, 546 + 15 * kind, 60, kind, true);
    }
    // The "no eligible unit" mark 20 x 20 at (490, 101): a barred circle.
    c.fillRect(490, 101, 20, 20, kKey);
    cairo_t* cr = c.layer();
    c.source(cr, pal::red);
    cairo_set_line_width(cr, 2.5);
    cairo_arc(cr, 500, 111, 7.5, 0, 2 * M_PI);
    cairo_move_to(cr, 494.7, 105.7);
    cairo_line_to(cr, 505.3, 116.3);
    cairo_stroke(cr);
    c.fold();
}

void drawGreifSlotCells(Canvas& c) {
    // Greif slots 44 x 31 by state 0-3 at (272,135), (30,102), (30,135), (272,102).
    const int xs[4] = {272, 30, 30, 272}, ys[4] = {135, 102, 135, 102};
    for (int state = 0; state < 4; ++state) {
        slotFrame(c, xs[state], ys[state], 44, 31, state, pal::fieldGrey);
        if (state != 0)
            greifBadge(c, xs[state] + 22, ys[state] + 15.5, 11, state == 3 ? pal::highlight : pal::black,
                       state == 3 ? pal::black : pal::lightGrey);
    }
}

} // namespace tavik::art
