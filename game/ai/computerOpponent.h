#pragma once
// The computer opponent: plays a whole force turn for a computer-controlled force through the
// same game messages a person's orders post (moves, bridge repairs, allotments, markers), so a
// network peer or a replay applies exactly what it did.
//
// Everything it works with lives in one ComputerOpponent object (no statics), so two machines
// in one test process stay independent. It reaches the rest of the game only through its
// host: the dispatcher (read access to the model, post, poll), the move rules, its own dice,
// the Escape poll, the quick save before its turn and the screen hooks, which do nothing
// headless.
//
// The only shared fields it writes without a message are its own bookkeeping, which no rule
// reads: the unit bytes 40 (group) and 41 (objective city) and the cities' group columns.
#include <cstdint>
#include <functional>
#include <memory>
#include <span>

#include "engine/core/xDice.h"
#include "game/model/records/GameModel.h"

namespace tavik {

class ComputerAttacks;
class GameDispatcher;
class MoveRules;
class TurnSequence;

inline constexpr int aiGroupCount = 20;      // groups 0-19; 0 gets a posture but never runs phases
inline constexpr int aiFirstObjective = 1;   // objective bytes name cities 1-99
inline constexpr int aiLastObjective = cityCount - 1;

enum aiPostureCode : int16_t {
    postureNone = 0,
    postureAttack = 1,
    postureAttrition = 2,
    postureLimitedAttacks = 3,
    postureHold = 4,
    postureHoldFallBack = 5,
};

// What the map screen shows while the computer plays; each does nothing when left empty.
struct ComputerScreenHooks {
    // Switches the movement-range display; answers whether it was on.
    std::function<bool(bool on)> rangeDisplay;
    std::function<void()> plainMinimap;
    std::function<void()> resetTurnIndicators;
    std::function<void()> playComputerTheme;
    std::function<void(bool on)> markerAnimation;     // destination-marker animation
    std::function<void()> redrawMap;
    std::function<void()> redrawTurnStatus;
    std::function<void()> restoreBottomPanel;
};

struct ComputerOpponentHost {
    GameDispatcher* dispatcher = nullptr;
    MoveRules* moves = nullptr;
    // The opponent's own choices; the chance results of the rules stay in the model's dice.
    // The dice are seeded afresh at every force turn from `seed`, the turn and the force, so a
    // turn resumed from the quick save chooses as the interrupted one did.
    vorn::Dice* dice = nullptr;
    uint32_t seed = 0;
    // Asked during the moves of a computer-versus-computer game: true when Escape was pressed.
    std::function<bool()> escapePressed;
    // Asked during the moves of every computer turn: true when the program is to close, so the
    // turn stops at once (its quick save is kept for the next start to continue).
    std::function<bool()> programClosing;
    // Writes the quick save before a computer turn.
    std::function<void(GameModel&)> quickSave;
    ComputerScreenHooks screen;
    std::function<void(const char* text)> log;
};

// The attack planning, attack sweep and advance the opponent's later phases add; empty ones
// attack nothing and advance nowhere.
struct ComputerAttackPhases {
    // One attack of the group: weak attacks allowed, only odds class `bestOnly` (0 any).
    // True when an attack was committed.
    std::function<bool(int group, bool weak, int bestOnly)> planGroupAttack;
    std::function<void()> attackSweep;
    std::function<void(int group)> advanceToTargets;
};

// The advance of one group toward the enemy-held places in its zone. Built afresh at every call
// and never saved: entries 1-29 of `targets` are used (0 means none), and `mark` gives each
// unit's target entry, 0 for none.
inline constexpr int advanceTargetSlots = 30;
inline constexpr int advanceCloseRange = 8;

enum advanceTargetKind : int16_t { advanceNone = 0, advanceEnemyUnits = 1, advanceDefendedMark = 2, advanceStrongTerrain = 3 };

struct AdvanceTarget {
    int16_t kind = advanceNone;
    int16_t x = 0;
    int16_t y = 0;
    int16_t near = 0;       // distance to the nearest unit of the side to move
    int16_t assigned = 0;   // units given this target
};

struct AdvancePlan {
    int advanceGroup = 0;
    AdvanceTarget targets[advanceTargetSlots];
    uint8_t mark[unitCount] = {};
    int closeTargets = 0;   // targets within advanceCloseRange, also those that found no entry
};

// Counts of what the opponent did, for reports and tests.
struct ComputerOpponentStats {
    uint32_t forceTurns = 0;
    uint32_t moves = 0;
    uint32_t holdMoves = 0;
    uint32_t cityMoves = 0;
    uint32_t resupplyMoves = 0;
    uint32_t artilleryMoves = 0;
    uint32_t supplyUnitMoves = 0;
    uint32_t engineerMoves = 0;
    uint32_t bridgeRepairs = 0;
    uint32_t replacements = 0;
    uint32_t supplyActions = 0;
    uint32_t greifMarkers = 0;
    uint32_t airMarkers = 0;
    uint32_t aborts = 0;
    uint32_t advanceMoves = 0;
};

class ComputerOpponent {
public:
    explicit ComputerOpponent(const ComputerOpponentHost& host);
    ~ComputerOpponent();
    ComputerOpponent(const ComputerOpponent&) = delete;
    ComputerOpponent& operator=(const ComputerOpponent&) = delete;

    // One computer force turn for the force to move (after its phase start).
    void doAI(bool bothComputer);

    // The Escape poll of the moves: true once Escape was seen in a computer-versus-computer
    // game (the rest of the turn is skipped).
    bool pollAiAbortKey();
    bool aborted() const { return aiAbort_; }
    int getCurrentAiGroup() const { return currentAiGroup_; }
    int16_t posture(int group) const { return group >= 0 && group < aiGroupCount ? aiPosture_[group] : 0; }
    int16_t enemyCities(int group) const { return group >= 0 && group < aiGroupCount ? groupEnemyCities_[group] : 0; }
    bool groupHasUnits(int group) const { return group >= 0 && group < aiGroupCount && groupHasUnits_[group] != 0; }
    const ComputerOpponentStats& stats() const { return stats_; }
    ComputerAttackPhases& attackPhases() { return attack_; }
    // The attack planning, execution and sweep, wired into attackPhases() at construction.
    ComputerAttacks& attacks() { return *attacks_; }
    // The host, for the map screen to give its screen hooks and Escape poll.
    ComputerOpponentHost& host() { return host_; }
    // Front-line column of a row (0 none), after the last holding move.
    int frontColumn(int row) const { return row >= 0 && row < mapRows ? frontColumn_[row] : 0; }

    // ---- the steps, public for tests ----
    void applyScriptedOrders();
    void computePostures();
    void assignEnemyObjectives();
    void assignOwnObjectives();
    // The scripted posture of the group, when an element gives one.
    bool scriptedPosture(int group, int16_t& posture) const;
    int attackPointGroup(int x, int y) const;
    void runGroupPhases(int group);

    void holdMovePhase(int group, bool fallBack);
    void buildFrontLine(bool fallBack, int group);
    int scriptFrontLine(int group);
    void moveCityUnits(int group);
    bool findHoldHex(int unit, int& x, int& y);
    bool scoreHoldHexes(int unit, int& x, int& y, bool wholeMap);
    // The hex of a script point: a value of 100 or more is the hex (value / 100, value mod 100),
    // a smaller one the hex of that city. False for a hex off the map or an unused city.
    bool pointOf(int value, int& x, int& y) const;
    bool shiftToOwnSide(int& x, int& y) const;
    bool nextToEnemy(int x, int y) const;

    bool resupplyGroup(int group);
    bool resupplyUnit(int unit, bool wide, bool test);
    bool nearestSupplyHex(int& x, int& y, int force, bool wide) const;
    void allotReplacements(int kind);
    void allotSupplyActions(int group);
    void moveArtilleryAndSupply(int group);
    bool scoreArtilleryHexes(int unit, int& x, int& y, bool wholeMap);
    bool pickSupportTarget(int group, int& x, int& y, int unit, bool engineer);
    bool supportValue(int unit, int& value);
    void moveEngineersToPoints(int group);
    void fixBridges(int group);
    bool repairBridgeAt(int group, int unit, int x, int y);
    // A side counts as reached as the current flood says; the second form takes what an earlier
    // flood said (the moves of a repair overwrite it).
    bool orderBridgeRepair(int unit, int x1, int y1, int x2, int y2, bool secondTry);
    bool orderBridgeRepair(int unit, int x1, int y1, int x2, int y2, bool secondTry, bool reached1, bool reached2);
    void placeGreifMarkers();
    int pickGreifPoint();
    void placeAirMarkers();
    int pickAirTarget();

    // ---- advance to targets ----
    // The whole advance of a group: targets, units shared among them, marches.
    void advanceToTargets(int group);
    // The targets and the units given to each, without moving anything.
    void planAdvance(int group, AdvancePlan& plan);
    void collectAdvanceTargets(AdvancePlan& plan);
    bool isAdvanceCandidate(int unit, int group) const;
    // The hex a unit marches to for the target at (x, y): the target itself when it may stand
    // there, else the nearest free owned neighbour; false (x, y unchanged) when there is none.
    bool advanceApproachHex(int unit, int& x, int& y) const;

    // Brings the opponent's maps up to date with the model: distances to the enemy and to own
    // units, the nearest grouped city of every hex, the units on every hex.
    void refreshMaps();

    // ---- shared look-ups ----
    // The group of city `city` for the force to move (its group column), -1 for a city
    // outside 1-99 or a group outside 0-19.
    int cityGroup(int city) const;
    // A unit's objective city when it names a used city 1-99, else 0.
    int objectiveOf(const unitRecord& unit) const;
    // The enemy unit counts as aimed at group g: its objective city belongs to g.
    bool aimedAtGroup(const unitRecord& unit, int g) const;
    // Units of the other side that arrive at the next phase start (both sides know them).
    static bool arrivesNextPhase(const unitRecord& unit);
    // Distance from (x, y) to the nearest enemy unit aimed at group g (with arrivals next phase
    // when withArrivals); g -1 any. farAway when none.
    int nearestEnemyAimedAt(int x, int y, int g, bool withArrivals) const;
    int nearestEnemyOnMap(int x, int y) const;
    // Every look-up of enemy units goes through here: a unit of the other side standing on
    // the map, which is what the computer knows of the enemy.
    bool enemyOnMap(int slot) const;

private:
    friend class ComputerAttacks;
    GameModel& model() const;
    int roll(int sides);
    bool mayGoOn() const { return !aiAbort_; }
    void say(const char* text) const;
    bool moveStackTo(int unit, int x, int y);
    bool postPhaseAction(int type, int unit, int x, int y, int kind, int slot);
    // Fills each free slot of `slots` in turn (read afresh, as every post changes them) with the
    // hex `pick` answers, posted as message `type` of kind `kind`, until `pick` answers false;
    // `placed` counts the posts taken.
    void placeMarkers(std::span<const int16_t> slots, int type, int kind, uint32_t& placed,
                      const std::function<bool(int& x, int& y)>& pick);
    bool ownUnit(int slot) const;
    bool holdsNoOtherForce(int x, int y) const;
    int unitsAt(int x, int y) const;
    int nearestOwnUnitOnMap(int x, int y) const;
    int nearestGroupCity(int x, int y) const;
    void rebuildEnemyDistances();
    void rebuildOwnDistances();
    void rebuildCityField();
    void rebuildGroupField(int group);
    // Recounts unitsOn_ and otherForceOn_: after every move, before a search reads them.
    void refreshOccupancy();
    void assignFormationToGroup(int value, int group, int pass);
    void regroup(int from, int to);
    bool cityOwnedBy(int city, int side) const;
    void setCityGroup(int city, int group);

    ComputerOpponentHost host_;
    ComputerAttackPhases attack_;
    std::unique_ptr<ComputerAttacks> attacks_;
    ComputerOpponentStats stats_;

    bool bothComputer_ = false;
    bool aiAbort_ = false;
    bool aiThemePlayed_ = false;
    int16_t currentAiGroup_ = 0;
    uint8_t groupHasUnits_[aiGroupCount] = {};
    int16_t aiPosture_[aiGroupCount] = {};
    int16_t groupEnemyCities_[aiGroupCount] = {};
    int16_t frontColumn_[mapRows] = {};
    int16_t frontMinRow_ = 62;
    int16_t frontMaxRow_ = 0;
    int16_t citySent_[cityCount] = {};

    // Hex-distance fields over the whole grid: nearest enemy unit on the map, nearest own unit
    // on the map, and the nearest city with a group for the force that has an owner.
    int16_t enemyDistance_[mapCells] = {};
    int16_t ownDistance_[mapCells] = {};
    int16_t nearestCity_[mapCells] = {};
    // Hexes with an enemy unit on them; hexes with a unit of the group being scored.
    uint8_t enemyOn_[mapCells] = {};
    uint8_t groupOn_[mapCells] = {};
    // Units on each hex, and whether one of them belongs to another force than the mover.
    uint8_t unitsOn_[mapCells] = {};
    uint8_t otherForceOn_[mapCells] = {};
};

// Puts the opponent into the turn sequence's computer-turn hook; the sequence keeps it alive.
std::shared_ptr<ComputerOpponent> installComputerOpponent(TurnSequence& sequence, const ComputerOpponentHost& host);

// Continuing from the quick save written before a computer turn (loaded by the caller): the
// interrupted turn of the force to move runs again from its start to its end, without a
// second phase start, and the sequence goes on with the next force; sides played by the
// computer stay the computer's. False (nothing done) when
// the force to move is not the computer's.
bool resumeComputerTurn(TurnSequence& sequence, ComputerOpponent& opponent);

} // namespace tavik
