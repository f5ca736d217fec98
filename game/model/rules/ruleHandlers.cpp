/*
 * Registers the move handlers first, since the MoveRules they return backs the default
 * commitPendingUndo hook passed to the bridge and combat handlers and is given directly to the
 * special phase.
 */
#include "game/model/rules/ruleHandlers.h"

#include "game/model/messages/GameDispatcher.h"
#include "game/model/rules/bridges.h"
#include "game/model/rules/combatResolution.h"
#include "game/model/rules/specialPhase.h"
#include "game/model/records/deterministic.h"

namespace tavik {

ModelRules registerModelRules(GameDispatcher& dispatcher, RuleHooks hooks) {
    ModelRules rules;
    rules.moves = registerMoveHandlers(dispatcher, hooks);
    if (!hooks.commitPendingUndo) {
        MoveRules* moves = rules.moves.get();
        // Captures a bare pointer, so the hook itself does not keep the MoveRules alive.
        hooks.commitPendingUndo = [moves](GameModel&) { moves->commitUndo(); };
    }
    registerBridgeHandlers(dispatcher, hooks);
    registerCombatHandlers(dispatcher, hooks);
    registerSpecialPhaseHandler(dispatcher, rules.moves.get());
    rules.hooks = hooks;
    return rules;
}

} // namespace tavik
