// The text viewer's picture (pop-up 1): on the left its 380 x 400 backdrop, a riveted plate
// with a paper well for the pages (the force emblem's slot at the top is the game's); on the right its
// three buttons (CLOSE, NEXT, BACK, 100 x 23 in four state rows each).
#include "tools/art/artSheets.h"

namespace tavik::art {

void drawTextViewer(Canvas& c) {
    c.fillRect(0, 0, c.width(), c.height(), kKey);
    plate(c, 0, 0, 380, 400);
    // The game draws the force emblem at 162, 2 over a dark slot of its own (a text of no
    // force, such as the about text, has neither).
    well(c, 14, 52, 352, 300, pal::paper);
    const char* labels[3] = {"CLOSE", "NEXT", "BACK"};
    for (int k = 0; k < 3; ++k) buttonRows(c, 380, k * 92, 100, 23, labels[k]);
}

} // namespace tavik::art
