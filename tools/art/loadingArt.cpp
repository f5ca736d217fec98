// The loading screen: its backdrop (4) and the fifteen progress pictures on sheets 48-50, a
// staff map of the Ardennes being drawn up stage by stage while the game loads.
#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

#include "tools/art/artSheets.h"

namespace tavik::art {

namespace {

struct LatLon {
    double lat, lon;
};

// The picture covers about 4.76-6.69 E and 49.57-50.72 N, like the game's map.
struct MapFrame {
    double x, y, w, h;
    std::pair<double, double> at(LatLon p) const {
        return {x + (p.lon - 4.76) / 1.93 * w, y + (50.72 - p.lat) / 1.15 * h};
    }
};

const std::vector<std::vector<LatLon>> kRivers = {
    // Meuse: Liège, Huy, Namur, Dinant, Givet.
    {{50.70, 5.69}, {50.63, 5.57}, {50.52, 5.24}, {50.465, 4.87}, {50.36, 4.88}, {50.26, 4.91}, {50.14, 4.82}, {49.95, 4.80}},
    // Ourthe: Liège, Esneux, Durbuy, Hotton, La Roche, Houffalize.
    {{50.63, 5.57}, {50.53, 5.57}, {50.43, 5.53}, {50.35, 5.46}, {50.27, 5.45}, {50.18, 5.58}, {50.13, 5.79}},
    // Amblève: Comblain, Aywaille, Stoumont, Trois-Ponts, Stavelot.
    {{50.47, 5.58}, {50.47, 5.67}, {50.41, 5.81}, {50.37, 5.87}, {50.39, 5.93}, {50.42, 6.10}},
    // Our: Ouren, Vianden, Wallendorf.
    {{50.30, 6.25}, {50.14, 6.13}, {49.93, 6.21}, {49.87, 6.30}},
    // Sûre: Martelange, Esch-sur-Sûre, Diekirch, Echternach, Wasserbillig.
    {{49.83, 5.74}, {49.91, 5.94}, {49.87, 6.16}, {49.81, 6.42}, {49.71, 6.50}},
    // Moselle.
    {{49.57, 6.37}, {49.71, 6.50}, {49.75, 6.64}},
    // Semois.
    {{49.68, 5.75}, {49.72, 5.45}, {49.80, 5.10}, {49.83, 4.85}},
};

struct Town {
    const char* name;
    LatLon at;
};
const Town kTowns[] = {
    {"Liège", {50.633, 5.567}},  {"Namur", {50.465, 4.867}},    {"Dinant", {50.26, 4.91}},
    {"Marche", {50.227, 5.344}}, {"Bastogne", {50.0, 5.715}},   {"St. Vith", {50.281, 6.127}},
    {"Malmedy", {50.426, 6.028}}, {"Houffalize", {50.133, 5.79}}, {"Clervaux", {50.055, 6.031}},
    {"Luxembourg", {49.61, 6.13}}, {"Echternach", {49.81, 6.42}}, {"Monschau", {50.555, 6.24}},
    {"Arlon", {49.683, 5.81}},   {"Prüm", {50.207, 6.42}},
};

const std::vector<LatLon> kRoads[] = {
    {{50.633, 5.567}, {50.426, 6.028}, {50.281, 6.127}, {50.055, 6.031}, {49.61, 6.13}},
    {{50.465, 4.867}, {50.227, 5.344}, {50.0, 5.715}, {49.683, 5.81}},
    {{50.26, 4.91}, {50.227, 5.344}},
    {{50.0, 5.715}, {50.133, 5.79}, {50.281, 6.127}, {50.207, 6.42}},
    {{50.0, 5.715}, {50.055, 6.031}, {50.207, 6.42}},
    {{49.61, 6.13}, {49.81, 6.42}},
    {{50.633, 5.567}, {50.555, 6.24}},
};

// The front of 16 December, north to south along the border.
const std::vector<LatLon> kFront16 = {{50.60, 6.20}, {50.555, 6.26}, {50.45, 6.33}, {50.36, 6.30}, {50.25, 6.36},
                                      {50.14, 6.15}, {49.98, 6.20}, {49.87, 6.28}, {49.81, 6.44}, {49.70, 6.52}};
// The furthest line of the offensive, about 26 December.
const std::vector<LatLon> kBulge = {{50.555, 6.26}, {50.46, 6.22}, {50.43, 6.03}, {50.39, 5.93}, {50.37, 5.87},
                                    {50.29, 5.67}, {50.27, 5.45}, {50.23, 5.34}, {50.24, 5.02}, {50.17, 5.10},
                                    {50.03, 5.37}, {49.93, 5.55}, {49.85, 5.80}, {49.86, 6.10}, {49.81, 6.44}};

void polyline(cairo_t* cr, const MapFrame& f, const std::vector<LatLon>& pts) {
    for (size_t k = 0; k < pts.size(); ++k) {
        const auto [x, y] = f.at(pts[k]);
        if (k == 0) cairo_move_to(cr, x, y);
        else cairo_line_to(cr, x, y);
    }
}

void arrow(cairo_t* cr, double x0, double y0, double x1, double y1, double width) {
    const double dx = x1 - x0, dy = y1 - y0, len = std::sqrt(dx * dx + dy * dy);
    const double ux = dx / len, uy = dy / len, nx = -uy, ny = ux, head = width * 2.2;
    const double bx = x1 - ux * head * 1.3, by = y1 - uy * head * 1.3;
    cairo_move_to(cr, x0 + nx * width / 2, y0 + ny * width / 2);
    cairo_line_to(cr, bx + nx * width / 2, by + ny * width / 2);
    cairo_line_to(cr, bx + nx * head, by + ny * head);
    cairo_line_to(cr, x1, y1);
    cairo_line_to(cr, bx - nx * head, by - ny * head);
    cairo_line_to(cr, bx - nx * width / 2, by - ny * width / 2);
    cairo_line_to(cr, x0 - nx * width / 2, y0 - ny * width / 2);
    cairo_close_path(cr);
}

void arrowLL(cairo_t* cr, const MapFrame& f, LatLon a, LatLon b, double width) {
    const auto [x0, y0] = f.at(a);
    const auto [x1, y1] = f.at(b);
    arrow(cr, x0, y0, x1, y1, width);
}

// Paper with faint stains, 240 x 193 at (x, y); the same sheet in every picture.
void paper(Canvas& c, int x, int y, int w, int h) { agedPaper(c, x, y, w, h, pal::paper, pal::darkPaper, 16121944); }

// Stage s (0-14) of the map: everything of the stages before it, plus its own layer.
void mapStage(Canvas& c, int x, int y, int stage, int w = 240, int h = 193) {
    paper(c, x, y, w, h);
    const MapFrame f{x + 8.0, y + 8.0, w - 16.0, h - 16.0};
    auto layer = [&]() { return c.layer(x + 1, y + 1, w - 2, h - 2); };
    if (stage >= 1) { // graticule and neat line
        cairo_t* cr = layer();
        c.source(cr, pal::darkPaper);
        cairo_set_line_width(cr, 1);
        for (int k = 1; k < 6; ++k) {
            cairo_move_to(cr, x + 8 + k * (w - 16) / 6.0 + 0.5, y + 8);
            cairo_line_to(cr, x + 8 + k * (w - 16) / 6.0 + 0.5, y + h - 8);
            cairo_move_to(cr, x + 8, y + 8 + k * (h - 16) / 5.0 + 0.5);
            cairo_line_to(cr, x + w - 8, y + 8 + k * (h - 16) / 5.0 + 0.5);
        }
        cairo_stroke(cr);
        c.source(cr, pal::ink);
        cairo_rectangle(cr, x + 7.5, y + 7.5, w - 15, h - 15);
        cairo_stroke(cr);
        c.fold();
    }
    if (stage >= 3) { // forests of the Ardennes and the Eifel: a green stipple
        struct Patch {
            LatLon at;
            double rx, ry;
        };
        const Patch patches[] = {{{50.05, 5.35}, 20, 12}, {{49.82, 5.40}, 24, 10}, {{50.30, 6.33}, 14, 18},
                                 {{50.50, 6.12}, 14, 8},  {{50.10, 6.55}, 16, 22}, {{49.95, 5.95}, 10, 8},
                                 {{50.25, 5.70}, 12, 8},  {{50.55, 5.90}, 12, 6}};
        for (const auto& p : patches) {
            const auto [px, py] = f.at(p.at);
            for (int j = static_cast<int>(py - p.ry); j <= static_cast<int>(py + p.ry); ++j)
                for (int i = static_cast<int>(px - p.rx); i <= static_cast<int>(px + p.rx); ++i) {
                    const double dx = (i - px) / p.rx, dy = (j - py) / p.ry;
                    const double wobble = 0.25 * noise(i / 5.0, j / 5.0, 44);
                    if (dx * dx + dy * dy > 0.8 + wobble) continue;
                    if (i <= x + 8 || j <= y + 8 || i >= x + w - 8 || j >= y + h - 8) continue;
                    if ((i + j) % 2 == 0 && (j % 2 == 0)) c.set(i, j, pal::cube(1, 3, 1));
                    else if ((i + j) % 2 == 0) c.set(i, j, pal::cube(3, 4, 2));
                }
        }
    }
    if (stage >= 2) { // rivers
        cairo_t* cr = layer();
        c.source(cr, pal::cube(1, 2, 4));
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
        for (size_t k = 0; k < kRivers.size(); ++k) {
            cairo_set_line_width(cr, k == 0 || k == 5 ? 2.2 : 1.3);
            polyline(cr, f, kRivers[k]);
            cairo_stroke(cr);
        }
        c.fold();
    }
    if (stage >= 4) { // roads
        cairo_t* cr = layer();
        c.source(cr, pal::darkRed);
        cairo_set_line_width(cr, 1.1);
        for (const auto& road : kRoads) {
            polyline(cr, f, road);
            cairo_stroke(cr);
        }
        c.fold();
    }
    if (stage >= 5) { // towns
        cairo_t* cr = layer();
        c.source(cr, pal::ink);
        for (const auto& t : kTowns) {
            const auto [tx, ty] = f.at(t.at);
            cairo_rectangle(cr, std::round(tx) - 1.5, std::round(ty) - 1.5, 3, 3);
            cairo_fill(cr);
        }
        c.fold();
    }
    if (stage >= 6) { // town names
        cairo_t* cr = layer();
        c.source(cr, pal::ink);
        for (const auto& t : kTowns) {
            const auto [tx, ty] = f.at(t.at);
            drawText(cr, tx + 3, ty - 1, t.name, TextStyle{"DejaVu Sans", 7, Align::Left, 0});
        }
        c.fold();
    }
    if (stage >= 7) { // the front of 16 December
        cairo_t* cr = layer();
        c.source(cr, pal::red);
        cairo_set_line_width(cr, 1.6);
        const double dash[2] = {4, 2};
        cairo_set_dash(cr, dash, 2, 0);
        polyline(cr, f, kFront16);
        cairo_stroke(cr);
        c.fold();
    }
    if (stage >= 9) { // Allied positions: small blue unit boxes
        cairo_t* cr = layer();
        const LatLon units[] = {{50.46, 6.22}, {50.28, 6.12}, {50.05, 5.99}, {50.00, 5.73}, {49.90, 6.05},
                                {50.39, 5.93}, {50.22, 5.36}, {50.25, 4.95}};
        for (const auto& u : units) {
            const auto [ux, uy] = f.at(u);
            cairo_rectangle(cr, std::round(ux) - 4.5, std::round(uy) - 3.5, 9, 7);
            c.source(cr, pal::friendlyBlue);
            cairo_fill_preserve(cr);
            c.source(cr, pal::ink);
            cairo_set_line_width(cr, 1);
            cairo_stroke(cr);
        }
        c.fold();
    }
    if (stage >= 11) { // the bulge at its furthest: hatched red
        cairo_t* cr = layer();
        polyline(cr, f, kBulge);
        for (auto it = kFront16.rbegin(); it != kFront16.rend(); ++it) {
            const auto [px, py] = f.at(*it);
            cairo_line_to(cr, px, py);
        }
        cairo_close_path(cr);
        c.source(cr, pal::hostileRed, 0.45);
        cairo_fill_preserve(cr);
        c.source(cr, pal::darkRed);
        cairo_set_line_width(cr, 1.3);
        cairo_stroke(cr);
        c.fold();
    }
    if (stage >= 8) { // German thrusts
        cairo_t* cr = layer();
        c.source(cr, pal::darkGrey);
        arrowLL(cr, f, {50.40, 6.45}, {50.38, 6.02}, 3);
        arrowLL(cr, f, {50.18, 6.45}, {50.12, 5.95}, 3);
        arrowLL(cr, f, {49.90, 6.35}, {49.92, 6.02}, 2.5);
        if (stage >= 10) {
            arrowLL(cr, f, {50.38, 6.00}, {50.32, 5.70}, 3);
            arrowLL(cr, f, {50.12, 5.93}, {50.22, 5.15}, 3.5);
        }
        cairo_fill_preserve(cr);
        c.source(cr, pal::ink);
        cairo_set_line_width(cr, 0.8);
        cairo_stroke(cr);
        c.fold();
    }
    if (stage >= 12) { // Bastogne holds
        cairo_t* cr = layer();
        const auto [bx, by] = f.at({50.0, 5.715});
        c.source(cr, pal::cube(0, 0, 4));
        cairo_set_line_width(cr, 2);
        cairo_arc(cr, bx, by, 8, 0, 2 * M_PI);
        cairo_stroke(cr);
        c.fold();
    }
    if (stage >= 13) { // Allied counter-attacks from the south and the north
        cairo_t* cr = layer();
        c.source(cr, pal::cube(0, 1, 4));
        arrowLL(cr, f, {49.70, 5.80}, {49.96, 5.72}, 4);
        arrowLL(cr, f, {49.75, 6.05}, {49.90, 6.02}, 3);
        arrowLL(cr, f, {50.50, 5.55}, {50.30, 5.62}, 3);
        cairo_fill(cr);
        c.fold();
    }
    if (stage >= 14) { // the finished map: title cartouche and a north arrow
        cairo_t* cr = layer();
        c.source(cr, pal::paper);
        cairo_rectangle(cr, x + 12, y + h - 30, 92, 19);
        cairo_fill_preserve(cr);
        c.source(cr, pal::ink);
        cairo_set_line_width(cr, 1);
        cairo_stroke(cr);
        drawText(cr, x + 58, y + h - 29, "ARDENNES", TextStyle{"DejaVu Serif Bold", 8, Align::Centre, 1});
        drawText(cr, x + 58, y + h - 20, "DECEMBER 1944", TextStyle{"DejaVu Sans", 6.5, Align::Centre, 0.5});
        const double nx = x + w - 22, ny = y + 26;
        cairo_move_to(cr, nx, ny - 12);
        cairo_line_to(cr, nx + 4, ny + 2);
        cairo_line_to(cr, nx, ny - 1);
        cairo_line_to(cr, nx - 4, ny + 2);
        cairo_close_path(cr);
        cairo_fill(cr);
        drawText(cr, nx, ny + 3, "N", TextStyle{"DejaVu Sans Bold", 7, Align::Centre, 0});
        c.fold();
    }
}

// The mount the pictures sit in: 254 x 207, a 7-pixel paper mat round a 240 x 193 picture. The
// loading screen first shows the whole mount, then the pictures over its middle; the first
// picture is the mount's own top left corner, so the mat is kept light, the same paper as the maps.
void pictureFrame(Canvas& c, int x, int y) {
    c.fillRect(x, y, 254, 207, pal::darkPaper);
    c.frameRect(x + 5, y + 5, 244, 197, pal::cube(3, 3, 2));
    mapStage(c, x + 7, y + 7, 0);
}

} // namespace

void drawStaffMap(Canvas& c, int x, int y, int w, int h, int stage) { mapStage(c, x, y, stage, w, h); }

void drawLoadingSheet(Canvas& c, int sheet) {
    // Picture k of sheet 48 + sheet(k) sits at (x(k), y(k)); sheet 48 also holds the frame
    // (0, 0, 254 x 207) shown first, whose top left 240 x 193 is picture 0.
    static constexpr int sheetOf[15] = {0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 2, 2, 2};
    static constexpr int xs[15] = {0, 257, 2, 257, 2, 257, 2, 257, 2, 257, 2, 257, 2, 257, 2};
    static constexpr int ys[15] = {0, 7, 209, 209, 404, 404, 7, 7, 209, 209, 404, 404, 7, 7, 209};
    if (sheet == 0) pictureFrame(c, 0, 0);
    for (int k = 1; k < 15; ++k)
        if (sheetOf[k] == sheet) mapStage(c, xs[k], ys[k], k);
}

void drawLoadingBackdrop(Canvas& c) {
    contours(c, 0, 0, 640, 480, pal::cube(1, 1, 0), pal::cube(2, 2, 1), 110, 5, 1612);
    cairo_t* cr = nullptr;
    cr = c.layer();
    TextStyle title{"DejaVu Serif Bold", 56, Align::Centre, 12};
    c.source(cr, pal::black, 0.8);
    drawText(cr, 323, 30, "TAVIK", title);
    c.source(cr, pal::khaki);
    drawText(cr, 320, 27, "TAVIK", title);
    c.source(cr, pal::paper);
    drawText(cr, 320, 98, "THE ARDENNES OFFENSIVE  \xC2\xB7  DECEMBER 1944", TextStyle{"DejaVu Serif Bold", 12, Align::Centre, 2});
    c.source(cr, pal::khaki);
    drawText(cr, 320, 366, "PREPARING THE MAPS", TextStyle{"DejaVu Sans Bold", 11, Align::Centre, 4});
    c.source(cr, pal::cube(3, 3, 2));
    drawText(cr, 320, 440, "Click or press a key to hurry the staff along", TextStyle{"DejaVu Sans", 10, Align::Centre, 0.5});
    c.fold();
    // A dark frame with its shadow round the mount at (193, 136).
    c.fillRect(189, 132, 270, 223, pal::black);
    c.fillRect(185, 128, 270, 223, pal::cube(1, 1, 0));
    c.bevel(185, 128, 270, 223, pal::cube(3, 3, 2), pal::black, 2);
    c.bevel(190, 133, 260, 213, pal::black, pal::cube(3, 3, 2), 1);
    pictureFrame(c, 193, 136);
}

} // namespace tavik::art
