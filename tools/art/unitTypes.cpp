// The unit-type pictures (bitmap 51): black equipment silhouettes on recognition-card paper,
// 52 x 24, twelve to a column 68 wide, each with its 16 x 24 step picture to its right.
// Picture numbers follow the game's class icon table: a picture for each unit class, and the
// next one for the same unit when it moves on trucks.
#include <cmath>

#include "tools/art/artSheets.h"

namespace tavik::art {

namespace {

enum class Kind { Tank, TankDestroyer, HalfTrack, Truck, AntiTankGun, ArmouredCar, Pontoon, Flamethrower,
                  Rifles, Mountain, Parachute, Glider, FieldDivision, Howitzer, Rocket, SupplyTruck };

void wheels(cairo_t* cr, double x, double y, int n, double step, double r) {
    for (int k = 0; k < n; ++k) {
        cairo_new_sub_path(cr);
        cairo_arc(cr, x + k * step, y, r, 0, 2 * M_PI);
    }
    cairo_fill(cr);
}

void tracks(cairo_t* cr, double x, double y) {
    // The running gear of a fully tracked vehicle.
    cairo_move_to(cr, x + 6, y + 18);
    cairo_line_to(cr, x + 44, y + 18);
    cairo_line_to(cr, x + 40, y + 22);
    cairo_line_to(cr, x + 10, y + 22);
    cairo_close_path(cr);
    cairo_fill(cr);
}

void soldier(cairo_t* cr, double x, double y, bool capInsteadOfHelmet) {
    // Helmet or cap, body, legs and a slung rifle.
    if (capInsteadOfHelmet) cairo_rectangle(cr, x - 2, y, 5, 2);
    else cairo_arc(cr, x + 0.5, y + 2.5, 2.8, M_PI, 2 * M_PI);
    cairo_fill(cr);
    cairo_arc(cr, x + 0.5, y + 4, 1.6, 0, 2 * M_PI);
    cairo_fill(cr);
    cairo_rectangle(cr, x - 1.5, y + 5.5, 4, 7);
    cairo_fill(cr);
    cairo_move_to(cr, x - 1, y + 12);
    cairo_line_to(cr, x - 2.5, y + 18);
    cairo_move_to(cr, x + 2, y + 12);
    cairo_line_to(cr, x + 3.5, y + 18);
    cairo_set_line_width(cr, 1.5);
    cairo_stroke(cr);
    cairo_move_to(cr, x - 3, y + 12);
    cairo_line_to(cr, x + 4, y + 1);
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
}

void draw(cairo_t* cr, double x, double y, Kind kind) {
    switch (kind) {
    case Kind::Tank:
        cairo_rectangle(cr, x + 8, y + 13, 34, 5);   // hull
        cairo_rectangle(cr, x + 15, y + 8, 14, 5);   // turret
        cairo_rectangle(cr, x + 29, y + 9.5, 17, 1.8); // gun
        cairo_fill(cr);
        tracks(cr, x, y);
        break;
    case Kind::TankDestroyer:
        cairo_move_to(cr, x + 7, y + 18);
        cairo_line_to(cr, x + 10, y + 11);
        cairo_line_to(cr, x + 30, y + 10);
        cairo_line_to(cr, x + 34, y + 13);
        cairo_line_to(cr, x + 43, y + 13);
        cairo_line_to(cr, x + 43, y + 18);
        cairo_close_path(cr);
        cairo_fill(cr);
        cairo_rectangle(cr, x + 30, y + 10.5, 19, 1.6);
        cairo_fill(cr);
        tracks(cr, x, y);
        break;
    case Kind::HalfTrack:
        cairo_move_to(cr, x + 6, y + 18);
        cairo_line_to(cr, x + 6, y + 10);
        cairo_line_to(cr, x + 32, y + 10);
        cairo_line_to(cr, x + 35, y + 13);
        cairo_line_to(cr, x + 45, y + 14);
        cairo_line_to(cr, x + 46, y + 18);
        cairo_close_path(cr);
        cairo_fill(cr);
        cairo_rectangle(cr, x + 6, y + 18, 22, 4);
        cairo_fill(cr);
        wheels(cr, x + 40, y + 20, 1, 0, 3);
        break;
    case Kind::Truck:
    case Kind::SupplyTruck:
        cairo_rectangle(cr, x + 6, y + 7, 26, 11); // load bed or canvas
        cairo_fill(cr);
        cairo_move_to(cr, x + 33, y + 18);
        cairo_line_to(cr, x + 33, y + 10);
        cairo_line_to(cr, x + 41, y + 10);
        cairo_line_to(cr, x + 45, y + 14);
        cairo_line_to(cr, x + 46, y + 18);
        cairo_close_path(cr);
        cairo_fill(cr);
        cairo_rectangle(cr, x + 6, y + 17, 40, 2);
        cairo_fill(cr);
        wheels(cr, x + 11, y + 20, 2, 7, 2.8);
        wheels(cr, x + 40, y + 20, 1, 0, 2.8);
        if (kind == Kind::SupplyTruck) {
            // Crates and jerrycans instead of a canvas top.
            cairo_set_source_rgb(cr, 0.9, 0.86, 0.75);
            cairo_rectangle(cr, x + 8, y + 9, 6, 4);
            cairo_rectangle(cr, x + 16, y + 9, 6, 4);
            cairo_rectangle(cr, x + 24, y + 9, 6, 4);
            cairo_fill(cr);
        }
        break;
    case Kind::AntiTankGun:
        cairo_move_to(cr, x + 10, y + 20);
        cairo_line_to(cr, x + 28, y + 14);
        cairo_set_line_width(cr, 2);
        cairo_stroke(cr);
        cairo_rectangle(cr, x + 24, y + 9, 7, 8); // shield
        cairo_rectangle(cr, x + 28, y + 11.5, 19, 1.8);
        cairo_fill(cr);
        wheels(cr, x + 26, y + 19, 1, 0, 3);
        break;
    case Kind::ArmouredCar:
        cairo_move_to(cr, x + 7, y + 18);
        cairo_line_to(cr, x + 10, y + 11);
        cairo_line_to(cr, x + 40, y + 11);
        cairo_line_to(cr, x + 45, y + 16);
        cairo_line_to(cr, x + 45, y + 18);
        cairo_close_path(cr);
        cairo_fill(cr);
        cairo_rectangle(cr, x + 20, y + 7, 10, 4);
        cairo_rectangle(cr, x + 30, y + 8, 10, 1.5);
        cairo_fill(cr);
        wheels(cr, x + 13, y + 20, 3, 12, 3);
        break;
    case Kind::Pontoon:
        cairo_move_to(cr, x + 5, y + 12);
        cairo_line_to(cr, x + 47, y + 12);
        cairo_line_to(cr, x + 42, y + 18);
        cairo_line_to(cr, x + 10, y + 18);
        cairo_close_path(cr);
        cairo_fill(cr);
        cairo_rectangle(cr, x + 3, y + 9, 46, 1.5); // bridge deck
        cairo_fill(cr);
        for (int k = 0; k < 3; ++k) {
            cairo_move_to(cr, x + 2 + 6 * k, y + 21);
            cairo_line_to(cr, x + 5 + 6 * k, y + 20);
        }
        cairo_set_line_width(cr, 1);
        cairo_stroke(cr);
        break;
    case Kind::Flamethrower:
        soldier(cr, x + 18, y + 3, false);
        cairo_rectangle(cr, x + 14, y + 8, 3, 6); // tanks on the back
        cairo_fill(cr);
        cairo_move_to(cr, x + 21, y + 11);
        cairo_line_to(cr, x + 30, y + 11);
        cairo_set_line_width(cr, 1.5);
        cairo_stroke(cr);
        cairo_move_to(cr, x + 30, y + 11);
        cairo_curve_to(cr, x + 36, y + 6, x + 42, y + 14, x + 48, y + 8);
        cairo_curve_to(cr, x + 44, y + 16, x + 36, y + 12, x + 30, y + 12);
        cairo_fill(cr);
        break;
    case Kind::Rifles:
    case Kind::Mountain:
    case Kind::FieldDivision:
        for (int k = 0; k < 3; ++k) soldier(cr, x + 14 + 11 * k, y + 3, kind == Kind::Mountain);
        if (kind == Kind::FieldDivision) { // a small wing above
            cairo_move_to(cr, x + 4, y + 6);
            cairo_curve_to(cr, x + 7, y + 1, x + 10, y + 1, x + 12, y + 5);
            cairo_line_to(cr, x + 4, y + 6);
            cairo_fill(cr);
        }
        break;
    case Kind::Parachute:
        cairo_arc(cr, x + 26, y + 9, 10, M_PI, 2 * M_PI);
        cairo_close_path(cr);
        cairo_fill(cr);
        cairo_move_to(cr, x + 16, y + 9);
        cairo_line_to(cr, x + 26, y + 17);
        cairo_line_to(cr, x + 36, y + 9);
        cairo_set_line_width(cr, 0.8);
        cairo_stroke(cr);
        cairo_rectangle(cr, x + 24.5, y + 16, 3, 6);
        cairo_fill(cr);
        break;
    case Kind::Glider:
        cairo_move_to(cr, x + 4, y + 13);
        cairo_line_to(cr, x + 44, y + 11);
        cairo_line_to(cr, x + 48, y + 13);
        cairo_line_to(cr, x + 44, y + 15);
        cairo_line_to(cr, x + 10, y + 15);
        cairo_close_path(cr);
        cairo_fill(cr);
        cairo_move_to(cr, x + 22, y + 13);
        cairo_line_to(cr, x + 34, y + 13);
        cairo_line_to(cr, x + 30, y + 22);
        cairo_line_to(cr, x + 26, y + 22);
        cairo_close_path(cr);
        cairo_fill(cr);
        cairo_move_to(cr, x + 4, y + 13);
        cairo_line_to(cr, x + 4, y + 7);
        cairo_line_to(cr, x + 8, y + 13);
        cairo_fill(cr);
        break;
    case Kind::Howitzer:
        cairo_move_to(cr, x + 8, y + 21);
        cairo_line_to(cr, x + 24, y + 15);
        cairo_set_line_width(cr, 2.5);
        cairo_stroke(cr);
        cairo_move_to(cr, x + 22, y + 16);
        cairo_line_to(cr, x + 44, y + 5);
        cairo_set_line_width(cr, 3);
        cairo_stroke(cr);
        cairo_rectangle(cr, x + 20, y + 12, 8, 5);
        cairo_fill(cr);
        wheels(cr, x + 25, y + 19, 1, 0, 3.5);
        break;
    case Kind::Rocket:
        for (int k = 0; k < 3; ++k) {
            cairo_move_to(cr, x + 16, y + 16 - 2.5 * k);
            cairo_line_to(cr, x + 40, y + 6 - 2.5 * k);
            cairo_set_line_width(cr, 2);
            cairo_stroke(cr);
        }
        cairo_rectangle(cr, x + 14, y + 15, 12, 3);
        cairo_fill(cr);
        wheels(cr, x + 20, y + 20, 1, 0, 3);
        break;
    }
}

// The class of each picture: class icon table picture numbers (truck variant = the next).
struct Slot {
    int picture;
    Kind kind;
};
const Slot kSlots[] = {
    {0, Kind::TankDestroyer}, {1, Kind::TankDestroyer}, {2, Kind::HalfTrack},   {3, Kind::HalfTrack},
    {4, Kind::Truck},         {5, Kind::Truck},         {6, Kind::AntiTankGun}, {7, Kind::AntiTankGun},
    {8, Kind::ArmouredCar},   {9, Kind::ArmouredCar},   {10, Kind::Pontoon},    {11, Kind::Flamethrower},
    {12, Kind::Rifles},       {13, Kind::Mountain},     {14, Kind::Parachute},  {15, Kind::Glider},
    {16, Kind::FieldDivision}, {17, Kind::Howitzer},    {18, Kind::Rocket},     {19, Kind::SupplyTruck},
    {20, Kind::SupplyTruck},  {71, Kind::Tank},         {72, Kind::Tank},
};

} // namespace

void drawUnitTypeSheet(Canvas& c) {
    for (const Slot& s : kSlots) {
        const int x = (s.picture / 12) * 68, y = (s.picture % 12) * 24;
        if (x + 68 > c.width()) continue;
        c.fillRect(x, y, 52, 24, pal::paper);
        c.frameRect(x, y, 52, 24, pal::cube(2, 2, 1));
        cairo_t* cr = c.layer(x, y, 52, 24);
        c.source(cr, pal::ink);
        draw(cr, x, y, s.kind);
        c.fold();
        const bool onTrucks = s.picture == 1 || s.picture == 3 || s.picture == 5 || s.picture == 7 ||
                              s.picture == 9 || s.picture == 20 || s.picture == 72;
        if (onTrucks) { // a jerrycan in the corner: supplied by truck
            c.fillRect(x + 45, y + 3, 5, 7, pal::olive);
            c.frameRect(x + 45, y + 3, 5, 7, pal::black);
            c.fillRect(x + 46, y + 1, 2, 2, pal::black);
        }
        // Step picture: a held step, a green chip with a white bar.
        c.fillRect(x + 52, y, 16, 24, pal::cube(0, 2, 0));
        c.bevel(x + 52, y, 16, 24, pal::cube(2, 4, 2), pal::black, 1);
        c.fillRect(x + 57, y + 5, 6, 14, pal::white);
    }
}

} // namespace tavik::art
