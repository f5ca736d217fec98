#pragma once
// The armies and divisions as the order-of-battle report shows them: which side each belongs
// to, the units it lists, whether any of them has entered play, its names and the name of its
// history text. The records come from loaded files, so every field is read within its bounds:
// a name without its terminator ends at its field, a member id that no unit carries lists
// nothing, and a key of the wrong kind has no history.
#include <cstddef>
#include <string>
#include <vector>

#include "game/model/records/GameModel.h"

namespace tavik {

enum formationKind : int { formationNone = -1, formationArmy = 1, formationDivision = 2 };

// The report lists at most this many units of an army and of a division.
inline constexpr int armyUnitsListed = 16;
inline constexpr int divisionUnitsListed = 4;

// A unit has entered play when it is on the map, has an arrival countdown, or has been
// withdrawn or eliminated.
bool unitHasEnteredPlay(const unitRecord& unit);

// Whether `index` names a record of its kind that holds a formation (a non-zero key).
bool formationExists(const GameModel& model, int kind, int index);
// The record's key; 0 for no formation.
int formationKey(const GameModel& model, int kind, int index);
// The force an army records (1-3), or that of a division's first member with a unit; 0 when
// there is none.
int formationForce(const GameModel& model, int kind, int index);
// The side of that force; sideNone when it has none.
int formationSide(const GameModel& model, int kind, int index);

// The unit slots the report lists: a division's members (up to four), an army's members that
// belong to no division (up to sixteen), in record order.
std::vector<int> formationUnits(const GameModel& model, int kind, int index);
// Whether any unit that the formation lists (all forty of an army) has entered play.
bool formationInPlay(const GameModel& model, int kind, int index);

// The short and the long name, read within their fields.
std::string formationShortName(const GameModel& model, int kind, int index);
std::string formationLongName(const GameModel& model, int kind, int index);
// The number a name begins with (a division's "101 Abn Div" gives 101), 0 when it begins with
// none or the number has more than three digits.
int leadingNumber(const std::string& name);

// The file name (no folder) of a formation's history: "armyNN.txt" for an army (key - 2000,
// keys 2001-2099), "divNNNN.txt" for a division (keys 1000-9999 outside the army range);
// empty for any other key.
std::string formationHistoryName(int key);
// The game path of the history of a formation of `kind` with `key` (".\info\<name>"); empty
// when the key is not one of its kind, so no name from a file becomes any other path.
std::string formationHistoryPath(int kind, int key);

} // namespace tavik
