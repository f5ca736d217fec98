#pragma once
// The one look-up from a unit id (the order of battle's designation) to its record slot.
#include "game/model/records/GameModel.h"

namespace tavik {

// The slot 1-399 of the unit with id `id`, 0 when no unit has it (and for id 0).
int unitSlotOfId(const GameModel& model, int id);

} // namespace tavik
