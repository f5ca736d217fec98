#pragma once
// Withdrawals (units ordered out of the battle on a given turn) and divisions held back
// until the British situation releases them. Both leave their units withdrawn, so that
// they never count as losses.
#include <functional>

#include "game/model/records/GameModel.h"

namespace tavik {

// What combat's losses and the map screen do around a withdrawal, handed in so that the
// withdrawals need neither. Each may be empty.
struct WithdrawalHooks {
    // Takes the unit off the map as combat losses do; empty: the unit is marked eliminated
    // and leaves the map.
    std::function<void(GameModel& model, int slot)> eliminateUnit;
    // After any withdrawal, with how many units went: recount the occupancy, redraw the whole
    // map, queue command 7 with that count.
    std::function<void(GameModel& model, int units)> afterWithdrawal;
};

// Phase start: the entries of the force to move for the current turn take their listed
// units that are on the map out of play. Answers how many went (kept for the message).
int applyWithdrawals(GameModel& model, const WithdrawalHooks& hooks = {});
// Units withdrawn at the last phase start (not saved).
int lastWithdrawalCount();

// The withdrawal turn of the unit in the schedule of the force to move, 0 when none.
int findWithdrawalOfUnit(const GameModel& model, int slot);

// Map-screen command 7: the message telling that `units` units went, for the player who may act.
// The count travels with the queued command: the command may wait past later phase starts
// (the computer's withdrawal is told when the person's turn begins), which count anew.
void showWithdrawalMsg(int units, const std::function<void(const char*, const char*, const char*, const char*)>& messageBox);

void holdBackDivision(GameModel& model, int key);
void releaseDivision(GameModel& model, int key);
// Phase start of the British force: releases at most one held-back division and gives the
// Axis its bonus when the British count of losses and free units rises.
void releaseHeldBackDivisions(GameModel& model);

} // namespace tavik
