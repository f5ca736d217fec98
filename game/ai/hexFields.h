#pragma once
// Hex-distance fields over the whole 65 x 55 grid: the distance from every hex to the nearest
// of a set of source hexes, by one breadth-first pass instead of a search per hex. On the
// rectangular grid a shortest chain of neighbours never has to leave the grid, so the field
// equals hexDistance to the nearest source.
#include <cstdint>

#include "game/model/records/GameModel.h"

namespace tavik {

struct HexSources {
    int16_t cells[mapCells];
    int count = 0;
    void add(int x, int y) {
        if (onGrid(x, y) && count < mapCells) cells[count++] = static_cast<int16_t>(GameModel::cellIndex(x, y));
    }
};

// out[cellIndex] = distance to the nearest source; 10000 everywhere without a source.
void buildDistanceField(const HexSources& sources, int16_t out[mapCells]);

// out[cellIndex] = the smallest of the labels of the sources nearest to the cell, as a search
// that keeps the first of equal distances over labels in rising order would answer; 0 without a
// source. labels[k] belongs to sources.cells[k]. One breadth-first pass: a cell's nearest sources
// are those of its neighbours one step nearer to them.
void buildNearestLabelField(const HexSources& sources, const int16_t labels[], int16_t out[mapCells]);

// The hexes a move search looks at around (x, y): 40 by 40, clamped to the playing area, or
// the whole playing area. Bounds are inclusive.
struct SearchBox {
    int minX, maxX, minY, maxY;
};

inline SearchBox searchBox(int x, int y, bool wholeMap = false) {
    if (wholeMap) return SearchBox{playMinX, playMaxX, playMinY, playMaxY};
    return SearchBox{x - 20 > playMinX ? x - 20 : playMinX, x + 19 < playMaxX ? x + 19 : playMaxX,
                     y - 20 > playMinY ? y - 20 : playMinY, y + 19 < playMaxY ? y + 19 : playMaxY};
}

// Calls a hook of the host when one is given (the screen hooks are empty headless).
template <typename Fn, typename... Args>
void callHook(const Fn& fn, Args... args) {
    if (fn) fn(args...);
}

} // namespace tavik
