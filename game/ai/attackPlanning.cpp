// Attack planning: what a group's ready units can reach, rated by the odds they could bring,
// the best target not yet attacked in the group's turn, and the divisions, single units and artillery
// committed to it.
#include <bit>
#include <cstring>

#include "game/ai/computerAttacks.h"
#include "game/ai/computerOpponent.h"
#include "game/model/rules/combatSetup.h"
#include "game/model/rules/combatTable.h"
#include "game/model/records/hexGeometry.h"
#include "game/model/rules/movement.h"
#include "game/model/records/deterministic.h"

namespace tavik {

namespace {

// Turns a formation key into an index from 0: key 1001 gives 0 and 1003 gives 2. Keys outside the
// range of divisions give -1, which chooseAndCommit treats as belonging to no division.
int divisionOf(const unitRecord& u) {
    const int index = u.formationKey - 1001;
    return index >= 0 && index < divisionCount ? index : -1;
}

// Readiness alone is not enough: a unit whose attack strength at its present step is 0 adds
// nothing to the odds and is not listed as an attacker.
bool readyAttacker(const unitRecord& u) { return u.hasFlag(unitReady) && u.attackAtStep() != 0; }

// Each mask joins the marks of both sides, so the defence of a hex can be rated without asking
// which side set the mark.
constexpr uint32_t weakMarks = cellAlliedWeakDefended | cellAxisWeakDefended;
constexpr uint32_t strongMarks = cellAlliedStrongDefended | cellAxisStrongDefended;

} // namespace

GameModel& ComputerAttacks::model() const { return ai_.model(); }

// Filling with 0xff bytes makes each int16_t coordinate -1, the value that recordAttackedHex and
// attackedCount take for a free slot. Zeroes would not do, because 0 is read as a recorded column.
void ComputerAttacks::forgetGroupTurn() {
    planCalls_ = 0;
    std::memset(attacked_, 0xff, sizeof(attacked_));
    foughtCount_ = 0;
}

// Setting the last group to -1 makes the first planGroupAttack of the turn start afresh, even if
// it names the group that was planned last in the turn before.
void ComputerAttacks::beginTurn() {
    lastGroup_ = -1;
    forgetGroupTurn();
}

int ComputerAttacks::attackedCount() const {
    int n = 0;
    for (const auto& h : attacked_) n += h[0] >= 0 ? 1 : 0;
    return n;
}

// Slots are filled from the end of the array, and a hex already recorded takes no second one. If
// no slot is free the hex is not remembered.
void ComputerAttacks::recordAttackedHex(int x, int y) {
    if (attacked(x, y)) return;
    for (int k = attackedHexSlots - 1; k >= 0; --k) {
        if (attacked_[k][0] >= 0) continue;
        attacked_[k][0] = static_cast<int16_t>(x);
        attacked_[k][1] = static_cast<int16_t>(y);
        return;
    }
}

bool ComputerAttacks::attacked(int x, int y) const {
    for (const auto& h : attacked_) {
        if (h[0] == x && h[1] == y) return true;
    }
    return false;
}

// The stricter form of attackPointOfForce: the entry must also name this group in e(6). Planning
// uses it so that one group is not drawn to another group's point.
bool ComputerAttacks::isAttackPoint(int x, int y, int group) const {
    const GameModel& m = model();
    for (const scriptElement& e : m.block.script) {
        if (e.type != 21 || e.force != m.state.forceToMove) continue;
        if (m.state.turn < e.e(3) || m.state.turn > e.e(4)) continue;
        if (e.e(6) == group && e.e(7) == x && e.e(8) == y) return true;
    }
    return false;
}

// Gives the lowest cost at which the unit flooded last can get next to the hex, or 0 if it cannot.
// Neighbours reached at 6 and 9 above the flood's start value give 6. The caller must flood from
// the attacker first.
int ComputerAttacks::reachCost(int x, int y) const {
    const GameModel& m = model();
    int best = 0;
    for (int d = 0; d < 6; ++d) {
        const HexXY n = neighbourOf(x, y, d);
        if (!isOnMap(m, n.x, n.y) || m.cell(n.x, n.y).owner() == sideNone) continue;
        // An unreached hex reads 0 and is dropped by the same comparison as the start hex.
        const int reached = distanceAt(m, n.x, n.y);
        // The attacker's own hex (the flood's start) costs nothing and does not count.
        if (reached <= floodStartValue) continue;
        const int cost = reached - floodStartValue;
        if (best == 0 || cost < best) best = cost;
    }
    return best;
}

// Tells whether an enemy hex without units is worth going for; the advance asks it too. The tests
// run from terrain to hasty defence to attack point, and the first that holds decides.
bool ComputerAttacks::worthwhileEmptyTarget(int x, int y, int group) const {
    const GameModel& m = model();
    const mapCell& c = m.cell(x, y);
    if (c.terrainClass() >= 4) return true;
    const unsigned hasty = c.hastyDefence();
    if (hasty == 0 || hasty >= 4) return true;
    if (isAttackPoint(x, y, group)) return true;
    // The hex and its six neighbours give at most 7 here. The result is true from 4 on, so a hex
    // with a road needs three neighbours with roads, and one without needs four.
    int roads = c.roadLinks() != 0 ? 1 : 0;
    for (int d = 0; d < 6; ++d) {
        const HexXY n = neighbourOf(x, y, d);
        if (!isOnMap(m, n.x, n.y)) continue;
        const mapCell& nc = m.cell(n.x, n.y);
        if (nc.owner() != sideNone && nc.roadLinks() != 0) ++roads;
    }
    return roads > 3;
}

// Fills a free entry with what does not depend on the attacker: the open hexsides, the own units
// nearby and the defence. The marker doubles as the sign that the entry is in use, so every branch
// must leave it other than 0.
void ComputerAttacks::setUpTarget(AttackTarget& t, int kind, int x, int y) {
    GameModel& m = model();
    t = AttackTarget{};
    t.x = static_cast<int16_t>(x);
    t.y = static_cast<int16_t>(y);
    for (int d = 0; d < 6; ++d) {
        const HexXY n = neighbourOf(x, y, d);
        if (!isOnMap(m, n.x, n.y) || m.cell(n.x, n.y).owner() == sideNone) continue;
        int own = 0;
        for (int i = 1; i < unitCount; ++i) {
            const unitRecord& u = m.unit(i);
            if (ai_.ownUnit(i) && u.hexX == n.x && u.hexY == n.y) ++own;
        }
        t.friendsAdjacent = static_cast<uint8_t>(t.friendsAdjacent + own);
        int column = 0;
        if (classifyAttackHexside(m, x, y, d, column) != 0) t.hexsideMask = static_cast<uint8_t>(t.hexsideMask | (1u << d));
    }
    const mapCell& c = m.cell(x, y);
    // A weak mark counts 1 and a strong one 2, so a hex carrying both adds 3 to its defence.
    const int marks = (c.hasFlag(weakMarks) ? 1 : 0) + (c.hasFlag(strongMarks) ? 2 : 0);
    if (kind == targetUnits) {
        int units = 0;
        int steps = 0;
        int defence = 0;
        for (int i = 1; i < unitCount; ++i) {
            const unitRecord& u = m.unit(i);
            if (!ai_.enemyOnMap(i) || u.hexX != x || u.hexY != y) continue;
            ++units;
            steps += u.step + 1;
            int d = u.defenceAtStep();
            // Halving comes before the entrenchment bonus and both round down, so the order
            // affects the result: a defence of 7 becomes 3 and then 3 + 1 = 4, whereas the bonus
            // first would give 10 and then 5.
            if (!u.hasFlag(static_cast<uint16_t>(unitReady | unitFullDefence))) d /= 2;
            if (u.hasFlag(unitEntrenched)) d += d / 2;
            defence += d;
        }
        t.marker = static_cast<int16_t>(units < 1 ? 1 : (units > maxStack ? maxStack : units));
        t.defence = static_cast<int16_t>(defence + marks);
        // A unit counts one more than its step, so the sum is 1 only for a single unit at step 0.
        // Such a target is given fewer attackers later.
        t.weak = steps <= 1 ? 1 : 0;
    } else if (kind == targetDefendedMark) {
        t.marker = 5;
        t.defence = static_cast<int16_t>(marks);
        t.weak = 1;
    } else {
        t.marker = 4;
    }
}

// Adds an attacker to the target at this hex, opening a free entry if there is none yet. When all
// entries are in use the target is dropped, so the units and hexes scanned first have the better
// chance of a place.
void ComputerAttacks::addAttacker(int kind, int attacker, int cost, int x, int y) {
    AttackTarget* t = nullptr;
    for (AttackTarget& s : targets_) {
        if (s.marker != 0 && s.x == x && s.y == y) {
            t = &s;
            break;
        }
    }
    if (t == nullptr) {
        for (AttackTarget& s : targets_) {
            if (s.marker == 0) {
                t = &s;
                break;
            }
        }
        if (t == nullptr) return;
        setUpTarget(*t, kind, x, y);
    }
    // One entry per attacker: a hex of three enemy units is one target, not three.
    bool listed = false;
    for (int k = 0; k < t->count; ++k) listed = listed || t->attackers[k] == attacker;
    if (!listed && t->count < attackTargetAttackers) {
        t->attackers[t->count] = static_cast<int16_t>(attacker);
        t->reachCost[t->count] = static_cast<int16_t>(cost);
        ++t->count;
    }
    const GameModel& m = model();
    // Gathers over all attackers the open hexsides from which the target can be reached;
    // rateTargets turns their number into a direction shift. The distances are those of the
    // attacker flooded last, so this must run before the next flood.
    for (int d = 0; d < 6; ++d) {
        if ((t->hexsideMask & (1u << d)) == 0) continue;
        const HexXY n = neighbourOf(x, y, d);
        if (distanceAt(m, n.x, n.y) != 0) t->sidesMask = static_cast<uint8_t>(t->sidesMask | (1u << d));
    }
}

// Lists the group's possible targets first and then floods once per ready attacker, reading the
// costs to all of them from that one flood. This keeps the costly flood out of the loops over
// targets.
void ComputerAttacks::collectTargets() {
    GameModel& m = model();
    const int enemy = m.sideNotToMove();
    // The hexes worth listing do not depend on the attacker: gather them once.
    int16_t unitHexes[unitCount][2];
    int unitHexCount = 0;
    for (int i = 1; i < unitCount; ++i) {
        if (!ai_.enemyOnMap(i)) continue;
        const unitRecord& u = m.unit(i);
        const int city = ai_.objectiveOf(u);
        if (city == 0 || ai_.cityGroup(city) != group_) continue;
        bool seen = false;
        // Enemy units sharing a hex give one target hex, which also keeps the list within one row
        // per unit.
        for (int k = 0; k < unitHexCount && !seen; ++k) seen = unitHexes[k][0] == u.hexX && unitHexes[k][1] == u.hexY;
        if (seen) continue;
        unitHexes[unitHexCount][0] = u.hexX;
        unitHexes[unitHexCount][1] = u.hexY;
        ++unitHexCount;
    }
    // Units of both sides count here, so a hex goes to the empty list only if nobody stands on it.
    uint8_t occupied[mapCells] = {};
    for (int i = 1; i < unitCount; ++i) {
        const unitRecord& u = m.unit(i);
        if (onMapUnit(u)) occupied[GameModel::cellIndex(u.hexX, u.hexY)] = 1;
    }
    struct EmptyHex {
        int16_t x, y;
        int16_t kind;
    };
    static_assert(sizeof(EmptyHex) == 6);
    EmptyHex empties[mapCells];
    int emptyCount = 0;
    for (int x = mapColumns - 1; x >= 0; --x) {
        for (int y = mapRows - 1; y >= 0; --y) {
            if (!isOnMap(m, x, y)) continue;
            const mapCell& c = m.cell(x, y);
            if (static_cast<int>(c.owner()) != enemy || occupied[GameModel::cellIndex(x, y)] != 0) continue;
            // A combat never takes the hex (the attackers capture only their own hexes): against
            // an empty hex it gains something only where a defended mark is to
            // be cleared (its garrison marker defends, and a loss or a retreat clears the mark),
            // and that is worth a combat only where the hex itself is worth taking: a place, or
            // an attack point of the group. The rest is taken by moving in, which the advance
            // does; a combat there could only cost the attackers steps.
            if (!c.hasFlag(anyDefendedMark)) continue;
            if (cityAtHex(m, x, y) == 0 && !isAttackPoint(x, y, group_)) continue;
            if (!worthwhileEmptyTarget(x, y, group_)) continue;
            const int city = nearestHeldCity(m, x, y, true);
            if (city == 0 || ai_.cityGroup(city) != group_) continue;
            empties[emptyCount++] = EmptyHex{static_cast<int16_t>(x), static_cast<int16_t>(y),
                                             targetDefendedMark};
        }
    }
    if (unitHexCount == 0 && emptyCount == 0) return;
    for (int i = 1; i < unitCount && ai_.mayGoOn(); ++i) {
        if (!ai_.ownUnit(i)) continue;
        const unitRecord& u = m.unit(i);
        if (u.aiGroup != group_ || !readyAttacker(u)) continue;
        // The costs read below hold for this unit only; without a new flood they would be those of
        // the unit before.
        floodFromUnit(m, i, u.operationPoints(), false);
        for (int k = 0; k < unitHexCount; ++k) {
            const int cost = reachCost(unitHexes[k][0], unitHexes[k][1]);
            if (cost != 0) addAttacker(targetUnits, i, cost, unitHexes[k][0], unitHexes[k][1]);
        }
        for (int k = 0; k < emptyCount; ++k) {
            const int cost = reachCost(empties[k].x, empties[k].y);
            if (cost != 0) addAttacker(empties[k].kind, i, cost, empties[k].x, empties[k].y);
        }
    }
}

// Turns each target's attack, defence and reachable sides into a class from 0 to 12, by which
// chooseAndCommit ranks them.
void ComputerAttacks::rateTargets() {
    const GameModel& m = model();
    for (AttackTarget& t : targets_) {
        if (t.marker == 0) continue;
        int attack = 0;
        // At most the first eight attackers count, so a long list of candidates does not inflate
        // the odds beyond that.
        for (int k = 0; k < t.count && k < 8; ++k) {
            const unitRecord& u = m.unit(t.attackers[k]);
            if (u.hasFlag(unitReady)) attack += u.attackAtStep();
        }
        t.attack = static_cast<int16_t>(attack);
        const bool point = isAttackPoint(t.x, t.y, group_);
        // The 12 added for an attack point lifts it to the top of the scale: base column 3 without
        // a shift gives 15, cut to 12. The clamp comes before the limit for defended marks, which
        // holds them at 7 unless they are attack points.
        int cls = baseOddsColumn(attack, t.defence) + (point ? 12 : 0) + directionShiftFor(std::popcount(t.sidesMask));
        cls = cls < 0 ? 0 : (cls > 12 ? 12 : cls);
        if (t.marker == 5 && !point && cls > 7) cls = 7;
        t.attackClass = static_cast<uint8_t>(cls);
    }
}

// Picks the best target and fills chosen_ with the units to send, whole divisions first, then
// single units, then artillery. It returns false, leaving chosen_ as it was, if no target
// qualifies.
bool ComputerAttacks::chooseAndCommit() {
    GameModel& m = model();
    // A target only single-step units can reach is not attacked.
    for (AttackTarget& t : targets_) {
        if (t.marker == 0) continue;
        bool sturdy = false;
        for (int k = 0; k < t.count && !sturdy; ++k) sturdy = m.unit(t.attackers[k]).highestStep > 0;
        if (!sturdy) t.marker = 0;
    }
    int best = -1;
    for (int s = 0; s < attackTargetSlots; ++s) {
        const AttackTarget& t = targets_[s];
        if (t.marker == 0 || t.attackClass < minClass_ || attacked(t.x, t.y)) continue;
        if (best < 0) {
            best = s;
            continue;
        }
        const AttackTarget& b = targets_[best];
        // The higher class wins. On equal class the stronger defence wins, and on equal defence
        // the later entry.
        if (t.attackClass > b.attackClass || (t.attackClass == b.attackClass && t.defence >= b.defence)) best = s;
    }
    if (best < 0) return false;
    const AttackTarget& t = targets_[best];
    chosen_ = ChosenAttack{};
    chosen_.x = t.x;
    chosen_.y = t.y;
    chosen_.attackClass = t.attackClass;

    // Despite its name, singles limits the whole attacker list, divisions included. With the
    // default of 9, two divisions bringing three units each leave room for three single units; if
    // the divisions bring nine or more, none is added.
    int divisions = 2;
    int singles = 9;
    if (t.marker == 4) {
        divisions = 0;
        singles = 1;
    } else if (weakAttack_) {
        divisions = 1;
        singles = 4;
    } else if (t.weak != 0) {
        divisions = 1;
        singles = 3;
    }
    // Comes last so that it overrides the smaller forces above: a well defended attack point gets
    // the full effort even in a weak attack.
    if (t.defence > 4 && isAttackPoint(t.x, t.y, group_)) {
        divisions = 3;
        singles = 12;
    }

    // Candidates: the entries holding a ready unit, with their division and value.
    int division[attackTargetAttackers];
    int value[attackTargetAttackers];
    bool candidate[attackTargetAttackers] = {};
    bool taken[attackTargetAttackers] = {};
    for (int k = 0; k < t.count; ++k) {
        const unitRecord& u = m.unit(t.attackers[k]);
        candidate[k] = u.hasFlag(unitReady);
        division[k] = divisionOf(u);
        // Lower is better. Units with many operation points carry a surcharge, so at equal cost
        // the slower ones are taken first: at cost 6, a unit with 20 points has value 14 and one
        // with 10 points has 6.
        value[k] = t.reachCost[k] + (u.operationPoints() >= 14 ? 4 : 0) + (u.operationPoints() >= 20 ? 4 : 0);
    }
    // A division counts when two or more of its units are listed; when no division is to be
    // committed, every unit is a single unit.
    bool counting[attackTargetAttackers] = {};
    for (int k = 0; k < t.count && divisions > 0; ++k) {
        if (!candidate[k] || division[k] < 0) continue;
        int same = 0;
        for (int j = 0; j < t.count; ++j) same += candidate[j] && division[j] == division[k] ? 1 : 0;
        counting[k] = same >= 2;
    }
    auto commit = [&](int k) {
        taken[k] = true;
        if (chosen_.attackerCount < committedAttackers) chosen_.attackers[chosen_.attackerCount++] = t.attackers[k];
    };
    // The cheapest unit still free decides which division comes next, and then all its listed
    // units are committed together, even those with a high cost.
    for (int n = 0; n < divisions && chosen_.attackerCount < committedAttackers; ++n) {
        int pick = -1;
        for (int k = 0; k < t.count; ++k) {
            if (!candidate[k] || !counting[k] || taken[k]) continue;
            if (pick < 0 || value[k] < value[pick]) pick = k;
        }
        if (pick < 0) break;
        const int dv = division[pick];
        for (int k = 0; k < t.count; ++k) {
            if (candidate[k] && counting[k] && !taken[k] && division[k] == dv) commit(k);
        }
    }
    while (chosen_.attackerCount < singles && chosen_.attackerCount < committedAttackers) {
        int pick = -1;
        for (int k = 0; k < t.count; ++k) {
            // Each single unit is taken once.
            if (!candidate[k] || counting[k] || taken[k] || value[k] == 0) continue;
            if (pick < 0 || value[k] < value[pick]) pick = k;
        }
        if (pick < 0) break;
        commit(pick);
    }

    const int force = m.state.forceToMove;
    int limit = force >= forceUS && force <= forceAxis ? m.state.supportLimit[force] : 0;
    // The force's support limit may exceed the array, so it is cut to the array's size.
    if (limit > committedArtillery) limit = committedArtillery;
    // Guns are taken in unit order, not by distance, until the limit is reached.
    for (int i = 1; i < unitCount && chosen_.artilleryCount < limit; ++i) {
        if (!ai_.ownUnit(i)) continue;
        const unitRecord& u = m.unit(i);
        if (u.aiGroup != group_ || !u.hasFlag(unitReady)) continue;
        if (u.unitClass != classArtillery && u.unitClass != classRocket) continue;
        // Estimates whether the gun can march into range: half its operation points plus its
        // range, less 2. With 8 points and range 6 it is taken up to 4 + 6 - 2 = 8 hexes from the
        // target.
        if (u.operationPoints() / 2 + u.artilleryRange - 2 < hexDistance(u.hexX, u.hexY, t.x, t.y)) continue;
        chosen_.artillery[chosen_.artilleryCount++] = static_cast<int16_t>(i);
    }
    return true;
}

// Plans and carries out one attack for the group. The result tells the caller whether another call
// is worthwhile: it is false when no target was chosen or the group's calls are used up.
bool ComputerAttacks::planGroupAttack(int group, bool weakAttack, int minClass) {
    group_ = group;
    weakAttack_ = weakAttack;
    minClass_ = minClass;
    // Hexes attacked earlier are remembered as long as calls name the same group, so the next call
    // turns to another target; a change of group clears them.
    if (group != lastGroup_) {
        lastGroup_ = group;
        forgetGroupTurn();
    }
    // Targets are rebuilt on every call because the attack before it moved units and may have
    // removed some.
    for (AttackTarget& t : targets_) t = AttackTarget{};
    chosen_ = ChosenAttack{};
    collectTargets();
    rateTargets();
    // The time check comes before the choice, so a target list cut short by an early end is not
    // acted on.
    const bool chosen = ai_.mayGoOn() && chooseAndCommit();
    if (chosen) {
        ++stats_.planned;
        executeAttack(chosen_);
    }
    ++planCalls_;
    return chosen && planCalls_ < planCallsPerGroup;
}

} // namespace tavik
