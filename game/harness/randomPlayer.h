#pragma once
// A seeded player that acts for the force to move through messages only: it moves stacks
// along random walks, takes moves back, attacks, blows and builds bridges, spends
// replacement and supply allotments and places markers. The headless
// runner and the tests use it to drive two machines and compare them; its own choices come
// from its own dice, the rolls that travel in messages from the model's dice as in play.
#include <cstdint>
#include <functional>

#include "engine/core/xDice.h"
#include "game/model/records/GameModel.h"

namespace tavik {

class GameDispatcher;
class MoveRules;

class RandomPlayer {
public:
    RandomPlayer(GameDispatcher& dispatcher, MoveRules& moves, uint32_t seed);

    enum Action : int { none = 0, move, undo, attack, cancelAttack, blow, build, allot, marker };
    // One action for the force to move; answers what was done (none when nothing could be).
    Action act();

    // Called between two messages of one action (the commit of a pending move before the
    // next order, the assault screen's opening before the attack), so that a test can deliver
    // and compare after each.
    std::function<void()> onPosted;

    // The player's own dice: a game saved and loaded carries them over to the player of the
    // machine that goes on.
    vorn::Dice& dice() { return dice_; }

private:
    void commitPending();
    int randomOwnUnit();
    Action tryMove();
    Action tryUndo();
    Action tryAttack();
    Action tryBlow();
    Action tryBuild();
    Action tryAllot();
    Action tryMarker();

    GameDispatcher& dispatcher_;
    MoveRules& moves_;
    vorn::Dice dice_;
};

} // namespace tavik
