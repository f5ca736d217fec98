/*
 * Shares out the rolled losses among single units and picks a retreat hex for the defenders,
 * writing the choices into the combatResult rather than onto the units. combatAllocateLosses
 * serves the attackers, then the defenders, and calls planRetreats last, because the retreat plan
 * reads the loss shares and can add to them. Choices are made by score, and loop direction settles
 * ties, so changing a loop's order changes results.
 */
#include "game/model/rules/combatLosses.h"

#include <cstring>

#include "game/model/rules/combatSetup.h"
#include "game/model/rules/ruleHooks.h"
#include "game/model/records/hexGeometry.h"
#include "game/model/records/deterministic.h"

namespace tavik {

namespace {

bool isMarker(const GameModel& model, int slot) { return model.unit(slot).unitClass == classGarrisonMarker; }

// Steps count down to 0 and a unit at step 0 still stands, hence the + 1. A unit at step 2 with
// one loss allocated has 2 left; at 0 left it is eliminated.
int stepsLeft(const GameModel& model, int slot, int allocated) { return model.unit(slot).step - allocated + 1; }

// Defended marks of the side that is attacking (the side to move).
uint32_t attackerDefendedMarks(const GameModel& model) {
    return model.sideToMove() == sideAxis ? (cellAxisWeakDefended | cellAxisStrongDefended)
                                          : (cellAlliedWeakDefended | cellAlliedStrongDefended);
}

bool roadBetween(const GameModel& model, int x, int y, int d) { return model.cell(x, y).hasRoadToward(d); }

} // namespace

// ---- allocation ------------------------------------------------------------------------------

void combatAllocateLosses(GameModel& model, combatResult& r) {
    std::memset(r.defenderLossShare, 0, sizeof(r.defenderLossShare));
    std::memset(r.attackerLossShare, 0, sizeof(r.attackerLossShare));
    // These words hold the retreat directions. A defender that gets none must read 0, so old
    // values are cleared before planRetreats fills some in.
    std::memset(r.reserved29, 0, sizeof(r.reserved29));
    r.garrisonLost = 0;

    for (int k = 0; k < r.attackerLosses; ++k) {
        int best = -1;
        int bestScore = 0;
        for (int n = maxAttackers - 1; n >= 0; --n) {
            const int slot = r.attackers[n];
            if (slot == 0 || r.attackerTakesPart[n] == 0) continue;
            const int left = stepsLeft(model, slot, r.attackerLossShare[n]);
            if (left <= 0) continue;
            const int attack = model.unit(slot).attackAtStep();
            // Steps left weigh 30 each and low attack strength adds at most 20, so the fullest
            // unit pays first and weakness decides between equals. Three steps with attack 8 score
            // 12 + 90 + 1 = 103; two steps with attack 2 score 18 + 60 + 1 = 79.
            const int score = (attack < 20 ? 20 - attack : 0) + 30 * left + 1;
            // The strict comparison with a falling index gives ties to the highest slot.
            if (score > bestScore) {
                bestScore = score;
                best = n;
            }
        }
        // No participant has a step left, so the remaining losses are dropped.
        if (best < 0) break;
        ++r.attackerLossShare[best];
    }

    // Defenders caught unprepared give ground or lose a step more.
    if (r.noReadyDefender != 0) {
        // Must precede the defender loop, which uses the raised total. Two losses without a
        // retreat become three with one; no loss and no retreat becomes a retreat; a retreat alone
        // gains one loss.
        if (r.defenderLosses > 0) {
            r.defenderRetreats = 1;
            ++r.defenderLosses;
        } else if (r.defenderRetreats == 0) {
            r.defenderRetreats = 1;
        } else {
            r.defenderLosses = 1;
        }
    }

    for (int k = 0; k < r.defenderLosses; ++k) {
        int best = -1;
        int bestScore = 0;
        for (int n = maxDefenders - 1; n >= 0; --n) {
            const int slot = r.defenders[n];
            if (slot == 0) continue;
            // Two losses are the most a defender takes here. planRetreats can add one more, which
            // gives the limit of 3 that checkCombatRecord accepts.
            if (stepsLeft(model, slot, r.defenderLossShare[n]) <= 0 || r.defenderLossShare[n] >= 2) continue;
            // A marker scores 1 and a real unit at least 35, so a marker is hit only when no unit
            // can take the loss; that hit ends the allocation.
            int score = 1;
            if (!isMarker(model, slot)) {
                const int defence = model.unit(slot).defenceAtStep();
                score = (defence < 20 ? 20 - defence : 0) + 30 * stepsLeft(model, slot, r.defenderLossShare[n]) + 5;
            }
            if (score > bestScore) {
                bestScore = score;
                best = n;
            }
        }
        if (best < 0) break;
        ++r.defenderLossShare[best];
        if (isMarker(model, r.defenders[best])) {
            r.garrisonLost = 1;
            break;
        }
    }

    if (r.defenderRetreats != 0) {
        for (int n = 0; n < maxDefenders; ++n) {
            if (r.defenders[n] != 0 && isMarker(model, r.defenders[n]) && r.defenderLossShare[n] == 0) r.defenderLossShare[n] = 1;
        }
        planRetreats(model, r);
    }
}

void planRetreats(GameModel& model, combatResult& r) {
    const int x = r.targetX;
    const int y = r.targetY;
    if (!onGrid(x, y)) return;
    const int attacking = model.sideToMove();
    const int defending = model.sideNotToMove();

    // The defenders' nearest city of their own.
    int cityX = -1;
    int cityY = -1;
    int cityDistance = farAway;
    for (int i = 0; i < cityCount; ++i) {
        const cityRecord& c = model.cities[i];
        if (!c.used() || !onGrid(c.hexX, c.hexY)) continue;
        if (model.cell(c.hexX, c.hexY).owner() != static_cast<unsigned>(defending)) continue;
        const int d = hexDistance(x, y, c.hexX, c.hexY);
        if (d < cityDistance) {
            cityDistance = d;
            cityX = c.hexX;
            cityY = c.hexY;
        }
    }

    OccupancyScan scan;
    scan.build(model);
    bool open[6] = {};
    bool riverMark[6] = {};
    int score[6] = {};
    int unitsThere[6] = {};
    for (int d = 5; d >= 0; --d) {
        const HexXY n = neighbourOf(x, y, d);
        if (!isOnMap(model, n.x, n.y) || model.cell(n.x, n.y).owner() == sideNone) continue;
        const mapCell& c = model.cell(n.x, n.y);
        if (c.hasFlag(attackerDefendedMarks(model)) || scan.hasSide(n.x, n.y, attacking)) continue;
        // Hexes with the attacker's units or defended marks never get this far, and they stay
        // closed to every defender.
        open[d] = true;
        unitsThere[d] = scan.units(n.x, n.y);
        const unsigned f = model.cell(x, y).hexsideFeature(d);
        const bool road = roadBetween(model, x, y, d);
        int s = 0;
        // The score is built in digits: 500 for a dry or road crossing, 200 for no attacker beside
        // the hex, 100 for an empty hex, and up to 20 for closeness to the city. A dry, quiet,
        // empty hex 4 from the city scores 816. The city part stays below 100, so the hundreds can
        // be read back later.
        if (road || !isRiverFeature(f)) s += 500;
        if (!road && (f == hexsideMajorRiver || f == hexsideMajorRiverBlown)) riverMark[d] = true;
        bool attackerNear = false;
        for (int e = 0; e < 6 && !attackerNear; ++e) {
            const HexXY m = neighbourOf(n.x, n.y, e);
            attackerNear = scan.hasSide(m.x, m.y, attacking);
        }
        if (!attackerNear) s += 200;
        if (unitsThere[d] == 0) s += 100;
        if (cityX >= 0) {
            const int dist = hexDistance(n.x, n.y, cityX, cityY);
            s += 20 - (dist < 20 ? dist : 20);
        }
        score[d] = s;
    }

    int16_t* directions = retreatWords(r);
    bool done[maxDefenders] = {};
    for (;;) {
        // The next defender by priority (the first found on equal priority).
        int next = -1;
        int bestPriority = -1;
        for (int n = 0; n < maxDefenders; ++n) {
            const int slot = r.defenders[n];
            if (slot == 0 || done[n] || isMarker(model, slot)) continue;
            const int left = stepsLeft(model, slot, r.defenderLossShare[n]);
            if (left <= 0) continue;
            // The strongest defenders choose first, before the better hexes fill up.
            const int priority = model.unit(slot).defenceAtStep() + 30 * left;
            if (priority > bestPriority) {
                bestPriority = priority;
                next = n;
            }
        }
        if (next < 0) break;
        done[next] = true;
        const unitRecord& u = model.unit(r.defenders[next]);
        const bool crossesMajorRiver = (u.unitClass >= 5 && u.unitClass <= 12) || u.unitClass == classGarrisonMarker;
        int chosen = -1;
        int chosenScore = -1;
        for (int d = 5; d >= 0; --d) {
            // Three units fill a hex. A major river without a road is closed to classes outside
            // the ones tested above.
            if (!open[d] || unitsThere[d] >= 3 || (riverMark[d] && !crossesMajorRiver)) continue;
            if (score[d] > chosenScore) {
                chosenScore = score[d];
                chosen = d;
            }
        }
        const int left = stepsLeft(model, r.defenders[next], r.defenderLossShare[next]);
        if (chosen < 0) {
            // With no way out the unit loses a step instead, and its direction stays 0.
            ++r.defenderLossShare[next];
            continue;
        }
        const int hundreds = chosenScore / 100;
        const bool exposed = hundreds == 1 || hundreds == 2 || hundreds == 5 || hundreds == 6;
        // An empty hex has its 100 already, so the exposed values here are 1 and 6: an attacker
        // stands beside it. A score of 616 costs a step, 816 does not. The last step is spared, so
        // the unit survives to retreat.
        if (exposed && unitsThere[chosen] == 0 && left > 1) ++r.defenderLossShare[next];
        // Stored as 1 to 6, because 0 means no retreat.
        directions[next] = static_cast<int16_t>(chosen + 1);
        // The count is kept by hand because the scan is not rebuilt. The scores stay as they were,
        // so later defenders may follow into the same hex until it holds three.
        ++unitsThere[chosen];
    }
}

} // namespace tavik
