/*
 * Plays one whole turn for the force to move: it applies the script's orders, weighs each group
 * against the enemies aimed at its cities, and turns the resulting posture into attacks, advances
 * or holding moves, group by group. Group numbers tie this together: own units carry one, and an
 * enemy counts against the group of the city it is aimed at. Postures and distance maps are
 * members shared by the steps, and the postures are worked out again after a group's attacks. An
 * abort flag checked between steps cuts the turn short and hands both sides to human players.
 */
#include "game/ai/computerOpponent.h"

#include <cstdio>
#include <cstring>

#include "game/ai/computerAttacks.h"
#include "game/ai/hexFields.h"
#include "game/model/messages/GameDispatcher.h"
#include "game/ai/computerMoves.h"
#include "game/model/records/hexGeometry.h"
#include "game/model/rules/moveOrders.h"
#include "game/model/rules/movement.h"
#include "game/model/rules/specialPhase.h"
#include "game/model/rules/turnSequence.h"
#include "game/model/records/unitLookup.h"
#include "game/model/rules/victoryPoints.h"
#include "game/model/records/deterministic.h"

namespace tavik {

// The three callbacks capture this object's address, so they are valid only while it lives and
// stays where it is.
ComputerOpponent::ComputerOpponent(const ComputerOpponentHost& host)
    : host_(host), attacks_(std::make_unique<ComputerAttacks>(*this)) {
    attack_.planGroupAttack = [this](int group, bool weak, int minClass) {
        return attacks_->planGroupAttack(group, weak, minClass);
    };
    attack_.attackSweep = [this] { attacks_->attackSweep(); };
    attack_.advanceToTargets = [this](int group) { advanceToTargets(group); };
}

ComputerOpponent::~ComputerOpponent() = default;

GameModel& ComputerOpponent::model() const { return host_.dispatcher->model(); }

// With the host's own dice the result follows the seed doAI sets for the turn; the global dice are
// not reseeded here.
int ComputerOpponent::roll(int sides) {
    vorn::Dice& dice = host_.dice != nullptr ? *host_.dice : vorn::globalDice();
    return dice.roll(1, sides, 0, 0);
}

void ComputerOpponent::say(const char* text) const { callHook(host_.log, text); }

// Closing the program stops the turn in every mode, Escape only when both sides are the
// computer's. The answer is no abort test: it is false in a game against a person even after an
// earlier abort, and true with both sides the computer's when nothing was pressed. Callers have to
// read aiAbort_.
bool ComputerOpponent::pollAiAbortKey() {
    if (!aiAbort_ && host_.programClosing && host_.programClosing()) {
        aiAbort_ = true;
        ++stats_.aborts;
        say("computer turn stopped: the program closes");
        return true;
    }
    if (!bothComputer_) return false;
    if (!aiAbort_ && host_.escapePressed && host_.escapePressed()) {
        aiAbort_ = true;
        ++stats_.aborts;
        say("computer turn aborted by Escape");
    }
    return true;
}

// Tests the force, not the side, so a unit of another force on the same side does not count as
// own.
bool ComputerOpponent::ownUnit(int slot) const {
    const unitRecord& u = model().unit(slot);
    return onMapUnit(u) && static_cast<int>(u.force()) == model().state.forceToMove && u.unitClass != classGarrisonMarker;
}

// ---- look-ups -------------------------------------------------------------------------------

int ComputerOpponent::cityGroup(int city) const {
    // -1 means no usable group and must be ruled out before indexing a group array; 0 is a valid
    // answer.
    if (city < aiFirstObjective || city > aiLastObjective) return -1;
    const int g = model().victory.cities[city].groupFor(model().state.forceToMove);
    return g >= 0 && g < aiGroupCount ? g : -1;
}

int ComputerOpponent::objectiveOf(const unitRecord& unit) const {
    // A stored objective whose city is unused or off the grid reads as 0, so stale values count as
    // no objective.
    const int city = unit.aiObjective;
    if (city < aiFirstObjective || city > aiLastObjective) return 0;
    const cityRecord& c = model().cities[city];
    return c.used() && onGrid(c.hexX, c.hexY) ? city : 0;
}

bool ComputerOpponent::aimedAtGroup(const unitRecord& unit, int g) const {
    const int city = objectiveOf(unit);
    // A negative group asks only whether the unit has an objective at all.
    return city != 0 && (g < 0 || cityGroup(city) == g);
}

bool ComputerOpponent::arrivesNextPhase(const unitRecord& unit) {
    // The hex has to be on the grid although the unit is not on the map yet, since callers measure
    // distances from it.
    return !unit.hasFlag(unitOnMap) && unit.arrivalCountdown == 1 && !unit.eliminated() && !unit.withdrawn() &&
           unit.unitClass != classGarrisonMarker && onGrid(unit.hexX, unit.hexY);
}

int ComputerOpponent::nearestEnemyAimedAt(int x, int y, int g, bool withArrivals) const {
    const GameModel& m = model();
    const int enemy = m.sideNotToMove();
    int best = farAway;
    for (int i = 1; i < unitCount; ++i) {
        const unitRecord& u = m.unit(i);
        if (u.side() != enemy) continue;
        if (!onMapUnit(u) && !(withArrivals && arrivesNextPhase(u))) continue;
        // A negative group takes in all enemies, aimed or not; farAway comes back when none
        // qualifies.
        if (g >= 0 && !aimedAtGroup(u, g)) continue;
        const int d = hexDistance(x, y, u.hexX, u.hexY);
        if (d < best) best = d;
    }
    return best;
}

bool ComputerOpponent::enemyOnMap(int slot) const {
    if (slot <= 0 || slot >= unitCount) return false;
    const unitRecord& u = model().unit(slot);
    return u.side() == model().sideNotToMove() && onMapUnit(u) && u.unitClass != classGarrisonMarker;
}

int ComputerOpponent::nearestEnemyOnMap(int x, int y) const {
    // Reads the stored field instead of scanning the units, so a move made after the last rebuild
    // does not show here.
    return onGrid(x, y) ? enemyDistance_[GameModel::cellIndex(x, y)] : farAway;
}

int ComputerOpponent::nearestOwnUnitOnMap(int x, int y) const {
    return onGrid(x, y) ? ownDistance_[GameModel::cellIndex(x, y)] : farAway;
}

int ComputerOpponent::nearestGroupCity(int x, int y) const {
    return onGrid(x, y) ? nearestCity_[GameModel::cellIndex(x, y)] : 0;
}

int ComputerOpponent::unitsAt(int x, int y) const { return onGrid(x, y) ? unitsOn_[GameModel::cellIndex(x, y)] : 0; }

void ComputerOpponent::refreshOccupancy() {
    const GameModel& m = model();
    std::memset(unitsOn_, 0, sizeof(unitsOn_));
    std::memset(otherForceOn_, 0, sizeof(otherForceOn_));
    for (int i = 1; i < unitCount; ++i) {
        const unitRecord& u = m.unit(i);
        if (!onMapUnit(u)) continue;
        const int c = GameModel::cellIndex(u.hexX, u.hexY);
        ++unitsOn_[c];
        // Marked by force, so a unit of another force blocks the hex for holdsNoOtherForce even if
        // it shares the side.
        if (static_cast<int>(u.force()) != m.state.forceToMove) otherForceOn_[c] = 1;
    }
}

bool ComputerOpponent::holdsNoOtherForce(int x, int y) const {
    return onGrid(x, y) && otherForceOn_[GameModel::cellIndex(x, y)] == 0;
}

void ComputerOpponent::rebuildEnemyDistances() {
    const GameModel& m = model();
    HexSources sources;
    for (int i = 1; i < unitCount; ++i) {
        const unitRecord& u = m.unit(i);
        // enemyOnMap leaves garrison markers out, so neither the distances nor enemyOn_ react to a
        // hex held by a marker alone.
        if (enemyOnMap(i)) sources.add(u.hexX, u.hexY);
    }
    buildDistanceField(sources, enemyDistance_);
    std::memset(enemyOn_, 0, sizeof(enemyOn_));
    for (int k = 0; k < sources.count; ++k) enemyOn_[sources.cells[k]] = 1;
}

void ComputerOpponent::refreshMaps() {
    rebuildEnemyDistances();
    rebuildOwnDistances();
    rebuildCityField();
    refreshOccupancy();
}

void ComputerOpponent::rebuildGroupField(int group) {
    std::memset(groupOn_, 0, sizeof(groupOn_));
    for (int i = 1; i < unitCount; ++i) {
        const unitRecord& u = model().unit(i);
        if (ownUnit(i) && u.aiGroup == group) groupOn_[GameModel::cellIndex(u.hexX, u.hexY)] = 1;
    }
}

void ComputerOpponent::rebuildOwnDistances() {
    const GameModel& m = model();
    const int own = m.sideToMove();
    HexSources sources;
    for (int i = 1; i < unitCount; ++i) {
        const unitRecord& u = m.unit(i);
        // Selects by side, unlike ownUnit, so other forces of the side count as sources too.
        if (u.side() == own && onMapUnit(u)) sources.add(u.hexX, u.hexY);
    }
    buildDistanceField(sources, ownDistance_);
}

void ComputerOpponent::rebuildCityField() {
    // nearestHeldCity with groups for every hex at once: the lowest city of the nearest ones.
    const GameModel& m = model();
    HexSources sources;
    int16_t labels[cityCount];
    for (int i = 0; i < cityCount; ++i) {
        const cityRecord& c = m.cities[i];
        if (!c.used() || !onGrid(c.hexX, c.hexY) || m.cell(c.hexX, c.hexY).owner() == sideNone) continue;
        // Group 0 means the city belongs to no group of this force, so it never becomes the
        // nearest city of a hex.
        if (m.victory.cities[i].groupFor(m.state.forceToMove) == 0) continue;
        // The label is written before add raises the count, so that label and source share an
        // index.
        labels[sources.count] = static_cast<int16_t>(i);
        sources.add(c.hexX, c.hexY);
    }
    buildNearestLabelField(sources, labels, nearestCity_);
}

bool ComputerOpponent::cityOwnedBy(int city, int side) const {
    // A city number out of range is owned by nobody, which makes a script condition naming one
    // fail.
    if (city < aiFirstObjective || city > aiLastObjective) return false;
    const cityRecord& c = model().cities[city];
    return c.used() && onGrid(c.hexX, c.hexY) && static_cast<int>(model().cell(c.hexX, c.hexY).owner()) == side;
}

void ComputerOpponent::setCityGroup(int city, int group) {
    // Orders with a bad city or group are dropped here, so script values can be passed in
    // unchecked. The group is kept in two columns, one for the Axis force and one shared by all
    // other forces.
    if (city < aiFirstObjective || city > aiLastObjective || group < 0 || group >= aiGroupCount) return;
    if (!model().cities[city].used()) return;
    cityVpRecord& r = model().victory.cities[city];
    (model().state.forceToMove == forceAxis ? r.axisGroup : r.alliedGroup) = static_cast<int16_t>(group);
}

// ---- moves and messages -------------------------------------------------------------------

bool ComputerOpponent::moveStackTo(int unit, int x, int y) {
    // Polled before each move, so an abort takes effect before another order is posted; the
    // selection is dropped with it.
    pollAiAbortKey();
    if (aiAbort_) {
        host_.moves->clearSelection(false);
        return false;
    }
    GameModel& m = model();
    // A selection already led by this unit is kept, so a stack the caller has put together is not
    // selected anew.
    if (m.order.selectionActive == 0 || m.order.units[0] != unit) host_.moves->selectStackOfUnit(unit);
    const bool moved = moveSelectionTo(*host_.dispatcher, *host_.moves, x, y, true);
    if (moved) ++stats_.moves;
    return moved;
}

bool ComputerOpponent::postPhaseAction(int type, int unit, int x, int y, int kind, int slot) {
    if (aiAbort_) return false;
    phaseAction a{};
    a.hexX = static_cast<int16_t>(x);
    a.hexY = static_cast<int16_t>(y);
    a.unit = static_cast<int16_t>(unit);
    a.kind = static_cast<uint8_t>(kind);
    a.markerSlot = static_cast<uint8_t>(slot);
    a.fromComputer = 1;
    // The probe carries the same bytes as the record posted below, so the check judges exactly
    // what would be sent.
    gameMsg probe{};
    probe.type = static_cast<int16_t>(type);
    std::memcpy(probe.payload, &a, sizeof(a));
    // Only what the rules accept is sent: the computer's orders are never turned away.
    if (checkSpecialPhaseMsg(model(), probe) != nullptr) return false;
    const bool posted = host_.dispatcher->postRecord(type, a);
    // The queue is worked off at once, so that the caller's next look at the model sees the
    // action's effect.
    host_.dispatcher->poll();
    return posted;
}

// ---- the driver -----------------------------------------------------------------------------

void ComputerOpponent::doAI(bool bothComputer) {
    GameModel& m = model();
    if (host_.dispatcher->busy()) {
        // Posts made inside a handler would wait in the queue while the opponent reads a
        // state they have not changed yet.
        say("computer turn asked for inside a message handler: skipped");
        return;
    }
    ++stats_.forceTurns;
    if (host_.dice != nullptr) {
        // Four keys per turn keep the forces apart: turn 7 with force 2 gives 7 * 4 + 2 = 30, and
        // turn 8 starts at 32. The same host seed, turn and force therefore start the same series
        // of rolls, whatever was rolled before.
        const uint32_t turnKey = static_cast<uint32_t>(m.state.turn) * 4u + static_cast<uint32_t>(m.state.forceToMove & 3);
        host_.dice->setSeed(host_.seed * 2654435761u ^ (turnKey * 40503u + 0x5bd1e995u));
    }
    bothComputer_ = bothComputer;
    aiAbort_ = false;
    attacks_->beginTurn();
    // The answer is kept as the display's former state, so that the end of the turn switches it
    // back on only if it was on.
    const bool rangeWasOn = host_.screen.rangeDisplay ? host_.screen.rangeDisplay(false) : false;
    callHook(host_.screen.plainMinimap);
    callHook(host_.screen.resetTurnIndicators);
    // Must come before the postures and objectives below, which count units and cities by the
    // groups set here.
    applyScriptedOrders();
    // With both sides the computer's the theme plays only the first time; against a person it
    // plays on each computer turn.
    if (!bothComputer_ || !aiThemePlayed_) {
        callHook(host_.screen.playComputerTheme);
        aiThemePlayed_ = true;
    }
    if (host_.quickSave) host_.quickSave(m);
    callHook(host_.screen.markerAnimation, false);
    rebuildMoveTablesVisible(m);
    clearForceMoveFlags(m);

    computePostures();
    assignOwnObjectives();
    allotReplacements(actionInfantryReplacement);
    allotReplacements(actionArmourReplacement);
    allotSupplyActions(0);

    // Group 0 gets no phases of its own. The units mark is tested anew for each group because
    // runGroupPhases recomputes the postures, so a group that lost its last unit in the meantime
    // is skipped.
    for (int g = 1; g < aiGroupCount && mayGoOn(); ++g) {
        if (groupHasUnits_[g] == 0) continue;
        currentAiGroup_ = static_cast<int16_t>(g);
        runGroupPhases(g);
    }
    if (mayGoOn()) {
        callHook(attack_.attackSweep);
        if (m.state.forceToMove == forceAxis) placeGreifMarkers();
        else placeAirMarkers();
        callHook(host_.screen.restoreBottomPanel);
    }
    // From here on the steps run after an abort as well, so the tables, the display and the
    // selection are put in order however the turn ended.
    rebuildMoveTablesVisible(m);
    if (rangeWasOn) host_.screen.rangeDisplay(true);
    callHook(host_.screen.markerAnimation, true);
    host_.moves->clearSelection(false);
    // The turn's last move becomes final: the next player cannot take it back.
    if (host_.moves->undoAvailable()) host_.moves->sendMoveCommit(0);
    if (aiAbort_) {
        m.state.allied.controller = controllerHuman;
        m.state.axis.controller = controllerHuman;
        m.machine.bothComputer = false;
    }
    currentAiGroup_ = 0;
}

void ComputerOpponent::runGroupPhases(int group) {
    // A true answer starts another round of replacements before the group attacks.
    if (resupplyGroup(group)) {
        allotReplacements(actionInfantryReplacement);
        allotReplacements(actionArmourReplacement);
    }
    // The planner answers false at the group's tenth call at the latest, so 64 is only a backstop
    // against an endless loop.
    for (int guard = 0; guard < 64 && mayGoOn(); ++guard) {
        const int16_t p = aiPosture_[group];
        if (p == postureAttack || p == postureAttrition) fixBridges(group);
        if (!mayGoOn() || !attack_.planGroupAttack) break;
        bool committed = false;
        // Attack plans without weak attacks, attrition allows them, and limited attacks take only
        // targets of class 12, the highest. Both hold postures fall through with nothing committed
        // and leave the loop.
        if (p == postureAttack) committed = attack_.planGroupAttack(group, false, 0);
        else if (p == postureAttrition) committed = attack_.planGroupAttack(group, true, 0);
        else if (p == postureLimitedAttacks) committed = attack_.planGroupAttack(group, true, 12);
        if (!committed) break;
    }
    if (!mayGoOn()) return;
    resupplyGroup(group);
    // The combats may have changed strengths and city owners, so the moves below follow a fresh
    // posture, which can differ from the one that drove the attacks.
    computePostures();
    if (!mayGoOn()) return;
    switch (aiPosture_[group]) {
    case postureAttack:
    case postureAttrition:
        allotSupplyActions(group);
        callHook(attack_.advanceToTargets, group);
        // Engineers go forward only while the enemy still owns one of the group's cities;
        // otherwise the group holds what it has.
        if (groupEnemyCities_[group] != 0) moveEngineersToPoints(group);
        else holdMovePhase(group, false);
        break;
    case postureHoldFallBack:
        holdMovePhase(group, true);
        break;
    default:
        holdMovePhase(group, false);
        break;
    }
    if (mayGoOn()) moveArtilleryAndSupply(group);
}

// ---- postures -------------------------------------------------------------------------------

void ComputerOpponent::computePostures() {
    GameModel& m = model();
    const gameState& s = m.state;
    std::memset(aiPosture_, 0, sizeof(aiPosture_));
    std::memset(groupEnemyCities_, 0, sizeof(groupEnemyCities_));
    rebuildEnemyDistances();
    // Read only: the victory block is the rules' and the reports', not the opponent's.
    const VictoryProjection proj = projectVictoryTotals(m);
    const int own = proj.projectedOf(s.sideToMove);
    const int other = proj.projectedOf(m.sideNotToMove());
    bool aheadBy100 = false;
    bool behind = false;
    // For the Axis side the score has no influence until three quarters of the game are over: with
    // 20 turns, 3 * 20 / 4 = 15, so it counts from turn 16. The other side looks at it from the
    // start.
    if (!(s.sideToMove == sideAxis && (3 * s.lastTurn) / 4 >= s.turn)) {
        aheadBy100 = other + 100 < own;
        behind = own < other;
    }
    std::memset(groupHasUnits_, 0, sizeof(groupHasUnits_));
    const int enemy = m.sideNotToMove();
    for (int i = aiFirstObjective; i <= aiLastObjective; ++i) {
        const int g = cityGroup(i);
        if (g >= 0 && cityOwnedBy(i, enemy)) ++groupEnemyCities_[g];
    }
    // Has to run before the enemies are counted, because aimedAtGroup reads the objectives set
    // here.
    assignEnemyObjectives();
    int ownCount[aiGroupCount] = {};
    int ownStrength[aiGroupCount] = {};
    for (int i = 1; i < unitCount; ++i) {
        const unitRecord& u = m.unit(i);
        if (!ownUnit(i) || u.aiGroup >= aiGroupCount) continue;
        ++ownCount[u.aiGroup];
        ownStrength[u.aiGroup] += u.attackAtStep();
        groupHasUnits_[u.aiGroup] = 1;
    }
    for (int g = aiGroupCount - 1; g >= 0; --g) {
        if (groupHasUnits_[g] == 0) continue;
        int enemyCount = 0;
        int enemyStrength = 0;
        for (int i = 1; i < unitCount; ++i) {
            const unitRecord& u = m.unit(i);
            if (u.side() != enemy || !(onMapUnit(u) || arrivesNextPhase(u))) continue;
            if (!aimedAtGroup(u, g)) continue;
            ++enemyCount;
            enemyStrength += u.defenceAtStep();
        }
        // Units plus a third of their strength, in whole numbers. Six units with attack 30 give c
        // = 16; four enemies with defence 18 give d = 10. Since 16 > 15 the group attacks; c = 8
        // would beat 7 and mean attrition, c = 6 would beat 5 and mean hold. With no enemy aimed
        // at the group d is 0, and a single unit is enough for attack.
        const int c = ownCount[g] + ownStrength[g] / 3;
        const int d = enemyCount + enemyStrength / 3;
        int16_t p;
        if (c > (3 * d) / 2) p = postureAttack;
        else if (c > (3 * d) / 4) p = postureAttrition;
        else if (c > d / 2) p = postureHold;
        else if (c >= d / 4 && !aheadBy100) p = postureHold;
        else p = postureHoldFallBack;
        // The order of these corrections matters, as each works on the last one's result. With 20
        // turns, falling back ends after turn 10 and becomes hold; from turn 16 a side that is
        // behind turns that hold into attrition.
        if (p == postureHoldFallBack && s.lastTurn / 2 < s.turn) p = postureHold;
        if (aheadBy100 && (p == postureAttack || p == postureAttrition)) p = postureLimitedAttacks;
        if (behind && p == postureHold && (3 * s.lastTurn) / 4 < s.turn) p = postureAttrition;
        int16_t scripted = 0;
        // The script comes last and overrides both the strength comparison and the score.
        if (scriptedPosture(g, scripted)) p = scripted;
        aiPosture_[g] = p;
    }
}

bool ComputerOpponent::scriptedPosture(int group, int16_t& posture) const {
    const GameModel& m = model();
    const int turn = m.state.turn;
    int16_t found = 0;
    // All type 14 entries are searched before any of type 18, so a plain order for the group beats
    // one that depends on a city's owner. Within a type the first non-zero posture wins.
    for (int type : {14, 18}) {
        for (const scriptElement& e : m.block.script) {
            if (e.type != type || e.force != m.state.forceToMove) continue;
            if (turn < e.e(3) || turn > e.e(4)) continue;
            if (type == 14 && e.e(6) == group) found = e.e(7);
            if (type == 18 && e.e(7) == group && cityOwnedBy(e.e(2), e.e(5))) found = e.e(8);
            if (found != 0) break;
        }
        if (found != 0) break;
    }
    // Relies on the posture values running from attack, the lowest, to hold and fall back, the
    // highest. Anything outside, including 0 for nothing found, leaves the computed posture in
    // force.
    if (found < postureAttack || found > postureHoldFallBack) return false;
    const int16_t headStart = m.state.forceToMove == forceAxis ? m.state.axisHeadStart : m.state.alliedHeadStart;
    if (found == postureHold && headStart == 2) found = postureAttrition;
    posture = found;
    return true;
}

int ComputerOpponent::attackPointGroup(int x, int y) const {
    const GameModel& m = model();
    for (const scriptElement& e : m.block.script) {
        if (e.type != 21 || e.force != m.state.forceToMove) continue;
        if (m.state.turn < e.e(3) || m.state.turn > e.e(4)) continue;
        // The first valid entry naming the hex decides; if its group is out of range the answer is
        // 0 and later entries are not tried.
        if (e.e(7) == x && e.e(8) == y) return e.e(6) >= 0 && e.e(6) < aiGroupCount ? e.e(6) : 0;
    }
    return 0;
}

void ComputerOpponent::assignEnemyObjectives() {
    GameModel& m = model();
    const int enemy = m.sideNotToMove();
    for (int i = 1; i < unitCount; ++i) {
        unitRecord& u = m.unit(i);
        if (u.side() != enemy || !(onMapUnit(u) || arrivesNextPhase(u))) continue;
        const int current = objectiveOf(u);
        int best = 0;
        int bestDistance = farAway;
        for (int c = aiFirstObjective; c <= aiLastObjective; ++c) {
            const cityRecord& city = m.cities[c];
            if (cityGroup(c) <= 0 || !city.used() || !onGrid(city.hexX, city.hexY)) continue;
            if (m.cell(city.hexX, city.hexY).owner() == sideNone) continue;
            int d = hexDistance(u.hexX, u.hexY, city.hexX, city.hexY);
            // The current objective counts two hexes nearer, so that enemies do not flip between
            // cities at every small move. At distance 7 it counts as 5: a rival at 6 does not
            // replace it, one at 4 does.
            if (c == current) d = d >= 2 ? d - 2 : 0;
            if (d < bestDistance) {
                bestDistance = d;
                best = c;
            }
        }
        // Without a candidate the enemy keeps the objective it had.
        if (best == 0) continue;
        // An enemy standing on an attack point is aimed at the nearest city of that point's group,
        // so it weighs in that group's posture even if another group's city is nearer. If the
        // group has no usable city, the first choice stays.
        const int h = attackPointGroup(u.hexX, u.hexY);
        if (h > 0) {
            int alt = 0;
            int altDistance = farAway;
            for (int c = aiFirstObjective; c <= aiLastObjective; ++c) {
                const cityRecord& city = m.cities[c];
                if (cityGroup(c) != h || !city.used() || !onGrid(city.hexX, city.hexY)) continue;
                if (m.cell(city.hexX, city.hexY).owner() == sideNone) continue;
                const int d = hexDistance(u.hexX, u.hexY, city.hexX, city.hexY);
                if (d < altDistance) {
                    altDistance = d;
                    alt = c;
                }
            }
            if (alt != 0) best = alt;
        }
        u.aiObjective = static_cast<uint8_t>(best);
    }
}

void ComputerOpponent::assignOwnObjectives() {
    GameModel& m = model();
    std::memset(groupHasUnits_, 0, sizeof(groupHasUnits_));
    const int enemy = m.sideNotToMove();
    for (int i = 1; i < unitCount; ++i) {
        if (!ownUnit(i)) continue;
        unitRecord& u = m.unit(i);
        if (u.aiGroup < aiGroupCount) groupHasUnits_[u.aiGroup] = 1;
        int best = 0;
        int bestDistance = farAway;
        for (int c = aiFirstObjective; c <= aiLastObjective; ++c) {
            const cityRecord& city = m.cities[c];
            if (!city.used() || !onGrid(city.hexX, city.hexY) || cityGroup(c) != u.aiGroup) continue;
            const unsigned owner = m.cell(city.hexX, city.hexY).owner();
            // Unowned and enemy-held cities are passed over, so own units are tied to cities of
            // their group that are already held.
            if (owner == sideNone || static_cast<int>(owner) == enemy) continue;
            const int d = hexDistance(u.hexX, u.hexY, city.hexX, city.hexY);
            if (d < bestDistance) {
                bestDistance = d;
                best = c;
            }
        }
        // Written even when nothing was found: 0 clears an old objective, unlike the enemy's
        // assignment above.
        u.aiObjective = static_cast<uint8_t>(best);
    }
}

// ---- scripted orders ------------------------------------------------------------------------

void ComputerOpponent::assignFormationToGroup(int value, int group, int pass) {
    GameModel& m = model();
    // The value's size tells the formation: above 2000 an army key, 1001 to 2000 a division key, 1
    // to 1000 a single unit. Each kind acts in its own pass, the largest first, so the narrower
    // order wins wherever it stands in the script: with army 2001 sent to group 3 and its unit 57
    // to group 5, the unit ends in 5.
    if (value <= 0 || group < 0 || group >= aiGroupCount) return;
    auto join = [&](int id) {
        const int slot = unitSlotOfId(m, id);
        if (slot > 0) m.unit(slot).aiGroup = static_cast<uint8_t>(group);
    };
    if (value > 2000) {
        if (pass != 0) return;
        for (const armyRecord& a : m.block.armies) {
            if (a.key != value) continue;
            for (int16_t id : a.members) {
                if (id != 0) join(id);
            }
            return;
        }
    } else if (value > 1000) {
        if (pass != 1) return;
        for (const divisionRecord& d : m.block.divisions) {
            if (d.key != value) continue;
            for (int16_t id : d.members) {
                if (id != 0) join(id);
            }
            return;
        }
    } else if (pass == 2) {
        join(value);
    }
}

void ComputerOpponent::regroup(int from, int to) {
    GameModel& m = model();
    if (from < 0 || from >= aiGroupCount || to < 0 || to >= aiGroupCount) return;
    for (int c = aiFirstObjective; c <= aiLastObjective; ++c) {
        const cityRecord& city = m.cities[c];
        // A city without an owner keeps its old group.
        if (!city.used() || !onGrid(city.hexX, city.hexY) || m.cell(city.hexX, city.hexY).owner() == sideNone) continue;
        if (cityGroup(c) == from) setCityGroup(c, to);
    }
    for (int i = 1; i < unitCount; ++i) {
        unitRecord& u = m.unit(i);
        // Units not yet on the map are changed too, so reinforcements arrive in the new group.
        if (static_cast<int>(u.force()) == m.state.forceToMove && u.aiGroup == from) u.aiGroup = static_cast<uint8_t>(to);
    }
}

void ComputerOpponent::applyScriptedOrders() {
    GameModel& m = model();
    const int turn = m.state.turn;
    // City orders act in the first pass only; formation orders are offered in all three, and
    // assignFormationToGroup picks the pass that suits each value.
    for (int pass = 0; pass < 3; ++pass) {
        for (const scriptElement& e : m.block.script) {
            if (e.force != m.state.forceToMove) continue;
            const bool inWindow = e.e(3) <= turn && turn <= e.e(4);
            switch (e.type) {
            case 13:
                if (pass == 0 && inWindow && cityOwnedBy(e.e(2), e.e(5)) && cityOwnedBy(e.e(7), e.e(8))) setCityGroup(e.e(9), e.e(10));
                break;
            case 15:
                if (turn == e.e(6)) {
                    for (int k = 8; k <= 11; ++k) assignFormationToGroup(e.e(k), e.e(7), pass);
                }
                break;
            // This type has no turn window: on each turn the city's owner decides between the two
            // groups, so the formations switch over when the city changes hands.
            case 16: {
                const int g = cityOwnedBy(e.e(2), e.e(5)) ? e.e(6) : e.e(7);
                for (int k = 8; k <= 11; ++k) assignFormationToGroup(e.e(k), g, pass);
                break;
            }
            case 17:
                if (pass == 0 && turn == e.e(6)) setCityGroup(e.e(2), e.e(7));
                break;
            case 19:
                if (inWindow && cityOwnedBy(e.e(2), e.e(5))) {
                    for (int k = 8; k <= 10; ++k) assignFormationToGroup(e.e(k), e.e(7), pass);
                }
                break;
            case 20:
                if (pass == 0 && inWindow && cityOwnedBy(e.e(2), e.e(5))) setCityGroup(e.e(7), e.e(8));
                break;
            default:
                break;
            }
        }
    }
    // Runs after the passes so that it moves what they have just assigned. Entries act in script
    // order and can chain: 1 to 2 followed by 2 to 3 brings group 1 into group 3. A 0 in field 6
    // makes the order unconditional.
    for (const scriptElement& e : m.block.script) {
        if (e.type != 25 || e.force != m.state.forceToMove || turn < e.e(3) || turn > e.e(4)) continue;
        if (e.e(6) == 0 || cityOwnedBy(e.e(6), e.e(7))) regroup(e.e(8), e.e(9));
    }
}

// ---- installing -----------------------------------------------------------------------------

bool resumeComputerTurn(TurnSequence& sequence, ComputerOpponent& opponent) {
    GameModel& m = sequence.model();
    // Answered before anything is changed, so a person's turn is left as it was.
    if (!sequence.sideToMoveIsComputer()) return false;
    const bool both = sequence.bothComputer();
    m.machine.bothComputer = both;
    m.rules.sequence.computerTurn = true;
    m.machine.computerBusy = true;
    // The screens follow the turn by the same steps as any computer turn of the sequence.
    const auto& log = sequence.hooks().log;
    if (log) log("Change Turn");
    if (log) log("doAI");
    opponent.doAI(both);
    if (log) log("End Turn");
    sequence.endForceTurn(true);
    // The flags stay up through endForceTurn and drop before nextForceTurn, so they never carry
    // over from this turn into the next.
    m.rules.sequence.computerTurn = false;
    m.machine.computerBusy = false;
    // The sides keep their players: with both the computer's, it plays on.
    sequence.nextForceTurn(0);
    return true;
}

std::shared_ptr<ComputerOpponent> installComputerOpponent(TurnSequence& sequence, const ComputerOpponentHost& host) {
    auto opponent = std::make_shared<ComputerOpponent>(host);
    // The hook holds its own shared pointer, so the opponent lives on with the hook even if the
    // caller drops the one returned.
    sequence.hooks().doAI = [opponent](GameModel&, bool bothComputer) { opponent->doAI(bothComputer); };
    return opponent;
}

} // namespace tavik
