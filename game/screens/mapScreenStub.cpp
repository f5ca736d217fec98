/*
 * Counts each request to open the map and keeps the latest start kind in one shared static record
 * for callers.
 */
#include "game/screens/mapScreenStub.h"

#include "engine/core/xDebug.h"

namespace tavik {

MapScreenRequests& mapScreenRequests() {
    static MapScreenRequests requests;
    return requests;
}

void openMapScreen(int16_t startKind) {
    ++mapScreenRequests().count;
    mapScreenRequests().lastStartKind = startKind;
    xDebugPrintf(0, "openMapScreen: start kind %d\n", startKind);
}

} // namespace tavik
