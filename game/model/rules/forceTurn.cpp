/*
 * Prepares a force's phase: loads its allotments, refits or freezes its units, counts its supply
 * actions, applies the British hold and ages the defence marks. Most steps act on the force to
 * move held in the model, so that must be set first. The schedule has to be loaded before the
 * supply actions are counted, since loading resets them to 0, and units should be frozen before
 * that count, since freezing takes away the ready flag it asks for. A unit's points move between
 * phase points, reserve points, reserve deficit and banked refit, each held in a byte.
 */
#include "game/model/rules/forceTurn.h"

#include "game/model/records/hexGeometry.h"
#include "game/model/records/deterministic.h"

namespace tavik {

namespace {

bool ofForceToMove(const GameModel& model, const unitRecord& u) {
    return static_cast<int>(u.force()) == model.state.forceToMove;
}

uint8_t clampByte(int v) { return static_cast<uint8_t>(v < 0 ? 0 : (v > 255 ? 255 : v)); }

// The list must end with a negative entry; nothing else stops the scan.
bool classIn(const int16_t* list, int unitClass) {
    for (; *list >= 0; ++list) {
        if (*list == unitClass) return true;
    }
    return false;
}

// Loses its phase and reserve points and its deficit and becomes used.
void freezeUnit(GameModel& model, int slot) {
    unitRecord& u = model.unit(slot);
    u.phasePoints = 0;
    u.reservePoints = 0;
    u.reserveDeficit = 0;
    markUnitUsedFlags(model, slot);
}

} // namespace

// Phase points go first and the reserve pays the rest: a cost of 7 with 5 phase and 6 reserve
// points leaves 0 and 4. A cost beyond both stops at 0 without notice, so the caller has to check
// affordability beforehand.
void spendOperationPoints(GameModel& model, int unit, int cost) {
    if (!validUnitSlot(unit) || cost <= 0) return;
    unitRecord& u = model.unit(unit);
    const int fromPhase = cost < u.phasePoints ? cost : u.phasePoints;
    u.phasePoints = clampByte(u.phasePoints - fromPhase);
    u.reservePoints = clampByte(u.reservePoints - (cost - fromPhase));
}

// Full supply makes good the whole deficit and fills the bank to the unit's allowance. Otherwise
// the force's supply level grants that many quarters of the reserve allowance, which first covers
// the deficit, and the remainder is banked up to the full allowance.
int refitUnit(GameModel& model, int unit, bool full) {
    if (!validUnitSlot(unit)) return 0;
    unitRecord& u = model.unit(unit);
    const int allowance = u.allowancePhase + u.allowanceReserve;
    if (full) {
        const int refill = u.reserveDeficit;
        u.reservePoints = clampByte(u.reservePoints + refill);
        u.reserveDeficit = 0;
        u.bankedRefit = clampByte(allowance);
        return refill;
    }
    const int force = static_cast<int>(u.force());
    const int level = force >= 0 && force <= 3 ? model.state.supplyLevel[force] : 0;
    // With a reserve allowance of 12 and level 3 this is 9; a deficit of 4 takes 4 of it and 5 go
    // to the bank.
    const int r = u.allowanceReserve * level * 25 / 100;
    const int m = r < u.reserveDeficit ? r : u.reserveDeficit;
    u.reservePoints = clampByte(u.reservePoints + (m > 0 ? m : 0));
    u.reserveDeficit = clampByte(u.reserveDeficit - (m > 0 ? m : 0));
    const int banked = u.bankedRefit + r - m;
    u.bankedRefit = clampByte(banked < allowance ? banked : allowance);
    return allowance;
}

// Taking the smaller of bank and deficit keeps both from going below zero: bank 5 and deficit 3
// add 3 to the reserve, clear the deficit and leave 2 banked.
void bankToReserve(GameModel& model, int unit) {
    if (!validUnitSlot(unit)) return;
    unitRecord& u = model.unit(unit);
    const int m = u.bankedRefit < u.reserveDeficit ? u.bankedRefit : u.reserveDeficit;
    u.reservePoints = clampByte(u.reservePoints + m);
    u.reserveDeficit = clampByte(u.reserveDeficit - m);
    u.bankedRefit = clampByte(u.bankedRefit - m);
}

void markUnitUsedFlags(GameModel& model, int unit) {
    if (!validUnitSlot(unit)) return;
    unitRecord& u = model.unit(unit);
    u.setFlag(unitReady | unitUnused | unitEntrenching | unitEntrenched, false);
}

// Every kind needs a unit of the force to move that is on the map. Replacements also need a
// fitting class and a step still to regain, supply needs unspent points and no move yet, and these
// three kinds must finally be ready and in supply. Any other kind skips that last test.
bool allotmentEligible(const GameModel& model, int unit, int kind) {
    if (!validUnitSlot(unit)) return false;
    const unitRecord& u = model.unit(unit);
    if (!u.hasFlag(unitOnMap) || !ofForceToMove(model, u)) return false;
    switch (kind) {
    case actionArmourReplacement:
    case actionInfantryReplacement:
        if (!classIn(kind == actionArmourReplacement ? armouredClasses : footClasses, u.unitClass)) return false;
        if (u.step >= u.highestStep) return false;
        break;
    case actionSupply:
        if (u.operationPoints() == 0 || u.hasFlag(unitMoved) || u.moveClass != 4) return false;
        break;
    default:
        return true;
    }
    return u.hasFlag(unitReady) && u.hasFlag(unitInSupply);
}

// Counts hexes by owner, not by units, so an empty hex held by the enemy counts and an unowned one
// does not.
int countEnemyNeighbours(const GameModel& model, int unit) {
    if (!validUnitSlot(unit)) return 0;
    const unitRecord& u = model.unit(unit);
    if (!onGrid(u.hexX, u.hexY)) return 0;
    int count = 0;
    for (int d = 0; d < 6; ++d) {
        const HexXY n = neighbourOf(u.hexX, u.hexY, d);
        if (!isOnMap(model, n.x, n.y)) continue;
        const unsigned owner = model.cell(n.x, n.y).owner();
        if (owner != sideNone && owner != static_cast<unsigned>(u.side())) ++count;
    }
    return count;
}

// Searching from the end lets the highest-placed entry win when a turn is listed twice; an entry
// without weather is passed over.
int scheduledWeather(const GameModel& model, int turn) {
    for (int i = maxTurns - 1; i >= 0; --i) {
        const weatherEntry& w = model.block.weather[i];
        if (static_cast<int>(w.turn()) == turn && w.hasWeather()) return static_cast<int>(w.code());
    }
    return weatherClear;
}

// Clears the markers and the per-force allotments of all forces, then fills in those of the force
// to move. Supply level and combat aircraft are not cleared, so a force without an entry this turn
// keeps its earlier values.
void loadForceSchedule(GameModel& model) {
    gameState& s = model.state;
    for (int i = 0; i < airMarkerSlots; ++i) {
        s.airSlots[i] = slotUnavailable;
        s.airHexes[i] = hexPoint32{0, 0};
    }
    for (int i = 0; i < greifMarkerSlots; ++i) {
        s.greifSlots[i] = slotUnavailable;
        s.greifHexes[i] = hexPoint32{0, 0};
    }
    s.weatherCode = static_cast<int16_t>(scheduledWeather(model, s.turn));
    for (int f = 0; f < 4; ++f) {
        s.supplyActions[f] = 0;
        s.infantryReplacements[f] = 0;
        s.armourReplacements[f] = 0;
        s.supportLimit[f] = 0;
    }
    const int force = s.forceToMove;
    if (force < forceUS || force > forceAxis) return;
    // The scan does not stop at a match, so with several matching entries the lowest-placed one
    // sets the final numbers. Marker slots are only ever switched on here, so the largest marker
    // count among them holds.
    for (int i = scheduleCount - 1; i >= 0; --i) {
        const scheduleEntry& e = model.block.schedule[i];
        if (static_cast<int>(e.turn()) != s.turn || static_cast<int>(e.force()) != force) continue;
        s.combatAircraft[force] = static_cast<int16_t>(e.combatAircraft());
        const int markers = static_cast<int>(e.markerCount());
        if (s.sideToMove == sideAllied) {
            for (int k = 0; k < airMarkerSlots && k < markers; ++k) s.airSlots[k] = slotAvailable;
        } else {
            for (int k = 0; k < greifMarkerSlots && k < markers; ++k) s.greifSlots[k] = slotAvailable;
        }
        s.supportLimit[force] = static_cast<int16_t>(e.supportLimit());
        s.infantryReplacements[force] = static_cast<int16_t>(e.infantrySteps());
        s.armourReplacements[force] = static_cast<int16_t>(e.armourSteps());
        s.supplyLevel[force] = static_cast<int16_t>(e.supplyLevel());
    }
    // Granted every phase, with or without a schedule entry.
    s.airStrike[force] = 1;
}

void applyRefitAndFreeze(GameModel& model) {
    const gameState& s = model.state;
    for (int i = 0; i < unitCount; ++i) {
        unitRecord& u = model.unit(i);
        if (!ofForceToMove(model, u) || !onMapUnit(u)) continue;
        // Banked points move before the refit below adds new ones, so what is banked in this pass
        // can reach the reserve only in a later one.
        bankToReserve(model, i);
        const int force = static_cast<int>(u.force());
        // The defended flag has to be read before the next line clears it: having defended spares
        // a unit the freeze for one pass only.
        const bool frozen = s.turn < s.releaseTurn[force] && s.alliedHeadStart == 0 && !u.hasFlag(unitDefended);
        u.setFlag(unitDefended, false);
        // Before its force's release turn a unit is frozen unless an enemy-held hex adjoins it. A
        // frozen unit gets no refit and loses the points just moved from the bank.
        if (frozen && countEnemyNeighbours(model, i) == 0) {
            freezeUnit(model, i);
            u.setFlag(unitMoved, true);
        } else if (u.hasFlag(unitInSupply)) {
            refitUnit(model, i, u.hasFlag(unitFullSupply));
        }
    }
}

// For the US force each arrived eligible supply unit gives an action and the others count only in
// bulk: 1 arrived with 7 others gives 2, and 1 arrived with 16 others is raised to 3. The Axis
// force gets 1 regardless of its units, the British force 0.
void countSupplyActions(GameModel& model) {
    gameState& s = model.state;
    const int force = s.forceToMove;
    if (force < forceUS || force > forceAxis) return;
    int arrived = 0;
    int others = 0;
    for (int i = 0; i < unitCount; ++i) {
        if (!allotmentEligible(model, i, actionSupply)) continue;
        if (model.unit(i).arrived()) ++arrived;
        else ++others;
    }
    int actions = 0;
    if (force == forceUS) {
        actions = arrived;
        if (others > 5) ++actions;
        if (others > 15 && actions < 3) actions = 3;
    } else if (force == forceAxis) {
        actions = 1;
    }
    s.supplyActions[force] = static_cast<int16_t>(actions);
}

// Puts every British unit on hold in the US phase of turn 1 and freezes the held ones on the map
// in each phase of that turn. In later British phases enemy contact can release units one by one,
// or enough free units release all that are on the map.
void applyBritishHold(GameModel& model) {
    const gameState& s = model.state;
    const bool britishPhase = s.forceToMove == forceBritish;
    if (s.turn != 1 && !britishPhase) return;
    if (s.turn == 1 && s.forceToMove == forceUS) {
        for (int i = 0; i < unitCount; ++i) {
            if (model.unit(i).force() == forceBritish) model.unit(i).setFlag(unitBritishHold, true);
        }
    }
    // Stays 0 during turn 1, so the test against 7 at the end always freezes then.
    int free = 0;
    if (britishPhase && s.turn > 1) {
        // Counted before any release by contact, so units released in this pass do not help to
        // reach 7. A held unit supplied by truck counts as free.
        for (int i = 0; i < unitCount; ++i) {
            const unitRecord& u = model.unit(i);
            if (u.force() != forceBritish || !onMapUnit(u)) continue;
            if (!u.hasFlag(unitBritishHold) || u.hasFlag(unitTruckSupplied)) ++free;
        }
        for (int i = 0; i < unitCount; ++i) {
            unitRecord& u = model.unit(i);
            if (u.force() != forceBritish || !onMapUnit(u) || !u.hasFlag(unitBritishHold)) continue;
            // Contact releases the unit, its formation and the nearest British guns.
            int nearestEnemy = farAway;
            for (int j = 0; j < unitCount; ++j) {
                const unitRecord& e = model.unit(j);
                if (e.side() != sideAxis || !onMapUnit(e)) continue;
                const int d = hexDistance(u.hexX, u.hexY, e.hexX, e.hexY);
                if (d < nearestEnemy) nearestEnemy = d;
            }
            // A unit released earlier in this loop through its formation or as guns is no longer
            // on hold when its own slot comes up, so it sets off no further releases.
            if (nearestEnemy > 3) continue;
            u.setFlag(unitBritishHold, false);
            int guns = 0;
            int gunsDistance = farAway;
            for (int j = 0; j < unitCount; ++j) {
                unitRecord& o = model.unit(j);
                if (o.force() != forceBritish || !onMapUnit(o)) continue;
                // A formation key of 0 means no formation; without the test all such units would
                // be released together.
                if (u.formationKey != 0 && o.formationKey == u.formationKey) o.setFlag(unitBritishHold, false);
                if (o.unitClass == classArtillery || o.unitClass == classRocket) {
                    const int d = hexDistance(u.hexX, u.hexY, o.hexX, o.hexY);
                    if (d < gunsDistance) {
                        gunsDistance = d;
                        guns = j;
                    }
                }
            }
            if (guns != 0) model.unit(guns).setFlag(unitBritishHold, false);
        }
    }
    for (int i = 0; i < unitCount; ++i) {
        unitRecord& u = model.unit(i);
        if (!onMapUnit(u) || !u.hasFlag(unitBritishHold)) continue;
        // Below seven free units the hold stays and costs the unit this phase; from seven on the
        // flag is dropped and its points are left alone.
        if (free < 7) freezeUnit(model, i);
        else u.setFlag(unitBritishHold, false);
    }
}

// Skipping the British phase means Allied hexes are aged in the US phase alone, not twice a turn.
void updateHastyDefence(GameModel& model) {
    if (model.state.forceToMove == forceBritish) return;
    const unsigned side = static_cast<unsigned>(sideOfForce(model.state.forceToMove));
    for (mapCell& c : model.map) {
        if (c.owner() != side || (c.flags & anyDefendedMark) == 0) continue;
        // Strong ground and the fortified line hold their marks for good.
        if (c.terrainClass() >= 4 || c.fortifiedLine()) {
            // Resetting the counter lets a hex that later loses its fortified line start a full
            // countdown.
            c.setHastyDefence(0);
            continue;
        }
        // A counter of 0 on a marked hex means the countdown has not begun. The first pass sets 7,
        // six more bring it to 1, and the eighth clears the counter together with all defence
        // marks.
        const unsigned counter = c.hastyDefence();
        if (counter == 0) {
            c.setHastyDefence(7);
        } else if (counter == 1) {
            c.setHastyDefence(0);
            c.flags &= ~anyDefendedMark;
        } else {
            c.setHastyDefence(counter - 1);
        }
    }
}

// Runs in the Axis phase only. A hex no longer owned by the Axis loses its line, and nothing here
// restores it if the hex is retaken.
void updateFortifiedLine(GameModel& model) {
    if (model.state.forceToMove != forceAxis) return;
    for (int x = 0; x < mapColumns; ++x) {
        for (int y = 0; y < mapRows; ++y) {
            mapCell& c = model.cell(x, y);
            if (c.owner() != sideAxis) {
                c.setFortifiedLine(false);
                continue;
            }
            if (!c.fortifiedLine()) continue;
            bool threatened = nearestEnemyDistance(model, x, y, 0, false) <= 6;
            // Adjoining ground held by the enemy is a threat even when no enemy unit is near
            // enough for the distance test.
            for (int d = 0; d < 6 && !threatened; ++d) {
                const HexXY n = neighbourOf(x, y, d);
                if (!isOnMap(model, n.x, n.y)) continue;
                const unsigned owner = model.cell(n.x, n.y).owner();
                if (owner != sideNone && owner != sideAxis) threatened = true;
            }
            // Written on each pass, so the strong mark also goes away once the threat has passed;
            // updateHastyDefence leaves marks on the line alone.
            c.setFlag(cellAxisStrongDefended, threatened);
        }
    }
}

} // namespace tavik
