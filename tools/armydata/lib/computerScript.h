#pragma once
// The computer opponent's orders of a scenario in their readable form (the "computer" object of
// a scenario source, data/armydata/FORMAT.md), compiled to the script records the scenario file
// holds, and the checks of those orders on a loaded scenario.
#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "game/model/records/GameModel.h"
#include "game/model/files/scenarioRecords.h"
#include "tools/armydata/lib/armyCompiler.h"

namespace tavik::armydata {

struct ComputerScriptContext {
    const GameModel* model = nullptr;    // map, places and order of battle
    int turns = 0;                        // the scenario's last turn
    // The city index of a place name, 0 when no used city has that name.
    std::function<int(const std::string& place)> cityOfPlace;
    // The slot of a unit id, 0 when no unit has it.
    std::function<int(int id)> slotOfUnit;
};

// Appends the records of `computer` to `out`; every fault is an error naming `where`.
void compileComputerScript(const nlohmann::json& computer, const ComputerScriptContext& context, const std::string& where,
                           std::vector<scenarioRecord>& out, Diagnostics& diagnostics);

// Checks the script elements of a loaded scenario: cities used, groups 0-19, turns in range,
// sides, postures 1-5, formations that exist and belong to the element's force, hexes on the
// map, supply units of that force; and warns of a group with units but no city of its side.
void checkComputerScript(const GameModel& model, const std::string& tag, Diagnostics& diagnostics);

// Script records of every kind at most: the slots a scenario has.
inline constexpr int maxScriptRecords = scriptElementCount;

} // namespace tavik::armydata
