#pragma once
// The map-and-script records of a scenario file: map marks and per-force values applied as
// they are read, and the computer opponent's scripted orders kept in the 400 script slots.
#include <cstdint>
#include <functional>

#include "game/model/records/GameModel.h"

namespace tavik {

// One 20-byte record: r0 hex x or force (0 ends the list), r1 hex y or first value, r2 the
// type, r3-r9 values by type.
struct scenarioRecord {
    int16_t r[10];
    int16_t type() const { return r[2]; }
};
static_assert(sizeof(scenarioRecord) == 20);

enum scenarioRecordType : int16_t {
    recordAlliedStrong = 1, recordAlliedWeak = 2, recordResupply1 = 3, recordResupply2 = 4,
    recordPenalty1 = 5, recordPenalty2 = 6, recordAxisStrong = 7, recordAxisWeak = 8,
    recordBlownBridge = 9, recordTruckBonus = 10, recordReleaseTurn = 11, recordFirstActiveTurn = 12,
    recordFirstScript = 13, recordHeldBack = 24, recordLastScript = 26,
    recordFortifiedLine = 50, recordGreifPoint = 51,
};

// Applies one record by its type. Answers null, or why the record cannot be applied (a hex,
// force or direction out of range): the scenario is then refused as a whole. Unknown types
// only take part in the overflow check. `warning` shows the system-modal "Error" box.
const char* applyScenarioRecord(GameModel& model, const scenarioRecord& record, const std::function<void(const char*)>& warning);

// The "too many script elements" warning is shown once per program run; tests start afresh.
void resetScriptOverflowWarning();

// Nearest used city to (x, y) by hex distance, the lowest index on ties; -1 when none.
int nearestUsedCity(const GameModel& model, int x, int y);

} // namespace tavik
