#pragma once
// The check a machine makes of a combat result it is asked to apply (message 19): the result
// must be one this machine's own rules give for the game as it stands. The record has to name
// the units its own set-up finds (defenders on the target, attackers beside it, supporting
// units in range) with the same defence figures; only eligible attackers and at most the
// support limit of supporting units may take part; the odds column has to be the one the
// participants give; the number of table rolls one the defenders' steps allow; each die one
// that the side's combat bonus can show; and the losses, their allocation, the retreat and
// the retreat directions exactly what the table and the allocation give for those dice.
//
// What the other machine still chooses is what the rules leave to the player or to chance
// rolled on the posting machine: who takes part, the aircraft and the air strike, the dice
// themselves (within what the bonus allows) and the extra table roll the defenders' odd
// steps may earn. The dice are rolled by the poster alone and carried in the record, so no
// shared state tells which values were rolled.
#include "game/model/records/GameModel.h"

namespace tavik {

// The record this machine's rules give for the assault `chosen` describes (its target and
// lists, who takes part, the aircraft and air strike, the rolls count and the dice shown):
// null with the whole record in `out`, or why the rules give none. `model` is left as it was:
// the set-up runs on a copy with dice of its own.
const char* combatOutcomeFor(const GameModel& model, const combatResult& chosen, combatResult& out);

// Null when this machine's rules give `record` for `model`, else why not.
const char* checkCombatOutcome(const GameModel& model, const combatResult& record);

} // namespace tavik
