#pragma once
// What the schedule shows in a cell: the weather, replacements, markers, reinforcements,
// supply and combat aircraft one force receives at one turn. The current turn of the force to
// move reads the counters its phase start set; later turns read the force's schedule.
#include <cstdint>
#include <vector>

#include "game/model/records/GameModel.h"

namespace tavik {

// Variable weather is forecast this many turns ahead; later weather is unknown.
inline constexpr int knownWeatherTurns = 3;
inline constexpr int maxScheduleReinforcements = 30;

struct ScheduleCell {
    int turn = 0;               // 0: the cell has no turn
    bool weatherKnown = false;
    int weather = 0;            // weather code 1-3 when known
    bool hasEntry = false;      // the force has a schedule for that turn
    int armourSteps = 0, footSteps = 0, markers = 0, supplyLevel = 0, aircraft = 0;
    std::vector<int> reinforcements;  // unit slots, at most maxScheduleReinforcements
};

// The cell of turn `t` for `force` (1-3); a turn before the current one or after the last
// gives an empty cell.
ScheduleCell scheduleCellOf(const GameModel& model, int force, int t);

// Units of the force to move that arrived this phase, as the reinforcement lamp counts them:
// 0 when this machine may not act, after the last turn, or when the computer plays the side.
int reinforcementsArrived(const GameModel& model, bool mayAct);

} // namespace tavik
