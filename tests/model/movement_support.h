#pragma once
// Small maps for the movement, fog, zone and supply tests.
#include <memory>

#include "game/model/records/GameModel.h"
#include "game/harness/fixtureModel.h"

namespace tavik::test {

// Every hex of columns 1..columns and rows 1..rows: terrain class `terrain`, owned by the
// Allies, the Allies to move, no units.
inline std::unique_ptr<GameModel> plainMap(int columns, int rows, int terrain) {
    auto model = std::make_unique<GameModel>();
    model->clear();
    for (int x = 1; x <= columns; ++x) {
        for (int y = 1; y <= rows; ++y) {
            mapCell& c = model->cell(x, y);
            c.setTerrainTile(1);
            c.setTerrainClass(static_cast<unsigned>(terrain));
            c.setOwner(sideAllied);
        }
    }
    model->state.turn = 1;
    model->state.lastTurn = 10;
    model->state.sideToMove = sideAllied;
    model->state.forceToMove = forceUS;
    model->state.openingSide = sideAxis;
    return model;
}

// A hexside feature on both hexes of the hexside (x, y) direction d.
inline void setHexside(GameModel& model, int x, int y, int d, unsigned feature) {
    model.cell(x, y).setHexsideFeature(d, feature);
    const int8_t dx[6] = {0, 1, 1, 0, -1, -1};
    const int8_t dyEven[6] = {-1, 0, 1, 1, 1, 0};
    const int8_t dyOdd[6] = {-1, -1, 0, 1, 0, -1};
    const int nx = x + dx[d];
    const int ny = y + ((x & 1) != 0 ? dyOdd[d] : dyEven[d]);
    model.cell(nx, ny).setHexsideFeature((d + 3) % 6, feature);
}

// A road link both ways across the hexside (x, y) direction d, both ends of `roadClass`.
inline void setRoad(GameModel& model, int x, int y, int d, unsigned roadClass) {
    const int8_t dx[6] = {0, 1, 1, 0, -1, -1};
    const int8_t dyEven[6] = {-1, 0, 1, 1, 1, 0};
    const int8_t dyOdd[6] = {-1, -1, 0, 1, 0, -1};
    const int nx = x + dx[d];
    const int ny = y + ((x & 1) != 0 ? dyOdd[d] : dyEven[d]);
    mapCell& a = model.cell(x, y);
    mapCell& b = model.cell(nx, ny);
    a.setRoadLinks(a.roadLinks() | (1u << d));
    b.setRoadLinks(b.roadLinks() | (1u << ((d + 3) % 6)));
    if (a.roadClass() == 0) a.setRoadClass(roadClass);
    if (b.roadClass() == 0) b.setRoadClass(roadClass);
}

} // namespace tavik::test
