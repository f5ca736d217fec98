/*
 * Works out the status report's figures afresh on each call from a constant game model and keeps
 * no state of its own. Losses come from two sources, the unit slots and the supply tally of a
 * victory block the caller passes in, so that block's totals decide the values shown. The place
 * queries share one lookup that rejects unusable slots before a city's hex is read, and one rule
 * for who holds a place, on which turns held and points gained both depend.
 */
#include "game/screens/popups/statusReportData.h"

#include <algorithm>
#include <cstdio>

#include "game/model/records/hexGeometry.h"
#include "game/model/rules/victoryPoints.h"
#include "game/screens/map/view/mapGeometry.h"

namespace tavik::screens {

namespace {

bool knownSide(int side) { return side == sideAllied || side == sideAxis; }

// Any value but the Axis gives the Axis, so callers test knownSide first.
int otherSide(int side) { return side == sideAxis ? sideAllied : sideAxis; }

// The city record and its hex, when the slot is a used place on the grid.
const cityRecord* placeOf(const GameModel& model, int city) {
    // The range test must come before the array is indexed; the grid test below lets callers read
    // the hex's cell without checking again.
    if (city < 0 || city >= cityCount) return nullptr;
    const cityRecord& c = model.cities[city];
    return c.used() && onGrid(c.hexX, c.hexY) ? &c : nullptr;
}

} // namespace

bool unitCountsAsDestroyed(const unitRecord& unit) {
    // Supply units are left out because their losses are added from the tally; counting them here
    // too would list them twice.
    return unit.eliminated() && !unit.withdrawn() && unit.unitClass != classSupply;
}

int destroyedUnitColumn(const unitRecord& unit) {
    switch (unitLossGroup(unit)) {
    case 3: return 0;
    case 1: return 2;
    case 2: return 3;
    // Group 4 lands here, and so does any group not named above.
    default: return 1;
    }
}

int DestroyedColumns::longest() const {
    int n = 0;
    for (int c = 0; c < statusColumns; ++c) n = std::max(n, count(c));
    return n;
}

DestroyedColumns destroyedUnitsOf(const GameModel& model, const victoryBlock& victory, int losingSide) {
    DestroyedColumns out;
    if (!knownSide(losingSide)) return out;
    // Slots start at 1, as a cell with slot 0 stands for a lost supply unit.
    for (int slot = 1; slot < unitCount; ++slot) {
        const unitRecord& u = model.unit(slot);
        if (u.id == 0 || u.side() != losingSide || !unitCountsAsDestroyed(u)) continue;
        const int column = destroyedUnitColumn(u);
        const int value = unitLossPoints(victory, u);
        out.cells[column].push_back(DestroyedCell{slot, value});
        out.total[column] += value;
    }
    // A tally read from a save may hold anything: a negative count adds nothing, and no more
    // supply cells than there are unit slots are listed.
    const int supply = std::clamp<int>(victory.tallyOf(losingSide).word[tallySupplyLost], 0, unitCount);
    const int supplyValue = lossValueOfGroup(victory, losingSide, 1);
    for (int k = 0; k < supply; ++k) {
        // A tally of 3 at 2 points each adds three cells with slot 0 and 6 to the column's total.
        out.cells[2].push_back(DestroyedCell{0, supplyValue});
        out.total[2] += supplyValue;
    }
    return out;
}

bool sideHasDestroyedUnits(const GameModel& model, const victoryBlock& victory, int side) {
    if (!knownSide(side)) return false;
    const int losing = otherSide(side);
    if (victory.tallyOf(losing).word[tallySupplyLost] != 0) return true;
    for (int slot = 1; slot < unitCount; ++slot) {
        const unitRecord& u = model.unit(slot);
        // The same slot test as in destroyedUnitsOf; change both together, or a side's units view
        // may be offered with nothing in it.
        if (u.id != 0 && u.side() == losing && unitCountsAsDestroyed(u)) return true;
    }
    return false;
}

int placeHolder(const GameModel& model, int city) {
    const cityRecord* c = placeOf(model, city);
    if (c == nullptr) return 0;
    const unsigned owner = model.cell(c->hexX, c->hexY).owner();
    // A contested hex therefore changes holder with the side to move, and with it the results of
    // placeTurnsHeld and placePointsGained.
    if (owner == static_cast<unsigned>(sideContested)) return knownSide(model.state.sideToMove) ? model.state.sideToMove : 0;
    return knownSide(static_cast<int>(owner)) ? static_cast<int>(owner) : 0;
}

std::vector<int> statusPlaces(const GameModel& model) {
    std::vector<int> places;
    const MapBounds bounds = boundsFromState(model.state.viewBounds);
    for (int city = 0; city < cityCount && static_cast<int>(places.size()) < statusPlacesMax; ++city) {
        const cityRecord* c = placeOf(model, city);
        // The raw owner is tested, so contested places are listed too.
        if (c != nullptr && bounds.contains(c->hexX, c->hexY) && model.cell(c->hexX, c->hexY).owner() != 0) places.push_back(city);
    }
    return places;
}

std::string placeWindowText(const cityVpRecord& r, int side, int window) {
    if (window < 0 || window > 2) return " -";
    const bool axis = side == sideAxis;
    const int first = axis ? r.axisFirst[window] : r.alliedFirst[window];
    const int last = axis ? r.axisLast[window] : r.alliedLast[window];
    const int points = axis ? r.axisPoints[window] : r.alliedPoints[window];
    if (first == 0) return " -";
    char text[48];
    // With 1 point over turns 3 to 7 this gives " 1 VP (T3 - 7)", with 10 points "10 VP's (T3 -
    // 7)".
    std::snprintf(text, sizeof text, "%2d VP%s (T%d - %d)", points, points == 1 ? "" : "'s", first, last);
    return text;
}

int placeTurnsHeld(const GameModel& model, int city, int side) {
    if (placeOf(model, city) == nullptr || !knownSide(side)) return 0;
    const cityVpRecord& r = model.victory.cities[city];
    int held = side == sideAxis ? r.axisTurnsHeld : r.alliedTurnsHeld;
    // With 4 turns stored, the holder shows 5 during play and 4 once the last turn has passed.
    if (placeHolder(model, city) == side && model.state.turn <= model.state.lastTurn) ++held;
    return held;
}

int placePointsGained(const GameModel& model, int city, int side) {
    if (placeOf(model, city) == nullptr || !knownSide(side)) return 0;
    if (placeHolder(model, city) == side) return locationVpForTurn(model, city, side, false, 0);
    const cityVpRecord& r = model.victory.cities[city];
    return side == sideAxis ? r.axisAccumulated : r.alliedAccumulated;
}

int nearestPlace(const GameModel& model, const std::vector<int>& places, int x, int y) {
    int best = -1, bestDistance = statusPickReach + 1;
    for (int city : places) {
        const cityRecord* c = placeOf(model, city);
        if (c == nullptr) continue;
        const int d = hexDistance(x, y, c->hexX, c->hexY);
        // The "<=" lets a later place win a tie: distances 4, 2, 2 pick the third. As bestDistance
        // starts one beyond the reach, the first test is what keeps out a place at distance 7.
        if (d <= statusPickReach && d <= bestDistance) {
            best = city;
            bestDistance = d;
        }
    }
    return best;
}

} // namespace tavik::screens
