#pragma once
// The map screen's entry. Until the map screen is built it only logs the request, so that the
// start screen and the tests can see a game being started.
#include <cstdint>

namespace tavik {

// Opens the map screen; `startKind` says how: 0 new game, 2 numbered save, 3 e-mail turn file,
// 4 network file.
void openMapScreen(int16_t startKind);

// How often and with which start kind it was asked for (tests).
struct MapScreenRequests {
    int count = 0;
    int16_t lastStartKind = -1;
};
MapScreenRequests& mapScreenRequests();

} // namespace tavik
