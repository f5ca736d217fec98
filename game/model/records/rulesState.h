#pragma once
// Working state of the rules that is derived from the shared game state or belongs to this
// machine's turn sequence: never saved, never sent, not part of the state hash. It lives in
// the GameModel so that two models in one process keep separate copies, and it is plain data
// so that the model stays trivially copyable and clear() resets it.
#include <cstdint>

#include "game/model/records/records.h"

namespace tavik {

inline constexpr int moveTableCount = 4;       // cost tables A, B, C, D
inline constexpr int moveTableBytesPerHex = 4; // eight 4-bit step costs, one per eight-slot

// The precomputed step costs and the reachability flood (see movement.h).
struct movementState {
    // tables[t][cellIndex][k]: slot 2k in the high nibble, slot 2k + 1 in the low nibble.
    uint8_t tables[moveTableCount][mapCells][moveTableBytesPerHex];
    // 0 never reached; -d reached and still to expand; +d expanded. Starts enter with 10.
    // A flood that stopped at its target goes on from here: the waiting hexes are the
    // negative ones.
    int16_t distance[mapCells];

    // Parameters of the flood that runs next or ran last.
    int16_t startX, startY;
    int16_t targetX, targetY;      // -1, -1: none
    int16_t stepLimit;             // 10000: none
    int16_t budget;                // distance ceiling including the start value 10
    int16_t floodTable;            // the cost table the distances were flooded over
    bool targetReached;

    // The cache of the last flood: a flood with the same start, key, step limit and budget
    // goes on from where that one stopped instead of starting over.
    int16_t cacheX, cacheY, cacheKey, cacheLimit, cacheBudget;
    bool tablesBuilt;

    // While true the zone-of-control values are left out of the step costs.
    bool zonesOff;
};

// The not-saved flags of the turn and force sequence on this machine.
struct sequenceState {
    bool holdForce;          // a new game keeps the current force at the next advance
    int16_t resumeArgument;  // of the last nextForceTurn: 1 after a game was loaded
    bool continueRequested;  // the end-of-game screen's Continue
    bool computerTurn;       // runComputerForceTurn is running
    bool readyFlags[2];      // network turn screen, players 0 and 1
    bool supplyShading;      // the supply-range overlay is drawn
};

struct rulesState {
    movementState movement;
    sequenceState sequence;
    // Games loaded from a file over this model so far: a move that could still be taken back
    // before a load belongs to the game the load replaced.
    uint32_t gamesLoaded;
};

} // namespace tavik
