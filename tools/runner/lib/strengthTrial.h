#pragma once
// Trial games for measuring the computer opponent: a scenario played headless, through game
// messages alone, with each side played by the computer, by a pass-only player or by the
// random player, and what came of it: both sides' points and losses, and what the computer of
// each side did (combats, combats against hexes without a defender, repeated attacks on one hex
// in one group's turn). tools/runner's tavik-strength and the tests play their trials here, so
// that the figures a person reads and the ones the tests check are made the same way.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "game/ai/computerAttacks.h"
#include "game/ai/computerOpponent.h"
#include "game/model/session/gameSession.h"

namespace tavik {

class HeadlessMachine;

enum class TrialPlayer { computer, pass, random };
const char* trialPlayerName(TrialPlayer p);

// What the computer did for one side over a game (zero for a side it did not play).
struct TrialComputerCounts {
    uint32_t forceTurns = 0;
    uint32_t moves = 0;
    uint32_t combats = 0;
    uint32_t emptyCombats = 0;        // combats against a hex with no enemy unit
    uint32_t undefendedCombats = 0;   // of those, the ones without even a garrison marker (a defended mark)
    uint32_t repeatedAttacks = 0;   // combats at a hex one group had already fought at in its turn
    uint32_t attackStepsLost = 0;   // steps its attackers lost in its own combats
};

struct TrialGame {
    bool loaded = false;
    bool ended = false;
    int refused = 0;                        // messages the rules turned away (always 0)
    GameSummary summary;
    TrialComputerCounts computer[3];        // by side: [sideAllied], [sideAxis]
    std::string error;
};

struct TrialSetup {
    // Loads the scenario into the machine's (cleared) model; false with `error` when it cannot.
    std::function<bool(HeadlessMachine& machine, std::string& error)> load;
    int lastTurn = 0;   // 0: the scenario's own
    // Called after every computer force turn (the side that moved is the model's side to move).
    std::function<void(GameModel& model)> afterComputerTurn;
};

// Plays one game to its end. The rules' dice are seeded with `seed`, the computer's and the
// random player's choices from it, so the same seed plays the same game.
TrialGame playTrialGame(const TrialSetup& setup, uint32_t seed, TrialPlayer axis, TrialPlayer allies);

int trialPoints(const GameSummary& s, int side);
// The side's points minus the other side's.
int trialMargin(const GameSummary& s, int side);
int trialUnitsLost(const GameSummary& s, int side);
int trialStepsLost(const GameSummary& s, int side);

// One seed of a strength measurement: the computer in `side`'s seat against `against` in the
// other, beside a baseline game of the same seed and seats: both passing (against pass-only
// and against the computer) or the random player in the computer's seat (against random).
struct StrengthSeed {
    uint32_t seed = 0;
    TrialGame game;
    TrialGame baseline;
    int margin = 0;           // the computer's side: own points minus the enemy's
    int baselineMargin = 0;   // the same seat in the baseline game
    int passMargin = 0;       // the same seat when both sides pass
    bool better = false;      // margin above the baseline's
    bool atLeast = false;     // margin not below the baseline's
};

struct StrengthSum {
    int seeds = 0;
    int better = 0;
    int atLeast = 0;
    int margin = 0;
    int baselineMargin = 0;
    int unitsLost = 0;
    int stepsLost = 0;
    int unitsDestroyed = 0;
    int stepsDestroyed = 0;
    uint32_t combats = 0;
    uint32_t emptyCombats = 0;
    uint32_t undefendedCombats = 0;
    uint32_t repeatedAttacks = 0;
    uint32_t attackStepsLost = 0;
    int refused = 0;
    int notEnded = 0;
};

// One seed: plays the computer's game and its baseline; `passing` is the same seed's game with
// both sides passing and `random` the one with the random player on both (each played here when
// null and needed).
StrengthSeed measureSeed(const TrialSetup& setup, int side, TrialPlayer against, uint32_t seed, const TrialGame* passing = nullptr,
                         const TrialGame* random = nullptr);
// Plays seeds first..first+count-1 of the computer on `side` against `against`.
std::vector<StrengthSeed> measureStrength(const TrialSetup& setup, int side, TrialPlayer against, uint32_t firstSeed,
                                          int count);
StrengthSum sumStrength(const std::vector<StrengthSeed>& seeds, int side);

} // namespace tavik
