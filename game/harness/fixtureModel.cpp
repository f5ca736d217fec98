/*
 * Fills a model with one fixed small game, the same on every call. The model is cleared first, and
 * the later steps count on that: unit placement reads the top unit and count of a cell, and fields
 * not set here stay zero. Terrain, units, cities, entry points, schedules and the turn state then
 * follow, and they must agree with each other on sides, forces and columns.
 */
#include "game/harness/fixtureModel.h"

#include <cstring>

#include "game/model/records/deterministic.h"

namespace tavik {

// The slot must not be on the map already, since the hex count is raised on each call without
// looking for the unit. Coordinates are stored in a byte each. Step and highestStep are both 1, so
// the unit starts at full strength.
void placeFixtureUnit(GameModel& model, int slot, int force, int x, int y) {
    unitRecord& u = model.unit(slot);
    u.id = static_cast<int16_t>(200 + slot);
    u.moveClass = 1;
    u.unitClass = classInfantry;
    u.attack[0] = 2;
    u.attack[1] = 4;
    u.defence[0] = 3;
    u.defence[1] = 5;
    u.step = 1;
    u.highestStep = 1;
    u.allowancePhase = 6;
    u.allowanceReserve = 4;
    u.phasePoints = 6;
    u.reservePoints = 4;
    u.supplyPathCost = 100;
    u.flags = unitOnMap | unitReady | unitInSupply | unitFullDefence;
    u.setForce(static_cast<unsigned>(force));
    u.hexX = static_cast<uint8_t>(x);
    u.hexY = static_cast<uint8_t>(y);
    mapCell& c = model.cell(x, y);
    // Top unit 0 means an empty hex, so slot 0 cannot be placed usefully. The first unit in stays
    // on top: slots 2 and 3 both go to (5, 5), which ends with top unit 2 and a count of 2.
    if (c.topUnit() == 0) c.setTopUnit(static_cast<unsigned>(slot));
    c.setUnitsInHex(c.unitsInHex() + 1);
}

void buildFixtureModel(GameModel& model) {
    model.clear();
    for (int x = 1; x <= fixtureColumns; ++x) {
        for (int y = 1; y <= fixtureRows; ++y) {
            mapCell& c = model.cell(x, y);
            // Tiles run 1 to 5 and classes 1 to 7, neither ever 0. Cell (1, 1) gets tile 1 + 2 % 5
            // = 3 and class 1 + 4 % 7 = 5.
            c.setTerrainTile(static_cast<unsigned>(1 + (x + y) % 5));
            c.setTerrainClass(1 + static_cast<unsigned>((x * 3 + y) % 7));
            c.setOwner(x <= 6 ? sideAllied : sideAxis);
            c.setPlainTile(1);
        }
    }
    // A river between columns 6 and 7 on rows 4-6 and a road along row 5.
    for (int y = 4; y <= 6; ++y) {
        // The river is written into the cells on both banks, in opposite directions, so that it is
        // found from either side.
        model.cell(6, y).setHexsideFeature(dirNE, hexsideRiver);
        model.cell(7, y).setHexsideFeature(dirSW, hexsideRiver);
    }
    for (int x = 1; x <= fixtureColumns; ++x) {
        model.cell(x, 5).setRoadClass(1);
        model.cell(x, 5).setRoadLinks(0x3F);
    }

    placeFixtureUnit(model, 1, forceUS, 3, 3);
    placeFixtureUnit(model, 2, forceUS, 5, 5);
    placeFixtureUnit(model, 3, forceUS, 5, 5);
    placeFixtureUnit(model, 4, forceBritish, 2, 8);
    placeFixtureUnit(model, 5, forceAxis, 8, 5);
    placeFixtureUnit(model, 6, forceAxis, 9, 2);
    placeFixtureUnit(model, 7, forceAxis, 10, 8);
    placeFixtureUnit(model, 8, forceAxis, 8, 5);
    // A reinforcement still to come.
    unitRecord& late = model.unit(9);
    // Filled by hand, since placeFixtureUnit would set the on-map flag and count the unit in a hex
    // before it has arrived.
    late.id = 209;
    late.setForce(forceAxis);
    late.unitClass = classArmour;
    late.hexX = 12;
    late.hexY = 9;
    late.arrivalCountdown = 3;

    struct City {
        int x, y;
        const char* name;
    };
    const City cities[] = {{2, 2, "Ardel"}, {5, 6, "Brevin"}, {10, 4, "Corlay"}};
    for (int i = 0; i < 3; ++i) {
        // City entries start at 1 here, and the victory entries use the same index. The groups run
        // in opposite order: axis 1, 2, 3 and Allied 3, 2, 1.
        cityRecord& c = model.cities[i + 1];
        c.hexX = static_cast<int16_t>(cities[i].x);
        c.hexY = static_cast<int16_t>(cities[i].y);
        c.labelX = c.hexX;
        c.labelY = c.hexY;
        // Copying one byte less than the field leaves the cleared last byte as the terminator.
        std::strncpy(c.name, cities[i].name, sizeof(c.name) - 1);
        c.setFlag(cityHeldByAllies, cities[i].x <= 6);
        c.turnsHeld = 7;
        model.victory.cities[i + 1].axisGroup = static_cast<int16_t>(i + 1);
        model.victory.cities[i + 1].alliedGroup = static_cast<int16_t>(3 - i);
    }

    entryPoint& allied = model.entryPoints[0];
    allied.entryX = allied.markX = 1;
    allied.entryY = allied.markY = 5;
    allied.force = forceUS;
    entryPoint& axis = model.entryPoints[1];
    axis.entryX = axis.markX = 12;
    axis.entryY = axis.markY = 5;
    axis.force = forceAxis;

    for (int t = 0; t < 10; ++t) {
        weatherEntry& w = model.block.weather[t];
        w.setTurn(static_cast<unsigned>(t + 1));
        // Codes cycle through 1, 2, 3, so turn 1 has code 1, turn 3 has code 3 and turn 10 has
        // code 1 again.
        w.setCode(static_cast<unsigned>(1 + t % 3));
    }
    for (int i = 0; i < 3; ++i) {
        scheduleEntry& s = model.block.schedule[i];
        s.setTurn(1);
        s.setForce(static_cast<unsigned>(forceOrder[i]));
        s.setArmourSteps(1);
        s.setInfantrySteps(2);
        s.setSupplyLevel(3);
    }

    gameState& s = model.state;
    s.turn = 1;
    // Matches the ten weather entries above, one for each turn.
    s.lastTurn = 10;
    s.sideToMove = sideAxis;
    s.forceToMove = forceAxis;
    s.viewingSide = sideAxis;
    s.viewingForce = forceAxis;
    s.openingSide = sideAxis;
    std::strncpy(s.scenarioName, "fixture", sizeof(s.scenarioName) - 1);
    std::strncpy(s.scenarioTitle, "Fixture", sizeof(s.scenarioTitle) - 1);
    s.allied.controller = controllerHelp1;   // network player 0
    s.axis.controller = controllerHelp2;     // network player 1
    s.weatherCode = weatherClear;
    s.viewBounds[0] = 1;
    s.viewBounds[1] = 1;
    s.viewBounds[2] = fixtureColumns;
    s.viewBounds[3] = fixtureRows;
    for (int16_t& slot : s.greifSlots) slot = slotAvailable;
    // Filled from index 1 to 3; entry 0 keeps its zero.
    for (int f = 1; f <= 3; ++f) {
        s.infantryReplacements[f] = 2;
        s.armourReplacements[f] = 1;
        s.supplyActions[f] = 1;
        s.truckBonus[f] = 3;
        s.supplyLevel[f] = 3;
    }
    s.combatAircraft[forceUS] = 2;
    s.airStrike[forceAxis] = 1;
    model.options = defaultGameOptions;
}

} // namespace tavik
