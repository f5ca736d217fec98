/*
 * Takes scheduled units out of play at a phase start and holds whole divisions back until they are
 * released. Both paths work through the withdrawn and eliminated flags of the unit records:
 * applyWithdrawals walks the victory schedule, while holding back and releasing reach their units
 * through a division key. releaseHeldBackDivisions takes that key from a script element, which
 * also stores how far the Axis bonus has gone.
 */
#include "game/model/rules/withdrawals.h"

#include <algorithm>
#include <cstdio>

#include "game/model/records/unitLookup.h"
#include "game/model/records/deterministic.h"

namespace tavik {

namespace {

int withdrawnAtLastPhase = 0;

template <typename Fn>
void forEachMember(GameModel& model, int key, Fn fn) {
    // Key 1001 is divisions[0]; a key outside 1001 to 1000 + divisionCount, 0 included, does
    // nothing.
    if (key < 1001 || key > 1000 + divisionCount) return;
    for (int16_t id : model.block.divisions[key - 1001].members) {
        if (id == 0) continue;
        const int slot = unitSlotOfId(model, id);
        if (slot > 0) fn(model.unit(slot));
    }
}

scriptElement* firstHeldBackElement(GameModel& model) {
    for (scriptElement& e : model.block.script) {
        if (e.force != 0 && e.type == 24) return &e;
    }
    return nullptr;
}

} // namespace

int applyWithdrawals(GameModel& model, const WithdrawalHooks& hooks) {
    withdrawnAtLastPhase = 0;
    for (const withdrawalEntry& e : model.victory.withdrawals) {
        // Turn 0 ends the list, so an entry behind it is not read.
        if (e.turn == 0) break;
        if (e.force != model.state.forceToMove || e.turn != model.state.turn) continue;
        for (int16_t slot : e.units) {
            if (slot <= 0 || !validUnitSlot(slot)) continue;
            unitRecord& u = model.unit(slot);
            // A listed unit that is off the map is neither flagged nor counted.
            if (!u.hasFlag(unitOnMap)) continue;
            u.setWithdrawn(true);
            if (hooks.eliminateUnit) {
                hooks.eliminateUnit(model, slot);
            } else {
                u.setEliminated(true);
                u.setFlag(unitOnMap, false);
            }
            ++withdrawnAtLastPhase;
        }
    }
    if (withdrawnAtLastPhase > 0 && hooks.afterWithdrawal) hooks.afterWithdrawal(model, withdrawnAtLastPhase);
    return withdrawnAtLastPhase;
}

int lastWithdrawalCount() {
    return withdrawnAtLastPhase;
}

int findWithdrawalOfUnit(const GameModel& model, int slot) {
    if (slot <= 0 || !validUnitSlot(slot)) return 0;
    for (const withdrawalEntry& e : model.victory.withdrawals) {
        if (e.turn == 0) break;
        if (e.force != model.state.forceToMove) continue;
        // The first matching entry wins, and its turn may already lie in the past.
        if (std::find(std::begin(e.units), std::end(e.units), slot) != std::end(e.units)) return e.turn;
    }
    return 0;
}

void showWithdrawalMsg(int units, const std::function<void(const char*, const char*, const char*, const char*)>& messageBox) {
    if (!messageBox) return;
    char count[40];
    std::snprintf(count, sizeof(count), "%d units have been", units);
    messageBox("Vorhal Directive", "", count, "withdrawn to other areas!");
}

void holdBackDivision(GameModel& model, int key) {
    forEachMember(model, key, [](unitRecord& u) {
        u.setFlag(unitOnMap, false);
        u.setWithdrawn(true);
        u.setEliminated(true);
        u.arrivalCountdown = 0;
    });
}

void releaseDivision(GameModel& model, int key) {
    forEachMember(model, key, [](unitRecord& u) {
        u.setWithdrawn(false);
        u.setEliminated(false);
        // It arrives at the next phase start of its force.
        u.arrivalCountdown = 1;
    });
}

void releaseHeldBackDivisions(GameModel& model) {
    if (model.state.forceToMove != forceBritish) return;
    scriptElement* held = firstHeldBackElement(model);
    if (held == nullptr) return;
    int count = 0;
    for (const unitRecord& u : model.block.units) {
        if (u.force() != static_cast<unsigned>(forceBritish)) continue;
        if (u.eliminated() || (u.hasFlag(unitOnMap) && !u.hasFlag(unitBritishHold))) ++count;
    }
    // One step for every three units, at most five: 2 units give 0, 7 give 2, 15 or more give 5.
    const int n = std::min(count / 3, 5);
    if (n == 0) return;
    // The keys sit in value[4] to value[8], and n opens the first n of them: n = 2 looks at
    // value[4] and value[5]. The first key still set is released and zeroed, so it cannot be
    // released twice.
    for (int e = 6; e <= 5 + n; ++e) {
        int16_t& key = held->value[e - 2];
        if (key == 0) continue;
        releaseDivision(model, key);
        key = 0;
        break;
    }
    // value[0] counts the bonus steps taken and rises by one per call, so n = 3 from a count of 0
    // takes three calls.
    if (n > held->value[0]) {
        ++held->value[0];
        const int nextTurn = model.state.turn + 1;
        for (scheduleEntry& s : model.block.schedule) {
            if (s.turn() != static_cast<unsigned>(nextTurn) || s.force() != static_cast<unsigned>(forceAxis)) continue;
            // The sum stays within 0 to 6: 5 steps and a bonus of 3 give 6.
            s.setInfantrySteps(static_cast<unsigned>(std::clamp<int>(static_cast<int>(s.infantrySteps()) + held->value[2], 0, 6)));
            s.setArmourSteps(static_cast<unsigned>(std::clamp<int>(static_cast<int>(s.armourSteps()) + held->value[1], 0, 6)));
            s.setSupplyLevel(4);
            break;
        }
    }
}

} // namespace tavik
