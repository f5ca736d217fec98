#include "game/model/files/scenarioRecords.h"

#include <cstdio>

#include "game/model/records/hexGeometry.h"
#include "game/model/records/deterministic.h"

namespace tavik {

namespace {

bool overflowWarningShown = false;

// Where e2-e11 come from for each script type 13-26: an index into r0-r9, -1 for 0.
constexpr int8_t scriptLayout[14][10] = {
    {1, 4, 5, 3, -1, 6, 7, 8, 9, -1},      // 13
    {-1, 4, 5, -1, 6, 7, -1, -1, -1, -1},  // 14
    {-1, -1, -1, -1, 4, 5, 6, 7, 8, 9},    // 15
    {1, -1, -1, 3, 4, 5, 6, 7, 8, 9},      // 16
    {1, -1, -1, -1, 4, 5, -1, -1, -1, -1}, // 17
    {1, 4, 5, 3, -1, 6, 7, -1, -1, -1},    // 18
    {1, 4, 5, 3, -1, 6, 7, 8, 9, -1},      // 19
    {1, 4, 5, 3, -1, 6, 7, -1, -1, -1},    // 20
    {-1, 4, 5, -1, 6, 7, 8, -1, -1, -1},   // 21
    {3, 4, 5, -1, 6, 7, 8, 9, -1, -1},     // 22
    {5, 3, 4, 6, 1, 7, 8, 9, -1, -1},      // 23
    {-1, 3, 4, -1, 5, 6, 7, 8, 9, -1},     // 24
    {-1, 4, 5, -1, 6, 7, 8, 9, -1, -1},    // 25
    {-1, 4, 5, -1, 6, 7, 1, -1, -1, -1},   // 26
};

int firstFreeScriptSlot(const GameModel& model) {
    for (int i = 0; i < scriptElementCount; ++i) {
        if (model.block.script[i].force == 0) return i;
    }
    return -1;
}

void markDefended(GameModel& model, int x, int y, int type) {
    mapCell& c = model.cell(x, y);
    if ((c.flags & 0xFu) != 0) return;
    uint32_t bit = 0;
    switch (type) {
    case recordAlliedStrong: bit = cellAlliedStrongDefended; break;
    case recordAlliedWeak: bit = cellAlliedWeakDefended; break;
    case recordAxisStrong: bit = cellAxisStrongDefended; break;
    default: bit = cellAxisWeakDefended; break;
    }
    c.setFlag(bit, true);
    const int city = nearestUsedCity(model, x, y);
    if (city < 0 || model.cities[city].hexX != x || model.cities[city].hexY != y) {
        c.setHastyDefence(7);
        return;
    }
    cityRecord& rec = model.cities[city];
    const bool strong = type == recordAlliedStrong || type == recordAxisStrong;
    rec.turnsHeld = strong ? 7 : 4;
    rec.setFlag(cityHeldByAllies, type == recordAlliedStrong || type == recordAlliedWeak);
}

void blowBridgeSide(GameModel& model, int x, int y, int d) {
    mapCell& c = model.cell(x, y);
    c.setFlag(cellBlownBridgeEnd, true);
    c.setRoadLinks(c.roadLinks() & ~(1u << d));
    setHexsideBridgeState(model, x, y, d, 1);
}

void checkOverflow(const GameModel& model, const std::function<void(const char*)>& warning) {
    if (overflowWarningShown || firstFreeScriptSlot(model) >= 0) return;
    overflowWarningShown = true;
    char text[64];
    std::snprintf(text, sizeof(text), "You have exceeded %d scripting elements", scriptElementCount);
    if (warning) warning(text);
}

const char* applyRecord(GameModel& model, const scenarioRecord& rec) {
    const int type = rec.type();
    const int x = rec.r[0];
    const int y = rec.r[1];
    const bool mapType = (type >= recordAlliedStrong && type <= recordBlownBridge) || type == recordFortifiedLine ||
                         type == recordGreifPoint;
    if (mapType && !onGrid(x, y)) return "map record hex out of range";
    switch (type) {
    case recordAlliedStrong:
    case recordAlliedWeak:
    case recordAxisStrong:
    case recordAxisWeak:
        markDefended(model, x, y, type);
        return nullptr;
    case recordResupply1: model.cell(x, y).setFlag(cellResupplyPhase1, true); return nullptr;
    case recordResupply2: model.cell(x, y).setFlag(cellResupplyPhase2, true); return nullptr;
    case recordPenalty1: model.cell(x, y).setFlag(cellPenaltyPhase1, true); return nullptr;
    case recordPenalty2: model.cell(x, y).setFlag(cellPenaltyPhase2, true); return nullptr;
    case recordBlownBridge: {
        const int d = rec.r[3];
        if (d < 0 || d > 5) return "blown bridge direction out of range";
        blowBridgeSide(model, x, y, d);
        int nx = x;
        int ny = y;
        // Off the play area the same hex takes the far side as well.
        stepHex(nx, ny, d);
        blowBridgeSide(model, nx, ny, oppositeDirection(d));
        return nullptr;
    }
    case recordTruckBonus:
    case recordReleaseTurn:
    case recordFirstActiveTurn: {
        if (x < forceUS || x > forceAxis) return "force of a force-value record out of range";
        int16_t* table = type == recordTruckBonus    ? model.state.truckBonus
                         : type == recordReleaseTurn ? model.state.releaseTurn
                                                     : model.state.firstActiveTurn;
        table[x] = rec.r[3];
        return nullptr;
    }
    case recordFortifiedLine: {
        const int city = nearestUsedCity(model, x, y);
        if (city >= 0 && model.cities[city].hexX == x && model.cities[city].hexY == y) return nullptr;
        model.cell(x, y).setFortifiedLine(true);
        return nullptr;
    }
    case recordGreifPoint: {
        // The point keeps its hex in 6-bit fields: only the play area fits.
        if (!inPlayArea(x, y)) return "Greif point outside the play area";
        for (greifPoint& g : model.block.greifPoints) {
            if (!g.isFree()) continue;
            g.setX(static_cast<unsigned>(x));
            g.setY(static_cast<unsigned>(y));
            g.setValue(rec.r[3] > 2 ? 3u : static_cast<unsigned>(rec.r[3] < 0 ? 0 : rec.r[3]));
            break;
        }
        return nullptr;
    }
    default:
        break;
    }
    if (type >= recordFirstScript && type <= recordLastScript) {
        if (x < forceUS || x > forceAxis) return "force of a script record out of range";
        const int slot = firstFreeScriptSlot(model);
        if (slot < 0) return nullptr;
        scriptElement& e = model.block.script[slot];
        e = scriptElement{};
        e.type = static_cast<int16_t>(type);
        e.force = static_cast<int16_t>(x);
        const int8_t* layout = scriptLayout[type - recordFirstScript];
        for (int i = 0; i < 10; ++i) e.value[i] = layout[i] < 0 ? int16_t{0} : rec.r[layout[i]];
    }
    return nullptr;
}

} // namespace

int nearestUsedCity(const GameModel& model, int x, int y) {
    int best = -1;
    int bestDistance = farAway;
    for (int i = 0; i < cityCount; ++i) {
        const cityRecord& c = model.cities[i];
        if (!c.used()) continue;
        const int d = hexDistance(x, y, c.hexX, c.hexY);
        if (d < bestDistance) {
            bestDistance = d;
            best = i;
        }
    }
    return best;
}

const char* applyScenarioRecord(GameModel& model, const scenarioRecord& record, const std::function<void(const char*)>& warning) {
    const char* why = applyRecord(model, record);
    if (why == nullptr) checkOverflow(model, warning);
    return why;
}

void resetScriptOverflowWarning() {
    overflowWarningShown = false;
}

} // namespace tavik
