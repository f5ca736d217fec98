#pragma once
// The model's half of the special-phase panel (messages 21-25): replacement steps, truck
// supply, and the air-interdiction and Greif markers, each with its undo.
#include "game/model/records/GameModel.h"
#include "game/model/records/gameMsg.h"

namespace tavik {

class GameDispatcher;
class MoveRules;

// 1 when the unit may take an allotment of this kind (3 armour step, 10 infantry step,
// 11 truck supply; any other kind 1).
int canReceiveAllotment(const GameModel& model, int unit, int kind);

// Null when the message may be applied, else why not (checked on every machine).
const char* checkSpecialPhaseMsg(const GameModel& model, const gameMsg& msg);

// Applies a checked message; `moves` takes the undo snapshots.
void applySpecialPhaseMsg(GameModel& model, const gameMsg& msg, MoveRules* moves);

void registerSpecialPhaseHandler(GameDispatcher& dispatcher, MoveRules* moves);

} // namespace tavik
