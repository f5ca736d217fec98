#pragma once
// The computer opponent's attacks: each group plans one attack at a time (what its ready units
// can reach, rated by the odds they could bring), commits divisions, single units and artillery
// to the best target, brings them up one move at a time, sets the combat up as a person does
// on the assault screen and resolves it when the odds column is good enough; after all groups
// have moved, a sweep tries every enemy hex still next to the side's positions.
//
// It decides on the odds column alone and never looks at a roll: the combat rules roll once
// when the combat is resolved and the result travels in message 19. All its tables live in
// this object, which the opponent owns; the call memory (calls per group, hexes attacked or given
// up) is cleared at the start of every computer force turn and when the group changes.
#include <cstdint>

#include "game/model/records/GameModel.h"

namespace tavik {

class ComputerOpponent;
class CombatSession;

inline constexpr int attackTargetSlots = 30;
inline constexpr int attackTargetAttackers = 30;
inline constexpr int committedAttackers = 20;
inline constexpr int committedArtillery = 5;
inline constexpr int attackedHexSlots = 20;
inline constexpr int foughtHexSlots = 64;
inline constexpr int planCallsPerGroup = 10;

// Kinds of target: an enemy-held hex with enemy units, an empty one carrying a defended-hex
// mark (listed on a place or an attack point of the group only), an empty one of strong terrain
// (never listed: a combat cannot take a hex, the advance moves in).
enum attackTargetKind : int { targetUnits = 10, targetDefendedMark = 11, targetStrongTerrain = 4 };

struct AttackTarget {
    int16_t marker = 0;       // 0 free; 1-3 enemy units on the hex, 4 strong terrain, 5 defended mark
    int16_t x = 0;
    int16_t y = 0;
    int16_t defence = 0;
    int16_t weak = 0;         // the defenders have one step at most
    int16_t attack = 0;
    uint8_t hexsideMask = 0;  // directions across which an attack counts
    uint8_t sidesMask = 0;    // of those, the ones some attacker's flood reached
    uint8_t friendsAdjacent = 0;
    uint8_t attackClass = 0;  // 0-12
    int16_t attackers[attackTargetAttackers] = {};
    int16_t reachCost[attackTargetAttackers] = {};
    int count = 0;
};

// What the planner hands to the execution.
struct ChosenAttack {
    int16_t x = -1;
    int16_t y = -1;
    int16_t attackClass = 0;
    int16_t attackers[committedAttackers] = {};
    int16_t artillery[committedArtillery] = {};
    int attackerCount = 0;
    int artilleryCount = 0;
};

struct AttackStats {
    uint32_t planned = 0;      // attacks committed by the planner
    uint32_t combats = 0;      // message 19 posted
    uint32_t givenUp = 0;
    uint32_t sweepCombats = 0;
    uint32_t approachMoves = 0;
    uint32_t artilleryMoves = 0;
    uint32_t engineerMoves = 0;
    uint32_t emptyCombats = 0;        // combats against a hex with no enemy unit on it
    uint32_t undefendedCombats = 0;   // of those, the ones without even a garrison marker to defend
    uint32_t repeatedAttacks = 0;   // combats at a hex the same group (or the sweep) already fought at this turn
    uint32_t attackerStepsLost = 0; // steps the attackers lost in these combats
};

class ComputerAttacks {
public:
    explicit ComputerAttacks(ComputerOpponent& opponent) : ai_(opponent) {}

    // Forgets the calls and the hexes attacked: at the start of every computer force turn.
    void beginTurn();

    // ---- planning ----
    // One attack of the group: weak attacks allowed, only class `minClass` and above. True when
    // an attack was committed and this was not the group's tenth call of the turn.
    bool planGroupAttack(int group, bool weakAttack, int minClass);
    void collectTargets();
    void rateTargets();
    // Chooses the target and commits units to it; false when nothing is worth attacking.
    bool chooseAndCommit();
    // The hexes attacked in this group's turn, whether the combat was resolved or given up: none
    // is chosen again in that turn (attackedHexes).
    void recordAttackedHex(int x, int y);
    bool attacked(int x, int y) const;
    // A type-21 attack point of `group` for the force to move this turn.
    bool isAttackPoint(int x, int y, int group) const;
    // An empty enemy hex worth taking: strong terrain, a hasty defence of 0 or 4 and more, or
    // with a lighter one an attack point of `group` or a road junction. (The planning lists only
    // those with a defended mark on a place or an attack point; the advance uses the test too.)
    bool worthwhileEmptyTarget(int x, int y, int group) const;
    // The smallest cost of reaching a neighbour of (x, y) by the last flood (0 none).
    int reachCost(int x, int y) const;

    // ---- execution ----
    // Brings the committed units up and resolves the combat when the odds allow; answers the
    // odds column of the combat resolved, -1 when it was given up.
    int executeAttack(const ChosenAttack& chosen);
    int resolveAiAttack(int x, int y, bool final);
    bool targetSurrounded(int x, int y) const;
    bool acceptOdds(const CombatSession& session, int column, int x, int y, bool surrounded) const;
    // A type-26 permission of the force to move for `group` (0: only those naming no group).
    bool attackPermitted(int group) const;
    void attackSweep();

    // Required odds column for a terrain class, and how much lower it is when surrounded.
    static int requiredColumn(unsigned terrainClass);
    static int surroundedLowering(unsigned terrainClass);

    const AttackTarget& target(int slot) const { return targets_[slot]; }
    const ChosenAttack& chosen() const { return chosen_; }
    int planCalls() const { return planCalls_; }
    int attackedCount() const;
    const AttackStats& stats() const { return stats_; }
    int group() const { return group_; }

private:
    GameModel& model() const;
    void addAttacker(int kind, int attacker, int cost, int x, int y);
    void setUpTarget(AttackTarget& t, int kind, int x, int y);
    void moveEngineersAway(int x, int y);
    void approach(int x, int y);
    void placeArtillery(int x, int y);
    bool sendCombat(CombatSession& session, int x, int y);
    bool moveUnitTo(int unit, int x, int y);
    bool attackPointOfForce(int x, int y) const;

    ComputerOpponent& ai_;
    AttackStats stats_;

    // Call memory of the current turn.
    int lastGroup_ = -1;
    int planCalls_ = 0;
    int16_t attacked_[attackedHexSlots][2] = {};
    // Hexes fought at in the current group's turn, for the count of repeated attacks.
    int16_t fought_[foughtHexSlots][2] = {};
    int foughtCount_ = 0;
    void forgetGroupTurn();

    // The current call.
    int group_ = 0;
    bool weakAttack_ = false;
    int minClass_ = 0;
    AttackTarget targets_[attackTargetSlots];
    ChosenAttack chosen_;
    ChosenAttack executing_;
    int16_t approachScore_[committedAttackers] = {};
};

} // namespace tavik
