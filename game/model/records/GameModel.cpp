/*
 * Holds the program's one game model and tests whether a loaded model can be used.
 * checkModelRanges goes through the map, the records and the game state in turn and stops at the
 * first value outside its range, which refuse puts into words. It only reads the model, so a
 * refused one is left as it was.
 */
#include "game/model/records/GameModel.h"

#include <cstdio>
#include <cstring>
#include <type_traits>

#include "game/model/records/deterministic.h"

namespace tavik {

static_assert(std::is_trivially_copyable_v<GameModel>, "the model is copied whole into staging copies");

// Overwriting the object with zero bytes is valid only while it stays trivially copyable, as
// asserted above. It also clears the dice pointer, so a model with its own dice needs them set
// again.
void GameModel::clear() {
    std::memset(static_cast<void*>(this), 0, sizeof(*this));
}

// The model is created zeroed at the first call and lives until the program ends, so references to
// it stay valid.
GameModel& gameModel() {
    static GameModel model{};
    return model;
}

bool isOnMap(const GameModel& model, int x, int y) {
    // The play area is tested first, so the cell is not looked up for coordinates outside it.
    return inPlayArea(x, y) && model.cell(x, y).terrainTile() != 0;
}

namespace {

// Always answers false, so a check can report and return in one statement. The number is an array
// position for records but the offending value itself for state fields, as in "turn -1 out of
// range". A long text is cut to fit whySize.
bool refuse(char* why, int whySize, const char* what, int index) {
    if (why != nullptr && whySize > 0) {
        std::snprintf(why, static_cast<size_t>(whySize), "%s %d out of range", what, index);
    }
    return false;
}

bool hexOrZero(int x, int y) { return (x == 0 && y == 0) || onGrid(x, y); }

} // namespace

bool checkModelRanges(const GameModel& model, char* why, int whySize) {
    // The position i is x * 55 + y, so a report about cell 117 means the hex (2, 7).
    for (int i = 0; i < mapCells; ++i) {
        const mapCell& c = model.map[i];
        if (c.topUnit() >= static_cast<unsigned>(unitCount)) return refuse(why, whySize, "top unit of cell", i);
        if (c.owner() > sideContested) return refuse(why, whySize, "owner of cell", i);
        for (int d = 0; d < 6; ++d) {
            if (c.hexsideFeature(d) > hexsideMajorRiverBlown) return refuse(why, whySize, "hexside of cell", i);
        }
    }
    for (int i = 0; i < unitCount; ++i) {
        const unitRecord& u = model.unit(i);
        // Unused slots are tested too. A zeroed record passes, because (0, 0) lies on the grid.
        if (!onGrid(u.hexX, u.hexY)) return refuse(why, whySize, "hex of unit", i);
        if (!onGrid(u.destX, u.destY)) return refuse(why, whySize, "destination of unit", i);
        if (u.force() > forceAxis) return refuse(why, whySize, "force of unit", i);
        // The movement class picks one of five cost tables; the class, a name and an icon.
        if (u.moveClass > 4) return refuse(why, whySize, "movement class of unit", i);
        if (u.unitClass > classGarrisonMarker) return refuse(why, whySize, "class of unit", i);
        // The computer opponent's objective names a city of the 100-entry table (0 none).
        if (u.aiObjective >= cityCount) return refuse(why, whySize, "objective city of unit", i);
    }
    for (int i = 0; i < cityCount; ++i) {
        const cityRecord& c = model.cities[i];
        if (!hexOrZero(c.hexX, c.hexY)) return refuse(why, whySize, "hex of city", i);
        if (!hexOrZero(c.labelX, c.labelY)) return refuse(why, whySize, "label of city", i);
    }
    for (int i = 0; i < entryPointCount; ++i) {
        const entryPoint& e = model.entryPoints[i];
        if (!hexOrZero(e.markX, e.markY) || !hexOrZero(e.entryX, e.entryY)) return refuse(why, whySize, "entry point", i);
        if (e.force > forceAxis) return refuse(why, whySize, "force of entry point", i);
    }
    for (int i = 0; i < armyCount; ++i) {
        if (model.block.armies[i].force > forceAxis) return refuse(why, whySize, "force of army", i);
    }
    for (int i = 0; i < scheduleCount; ++i) {
        if (model.block.schedule[i].force() > static_cast<unsigned>(forceAxis)) return refuse(why, whySize, "force of schedule entry", i);
    }
    // The whole weather table is tested, including entries past the scenario's last turn.
    for (int i = 0; i < maxTurns; ++i) {
        if (model.block.weather[i].code() > weatherBleak) return refuse(why, whySize, "weather code of entry", i);
    }
    for (int i = 0; i < greifPointCount; ++i) {
        const greifPoint& g = model.block.greifPoints[i];
        // A free entry's coordinates are not tested, so they may hold anything.
        if (!g.isFree() && !onGrid(static_cast<int>(g.x()), static_cast<int>(g.y()))) return refuse(why, whySize, "Greif point", i);
    }
    for (int i = 0; i < scriptElementCount; ++i) {
        if (model.block.script[i].force < 0 || model.block.script[i].force > forceAxis) return refuse(why, whySize, "force of script element", i);
    }
    const gameState& s = model.state;
    // Both ends are allowed: 0 and maxTurns pass, maxTurns + 1 does not. The turn is not compared
    // with the last turn.
    if (s.turn < 0 || s.turn > maxTurns) return refuse(why, whySize, "turn", s.turn);
    if (s.lastTurn < 0 || s.lastTurn > maxTurns) return refuse(why, whySize, "last turn", s.lastTurn);
    if (s.sideToMove < 0 || s.sideToMove > sideAxis) return refuse(why, whySize, "side to move", s.sideToMove);
    if (s.forceToMove < 0 || s.forceToMove > forceAxis) return refuse(why, whySize, "force to move", s.forceToMove);
    if (s.viewingSide < 0 || s.viewingSide > sideAxis) return refuse(why, whySize, "viewing side", s.viewingSide);
    if (s.viewingForce < 0 || s.viewingForce > forceAxis) return refuse(why, whySize, "viewing force", s.viewingForce);
    if (s.openingSide < 0 || s.openingSide > sideAxis) return refuse(why, whySize, "opening side", s.openingSide);
    if (s.weatherCode < 0 || s.weatherCode > weatherBleak) return refuse(why, whySize, "weather code", s.weatherCode);
    for (int i = 0; i < airMarkerSlots; ++i) {
        // Slot states form a run from slotUnavailable to slotPlaced, so two comparisons cover them
        // all. The marker's hex is tested whatever the state.
        if (s.airSlots[i] < slotUnavailable || s.airSlots[i] > slotPlaced) return refuse(why, whySize, "air slot", i);
        if (!hexOrZero(s.airHexes[i].x, s.airHexes[i].y)) return refuse(why, whySize, "air marker hex", i);
    }
    for (int i = 0; i < greifMarkerSlots; ++i) {
        if (s.greifSlots[i] < slotUnavailable || s.greifSlots[i] > slotPlaced) return refuse(why, whySize, "Greif slot", i);
        if (!hexOrZero(s.greifHexes[i].x, s.greifHexes[i].y)) return refuse(why, whySize, "Greif marker hex", i);
    }
    // Success empties the text, so a caller that reuses its buffer does not show an old reason.
    if (why != nullptr && whySize > 0) why[0] = '\0';
    return true;
}

} // namespace tavik
