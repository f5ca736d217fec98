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

} // namespace tavik::art
