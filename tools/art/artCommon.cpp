// Pieces shared by the screens: raised panels, sunken wells, riveted olive plates, button rows,
// the national markings.
#include <algorithm>
#include <cmath>
#include <vector>

#include "tools/art/artSheets.h"

namespace tavik::art {

// Scrambles the bits so that neighbouring inputs give unrelated outputs. The shifts and odd
// multipliers can all be undone, so different inputs never collide, though 0 stays 0. The result
// depends on the input alone, which keeps the pictures repeatable.
uint32_t mixBits(uint32_t a) {
    a ^= a >> 16;
    a *= 0x7feb352dU;
    a ^= a >> 15;
    a *= 0x846ca68bU;
    a ^= a >> 16;
    return a;
}

namespace {
// A fixed pseudo-random height from 0 to 1 for a lattice point, taken from the low 16 bits of the
// hash. Negative coordinates wrap in the unsigned cast, which is well defined.
double lattice(int i, int j, uint32_t seed) {
    return static_cast<double>(mixBits(static_cast<uint32_t>(i) * 73856093u ^ static_cast<uint32_t>(j) * 19349663u ^ seed) & 0xFFFF) /
           65535.0;
}
} // namespace

// Smooth noise from 0 to 1: three layers of lattice heights, each about twice as fine and half as
// strong as the one before. The weights 1, 0.5 and 0.25 add up to 1.75, and the division at the
// end brings the sum back into range.
double noise(double x, double y, uint32_t seed) {
    double total = 0, weight = 0, amp = 1;
    for (int octave = 0; octave < 3; ++octave) {
        const int i = static_cast<int>(std::floor(x)), j = static_cast<int>(std::floor(y));
        double fx = x - i, fy = y - j;
        // Eases the position within the cell so the slope is zero at its borders and no creases
        // show there: 0.25 becomes about 0.156, while 0, 0.5 and 1 stay put.
        fx = fx * fx * (3 - 2 * fx);
        fy = fy * fy * (3 - 2 * fy);
        const double a = lattice(i, j, seed), b = lattice(i + 1, j, seed), c = lattice(i, j + 1, seed),
                     d = lattice(i + 1, j + 1, seed);
        total += amp * ((a * (1 - fx) + b * fx) * (1 - fy) + (c * (1 - fx) + d * fx) * fy);
        weight += amp;
        amp *= 0.5;
        // A factor slightly off 2 keeps the finer lattice from lining up with the coarser one; the
        // new seed below gives each layer its own heights.
        x *= 2.03;
        y *= 2.03;
        seed = mixBits(seed + 1);
    }
    return total / weight;
}

void contours(Canvas& c, int x, int y, int w, int h, uint8_t base, uint8_t line, double scale, int levels,
              uint32_t seed) {
    // One extra column and row, so that the last pixels also have a right and a lower neighbour to
    // compare with.
    std::vector<int> level(static_cast<size_t>((w + 1) * (h + 1)));
    for (int j = 0; j <= h; ++j)
        for (int i = 0; i <= w; ++i)
            level[static_cast<size_t>(j * (w + 1) + i)] = static_cast<int>(noise(i / scale, j / scale, seed) * levels * 2);
    for (int j = 0; j < h; ++j)
        for (int i = 0; i < w; ++i) {
            const int l = level[static_cast<size_t>(j * (w + 1) + i)];
            // Looking only right and down marks one side of each border, which keeps the lines
            // thin.
            const bool edge = l != level[static_cast<size_t>(j * (w + 1) + i + 1)] ||
                              l != level[static_cast<size_t>((j + 1) * (w + 1) + i)];
            c.set(x + i, y + j, edge ? line : base);
        }
}

void agedPaper(Canvas& c, int x, int y, int w, int h, uint8_t face, uint8_t stain, uint32_t seed) {
    for (int j = 0; j < h; ++j)
        for (int i = 0; i < w; ++i) {
            const double ex = std::min(i, w - 1 - i) / (w * 0.5), ey = std::min(j, h - 1 - j) / (h * 0.5);
            const double edge = 1 - std::min(ex, ey);                   // 0 centre .. 1 edge
            const double blot = noise(i / 14.0, j / 14.0, seed);         // soft stains
            // The chance that this pixel is stained. It grows steeply toward the edges and inside
            // strong blots. On the outermost pixel with a blot of 0.5 it is 0.5 - 0.216 = 0.284;
            // in the middle, a blot under 0.68 gives none.
            const double p = std::max(0.0, edge * edge * edge * 0.5 + (blot - 0.68) * 1.2);
            // A hash of the place instead of a random generator, so the same seed always speckles
            // the same pixels.
            const double r = static_cast<double>(mixBits(static_cast<uint32_t>(i * 7919 + j * 104729) ^ seed) & 0xFFFF) / 65535.0;
            c.set(x + i, y + j, r < p ? stain : face);
        }
}

// The black outline lies one pixel outside the given rectangle, so the panel covers w + 2 by h + 2
// pixels and neighbours must leave room for it.
void panel(Canvas& c, int x, int y, int w, int h, uint8_t face, int depth) {
    c.fillRect(x, y, w, h, face);
    c.bevel(x, y, w, h, pal::cube(4, 4, 3), pal::cube(1, 1, 0), depth);
    c.frameRect(x - 1, y - 1, w + 2, h + 2, pal::black);
}

// Dark above and light below, the reverse of panel(), makes the area look sunken. The inner ring's
// lower edge has the face colour, so only its upper shadow shows.
void well(Canvas& c, int x, int y, int w, int h, uint8_t face) {
    c.fillRect(x, y, w, h, face);
    c.bevel(x, y, w, h, pal::black, pal::cube(3, 3, 2), 1);
    c.bevel(x + 1, y + 1, w - 2, h - 2, pal::darkGrey, face, 1);
}

void plate(Canvas& c, int x, int y, int w, int h) {
    // The rivets are 2 pixels wide, so -7 on the far side leaves the same 5 pixel margin as +5 on
    // the near side.
    panel(c, x, y, w, h, pal::olive, 2);
    // Rivets in the corners.
    const int rx[2] = {x + 5, x + w - 7}, ry[2] = {y + 5, y + h - 7};
    for (int i : rx)
        for (int j : ry) {
            c.fillRect(i, j, 2, 2, pal::cube(1, 1, 0));
            c.set(i, j, pal::cube(4, 4, 2));
        }
}

// Stacks the four states downward, so the sheet needs 4 * h pixels from y. Every row has a layer
// of its own, which cuts a long label off at the button's edge.
void buttonRows(Canvas& c, int x, int y, int w, int h, const char* label, const char* font, double px) {
    // Rows: 0 normal, 1 pressed, 2 disabled, 3 highlighted (under the pointer).
    for (int state = 0; state < 4; ++state) {
        const int top = y + state * h;
        const uint8_t face = state == 2 ? pal::cube(2, 2, 1) : state == 3 ? pal::cube(2, 3, 1) : pal::olive;
        c.fillRect(x, top, w, h, face);
        c.frameRect(x, top, w, h, pal::black);
        if (state == 1) {
            c.bevel(x + 1, top + 1, w - 2, h - 2, pal::cube(1, 1, 0), pal::cube(3, 3, 1), 1);
        } else {
            c.bevel(x + 1, top + 1, w - 2, h - 2, pal::cube(3, 4, 2), pal::cube(1, 1, 0), 2);
        }
        cairo_t* cr = c.layer(x, top, w, h);
        TextStyle style{font, px, Align::Centre, 0};
        const int shift = state == 1 ? 1 : 0;
        // Takes the line height as 1.2 times the pixel size: h = 24 and px = 12 leave 4.8 above
        // the text, which drawText rounds. A pressed label moves one pixel right and down with its
        // face.
        const double ty = top + (h - px * 1.2) / 2 + shift;
        if (state != 2) {
            c.source(cr, pal::black);
            drawText(cr, x + w / 2.0 + 1 + shift, ty + 1, label, style);
        }
        c.source(cr, state == 2 ? pal::cube(3, 3, 2) : state == 3 ? pal::highlight : pal::paper);
        drawText(cr, x + w / 2.0 + shift, ty, label, style);
        c.fold();
    }
}

// Adds the outline to the current path; the caller sets the colour and fills. Ten corners 36
// degrees apart alternate between the points and the notches, starting straight up because y grows
// downward. The 0.382 makes the edges of opposite arms line up.
void star(cairo_t* cr, double cx, double cy, double radius) {
    for (int k = 0; k < 10; ++k) {
        const double r = (k % 2 == 0) ? radius : radius * 0.382;
        const double a = -M_PI / 2 + k * M_PI / 5;
        if (k == 0) cairo_move_to(cr, cx + r * std::cos(a), cy + r * std::sin(a));
        else cairo_line_to(cr, cx + r * std::cos(a), cy + r * std::sin(a));
    }
    cairo_close_path(cr);
}

void balkenkreuz(Canvas& c, cairo_t* cr, double cx, double cy, double size) {
    // White-edged black cross with straight arms.
    const double arm = size / 2, bar = size / 6;
    // Both bars run in the same direction, so cairo's default winding rule fills their overlap
    // too. For size 60 the white cross reaches 30 with half width 16 and the black one 24 with
    // half width 10, an even rim of 6.
    auto cross = [&](double a, double b) {
        cairo_rectangle(cr, cx - a, cy - b, 2 * a, 2 * b);
        cairo_rectangle(cr, cx - b, cy - a, 2 * b, 2 * a);
    };
    c.source(cr, pal::white);
    cross(arm, bar + size / 10);
    cairo_fill(cr);
    c.source(cr, pal::black);
    cross(arm - size / 10, bar);
    cairo_fill(cr);
}

// Force 3 gets the cross and 2 the roundel; any other value falls through to the star. The
// background goes straight onto the indices first, so fold() can blend the emblem's edges with it.
void forceEmblem(Canvas& c, int x, int y, int w, int h, int force) {
    c.fillRect(x, y, w, h, force == 3 ? pal::fieldGrey : force == 2 ? pal::khaki : pal::olive);
    c.bevel(x, y, w, h, pal::cube(4, 4, 3), pal::black, 1);
    cairo_t* cr = c.layer(x, y, w, h);
    const double cx = x + w / 2.0, cy = y + h / 2.0, r = std::min(w, h) / 2.0 - 3;
    if (force == 3) {
        balkenkreuz(c, cr, cx, cy, 2 * r);
    } else if (force == 2) {
        // The discs are painted from the largest to the smallest, each covering the middle of the
        // last.
        c.source(cr, pal::cube(0, 0, 3));
        cairo_arc(cr, cx, cy, r, 0, 2 * M_PI);
        cairo_fill(cr);
        c.source(cr, pal::white);
        cairo_arc(cr, cx, cy, r * 0.66, 0, 2 * M_PI);
        cairo_fill(cr);
        c.source(cr, pal::red);
        cairo_arc(cr, cx, cy, r * 0.33, 0, 2 * M_PI);
        cairo_fill(cr);
    } else {
        c.source(cr, pal::white);
        star(cr, cx, cy, r);
        cairo_fill(cr);
    }
    c.fold();
}

// Code 1 draws the sun and any other code clouds, with snow added from 3 upward. The clip leaves
// the well's two pixel border uncovered.
void weatherPicture(Canvas& c, int x, int y, int w, int h, int code) {
    well(c, x, y, w, h, code == 1 ? pal::cube(2, 4, 5) : code == 2 ? pal::cube(3, 3, 3) : pal::cube(2, 2, 2));
    cairo_t* cr = c.layer(x, y, w, h);
    cairo_rectangle(cr, x + 2, y + 2, w - 4, h - 4);
    cairo_clip(cr);
    const double cx = x + w / 2.0, cy = y + h / 2.0, r = std::min(w, h) / 5.0;
    if (code == 1) { // clear: the sun
        c.source(cr, pal::highlight);
        cairo_arc(cr, cx, cy, r, 0, 2 * M_PI);
        cairo_fill(cr);
        cairo_set_line_width(cr, 1.5);
        for (int k = 0; k < 8; ++k) {
            const double a = k * M_PI / 4;
            cairo_move_to(cr, cx + 1.4 * r * std::cos(a), cy + 1.4 * r * std::sin(a));
            cairo_line_to(cr, cx + 1.9 * r * std::cos(a), cy + 1.9 * r * std::sin(a));
        }
        cairo_stroke(cr);
    } else { // overcast: clouds; bleak: clouds and snow
        c.source(cr, code == 2 ? pal::white : pal::lightGrey);
        for (int k = 0; k < 3; ++k) {
            // Without a new sub-path cairo would join each circle to the end of the last one with
            // a straight line.
            cairo_new_sub_path(cr);
            cairo_arc(cr, cx - r * 1.2 + r * 1.2 * k, cy - r * 0.3 + (k % 2) * r * 0.4, r, 0, 2 * M_PI);
        }
        cairo_fill(cr);
        if (code >= 3) {
            c.source(cr, pal::snow);
            for (int k = 0; k < 7; ++k) {
                cairo_new_sub_path(cr);
                cairo_arc(cr, x + w * (k + 0.5) / 7.0, cy + r * 1.3 + (k % 2) * 3, 1.3, 0, 2 * M_PI);
            }
            cairo_fill(cr);
        }
    }
    c.fold();
}

} // namespace tavik::art
