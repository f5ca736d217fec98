#include "game/model/rules/combatResultCheck.h"

#include <cstring>
#include <memory>

#include "engine/core/xDice.h"
#include "game/model/rules/combatLosses.h"
#include "game/model/records/GameModel.h"
#include "game/model/rules/combatSetup.h"
#include "game/model/rules/combatTable.h"

namespace tavik {

namespace {

template <typename T, size_t N>
bool same(const T (&a)[N], const T (&b)[N]) {
    return std::memcmp(a, b, sizeof(a)) == 0;
}

// The table entries for a die as the record shows it (after the combat bonus): false when no
// die of 1-6 shows that value with this side's bonus.
bool entriesForShownDie(const GameModel& model, int shown, int column, int terrain, int& attacker, int& defender) {
    for (int die = 1; die <= 6; ++die) {
        if (combatTableForDie(model, die, column, terrain, attacker, defender) == shown) return true;
    }
    attacker = 0;
    defender = 0;
    return false;
}

} // namespace

const char* combatOutcomeFor(const GameModel& model, const combatResult& r, combatResult& out) {
    int force = forceNone;
    for (int n = 0; n < maxAttackers && force == forceNone; ++n) {
        if (r.attackers[n] != 0 && r.attackerTakesPart[n] != 0 && validUnitSlot(r.attackers[n])) {
            force = static_cast<int>(model.unit(r.attackers[n]).force());
        }
    }
    if (force == forceNone) return "no attacker takes part";
    if (!onGrid(r.targetX, r.targetY)) return "target not on the map";

    // This machine's own set-up of the same assault, on a copy: a set-up marks units in
    // support range and rolls for the rolls count, neither of which may touch the game.
    auto scratch = std::make_unique<GameModel>(model);
    vorn::Dice dice;
    dice.setSeed(1);
    scratch->dice = &dice;
    CombatSession session(*scratch);
    session.combatSetNationality(force);
    session.combatSetupAtHex(r.targetX, r.targetY, true);
    combatResult& own = session.combatRecord();
    const combatSetupRecord& setup = session.combatSetupRecordOf();

    if (!same(own.defenders, r.defenders) || !same(own.defenderSteps, r.defenderSteps)) {
        return "defenders are not those on the target";
    }
    if (!same(own.attackers, r.attackers)) return "attackers are not those beside the target";
    if (!same(own.supporters, r.supporters)) return "supporting units are not those in range";
    if (own.defence != r.defence || own.defenceDivisionBonus != r.defenceDivisionBonus ||
        own.defenceEntrenchment != r.defenceEntrenchment || own.defenceNotFull != r.defenceNotFull) {
        return "defence figures differ";
    }
    if (own.artilleryInRange != r.artilleryInRange) return "defending artillery misstated";
    if (own.noReadyDefender != r.noReadyDefender) return "unprepared defenders misstated";

    for (int n = 0; n < maxAttackers; ++n) {
        if (r.attackerTakesPart[n] != 0 && setup.attackerEligible[n] == 0) return "attacker that may not attack takes part";
        own.attackerTakesPart[n] = r.attackerTakesPart[n];
    }
    int supporting = 0;
    for (int n = 0; n < maxSupporters; ++n) {
        own.supporterTakesPart[n] = r.supporterTakesPart[n];
        if (r.supporterTakesPart[n] != 0) ++supporting;
    }
    if (supporting > setup.supportLimit) return "more supporting units than the limit";
    // The air strike is offered (1) when the force has one left; used (2) only then.
    if (r.airStrike != own.airStrike && !(own.airStrike == 1 && r.airStrike == 2)) return "air strike misstated";
    own.aircraftSupport = r.aircraftSupport;
    own.airStrike = r.airStrike;
    const int column = session.combatComputeColumn();
    if (column != r.column) return "odds column is not the one the odds give";

    // One more roll than the steps' quarters may be earned by a roll of 1-100 (the poster's).
    if (r.rolls < resultRollsFor(setup.defenderSteps, 100) || r.rolls > resultRollsFor(setup.defenderSteps, 1)) {
        return "number of table rolls out of line";
    }
    const int rolls = r.rolls >= 2 ? 2 : 1;
    if (rolls == 1 && r.secondDie != 0) return "a second die without a second roll";
    const int terrain = static_cast<int>(scratch->cell(r.targetX, r.targetY).terrainClass());
    own.rolls = r.rolls;
    own.attackerLosses = 0;
    own.defenderLosses = 0;
    own.defenderRetreats = 0;
    for (int k = 0; k < rolls; ++k) {
        const int shown = k == 0 ? r.firstDie : r.secondDie;
        int attacker = 0;
        int defender = 0;
        if (!entriesForShownDie(*scratch, shown, column, terrain, attacker, defender)) return "a die the dice cannot show";
        own.attackerLosses = static_cast<int16_t>(own.attackerLosses + attacker);
        if (defender >= defenderRetreatThreshold) {
            own.defenderRetreats = 1;
            defender -= defenderRetreatThreshold;
        }
        own.defenderLosses = static_cast<int16_t>(own.defenderLosses + defender);
    }
    own.firstDie = r.firstDie;
    own.secondDie = r.secondDie;

    // The allocation has no chance in it: the same losses fall on the same units.
    combatAllocateLosses(*scratch, own);
    out = own;
    return nullptr;
}

const char* checkCombatOutcome(const GameModel& model, const combatResult& r) {
    combatResult own{};
    if (const char* why = combatOutcomeFor(model, r, own)) return why;
    if (own.attackerLosses != r.attackerLosses || own.defenderLosses != r.defenderLosses ||
        own.defenderRetreats != r.defenderRetreats) {
        return "losses are not the table's for the column and dice";
    }
    if (!same(own.attackerLossShare, r.attackerLossShare) || !same(own.defenderLossShare, r.defenderLossShare) ||
        own.garrisonLost != r.garrisonLost) {
        return "losses fall on other units than the allocation gives";
    }
    if (!same(own.reserved29, r.reserved29)) return "retreat directions differ";
    return nullptr;
}

} // namespace tavik
