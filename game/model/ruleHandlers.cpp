#include "game/model/ruleHandlers.h"

#include "game/model/GameDispatcher.h"
#include "game/model/bridges.h"
#include "game/model/combatResolution.h"
#include "game/model/specialPhase.h"
#include "game/model/deterministic.h"

namespace tavik {

ModelRules registerModelRules(GameDispatcher& dispatcher, RuleHooks hooks) {
    ModelRules rules;
    rules.moves = registerMoveHandlers(dispatcher, hooks);
    if (!hooks.commitPendingUndo) {
        MoveRules* moves = rules.moves.get();
        hooks.commitPendingUndo = [moves](GameModel&) { moves->commitUndo(); };
    }
    registerBridgeHandlers(dispatcher, hooks);
    registerCombatHandlers(dispatcher, hooks);
    registerSpecialPhaseHandler(dispatcher, rules.moves.get());
    rules.hooks = hooks;
    return rules;
}

} // namespace tavik
