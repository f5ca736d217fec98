// The map pictures: the drawing grid is the game's hex grid, and a picture of the campaign
// shows what the compiled files hold where the game puts it.
#include <cairo.h>
#include <unistd.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "game/model/records/hexGeometry.h"
#include "game/model/files/scenarioFiles.h"
#include "tools/armydata/lib/armyCompiler.h"
#include "tools/maprender/lib/mapRender.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

using namespace tavik;
using tavik::maprender::MapLayout;
using tavik::maprender::PixelPoint;

namespace {

namespace fs = std::filesystem;

bool near(PixelPoint a, PixelPoint b) { return std::abs(a.x - b.x) < 1e-6 && std::abs(a.y - b.y) < 1e-6; }

const MemoryFileStore& compiledSet() {
    static const MemoryFileStore files = [] {
        MemoryFileStore f;
        armydata::Diagnostics d;
        armydata::compileArmyData(fs::path(VORN_SOURCE_DIR) / "data" / "armydata", f, d);
        return f;
    }();
    return files;
}

struct Picture {
    cairo_surface_t* surface = nullptr;
    explicit Picture(const fs::path& png) : surface(cairo_image_surface_create_from_png(png.string().c_str())) {}
    ~Picture() { cairo_surface_destroy(surface); }
    bool ok() const { return cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS; }
    int width() const { return cairo_image_surface_get_width(surface); }
    int height() const { return cairo_image_surface_get_height(surface); }
    uint32_t at(PixelPoint p) const {
        const unsigned char* data = cairo_image_surface_get_data(surface);
        const int stride = cairo_image_surface_get_stride(surface);
        const int x = static_cast<int>(std::lround(p.x));
        const int y = static_cast<int>(std::lround(p.y));
        uint32_t v = 0;
        std::memcpy(&v, data + static_cast<size_t>(y) * static_cast<size_t>(stride) + static_cast<size_t>(x) * 4, 4);
        return v & 0xFFFFFFu;
    }
};

// Fontconfig and pango keep their caches until the process ends. What they allocate on this
// thread while a picture is drawn is left out of the leak report; pango's font thread is left
// to the suppressions of those libraries (.ci/lsan.supp).
struct FontCachesNotLeaks {
#if defined(__SANITIZE_ADDRESS__)
    FontCachesNotLeaks() { __lsan_disable(); }
    ~FontCachesNotLeaks() { __lsan_enable(); }
#endif
};

struct TempDir {
    fs::path path = fs::temp_directory_path() / ("tavik-maps-" + std::to_string(::getpid()));
    TempDir() { fs::create_directories(path); }
    ~TempDir() { fs::remove_all(path); }
};

} // namespace

// Each hexside drawn from one hex is the same segment as the facing side of the neighbour the
// game's rules step to, and neighbouring centres are one hex apart.
TEST(MapLayout, SidesAndCentresFollowTheGamesNeighbours) {
    const MapLayout layout(16.0);
    const double apart = 16.0 * std::sqrt(3.0);
    for (int x = playMinX; x <= playMaxX; ++x) {
        for (int y = playMinY; y <= playMaxY; ++y) {
            for (int d = 0; d < 6; ++d) {
                const HexXY n = neighbourOf(x, y, d);
                PixelPoint a{}, b{}, c{}, e{};
                layout.hexsideEnds(x, y, d, a, b);
                layout.hexsideEnds(n.x, n.y, oppositeDirection(d), c, e);
                ASSERT_TRUE((near(a, c) && near(b, e)) || (near(a, e) && near(b, c))) << x << "," << y << " dir " << d;
                const PixelPoint p = layout.centre(x, y);
                const PixelPoint q = layout.centre(n.x, n.y);
                ASSERT_NEAR(std::hypot(p.x - q.x, p.y - q.y), apart, 1e-6);
            }
        }
    }
    // North is up: direction 0 lies straight above.
    EXPECT_LT(layout.hexsideMiddle(10, 10, dirN).y, layout.centre(10, 10).y);
    EXPECT_NEAR(layout.hexsideMiddle(10, 10, dirN).x, layout.centre(10, 10).x, 1e-9);
    // One hex is 2.65 km from centre to centre.
    EXPECT_NEAR(layout.pixelsPerKm() * 2.65, apart, 1e-9);
}

TEST(MapRender, CampaignPictureShowsTheLoadedScenario) {
    MemoryFileStore files = compiledSet();
    auto model = std::make_unique<GameModel>();
    model->clear();
    ScenarioLoadReport report;
    ASSERT_EQ(readScenarioIntoStaging(*model, files, "campaign", report, nullptr), scenarioLoaded) << report.error;

    TempDir dir;
    const fs::path png = dir.path / "map-campaign.png";
    maprender::RenderSummary summary;
    std::string error;
    const maprender::RenderOptions options;
    {
        [[maybe_unused]] const FontCachesNotLeaks caches;
        ASSERT_TRUE(maprender::renderScenario(files, "campaign", options, png, &summary, error)) << error;
    }

    // What was drawn is what the model holds.
    int places = 0;
    for (const cityRecord& c : model->cities) places += c.used() ? 1 : 0;
    int units = 0;
    for (int slot = 1; slot < unitCount; ++slot) units += model->unit(slot).hasFlag(unitOnMap) ? 1 : 0;
    EXPECT_EQ(summary.places, places);
    EXPECT_EQ(summary.units, units);
    EXPECT_EQ(summary.hexes, 61 * 49);
    EXPECT_EQ(summary.blownBridges, 3);   // Dasburg, Echternach, Wasserbillig
    EXPECT_GT(summary.bridges, 60);

    Picture picture(png);
    ASSERT_TRUE(picture.ok());
    EXPECT_EQ(picture.width(), summary.width);
    EXPECT_EQ(picture.height(), summary.height);

    const MapLayout layout(options.hexRadius);
    // Places that score are red squares, the others black, on their hexes.
    int red = 0;
    int black = 0;
    for (int i = 1; i < cityCount; ++i) {
        const cityRecord& c = model->cities[i];
        if (!c.used()) continue;
        const cityVpRecord& v = model->victory.cities[i];
        bool scores = false;
        for (int k = 0; k < 3; ++k) scores = scores || v.axisPoints[k] != 0 || v.alliedPoints[k] != 0;
        const uint32_t pixel = picture.at(layout.centre(c.hexX, c.hexY));
        if (scores) red += pixel == 0xD01010u ? 1 : 0;
        else black += pixel == 0x181818u ? 1 : 0;
        if (std::strncmp(c.name, "Bastogne", 9) == 0) {
            EXPECT_EQ(pixel, 0xD01010u) << "Bastogne";
        }
    }
    EXPECT_EQ(red + black, places);

    // Major river sides away from roads, units, places and the front are drawn in river blue.
    int sides = 0;
    int blue = 0;
    for (int x = playMinX; x <= playMaxX; ++x) {
        for (int y = playMinY; y <= playMaxY; ++y) {
            const mapCell& c = model->cell(x, y);
            for (int d = 0; d < 3; ++d) {
                const HexXY n = neighbourOf(x, y, d);
                if (c.hexsideFeature(d) != hexsideMajorRiver || !inPlayArea(n.x, n.y) || c.hasRoadToward(d)) continue;
                if (c.owner() != model->cell(n.x, n.y).owner()) continue;
                ++sides;
                blue += picture.at(layout.hexsideMiddle(x, y, d)) == 0x2E6BD0u ? 1 : 0;
            }
        }
    }
    EXPECT_GT(sides, 100);
    EXPECT_GE(blue * 10, sides * 9) << blue << " of " << sides;
}

TEST(MapRender, ScenarioThatDoesNotLoadWritesNothing) {
    MemoryFileStore files = compiledSet();
    files.remove(".\\armydata\\north.con");
    TempDir dir;
    std::string error;
    EXPECT_FALSE(maprender::renderScenario(files, "north", {}, dir.path / "map-north.png", nullptr, error));
    EXPECT_NE(error.find("north"), std::string::npos) << error;
    EXPECT_FALSE(fs::exists(dir.path / "map-north.png"));
    maprender::RenderOptions tiny;
    tiny.hexRadius = 2.0;
    EXPECT_FALSE(maprender::renderScenario(files, "campaign", tiny, dir.path / "map-campaign.png", nullptr, error));
    EXPECT_FALSE(fs::exists(dir.path / "map-campaign.png"));
}
