// The map screen's own sheets: the button sheet of its tool bar and order buttons (37) and the
// minimap's frame and dot pictures (58).
#include "tools/art/artSheets.h"

namespace tavik::art {

// Tool-bar buttons 18 x 18 at (19 i, 0), four state rows (16: the schedule in January); End Turn 64 x 18 at (0, 72); order
// buttons 52 x 21 at (70 + 57 (k mod 5), 72 + 84 (k div 5)). The labels say what the buttons do
// in two or three letters; the help text of each says it in full.
void drawMapButtonSheet(Canvas& c) {
    static const char* toolbar[] = {"BD", "UN", "ZN", "SP", "AC", "RD", "DT", "MN", "ST", "AO", "XO", "HI", "SC", "EQ", "LG", "_"};
    for (int i = 0; i < 16; ++i) buttonRows(c, 19 * i, 0, 18, 18, toolbar[i], "DejaVu Sans Bold", 7.5);
    // The schedule's January leaf (the December one is "SC"), shown once the calendar turns.
    buttonRows(c, 19 * 16, 0, 18, 18, "JA", "DejaVu Sans Bold", 7.5);
    buttonRows(c, 0, 72, 64, 18, "END TURN", "DejaVu Sans Bold", 8);
    static const char* orders[] = {"RANGE", "CENTRE", "NEXT", "MOVE", "CLEAR", "UNDO", "DESEL", "HOLD", "DONE"};
    for (int k = 0; k < 9; ++k) buttonRows(c, 70 + 57 * (k % 5), 72 + 84 * (k / 5), 52, 21, orders[k], "DejaVu Sans Bold", 8);
}

// Bitmap 58: the composition and the two minimap pictures are drawn by the game; the frame
// lines (372, 0) and (373, 0) 1 x 21, (0, 101) and (0, 102) 28 x 1, and the ownership dots
// 2 x 2 at (374, 0) Allied and (374, 2) Axis are art.
void drawMinimapSheet(Canvas& c) {
    c.fillRect(0, 0, c.width(), c.height(), pal::black);
    c.vLine(372, 0, 21, pal::highlight);
    c.vLine(373, 0, 21, pal::black);
    c.hLine(0, 101, 28, pal::highlight);
    c.hLine(0, 102, 28, pal::black);
    c.fillRect(374, 0, 2, 2, pal::friendlyBlue);
    c.fillRect(374, 2, 2, 2, pal::hostileRed);
}

} // namespace tavik::art
