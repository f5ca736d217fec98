/*
 * Builds the two sides of an assault on one hex, turns them into an odds column and rolls the
 * result. A session works on the model's single combat record together with its own setup_
 * figures, and entry n of a list in one belongs to entry n in the other. The force is set first,
 * then optionally the assault group, then the target hex; that last step lists the units, works
 * out their strengths and computes the first column. Later changes to who takes part only flip
 * flags in the record and recompute the column from the stored strengths. The garrison marker
 * helpers serve the same set-up, which counts a marker due on the target without placing it.
 */
#include "game/model/rules/combatSetup.h"

#include <cstring>

#include "game/model/messages/GameDispatcher.h"
#include "game/model/rules/combatTable.h"
#include "game/model/rules/fogOfWar.h"
#include "game/model/records/hexGeometry.h"
#include "game/model/records/modelDice.h"
#include "game/model/rules/ruleHooks.h"
#include "game/model/records/deterministic.h"

namespace tavik {

namespace {

// Formation keys from 1001 upwards map to division indexes from 0, so 1003 gives 2. A key outside
// the table gives -1, which callers take as belonging to no division and so earning no bonus.
int divisionIndexOf(const unitRecord& u) {
    const int index = u.formationKey - 1001;
    return index >= 0 && index < divisionCount ? index : -1;
}

// Steps of the units on (x, y) on the map; with attackOnly only those with attack at their step.
int stepsOnHex(const GameModel& model, int x, int y, bool attackOnly) {
    int steps = 0;
    for (int i = 1; i < unitCount; ++i) {
        const unitRecord& u = model.unit(i);
        if (!u.hasFlag(unitOnMap) || u.hexX != x || u.hexY != y) continue;
        if (attackOnly && u.attackAtStep() == 0) continue;
        // The step field counts from zero, so a unit at step 0 still adds one step and one at step
        // 2 adds three.
        steps += u.step + 1;
    }
    return steps;
}

bool hexOnMapAndOwned(const GameModel& model, int x, int y) {
    return isOnMap(model, x, y) && model.cell(x, y).owner() != sideNone;
}

// Every member of the division stands on the map within 2 hexes of another member.
bool divisionHoldsTogether(const GameModel& model, int division) {
    const divisionRecord& dv = model.block.divisions[division];
    int slots[4];
    int n = 0;
    for (int16_t id : dv.members) {
        if (id == 0) continue;
        const int slot = unitSlotOfId(model, id);
        // One member off the map, or one without a slot, is enough to deny the whole division its
        // defence bonus.
        if (slot == 0 || !model.unit(slot).hasFlag(unitOnMap)) return false;
        slots[n++] = slot;
    }
    // A lone member has nobody to stand near.
    if (n < 2) return false;
    // Nearness is tested member by member, not for the group as a whole: with four members, two
    // pairs standing far apart still pass, since each unit has a partner within 2 hexes.
    for (int i = 0; i < n; ++i) {
        bool near = false;
        for (int j = 0; j < n && !near; ++j) {
            if (i == j) continue;
            const unitRecord& a = model.unit(slots[i]);
            const unitRecord& b = model.unit(slots[j]);
            near = hexDistance(a.hexX, a.hexY, b.hexX, b.hexY) <= 2;
        }
        if (!near) return false;
    }
    return true;
}

} // namespace

// ---- garrison markers ------------------------------------------------------------------------

int garrisonMarkerKind(const GameModel& model, int x, int y) {
    // The kind returned is an index into garrisonMarkerIds, with 0 for no marker. A fortified line
    // is tested first and gives 5 whichever side defends; otherwise only the marks of the side not
    // to move are looked at.
    if (!onGrid(x, y)) return 0;
    const mapCell& c = model.cell(x, y);
    if (c.fortifiedLine()) return 5;
    // With both marks set the strong marker stands for the hex: adding the two kinds would
    // name a marker of the other side (Allied) or none at all (Axis).
    if (model.sideNotToMove() == sideAllied) {
        if (c.hasFlag(cellAlliedStrongDefended)) return 2;
        if (c.hasFlag(cellAlliedWeakDefended)) return 1;
    } else {
        if (c.hasFlag(cellAxisStrongDefended)) return 4;
        if (c.hasFlag(cellAxisWeakDefended)) return 3;
    }
    return 0;
}

// Answers the slot of the marker the hex is due, changing nothing, so that the set-up can count a
// marker before it is placed. The answer is 0 when the marker already stands here, because the
// scan of units on the hex finds it then, and when the defenders already fill the maxDefenders
// places.
int garrisonMarkerToPlace(const GameModel& model, int x, int y) {
    const int kind = garrisonMarkerKind(model, x, y);
    if (kind == 0) return 0;
    const int marker = unitSlotOfId(model, garrisonMarkerIds[kind]);
    if (marker == 0) return 0;
    const unitRecord& m = model.unit(marker);
    if (m.hasFlag(unitOnMap) && m.hexX == x && m.hexY == y) return 0;
    const int defending = model.sideNotToMove();
    int defenders = 0;
    for (int i = 1; i < unitCount; ++i) {
        const unitRecord& u = model.unit(i);
        if (u.hasFlag(unitOnMap) && u.hexX == x && u.hexY == y && u.side() == defending) ++defenders;
    }
    return defenders < maxDefenders ? marker : 0;
}

// Moves the marker to the hex, taking it away from wherever it stood. Its old position has to be
// read before the coordinates are overwritten, since both the hex it leaves and the one it enters
// need recounting.
int placeGarrisonMarker(GameModel& model, int x, int y) {
    const int marker = garrisonMarkerToPlace(model, x, y);
    if (marker == 0) return 0;
    unitRecord& m = model.unit(marker);
    const bool wasElsewhere = m.hasFlag(unitOnMap);
    const int oldX = m.hexX;
    const int oldY = m.hexY;
    m.hexX = static_cast<uint8_t>(x);
    m.hexY = static_cast<uint8_t>(y);
    m.flags = static_cast<uint16_t>(m.flags | unitOnMap | unitReady | unitFullDefence);
    if (wasElsewhere) recountHex(model, oldX, oldY);
    recountHex(model, x, y);
    return marker;
}

// Takes markers of either side off the hex and answers how many went. The hex is recounted only
// after the loop, once all the flags are down, and not at all when nothing was removed.
int removeGarrisonMarkers(GameModel& model, int x, int y) {
    int removed = 0;
    for (int i = 1; i < unitCount; ++i) {
        unitRecord& u = model.unit(i);
        if (u.unitClass != classGarrisonMarker || !u.hasFlag(unitOnMap) || u.hexX != x || u.hexY != y) continue;
        u.setFlag(unitOnMap, false);
        ++removed;
    }
    if (removed != 0) recountHex(model, x, y);
    return removed;
}

// Without unitReady the unit is neither eligible to attack nor listed as support in later set-ups,
// and without unitEntrenched it loses the half extra strength in addDefender. Its unitFullDefence
// flag is left as it was.
void markUnitUsed(unitRecord& unit) {
    unit.setFlag(static_cast<uint16_t>(unitReady | unitUnused | unitEntrenching | unitEntrenched), false);
}

// ---- direction classification ----------------------------------------------------------------

int classifyAttackHexside(const GameModel& model, int x, int y, int d, int& column) {
    // Answers 1 when an attack across hexside d counts towards the direction shift, else 0. The
    // column value is a separate result: 8 or 9 marks a river hexside, for which combatSetupAtHex
    // halves the attackers, and it is set even though a river direction itself answers 0.
    column = 0;
    if (!onGrid(x, y) || d < 0 || d > 5) return 0;
    const unsigned f = model.cell(x, y).hexsideFeature(d);
    if (f == hexsideRiver || f == hexsideRiverBlown) column = 8;
    if (f == hexsideMajorRiver || f == hexsideMajorRiverBlown) column = 9;
    if (isRiverFeature(f)) return 0;
    const HexXY a = neighbourOf(x, y, d);
    if (!onGrid(a.x, a.y)) return 0;
    // Only steps of units that can attack are weighed here, while the threat below takes in every
    // step on the enemy hexes around the attacker's hex, the target itself left out.
    const int attacking = stepsOnHex(model, a.x, a.y, true);
    const int enemy = model.sideNotToMove();
    int threat = 0;
    for (int e = 0; e < 6; ++e) {
        const HexXY n = neighbourOf(a.x, a.y, e);
        if (!onGrid(n.x, n.y) || (n.x == x && n.y == y)) continue;
        if (sideOnHex(model, n.x, n.y, enemy)) threat += stepsOnHex(model, n.x, n.y, false);
    }
    // A tie goes against the attacker: 3 attacking steps facing a threat of 3 do not count, facing
    // 2 they do. With no threat at all the direction counts.
    return threat != 0 && threat >= attacking ? 0 : 1;
}

int CombatSession::classifyDirection(int x, int y, int d, uint8_t& column) const {
    int c = 0;
    const int counts = classifyAttackHexside(model_, x, y, d, c);
    column = static_cast<uint8_t>(c);
    return counts;
}

// ---- set-up ----------------------------------------------------------------------------------

void CombatSession::combatSetNationality(int force) {
    // Clearing setup_ also drops the assault group, so setAssaultGroup has to come after this
    // call. A force outside the range becomes forceNone with no support and no aircraft.
    setup_ = combatSetupRecord{};
    if (force < forceUS || force > forceAxis) force = forceNone;
    setup_.force = static_cast<int16_t>(force);
    setup_.supportLimit = force != forceNone ? model_.state.supportLimit[force] : 0;
    setup_.combatAircraft = force != forceNone ? model_.state.combatAircraft[force] : 0;
}

// A null list empties the group and an invalid slot becomes 0, which the set-up skips. The group
// takes effect at the next combatSetupAtHex, not on attackers already listed.
void CombatSession::setAssaultGroup(const int16_t units[3]) {
    for (int i = 0; i < 3; ++i) setup_.groupUnits[i] = units != nullptr && validUnitSlot(units[i]) ? units[i] : 0;
}

// Adds the unit in the first free place and works its strength out in a fixed order: entrenchment,
// then the cut for not being in full defence, then the division bonus. Each stage takes the figure
// left by the one before, so reordering them would change the rounding. Once the list is full,
// further units add neither strength nor steps.
void CombatSession::addDefender(int slot, int virtualMarker) {
    combatResult& r = model_.combat;
    int n = 0;
    while (n < maxDefenders && r.defenders[n] != 0) ++n;
    if (n == maxDefenders) return;
    const unitRecord& u = model_.unit(slot);
    r.defenders[n] = static_cast<int16_t>(slot);
    r.defenderSteps[n] = u.step;
    int d = u.defenceAtStep();
    // The record's defence keeps the unmodified sum; the gains and losses go into fields of their
    // own, and the odds use defenderStrength instead.
    r.defence = static_cast<int16_t>(r.defence + d);
    // A marker that is about to be placed stands ready and in full defence, as placing it
    // makes it.
    const uint16_t flags = virtualMarker != 0 ? static_cast<uint16_t>(u.flags | unitReady | unitFullDefence) : u.flags;
    if ((flags & unitEntrenched) != 0) {
        // An entrenched unit of 5 gains 5 * 3 / 2 - 5 = 2 and stands at 7. If it is not in full
        // defence it then loses 7 - 8 / 2 = 3 and ends at 4, the half being rounded up.
        const int gained = d * 3 / 2 - d;
        r.defenceEntrenchment = static_cast<int16_t>(r.defenceEntrenchment + gained);
        d += gained;
    }
    if ((flags & unitFullDefence) == 0) {
        const int lost = d - (d + 1) / 2;
        r.defenceNotFull = static_cast<int16_t>(r.defenceNotFull + lost);
        d -= lost;
    }
    // The flag starts at 1 in combatSetupAtHex, and one real unit that is ready or in full defence
    // clears it. Markers are passed over so that they cannot hide unprepared units beside them.
    if (u.unitClass != classGarrisonMarker && (flags & (unitReady | unitFullDefence)) != 0) r.noReadyDefender = 0;
    const int division = divisionIndexOf(u);
    if (division >= 0 && divisionHoldsTogether(model_, division)) {
        const int bonus = model_.block.divisions[division].defenceBonus * d / 100;
        r.defenceDivisionBonus = static_cast<int16_t>(r.defenceDivisionBonus + bonus);
        d += bonus;
    }
    setup_.defenderStrength[n] = static_cast<int16_t>(d);
    // A marker stands for the hex, not for a unit of many steps: it adds one roll step.
    const int steps = u.unitClass == classGarrisonMarker ? 1 : u.step + 1;
    setup_.defenderSteps = static_cast<int16_t>(setup_.defenderSteps + steps);
}

// Needs combatSetNationality beforehand. The force, its limits and the group are carried over the
// reset of setup_, so one session can be set up on several hexes in turn; everything else,
// participants included, starts afresh. Off the grid the record is left empty. With noDraw set no
// group member is marked as taking part, but the percent roll for the rolls count is still made.
void CombatSession::combatSetupAtHex(int x, int y, bool noDraw) {
    combatResult& r = model_.combat;
    const int16_t aircraft = setup_.combatAircraft;
    const int16_t limit = setup_.supportLimit;
    const int16_t force = setup_.force;
    int16_t group[3];
    std::memcpy(group, setup_.groupUnits, sizeof(group));
    setup_ = combatSetupRecord{};
    setup_.force = force;
    setup_.supportLimit = limit;
    setup_.combatAircraft = aircraft;
    std::memcpy(setup_.groupUnits, group, sizeof(group));
    r = combatResult{};
    if (!onGrid(x, y)) return;
    r.targetX = static_cast<int16_t>(x);
    r.targetY = static_cast<int16_t>(y);
    r.noReadyDefender = 1;
    r.airStrike = force != forceNone && model_.state.airStrike[force] != 0 ? 1 : 0;

    // Defenders and the artillery that covers the target.
    const int defending = model_.sideNotToMove();
    // Units are listed in ascending slot order here and in the lists below. combatOutcomeFor
    // compares such lists place by place, so another order would make equal assaults look
    // different.
    for (int i = 1; i < unitCount; ++i) {
        const unitRecord& u = model_.unit(i);
        if (!u.hasFlag(unitOnMap) || u.side() != defending) continue;
        // Range is measured from anywhere on the map, and readiness does not matter. This is a
        // flag, not a count, so several covering units cost the attacker a single column.
        if (u.artilleryRange != 0 && u.unitClass != classSupply && hexDistance(u.hexX, u.hexY, x, y) <= u.artilleryRange) {
            r.artilleryInRange = 1;
        }
        if (u.hexX == x && u.hexY == y) addDefender(i, 0);
    }
    const int marker = garrisonMarkerToPlace(model_, x, y);
    if (marker != 0) addDefender(marker, 1);
    bool anyUnit = false;
    for (int i = 0; i < maxDefenders; ++i) {
        if (r.defenders[i] != 0 && model_.unit(r.defenders[i]).unitClass != classGarrisonMarker) anyUnit = true;
    }
    // With no defender, or with markers alone, there is no unit that could be unprepared, so the
    // flag is withdrawn.
    if (!anyUnit) r.noReadyDefender = 0;
    // This has to follow the marker, whose one step is part of defenderSteps.
    r.rolls = static_cast<int16_t>(resultRollsFor(setup_.defenderSteps, rollPercent(model_)));

    // Supporting units within range of the target.
    int supporters = 0;
    for (int i = 1; i < unitCount; ++i) {
        unitRecord& u = model_.unit(i);
        if (!u.hasFlag(unitOnMap) || static_cast<int>(u.force()) != force) continue;
        // Clearing the mark before any test removes what an earlier set-up on another target left
        // on this unit.
        u.setFlag(unitInSupportRange, false);
        if (!u.hasFlag(unitReady) || u.unitClass == classSupply) continue;
        // A unit with no artillery range is still marked when it stands next to the target, but
        // only units with a range of their own enter the supporters list.
        const int range = u.artilleryRange > 1 ? u.artilleryRange : 1;
        if (hexDistance(u.hexX, u.hexY, x, y) > range) continue;
        u.setFlag(unitInSupportRange, true);
        if (u.artilleryRange != 0 && supporters < maxSupporters) r.supporters[supporters++] = static_cast<int16_t>(i);
    }

    // Attackers on the neighbours.
    int attackers = 0;
    for (int d = 0; d < 6; ++d) {
        const HexXY a = neighbourOf(x, y, d);
        if (!hexOnMapAndOwned(model_, a.x, a.y)) continue;
        setup_.directionCounts[d] = static_cast<uint8_t>(classifyDirection(x, y, d, setup_.directionColumn[d]));
        for (int i = 1; i < unitCount && attackers < maxAttackers; ++i) {
            const unitRecord& u = model_.unit(i);
            if (!u.hasFlag(unitOnMap) || static_cast<int>(u.force()) != force || u.hexX != a.x || u.hexY != a.y) continue;
            const int n = attackers++;
            r.attackers[n] = static_cast<int16_t>(i);
            setup_.attackerDirection[n] = static_cast<int8_t>(d);
            setup_.attackerDivision[n] = static_cast<int16_t>(divisionIndexOf(u));
            // Units that are not ready or cannot attack are listed all the same, because the
            // division count below goes by the list; eligibility alone decides whether they may
            // take part.
            setup_.attackerEligible[n] = u.hasFlag(unitReady) && u.attackAtStep() != 0 ? 1 : 0;
            int strength = u.attackAtStep();
            setup_.attackerBase[n] = static_cast<int16_t>(strength);
            if (setup_.directionColumn[d] == 8 || setup_.directionColumn[d] == 9) {
                // A strength of 5 becomes 2 with a river loss of 3, while a strength of 1 stays 1,
                // so the halving does not reduce an attacker to nothing.
                const int halved = strength / 2 > 0 ? strength / 2 : 1;
                setup_.attackerRiverLoss[n] = static_cast<int16_t>(strength - halved);
                strength = halved;
            }
            setup_.attackerStrength[n] = static_cast<int16_t>(strength);
            if (!noDraw && setup_.attackerEligible[n] != 0) {
                for (int16_t g : setup_.groupUnits) {
                    if (g != 0 && g == i) r.attackerTakesPart[n] = 1;
                }
            }
        }
    }

    // Division bonuses of the attackers.
    for (int n = 0; n < attackers; ++n) {
        // The bonus depends on who is listed beside the target, not on who takes part, so toggling
        // units later leaves the strengths valid. Take a division of three: all three listed earn
        // attackBonusAll; two listed with the third off the map earn attackBonusOnMap; two listed
        // with the third elsewhere on the map earn nothing.
        const int division = setup_.attackerDivision[n];
        if (division < 0) continue;
        const divisionRecord& dv = model_.block.divisions[division];
        int members = 0;
        int listedMembers = 0;
        int membersOnMap = 0;
        for (int16_t id : dv.members) {
            if (id == 0) continue;
            ++members;
            for (int m = 0; m < attackers; ++m) {
                if (model_.unit(r.attackers[m]).id == id) {
                    ++listedMembers;
                    break;
                }
            }
            const int slot = unitSlotOfId(model_, id);
            if (slot != 0 && model_.unit(slot).hasFlag(unitOnMap)) ++membersOnMap;
        }
        int listedOfDivision = 0;
        for (int m = 0; m < attackers; ++m) {
            if (setup_.attackerDivision[m] == division) ++listedOfDivision;
        }
        int percent = 0;
        if (members != 0 && listedMembers == members) percent = dv.attackBonusAll;
        else if (listedOfDivision == membersOnMap) percent = dv.attackBonusOnMap;
        // Rounds to the nearest whole, where the defenders' bonus is cut off: 25 percent of 7
        // gives (175 + 50) / 100 = 2 here but 175 / 100 = 1 in addDefender. It is taken on the
        // strength after any river halving.
        const int bonus = (percent * setup_.attackerStrength[n] + 50) / 100;
        setup_.attackerBonus[n] = static_cast<int16_t>(bonus);
        setup_.attackerStrength[n] = static_cast<int16_t>(setup_.attackerStrength[n] + bonus);
    }
    combatComputeColumn();
}

// ---- odds ------------------------------------------------------------------------------------

int CombatSession::countingDirectionsUsed() const {
    // Directions are counted once however many units attack from them: three units on one
    // neighbouring hex and one on another make two, provided both directions count.
    const combatResult& r = model_.combat;
    bool used[6] = {};
    for (int n = 0; n < maxAttackers; ++n) {
        if (r.attackers[n] == 0 || r.attackerTakesPart[n] == 0) continue;
        const int d = setup_.attackerDirection[n];
        if (d >= 0 && d < 6 && setup_.directionCounts[d] != 0) used[d] = true;
    }
    int count = 0;
    for (bool u : used) count += u ? 1 : 0;
    return count;
}

int CombatSession::attackTotal() const {
    const combatResult& r = model_.combat;
    int total = 0;
    for (int n = 0; n < maxAttackers; ++n) {
        if (r.attackers[n] != 0 && r.attackerTakesPart[n] != 0) total += setup_.attackerStrength[n];
    }
    return total;
}

int CombatSession::defenceTotal() const {
    int total = 0;
    for (int n = 0; n < maxDefenders; ++n) {
        if (model_.combat.defenders[n] != 0) total += setup_.defenderStrength[n];
    }
    return total;
}

// Has to run after every change to the participants, aircraft or air strike, as the column and the
// shift fields in the record are not updated otherwise.
int CombatSession::combatComputeColumn() {
    combatResult& r = model_.combat;
    const int base = baseOddsColumn(attackTotal(), defenceTotal());
    int supporting = 0;
    for (int n = 0; n < maxSupporters; ++n) {
        if (r.supporters[n] != 0 && r.supporterTakesPart[n] != 0) ++supporting;
    }
    const int directionShift = directionShiftFor(countingDirectionsUsed());
    // Two supporting units and aircraft against defending artillery give 2 - 1 + 1 = 2 columns. An
    // air strike adds one only at 2, when it is used, and not at 1, when it is merely on offer.
    const int otherShift = supporting - (r.artilleryInRange != 0 ? 1 : 0) + (r.aircraftSupport != 0 ? 1 : 0) +
                           (r.airStrike == 2 ? 1 : 0);
    r.column = static_cast<int16_t>(shiftedColumn(base, directionShift + otherShift));
    // Stored with 4 added, so a reader has to take 4 off to get the shift that was applied.
    r.directionShift = static_cast<int16_t>(directionShift + 4);
    r.supportCount = static_cast<int16_t>(supporting);
    r.remainingShift = static_cast<int16_t>(otherShift);
    return r.column;
}

void CombatSession::combatRollResult(bool totals) {
    combatResult& r = model_.combat;
    const int column = combatComputeColumn();
    const int terrain = onGrid(r.targetX, r.targetY) ? static_cast<int>(model_.cell(r.targetX, r.targetY).terrainClass()) : 0;
    r.attackerLosses = 0;
    r.defenderLosses = 0;
    r.defenderRetreats = 0;
    r.firstDie = 0;
    r.secondDie = 0;
    // The table is rolled once or twice whatever the count says. With a single roll secondDie
    // keeps its 0, which combatOutcomeFor insists on.
    const int rolls = r.rolls >= 2 ? 2 : 1;
    for (int k = 0; k < rolls; ++k) {
        int attacker = 0;
        int defender = 0;
        const int die = rollCombatTable(model_, column, terrain, attacker, defender);
        r.attackerLosses = static_cast<int16_t>(r.attackerLosses + attacker);
        // A table entry at or above the threshold carries a retreat and the losses in one number:
        // the threshold plus 2 means a retreat and 2 steps lost. Either roll can set the retreat,
        // and a second roll does not take it back.
        if (defender >= defenderRetreatThreshold) {
            r.defenderRetreats = 1;
            defender -= defenderRetreatThreshold;
        }
        r.defenderLosses = static_cast<int16_t>(r.defenderLosses + defender);
        if (k == 0) r.firstDie = static_cast<int16_t>(die);
        else r.secondDie = static_cast<int16_t>(die);
    }
    if (totals) attackFigures(r);
}

// Splits the attack of the units taking part into its sources, such that base - river + bonus
// equals attackTotal. A unit of 5 across a river with a 25 percent bonus gives 5 - 3 + 1 = 3.
void CombatSession::attackFigures(combatResult& into) const {
    const combatResult& r = model_.combat;
    int base = 0;
    int bonus = 0;
    int river = 0;
    for (int n = 0; n < maxAttackers; ++n) {
        if (r.attackers[n] == 0 || r.attackerTakesPart[n] == 0) continue;
        base += setup_.attackerBase[n];
        bonus += setup_.attackerBonus[n];
        river += setup_.attackerRiverLoss[n];
    }
    into.attackBase = static_cast<int16_t>(base);
    into.attackDivisionBonus = static_cast<int16_t>(bonus);
    into.attackRiverLoss = static_cast<int16_t>(river);
}

// ---- participants ----------------------------------------------------------------------------

int CombatSession::combatUnitTakesPart(int unit) const {
    const combatResult& r = model_.combat;
    if (unit == 0) return 0;
    for (int n = 0; n < maxAttackers; ++n) {
        if (r.attackers[n] == unit && r.attackerTakesPart[n] != 0) return 1;
    }
    for (int n = 0; n < maxSupporters; ++n) {
        if (r.supporters[n] == unit && r.supporterTakesPart[n] != 0) return 1;
    }
    return 0;
}

int CombatSession::combatMoreSupportAllowed() const {
    int supporting = 0;
    for (int n = 0; n < maxSupporters; ++n) {
        if (model_.combat.supporters[n] != 0 && model_.combat.supporterTakesPart[n] != 0) ++supporting;
    }
    return supporting < setup_.supportLimit ? 1 : 0;
}

// Answers 1 when the change was made, 0 when it was refused or the unit is on neither list.
// Supporters are searched first, so a gun unit beside the target that is on both lists has its
// support switched, not its attack. Withdrawing is always possible; joining needs room under the
// support limit or an eligible attacker.
int CombatSession::combatToggleParticipant(int unit) {
    combatResult& r = model_.combat;
    if (unit == 0) return 0;
    for (int n = 0; n < maxSupporters; ++n) {
        if (r.supporters[n] != unit) continue;
        if (r.supporterTakesPart[n] != 0) {
            r.supporterTakesPart[n] = 0;
        } else {
            if (combatMoreSupportAllowed() == 0) return 0;
            r.supporterTakesPart[n] = 1;
        }
        combatComputeColumn();
        return 1;
    }
    for (int n = 0; n < maxAttackers; ++n) {
        if (r.attackers[n] != unit) continue;
        if (r.attackerTakesPart[n] == 0 && setup_.attackerEligible[n] == 0) return 0;
        r.attackerTakesPart[n] = r.attackerTakesPart[n] != 0 ? 0 : 1;
        combatComputeColumn();
        return 1;
    }
    return 0;
}

int CombatSession::combatAnyAttacker() const {
    for (int n = 0; n < maxAttackers; ++n) {
        if (model_.combat.attackers[n] != 0 && model_.combat.attackerTakesPart[n] != 0) return 1;
    }
    return 0;
}

int CombatSession::addEveryAllowedAttacker() {
    combatResult& r = model_.combat;
    int added = 0;
    for (int n = 0; n < maxAttackers; ++n) {
        if (r.attackers[n] == 0 || r.attackerTakesPart[n] != 0 || setup_.attackerEligible[n] == 0) continue;
        r.attackerTakesPart[n] = 1;
        ++added;
    }
    combatComputeColumn();
    return added;
}

// Adds up to limit units and stops early when the force's support limit is reached or nobody is
// left. The shortest range goes first, and among equal ranges the unit farthest from the target:
// range 2 comes before range 3, and of two with range 2 the one at distance 2 before the one at
// distance 1. Full ties keep list order.
int CombatSession::addBestSupports(int limit) {
    combatResult& r = model_.combat;
    int added = 0;
    while (added < limit && combatMoreSupportAllowed() != 0) {
        int best = -1;
        int bestRange = 0;
        int bestDistance = 0;
        for (int n = 0; n < maxSupporters; ++n) {
            if (r.supporters[n] == 0 || r.supporterTakesPart[n] != 0) continue;
            const unitRecord& u = model_.unit(r.supporters[n]);
            const int range = u.artilleryRange;
            const int distance = hexDistance(u.hexX, u.hexY, r.targetX, r.targetY);
            if (best < 0 || range < bestRange || (range == bestRange && distance > bestDistance)) {
                best = n;
                bestRange = range;
                bestDistance = distance;
            }
        }
        if (best < 0) break;
        r.supporterTakesPart[best] = 1;
        ++added;
    }
    combatComputeColumn();
    return added;
}

bool CombatSession::toggleAircraftSupport() {
    combatResult& r = model_.combat;
    // Aircraft are needed only to switch the support on; switching it off is always allowed. The
    // number available is not reduced here.
    if (r.aircraftSupport == 0 && setup_.combatAircraft <= 0) return false;
    r.aircraftSupport = r.aircraftSupport != 0 ? 0 : 1;
    combatComputeColumn();
    return true;
}

bool CombatSession::toggleAirStrike() {
    combatResult& r = model_.combat;
    // A value of 0 means the force had no strike when the hex was set up, and it stays 0.
    // Otherwise the value moves between 1, on offer, and 2, used.
    if (r.airStrike == 0) return false;
    r.airStrike = r.airStrike == 1 ? 2 : 1;
    combatComputeColumn();
    return true;
}

} // namespace tavik
