#pragma once
// The history texts of the order of battle: one rich-text file per army and per division,
// shown by the order-of-battle report. The game looks them up by the formation's key as
// "info\armyNN.txt" (army key - 2000, two digits) and "info\divNNNN.txt" (division key, four
// digits), in the info folder of the game tree.
#include <filesystem>
#include <string>
#include <vector>

#include "game/model/files/formationRoster.h"
#include "tools/armydata/lib/armyCompiler.h"

namespace tavik::armydata {

// The file name (no folder) of an army's or a division's history, as the game looks it up.
using tavik::formationHistoryName;

// The history file names of every army and division of `sourceDir`/oob.json, armies first,
// each in the order of the file; errors for an unreadable order of battle.
std::vector<std::string> formationHistoryNames(const std::filesystem::path& sourceDir, Diagnostics& diagnostics);

// Checks every history of `sourceDir`/info against the text page as the briefings are
// checked, and writes the sound ones into `out` as "info\<name>". A formation without a history
// is an error (its report button would stay disabled), and so is a file in info/ that belongs to
// no formation. Answers the names written.
std::vector<std::string> compileFormationHistories(const std::filesystem::path& sourceDir, GameFileStore& out, Diagnostics& diagnostics);

} // namespace tavik::armydata
