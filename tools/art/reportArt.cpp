// Backdrops of the report and reference pop-ups: riveted plates with paper wells where the
// screens draw their values, and small captions stencilled on the plate.
#include "tools/art/artSheets.h"

namespace tavik::art {

namespace {

void caption(Canvas& c, double x, double y, const std::string& text, double px = 11, Align align = Align::Left) {
    cairo_t* cr = c.layer();
    c.source(cr, pal::paper);
    drawText(cr, x, y, text, TextStyle{"DejaVu Sans Bold", px, align, 0.5});
    c.fold();
}

} // namespace

void drawScheduleBackdrop(Canvas& c) {
    plate(c, 0, 0, c.width(), c.height());
    // The date line and the force pictures at the top.
    well(c, 110, 6, 340, 26, pal::darkPaper);
    well(c, 62, 3, 39, 47, pal::cube(1, 1, 0));
    well(c, 459, 3, 39, 47, pal::cube(1, 1, 0));
    caption(c, 280, 40, "SCHEDULE OF THE WEEK", 14, Align::Centre);
    // The week: seven columns of a morning and an afternoon cell.
    well(c, 30, 88, 496, 135, pal::cube(1, 1, 0));
    for (int d = 0; d < 7; ++d) {
        const int x = 33 + 70 * d;
        c.fillRect(x, 90, 67, 18, pal::khaki);
        c.fillRect(x + 3, 113, 61, 48, pal::paper);
        c.fillRect(x + 3, 170, 61, 48, pal::darkPaper);
    }
    caption(c, 12, 130, "AM", 10);
    caption(c, 12, 186, "PM", 10);
    // Small map, reinforcement list, the six value cells and their captions.
    well(c, 31, 226, 128, 105, pal::cube(1, 1, 0));
    well(c, 168, 226, 55, 106, pal::cube(1, 1, 0));
    const char* names[6] = {"Weather", "Replace.", "Markers", "Reinf.", "Supply", "Aircraft"};
    for (int k = 0; k < 6; ++k) {
        const int x = 259 + 63 * (k % 3), y = 231 + 50 * (k / 3);
        well(c, x - 2, y - 2, 65, 52, pal::cube(1, 1, 0));
        c.fillRect(x, y, 61, 48, pal::paper);
    }
    for (int k = 0; k < 6; ++k) caption(c, 453, 236 + 9 * k, names[k], 8);
    well(c, 460, 296, 94, 28, pal::cube(1, 1, 0));
}

void drawEquipmentBackdrop(Canvas& c) {
    plate(c, 0, 0, c.width(), c.height());
    const char* heads[4] = {"ARMOUR", "MECH.", "ARTILLERY", "AIRCRAFT"};
    well(c, 14, 44, 282, 346, pal::cube(1, 1, 0));
    for (int k = 0; k < 4; ++k) {
        c.fillRect(17 + 69 * k, 47, 67, 340, pal::darkPaper);
        caption(c, 19 + 69 * k + 33, 26, heads[k], 10, Align::Centre);
    }
    caption(c, 155, 6, "EQUIPMENT OF THE ARMIES", 13, Align::Centre);
    well(c, 295, 13, 244, 84, pal::cube(1, 1, 0));
    well(c, 295, 102, 244, 258, pal::paper);
}

void drawStatusBackdrop(Canvas& c) {
    plate(c, 0, 0, c.width(), c.height());
    // The view area the report fills with its places or units view.
    well(c, 10, 2, 346, 394, pal::cube(1, 1, 0));
    c.fillRect(12, 4, 342, 390, pal::cube(1, 1, 0));
    // Each side: a title over its two view buttons, then its points in three rows.
    const char* sides[2] = {"ALLIED", "AXIS"};
    const char* rows[3] = {"Places held", "Enemy losses", "Total"};
    for (int k = 0; k < 2; ++k) {
        const int top = 116 * k;
        caption(c, 457, top + 10, sides[k], 13, Align::Centre);
        well(c, 366, top + 56, 182, 58, pal::paper);
        for (int r = 0; r < 3; ++r) {
            const int y = top + 60 + 18 * r;
            if (r == 2) c.hLine(370, y - 2, 174, pal::darkPaper);
            cairo_t* cr = c.layer();
            c.source(cr, pal::ink);
            drawText(cr, 372, y, rows[r], TextStyle{"DejaVu Sans", 10, Align::Left, 0.5});
            c.fold();
        }
    }
    caption(c, 457, 238, "BROWSE", 11, Align::Centre);
    well(c, 458, 362, 88, 28, pal::cube(1, 1, 0));
}

void drawHistoryBackdrop(Canvas& c) {
    plate(c, 0, 0, c.width(), c.height());
    // The overview's well (the overview map goes in at 8,8) and the legend strip below it; the
    // game draws a marker of each kind at 14 + 82 k, 444 beside its caption.
    well(c, 6, 6, 500, 414, pal::cube(1, 1, 0));
    well(c, 6, 424, 500, 50, pal::cube(1, 1, 0));
    const char* legend[6] = {"Allied unit", "Axis unit", "Seen partly", "Defended", "Border", "Combat"};
    for (int k = 0; k < 6; ++k) caption(c, 14 + 82 * k + 11, 442, legend[k], 9);
    // The emblem of the force, the title, the turn shown and both sides' points.
    well(c, 510, 5, 39, 47, pal::cube(1, 1, 0));
    caption(c, 594, 12, "TURN", 13, Align::Centre);
    caption(c, 594, 30, "HISTORY", 13, Align::Centre);
    well(c, 514, 58, 120, 22, pal::paper);
    caption(c, 574, 132, "ALLIED POINTS", 10, Align::Centre);
    well(c, 514, 148, 120, 22, pal::paper);
    caption(c, 574, 182, "AXIS POINTS", 10, Align::Centre);
    well(c, 514, 198, 120, 22, pal::paper);
}

void drawOrderOfBattleBackdrop(Canvas& c) {
    plate(c, 0, 0, c.width(), c.height());
    // The picture of the side, the commander's portrait and the names of the formation picked.
    well(c, 5, 5, 590, 232, pal::cube(1, 1, 0));
    well(c, 5, 240, 137, 137, pal::cube(1, 1, 0));
    c.fillRect(8, 243, 131, 131, pal::darkGrey);
    well(c, 147, 240, 445, 50, pal::paper);
    // The units: six slots in the first row, ten in the second.
    well(c, 147, 296, 184, 32, pal::cube(1, 1, 0));
    well(c, 147, 335, 304, 32, pal::cube(1, 1, 0));
    for (int k = 0; k < 16; ++k) {
        const int x = 151 + 30 * (k < 6 ? k : k - 6), y = k < 6 ? 300 : 339;
        c.fillRect(x, y, 24, 24, pal::cube(1, 1, 1));
    }
    caption(c, 340, 304, "UNITS OF THE", 9);
    caption(c, 340, 315, "FORMATION PICKED", 9);
    // History and Close.
    well(c, 470, 297, 120, 30, pal::cube(1, 1, 0));
    well(c, 470, 336, 120, 30, pal::cube(1, 1, 0));
}

void drawOrderOfBattleView(Canvas& c, int force, const char* title) {
    // The title strip over the field of the formation icons.
    c.fillRect(0, 0, c.width(), 26, pal::cube(1, 1, 0));
    forceEmblem(c, 4, 3, 18, 20, force);
    caption(c, 30, 6, title, 12);
    agedPaper(c, 0, 26, c.width(), c.height() - 26, pal::paper, pal::darkPaper, force == 3 ? 0x0b3u : 0x0a1u);
    // The row of the armies and corps above their divisions.
    for (int x = 4; x < c.width() - 4; x += 6) c.hLine(x, 64, 3, pal::darkPaper);
}

} // namespace tavik::art
