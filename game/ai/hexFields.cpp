/*
 * Both functions flood the hex grid breadth-first from a list of source cells, one ring of
 * neighbours after another. The first gives each cell its step count to the nearest source, the
 * second the label of that source, with the smallest label winning a tie. Terrain and units play
 * no part, and all working state is local to the call.
 */
#include "game/ai/hexFields.h"

#include "game/model/records/hexGeometry.h"
#include "game/model/records/deterministic.h"

namespace tavik {

// With no sources every cell stays farAway.
void buildDistanceField(const HexSources& sources, int16_t out[mapCells]) {
    for (int i = 0; i < mapCells; ++i) out[i] = farAway;
    int16_t queue[mapCells];
    int head = 0;
    int tail = 0;
    for (int k = 0; k < sources.count; ++k) {
        const int c = sources.cells[k];
        // A repeated source is skipped, so no cell is queued twice and mapCells entries are
        // enough.
        if (out[c] == 0) continue;
        out[c] = 0;
        queue[tail++] = static_cast<int16_t>(c);
    }
    while (head < tail) {
        const int c = queue[head++];
        const int x = c / mapRows;
        const int y = c % mapRows;
        for (int d = 0; d < 6; ++d) {
            const HexXY n = neighbourOf(x, y, d);
            if (!onGrid(n.x, n.y)) continue;
            const int nc = GameModel::cellIndex(n.x, n.y);
            // The first visit already comes by a shortest path, so a later one must not overwrite
            // it.
            if (out[nc] != farAway) continue;
            out[nc] = static_cast<int16_t>(out[c] + 1);
            queue[tail++] = static_cast<int16_t>(nc);
        }
    }
}

void buildNearestLabelField(const HexSources& sources, const int16_t labels[], int16_t out[mapCells]) {
    int16_t distance[mapCells];
    for (int i = 0; i < mapCells; ++i) {
        distance[i] = farAway;
        out[i] = 0;
    }
    int16_t queue[mapCells];
    int head = 0;
    int tail = 0;
    for (int k = 0; k < sources.count; ++k) {
        const int c = sources.cells[k];
        if (distance[c] == 0) {
            // Sources labelled 7 and 4 on one cell leave 4, whatever their order.
            if (labels[k] < out[c]) out[c] = labels[k];
            continue;
        }
        distance[c] = 0;
        out[c] = labels[k];
        queue[tail++] = static_cast<int16_t>(c);
    }
    // First in, first out: every cell of one distance is taken before any of the next, so a
    // cell has seen all its nearer neighbours before it passes its label on.
    while (head < tail) {
        const int c = queue[head++];
        const int x = c / mapRows;
        const int y = c % mapRows;
        for (int d = 0; d < 6; ++d) {
            const HexXY n = neighbourOf(x, y, d);
            if (!onGrid(n.x, n.y)) continue;
            const int nc = GameModel::cellIndex(n.x, n.y);
            if (distance[nc] == farAway) {
                distance[nc] = static_cast<int16_t>(distance[c] + 1);
                out[nc] = out[c];
                queue[tail++] = static_cast<int16_t>(nc);
            } else if (distance[nc] == distance[c] + 1 && out[c] < out[nc]) {
                // Labels 9 and 5 arriving over equally short paths leave 5; the cell is still
                // waiting in the queue, so it needs no second entry.
                out[nc] = out[c];
            }
        }
    }
}

} // namespace tavik
