// The backdrops of the text entry (a plate with a paper well behind the entry) and of the
// message log (a paper sheet with nine ruled bands for the chat lines over a plate for the
// entry and the buttons).
#include "tools/art/artSheets.h"

namespace tavik::art {

void drawTextEntryBackdrop(Canvas& c) {
    plate(c, 0, 0, c.width(), c.height());
    c.frameRect(0, 0, c.width(), c.height(), pal::black);
    c.fillRect(50, 74, 220, 28, pal::cube(1, 1, 0));
    c.bevel(50, 74, 220, 28, pal::cube(1, 1, 0), pal::cube(4, 4, 3), 1);
    c.hLine(30, 28, c.width() - 60, pal::cube(3, 4, 2));
}

void drawMessageLogBackdrop(Canvas& c) {
    plate(c, 0, 0, c.width(), c.height());
    c.frameRect(0, 0, c.width(), c.height(), pal::black);
    c.fillRect(4, 4, c.width() - 8, 278, pal::paper);
    c.bevel(4, 4, c.width() - 8, 278, pal::cube(1, 1, 0), pal::cube(4, 4, 3), 1);
    for (int i = 1; i < 9; ++i) c.hLine(8, 6 + 31 * i, c.width() - 16, pal::darkPaper);
    // The wells of the sender pictures.
    for (int i = 0; i < 9; ++i) c.frameRect(6, 7 + 31 * i, 26, 26, pal::darkPaper);
}

} // namespace tavik::art
