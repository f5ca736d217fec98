// Attack execution: engineers step aside, the committed attackers come up one move at a time in
// order of urgency, the artillery moves into range, and the combat is set up as on the assault
// screen and resolved when the odds column is good enough; the sweep after all groups' moves.
#include <cstring>

#include "game/ai/computerAttacks.h"
#include "game/ai/computerOpponent.h"
#include "game/ai/hexFields.h"
#include "game/model/messages/GameDispatcher.h"
#include "game/model/rules/combatSetup.h"
#include "game/ai/computerMoves.h"
#include "game/model/records/rosterLookups.h"
#include "game/model/records/hexGeometry.h"
#include "game/model/rules/moveOrders.h"
#include "game/model/rules/movement.h"
#include "game/model/rules/ruleHooks.h"
#include "game/model/records/deterministic.h"

namespace tavik {

namespace {

// Required odds column by the target's terrain class, and how much lower it is when the target
// is surrounded. Class 0 asks for a column no attack reaches.
constexpr int16_t requiredOdds[8] = {20, 4, 5, 6, 4, 5, 6, 7};
// Read with the same index as requiredOdds and subtracted from it in acceptOdds: a surrounded
// target of class 1 needs column 4 - 2 = 2 and one of class 2 needs 5 - 1 = 4, while classes 3, 6
// and 7 gain nothing from being surrounded.
constexpr int16_t surroundedOdds[8] = {0, 2, 1, 0, 1, 1, 0, 0};

// Lowers an approach score by its thousands; approach applies it twice per pick, before and after
// the move. 15024 becomes 5024 and then 3024, so that unit gets a second pick before it falls to
// 0. 14024 becomes 4024 and then 0, and 20024 or 9024 drops to 0 at once. A score of 0 means the
// unit has no pick left.
int decayScore(int score) {
    const int thousands = score / 1000;
    if (thousands == 20) return 0;
    if (thousands > 10) return score - 10000;
    if (thousands == 5) return score - 2000;
    return 0;
}

// Looks at the first count entries only, so the unused tail of a fixed-size list cannot match.
bool inList(const int16_t* list, int count, int unit) {
    for (int k = 0; k < count; ++k) {
        if (list[k] == unit) return true;
    }
    return false;
}

} // namespace

// Terrain classes above 7 share the last table entry, which keeps the index inside the table.
int ComputerAttacks::requiredColumn(unsigned terrainClass) { return requiredOdds[terrainClass > 7 ? 7 : terrainClass]; }

// Clamped like requiredColumn, so both lookups use the same entry for one hex.
int ComputerAttacks::surroundedLowering(unsigned terrainClass) { return surroundedOdds[terrainClass > 7 ? 7 : terrainClass]; }

// Returns true only when moveStackTo reports a move. The callers count their moves by this result,
// so choosing the hex a unit already stands on is a valid way to stay put and leaves the counters
// alone.
bool ComputerAttacks::moveUnitTo(int unit, int x, int y) {
    const unitRecord& u = model().unit(unit);
    // A move to where it stands, or that no step can begin, posts nothing.
    if (u.hexX == x && u.hexY == y) return false;
    return ai_.moveStackTo(unit, x, y);
}

// ---- execution ------------------------------------------------------------------------------

int ComputerAttacks::executeAttack(const ChosenAttack& chosen) {
    GameModel& m = model();
    clearForceMoveFlags(m);
    // The lists are rebuilt rather than copied from the plan: approach, placeArtillery and
    // resolveAiAttack read executing_, so they see only own units, each listed once and without
    // gaps.
    executing_ = ChosenAttack{};
    executing_.x = chosen.x;
    executing_.y = chosen.y;
    executing_.attackClass = chosen.attackClass;
    for (int k = 0; k < chosen.attackerCount && k < committedAttackers; ++k) {
        const int slot = chosen.attackers[k];
        if (!validUnitSlot(slot) || slot == 0 || !ai_.ownUnit(slot)) continue;
        unitRecord& u = m.unit(slot);
        // The visited flag marks a unit as taken for an attack, so one that already carries it is
        // left out here. The artillery list below neither tests nor sets the flag and relies on
        // the list check alone.
        if (u.hasFlag(unitVisited) || inList(executing_.attackers, executing_.attackerCount, slot)) continue;
        u.setFlag(unitVisited, true);
        executing_.attackers[executing_.attackerCount++] = static_cast<int16_t>(slot);
    }
    for (int k = 0; k < chosen.artilleryCount && k < committedArtillery; ++k) {
        const int slot = chosen.artillery[k];
        if (!validUnitSlot(slot) || slot == 0 || !ai_.ownUnit(slot)) continue;
        if (inList(executing_.artillery, executing_.artilleryCount, slot)) continue;
        executing_.artillery[executing_.artilleryCount++] = static_cast<int16_t>(slot);
    }
    const int x = executing_.x;
    const int y = executing_.y;
    // The order matters. Engineers leave first because they take up stacking room beside the
    // target, the attackers then fill those hexes, and the guns look for firing positions among
    // the hexes still free. The combat comes last, since its odds depend on who stands where.
    moveEngineersAway(x, y);
    if (ai_.mayGoOn()) approach(x, y);
    if (ai_.mayGoOn()) placeArtillery(x, y);
    // An early end returns -1, the same value as an attack given up, but the hex is not recorded
    // as attacked because only resolveAiAttack does that.
    if (!ai_.mayGoOn()) return -1;
    return resolveAiAttack(x, y, true);
}

// Clears engineers without attack strength from the target's surroundings. Each goes to the
// nearest hex it can reach that is at least two hexes from an enemy, and stays where it is if no
// such hex exists.
void ComputerAttacks::moveEngineersAway(int x, int y) {
    GameModel& m = model();
    for (int i = 1; i < unitCount && ai_.mayGoOn(); ++i) {
        if (!ai_.ownUnit(i)) continue;
        const unitRecord& u = m.unit(i);
        if (u.unitClass != classEngineer || u.attackAtStep() != 0) continue;
        if (hexDistance(u.hexX, u.hexY, x, y) > 1) continue;
        // The fields are rebuilt for each engineer because the previous one may have moved and
        // changed the occupancy, and the flood that follows must start from this engineer's
        // position.
        ai_.rebuildEnemyDistances();
        ai_.refreshOccupancy();
        floodFromUnit(m, i, u.operationPoints(), false);
        const int ux = u.hexX;
        const int uy = u.hexY;
        int bestX = -1;
        int bestY = -1;
        int bestDistance = farAway;
        int bestFlood = 0;
        const SearchBox b = searchBox(ux, uy);
        for (int cx = b.minX; cx <= b.maxX; ++cx) {
            for (int cy = b.minY; cy <= b.maxY; ++cy) {
                if (!isOnMap(m, cx, cy) || m.cell(cx, cy).owner() == sideNone) continue;
                const int reached = distanceAt(m, cx, cy);
                if (reached == 0 || ai_.nearestEnemyOnMap(cx, cy) <= 1) continue;
                // The stacking and force tests are waived for the engineer's own hex. If that hex
                // is far enough from the enemy it wins with distance 0, and moveUnitTo then posts
                // nothing.
                if (!(cx == ux && cy == uy) && (ai_.unitsAt(cx, cy) >= maxStack || !ai_.holdsNoOtherForce(cx, cy))) continue;
                const int d = hexDistance(ux, uy, cx, cy);
                // Among hexes equally far away the one with the lower flood value, the cheaper
                // march, wins.
                if (d < bestDistance || (d == bestDistance && reached < bestFlood)) {
                    bestDistance = d;
                    bestFlood = reached;
                    bestX = cx;
                    bestY = cy;
                }
            }
        }
        if (bestX >= 0 && moveUnitTo(i, bestX, bestY)) ++stats_.engineerMoves;
    }
}

// Brings the attackers up beside the target, one move per pick. Every attacker gets a score for
// its urgency, the highest is picked, and the six hexes around the target are rated afresh for it,
// so each choice takes account of the moves made before.
void ComputerAttacks::approach(int x, int y) {
    GameModel& m = model();
    const int side = m.sideToMove();
    const int n = executing_.attackerCount;
    for (int k = 0; k < n; ++k) {
        const unitRecord& u = m.unit(executing_.attackers[k]);
        approachScore_[k] = 0;
        if (!onMapUnit(u) || u.attackAtStep() == 0) continue;
        const int d = hexDistance(u.hexX, u.hexY, x, y);
        const bool adjacent = d == 1;
        // Counts the committed attackers on this unit's hex, itself included, and stays 0 for a
        // unit that is not next to the target.
        int together = 0;
        if (adjacent) {
            for (int j = 0; j < n; ++j) {
                const unitRecord& o = m.unit(executing_.attackers[j]);
                if (onMapUnit(o) && o.hexX == u.hexX && o.hexY == u.hexY) ++together;
            }
        }
        int base;
        const bool stepped = u.step > 0;
        // The bases form bands far wider than the terms added below, so those terms only order
        // units within a band. Units with 9 operation points or fewer come first, then those not
        // yet adjacent with a step above 0.
        if (u.operationPoints() <= 9) base = 20000;
        else if (u.moveClass == 1 || u.moveClass == 3) base = stepped ? (adjacent ? 10000 : 15000) : (adjacent ? 7000 : 12000);
        else base = stepped ? (adjacent ? 9000 : 14000) : (adjacent ? 6000 : 11000);
        // A unit of move class 1 with 12 operation points, four hexes away at step 2, scores 15000
        // + 20 + 0 + 4 = 15024. The farther of two units in one band therefore moves first. The
        // largest base leaves ample room below the int16_t limit of 32767.
        approachScore_[k] = static_cast<int16_t>(base + 5 * d + 2 * together + 2 * u.step);
    }
    // The guard bounds the picks whatever the scores do; normally the loop ends when all scores
    // have fallen to 0.
    for (int guard = 0; guard < 4 * committedAttackers && ai_.mayGoOn(); ++guard) {
        int pick = -1;
        for (int k = 0; k < n; ++k) {
            // On equal scores the later entry in the list is picked.
            if (approachScore_[k] != 0 && (pick < 0 || approachScore_[k] >= approachScore_[pick])) pick = k;
        }
        if (pick < 0) break;
        // Lowered before the checks below, so a unit that has left the map still loses score and
        // cannot be picked over and over.
        approachScore_[pick] = static_cast<int16_t>(decayScore(approachScore_[pick]));
        const int unit = executing_.attackers[pick];
        const unitRecord& u = m.unit(unit);
        if (!onMapUnit(u)) continue;
        int score[6];
        int present[6];
        bool usable[6] = {};
        for (int d = 0; d < 6; ++d) {
            const HexXY nb = neighbourOf(x, y, d);
            score[d] = 0;
            present[d] = 0;
            if (!isOnMap(m, nb.x, nb.y) || m.cell(nb.x, nb.y).owner() == sideNone) continue;
            // A hex held by the other side cannot be entered, so it stays unusable whatever its
            // score.
            if (sideOnHex(m, nb.x, nb.y, m.sideNotToMove())) continue;
            int units = 0;
            int atStepZero = 0;
            for (int i = 1; i < unitCount; ++i) {
                const unitRecord& o = m.unit(i);
                if (!onMapUnit(o) || o.hexX != nb.x || o.hexY != nb.y) continue;
                ++units;
                if (o.step == 0) atStepZero = 1;
            }
            // All units on the hex are counted here, not only the committed attackers, because
            // they all use stacking room.
            int column = 0;
            const int counts = classifyAttackHexside(m, x, y, d, column);
            const int there = u.hexX == nb.x && u.hexY == nb.y ? 1 : 0;
            // Each unit present costs 100, but the mover's own presence is cancelled by there.
            // With counts at 1, an empty hex of another owner gives (1 + 0 + 0 - 0) * 100 + 100 =
            // 200, while an own hex with two other units, one of them at step 0, gives (1 + 1 + 0
            // - 2) * 100 = 0. Attackers thus spread out instead of piling up.
            score[d] = (counts + atStepZero + there - units) * 100 +
                       (static_cast<int>(m.cell(nb.x, nb.y).owner()) != side ? 100 : 0);
            present[d] = units;
            usable[d] = true;
        }
        // distanceAt reads the flood held in the model, which the next flood replaces, so this
        // must run for the picked unit before the loop below reads any distance.
        floodFromUnit(m, unit, u.operationPoints(), false);
        int best = -10000;
        int bestD = -1;
        for (int d = 0; d < 6; ++d) {
            if (!usable[d]) continue;
            const HexXY nb = neighbourOf(x, y, d);
            const int reached = distanceAt(m, nb.x, nb.y);
            if (reached == 0) continue;
            const bool there = u.hexX == nb.x && u.hexY == nb.y;
            // A full hex is closed to newcomers but remains a choice for a unit already in it.
            if (!there && present[d] >= maxStack) continue;
            const int cost = reached - floodStartValue;
            // A short march adds at most 100, as much as one unit less on the hex: score 200 at
            // cost 30 is worth 270, and beyond cost 100 the distance no longer counts.
            const int value = score[d] + (cost <= 100 ? 100 - cost : 0);
            if (value > best) {
                best = value;
                bestD = d;
            }
        }
        // When the unit's own hex rates best, moveUnitTo returns false and the unit keeps its
        // place without a move being counted.
        if (bestD >= 0) {
            const HexXY nb = neighbourOf(x, y, bestD);
            if (moveUnitTo(unit, nb.x, nb.y)) ++stats_.approachMoves;
        }
        approachScore_[pick] = static_cast<int16_t>(decayScore(approachScore_[pick]));
    }
    // The moves above leave a stack selected; it is dropped before the artillery is handled.
    ai_.host().moves->clearSelection(false);
}

// Spends the force's support allowance on the committed guns. Guns already in range are taken
// first and stay where they are; what is left of the allowance goes to guns that must march.
void ComputerAttacks::placeArtillery(int x, int y) {
    GameModel& m = model();
    const int force = m.state.forceToMove;
    // The check on the force keeps the index inside supportLimit; any other force gets no
    // artillery.
    int allowed = force >= forceUS && force <= forceAxis ? m.state.supportLimit[force] : 0;
    bool picked[committedArtillery] = {};
    // Each pick uses one of the allowance; the placement ends when none is left.
    while (allowed > 0 && ai_.mayGoOn()) {
        int pick = -1;
        bool pickInRange = false;
        int pickValue = 0;
        for (int k = 0; k < executing_.artilleryCount; ++k) {
            if (picked[k]) continue;
            const unitRecord& u = m.unit(executing_.artillery[k]);
            if (!onMapUnit(u) || !u.hasFlag(unitReady)) continue;
            const int d = hexDistance(u.hexX, u.hexY, x, y);
            const bool inRange = u.artilleryRange >= d;
            const int value = inRange ? u.artilleryRange : d;
            // A gun in range beats one out of range. Between two in range the shorter range wins,
            // and between two out of range the one nearer the target.
            if (pick < 0 || (inRange && !pickInRange) || (inRange == pickInRange && value < pickValue)) {
                pick = k;
                pickInRange = inRange;
                pickValue = value;
            }
        }
        if (pick < 0) break;
        picked[pick] = true;
        --allowed;
        // A gun in range has used up its share without moving: with an allowance of 2 and two guns
        // in range, a third one out of range is not brought up.
        if (pickInRange) continue;
        const int unit = executing_.artillery[pick];
        const unitRecord& u = m.unit(unit);
        ai_.refreshOccupancy();
        floodFromUnit(m, unit, u.operationPoints(), false);
        const int ux = u.hexX;
        const int uy = u.hexY;
        int bestX = -1;
        int bestY = -1;
        int bestFlood = 0;
        const SearchBox b = searchBox(ux, uy);
        for (int cx = b.minX; cx <= b.maxX; ++cx) {
            for (int cy = b.minY; cy <= b.maxY; ++cy) {
                if (!isOnMap(m, cx, cy) || m.cell(cx, cy).owner() == sideNone) continue;
                const int reached = distanceAt(m, cx, cy);
                // The gun's present hex needs no special case, since it was picked as out of range
                // and so fails this test there.
                if (reached == 0 || hexDistance(cx, cy, x, y) > u.artilleryRange) continue;
                if (ai_.unitsAt(cx, cy) >= maxStack || !ai_.holdsNoOtherForce(cx, cy)) continue;
                // The cheapest hex to reach wins, not the one nearest the target. The test on
                // bestX is needed because bestFlood starts at 0, which no reached hex could
                // undercut.
                if (bestX < 0 || reached < bestFlood) {
                    bestFlood = reached;
                    bestX = cx;
                    bestY = cy;
                }
            }
        }
        if (bestX >= 0 && moveUnitTo(unit, bestX, bestY)) ++stats_.artilleryMoves;
    }
}

// ---- the combat -----------------------------------------------------------------------------

bool ComputerAttacks::targetSurrounded(int x, int y) const {
    const GameModel& m = model();
    const int side = m.sideToMove();
    for (int d = 0; d < 6; ++d) {
        const HexXY n = neighbourOf(x, y, d);
        if (!isOnMap(m, n.x, n.y) || m.cell(n.x, n.y).owner() == sideNone) continue;
        bool covered = sideOnHex(m, n.x, n.y, side);
        for (int e = 0; e < 6 && !covered; ++e) {
            const HexXY a = neighbourOf(n.x, n.y, e);
            covered = onGrid(a.x, a.y) && sideOnHex(m, a.x, a.y, side);
        }
        if (!covered) return false;
    }
    return true;
}

// Matches a script entry of type 21 for the force to move, with both ends of its turn span
// included. Unlike isAttackPoint it ignores which group the entry names, so the point eases the
// odds for all of the force's groups.
bool ComputerAttacks::attackPointOfForce(int x, int y) const {
    const GameModel& m = model();
    for (const scriptElement& e : m.block.script) {
        if (e.type != 21 || e.force != m.state.forceToMove) continue;
        if (m.state.turn < e.e(3) || m.state.turn > e.e(4)) continue;
        if (e.e(7) == x && e.e(8) == y) return true;
    }
    return false;
}

// Looks for a script entry of type 26 in force this turn. An e(8) of 0 applies to all groups, and
// an e(6) of 0 sets no condition; otherwise the city in e(6) must satisfy cityOwnedBy with e(7).
bool ComputerAttacks::attackPermitted(int group) const {
    const GameModel& m = model();
    for (const scriptElement& e : m.block.script) {
        if (e.type != 26 || e.force != m.state.forceToMove) continue;
        if (m.state.turn < e.e(3) || m.state.turn > e.e(4)) continue;
        if (e.e(8) != 0 && e.e(8) != group) continue;
        if (e.e(6) == 0 || ai_.cityOwnedBy(e.e(6), e.e(7))) return true;
    }
    return false;
}

// Compares the column with what the terrain asks for after all reductions. A surrounded target of
// class 1 on an attack point starts at 4, drops by 2 and again by 2, and is accepted from column
// 0.
bool ComputerAttacks::acceptOdds(const CombatSession& session, int column, int x, int y, bool surrounded) const {
    const GameModel& m = model();
    // Defenders caught unprepared are attacked at any odds.
    if (session.combatRecord().noReadyDefender != 0) return true;
    const unsigned terrain = onGrid(x, y) ? m.cell(x, y).terrainClass() : 0;
    int required = requiredColumn(terrain);
    if (surrounded) required -= surroundedLowering(terrain);
    if (attackPointOfForce(x, y)) required -= 2;
    const sideSetup& own = m.state.sideToMove == sideAxis ? m.state.axis : m.state.allied;
    if (own.combatBonus == 2) required -= 1;
    // A permission replaces the terrain requirement with a flat minimum of 2, even where the
    // terrain would ask for 7.
    if (attackPermitted(group_) && column >= 2) return true;
    return column >= required;
}

// Sends the combat prepared in the session and keeps the statistics. It returns true only if the
// combat was sent; no combat is counted otherwise.
bool ComputerAttacks::sendCombat(CombatSession& session, int x, int y) {
    GameDispatcher& dispatcher = *ai_.host().dispatcher;
    MoveRules& moves = *ai_.host().moves;
    // The pending move becomes final before the combat changes the board around it.
    if (moves.undoAvailable()) moves.sendMoveCommit(0);
    // Empty: no enemy unit on the hex (a garrison marker may still defend a defended mark).
    const bool empty = countUnitsAtHex(model(), x, y) == 0;
    bool anyDefender = false;
    for (int16_t d : session.combatRecord().defenders) anyDefender = anyDefender || d != 0;
    const bool sent = session.combatResolveAndSend(dispatcher);
    dispatcher.poll();
    if (!sent) return false;
    ++stats_.combats;
    for (int16_t lost : session.combatRecord().attackerLossShare) stats_.attackerStepsLost += static_cast<uint32_t>(lost > 0 ? lost : 0);
    if (empty) ++stats_.emptyCombats;
    if (!anyDefender) ++stats_.undefendedCombats;
    bool again = false;
    // The list only serves the count of repeated attacks and prevents none; once it is full,
    // further hexes are not remembered.
    for (int k = 0; k < foughtCount_ && !again; ++k) again = fought_[k][0] == x && fought_[k][1] == y;
    if (again) {
        ++stats_.repeatedAttacks;
    } else if (foughtCount_ < foughtHexSlots) {
        fought_[foughtCount_][0] = static_cast<int16_t>(x);
        fought_[foughtCount_][1] = static_cast<int16_t>(y);
        ++foughtCount_;
    }
    callHook(ai_.host().screen.redrawMap);
    return true;
}

// Sets up the combat from the units now in place, judges the odds and fights or gives up. With
// final false it fights at any odds. It returns the odds column of the combat, or -1 if none took
// place.
int ComputerAttacks::resolveAiAttack(int x, int y, bool final) {
    GameModel& m = model();
    const int force = m.state.forceToMove;
    CombatSession session(m);
    session.combatSetNationality(force);
    session.combatSetupAtHex(x, y, true);
    const combatResult& r = session.combatRecord();
    const combatSetupRecord& setup = session.combatSetupRecordOf();
    for (int n = 0; n < maxAttackers; ++n) {
        if (r.attackers[n] == 0 || setup.attackerEligible[n] == 0) continue;
        // Toggling flips a unit's part in the combat, so only eligible attackers that were
        // committed to this attack are touched; others beside the target stay out.
        if (inList(executing_.attackers, executing_.attackerCount, r.attackers[n])) session.combatToggleParticipant(r.attackers[n]);
    }
    // The support allowance is asked for again on each pass, because every supporter added can use
    // it up.
    for (int n = 0; n < maxSupporters && session.combatMoreSupportAllowed() != 0; ++n) {
        const int s = r.supporters[n];
        if (s == 0 || !m.unit(s).hasFlag(unitReady)) continue;
        if (inList(executing_.artillery, executing_.artilleryCount, s)) session.combatToggleParticipant(s);
    }
    int column = session.combatComputeColumn();
    const bool surrounded = targetSurrounded(x, y);
    bool accepted = acceptOdds(session, column, x, y, surrounded);
    // The air settings are changed only when the first odds are refused. They alter the odds, so
    // the column must be computed and judged again.
    if (!accepted) {
        if (r.airStrike == 1) session.toggleAirStrike();
        if (r.aircraftSupport == 0) session.toggleAircraftSupport();
        column = session.combatComputeColumn();
        accepted = acceptOdds(session, column, x, y, surrounded);
    }
    // The hex is not chosen again in this group's turn, whether the combat was resolved or given
    // up: remembering only the ones given up let a group throw unit after unit at one hex.
    recordAttackedHex(x, y);
    // With no attacker taking part there is no combat to resolve: the attack is given up.
    if (session.combatAnyAttacker() != 0 && (!final || accepted) && sendCombat(session, x, y)) return column;
    ++stats_.givenUp;
    return -1;
}

// ---- the sweep ------------------------------------------------------------------------------

void ComputerAttacks::attackSweep() {
    GameModel& m = model();
    const int force = m.state.forceToMove;
    const int enemy = m.sideNotToMove();
    // Only permissions that name no group apply here. The sweep's combats count as one turn of
    // their own for the repeated-attack count.
    group_ = 0;
    foughtCount_ = 0;
    // Marks hexes whose units have had their try, so a stack of three enemy units leads to one
    // combat attempt and a refused hex is not set up again for the next unit in it.
    uint8_t tried[mapCells] = {};
    auto sweepAt = [&](int x, int y, bool defendedHex) {
        CombatSession session(m);
        session.combatSetNationality(force);
        session.combatSetupAtHex(x, y, true);
        if (session.combatRecord().attackers[0] == 0) return;
        // As the assault screen's "add all": every attacker allowed and the best supports.
        session.addEveryAllowedAttacker();
        session.addBestSupports(maxSupporters);
        if (session.attackTotal() == 0) return;
        const int column = session.combatComputeColumn();
        // A defended hex without units needs column 3 or better whatever its terrain; a hex with
        // units goes through the full odds rules.
        const bool accept = defendedHex ? column > 2 : acceptOdds(session, column, x, y, targetSurrounded(x, y));
        if (accept && sendCombat(session, x, y)) ++stats_.sweepCombats;
    };
    for (int i = 1; i < unitCount && ai_.mayGoOn(); ++i) {
        if (!ai_.enemyOnMap(i)) continue;
        const unitRecord& u = m.unit(i);
        const int c = GameModel::cellIndex(u.hexX, u.hexY);
        if (tried[c] != 0 || countEnemyHexesAroundHex(m, u.hexX, u.hexY) == 0) continue;
        tried[c] = 1;
        sweepAt(u.hexX, u.hexY, false);
    }
    for (int x = mapColumns - 1; x >= 0 && ai_.mayGoOn(); --x) {
        for (int y = mapRows - 1; y >= 0; --y) {
            if (!isOnMap(m, x, y)) continue;
            const mapCell& c = m.cell(x, y);
            if (static_cast<int>(c.owner()) != enemy || !c.hasFlag(anyDefendedMark)) continue;
            // Hexes with units were dealt with in the first loop, so only empty ones are left for
            // this one.
            if (countUnitsAtHex(m, x, y) != 0 || countEnemyHexesAroundHex(m, x, y) == 0) continue;
            // As in the planning: a mark is worth a combat on a place or an attack point only.
            if (cityAtHex(m, x, y) == 0 && !attackPointOfForce(x, y)) continue;
            sweepAt(x, y, true);
        }
    }
}

} // namespace tavik
