#pragma once
// The equipment reference's texts (data/equipment): one rich-text file per vehicle, gun or
// aircraft, named as the game's equipment list reads them (game/model/files/equipmentList.h), and
// uses.json, which names the entries each unit type of the order of battle is equipped with.
#include <filesystem>
#include <string>
#include <vector>

#include "tools/armydata/lib/armyCompiler.h"

namespace tavik::armydata {

// Checks every text of `sourceDir` (each file name read by the game's own equipment parser,
// whole, without a cut, and one file per category and row; each text against the text page as
// the briefings are checked), checks that uses.json names an existing entry for every unit type
// of `orderOfBattle` (the unit types with none listed are given as an empty list), and writes the
// sound texts into `out` as "EQUIPMENT\<file>". Answers the file names written.
std::vector<std::string> compileEquipmentTexts(const std::filesystem::path& sourceDir, const std::filesystem::path& orderOfBattle,
                                               GameFileStore& out, Diagnostics& diagnostics);

} // namespace tavik::armydata
