// The assault screen's backdrop: an olive plate with a strip of three slot plates for the units
// of the chosen hex at the top, a dark readout well for the odds, a framed well round the two
// map views and the button column.
#include "tools/art/artSheets.h"

namespace tavik::art {

namespace {

void caption(Canvas& c, double x, double y, const char* text, double px) {
    cairo_t* cr = c.layer();
    TextStyle style{"DejaVu Sans Bold", px, Align::Left, 1};
    c.source(cr, pal::khaki);
    drawText(cr, x, y, text, style);
    c.fold();
}

} // namespace

void drawAssaultBackdrop(Canvas& c) {
    plate(c, 0, 0, c.width(), c.height());
    c.frameRect(0, 0, c.width(), c.height(), pal::black);
    // The strip of the chosen hex's units at the top, three slot plates where the combat group
    // panel draws (22 + 88 k, 17; 85 x 70).
    well(c, 12, 10, 280, 82, pal::cube(1, 1, 0));
    for (int k = 0; k < 3; ++k) panel(c, 22 + 88 * k, 17, 85, 70, pal::cube(2, 2, 1), 1);
    c.hLine(20, 94, c.width() - 40, pal::cube(1, 1, 0));
    c.hLine(20, 95, c.width() - 40, pal::cube(3, 4, 2));
    // The readouts: odds, strengths, directions, supports and air.
    well(c, 12, 100, 296, 330, pal::cube(1, 1, 0));
    for (int k = 1; k < 6; ++k) c.hLine(20, 110 + 28 * k - 3, 280, pal::cube(2, 2, 1));
    caption(c, 24, 400, "Space: the stack takes part", 9);
    caption(c, 24, 416, "Backspace: the stack stands by", 9);
    // The views inside their frame well.
    well(c, 316, 130, 188, 187, pal::black);
    c.fillRect(321, 135, 178, 177, pal::cube(1, 1, 0));
    // The button column's recess.
    well(c, 510, 94, 124, 330, pal::cube(2, 2, 1));
}

} // namespace tavik::art
