/*
 * Plays one random but repeatable action for the force to move, so that a game can be driven
 * without a person. act picks a kind of action to start from and goes round the tries until one
 * reports something done. Most tries draw a unit, select its stack through moves_, read the
 * selection back from model.order, test the rules and then post through the dispatcher. A move
 * that can still be undone is committed just before the next order is posted. The choices come
 * from dice_, so how many rolls a try uses depends on the state of the game.
 */
#include "game/harness/randomPlayer.h"

#include <array>
#include <cstring>

#include "game/model/messages/GameDispatcher.h"
#include "game/model/rules/bridges.h"
#include "game/model/rules/combatSetup.h"
#include "game/model/records/hexGeometry.h"
#include "game/model/rules/moveOrders.h"
#include "game/model/rules/movement.h"
#include "game/model/rules/ruleHooks.h"
#include "game/model/rules/specialPhase.h"
#include "game/model/records/deterministic.h"

namespace tavik {

// The dispatcher and the move rules are held by reference and must outlive the player.
RandomPlayer::RandomPlayer(GameDispatcher& dispatcher, MoveRules& moves, uint32_t seed)
    : dispatcher_(dispatcher), moves_(moves) {
    dice_.setSeed(seed);
}

// Called by a try only once it has something to post, so a try that gives up earlier leaves the
// pending move open to undo. onPosted runs only when a commit was really sent.
void RandomPlayer::commitPending() {
    if (!moves_.undoAvailable()) return;
    moves_.sendMoveCommit(0);
    if (onPosted) onPosted();
}

// Slot 0 is no unit here: the search starts at 1 and 0 answers that the force has nothing to
// choose from. The dice are left alone in that case.
int RandomPlayer::randomOwnUnit() {
    const GameModel& model = dispatcher_.model();
    int candidates[unitCount];
    int n = 0;
    for (int i = 1; i < unitCount; ++i) {
        const unitRecord& u = model.unit(i);
        if (u.hasFlag(unitOnMap) && static_cast<int>(u.force()) == model.state.forceToMove && u.unitClass != classGarrisonMarker) {
            candidates[n++] = i;
        }
    }
    return n == 0 ? 0 : candidates[dice_.roll(1, n, -1, 0)];
}

// The walk grows in a copy of the selected order, one accepted step at a time, and is posted only
// when at least one step held.
RandomPlayer::Action RandomPlayer::tryMove() {
    GameModel& model = dispatcher_.model();
    const int unit = randomOwnUnit();
    if (unit == 0) return none;
    moves_.selectStackOfUnit(unit);
    moveOrder o = model.order;
    const int steps = dice_.roll(1, 6, 0, 0);
    // Each step goes a random way the rules let the stack go on from there (both machines
    // refuse any other), tried from a random direction round.
    if (!model.rules.movement.tablesBuilt) buildMoveTables(model);
    int x = o.hexX;
    int y = o.hexY;
    int n = 0;
    // n counts accepted steps and s the steps asked for. When no direction fits, n stays behind s
    // and both loops end: with n at 2 after the third round, the walk is two steps long.
    for (int s = 0; s < steps && n == s; ++s) {
        // A roll of 4 tries the directions 4, 5, 0, 1, 2, 3, so each is tried at most once for a
        // step.
        const int first = dice_.roll(1, 6, -1, 0);
        for (int k = 0; k < 6 && n == s; ++k) {
            const int d = (first + k) % 6;
            const HexXY next = neighbourOf(x, y, d);
            if (!isOnMap(model, next.x, next.y)) continue;
            // The path holds directions as 1-6, one more than d; 0 marks an unused step and is put
            // back when the rules refuse this one.
            o.path[n] = static_cast<uint8_t>(d + 1);
            o.pathLength = static_cast<int16_t>(n + 1);
            // The whole path is measured again with the new step at its end; a lower answer means
            // that the stack cannot get that far.
            if (movableSteps(model, o) == n + 1) {
                ++n;
                x = next.x;
                y = next.y;
            } else {
                o.path[n] = 0;
            }
        }
    }
    if (n == 0) return none;
    // A refused last try leaves pathLength one too high, so it is set again from the accepted
    // steps.
    o.pathLength = static_cast<int16_t>(n);
    o.destX = static_cast<int16_t>(x);
    o.destY = static_cast<int16_t>(y);
    commitPending();
    dispatcher_.postRecord(gmMoveOrder, o);
    return move;
}

// Does not call commitPending, as the pending move is the very thing it takes back.
RandomPlayer::Action RandomPlayer::tryUndo() {
    if (!moves_.undoAvailable()) return none;
    return moves_.sendUndo() ? undo : none;
}

// Takes the first neighbouring hex with an enemy on it, counted from a random direction. Once the
// assault is opened the method always returns from inside the loop, either by closing it again or
// by resolving it, so one call opens at most one.
RandomPlayer::Action RandomPlayer::tryAttack() {
    GameModel& model = dispatcher_.model();
    const int unit = randomOwnUnit();
    if (unit == 0) return none;
    const unitRecord& u = model.unit(unit);
    const int enemy = model.sideNotToMove();
    const int first = dice_.roll(1, 6, -1, 0);
    for (int k = 0; k < 6; ++k) {
        const HexXY t = neighbourOf(u.hexX, u.hexY, (first + k) % 6);
        if (!isOnMap(model, t.x, t.y) || !sideOnHex(model, t.x, t.y, enemy)) continue;
        commitPending();
        const std::array<int32_t, 2> target{t.x, t.y};
        dispatcher_.post(gmAssaultOpen, target.data(), 8);
        if (onPosted) onPosted();
        // The stack is selected only after the commit and the opening have gone out and onPosted
        // has run, so the assault group is read from a selection made after them.
        moves_.selectStackOfUnit(unit);
        CombatSession session(model);
        session.combatSetNationality(model.state.forceToMove);
        session.setAssaultGroup(model.order.units);
        session.combatSetupAtHex(t.x, t.y, false);
        // One attack in four is called off on purpose, so that the closing message gets used too;
        // without an attacker it is called off in any case.
        if (dice_.roll(1, 4, 0, 0) == 1 || session.combatAnyAttacker() == 0) {
            dispatcher_.post(gmAssaultClose, target.data(), 8);
            return cancelAttack;
        }
        // Switch some listed supporters and attackers in.
        const combatResult& r = session.combatRecord();
        for (int n = 0; n < maxSupporters; ++n) {
            if (r.supporters[n] != 0 && dice_.roll(1, 2, 0, 0) == 1) session.combatToggleParticipant(r.supporters[n]);
        }
        // Only attackers not yet taking part are toggled, since a toggle on one that does would
        // switch it out.
        for (int n = 0; n < maxAttackers; ++n) {
            if (r.attackers[n] != 0 && r.attackerTakesPart[n] == 0 && dice_.roll(1, 2, 0, 0) == 1) {
                session.combatToggleParticipant(r.attackers[n]);
            }
        }
        if (dice_.roll(1, 3, 0, 0) == 1) session.toggleAircraftSupport();
        if (dice_.roll(1, 3, 0, 0) == 1) session.toggleAirStrike();
        session.combatResolveAndSend(dispatcher_);
        return attack;
    }
    return none;
}

// Directions are tried from 0 up, not from a random one, and only the first crossing that can be
// blown is ordered. If that order is refused the answer is none and act goes on to another kind.
RandomPlayer::Action RandomPlayer::tryBlow() {
    GameModel& model = dispatcher_.model();
    const int unit = randomOwnUnit();
    if (unit == 0) return none;
    moves_.selectStackOfUnit(unit);
    const moveOrder& sel = model.order;
    if (canBlowFrom(model, sel.hexX, sel.hexY, sel.moving, false) == 0) return none;
    for (int d = 0; d < 6; ++d) {
        if (!blowableCrossing(model, sel.hexX, sel.hexY, d)) continue;
        // The target is worked out before the commit, because sel refers to the live model.order
        // and not to a copy.
        const HexXY t = neighbourOf(sel.hexX, sel.hexY, d);
        commitPending();
        return orderBlowBridge(dispatcher_, t.x, t.y) ? blow : none;
    }
    return none;
}

RandomPlayer::Action RandomPlayer::tryBuild() {
    GameModel& model = dispatcher_.model();
    const int unit = randomOwnUnit();
    if (unit == 0) return none;
    moves_.selectStackOfUnit(unit);
    const moveOrder& sel = model.order;
    if (canBuildFrom(model, sel.hexX, sel.hexY, sel.moving, false) == 0) return none;
    for (int d = 0; d < 6; ++d) {
        const HexXY t = neighbourOf(sel.hexX, sel.hexY, d);
        // The flag belongs to the neighbouring hex as a whole, so the hexside between the two
        // hexes must also show a blown river crossing before this direction counts.
        if (!isOnMap(model, t.x, t.y) || !model.cell(t.x, t.y).hasFlag(cellBlownBridgeEnd)) continue;
        const unsigned f = model.cell(sel.hexX, sel.hexY).hexsideFeature(d);
        if (f != hexsideRiverBlown && f != hexsideMajorRiverBlown) continue;
        commitPending();
        return orderBuildBridge(dispatcher_, t.x, t.y, true) ? build : none;
    }
    return none;
}

RandomPlayer::Action RandomPlayer::tryAllot() {
    GameModel& model = dispatcher_.model();
    const int unit = randomOwnUnit();
    if (unit == 0) return none;
    constexpr uint8_t kinds[3] = {actionArmourReplacement, actionInfantryReplacement, actionSupply};
    const uint8_t kind = kinds[dice_.roll(1, 3, -1, 0)];
    if (canReceiveAllotment(model, unit, kind) == 0) return none;
    phaseAction a{};
    a.hexX = model.unit(unit).hexX;
    a.hexY = model.unit(unit).hexY;
    a.unit = static_cast<int16_t>(unit);
    a.kind = kind;
    // The rule check reads a message, so the action is packed into one first. It runs before
    // commitPending: a refused allotment must not cost the pending move its undo.
    gameMsg probe{};
    probe.type = gmUnitAction;
    std::memcpy(probe.payload, &a, sizeof(a));
    if (checkSpecialPhaseMsg(model, probe) != nullptr) return none;
    commitPending();
    return dispatcher_.postRecord(gmUnitAction, a) ? allot : none;
}

// Needs no unit: it rolls the marker kind, a slot counted from 0 and a hex, and lets the rule
// check decide.
RandomPlayer::Action RandomPlayer::tryMarker() {
    GameModel& model = dispatcher_.model();
    const bool air = dice_.roll(1, 2, 0, 0) == 1;
    phaseAction a{};
    a.kind = air ? actionAirMarker : actionGreifMarker;
    a.markerSlot = static_cast<uint8_t>(dice_.roll(1, air ? airMarkerSlots : greifMarkerSlots, -1, 0));
    // Within the scenario's view bounds when it has them: a small map would see few tries land.
    const int32_t* b = model.state.viewBounds;
    // The bounds hold the lowest x and y, then the highest x and y, and are used only when ordered
    // and inside the play area. An x range of 10 to 30 becomes a 21-sided roll plus 9, which gives
    // 10-30; without bounds the roll covers 1 to playMaxX.
    const bool bounded = b[0] >= playMinX && b[2] >= b[0] && b[2] <= playMaxX && b[1] >= playMinY && b[3] >= b[1] && b[3] <= playMaxY;
    a.hexX = static_cast<int16_t>(bounded ? dice_.roll(1, static_cast<int>(b[2] - b[0] + 1), static_cast<int>(b[0] - 1), 0) : dice_.roll(1, playMaxX, 0, 0));
    a.hexY = static_cast<int16_t>(bounded ? dice_.roll(1, static_cast<int>(b[3] - b[1] + 1), static_cast<int>(b[1] - 1), 0) : dice_.roll(1, playMaxY, 0, 0));
    gameMsg probe{};
    probe.type = air ? gmAirMarker : gmGreifMarker;
    std::memcpy(probe.payload, &a, sizeof(a));
    if (checkSpecialPhaseMsg(model, probe) != nullptr) {
        // Take a placed one back now and then instead.
        const int16_t slot = a.markerSlot;
        const int16_t state = air ? model.state.airSlots[slot] : model.state.greifSlots[slot];
        // The die is rolled only when the slot holds a placed marker, and one time in three that
        // marker is removed.
        if (state != slotPlaced || dice_.roll(1, 3, 0, 0) != 1) return none;
        commitPending();
        return dispatcher_.postWord(air ? gmAirRemove : gmGreifRemove, slot) ? marker : none;
    }
    commitPending();
    return dispatcher_.postRecord(probe.type, a) ? marker : none;
}

// A first roll of 5 tries marker, build, move, undo, attack, blow and allot in that order. The 7
// in the roll, the loop and the remainder must match the number of cases, with default standing
// for 6.
RandomPlayer::Action RandomPlayer::act() {
    const int first = dice_.roll(1, 7, -1, 0);
    for (int k = 0; k < 7; ++k) {
        Action done = none;
        switch ((first + k) % 7) {
        case 0: done = tryMove(); break;
        case 1: done = tryUndo(); break;
        case 2: done = tryAttack(); break;
        case 3: done = tryBlow(); break;
        case 4: done = tryAllot(); break;
        case 5: done = tryMarker(); break;
        default: done = tryBuild(); break;
        }
        if (done != none) return done;
    }
    return none;
}

} // namespace tavik
