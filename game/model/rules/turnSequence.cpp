/*
 * Drives the game from one force's turn to the next and prepares each force when its phase starts.
 * Computer turns are played in a loop until a person has to act; then the turn screen opens, and
 * the message that closes it queues the phase start. The end-of-turn message queues the search for
 * the next force, which closes the circle. A held force or a pending resume is kept in the model's
 * sequence record between these events. The phase start depends on its order, since later steps
 * read marks and flags set by earlier ones.
 */
#include "game/model/rules/turnSequence.h"

#include <cstdio>
#include <cstring>

#include "game/model/rules/fogOfWar.h"
#include "game/model/rules/ruleHooks.h"
#include "game/model/rules/forceTurn.h"
#include "game/model/records/hexGeometry.h"
#include "game/model/rules/movement.h"
#include "game/model/rules/supply.h"
#include "game/model/rules/zones.h"
#include "game/model/records/deterministic.h"

namespace tavik {

namespace {

constexpr uint16_t phaseStartClearedFlags = 0x003C;   // group mark, committed, full supply, in supply
constexpr uint16_t arrivalFlags = unitOnMap | unitInSupply | unitReady | unitFullDefence;   // 0x4a1
constexpr uint16_t defenderPosture = unitInSupply | unitReady | unitFullDefence;          // 0x4a0
// A neighbour without a road used to score a local roll of 1-3, which two machines would
// roll apart; it scores the middle value instead, so roads still win and the earlier
// neighbour takes ties.
constexpr int entryScoreNoRoad = 2;

// unitSupply writes out the same class ranges; the two have to change together, or first-turn
// defenders and later entrenchment would cover different units.
bool digsIn(int unitClass) {
    return (unitClass >= classMechanised && unitClass <= classAntiTank) || (unitClass >= classEngineer && unitClass <= classLuftwaffe);
}

// Moves a two-stage mark on by one: with the newer flag set, the first call leaves only the older
// one and the second leaves neither.
void age(mapCell& c, uint32_t older, uint32_t newer) {
    c.setFlag(older, c.hasFlag(newer));
    c.setFlag(newer, false);
}

int otherSideOf(int side) { return side == sideAxis ? sideAllied : sideAxis; }

// Hooks called through here are optional; an unset one is skipped.
template <typename Fn>
void call(const Fn& fn, GameModel& model) {
    if (fn) fn(model);
}

} // namespace

TurnSequence::TurnSequence(GameModel& model, GameDispatcher& dispatcher) : model_(model), dispatcher_(dispatcher) {}

void TurnSequence::log(const char* text) const {
    if (hooks_.log) hooks_.log(text);
}

void TurnSequence::queue(int command) {
    if (hooks_.queueMapCommand) hooks_.queueMapCommand(command);
}

void TurnSequence::install() {
    // The handler keeps a pointer to this object, so the sequence must outlive its registration
    // and stay at the same address.
    dispatcher_.setHandler(GameHandler::turn, [this](GameDispatcher&, const gameMsg& msg, int) { onTurnMessage(msg); });
}

bool TurnSequence::bothComputer() const {
    return model_.state.allied.controller == controllerComputer && model_.state.axis.controller == controllerComputer;
}

bool TurnSequence::sideToMoveIsComputer() const {
    const gameState& s = model_.state;
    if (s.sideToMove == sideAxis) return s.axis.controller == controllerComputer;
    if (s.allied.controller == controllerComputer) return true;
    // In solo play the computer may take the British force of a human Allied player.
    return !model_.machine.networkGame && s.forceToMove == forceBritish && s.allied.controller == controllerHuman &&
           model_.options.computerBritish != 0;
}

// holdForce makes the first advanceForce keep the Axis instead of stepping on to the US force. An
// email game gets marker 102, from which nextForceTurn subtracts 100 to compare it with the side
// to move.
void TurnSequence::initNewGameState() {
    gameState& s = model_.state;
    s.turn = 1;
    s.sideToMove = sideAxis;
    s.forceToMove = forceAxis;
    s.openingSide = sideAxis;
    s.phaseFogLevel = 0;
    if (s.emailMarker != 0) s.emailMarker = 102;
    model_.rules.sequence.holdForce = true;
}

// Steps through US, British and Axis until a force is active or the last turn is past. With the
// Axis opening, Axis to US and US to British leave the turn alone, and British to Axis adds 1.
// Victory points are paid before the increment, so that hook still sees the turn that is ending.
void TurnSequence::advanceForce() {
    gameState& s = model_.state;
    bool hold = model_.rules.sequence.holdForce;
    // The hold keeps the current force for the first pass only: a held force that is not
    // active yet is skipped like any other. Each pass moves one force on, so the bound is
    // never reached by a game that ends.
    for (int pass = 0; pass < 3 * (maxTurns + 3); ++pass) {
        if (!hold) {
            const int before = s.sideToMove;
            int force = s.forceToMove + 1;
            if (force < forceUS || force > forceAxis) force = forceUS;
            s.forceToMove = static_cast<int16_t>(force);
            s.sideToMove = sideOfForce(force);
            // The turn changes when play passes back to the opening side, also when a
            // skipped force lay in between.
            if (before != s.openingSide && s.sideToMove == s.openingSide) {
                call(hooks_.payCityVictoryPoints, model_);
                ++s.turn;
            }
        }
        hold = false;
        const int force = s.forceToMove;
        if (force < forceUS || force > forceAxis) break;
        // Past the last turn any force is accepted, so the search stops there even if none is
        // active.
        if (s.firstActiveTurn[force] <= s.turn || s.turn > s.lastTurn) break;
    }
    const int force = s.forceToMove;
    if (force >= forceUS && force <= forceAxis && s.firstActiveTurn[force] != 0) {
        // Countdowns tick only in the force's own phases, so the turns it sat out are taken off
        // here. With a first active turn of 5, a countdown of 8 becomes 3; one of 4 would become
        // -1 and is raised to 1, due at the coming phase start. Zeroing firstActiveTurn below
        // keeps this from happening twice.
        const int shift = s.firstActiveTurn[force];
        for (int i = 0; i < unitCount; ++i) {
            unitRecord& u = model_.unit(i);
            if (static_cast<int>(u.force()) != force || u.hasFlag(unitOnMap) || u.arrivalCountdown == 0) continue;
            const int left = u.arrivalCountdown - shift;
            u.arrivalCountdown = static_cast<uint8_t>(left < 1 ? 1 : left);
        }
        s.firstActiveTurn[force] = 0;
    }
    model_.rules.sequence.holdForce = false;
}

// With resume 0 this moves on to the next force and plays computer turns; any other value goes
// straight to the end-of-game check and the turn screen for the current force. While a turn screen
// is open it returns before advancing, so a repeated command cannot skip a force.
void TurnSequence::nextForceTurn(int resume) {
    gameState& s = model_.state;
    sequenceState& q = model_.rules.sequence;
    const bool both = bothComputer();
    model_.machine.bothComputer = both;
    if (hooks_.turnScreenOpen && hooks_.turnScreenOpen()) return;
    // Past the last turn the computer's sides are handed to people, so that the game can go
    // on; the end of the game is told who played them before that.
    const bool alliedHuman = s.allied.controller != controllerComputer;
    const bool axisHuman = s.axis.controller != controllerComputer;
    q.resumeArgument = static_cast<int16_t>(resume);
    if (resume == 0) {
        advanceForce();
        if (both) s.allied.fogLevel = s.axis.fogLevel = 2;
        // 200 force turns are a little over 66 rounds of three active forces.
        const int limit = both ? 200 : 10;
        for (int count = 0; count < limit; ++count) {
            if (s.turn > s.lastTurn) {
                if (s.allied.controller == controllerComputer) s.allied.controller = controllerHuman;
                if (s.axis.controller == controllerComputer) s.axis.controller = controllerHuman;
                s.allied.fogLevel = s.axis.fogLevel = 2;
                break;
            }
            if (!sideToMoveIsComputer()) break;
            runComputerForceTurn(both);
            advanceForce();
            // Checked again after the advance, since the bound may end the loop before the test at
            // its top runs.
            if (s.turn > s.lastTurn) {
                s.allied.controller = controllerHuman;
                s.axis.controller = controllerHuman;
                break;
            }
        }
        if (s.turn <= s.lastTurn && sideToMoveIsComputer()) {
            // The loop stopped at its bound with the computer still to move (a long game of
            // computer against computer). A turn screen now would wait for a person who is
            // not there, so the rest runs at the map screen's next event, keeping this force.
            model_.rules.sequence.holdForce = true;
            // Either way the next advanceForce finds holdForce set and keeps this force. Without a
            // map queue the call repeats directly, with a fresh bound.
            if (hooks_.queueMapCommand) queue(mapCommandNextForceTurn);
            else nextForceTurn(0);
            return;
        }
        // When the side to move is not the one in the marker, the turn goes into a file and no
        // turn screen opens here.
        if (s.emailMarker != 0 && s.sideToMove != s.emailMarker - 100) {
            call(hooks_.saveEmailTurnFile, model_);
            return;
        }
        if (model_.machine.networkGame) call(hooks_.saveNetworkTurnFile, model_);
    }
    // endOfGameShown lets this branch run once; later calls reach the turn screen, so play can go
    // on past the last turn.
    if (s.turn > s.lastTurn && s.endOfGameShown == 0) {
        s.endOfGameShown = 1;
        if (hooks_.endOfGame) {
            hooks_.endOfGame(alliedHuman, axisHuman);
        }
        return;
    }
    if (hooks_.showTurnScreen) hooks_.showTurnScreen(s.forceToMove);
    // gmTurnScreenDone queues a phase start only for a resume value of 0 or a continue request, so
    // clearing the value here makes these games start the phase even after a resume.
    if (s.emailMarker != 0 || model_.machine.networkGame) q.resumeArgument = 0;
}

// Plays a whole computer turn in place. The two computer flags stay set through phase start, play
// and turn end, so code called in between can tell that no person is acting.
void TurnSequence::runComputerForceTurn(bool both) {
    gameState& s = model_.state;
    if (both) {
        s.viewingSide = s.sideToMove;
        s.viewingForce = s.forceToMove;
    } else if (s.sideToMove == sideAxis) {
        s.viewingSide = sideAllied;
        s.viewingForce = forceUS;
    } else {
        s.viewingSide = sideAxis;
        s.viewingForce = forceAxis;
    }
    model_.rules.sequence.computerTurn = true;
    model_.machine.computerBusy = true;
    log("Change Turn");
    runStartOfPhase(1);
    log("doAI");
    if (hooks_.doAI) hooks_.doAI(model_, both);
    log("End Turn");
    endForceTurn(true);
    model_.rules.sequence.computerTurn = false;
    model_.machine.computerBusy = false;
}

// contestedToMover runs while the side ending its turn is still the side to move. A computer turn
// queues nothing, because the loop in nextForceTurn advances by itself and a queued command would
// advance a second time.
void TurnSequence::endForceTurn(bool fromComputer) {
    contestedToMover(model_);
    // The selection ends with the turn; its plotted path stays for the display.
    model_.order.selectionActive = 0;
    call(hooks_.commitPendingUndo, model_);
    call(hooks_.endOfForceTurnScreens, model_);
    if (!fromComputer) queue(mapCommandNextForceTurn);
}

void TurnSequence::onTurnMessage(const gameMsg& msg) {
    gameState& s = model_.state;
    sequenceState& q = model_.rules.sequence;
    const bool network = model_.machine.networkGame;
    switch (msg.type) {
    // In a network game both players must have reported ready and the sender must be the one to
    // move; past the last turn the sender is not checked. A refused message changes nothing and
    // leaves the screen open.
    case gmTurnScreenDone: {
        if (network) {
            // Neither changes anything, but the log says so: a machine that waits for a start
            // that never comes can be told why.
            if (!q.readyFlags[0] || !q.readyFlags[1]) {
                logRefusal(dispatcher_, msg.type, "the turn screen is done before both players are ready");
                return;
            }
            if (s.turn <= s.lastTurn && dispatcher_.mayPlayerAct(msg.sender) == 0) {
                logRefusal(dispatcher_, msg.type, "only the player to move ends the turn screen");
                return;
            }
        }
        // Cleared so that the next turn screen needs two fresh ready messages.
        q.readyFlags[0] = q.readyFlags[1] = false;
        if (q.resumeArgument == 0 || q.continueRequested) {
            q.continueRequested = false;
            s.viewingSide = s.sideToMove;
            s.viewingForce = s.forceToMove;
            if (network && dispatcher_.mayPlayerAct(model_.machine.localPlayer) == 0) {
                // Watching the other player's turn: the view is this player's side.
                s.viewingSide = static_cast<int16_t>(otherSideOf(s.sideToMove));
                s.viewingForce = s.viewingSide == sideAxis ? static_cast<int16_t>(forceAxis) : static_cast<int16_t>(forceUS);
            }
            queue(mapCommandStartPhase);
        }
        // Each machine starts its own turn clock under its own player number.
        if (s.timeLimit != 0) dispatcher_.postWord(gmTurnClockStart, network ? model_.machine.localPlayer : 0);
        if (hooks_.closeTurnScreen) hooks_.closeTurnScreen();
        break;
    }
    case gmPlayerReady: {
        // Other player numbers are ignored, which also keeps the index inside readyFlags.
        const int player = payloadWord(msg, 0);
        if (player == 0 || player == 1) q.readyFlags[player] = true;
        if (hooks_.turnScreenOpen && hooks_.turnScreenOpen() && hooks_.redrawTurnScreen) hooks_.redrawTurnScreen();
        break;
    }
    case gmEndTurn:
        // The overlay belongs to the force now ending its turn, so it goes before the next force
        // is chosen.
        clearSupplyShading(model_);
        endForceTurn(false);
        break;
    default:
        break;
    }
}

// ---- phase start ------------------------------------------------------------------------------

void TurnSequence::firstTurnDefenderPosture() {
    const gameState& s = model_.state;
    // The side that moves second has had no phase start of its own when the opening side first
    // attacks, so its supply, readiness and finished entrenchments are given here.
    if (s.turn != 1 || s.sideToMove != s.openingSide) return;
    const int other = model_.sideNotToMove();
    for (int i = 0; i < unitCount; ++i) {
        unitRecord& u = model_.unit(i);
        if (u.side() != other || !onMapUnit(u)) continue;
        u.setFlag(defenderPosture, true);
        if (digsIn(u.unitClass)) u.setFlag(unitEntrenching | unitEntrenched, true);
    }
}

// Has to run before arrivals and the supply steps, which set the arrival marks and the supply bit
// afresh. Only the bit of the force to move is cleared; the other forces keep their ranges.
void TurnSequence::hexResets() {
    const gameState& s = model_.state;
    const unsigned mover = static_cast<unsigned>(s.sideToMove);
    const uint32_t supplyBit = supplyBitOf(s.forceToMove);
    for (int x = 0; x < mapColumns; ++x) {
        for (int y = 0; y < mapRows; ++y) {
            mapCell& c = model_.cell(x, y);
            c.flags &= ~(1u << 1 | cellRedraw | cellEntryHex | supplyBit | cellAlliedArrival | cellAxisArrival);
            // Penalties age in each phase of the side owning the hex: up to twice a turn for the
            // Allies with their two forces, once for the Axis.
            if (c.owner() == mover) age(c, cellPenaltyPhase2, cellPenaltyPhase1);
            if (s.sideToMove == s.openingSide) age(c, cellLightCombat, cellHeavyCombat);
            if (s.turn >= 2) {
                // A hex the mover now owns may still carry the other side's defended marks. They
                // fade over two of the mover's phases, from strong to weak to none.
                if (s.sideToMove == sideAxis && c.owner() == sideAxis) age(c, cellAlliedWeakDefended, cellAlliedStrongDefended);
                if (s.sideToMove == sideAllied && c.owner() == sideAllied) age(c, cellAxisWeakDefended, cellAxisStrongDefended);
            }
        }
    }
    // In a British phase the Greif and air markers stay on the map; US and Axis phases remove them
    // whoever owns the hex.
    if (s.forceToMove == forceBritish) return;
    // Markers come off after every hex has aged, so the penalty they leave behind is not
    // aged away by a later hex of the same scan.
    for (int x = 0; x < mapColumns; ++x) {
        for (int y = 0; y < mapRows; ++y) {
            mapCell& c = model_.cell(x, y);
            if (!c.hasFlag(cellGreifMarker | cellAirMarker)) continue;
            c.setFlag(cellGreifMarker | cellAirMarker, false);
            // Set directly at the second stage, so the next aging in a phase of the hex's owner
            // ends it unless a first-stage penalty follows.
            if (c.roadLinks() != 0) c.setFlag(cellPenaltyPhase2, true);
            for (int d = 0; d < 6; ++d) {
                const HexXY n = neighbourOf(x, y, d);
                if (!onGrid(n.x, n.y)) continue;
                mapCell& nc = model_.cell(n.x, n.y);
                if (nc.owner() != sideNone && nc.roadLinks() != 0) nc.setFlag(cellPenaltyPhase2, true);
            }
        }
    }
}

// Keeps the unit's planned hex unless the enemy owns it or stands within 3 hexes; then the nearest
// entry point of the force that passes the same two tests replaces it. If the chosen hex is
// crowded or topped by another force, the best neighbour is taken. On false the out values are
// untouched.
bool TurnSequence::chooseEntryHex(int unit, int& outX, int& outY) {
    unitRecord& u = model_.unit(unit);
    const int force = model_.state.forceToMove;
    const unsigned enemy = static_cast<unsigned>(model_.sideNotToMove());
    int x = u.hexX;
    int y = u.hexY;
    if (!onGrid(x, y)) return false;
    if (model_.cell(x, y).owner() == enemy || nearestEnemyDistance(model_, x, y, 0, false) <= 3) {
        // Cleared as soon as the planned hex is given up, even if no entry point is then found.
        u.setFlag(unitBritishHold, false);
        int best = -1;
        int bestDistance = farAway;
        for (int i = 0; i < entryPointCount; ++i) {
            const entryPoint& e = model_.entryPoints[i];
            if (e.force == 0 || e.force != force || !onGrid(e.entryX, e.entryY)) continue;
            if (model_.cell(e.entryX, e.entryY).owner() == enemy) continue;
            if (nearestEnemyDistance(model_, e.entryX, e.entryY, 0, false) <= 3) continue;
            const int d = hexDistance(x, y, e.entryX, e.entryY);
            if (d < bestDistance) {
                bestDistance = d;
                best = i;
            }
        }
        if (best < 0) return false;
        x = model_.entryPoints[best].entryX;
        y = model_.entryPoints[best].entryY;
    }
    auto toppedByOther = [&](const mapCell& c) {
        const unsigned top = c.topUnit();
        return top != 0 && validUnitSlot(static_cast<int>(top)) && static_cast<int>(model_.unit(static_cast<int>(top)).force()) != force;
    };
    const mapCell& here = model_.cell(x, y);
    // Two units in the hex leave room for this one as a third; with three or more it goes to a
    // neighbour.
    if (!toppedByOther(here) && here.unitsInHex() <= 2) {
        outX = x;
        outY = y;
        return true;
    }
    int bestScore = -1;
    // Directions run from 5 down to 0 and only a higher score replaces the best, so the higher
    // direction wins a tie. A class 1 road (10) in direction 0 still beats open ground (2) in
    // direction 5, and a road of class 2 or more (30) beats both.
    for (int d = 5; d >= 0; --d) {
        const HexXY n = neighbourOf(x, y, d);
        if (!isOnMap(model_, n.x, n.y)) continue;
        const mapCell& c = model_.cell(n.x, n.y);
        if (c.owner() == sideNone || here.hexsideFeature(d) != 0) continue;
        if (c.unitsInHex() >= static_cast<unsigned>(maxStack) || toppedByOther(c)) continue;
        int score = entryScoreNoRoad;
        if (c.roadLinks() != 0 && c.roadClass() == 1) score = 10;
        else if (c.roadLinks() != 0 && c.roadClass() >= 2) score = 30;
        if (score > bestScore) {
            bestScore = score;
            outX = n.x;
            outY = n.y;
        }
    }
    return bestScore >= 0;
}

// A countdown of 3 goes to 2, then to 1, when the hex is marked as expecting a unit, then to 0,
// when the unit comes on. It runs only in phases of the unit's own force. Units of other forces
// due next get their marks again, since hexResets has just cleared them.
void TurnSequence::arrivals() {
    const int force = model_.state.forceToMove;
    auto markComing = [&](const unitRecord& u) {
        if (!onGrid(u.hexX, u.hexY)) return;
        model_.cell(u.hexX, u.hexY).setFlag(u.side() == sideAxis ? cellAxisArrival : cellAlliedArrival, true);
    };
    for (int i = 0; i < unitCount; ++i) {
        unitRecord& u = model_.unit(i);
        u.setArrived(false);
        if (u.hasFlag(unitOnMap) || u.arrivalCountdown == 0) continue;
        if (static_cast<int>(u.force()) != force) {
            if (u.arrivalCountdown == 1) markComing(u);
            continue;
        }
        --u.arrivalCountdown;
        if (u.arrivalCountdown == 1) markComing(u);
        if (u.arrivalCountdown != 0) continue;
        int x = 0;
        int y = 0;
        if (!chooseEntryHex(i, x, y)) {
            // No room this time: at 1 the unit tries again at its force's next phase start.
            u.arrivalCountdown = 1;
            markComing(u);
            continue;
        }
        // Reserve points above the allowance would give a negative number that wraps in a byte (-2
        // becomes 254), so the deficit stops at 0.
        const int deficit = u.allowanceReserve - u.reservePoints;
        u.reserveDeficit = static_cast<uint8_t>(deficit > 0 ? deficit : 0);
        refitUnit(model_, i, true);
        u.setFlag(arrivalFlags, true);
        u.hexX = static_cast<uint8_t>(x);
        u.hexY = static_cast<uint8_t>(y);
        mapCell& c = model_.cell(x, y);
        // Counted at once, because chooseEntryHex reads the count for the next arrival in this
        // loop.
        if (c.unitsInHex() < static_cast<unsigned>(maxStack)) c.setUnitsInHex(c.unitsInHex() + 1);
        u.setArrived(true);
    }
}

// While the Axis owns its hex, a marker works for two Axis phases: it refits units within 5 hexes
// in the first and within 3 in the second, and aging then removes it. Supply units are passed
// over. It has to follow hexResets, which would wipe the ring marked here.
void TurnSequence::resupplyMarkers() {
    if (model_.state.forceToMove != forceAxis) return;
    for (int x = 0; x < mapColumns; ++x) {
        for (int y = 0; y < mapRows; ++y) {
            mapCell& c = model_.cell(x, y);
            if (c.owner() != sideAxis || !c.hasFlag(cellResupplyPhase1 | cellResupplyPhase2)) continue;
            const int reach = c.hasFlag(cellResupplyPhase1) ? 5 : 3;
            for (int i = 0; i < unitCount; ++i) {
                unitRecord& u = model_.unit(i);
                if (static_cast<int>(u.force()) != forceAxis || !onMapUnit(u) || u.unitClass == classSupply) continue;
                if (hexDistance(x, y, u.hexX, u.hexY) > reach) continue;
                u.setFlag(unitReady | unitFullDefence, true);
                refitUnit(model_, i, true);
            }
            markSupplyRing(model_, x, y);
            age(c, cellResupplyPhase2, cellResupplyPhase1);
        }
    }
}

// The first loop marks the mover's cities that have an enemy within 5 hexes: a holding count of 3
// to 5 gives a weak mark, 6 or more a strong one. The second, in phases of the opening side,
// updates the counts. The marks therefore rest on the count before this phase's growth, as does
// citySupply, which ran earlier.
void TurnSequence::cityDefendedMarks() {
    const gameState& s = model_.state;
    const unsigned mover = static_cast<unsigned>(s.sideToMove);
    for (cityRecord& city : model_.cities) {
        if (!city.used() || !onGrid(city.hexX, city.hexY)) continue;
        mapCell& c = model_.cell(city.hexX, city.hexY);
        if (c.owner() != mover) continue;
        c.flags &= ~anyDefendedMark;
        const bool holderMatches = city.hasFlag(cityHeldByAllies) ? c.owner() == sideAllied : c.owner() == sideAxis;
        if (!holderMatches || nearestEnemyDistance(model_, city.hexX, city.hexY, 0, false) > 5) continue;
        const bool allied = c.owner() == sideAllied;
        if (city.turnsHeld >= 6) c.setFlag(allied ? cellAlliedStrongDefended : cellAxisStrongDefended, true);
        else if (city.turnsHeld >= 3) c.setFlag(allied ? cellAlliedWeakDefended : cellAxisWeakDefended, true);
    }
    if (s.sideToMove != s.openingSide) return;
    // A city reaches the strong mark's 6 after six counts at growth 1 and after three at growth 2.
    // The rate depends on who plays the opening side, yet applies to the other side's cities as
    // well.
    const int growth = sideToMoveIsComputer() ? 2 : 1;
    for (cityRecord& city : model_.cities) {
        if (!city.used() || !onGrid(city.hexX, city.hexY)) continue;
        const unsigned owner = model_.cell(city.hexX, city.hexY).owner();
        const unsigned storedHolder = city.hasFlag(cityHeldByAllies) ? 1u * sideAllied : 1u * sideAxis;
        // In turn 1 the owner is taken as the holder, so a stored flag that differs from the map
        // does not reset the count.
        const unsigned holder = s.turn == 1 ? owner : storedHolder;
        if (holder == owner) {
            const int held = city.turnsHeld + growth;
            city.turnsHeld = static_cast<uint8_t>(held > 15 ? 15 : held);
        } else {
            city.turnsHeld = 0;
        }
        city.setFlag(cityHeldByAllies, owner != sideAxis);
    }
}

// Resets come before the steps that set fresh marks, cities are settled before supply units look
// for one, and ranges are complete before unitSupply tests units against them. Moving a step
// across one of these points makes it read stale flags.
void TurnSequence::runStartOfPhase(int fromComputer) {
    gameState& s = model_.state;
    const int force = s.forceToMove;
    // 1. Fog: the computer's phase is watched by the other side, a person's by the mover.
    const bool computerPhase = fromComputer != 0 || sideToMoveIsComputer();
    s.phaseFogLevel = computerPhase ? s.setupOf(s.sideToMove).fogLevel : s.setupOf(model_.sideNotToMove()).fogLevel;
    // 2-5.
    firstTurnDefenderPosture();
    hexResets();
    loadForceSchedule(model_);
    updateFortifiedLine(model_);
    arrivals();
    // 6-9.
    updateFog(model_, 0);
    rebuildZones(model_, false);
    for (int i = 0; i < unitCount; ++i) {
        unitRecord& u = model_.unit(i);
        if (static_cast<int>(u.force()) != force) continue;
        // Supply is earned again in the steps below. Units that arrived moments ago are included,
        // so the supply flag they were given on arrival goes too.
        u.flags = static_cast<uint16_t>(u.flags & ~phaseStartClearedFlags);
        if (onMapUnit(u)) captureAround(model_, u.hexX, u.hexY, true);
    }
    if (force == forceUS || force == forceAxis) markEncirclements(model_);
    // 10-12.
    for (const entryPoint& e : model_.entryPoints) {
        if (e.force != 0 && e.force == force && onGrid(e.markX, e.markY)) model_.cell(e.markX, e.markY).setFlag(cellEntryHex, true);
    }
    for (int i = 0; i < unitCount; ++i) {
        unitRecord& u = model_.unit(i);
        if (static_cast<int>(u.force()) != force || !onMapUnit(u)) continue;
        u.phasePoints = u.allowancePhase;
        const int deficit = u.allowanceReserve - u.reservePoints;
        u.reserveDeficit = static_cast<uint8_t>(deficit > 0 ? deficit : 0);
    }
    // 13-19.
    rebuildZones(model_, false);
    rebuildMoveTablesVisible(model_);
    resupplyMarkers();
    citySupply(model_);
    // Follows citySupply, whose flags steer the choice of city, and precedes supplyUnitsPhase, so
    // that a returned unit is traced and can spread supply in this same phase.
    for (int i = 0; i < unitCount; ++i) {
        unitRecord& u = model_.unit(i);
        if (u.unitClass != classSupply || static_cast<int>(u.force()) != force || u.hasFlag(unitOnMap)) continue;
        // A supply unit lost in combat is off the map with its last hex kept: it comes back at
        // a city. Withdrawn units have left the battle for good.
        if (u.arrivalCountdown != 0 || u.withdrawn() || (u.hexX == 0 && u.hexY == 0)) continue;
        placeSupplyUnitAtCity(model_, i);
    }
    supplyUnitsPhase(model_);
    unitSupply(model_);
    // 20-26.
    applyRefitAndFreeze(model_);
    countSupplyActions(model_);
    call(hooks_.phaseStartScreens, model_);
    cityDefendedMarks();
    updateHastyDefence(model_);
    call(hooks_.withdrawals, model_);
    applyBritishHold(model_);
    call(hooks_.releaseHeldBack, model_);
    call(hooks_.recordTurnHistory, model_);
    char line[64];
    std::snprintf(line, sizeof(line), "phase start: turn %d force %d", s.turn, force);
    log(line);
}

} // namespace tavik
