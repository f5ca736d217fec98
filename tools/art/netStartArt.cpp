// The network start screen's backdrop: an olive plate with the title, the captions of the three
// entries, and a paper card behind the host's addresses and the list of who has joined.
#include "tools/art/artSheets.h"

namespace tavik::art {

namespace {

void label(Canvas& c, double x, double y, const char* text, uint8_t colour, double px, Align align) {
    cairo_t* cr = c.layer();
    TextStyle style{"DejaVu Sans Bold", px, align, 1};
    c.source(cr, colour);
    drawText(cr, x, y, text, style);
    c.fold();
}

} // namespace

void drawNetStartBackdrop(Canvas& c) {
    plate(c, 0, 0, c.width(), c.height());
    c.frameRect(0, 0, c.width(), c.height(), pal::black);
    {
        cairo_t* cr = c.layer();
        TextStyle style{"DejaVu Serif Bold", 22, Align::Centre, 3};
        c.source(cr, pal::cube(1, 1, 0));
        drawText(cr, c.width() / 2.0 + 2, 26, "NETWORK GAME", style);
        c.source(cr, pal::paper);
        drawText(cr, c.width() / 2.0, 24, "NETWORK GAME", style);
        c.fold();
    }
    c.hLine(40, 62, c.width() - 80, pal::cube(1, 1, 0));
    c.hLine(40, 63, c.width() - 80, pal::cube(3, 4, 2));
    label(c, 170, 89, "YOUR NAME", pal::khaki, 11, Align::Right);
    label(c, 170, 119, "PORT", pal::khaki, 11, Align::Right);
    label(c, 170, 149, "HOST ADDRESS", pal::khaki, 11, Align::Right);
    label(c, 270, 119, "0 = any free port", pal::cube(3, 4, 2), 9, Align::Left);
    c.fillRect(50, 212, 540, 220, pal::paper);
    c.bevel(50, 212, 540, 220, pal::cube(1, 1, 0), pal::cube(4, 4, 3), 1);
    label(c, 62, 258, "PLAYERS", pal::cube(2, 2, 1), 8, Align::Left);
    c.hLine(60, 392, 520, pal::darkPaper);
}

} // namespace tavik::art
