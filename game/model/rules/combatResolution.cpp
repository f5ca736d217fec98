/*
 * Takes an assault from its opening to its effects on the board. The attacking machine rolls,
 * allocates and posts a complete combatResult; receivers check the record against their own game
 * and then apply it without rolling. applyCombat works in a fixed order: units and air support are
 * spent, losses fall, defenders retreat, combat markers and tables follow, and remnant
 * strongpoints and captures come last. Later steps read what earlier ones left behind, such as
 * which defenders were eliminated and where units now stand, so the steps cannot be swapped
 * freely.
 */
#include "game/model/rules/combatResolution.h"

#include <cstdio>
#include <cstring>

#include "game/model/messages/GameDispatcher.h"
#include "game/model/rules/combatLosses.h"
#include "game/model/rules/combatResultCheck.h"
#include "game/model/rules/combatSetup.h"
#include "game/model/records/hexGeometry.h"
#include "game/model/records/deterministic.h"

namespace tavik {

namespace {

// Joins the marks of both sides, so one call can clear a hex whoever had defended it.
constexpr uint32_t defendedMarks = cellAlliedWeakDefended | cellAlliedStrongDefended | cellAxisWeakDefended |
                                   cellAxisStrongDefended;
constexpr int maxUnitLoss = 3;   // two from the table and one for the retreat

// Terrain classes of a hex (cellBits::terrainClass); from strong clear up the ground is strong.
enum terrainKind : unsigned {
    terrainClear = 1, terrainWoods = 2, terrainForest = 3, terrainStrongClear = 4, terrainStrongWoods = 5,
    terrainStrongForest = 6, terrainTown = 7
};
// The combat column from which a wiped-out defender leaves no remnant strongpoint (3:1 and up).
constexpr int remnantColumnLimit = 10;
// The hasty-defence counters of a remnant strongpoint: clear ground holds it for less long.
constexpr unsigned remnantHoldOnClear = 2, remnantHold = 3;
// The turns a city near a remnant strongpoint on strong ground counts as held, at least.
constexpr int remnantCityTurnsHeld = 3;

// Classes whose losses mark a neighbour only along a road, and the first class (artillery,
// rockets, supply, markers) whose losses mark none.
bool roadBoundClass(int cls) {
    return cls == classArmour || cls == classTankDestroyer || cls == classAntiTank || cls == classRecon;
}
constexpr int firstUnmarkingClass = classArtillery;

bool roadBetween(const GameModel& model, int x, int y, int d) { return model.cell(x, y).hasRoadToward(d); }

} // namespace

// ---- from the set-up to the message -----------------------------------------------------------

bool CombatSession::combatResolveAndSend(GameDispatcher& dispatcher) {
    // Without an attacker nothing is rolled or posted, and the caller gets false.
    if (combatAnyAttacker() == 0) return false;
    combatRollResult(true);
    // Follows the roll because it spends the loss totals the roll has produced, and precedes
    // posting because receivers expect finished shares and directions.
    combatAllocateLosses(model_, model_.combat);
    return dispatcher.postRecord(gmCombatResult, model_.combat);
}

// ---- checking a received record ----------------------------------------------------------------

const char* checkCombatRecord(const GameModel& model, const combatResult& r) {
    // Returns the first reason found and changes nothing. It tests ranges, duplicates, positions
    // and readiness; whether the rules would give this result is left to checkCombatOutcome.
    const int x = r.targetX;
    const int y = r.targetY;
    if (!isOnMap(model, x, y)) return "target not on the map";
    if (r.defenderRetreats != 0 && r.defenderRetreats != 1) return "retreat flag out of range";
    if (r.aircraftSupport != 0 && r.aircraftSupport != 1) return "aircraft flag out of range";
    if (r.airStrike < 0 || r.airStrike > 2) return "air strike out of range";
    if (r.garrisonLost != 0 && r.garrisonLost != 1) return "garrison flag out of range";
    const int attacking = model.sideToMove();
    const int defending = model.sideNotToMove();
    // The garrison marker may not have been placed on this machine yet. Its slot is worked out in
    // advance so that the record may name it as a defender although it does not stand on the
    // target.
    const int marker = garrisonMarkerToPlace(model, x, y);

    for (int n = 0; n < maxDefenders; ++n) {
        const int slot = r.defenders[n];
        if (r.defenderLossShare[n] < 0 || r.defenderLossShare[n] > maxUnitLoss) return "defender loss out of range";
        if (r.reserved29[n] < 0 || r.reserved29[n] > 6) return "retreat direction out of range";
        if (slot == 0) {
            // An empty slot must be empty throughout, so no loss or direction can hang on slot 0.
            if (r.defenderLossShare[n] != 0 || r.reserved29[n] != 0) return "loss or retreat of an empty defender slot";
            continue;
        }
        for (int m = 0; m < n; ++m) {
            if (r.defenders[m] == slot) return "defender listed twice";
        }
        const unitRecord& u = model.unit(slot);
        const bool standsThere = u.hasFlag(unitOnMap) && u.hexX == x && u.hexY == y && u.side() == defending;
        if (!standsThere && slot != marker) return "defender not on the target";
        if (r.reserved29[n] != 0) {
            // Directions are stored as 1 to 6 and neighbourOf takes 0 to 5, hence the - 1. The
            // range test above has already limited the value.
            const HexXY to = neighbourOf(x, y, r.reserved29[n] - 1);
            if (!isOnMap(model, to.x, to.y)) return "retreat off the map";
        }
    }

    int force = forceNone;
    for (int n = 0; n < maxAttackers; ++n) {
        const int slot = r.attackers[n];
        if (r.attackerLossShare[n] < 0 || r.attackerLossShare[n] > maxUnitLoss) return "attacker loss out of range";
        if (r.attackerTakesPart[n] != 0 && r.attackerTakesPart[n] != 1) return "take-part flag out of range";
        if (slot == 0) {
            if (r.attackerLossShare[n] != 0 || r.attackerTakesPart[n] != 0) return "empty attacker slot takes part";
            continue;
        }
        for (int m = 0; m < n; ++m) {
            if (r.attackers[m] == slot) return "attacker listed twice";
        }
        const unitRecord& u = model.unit(slot);
        if (!u.hasFlag(unitOnMap) || u.side() != attacking) return "attacker not of the side to move";
        // Listed attackers must be exactly one hex away, even those that take no part.
        if (hexDistance(u.hexX, u.hexY, x, y) != 1) return "attacker not next to the target";
        // A unit may be listed without joining in. It then needs no readiness and sets no force,
        // but it must not carry a loss.
        if (r.attackerTakesPart[n] == 0) {
            if (r.attackerLossShare[n] != 0) return "loss of an attacker that took no part";
            continue;
        }
        if (!u.hasFlag(unitReady)) return "attacker not ready";
        // The first participating attacker sets the force, and the others must match it, because
        // aircraft and the air strike are charged to a single force.
        if (force == forceNone) force = static_cast<int>(u.force());
        if (static_cast<int>(u.force()) != force) return "attackers of two forces";
    }
    for (int n = 0; n < maxSupporters; ++n) {
        const int slot = r.supporters[n];
        if (r.supporterTakesPart[n] != 0 && r.supporterTakesPart[n] != 1) return "take-part flag out of range";
        if (slot == 0) {
            if (r.supporterTakesPart[n] != 0) return "empty supporter slot takes part";
            continue;
        }
        for (int m = 0; m < n; ++m) {
            if (r.supporters[m] == slot) return "supporter listed twice";
        }
        const unitRecord& u = model.unit(slot);
        if (r.supporterTakesPart[n] == 0) continue;
        if (!u.hasFlag(unitOnMap) || u.side() != attacking || !u.hasFlag(unitReady)) return "supporter not ready";
        // Ranges below 1 count as 1, so a supporter with range 0 can still help from a
        // neighbouring hex.
        const int range = u.artilleryRange > 1 ? u.artilleryRange : 1;
        if (hexDistance(u.hexX, u.hexY, x, y) > range) return "supporter out of range";
    }
    // Stands before the aircraft tests because they use `force` as an index, which forceNone must
    // not reach.
    if (force == forceNone) return "no attacker takes part";
    if (r.aircraftSupport != 0 && model.state.combatAircraft[force] <= 0) return "no combat aircraft left";
    // Of the accepted values 0 to 2, only 2 uses up the force's air strike, so only 2 needs one to
    // be left.
    if (r.airStrike == 2 && model.state.airStrike[force] == 0) return "no air strike left";
    return nullptr;
}

// ---- application -------------------------------------------------------------------------------

void eliminateUnit(GameModel& model, int slot, const RuleHooks& hooks) {
    if (slot <= 0 || !validUnitSlot(slot)) return;
    unitRecord& u = model.unit(slot);
    // The position is noted for the recount. The unit's own hexX and hexY are not cleared here,
    // and applyCombat reads them afterwards to place a remnant strongpoint.
    const int x = u.hexX;
    const int y = u.hexY;
    u.setFlag(unitOnMap, false);
    u.step = 0;
    // Garrison markers leave the map without being recorded as eliminated.
    if (u.unitClass != classGarrisonMarker) u.setEliminated(true);
    if (u.hasFlag(unitTruckSupplied)) {
        u.moveClass = 4;
        u.setFlag(unitTruckSupplied, false);
    }
    // Runs after unitOnMap is cleared, so the hex is recounted without this unit.
    runRecountHex(hooks, model, x, y);
}

// Answers 1 if the unit was eliminated, else 0. A unit at step 1 with one loss stays on the map at
// step 0; with two losses the second removes it. That agrees with stepsLeft, which counts step 0
// as one step still to lose. Garrison markers are passed over here, because applyCombat removes
// them itself.
int applyStepLosses(GameModel& model, int slot, int n, const RuleHooks& hooks) {
    if (slot <= 0 || !validUnitSlot(slot)) return 0;
    unitRecord& u = model.unit(slot);
    if (u.unitClass == classGarrisonMarker) return 0;
    for (int k = 0; k < n; ++k) {
        if (u.step == 0) {
            // Side and class are taken before the elimination changes the record, and the supply
            // hook runs once the unit is off the map.
            const int side = u.side();
            const bool supply = u.unitClass == classSupply;
            eliminateUnit(model, slot, hooks);
            if (supply && hooks.supplyUnitLost) hooks.supplyUnitLost(model, side);
            return 1;
        }
        --u.step;
    }
    return 0;
}

namespace {

// Bit 14 (light) or 15 (heavy) combat marker, never turning a light mark into a heavy one.
void markCombat(mapCell& c, bool light, bool heavy) {
    if (light) c.setFlag(cellLightCombat, true);
    else if (heavy) c.setFlag(cellHeavyCombat, true);
}

// Must run after the losses, since it goes by the eliminated defenders and by the attackers still
// on the map. A defender that only lost steps does not count.
void placeCombatMarkers(GameModel& model, const combatResult& r, const bool eliminated[maxDefenders], bool retreat,
                        bool supportsTookPart) {
    const int x = r.targetX;
    const int y = r.targetY;
    bool oneLost = false;
    bool moreLost = false;
    for (int n = 0; n < maxDefenders; ++n) {
        if (!eliminated[n]) continue;
        if (r.defenderLossShare[n] == 1) oneLost = true;
        if (r.defenderLossShare[n] > 1) moreLost = true;
    }
    // A light cause wins over a heavy one. A defender eliminated with a share of 2 gives a heavy
    // mark, but only if nobody retreated, no supporter took part and no other defender was
    // eliminated with a share of 1.
    markCombat(model.cell(x, y), retreat || supportsTookPart || oneLost, moreLost);

    for (int d = 0; d < 6; ++d) {
        const HexXY nb = neighbourOf(x, y, d);
        // Marks do not spread across a river hexside, whether or not a road crosses it.
        if (!isOnMap(model, nb.x, nb.y) || isRiverFeature(model.cell(x, y).hexsideFeature(d))) continue;
        bool attackerThere = false;
        for (int n = 0; n < maxAttackers && !attackerThere; ++n) {
            if (r.attackers[n] == 0 || r.attackerTakesPart[n] == 0) continue;
            const unitRecord& a = model.unit(r.attackers[n]);
            // Attackers eliminated in this combat no longer count as standing on the neighbour.
            attackerThere = a.hasFlag(unitOnMap) && a.hexX == nb.x && a.hexY == nb.y;
        }
        const unsigned terrain = model.cell(nb.x, nb.y).terrainClass();
        const bool softens = terrain == terrainForest || terrain == terrainStrongForest || attackerThere;
        bool light = supportsTookPart;
        bool heavy = false;
        for (int n = 0; n < maxDefenders; ++n) {
            if (!eliminated[n]) continue;
            const int cls = model.unit(r.defenders[n]).unitClass;
            if (cls >= firstUnmarkingClass) continue;
            if (roadBoundClass(cls) && !roadBetween(model, x, y, d)) continue;
            const int lost = r.defenderLossShare[n];
            // An eliminated defender with a share of 2 marks a clear neighbour heavy, but a forest
            // neighbour or one with a surviving attacker light. A share of 1 is light in either
            // case.
            if (lost == 1 || (lost > 1 && softens)) light = true;
            else if (lost > 1) heavy = true;
        }
        markCombat(model.cell(nb.x, nb.y), light, heavy);
    }
}

} // namespace

// Expects a record that has passed checkCombatRecord; slots are used as indexes without another
// range test. The optional recording hook comes first, while the board is still as it was before
// the combat.
void applyCombat(GameModel& model, const combatResult& r, const RuleHooks& hooks) {
    const int x = r.targetX;
    const int y = r.targetY;
    if (hooks.recordCombat) hooks.recordCombat(model, x, y);
    // The marker the target calls for stands there on every machine before any loss.
    placeGarrisonMarker(model, x, y);

    int force = forceNone;
    bool supportsTookPart = false;
    for (int n = maxAttackers - 1; n >= 0; --n) {
        if (r.attackers[n] == 0 || r.attackerTakesPart[n] == 0) continue;
        markUnitUsed(model.unit(r.attackers[n]));
        if (force == forceNone) force = static_cast<int>(model.unit(r.attackers[n]).force());
    }
    for (int n = 0; n < maxSupporters; ++n) {
        if (r.supporters[n] == 0 || r.supporterTakesPart[n] == 0) continue;
        markUnitUsed(model.unit(r.supporters[n]));
        supportsTookPart = true;
    }
    if (force != forceNone) {
        // The count is tested again here so that it cannot fall below 0.
        if (r.aircraftSupport != 0 && model.state.combatAircraft[force] > 0) --model.state.combatAircraft[force];
        if (r.airStrike == 2) model.state.airStrike[force] = 0;
    }

    for (int n = 0; n < maxAttackers; ++n) {
        if (r.attackers[n] != 0 && r.attackerLossShare[n] > 0) applyStepLosses(model, r.attackers[n], r.attackerLossShare[n], hooks);
    }
    bool eliminated[maxDefenders] = {};
    for (int n = 0; n < maxDefenders; ++n) {
        const int slot = r.defenders[n];
        if (slot == 0) continue;
        // Remembered now because the markers and the remnant strongpoints further down depend on
        // it. Garrison markers return 0 from applyStepLosses, so they never count as eliminated
        // defenders.
        if (r.defenderLossShare[n] > 0 && applyStepLosses(model, slot, r.defenderLossShare[n], hooks) == 1) eliminated[n] = true;
    }

    for (int n = 0; n < maxDefenders; ++n) {
        if (r.defenders[n] != 0) model.unit(r.defenders[n]).setFlag(unitDefended, true);
    }
    // Every garrison marker leaves the target: its work ends with the combat.
    for (int i = 1; i < unitCount; ++i) {
        unitRecord& u = model.unit(i);
        if (u.unitClass != classGarrisonMarker || !u.hasFlag(unitOnMap) || u.hexX != x || u.hexY != y) continue;
        if (r.defenderRetreats != 0 && u.step > 0) --u.step;
        eliminateUnit(model, i, hooks);
    }

    mapCell& target = model.cell(x, y);
    // A lost garrison clears the defences just as a retreat does. The remnant step below tests
    // these marks again, so clearing them here can open the way for a new strongpoint.
    if (r.defenderRetreats != 0 || r.garrisonLost != 0) {
        target.setFlag(defendedMarks, false);
        target.setFortifiedLine(false);
        const int city = cityAtHex(model, x, y);
        if (city != 0) model.cities[city].turnsHeld = 0;
    }
    target.setFlag(cellAssaultTarget, false);

    if (r.defenderRetreats != 0) {
        for (int n = 0; n < maxDefenders; ++n) {
            const int slot = r.defenders[n];
            const int direction = retreatWords(r)[n];
            if (slot == 0 || direction == 0) continue;
            unitRecord& u = model.unit(slot);
            // Eliminated units are off the map and must not be moved.
            if (!u.hasFlag(unitOnMap)) continue;
            const HexXY to = neighbourOf(x, y, direction - 1);
            u.hexX = static_cast<uint8_t>(to.x);
            u.hexY = static_cast<uint8_t>(to.y);
            // Entrenchment belongs to the hex that was left, so both the work in progress and the
            // finished state are dropped.
            u.setFlag(static_cast<uint16_t>(unitEntrenching | unitEntrenched), false);
            // The retreating unit takes the hex for its side. The owner is set before the recount,
            // which therefore sees the new holder.
            model.cell(to.x, to.y).setOwner(static_cast<unsigned>(u.force() == forceAxis ? sideAxis : sideAllied));
            runRecountHex(hooks, model, to.x, to.y);
        }
        // The target is recounted once, after the last defender has left.
        runRecountHex(hooks, model, x, y);
    }

    placeCombatMarkers(model, r, eliminated, r.defenderRetreats != 0, supportsTookPart);
    runRebuildZones(hooks, model);
    // The step costs of later moves read the tables: every machine rebuilds them here, or a
    // peer would charge the next move by the board before the combat.
    runRebuildMoveTables(hooks, model);

    // A defender wiped out in a fight at poor odds leaves a remnant strongpoint behind.
    for (int n = 0; n < maxDefenders; ++n) {
        if (!eliminated[n]) continue;
        const unitRecord& u = model.unit(r.defenders[n]);
        // Single-step units, British units and anti-tank units leave nothing. With the limit of
        // 10, a fight on column 9 can leave a strongpoint and one on column 10 cannot.
        if (u.highestStep <= 1 || u.force() == forceBritish || u.unitClass == classAntiTank || r.column >= remnantColumnLimit) continue;
        if (!onGrid(u.hexX, u.hexY)) continue;
        mapCell& c = model.cell(u.hexX, u.hexY);
        // A fortified hex or a target with a defended mark gets no strongpoint. The test is made
        // anew for each defender, so it also sees what an earlier one in this loop has set.
        if (c.fortifiedLine() || model.cell(x, y).hasFlag(defendedMarks)) continue;
        if (u.force() == forceAxis) {
            c.setFlag(cellAxisWeakDefended, true);
            c.setOwner(sideAxis);
        } else {
            c.setFlag(cellAlliedWeakDefended, true);
            c.setOwner(sideAllied);
        }
        const unsigned terrain = c.terrainClass();
        c.setHastyDefence(terrain == terrainClear ? remnantHoldOnClear : remnantHold);
        if (terrain >= terrainStrongClear) {
            const int city = nearestHeldCity(model, u.hexX, u.hexY, false);
            if (city != 0) {
                cityRecord& cr = model.cities[city];
                // Raises the count to the minimum and never lowers it: 1 becomes 3, 5 stays 5.
                if (cr.turnsHeld < remnantCityTurnsHeld) cr.turnsHeld = remnantCityTurnsHeld;
                // Read after setOwner above, so a city on this very hex gets its new owner.
                cr.setFlag(cityHeldByAllies, model.cell(cr.hexX, cr.hexY).owner() == sideAllied);
            }
        }
    }

    // Comes last so that the capture hook sees the board with losses, retreats and strongpoints in
    // place. Eliminated attackers and those that took no part are left out.
    for (int n = 0; n < maxAttackers; ++n) {
        if (r.attackers[n] == 0 || r.attackerTakesPart[n] == 0) continue;
        const unitRecord& a = model.unit(r.attackers[n]);
        if (a.hasFlag(unitOnMap)) runCaptureAfterCombat(hooks, model, a.hexX, a.hexY);
    }
}

// ---- messages 15, 16, 19 ------------------------------------------------------------------------

const char* checkAssaultTarget(const GameModel& model, int type, int x, int y) {
    if (!isOnMap(model, x, y)) return "target not on the map";
    // Only an assault opened on the hex is given up there.
    if (type != gmAssaultOpen) return model.cell(x, y).hasFlag(cellAssaultTarget) ? nullptr : "no assault open on the hex";
    // An assault is opened on a hex the other side holds or defends, from next to it.
    const int attacking = model.sideToMove();
    const int defending = model.sideNotToMove();
    // The marks looked for are those of the side not to move. A defended hex can be assaulted even
    // with no unit on it.
    const uint32_t defended = attacking == sideAllied ? (cellAxisWeakDefended | cellAxisStrongDefended)
                                                      : (cellAlliedWeakDefended | cellAlliedStrongDefended);
    if (!sideOnHex(model, x, y, defending) && !model.cell(x, y).hasFlag(defended)) return "nothing of the other side to assault";
    if (!sideNextTo(model, x, y, attacking)) return "no unit of the side to move next to the target";
    return nullptr;
}

// Sets up the hex for the assault; onAssaultClose undoes both steps when the assault is given up,
// and applyCombat does so when it is fought out.
void onAssaultOpen(GameModel& model, int x, int y, const RuleHooks& hooks) {
    (void)hooks;
    if (!isOnMap(model, x, y)) return;
    model.cell(x, y).setFlag(cellAssaultTarget, true);
    placeGarrisonMarker(model, x, y);
}

// Takes the garrison markers away along with the flag, so an assault that was given up leaves none
// behind.
void onAssaultClose(GameModel& model, int x, int y, const RuleHooks& hooks) {
    (void)hooks;
    if (!onGrid(x, y)) return;
    removeGarrisonMarkers(model, x, y);
    model.cell(x, y).setFlag(cellAssaultTarget, false);
}

void registerCombatHandlers(GameDispatcher& dispatcher, const RuleHooks& hooks) {
    // A combat result is taken only when this machine's own rules give it for the game as it
    // stands; one they would not give is refused before any handler or observer sees it.
    // The record's own sense comes first: attackers of the side to move, next to the target
    // and ready, and aircraft and an air strike the attacking force still has.
    dispatcher.setContentCheck(GameHandler::combat, [](const GameModel& model, const gameMsg& msg) {
        combatResult record;
        std::memcpy(&record, msg.payload, sizeof(record));
        // The record is tested for sense first, so checkCombatOutcome works on a record whose
        // target, units and flags have already been accepted.
        if (const char* why = checkCombatRecord(model, record)) return why;
        return checkCombatOutcome(model, record);
    });
    dispatcher.setContentCheck(GameHandler::assault, [](const GameModel& model, const gameMsg& msg) {
        return checkAssaultTarget(model, msg.type, payloadLong(msg, 0), payloadLong(msg, 4));
    });
    dispatcher.setHandler(GameHandler::assault, [hooks](GameDispatcher& d, const gameMsg& msg, int) {
        // The payload carries x at offset 0 and y at offset 4, as in the content check above.
        const int x = payloadLong(msg, 0);
        const int y = payloadLong(msg, 4);
        if (!isOnMap(d.model(), x, y)) {
            logRefusal(d, msg.type, "target not on the map");
            return;
        }
        // Comes after the refusal, so a message that is turned down does not touch a pending undo.
        if (hooks.commitPendingUndo) hooks.commitPendingUndo(d.model());
        if (msg.type == gmAssaultOpen) onAssaultOpen(d.model(), x, y, hooks);
        else if (msg.type == gmAssaultClose) onAssaultClose(d.model(), x, y, hooks);
    });
    dispatcher.setHandler(GameHandler::combat, [hooks](GameDispatcher& d, const gameMsg& msg, int) {
        combatResult r;
        std::memcpy(&r, msg.payload, sizeof(r));
        // The sense of the record is tested once more against the model as it stands when the
        // handler runs. A refusal is logged and leaves the game unchanged.
        if (const char* why = checkCombatRecord(d.model(), r)) {
            logRefusal(d, msg.type, why);
            return;
        }
        if (hooks.commitPendingUndo) hooks.commitPendingUndo(d.model());
        applyCombat(d.model(), r, hooks);
    });
}

} // namespace tavik
