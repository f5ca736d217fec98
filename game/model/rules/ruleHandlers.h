#pragma once
// Puts the model's rule handlers on a dispatcher: moves and undo (10-12), bridges (13, 14),
// the assault (15, 16), combat (19) and the special phase (21-25), wired so that any new order makes a pending move
// final on every machine.
#include <memory>

#include "game/model/rules/moveOrders.h"
#include "game/model/rules/ruleHooks.h"

namespace tavik {

class GameDispatcher;

struct ModelRules {
    std::shared_ptr<MoveRules> moves;
    RuleHooks hooks;
};

ModelRules registerModelRules(GameDispatcher& dispatcher, RuleHooks hooks = {});

} // namespace tavik
