#pragma once
// Drawing of a scenario's map as a picture: terrain by hex, rivers on hexsides, roads,
// bridges, places with their names, the front line, entry points and the units at their
// set-up hexes, with a title and a legend. It reads the compiled army-data files through the
// game's own scenario reader, so the picture shows what the game will load.
#include <filesystem>
#include <string>

#include "game/model/records/GameModel.h"
#include "game/model/records/fileBytes.h"

namespace tavik::maprender {

struct RenderOptions {
    double hexRadius = 16.0;   // centre to corner, in pixels
    bool units = true;         // draw the units on the map at the start
};

struct PixelPoint {
    double x;
    double y;
};

// Where the hexes of the play area lie on the picture (flat-topped hexes in columns, odd
// columns half a hex higher, as the game's grid).
class MapLayout {
public:
    explicit MapLayout(double hexRadius);
    double radius() const { return radius_; }
    PixelPoint centre(int column, int row) const;
    // Corner k (0 east, then counter-clockwise every 60 degrees: 1 upper right, 2 upper left,
    // 3 west, 4 lower left, 5 lower right) of the hex.
    PixelPoint corner(int column, int row, int k) const;
    // The two ends of the hexside toward direction d (0 N .. 5 NW).
    void hexsideEnds(int column, int row, int d, PixelPoint& a, PixelPoint& b) const;
    PixelPoint hexsideMiddle(int column, int row, int d) const;
    // Size of the map part of the picture and its top-left corner on the picture.
    double mapWidth() const;
    double mapHeight() const;
    double left() const { return left_; }
    double top() const { return top_; }
    // Pixels per kilometre of the map.
    double pixelsPerKm() const;

private:
    double radius_;
    double left_;
    double top_;
};

// What a picture of the model shows, counted while drawing (for the tests and the report).
struct RenderSummary {
    int hexes = 0;
    int riverHexsides = 0;
    int roadLinks = 0;
    int bridges = 0;        // intact
    int blownBridges = 0;
    int places = 0;
    int units = 0;
    int width = 0;
    int height = 0;
};

// Draws the loaded model and writes it as a PNG. `title` and `subtitle` head the picture.
// Answers false with `error` set when the picture cannot be written.
bool renderModel(const GameModel& model, const std::string& title, const std::string& subtitle, const RenderOptions& options,
                 const std::filesystem::path& png, RenderSummary* summary, std::string& error);

// Reads the scenario `name` (armydata\\<name>.scn and the shared files) from `files` with the
// game's reader and draws it. Answers false with `error` set when the scenario does not load
// or the picture cannot be written.
bool renderScenario(GameFileStore& files, const std::string& name, const RenderOptions& options,
                    const std::filesystem::path& png, RenderSummary* summary, std::string& error);

} // namespace tavik::maprender
