// The developer test screen's pictures: a plain backdrop on which every control can be seen,
// and a small button sheet so that the bitmap and label buttons show their states.
#include "tools/art/artSheets.h"

namespace tavik::art {

void drawTestBackdrop(Canvas& c) {
    c.fillRect(0, 0, c.width(), c.height(), pal::black);
    panel(c, 1, 1, c.width() - 2, c.height() - 2, pal::cube(3, 3, 3));
}

void drawTestButtonSheet(Canvas& c) {
    // Rows of 20: normal, pressed, disabled, highlighted, then the default button's look.
    // No words on it: the label button writes its own over the picture.
    buttonRows(c, 0, 0, c.width(), 20, "");
    c.copyFrom(c, 0, 0, c.width(), 20, 0, 80);
    c.frameRect(0, 80, c.width(), 20, pal::highlight);
}

} // namespace tavik::art
