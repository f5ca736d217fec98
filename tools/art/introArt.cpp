// The introduction's pictures: the 640 x 279 band pictures (publisher 122, logo 62, cover 98,
// title 99, story 100-111 and 117, maps 112-116), the logo build-up strip 63, the scrolling
// prologue (backdrop 96, text 97) and the 31 frames of the tank film (65-95).
#include <cmath>
#include <string>

#include "tools/art/artSheets.h"

namespace tavik::art {

namespace {

// Size of the band pictures only. The film, the prologue and its backdrop take their size from the
// canvas instead.
constexpr int kBandW = 640, kBandH = 279;

// Writes the text twice, first in nearly opaque black two pixels right and down, then in its
// colour on top, so it stays legible over a landscape. It opens and folds its own layer, so
// callers use it between other drawing steps.
void title(Canvas& c, double x, double y, const std::string& text, double px, uint8_t colour, Align align = Align::Centre,
           const char* font = "DejaVu Serif Bold", double spacing = 2) {
    cairo_t* cr = c.layer();
    TextStyle style{font, px, align, spacing};
    c.source(cr, pal::black, 0.85);
    drawText(cr, x + 2, y + 2, text, style);
    c.source(cr, colour);
    drawText(cr, x, y, text, style);
    c.fold();
}

struct Story {
    int id;
    const char* date;
    const char* caption;
    int force;
    bool wrecked;
    // Passed on to winterLandscape as the tank's place. A negative value means no landscape at
    // all, but only to storyPicture: the tank film passes negative places on purpose.
    double tankAt;
};
// Looked up by id, so the order of rows is free. Ids 112 to 116 are left out because
// drawIntroPicture returns with a staff map before it searches here.
const Story kStory[] = {
    {100, "16 DECEMBER 1944", "Before dawn the guns open up along the Eifel front", 3, false, 0.15},
    {101, "17 DECEMBER 1944", "Panzers break through at the Losheim Gap", 3, false, 0.45},
    {102, "18 DECEMBER 1944", "St. Vith holds the roads of the northern thrust", 1, false, 0.25},
    {103, "19 DECEMBER 1944", "The airborne race to Bastogne", 1, false, 0.6},
    {104, "20 DECEMBER 1944", "Bridges blown on the Amblève", 3, true, 0.35},
    {105, "22 DECEMBER 1944", "\"Nuts!\" - Bastogne refuses to surrender", 1, false, 0.1},
    {106, "23 DECEMBER 1944", "The skies clear; Allied aircraft return", 1, false, 0.55},
    {107, "24 DECEMBER 1944", "The spearhead stops short of the Meuse", 3, true, 0.2},
    {108, "26 DECEMBER 1944", "Third Army breaks through to Bastogne", 1, false, 0.4},
    {109, "3 JANUARY 1945", "The Allies close the pincers", 1, false, 0.3},
    {110, "16 JANUARY 1945", "Houffalize: the bulge is cut", 1, false, 0.5},
    {111, "THE ARDENNES", "Staff maps of the campaign", 1, false, -1},
    {117, "1944", "The last gamble in the west", 3, false, 0.7},
};

void storyPicture(Canvas& c, const Story& s) {
    if (s.tankAt < 0) {
        agedPaper(c, 0, 0, kBandW, kBandH, pal::paper, pal::darkPaper, 11);
    } else {
        winterLandscape(c, kBandW, kBandH, s.force, s.wrecked, s.tankAt);
    }
    // Painted after the picture so that it covers the bottom 40 rows, from y 239. The date then
    // starts at y 243 and the caption at 261.
    c.fillRect(0, kBandH - 40, kBandW, 40, pal::black);
    title(c, 20, kBandH - 36, s.date, 14, pal::khaki, Align::Left, "DejaVu Sans Bold", 3);
    title(c, 20, kBandH - 18, s.caption, 12, pal::paper, Align::Left, "DejaVu Serif Bold", 0.5);
}

void logoStrip(Canvas& c) {
    // Five 60 x 60 frames of the emblem building up: ring, star growing, drawn keyed.
    for (int k = 0; k < 5; ++k) {
        cairo_t* cr = c.layer();
        const double cx = 60 * k + 30, cy = 30;
        c.source(cr, pal::khaki);
        cairo_set_line_width(cr, 3);
        // Starts at the top and grows clockwise by a fifth of a turn a frame: 72 degrees at k = 0,
        // the closed ring at k = 4. Radius 26 plus half the line width stays inside the 60-pixel
        // cell.
        cairo_arc(cr, cx, cy, 26, -M_PI / 2, -M_PI / 2 + 2 * M_PI * (k + 1) / 5.0);
        cairo_stroke(cr);
        // The star waits for the third frame, then takes sizes 7, 14 and 21. Earlier frames would
        // give it a size of zero or less.
        if (k >= 2) {
            c.source(cr, pal::paper);
            star(cr, cx, cy, 7.0 * (k - 1));
            cairo_fill(cr);
        }
        c.fold();
    }
}

} // namespace

// Picks the picture by id. The strip, the film and the two prologue pictures return before the
// black fill and see to their own ground; the rest are drawn over it. An id that matches nothing
// ends as a plain black picture.
void drawIntroPicture(Canvas& c, int id) {
    if (id == 63) {
        logoStrip(c);
        return;
    }
    if (id >= 65 && id <= 95) {
        // The tank film: a column's lead tank crossing the ridge, frame by frame.
        const int frame = id - 65;
        // Frame 0 puts the tank at -0.35 and frame 30 at 0.85, in even steps of 0.04.
        winterLandscape(c, c.width(), c.height(), 3, false, -0.35 + frame * 0.04);
        return;
    }
    if (id == 96) {
        contours(c, 0, 0, c.width(), c.height(), pal::black, pal::cube(1, 1, 0), 90, 5, 96);
        return;
    }
    if (id == 97) {
        // The prologue, light text on the transparent key, scrolled up over the backdrop.
        static const char* lines[] = {
            "AUTUMN 1944", "", "The Allied armies stand at the borders of Germany.",
            "In the hills of the Ardennes, between Monschau and Echternach,",
            "a thin line of American divisions rests and refits.", "",
            "Behind the Eifel forests, under cover of fog and snow,",
            "two panzer armies gather for a last offensive in the west:",
            "across the Meuse, and on to Antwerp.", "", "16 December 1944, 05:30.", "",
            "The guns open up."};
        cairo_t* cr = c.layer();
        double y = 10;
        for (const char* line : lines) {
            // A line without a lower-case letter counts as a heading, larger and in khaki. "AUTUMN
            // 1944" is one; "16 December 1944, 05:30." is not.
            const bool heading = std::string(line).find_first_of("abcdefghijklmnopqrstuvwxyz") == std::string::npos;
            c.source(cr, heading ? pal::khaki : pal::paper);
            drawText(cr, c.width() / 2.0, y, line, TextStyle{"DejaVu Serif Bold", heading ? 18.0 : 15.0, Align::Centre, 0.5});
            // The step is the same for both text sizes. The thirteenth entry starts at y 346, so
            // added lines need a taller canvas.
            y += 28;
        }
        c.fold();
        return;
    }
    c.fillRect(0, 0, c.width(), c.height(), pal::black);
    switch (id) {
    case 122:
        title(c, kBandW / 2.0, 100, "A VORN ENGINE GAME", 24, pal::lightGrey, Align::Centre, "DejaVu Serif Bold", 6);
        return;
    case 62:
        contours(c, 0, 0, kBandW, kBandH, pal::black, pal::cube(1, 1, 0), 70, 4, 62);
        title(c, kBandW / 2.0, 160, "TAVIK", 64, pal::khaki, Align::Centre, "DejaVu Serif Bold", 12);
        return;
    case 98:
        winterLandscape(c, kBandW, kBandH, 3, false, 0.55);
        title(c, 40, 30, "TAVIK", 56, pal::khaki, Align::Left, "DejaVu Serif Bold", 10);
        title(c, 44, 100, "THE ARDENNES OFFENSIVE, DECEMBER 1944", 14, pal::paper, Align::Left, "DejaVu Serif Bold", 2);
        return;
    case 99:
        title(c, kBandW / 2.0, 90, "TAVIK", 72, pal::red, Align::Centre, "DejaVu Serif Bold", 14);
        return;
    default:
        break;
    }
    if (id >= 112 && id <= 116) {
        // The campaign's phases on the staff map, keyed round the paper.
        static constexpr int stages[5] = {7, 8, 10, 11, 13};
        // Replaces the black ground with the key colour, which stays visible in the margins beside
        // the map.
        c.fillRect(0, 0, c.width(), c.height(), kKey);
        // Ids 112 to 116 index the stages, so 114 shows stage 10. Stages are cumulative, and each
        // map holds all of the one before. The 340-pixel sheet is centred at x 150.
        drawStaffMap(c, (kBandW - 340) / 2, 2, 340, 275, stages[id - 112]);
        return;
    }
    for (const Story& s : kStory)
        if (s.id == id) storyPicture(c, s);
}

} // namespace tavik::art
