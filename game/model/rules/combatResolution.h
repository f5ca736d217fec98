#pragma once
// Resolving an assault. The attacking machine allocates every step loss and chooses every
// retreat before posting message 19; each machine then applies the record as it stands, so
// nothing in the application is left to chance or to local state.
#include "game/model/records/GameModel.h"
#include "game/model/rules/combatLosses.h"
#include "game/model/rules/ruleHooks.h"

namespace tavik {

class GameDispatcher;

// Null when the record may be applied to this model, else why not: every slot, loss,
// direction and flag is checked against the game as it stands.
const char* checkCombatRecord(const GameModel& model, const combatResult& record);

// Applies message 19 (the record must have passed checkCombatRecord).
void applyCombat(GameModel& model, const combatResult& record, const RuleHooks& hooks);

// n steps off the unit; answers 1 when it is eliminated. Garrison markers are left alone.
int applyStepLosses(GameModel& model, int unit, int n, const RuleHooks& hooks);
void eliminateUnit(GameModel& model, int unit, const RuleHooks& hooks);

// Messages 15 and 16 (the model's half of the assault screen) and 19.
// Messages 15 and 16 name a hex on the map: an opening (15) one the other side holds or
// defends, with a unit of the side to move next to it; a close (16) one an assault was opened
// on. Null when taken, else why not.
const char* checkAssaultTarget(const GameModel& model, int type, int x, int y);
void onAssaultOpen(GameModel& model, int x, int y, const RuleHooks& hooks);
void onAssaultClose(GameModel& model, int x, int y, const RuleHooks& hooks);

// Registers the assault (15, 16) and combat (19) handlers, and the check that a combat result
// is one this machine's own rules give (combatResultCheck.h).
void registerCombatHandlers(GameDispatcher& dispatcher, const RuleHooks& hooks);

} // namespace tavik
