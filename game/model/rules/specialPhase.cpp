/*
 * Checks and applies the special phase's messages: replacements and supply for single units, and
 * air and Greif markers on hexes. Each message passes checkSpecialPhaseMsg first, which only reads
 * the model, and applySpecialPhaseMsg then changes the model relying on that check. Placing a
 * marker or giving an allotment first makes a pending move final and then records itself for undo.
 * The callbacks installed on MoveRules at registration reverse the shared side of it, freeing the
 * marker slot or returning the allotment to the force's stock.
 */
#include "game/model/rules/specialPhase.h"

#include <cstdio>
#include <cstring>

#include "game/model/messages/GameDispatcher.h"
#include "game/model/rules/combatSetup.h"
#include "game/model/records/hexGeometry.h"
#include "game/model/rules/moveOrders.h"
#include "game/model/records/deterministic.h"

namespace tavik {

namespace {

// The list must end in a negative value, which is the only thing besides a match that stops the
// walk.
bool inList(const int16_t* list, int value) {
    for (; *list >= 0; ++list) {
        if (*list == value) return true;
    }
    return false;
}

phaseAction actionOf(const gameMsg& msg) {
    phaseAction a;
    std::memcpy(&a, msg.payload, sizeof(a));
    return a;
}

// A chosen slot is this machine's pick; for the shared state it is still available.
bool slotFree(int16_t state) { return state == slotAvailable || state == slotChosen; }

} // namespace

int canReceiveAllotment(const GameModel& model, int unit, int kind) {
    if (unit <= 0 || !validUnitSlot(unit)) return 0;
    const unitRecord& u = model.unit(unit);
    if (!u.hasFlag(unitOnMap) || static_cast<int>(u.force()) != model.state.forceToMove) return 0;
    if (kind == actionArmourReplacement || kind == actionInfantryReplacement) {
        const int16_t* list = kind == actionArmourReplacement ? armouredClasses : footClasses;
        // A unit already at highestStep is refused, so the later increment of step cannot pass
        // that limit.
        if (!inList(list, u.unitClass) || u.step >= u.highestStep) return 0;
    } else if (kind == actionSupply) {
        // Applying a supply action changes moveClass from 4 to 1, so this test also refuses a
        // second one for the same unit.
        if (u.operationPoints() == 0 || u.hasFlag(unitMoved) || u.moveClass != 4) return 0;
    } else {
        // Other kinds need only a unit on the map and of the moving force; the ready and in-supply
        // tests at the end are skipped.
        return 1;
    }
    return u.hasFlag(unitReady) && u.hasFlag(unitInSupply) ? 1 : 0;
}

const char* checkSpecialPhaseMsg(const GameModel& model, const gameMsg& msg) {
    const gameState& s = model.state;
    const int force = s.forceToMove;
    if (force < forceUS || force > forceAxis) return "no force to move";
    switch (msg.type) {
    case gmUnitAction: {
        const phaseAction a = actionOf(msg);
        if (a.kind != actionArmourReplacement && a.kind != actionInfantryReplacement && a.kind != actionSupply) {
            return "not an allotment";
        }
        if (canReceiveAllotment(model, a.unit, a.kind) == 0) return "unit may not take this allotment";
        if (model.unit(a.unit).hexX != a.hexX || model.unit(a.unit).hexY != a.hexY) return "allotment hex is not the unit's";
        const int16_t left = a.kind == actionArmourReplacement ? s.armourReplacements[force]
                             : a.kind == actionInfantryReplacement ? s.infantryReplacements[force]
                                                                    : s.supplyActions[force];
        if (left <= 0) return "nothing left to allot";
        return nullptr;
    }
    case gmGreifMarker:
    case gmAirMarker: {
        const phaseAction a = actionOf(msg);
        const bool air = msg.type == gmAirMarker;
        if (a.kind != (air ? actionAirMarker : actionGreifMarker)) return "marker kind does not match the message";
        if (!slotFree(air ? s.airSlots[a.markerSlot] : s.greifSlots[a.markerSlot])) return "marker slot not available";
        if (!isOnMap(model, a.hexX, a.hexY)) return "hex not on the map";
        const mapCell& c = model.cell(a.hexX, a.hexY);
        if (model.ownerIsSide(c.owner(), model.sideToMove())) return "hex held by the side to move";
        if (c.hasFlag(air ? cellAirMarker : cellGreifMarker)) return "hex already marked";
        return nullptr;
    }
    case gmGreifRemove:
        // Taking a marker back sets its slot to slotAvailable, so a repeated removal is refused
        // here.
        if (s.greifSlots[payloadWord(msg, 0)] != slotPlaced) return "Greif slot not placed";
        return nullptr;
    case gmAirRemove:
        if (s.airSlots[payloadWord(msg, 0)] != slotPlaced) return "air slot not placed";
        return nullptr;
    default:
        return nullptr;
    }
}

namespace {

// Here side is the marker kind, 1 for air and 0 for Greif, matching what recordMarkerUndo is
// given. The slot is freed even when its stored hex is off the grid; only the map flags are then
// left alone.
void takeMarkerBack(GameModel& model, int side, int slot) {
    gameState& s = model.state;
    const bool air = side == 1;
    int16_t& state = air ? s.airSlots[slot] : s.greifSlots[slot];
    const hexPoint32& hex = air ? s.airHexes[slot] : s.greifHexes[slot];
    state = slotAvailable;
    if (onGrid(hex.x, hex.y)) {
        mapCell& c = model.cell(hex.x, hex.y);
        c.setFlag(air ? cellAirMarker : cellGreifMarker, false);
        c.setFlag(cellRedraw, true);
    }
}

} // namespace

void applySpecialPhaseMsg(GameModel& model, const gameMsg& msg, MoveRules* moves) {
    gameState& s = model.state;
    const int force = s.forceToMove;
    switch (msg.type) {
    case gmAirMarker:
    case gmGreifMarker: {
        const phaseAction a = actionOf(msg);
        const bool air = msg.type == gmAirMarker;
        // Done before the marker is set, so the earlier move becomes final and the undo recorded
        // below belongs to this marker.
        if (moves != nullptr && moves->undoAvailable()) moves->commitUndo();
        mapCell& c = model.cell(a.hexX, a.hexY);
        c.setFlag(air ? cellAirMarker : cellGreifMarker, true);
        c.setFlag(cellRedraw, true);
        (air ? s.airSlots[a.markerSlot] : s.greifSlots[a.markerSlot]) = slotPlaced;
        hexPoint32& hex = air ? s.airHexes[a.markerSlot] : s.greifHexes[a.markerSlot];
        hex.x = a.hexX;
        hex.y = a.hexY;
        if (moves != nullptr) moves->recordMarkerUndo(air ? 1 : 0, a.markerSlot);
        break;
    }
    case gmAirRemove:
    case gmGreifRemove:
        if (moves != nullptr && moves->undoAvailable()) moves->commitUndo();
        takeMarkerBack(model, msg.type == gmAirRemove ? 1 : 0, payloadWord(msg, 0));
        break;
    case gmUnitAction: {
        const phaseAction a = actionOf(msg);
        if (a.kind != actionArmourReplacement && a.kind != actionInfantryReplacement && a.kind != actionSupply) break;
        if (moves != nullptr) {
            if (moves->undoAvailable()) moves->commitUndo();
            // Called while the unit still has its old step, moveClass and points; after the
            // changes below it would find only the new values.
            moves->recordSingleUnitMove(a.unit);
        }
        unitRecord& u = model.unit(a.unit);
        markUnitUsed(u);
        if (a.kind == actionSupply) {
            int bonus = s.truckBonus[force];
            const int d = nearestEnemyDistance(model, u.hexX, u.hexY, 0, false);
            // With a truckBonus of 20, an arrived unit 25 or more from the enemy gets 60 and one
            // at 15 to 24 gets 40. At 5 to 10 a unit gets 10, arrived or not, and at 4 or less
            // both halvings apply and leave 5. The raising and halving ranges do not overlap.
            if (u.arrived()) {
                if (d >= 25) bonus *= 3;
                else if (d >= 15) bonus *= 2;
            }
            if (d <= 10) bonus /= 2;
            if (d <= 4) bonus /= 2;
            --s.supplyActions[force];
            const int points = u.phasePoints + bonus;
            // The sum is held to a byte's range: 250 plus 20 is stored as 255, where a plain cast
            // would give 14.
            u.phasePoints = static_cast<uint8_t>(points > 255 ? 255 : (points < 0 ? 0 : points));
            u.moveClass = 1;
            u.setFlag(unitTruckSupplied, true);
        } else {
            if (a.kind == actionArmourReplacement) --s.armourReplacements[force];
            else --s.infantryReplacements[force];
            ++u.step;
        }
        break;
    }
    default:
        break;
    }
}

void registerSpecialPhaseHandler(GameDispatcher& dispatcher, MoveRules* moves) {
    if (moves != nullptr) {
        moves->markerUndone = [](GameModel& model, int side, int slot) { takeMarkerBack(model, side, slot); };
        moves->singleUnitUndone = [](GameModel& model, int unit, bool supplyActionBack, bool stepBack) {
            const int force = static_cast<int>(model.unit(unit).force());
            if (force < forceUS || force > forceAxis) return;
            if (supplyActionBack) ++model.state.supplyActions[force];
            if (stepBack) {
                // The callback is not told which stock was used, so it is derived from the unit's
                // class: a foot class returns infantry, anything else armour.
                if (inList(footClasses, model.unit(unit).unitClass)) ++model.state.infantryReplacements[force];
                else ++model.state.armourReplacements[force];
            }
        };
    }
    // What an allotment or marker claims is checked before any handler or observer sees it.
    dispatcher.setContentCheck(GameHandler::specialPhase, [](const GameModel& model, const gameMsg& msg) {
        return checkSpecialPhaseMsg(model, msg);
    });
    dispatcher.setHandler(GameHandler::specialPhase, [moves](GameDispatcher& d, const gameMsg& msg, int) {
        // Repeated here because applySpecialPhaseMsg itself does not test stocks, slots or hexes,
        // and a refusal must come before any change.
        if (const char* why = checkSpecialPhaseMsg(d.model(), msg)) {
            logRefusal(d, msg.type, why);
            return;
        }
        applySpecialPhaseMsg(d.model(), msg, moves);
    });
}

} // namespace tavik
