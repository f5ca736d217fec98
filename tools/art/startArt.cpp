// The start screen (backdrop 1 and its parts sheet 3), the settings summary pop-up (8), the
// message box (7), the shared answer buttons (6) and the force emblems (5).
//
// Where the start screen's controls sit is fixed here and in data/res/bitmaps.json (the
// comments there list every rectangle), so the screen's element stream can place them.
#include <cmath>
#include <cstdint>

#include "tools/art/artSheets.h"

namespace tavik::art {

namespace {

// The ground behind the boards: a dark staff-map sheet with faint contour lines.
void ground(Canvas& c, int x, int y, int w, int h, uint32_t seed) {
    contours(c, x, y, w, h, pal::cube(1, 1, 0), pal::cube(2, 2, 1), 90, 5, seed);
}

// Draws one line of text in a layer of its own and folds it at once, so a caller gives only place
// and style and has no open layer to look after.
void caption(Canvas& c, double x, double y, const char* text, uint8_t colour, double px = 11,
             Align align = Align::Left, const char* font = "DejaVu Sans Bold", double spacing = 1) {
    cairo_t* cr = c.layer();
    TextStyle style{font, px, align, spacing};
    c.source(cr, colour);
    drawText(cr, x, y, text, style);
    c.fold();
}

// A board: an olive plate with a stencilled heading on a dark strip.
void board(Canvas& c, int x, int y, int w, int h, const char* heading) {
    plate(c, x, y, w, h);
    // A null or empty heading leaves the plate bare. The sides board uses this: it passes "" and
    // then sets its own two captions on the strip where the heading would go.
    if (heading != nullptr && *heading != '\0') {
        cairo_t* cr = c.layer();
        TextStyle style{"DejaVu Sans Bold", 10, Align::Left, 2};
        // The strip lies under the text but takes its width from it, so the text is measured in a
        // first layer, the strip is drawn on the canvas, and only then is a second layer opened
        // for the letters.
        const double tw = textWidth(cr, heading, style);
        c.fold();
        // Text starts at x + 16, 6 px inside the strip. With a measured width of 80.7 the cast
        // gives 80, the strip is 92 wide, and about 5 px remain on the right.
        c.fillRect(x + 10, y + 3, static_cast<int>(tw) + 12, 14, pal::cube(1, 1, 0));
        c.bevel(x + 10, y + 3, static_cast<int>(tw) + 12, 14, pal::black, pal::cube(3, 4, 2), 1);
        cr = c.layer();
        c.source(cr, pal::khaki);
        drawText(cr, x + 16, y + 4, heading, style);
        // The bridge positions are offsets from the left edge of the text, which is why x + 16 is
        // added again below. They need the same style as the drawn text, or the cuts would miss
        // the letters.
        const auto bridges = stencilBridges(cr, heading, style);
        // The letters must be on the canvas before the bridges are drawn, because the bridges cut
        // through them in the strip's own colour. Each is 12 px tall from y + 4, which fills the
        // strip between its 1 px bevel lines and leaves those whole.
        c.fold();
        // Stencil bridges through the closed letters.
        for (double b : bridges) c.vLine(x + 16 + static_cast<int>(std::lround(b)), y + 4, 12, pal::cube(1, 1, 0));
    }
}

// A paper card for dark-ink labels.
void card(Canvas& c, int x, int y, int w, int h) {
    c.fillRect(x, y, w, h, pal::paper);
    c.bevel(x, y, w, h, pal::cube(1, 1, 0), pal::cube(4, 4, 3), 1);
}

// The side emblem: the white star in a circle for the Allies, the cross for the Axis.
void sideEmblem(Canvas& c, int x, int y, int w, int h, bool allied) {
    c.fillRect(x, y, w, h, allied ? pal::olive : pal::fieldGrey);
    c.bevel(x, y, w, h, pal::cube(4, 4, 3), pal::black, 1);
    c.bevel(x + 1, y + 1, w - 2, h - 2, pal::cube(3, 3, 2), pal::cube(1, 1, 1), 1);
    cairo_t* cr = c.layer(x, y, w, h);
    // The radius follows the shorter side, so one routine serves both sizes in use: 47 x 49 gives
    // 23.5 - 5 = 18.5, and 26 x 28 gives 13 - 5 = 8. A plate 10 px or less on its short side would
    // leave no radius at all.
    const double cx = x + w / 2.0, cy = y + h / 2.0, r = std::min(w, h) / 2.0 - 5;
    if (allied) {
        cairo_arc(cr, cx, cy, r, 0, 2 * M_PI);
        c.source(cr, pal::white);
        cairo_set_line_width(cr, 2.5);
        cairo_stroke(cr);
        // The ring is 2.5 px wide, so its inner edge lies at r - 1.25. A star of radius r - 2
        // stays 0.75 px clear of it at either size.
        star(cr, cx, cy, r - 2);
        cairo_fill(cr);
    } else {
        // Passes 2 * r, the full diameter, where the star takes a radius: 37 for the 47 x 49
        // plate.
        balkenkreuz(c, cr, cx, cy, 2 * r);
    }
    c.fold();
}

// The four set-up pictures of a side: fog of war, supply, replacements, combat.
void settingIcons(Canvas& c, int x, int y, int w, int h, bool allied) {
    const uint8_t face = allied ? pal::olive : pal::fieldGrey;
    // The black laid down first shows through as the lines between the pictures. Cells are 31 px
    // tall at a pitch of 32, so they cover rows 1 to 31, 33 to 63, 65 to 95 and 97 to 127, and a
    // height of 131 keeps three black rows at the foot.
    c.fillRect(x, y, w, h, pal::black);
    for (int k = 0; k < 4; ++k) {
        const int top = y + 1 + 32 * k;
        c.fillRect(x + 1, top, w - 2, 31, face);
        c.bevel(x + 1, top, w - 2, 31, pal::cube(3, 3, 2), pal::cube(1, 1, 1), 1);
        cairo_t* cr = c.layer(x + 1, top, w - 2, 31);
        const double cx = x + w / 2.0, cy = top + 15.5;
        // Paper ink and a 2 px line are the starting point for every picture. They are set again
        // for each cell because the cases below change them.
        c.source(cr, pal::paper);
        cairo_set_line_width(cr, 2);
        switch (k) {
        case 0: // fog: an eye half in cloud
            cairo_move_to(cr, cx - 13, cy);
            cairo_curve_to(cr, cx - 6, cy - 9, cx + 6, cy - 9, cx + 13, cy);
            cairo_curve_to(cr, cx + 6, cy + 9, cx - 6, cy + 9, cx - 13, cy);
            cairo_stroke(cr);
            cairo_arc(cr, cx, cy, 4, 0, 2 * M_PI);
            cairo_fill(cr);
            // The cloud is translucent, so its three circles go into one path and are filled once.
            // Filled one by one, the overlaps would come out denser than the rest. The lines cairo
            // adds between the arcs run inside the circles and do not show.
            c.source(cr, pal::lightGrey, 0.85);
            cairo_arc(cr, cx - 6, cy + 6, 5, 0, 2 * M_PI);
            cairo_arc(cr, cx + 1, cy + 4, 6, 0, 2 * M_PI);
            cairo_arc(cr, cx + 8, cy + 7, 4.5, 0, 2 * M_PI);
            cairo_fill(cr);
            break;
        case 1: // supply: a jerrycan
            cairo_rectangle(cr, cx - 8, cy - 9, 16, 20);
            cairo_fill(cr);
            // The cross on the can is stroked in the plate's face colour, so it reads as cut out
            // of the paper-coloured body. The ink then goes back to paper for the cap, whose lower
            // edge meets the body at cy - 9.
            c.source(cr, face);
            cairo_move_to(cr, cx - 6, cy - 5);
            cairo_line_to(cr, cx + 6, cy + 9);
            cairo_move_to(cr, cx + 6, cy - 5);
            cairo_line_to(cr, cx - 6, cy + 9);
            cairo_stroke(cr);
            c.source(cr, pal::paper);
            cairo_rectangle(cr, cx - 4, cy - 13, 7, 4);
            cairo_fill(cr);
            break;
        case 2: // replacements: a helmet and a plus
            cairo_move_to(cr, cx - 12, cy + 6);
            cairo_curve_to(cr, cx - 12, cy - 12, cx + 8, cy - 12, cx + 8, cy + 6);
            cairo_close_path(cr);
            cairo_fill(cr);
            cairo_rectangle(cr, cx - 14, cy + 6, 24, 3);
            cairo_fill(cr);
            // The two bars overlap in one path; both run the same way round, so cairo's default
            // winding rule fills the crossing too. The plus reaches cx + 18, and the layer ends at
            // cx + w / 2 - 1, so a width under 38 would cut it off.
            cairo_rectangle(cr, cx + 11, cy - 9, 3, 11);
            cairo_rectangle(cr, cx + 7, cy - 5, 11, 3);
            cairo_fill(cr);
            break;
        default: // combat: crossed rifles
            cairo_set_line_width(cr, 3);
            cairo_move_to(cr, cx - 12, cy - 11);
            cairo_line_to(cr, cx + 12, cy + 11);
            cairo_move_to(cr, cx + 12, cy - 11);
            cairo_line_to(cr, cx - 12, cy + 11);
            cairo_stroke(cr);
            // The butts are painted over the lower ends of the rifles, with a 4 px line against
            // the barrels' 3 px so that no paper colour shows at the sides. They must therefore
            // come after the barrels.
            c.source(cr, pal::cube(3, 2, 0));
            cairo_set_line_width(cr, 4);
            cairo_move_to(cr, cx + 6, cy + 5);
            cairo_line_to(cr, cx + 12, cy + 11);
            cairo_move_to(cr, cx - 6, cy + 5);
            cairo_line_to(cr, cx - 12, cy + 11);
            cairo_stroke(cr);
            break;
        }
        c.fold();
    }
}

// Controller pictures, 32 x 34: a soldier (a person plays), a field radio (the computer plays;
// one or two chevrons for its help level), a telephone (the other player of a network game).
void controllerPicture(Canvas& c, int x, int y, int kind, bool allied) {
    const uint8_t face = allied ? pal::cube(2, 3, 2) : pal::cube(2, 2, 2);
    c.fillRect(x, y, 32, 34, face);
    c.bevel(x, y, 32, 34, pal::cube(4, 4, 3), pal::black, 1);
    cairo_t* cr = c.layer(x, y, 32, 34);
    const double cx = x + 16;
    // Kind 0 is the soldier, 1 to 3 are the radio with kind - 1 chevrons, and anything higher is
    // the telephone.
    if (kind == 0) {
        // Head and shoulders under a helmet.
        c.source(cr, allied ? pal::olive : pal::fieldGrey);
        cairo_move_to(cr, x + 4, y + 33);
        cairo_curve_to(cr, x + 5, y + 24, x + 27, y + 24, x + 28, y + 33);
        cairo_fill(cr);
        // Painted from back to front: shoulders, then face, then helmet. The face is a full disc
        // from y + 13 to y + 25, and the helmet hides its upper part.
        c.source(cr, pal::cube(5, 4, 3));
        cairo_arc(cr, cx, y + 19, 6, 0, 2 * M_PI);
        cairo_fill(cr);
        c.source(cr, allied ? pal::cube(1, 2, 1) : pal::cube(1, 1, 1));
        // Each branch only builds a closed helmet outline in the colour chosen above; the single
        // fill after the branches paints whichever one was built.
        if (allied) {
            cairo_move_to(cr, x + 6, y + 17);
            cairo_curve_to(cr, x + 6, y + 3, x + 26, y + 3, x + 26, y + 17);
            cairo_close_path(cr);
        } else {
            cairo_move_to(cr, x + 6, y + 19);
            cairo_line_to(cr, x + 8, y + 14);
            cairo_curve_to(cr, x + 8, y + 4, x + 24, y + 4, x + 24, y + 14);
            cairo_line_to(cr, x + 27, y + 19);
            cairo_line_to(cr, x + 23, y + 17);
            cairo_line_to(cr, x + 9, y + 17);
            cairo_close_path(cr);
        }
        cairo_fill(cr);
    } else if (kind <= 3) {
        // A field radio with its aerial; chevrons for the help level.
        c.source(cr, pal::cube(1, 2, 1));
        cairo_rectangle(cr, x + 5, y + 13, 22, 18);
        cairo_fill(cr);
        c.source(cr, pal::black);
        cairo_set_line_width(cr, 1);
        // The half-pixel offset centres a 1 px stroke on whole pixels and keeps it sharp. The 21 x
        // 17 path then covers exactly the outer pixels of the 22 x 18 body. The aerial at x + 24.5
        // relies on the same offset and the same line width.
        cairo_rectangle(cr, x + 5.5, y + 13.5, 21, 17);
        cairo_stroke(cr);
        c.source(cr, pal::lightGrey);
        cairo_arc(cr, x + 11, y + 20, 3, 0, 2 * M_PI);
        cairo_fill(cr);
        cairo_arc(cr, x + 21, y + 20, 3, 0, 2 * M_PI);
        cairo_fill(cr);
        c.source(cr, pal::highlight);
        cairo_rectangle(cr, x + 9, y + 25, 14, 3);
        cairo_fill(cr);
        c.source(cr, pal::black);
        cairo_move_to(cr, x + 24.5, y + 13);
        cairo_line_to(cr, x + 24.5, y + 2);
        cairo_stroke(cr);
        // Kind 1 skips the loop and has no chevron, kind 2 gets one with its peak at y + 3, and
        // kind 3 a second at y + 8. The feet of that second one end at y + 12, just above the
        // radio body at y + 13, so a third would run into it.
        for (int k = 1; k < kind; ++k) {
            c.source(cr, pal::highlight);
            cairo_set_line_width(cr, 2);
            const double top = y + 3 + 5 * (k - 1);
            cairo_move_to(cr, x + 5, top + 4);
            cairo_line_to(cr, x + 11, top);
            cairo_line_to(cr, x + 17, top + 4);
            cairo_stroke(cr);
        }
    } else {
        // The other player: a field telephone handset and its wire.
        c.source(cr, pal::cube(1, 1, 1));
        cairo_set_line_width(cr, 5);
        cairo_move_to(cr, x + 8, y + 22);
        cairo_curve_to(cr, x + 6, y + 8, x + 22, y + 4, x + 26, y + 12);
        cairo_stroke(cr);
        // Both end pieces share one path. The line cairo draws from the first circle to the second
        // and the closing line back are the same line, so they enclose nothing and only the two
        // discs are filled.
        cairo_arc(cr, x + 8, y + 23, 4, 0, 2 * M_PI);
        cairo_arc(cr, x + 26, y + 12, 4, 0, 2 * M_PI);
        cairo_fill(cr);
        c.source(cr, pal::highlight);
        cairo_set_line_width(cr, 1.5);
        cairo_move_to(cr, x + 14, y + 31);
        // The wire zigzags from (14, 31) through x offsets 16, 19, 22, 25 and 28, with y going 26,
        // 31, 26, 31, 26. The last point lies 4 px inside the right edge.
        for (int k = 0; k < 5; ++k) cairo_line_to(cr, x + 16 + 3 * k, y + (k % 2 == 0 ? 26 : 31));
        cairo_stroke(cr);
    }
    c.fold();
}

// A signal lamp 20 x 20 in four state rows: lit (green) or unlit (dark).
void lampRows(Canvas& c, int x, int y, bool lit) {
    for (int state = 0; state < 4; ++state) {
        const int top = y + 20 * state;
        c.fillRect(x, top, 20, 20, pal::cube(1, 1, 0));
        // Row 1 swaps the two bevel colours, so the lamp's plate looks pressed in.
        c.bevel(x, top, 20, 20, state == 1 ? pal::black : pal::cube(3, 3, 2), state == 1 ? pal::cube(3, 3, 2) : pal::black, 1);
        cairo_t* cr = c.layer(x, top, 20, 20);
        const double r = 6.5;
        // A disc of radius 8 is laid down first and the lens of 6.5 goes over it, which leaves a
        // 1.5 px rim. That rim is what row 3 changes to the highlight colour.
        cairo_arc(cr, x + 10, top + 10, r + 1.5, 0, 2 * M_PI);
        c.source(cr, state == 3 ? pal::highlight : pal::cube(3, 3, 2));
        cairo_fill(cr);
        // The inner circle sits 2 px up and left of the lens centre, which puts the bright spot
        // off centre and makes the flat disc look domed.
        cairo_pattern_t* p = cairo_pattern_create_radial(x + 8, top + 8, 1, x + 10, top + 10, r);
        // This test comes before the one for lit, so row 2 is the same dull grey for a lit and an
        // unlit lamp.
        if (state == 2) {
            cairo_pattern_add_color_stop_rgb(p, 0, 0.45, 0.45, 0.4);
            cairo_pattern_add_color_stop_rgb(p, 1, 0.25, 0.25, 0.2);
        } else if (lit) {
            cairo_pattern_add_color_stop_rgb(p, 0, 0.8, 1.0, 0.6);
            cairo_pattern_add_color_stop_rgb(p, 0.5, 0.2, 0.8, 0.2);
            cairo_pattern_add_color_stop_rgb(p, 1, 0.0, 0.4, 0.0);
        } else {
            cairo_pattern_add_color_stop_rgb(p, 0, 0.35, 0.3, 0.2);
            cairo_pattern_add_color_stop_rgb(p, 1, 0.1, 0.1, 0.05);
        }
        cairo_set_source(cr, p);
        cairo_arc(cr, x + 10, top + 10, r, 0, 2 * M_PI);
        cairo_fill(cr);
        // cairo_set_source takes its own reference to the pattern, so the one from the create call
        // still has to be released here, once in each round of the loop.
        cairo_pattern_destroy(p);
        c.fold();
    }
}

// Arrow buttons 22 x 22 in four state rows.
void arrowRows(Canvas& c, int x, int y, int direction) {
    for (int state = 0; state < 4; ++state) {
        const int top = y + 22 * state;
        // The rows follow the order used for the lamps: 0 plain, 1 pressed, 2 dulled, 3
        // highlighted.
        const uint8_t face = state == 2 ? pal::cube(2, 2, 1) : state == 3 ? pal::cube(2, 3, 1) : pal::olive;
        c.fillRect(x, top, 22, 22, face);
        c.frameRect(x, top, 22, 22, pal::black);
        if (state == 1) c.bevel(x + 1, top + 1, 20, 20, pal::cube(1, 1, 0), pal::cube(3, 3, 1), 1);
        else c.bevel(x + 1, top + 1, 20, 20, pal::cube(3, 4, 2), pal::cube(1, 1, 0), 2);
        cairo_t* cr = c.layer(x, top, 22, 22);
        // In the pressed row the sign moves 1 px right and down together with the reversed,
        // thinner bevel, so the whole button seems to sink.
        const double cx = x + 11 + (state == 1 ? 1 : 0), cy = top + 11 + (state == 1 ? 1 : 0);
        c.source(cr, state == 2 ? pal::cube(3, 3, 2) : state == 3 ? pal::highlight : pal::paper);
        switch (direction) {
        case 0: // up
            cairo_move_to(cr, cx, cy - 5);
            cairo_line_to(cr, cx + 6, cy + 4);
            cairo_line_to(cr, cx - 6, cy + 4);
            break;
        case 1: // down
            cairo_move_to(cr, cx, cy + 5);
            cairo_line_to(cr, cx + 6, cy - 4);
            cairo_line_to(cr, cx - 6, cy - 4);
            break;
        case 2: // plus
            cairo_rectangle(cr, cx - 6, cy - 1.5, 12, 3);
            cairo_rectangle(cr, cx - 1.5, cy - 6, 3, 12);
            break;
        default: // minus
            cairo_rectangle(cr, cx - 6, cy - 1.5, 12, 3);
            break;
        }
        // The arrow cases leave their triangles open because cairo_fill closes a path by itself.
        // The plus is two overlapping bars filled as one shape.
        cairo_fill(cr);
        c.fold();
    }
}

} // namespace

// Each part has a fixed rectangle that the element stream cuts out, so moving or resizing one here
// means changing its entry in bitmaps.json as well.
void drawStartParts(Canvas& c) {
    // Buttons, 110 x 23 in four state rows; bank A from y 0, bank B from y 94.
    const int slot[5] = {0, 113, 226, 339, 450};
    // Four rows of 23 px take 92, so bank B at y 94 starts 2 px below bank A. The slots are 113
    // apart except the last, at 450, which leaves 1 px after the button that ends at 449.
    buttonRows(c, slot[0], 0, 110, 23, "NORMAL PLAY");
    buttonRows(c, slot[1], 0, 110, 23, "E-MAIL PLAY");
    buttonRows(c, slot[2], 0, 110, 23, "BRIEFING");
    buttonRows(c, slot[3], 0, 110, 23, "START");
    buttonRows(c, slot[4], 0, 110, 23, "LOAD GAME");
    buttonRows(c, slot[0], 94, 110, 23, "NETWORK PLAY");
    buttonRows(c, slot[1], 94, 110, 23, "LOAD E-MAIL");
    buttonRows(c, slot[2], 94, 110, 23, "QUIT");
    buttonRows(c, slot[3], 94, 110, 23, "CLOSE");
    buttonRows(c, slot[4], 94, 110, 23, "LOAD NETWORK");
    // The last argument picks the sign: 0 up, 1 down, 2 plus, 3 minus. Four rows of 22 px take 88
    // and so end above the second pair at y 94.
    arrowRows(c, 563, 0, 0);
    arrowRows(c, 586, 0, 1);
    arrowRows(c, 563, 94, 2);
    arrowRows(c, 586, 94, 3);
    lampRows(c, 609, 0, true);
    lampRows(c, 609, 97, false);

    // Scenario list: the row background, the scratch row, the highlight strip (keyed).
    c.fillRect(153, 189, 149, 13, pal::cube(1, 1, 0));
    // Row 201 is the last of the 13 rows that start at 189, so the dividing line is part of the
    // row picture. The scratch row below has the same ground without the line.
    c.hLine(153, 201, 149, pal::cube(0, 1, 0));
    c.fillRect(153, 203, 149, 13, pal::cube(1, 1, 0));
    // Only the outline and the small pointer are painted. The inside keeps whatever the canvas
    // held before, so nothing else may be drawn in this rectangle.
    c.frameRect(153, 217, 149, 13, pal::highlight);
    c.sprite(154, 219, {"kk.....", "kyk....", "kyyk...", "kyyyk..", "kyyk...", "kyk....", "kk....."},
             {{'k', pal::black}, {'y', pal::highlight}});

    // Panel frames: the side emblems (47 x 49) and the set-up pictures (47 x 131).
    sideEmblem(c, 336, 271, 47, 49, true);
    sideEmblem(c, 287, 271, 47, 49, false);
    settingIcons(c, 433, 189, 47, 131, true);
    settingIcons(c, 384, 189, 47, 131, false);

    // Controller pictures.
    const int alliedX[5] = {1, 34, 67, 100, 133};
    // The index is also the controller kind, so the five pictures run from soldier to telephone.
    // They are 32 wide at a pitch of 33, which leaves 1 px between them.
    for (int k = 0; k < 5; ++k) controllerPicture(c, alliedX[k], 281, k, true);
    // The Axis set is split over two places: kinds 0 to 2 stand in a row at y 246, and kinds 3 and
    // 4 follow the Allied row at y 281, which ends at x 165.
    controllerPicture(c, 167, 246, 0, false);
    controllerPicture(c, 200, 246, 1, false);
    controllerPicture(c, 233, 246, 2, false);
    controllerPicture(c, 167, 281, 3, false);
    controllerPicture(c, 200, 281, 4, false);
}

void drawStartBackdrop(Canvas& c) {
    // Covers the whole 640 x 480 screen, so it has to come before everything else.
    ground(c, 0, 0, 640, 480, 1944);

    // Title block.
    {
        cairo_t* cr = c.layer();
        TextStyle title{"DejaVu Serif Bold", 52, Align::Centre, 8};
        // The shadow is the same text 3 px right and down in translucent black. It must be drawn
        // before the khaki copy, which would otherwise be darkened by it.
        c.source(cr, pal::black, 0.8);
        drawText(cr, 508, 15, "TAVIK", title);
        c.source(cr, pal::khaki);
        drawText(cr, 505, 12, "TAVIK", title);
        TextStyle sub{"DejaVu Serif Bold", 11, Align::Centre, 1.5};
        c.source(cr, pal::paper);
        drawText(cr, 505, 86, "THE ARDENNES OFFENSIVE", sub);
        TextStyle date{"DejaVu Sans Bold", 11, Align::Centre, 3};
        c.source(cr, pal::cube(5, 4, 2));
        drawText(cr, 505, 104, "16 DECEMBER 1944", date);
        c.fold();
        // The two rules run 218 px from x 396, which centres them on x 505 like the text of the
        // title block.
        c.hLine(396, 83, 218, pal::khaki);
        c.hLine(396, 120, 218, pal::khaki);
    }

    // Scenario board: the list well and the information card.
    board(c, 2, 4, 364, 194, "SCENARIO");
    well(c, 170, 44, 158, 138, pal::cube(1, 1, 0));
    card(c, 12, 44, 154, 104);
    caption(c, 16, 48, "Selected", pal::cube(2, 2, 1), 9, Align::Left, "DejaVu Sans Bold", 0.5);
    c.hLine(16, 76, 146, pal::darkPaper);
    caption(c, 16, 81, "Turns", pal::cube(2, 2, 1), 10, Align::Left, "DejaVu Sans Bold", 0.5);
    caption(c, 16, 101, "Begins", pal::cube(2, 2, 1), 10, Align::Left, "DejaVu Sans Bold", 0.5);
    caption(c, 16, 121, "Ends", pal::cube(2, 2, 1), 10, Align::Left, "DejaVu Sans Bold", 0.5);
    // At 26 x 26 these wells leave a 2 px margin round a 22 x 22 arrow button.
    well(c, 330, 46, 26, 26, pal::cube(1, 1, 0));
    well(c, 330, 154, 26, 26, pal::cube(1, 1, 0));

    // Sides board: Allied on the left, Axis on the right, mirrored about x 184.
    board(c, 2, 204, 364, 224, "");
    // The headings stand 88 px either side of the centre line: 184 - 88 = 96 and 184 + 88 = 272.
    caption(c, 96, 208, "ALLIED", pal::khaki, 10, Align::Centre, "DejaVu Sans Bold", 2);
    caption(c, 272, 208, "AXIS", pal::khaki, 10, Align::Centre, "DejaVu Sans Bold", 2);
    // A dark line with a light one right beside it makes the divider look like a groove in the
    // plate.
    c.vLine(184, 210, 212, pal::cube(1, 1, 0));
    c.vLine(185, 210, 212, pal::cube(3, 4, 2));
    card(c, 58, 231, 78, 49);
    card(c, 232, 231, 78, 49);
    card(c, 58, 289, 124, 131);
    card(c, 187, 289, 124, 131);
    // Three rules divide each card into four rows, at y 321, 353 and 385. The pitch of 32 is the
    // one settingIcons uses, so the two have to change together to keep rows and pictures in step.
    for (int k = 1; k < 4; ++k) {
        c.hLine(60, 289 + 32 * k, 120, pal::darkPaper);
        c.hLine(189, 289 + 32 * k, 120, pal::darkPaper);
    }
    // 36 x 38 is the 32 x 34 controller picture with 2 px to spare on each side.
    well(c, 136, 237, 36, 38, pal::cube(1, 1, 0));
    well(c, 197, 237, 36, 38, pal::cube(1, 1, 0));

    // Time limit.
    board(c, 2, 434, 364, 42, "TIME LIMIT");
    card(c, 146, 444, 118, 22);

    // Options board: nine lamps with their captions.
    board(c, 372, 126, 266, 212, "OPTIONS");
    const char* options[9] = {"Plain map graphics",       "Hex grid",         "City names",
                              "Counters: division insignia", "Counters: unit symbols", "Counters: picture symbols",
                              "Variable weather",         "Variable reinforcements", "Computer plays British"};
    // Only sockets and captions are drawn here; the lamps are parts of their own. Wells are 22
    // tall at a pitch of 21, so neighbours share one pixel row. The ninth starts at 315 and ends
    // on row 336, one above the board's last row, so a tenth option would not fit.
    for (int k = 0; k < 9; ++k) {
        const int y = 148 + 21 * k;
        well(c, 382, y - 1, 22, 22, pal::cube(1, 1, 0));
        caption(c, 412, y + 4, options[k], pal::paper, 11, Align::Left, "DejaVu Sans Bold", 0);
    }

    // Play board.
    board(c, 372, 344, 266, 132, "PLAY");
}

// The title, rules and outer frame follow the canvas width, but the cards, wells and captions have
// fixed places that balance about x 193. The parts line up only on a canvas 386 wide.
void drawSummaryBackdrop(Canvas& c) {
    // An olive plate with the two sides' cards, the controller wells and the time-limit strip.
    plate(c, 0, 0, c.width(), c.height());
    c.frameRect(0, 0, c.width(), c.height(), pal::black);
    {
        cairo_t* cr = c.layer();
        TextStyle style{"DejaVu Serif Bold", 13, Align::Centre, 2};
        c.source(cr, pal::cube(1, 1, 0));
        // A dark copy 1 px right and down goes first, so the paper-coloured title over it looks
        // raised.
        drawText(cr, c.width() / 2.0 + 1, 9, "GAME SETTINGS", style);
        c.source(cr, pal::paper);
        drawText(cr, c.width() / 2.0, 8, "GAME SETTINGS", style);
        c.fold();
    }
    c.hLine(20, 27, c.width() - 40, pal::cube(1, 1, 0));
    c.hLine(20, 28, c.width() - 40, pal::cube(3, 4, 2));
    caption(c, 75, 33, "ALLIED", pal::khaki, 10, Align::Centre, "DejaVu Sans Bold", 2);
    caption(c, 311, 33, "AXIS", pal::khaki, 10, Align::Centre, "DejaVu Sans Bold", 2);
    card(c, 10, 48, 130, 104);
    card(c, 246, 48, 130, 104);
    // Four rules at y 70, 90, 110 and 130 divide each card into five rows. They stop 2 px short of
    // the card's edges.
    for (int k = 1; k < 5; ++k) {
        c.hLine(12, 50 + 20 * k, 126, pal::darkPaper);
        c.hLine(248, 50 + 20 * k, 126, pal::darkPaper);
    }
    well(c, 144, 49, 36, 38, pal::cube(1, 1, 0));
    well(c, 205, 49, 36, 38, pal::cube(1, 1, 0));
    sideEmblem(c, 150, 100, 26, 28, true);
    sideEmblem(c, 210, 100, 26, 28, false);
    caption(c, 14, 158, "TIME LIMIT", pal::khaki, 9, Align::Left, "DejaVu Sans Bold", 2);
    card(c, 10, 170, 366, 24);
}

void drawMessageBox(Canvas& c) {
    // Paper signal form on an olive mount.
    c.fillRect(0, 0, c.width(), c.height(), pal::olive);
    c.bevel(0, 0, c.width(), c.height(), pal::cube(4, 4, 3), pal::black, 2);
    c.frameRect(2, 2, c.width() - 4, c.height() - 4, pal::cube(1, 1, 0));
    // The card widens with the box but its height is fixed, so it ends at y 104 and the olive
    // below that is left for the answer buttons. A box of 104 px or less would have no room for
    // them.
    card(c, 8, 8, c.width() - 16, 96);
    // Writing lines at y 33, 56 and 79, each set in 6 px from both edges of the card.
    for (int k = 1; k < 4; ++k) c.hLine(14, 10 + 23 * k, c.width() - 28, pal::cube(5, 4, 3));
}

void drawButtonSheet(Canvas& c) {
    // The message box's answer buttons by kind: 1 OK, 2 Cancel, 3 No, 4 Yes, 5 Quit; 100 x 23,
    // four state rows each, in cells 126 apart.
    buttonRows(c, 126, 0, 100, 23, "OK");
    // The cells do not run in order of kind: Cancel (2) and Yes (4) are in the first column, OK
    // (1) and No (3) in the second, Quit (5) in the third. Four rows of 23 px take 92, so the
    // lower cells at y 93 leave 1 px between.
    buttonRows(c, 0, 0, 100, 23, "CANCEL");
    buttonRows(c, 126, 93, 100, 23, "NO");
    buttonRows(c, 0, 93, 100, 23, "YES");
    buttonRows(c, 252, 0, 100, 23, "QUIT");
}

void drawForceEmblems(Canvas& c) {
    // 35 x 43 shields at y 98: Axis at x 0, British at 35, U.S. at 70.
    const int xs[3] = {0, 35, 70};
    for (int k = 0; k < 3; ++k) {
        const int x = xs[k], y = 98;
        cairo_t* cr = c.layer();
        // The outline stays 1 px inside the 35 x 43 cell. Half of the 1.5 px stroke falls outside
        // it, which reaches x + 34.75 at most and so does not touch the next shield.
        cairo_move_to(cr, x + 1, y + 1);
        cairo_line_to(cr, x + 34, y + 1);
        cairo_line_to(cr, x + 34, y + 26);
        cairo_curve_to(cr, x + 34, y + 36, x + 22, y + 40, x + 17.5, y + 42);
        cairo_curve_to(cr, x + 13, y + 40, x + 1, y + 36, x + 1, y + 26);
        cairo_close_path(cr);
        c.source(cr, k == 0 ? pal::fieldGrey : k == 1 ? pal::khaki : pal::olive);
        // The path is kept because the black outline below strokes the same shape. A plain
        // cairo_fill would clear it and the stroke would draw nothing.
        cairo_fill_preserve(cr);
        c.source(cr, pal::black);
        cairo_set_line_width(cr, 1.5);
        cairo_stroke(cr);
        if (k == 0) {
            // The cross is given 22, the same as the roundel's diameter, and shares its centre at
            // y + 19. That lies above the middle of the cell because the shield narrows towards
            // its foot.
            balkenkreuz(c, cr, x + 17.5, y + 19, 22);
        } else if (k == 1) {
            // Roundel.
            c.source(cr, pal::cube(0, 0, 3));
            // The discs go from large to small, each covering the middle of the one before. Radii
            // 11, 7.5 and 4 leave two rings 3.5 px wide round the red centre.
            cairo_arc(cr, x + 17.5, y + 19, 11, 0, 2 * M_PI);
            cairo_fill(cr);
            c.source(cr, pal::white);
            cairo_arc(cr, x + 17.5, y + 19, 7.5, 0, 2 * M_PI);
            cairo_fill(cr);
            c.source(cr, pal::red);
            cairo_arc(cr, x + 17.5, y + 19, 4, 0, 2 * M_PI);
            cairo_fill(cr);
        } else {
            c.source(cr, pal::white);
            star(cr, x + 17.5, y + 19, 12);
            cairo_fill(cr);
        }
        c.fold();
    }
}

} // namespace tavik::art
