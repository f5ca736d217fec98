// The equipment reference's pictures, 240 x 80: a side view of the type's kind (tank, half-track
// or armoured car, gun, aircraft) in its nation's paint on a plain sky and ground, with the name.
#include <cmath>
#include <string>

#include <cairo.h>

#include "tools/art/artSheets.h"

namespace tavik::art {

namespace {

// The letter codes 'g' and 'b' have their own paint. Any other letter falls to olive, so an
// unknown nation still gets a picture.
uint8_t paintOf(char nation) {
    switch (nation) {
    case 'g': return pal::fieldGrey;
    case 'b': return pal::khaki;
    default: return pal::olive;
    }
}

// Adds hull, superstructure, turret and barrel to one path and fills them together in whatever
// source the caller has set.
void tank(cairo_t* cr, bool longGun) {
    cairo_move_to(cr, 40, 58);  // hull and tracks
    cairo_line_to(cr, 150, 58);
    cairo_line_to(cr, 162, 44);
    cairo_line_to(cr, 30, 44);
    cairo_close_path(cr);
    cairo_rectangle(cr, 36, 34, 118, 11);
    cairo_move_to(cr, 66, 34);  // turret
    cairo_line_to(cr, 74, 22);
    cairo_line_to(cr, 118, 22);
    cairo_line_to(cr, 124, 34);
    cairo_close_path(cr);
    // The barrel starts at x 120, so the muzzle ends at 198 with the long gun and at 172 without
    // it.
    cairo_rectangle(cr, 120, 25, longGun ? 78 : 52, 4);
    cairo_fill(cr);
}

void halfTrack(cairo_t* cr) {
    cairo_move_to(cr, 40, 50);
    cairo_line_to(cr, 40, 30);
    cairo_line_to(cr, 120, 30);
    cairo_line_to(cr, 150, 38);
    cairo_line_to(cr, 168, 40);
    cairo_line_to(cr, 168, 50);
    cairo_close_path(cr);
    cairo_fill(cr);
    // The fill above emptied the path, so this arc starts a new one and no line joins the wheel to
    // the body.
    cairo_arc(cr, 152, 54, 8, 0, 2 * M_PI);
    cairo_fill(cr);
    cairo_rectangle(cr, 40, 48, 72, 12);
    cairo_fill(cr);
}

void gun(cairo_t* cr) {
    cairo_arc(cr, 100, 50, 12, 0, 2 * M_PI);
    cairo_fill(cr);
    cairo_move_to(cr, 92, 30);  // shield
    cairo_line_to(cr, 108, 30);
    cairo_line_to(cr, 108, 46);
    cairo_line_to(cr, 92, 46);
    cairo_close_path(cr);
    cairo_fill(cr);
    cairo_move_to(cr, 100, 50);  // trail
    cairo_line_to(cr, 40, 60);
    cairo_line_to(cr, 40, 56);
    cairo_close_path(cr);
    cairo_fill(cr);
    // The barrel is drawn along its own x axis from (100, 38), behind the shield. With y running
    // down, a negative angle lifts the muzzle, here to about (176, 19). The restore keeps the tilt
    // from later drawing.
    cairo_save(cr);  // barrel, raised
    cairo_translate(cr, 100, 38);
    cairo_rotate(cr, -0.25);
    cairo_rectangle(cr, 0, -2.5, 78, 5);
    cairo_fill(cr);
    cairo_restore(cr);
}

void aircraft(cairo_t* cr) {
    cairo_save(cr);
    cairo_translate(cr, 110, 34);
    cairo_scale(cr, 70, 9);
    cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
    // The unit circle has become an ellipse from x 40 to 180. Restoring drops the scale but keeps
    // the path, so the fill still sees the ellipse.
    cairo_restore(cr);
    cairo_fill(cr);
    cairo_move_to(cr, 95, 34);  // wing
    cairo_line_to(cr, 130, 34);
    cairo_line_to(cr, 122, 52);
    cairo_line_to(cr, 108, 52);
    cairo_close_path(cr);
    cairo_move_to(cr, 44, 32);  // tail
    cairo_line_to(cr, 52, 12);
    cairo_line_to(cr, 62, 12);
    cairo_line_to(cr, 66, 32);
    cairo_close_path(cr);
    cairo_fill(cr);
    cairo_rectangle(cr, 180, 24, 3, 20);  // propeller
    cairo_fill(cr);
}

} // namespace

void drawEquipmentPicture(Canvas& c, int category, char nation, const std::string& name) {
    const bool aloft = category == 3;
    c.fillRect(0, 0, c.width(), c.height(), aloft ? pal::cube(3, 4, 5) : pal::lightGrey);
    if (!aloft) c.fillRect(0, 60, c.width(), 20, pal::snow);
    cairo_t* cr = c.layer();
    // The shape functions set no colour of their own, so the paint must be chosen before the
    // switch.
    c.source(cr, paintOf(nation));
    switch (category) {
    case 0: tank(cr, nation == 'g'); break;
    case 1: halfTrack(cr); break;
    case 2: gun(cr); break;
    default: aircraft(cr); break;
    }
    // Layer and source are shared with the vehicle; without this change the name would come out in
    // its paint.
    c.source(cr, pal::ink);
    drawText(cr, 234, 62, name, TextStyle{"DejaVu Sans Bold", 11, Align::Right, 0});
    c.fold();
    c.frameRect(0, 0, c.width(), c.height(), pal::ink);
}

} // namespace tavik::art
