#include "tools/maprender/lib/mapRender.h"

#include <cairo.h>
#include <pango/pangocairo.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

#include "game/model/records/hexGeometry.h"
#include "game/model/files/scenarioFiles.h"
#include "tools/datatools/cp1252.h"

namespace tavik::maprender {

namespace {

using datatools::cp1252ToUtf8;

constexpr double sqrt3 = 1.7320508075688772;
constexpr double kmBetweenRows = 2.65;   // centre to centre of two hexes of one column
constexpr double titleHeight = 64.0;
constexpr double legendWidth = 300.0;
constexpr double margin = 16.0;

struct Rgb {
    double r, g, b;
};
constexpr Rgb rgb(unsigned hex) {
    return Rgb{((hex >> 16) & 0xFF) / 255.0, ((hex >> 8) & 0xFF) / 255.0, (hex & 0xFF) / 255.0};
}

struct TerrainStyle {
    const char* name;
    Rgb fill;
    bool strong;   // hatched: terrain that favours the defender more
};
// By terrain class 0-7.
const TerrainStyle terrainStyles[8] = {
    {"off the map", rgb(0xFFFFFF), false},
    {"Clear", rgb(0xEEE8C6), false},
    {"Woods", rgb(0xAACB8E), false},
    {"Forest, rough", rgb(0x72A062), false},
    {"Strong clear (ridges)", rgb(0xDCCB8C), true},
    {"Strong woods (hills)", rgb(0x8EB274), true},
    {"Strong forest, gorges", rgb(0x4F7D4B), true},
    {"Town", rgb(0xCFA9A0), false},
};

const Rgb riverColour = rgb(0x2E6BD0);
const Rgb mainRoadColour = rgb(0xB3261A);
const Rgb minorRoadColour = rgb(0x7A4B22);
const Rgb frontColour = rgb(0xD01010);
const Rgb inkColour = rgb(0x181818);

Rgb forceColour(int force) {
    switch (force) {
    case forceUS: return rgb(0x8CC4F2);
    case forceBritish: return rgb(0xF0D070);
    case forceAxis: return rgb(0xF08C84);
    default: return rgb(0xC0C0C0);
    }
}

const char* forceLabel(int force) {
    switch (force) {
    case forceUS: return "U.S.";
    case forceBritish: return "British";
    case forceAxis: return "German";
    default: return "?";
    }
}

void setColour(cairo_t* cr, const Rgb& c, double alpha = 1.0) { cairo_set_source_rgba(cr, c.r, c.g, c.b, alpha); }

void line(cairo_t* cr, PixelPoint a, PixelPoint b) {
    cairo_move_to(cr, a.x, a.y);
    cairo_line_to(cr, b.x, b.y);
}

// Text with a light halo, so that names stay readable over roads and rivers.
void drawText(cairo_t* cr, const std::string& text, const char* font, double x, double y, const Rgb& colour, bool halo,
              bool centred = false) {
    PangoLayout* layout = pango_cairo_create_layout(cr);
    PangoFontDescription* desc = pango_font_description_from_string(font);
    pango_layout_set_font_description(layout, desc);
    pango_font_description_free(desc);
    pango_layout_set_text(layout, text.c_str(), -1);
    int w = 0;
    int h = 0;
    pango_layout_get_pixel_size(layout, &w, &h);
    const double left = centred ? x - w / 2.0 : x;
    const double top = y - h / 2.0;
    if (halo) {
        cairo_move_to(cr, left, top);
        pango_cairo_layout_path(cr, layout);
        cairo_set_source_rgba(cr, 1, 1, 1, 0.85);
        cairo_set_line_width(cr, 3.0);
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
        cairo_stroke(cr);
    }
    cairo_move_to(cr, left, top);
    setColour(cr, colour);
    pango_cairo_show_layout(cr, layout);
    g_object_unref(layout);
}

void hexPath(cairo_t* cr, const MapLayout& layout, int x, int y) {
    for (int k = 0; k < 6; ++k) {
        const PixelPoint p = layout.corner(x, y, k);
        if (k == 0) cairo_move_to(cr, p.x, p.y);
        else cairo_line_to(cr, p.x, p.y);
    }
    cairo_close_path(cr);
}

void hatch(cairo_t* cr, PixelPoint c, double r, const Rgb& fill) {
    setColour(cr, Rgb{fill.r * 0.72, fill.g * 0.72, fill.b * 0.72});
    cairo_set_line_width(cr, std::max(1.0, r / 12.0));
    for (int k = -1; k <= 1; ++k) {
        const double off = k * r * 0.4;
        cairo_move_to(cr, c.x - r * 0.3 + off, c.y + r * 0.3);
        cairo_line_to(cr, c.x + r * 0.3 + off, c.y - r * 0.3);
    }
    cairo_stroke(cr);
}

bool isRiver(unsigned feature) { return feature >= hexsideRiver && feature <= hexsideMajorRiverBlown; }
bool isMajor(unsigned feature) { return feature == hexsideMajorRiver || feature == hexsideMajorRiverBlown; }
bool isBlown(unsigned feature) { return feature == hexsideRiverBlown || feature == hexsideMajorRiverBlown; }

// The symbol of a unit class inside a counter of w x h centred on c, NATO fashion.
void unitSymbol(cairo_t* cr, int cls, PixelPoint c, double w, double h) {
    const double l = c.x - w / 2;
    const double t = c.y - h / 2;
    setColour(cr, inkColour);
    cairo_set_line_width(cr, std::max(0.8, h / 10.0));
    auto cross = [&] {
        cairo_move_to(cr, l, t);
        cairo_line_to(cr, l + w, t + h);
        cairo_move_to(cr, l + w, t);
        cairo_line_to(cr, l, t + h);
    };
    auto oval = [&] {
        cairo_save(cr);
        cairo_translate(cr, c.x, c.y);
        cairo_scale(cr, w * 0.32, h * 0.28);
        cairo_new_sub_path(cr);
        cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
        cairo_restore(cr);
    };
    auto dot = [&] {
        cairo_new_sub_path(cr);
        cairo_arc(cr, c.x, c.y, h * 0.18, 0, 2 * M_PI);
        cairo_fill(cr);
    };
    switch (cls) {
    case classArmour: oval(); break;
    case classTankDestroyer:
    case classAntiTank:
        oval();
        cairo_move_to(cr, l, t + h);
        cairo_line_to(cr, c.x, t);
        cairo_line_to(cr, l + w, t + h);
        break;
    case classMechanised:
    case classMotorised:
        cross();
        oval();
        break;
    case classRecon:
        cairo_move_to(cr, l, t + h);
        cairo_line_to(cr, l + w, t);
        break;
    case classEngineer:
    case classAssaultEngineer:
        cairo_move_to(cr, l + w * 0.25, t + h * 0.7);
        cairo_line_to(cr, l + w * 0.25, t + h * 0.3);
        cairo_line_to(cr, l + w * 0.75, t + h * 0.3);
        cairo_line_to(cr, l + w * 0.75, t + h * 0.7);
        cairo_move_to(cr, c.x, t + h * 0.3);
        cairo_line_to(cr, c.x, t + h * 0.7);
        break;
    case classAirborne:
    case classGlider:
        cross();
        cairo_move_to(cr, l + w * 0.3, t + h * 0.8);
        cairo_curve_to(cr, l + w * 0.4, t + h * 0.6, l + w * 0.6, t + h * 0.6, l + w * 0.7, t + h * 0.8);
        break;
    case classMountain:
        cross();
        cairo_move_to(cr, l + w * 0.35, t + h);
        cairo_line_to(cr, c.x, t + h * 0.65);
        cairo_line_to(cr, l + w * 0.65, t + h);
        break;
    case classArtillery:
        cairo_stroke(cr);
        dot();
        break;
    case classRocket:
        cairo_stroke(cr);
        dot();
        cairo_move_to(cr, l + w * 0.2, t + h * 0.8);
        cairo_line_to(cr, l + w * 0.8, t + h * 0.8);
        break;
    case classSupply:
        cairo_move_to(cr, l, t + h * 0.72);
        cairo_line_to(cr, l + w, t + h * 0.72);
        break;
    default: cross(); break;   // infantry, Luftwaffe ground troops and the rest
    }
    cairo_stroke(cr);
}

void drawCounter(cairo_t* cr, const unitRecord& u, PixelPoint c, double r) {
    const double w = r * 0.95;
    const double h = r * 0.66;
    cairo_rectangle(cr, c.x - w / 2, c.y - h / 2, w, h);
    setColour(cr, forceColour(static_cast<int>(u.force())));
    cairo_fill_preserve(cr);
    setColour(cr, inkColour);
    cairo_set_line_width(cr, 0.9);
    cairo_stroke(cr);
    unitSymbol(cr, u.unitClass, c, w * 0.8, h * 0.72);
}

// A cross over a blown bridge, dark on a white halo so that it shows on the front line too.
void blownMark(cairo_t* cr, PixelPoint m, double k) {
    cairo_move_to(cr, m.x - k, m.y - k);
    cairo_line_to(cr, m.x + k, m.y + k);
    cairo_move_to(cr, m.x + k, m.y - k);
    cairo_line_to(cr, m.x - k, m.y + k);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_set_line_width(cr, k * 0.75);
    cairo_stroke_preserve(cr);
    setColour(cr, inkColour);
    cairo_set_line_width(cr, k * 0.35);
    cairo_stroke(cr);
}

bool victoryPlace(const GameModel& model, int city) {
    const cityVpRecord& v = model.victory.cities[city];
    for (int k = 0; k < 3; ++k) {
        if (v.axisPoints[k] != 0 || v.alliedPoints[k] != 0) return true;
    }
    return false;
}

std::string textOf(const char* field, size_t size) { return std::string(field, strnlen(field, size)); }

struct Legend {
    cairo_t* cr;
    double x;
    double y;
    void heading(const char* text) {
        y += 8;
        drawText(cr, text, "Sans Bold 11", x, y, inkColour, false);
        y += 20;
    }
    void entry(const std::string& text, const std::function<void(double, double)>& swatch) {
        cairo_save(cr);
        swatch(x + 14, y);
        cairo_restore(cr);
        drawText(cr, text, "Sans 9", x + 36, y, inkColour, false);
        y += 20;
    }
};

} // namespace

MapLayout::MapLayout(double hexRadius) : radius_(hexRadius), left_(margin), top_(titleHeight) {}

PixelPoint MapLayout::centre(int column, int row) const {
    const double h = radius_ * sqrt3 / 2;
    const double x = left_ + radius_ + (column - playMinX) * 1.5 * radius_;
    const double y = top_ + h + (row - playMinY) * sqrt3 * radius_ + ((column & 1) == 0 ? h : 0.0);
    return PixelPoint{x, y};
}

PixelPoint MapLayout::corner(int column, int row, int k) const {
    const PixelPoint c = centre(column, row);
    const double angle = k * M_PI / 3;
    return PixelPoint{c.x + radius_ * std::cos(angle), c.y - radius_ * std::sin(angle)};
}

void MapLayout::hexsideEnds(int column, int row, int d, PixelPoint& a, PixelPoint& b) const {
    // Direction d's side runs between these two corners.
    static const int first[6] = {1, 0, 5, 4, 3, 2};
    static const int second[6] = {2, 1, 0, 5, 4, 3};
    a = corner(column, row, first[d]);
    b = corner(column, row, second[d]);
}

PixelPoint MapLayout::hexsideMiddle(int column, int row, int d) const {
    PixelPoint a{};
    PixelPoint b{};
    hexsideEnds(column, row, d, a, b);
    return PixelPoint{(a.x + b.x) / 2, (a.y + b.y) / 2};
}

double MapLayout::mapWidth() const { return 2 * radius_ + (playMaxX - playMinX) * 1.5 * radius_; }
double MapLayout::mapHeight() const { return (playMaxY - playMinY + 1) * sqrt3 * radius_ + radius_ * sqrt3 / 2; }
double MapLayout::pixelsPerKm() const { return sqrt3 * radius_ / kmBetweenRows; }

bool renderModel(const GameModel& model, const std::string& title, const std::string& subtitle, const RenderOptions& options,
                 const std::filesystem::path& png, RenderSummary* summary, std::string& error) {
    const double r = options.hexRadius;
    if (!(r >= 4.0 && r <= 64.0)) {
        error = "hex radius must lie between 4 and 64 pixels";
        return false;
    }
    const MapLayout layout(r);
    const int width = static_cast<int>(std::ceil(margin + layout.mapWidth() + margin + legendWidth));
    const int height = static_cast<int>(std::ceil(std::max(titleHeight + layout.mapHeight() + margin, titleHeight + 760.0)));
    RenderSummary s;
    s.width = width;
    s.height = height;

    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
    cairo_t* cr = cairo_create(surface);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);

    // Terrain.
    for (int x = playMinX; x <= playMaxX; ++x) {
        for (int y = playMinY; y <= playMaxY; ++y) {
            const unsigned cls = model.cell(x, y).terrainClass();
            const TerrainStyle& style = terrainStyles[cls < 8 ? cls : 0];
            hexPath(cr, layout, x, y);
            setColour(cr, style.fill);
            cairo_fill_preserve(cr);
            cairo_set_source_rgba(cr, 0, 0, 0, 0.12);
            cairo_set_line_width(cr, 0.6);
            cairo_stroke(cr);
            if (style.strong) hatch(cr, layout.centre(x, y), r, style.fill);
            ++s.hexes;
        }
    }

    // The scenario's playable rectangle: hexes outside it are veiled.
    const int32_t* bounds = model.state.viewBounds;
    const bool bounded = bounds[0] > playMinX || bounds[1] > playMinY || bounds[2] < playMaxX || bounds[3] < playMaxY;
    auto outsideBounds = [&](int x, int y) { return bounded && (x < bounds[0] || y < bounds[1] || x > bounds[2] || y > bounds[3]); };

    // Roads: each link from the hex centre to the middle of its side; the two halves meet.
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    for (int pass = 0; pass < 2; ++pass) {   // minor roads under main roads
        for (int x = playMinX; x <= playMaxX; ++x) {
            for (int y = playMinY; y <= playMaxY; ++y) {
                const mapCell& c = model.cell(x, y);
                for (int d = 0; d < 6; ++d) {
                    if (!c.hasRoadToward(d)) continue;
                    const HexXY n = neighbourOf(x, y, d);
                    const bool main = c.roadClass() == 1 && onGrid(n.x, n.y) && model.cell(n.x, n.y).roadClass() == 1;
                    if (main != (pass == 1)) continue;
                    line(cr, layout.centre(x, y), layout.hexsideMiddle(x, y, d));
                    setColour(cr, main ? mainRoadColour : minorRoadColour);
                    cairo_set_line_width(cr, main ? r * 0.2 : r * 0.1);
                    cairo_stroke(cr);
                    if (d < 3 || !inPlayArea(n.x, n.y)) ++s.roadLinks;
                }
            }
        }
    }

    // Rivers on hexsides; every side is drawn from both hexes, the same line twice.
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    for (int x = playMinX; x <= playMaxX; ++x) {
        for (int y = playMinY; y <= playMaxY; ++y) {
            const mapCell& c = model.cell(x, y);
            for (int d = 0; d < 6; ++d) {
                const unsigned f = c.hexsideFeature(d);
                if (!isRiver(f)) continue;
                PixelPoint a{};
                PixelPoint b{};
                layout.hexsideEnds(x, y, d, a, b);
                line(cr, a, b);
                setColour(cr, riverColour);
                cairo_set_line_width(cr, isMajor(f) ? r * 0.28 : r * 0.13);
                cairo_stroke(cr);
                const HexXY n = neighbourOf(x, y, d);
                if (d < 3 || !inPlayArea(n.x, n.y)) ++s.riverHexsides;
            }
        }
    }

    std::vector<PixelPoint> blownAt;
    // Bridges: a road link across a river side. A blown bridge has lost its link and keeps
    // the blown state of the side; it gets a red cross.
    for (int x = playMinX; x <= playMaxX; ++x) {
        for (int y = playMinY; y <= playMaxY; ++y) {
            const mapCell& c = model.cell(x, y);
            for (int d = 0; d < 6; ++d) {
                const unsigned f = c.hexsideFeature(d);
                const HexXY n = neighbourOf(x, y, d);
                if (d >= 3 && inPlayArea(n.x, n.y)) continue;   // drawn from the other hex
                if (!isRiver(f) || (!c.hasRoadToward(d) && !isBlown(f))) continue;
                const PixelPoint m = layout.hexsideMiddle(x, y, d);
                const PixelPoint ctr = layout.centre(x, y);
                const double angle = std::atan2(m.y - ctr.y, m.x - ctr.x);
                cairo_save(cr);
                cairo_translate(cr, m.x, m.y);
                cairo_rotate(cr, angle);
                cairo_rectangle(cr, -r * 0.22, -r * 0.16, r * 0.44, r * 0.32);
                cairo_set_source_rgb(cr, 1, 1, 1);
                cairo_fill_preserve(cr);
                setColour(cr, inkColour);
                cairo_set_line_width(cr, 1.2);
                cairo_stroke(cr);
                cairo_restore(cr);
                if (isBlown(f)) {
                    blownAt.push_back(m);   // drawn over the units
                    ++s.blownBridges;
                } else {
                    ++s.bridges;
                }
            }
        }
    }

    // The front: sides between an Allied and an Axis hex.
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    for (int x = playMinX; x <= playMaxX; ++x) {
        for (int y = playMinY; y <= playMaxY; ++y) {
            const unsigned owner = model.cell(x, y).owner();
            if (owner != sideAllied) continue;
            for (int d = 0; d < 6; ++d) {
                const HexXY n = neighbourOf(x, y, d);
                if (!inPlayArea(n.x, n.y) || model.cell(n.x, n.y).owner() != sideAxis) continue;
                PixelPoint a{};
                PixelPoint b{};
                layout.hexsideEnds(x, y, d, a, b);
                line(cr, a, b);
            }
        }
    }
    setColour(cr, frontColour, 0.8);
    cairo_set_line_width(cr, r * 0.22);
    const double dashes[2] = {r * 0.5, r * 0.3};
    cairo_set_dash(cr, dashes, 2, 0);
    cairo_stroke(cr);
    cairo_set_dash(cr, nullptr, 0, 0);

    // Entry points: a triangle in the force's colour on the entry hex.
    for (const entryPoint& e : model.entryPoints) {
        if (e.force == 0 || !inPlayArea(e.entryX, e.entryY)) continue;
        const PixelPoint c = layout.centre(e.entryX, e.entryY);
        cairo_move_to(cr, c.x, c.y - r * 0.6);
        cairo_line_to(cr, c.x + r * 0.55, c.y + r * 0.4);
        cairo_line_to(cr, c.x - r * 0.55, c.y + r * 0.4);
        cairo_close_path(cr);
        setColour(cr, forceColour(e.force));
        cairo_fill_preserve(cr);
        setColour(cr, inkColour);
        cairo_set_line_width(cr, 1.0);
        cairo_stroke(cr);
    }

    // Units on the map at the start, a stack shifted down and to the right per unit.
    if (options.units) {
        int onHex[mapColumns][mapRows] = {};
        for (int slot = 1; slot < unitCount; ++slot) {
            const unitRecord& u = model.unit(slot);
            if (u.id == 0 || !u.hasFlag(unitOnMap) || !inPlayArea(u.hexX, u.hexY)) continue;
            int& k = onHex[u.hexX][u.hexY];
            PixelPoint c = layout.centre(u.hexX, u.hexY);
            c.x += (k - 1) * r * 0.2;
            c.y += (k - 1) * r * 0.2;
            drawCounter(cr, u, c, r);
            ++k;
            ++s.units;
        }
    }

    for (const PixelPoint& m : blownAt) blownMark(cr, m, r * 0.35);

    // Places: the names from their label hexes, then a square on each place's hex (red for a
    // place that scores victory points), so that no name hides a place.
    for (int pass = 0; pass < 2; ++pass) {
        for (int i = 1; i < cityCount; ++i) {
            const cityRecord& city = model.cities[i];
            if (!city.used() || !inPlayArea(city.hexX, city.hexY)) continue;
            const bool vp = victoryPlace(model, i);
            if (pass == 0) {
                const int lx = inPlayArea(city.labelX, city.labelY) ? city.labelX : city.hexX;
                const int ly = inPlayArea(city.labelX, city.labelY) ? city.labelY : city.hexY;
                const PixelPoint lc = layout.centre(lx, ly);
                const std::string font = vp ? "Sans Bold " + std::to_string(std::max(5, static_cast<int>(r * 0.5)))
                                            : "Sans " + std::to_string(std::max(5, static_cast<int>(r * 0.45)));
                drawText(cr, cp1252ToUtf8(textOf(city.name, sizeof(city.name))), font.c_str(), lc.x + r * 0.45, lc.y - r * 0.45,
                         inkColour, true);
                continue;
            }
            ++s.places;
            const PixelPoint c = layout.centre(city.hexX, city.hexY);
            const double k = r * (vp ? 0.3 : 0.22);
            cairo_rectangle(cr, c.x - k, c.y - k, 2 * k, 2 * k);
            setColour(cr, vp ? frontColour : inkColour);
            cairo_fill_preserve(cr);
            cairo_set_source_rgb(cr, 1, 1, 1);
            cairo_set_line_width(cr, 1.0);
            cairo_stroke(cr);
        }
    }

    if (bounded) {
        for (int x = playMinX; x <= playMaxX; ++x) {
            for (int y = playMinY; y <= playMaxY; ++y) {
                if (outsideBounds(x, y)) hexPath(cr, layout, x, y);
            }
        }
        cairo_set_source_rgba(cr, 1, 1, 1, 0.6);
        cairo_fill(cr);
    }

    // Frame of the map.
    cairo_rectangle(cr, layout.left() - 2, layout.top() - 2, layout.mapWidth() + 4, layout.mapHeight() + 4);
    setColour(cr, inkColour);
    cairo_set_line_width(cr, 1.0);
    cairo_stroke(cr);

    // Title.
    drawText(cr, title, "Serif Bold 20", margin, 22, inkColour, false);
    drawText(cr, subtitle, "Sans 11", margin, 48, inkColour, false);

    // Legend.
    Legend legend{cr, margin + layout.mapWidth() + margin + 8, titleHeight};
    legend.heading("Terrain");
    for (int cls = 1; cls <= 7; ++cls) {
        const TerrainStyle& style = terrainStyles[cls];
        legend.entry(style.name, [&](double x, double y) {
            const MapLayout swatch(9.0);
            const PixelPoint at = swatch.centre(1, 1);
            cairo_translate(cr, x - at.x, y - at.y);
            hexPath(cr, swatch, 1, 1);
            setColour(cr, style.fill);
            cairo_fill_preserve(cr);
            cairo_set_source_rgba(cr, 0, 0, 0, 0.3);
            cairo_set_line_width(cr, 0.8);
            cairo_stroke(cr);
            if (style.strong) hatch(cr, at, 9.0, style.fill);
        });
    }
    auto stroke = [&](const Rgb& colour, double w, bool dashed) {
        return [&cr, colour, w, dashed](double x, double y) {
            cairo_move_to(cr, x - 12, y);
            cairo_line_to(cr, x + 12, y);
            setColour(cr, colour);
            cairo_set_line_width(cr, w);
            if (dashed) {
                const double d[2] = {7, 4};
                cairo_set_dash(cr, d, 2, 0);
            }
            cairo_stroke(cr);
        };
    };
    legend.heading("Rivers and roads");
    legend.entry("Major river (bridges only)", stroke(riverColour, 4.5, false));
    legend.entry("Minor river", stroke(riverColour, 2.0, false));
    legend.entry("Main road", stroke(mainRoadColour, 3.2, false));
    legend.entry("Minor road", stroke(minorRoadColour, 1.6, false));
    legend.entry("Bridge", [&](double x, double y) {
        stroke(riverColour, 4.5, false)(x, y);
        cairo_rectangle(cr, x - 3.5, y - 6, 7, 12);
        cairo_set_source_rgb(cr, 1, 1, 1);
        cairo_fill_preserve(cr);
        setColour(cr, inkColour);
        cairo_set_line_width(cr, 1.2);
        cairo_stroke(cr);
    });
    legend.entry("Bridge blown at the start", [&](double x, double y) {
        stroke(riverColour, 4.5, false)(x, y);
        blownMark(cr, PixelPoint{x, y}, 6.0);
    });
    legend.entry("Front line at the start", stroke(frontColour, 3.5, true));
    legend.heading("Places");
    legend.entry("Victory place", [&](double x, double y) {
        cairo_rectangle(cr, x - 5, y - 5, 10, 10);
        setColour(cr, frontColour);
        cairo_fill(cr);
    });
    legend.entry("Other place", [&](double x, double y) {
        cairo_rectangle(cr, x - 3.5, y - 3.5, 7, 7);
        setColour(cr, inkColour);
        cairo_fill(cr);
    });
    legend.heading("Units and entry points");
    for (int force : {forceUS, forceBritish, forceAxis}) {
        legend.entry(std::string(forceLabel(force)) + " unit, entry point", [&, force](double x, double y) {
            unitRecord u{};
            u.setForce(static_cast<unsigned>(force));
            u.unitClass = classInfantry;
            drawCounter(cr, u, PixelPoint{x - 6, y}, 14.0);
            cairo_move_to(cr, x + 10, y - 7);
            cairo_line_to(cr, x + 16, y + 5);
            cairo_line_to(cr, x + 4, y + 5);
            cairo_close_path(cr);
            setColour(cr, forceColour(force));
            cairo_fill_preserve(cr);
            setColour(cr, inkColour);
            cairo_set_line_width(cr, 1.0);
            cairo_stroke(cr);
        });
    }
    struct ClassEntry {
        int cls;
        const char* text;
    };
    const ClassEntry classes[] = {
        {classArmour, "Armour"}, {classMechanised, "Mechanised infantry"}, {classTankDestroyer, "Tank destroyers, assault guns"},
        {classInfantry, "Infantry"}, {classAirborne, "Airborne, glider"}, {classRecon, "Reconnaissance"},
        {classEngineer, "Engineers"}, {classArtillery, "Artillery"}, {classSupply, "Supply"},
    };
    for (const ClassEntry& e : classes) {
        legend.entry(e.text, [&](double x, double y) {
            unitRecord u{};
            u.unitClass = static_cast<uint8_t>(e.cls);
            drawCounter(cr, u, PixelPoint{x, y}, 22.0);
        });
    }
    if (bounded) {
        legend.entry("Outside this scenario's map", [&](double x, double y) {
            cairo_rectangle(cr, x - 9, y - 7, 18, 14);
            cairo_set_source_rgb(cr, 0.94, 0.94, 0.94);
            cairo_fill_preserve(cr);
            cairo_set_source_rgba(cr, 0, 0, 0, 0.3);
            cairo_set_line_width(cr, 0.8);
            cairo_stroke(cr);
        });
    }
    legend.heading("Scale");
    {
        const double ten = layout.pixelsPerKm() * 10;
        const double x = legend.x;
        const double y = legend.y + 4;
        cairo_rectangle(cr, x, y - 3, ten, 6);
        setColour(cr, inkColour);
        cairo_set_line_width(cr, 1.0);
        cairo_stroke(cr);
        cairo_rectangle(cr, x, y - 3, ten / 2, 6);
        cairo_fill(cr);
        drawText(cr, "10 km; a hex is 2.65 km across; north is up", "Sans 8", x, y + 16, inkColour, false);
        legend.y += 40;
    }

    cairo_destroy(cr);
    cairo_surface_flush(surface);
    const cairo_status_t status = cairo_surface_write_to_png(surface, png.string().c_str());
    cairo_surface_destroy(surface);
    if (status != CAIRO_STATUS_SUCCESS) {
        error = "cannot write " + png.string() + ": " + cairo_status_to_string(status);
        return false;
    }
    if (summary != nullptr) *summary = s;
    return true;
}

bool renderScenario(GameFileStore& files, const std::string& name, const RenderOptions& options,
                    const std::filesystem::path& png, RenderSummary* summary, std::string& error) {
    auto model = std::make_unique<GameModel>();
    model->clear();
    ScenarioLoadReport report;
    std::vector<std::string> boxes;
    if (readScenarioIntoStaging(*model, files, name.c_str(), report, [&boxes](const char* text) { boxes.emplace_back(text); }) !=
        scenarioLoaded) {
        error = "scenario " + name + " does not load: " + report.error;
        return false;
    }
    ScenarioHeaderText header;
    const std::string scn = name + ".scn";
    auto headerModel = std::make_unique<GameModel>();
    headerModel->clear();
    if (readScenarioHeader(files, scn.c_str(), 3, *headerModel, &header) != 0) {
        error = "scenario " + name + ": no header";
        return false;
    }
    const std::string subtitle = cp1252ToUtf8(header.start + " " + header.end + ", " + header.turns +
                                        ". The set-up of the first turn; places that score victory points in red.");
    return renderModel(*model, cp1252ToUtf8(header.title), subtitle, options, png, summary, error);
}

} // namespace tavik::maprender
