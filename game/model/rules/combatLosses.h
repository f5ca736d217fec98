#pragma once
// The attacking machine's half of resolving an assault: after the table has been rolled it
// allocates every step loss and chooses every retreat, so that the record it posts (message
// 19) leaves nothing to chance or to local state on the machines that apply it.
#include "game/model/records/GameModel.h"

namespace tavik {

// Allocates the losses of words 0-2 to attackers and defenders and plans the retreats
// (directions 1-6 in words 29-31, which the record keeps as reserved words).
void combatAllocateLosses(GameModel& model, combatResult& record);
void planRetreats(GameModel& model, combatResult& record);

// The retreat directions of the defenders, kept in the record's reserved words 29-31.
inline int16_t* retreatWords(combatResult& r) { return r.reserved29; }
inline const int16_t* retreatWords(const combatResult& r) { return r.reserved29; }

} // namespace tavik
