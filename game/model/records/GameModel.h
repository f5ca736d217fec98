#pragma once
// All game data in one plain object of fixed-size arrays. The program has one (gameModel());
// tests build several so that two "machines" can run side by side and be compared.
// The object is large (about 240 KB): tests allocate it on the heap.
#include "game/model/records/records.h"
#include "game/model/records/rulesState.h"

namespace vorn {
class Dice;
}

namespace tavik {

// State of this machine only: never saved, never sent, not part of the state hash.
struct machineState {
    bool networkGame;          // a session with another machine is running
    int16_t localPlayer;       // this machine's player number (0 the host or solo, 1 the guest)
    bool bothComputer;         // both sides are played by the computer
    bool computerBusy;         // the computer opponent is working
    // Scenario-load handshake: who has reported a finished load, and how many reports came.
    bool loadedFlags[2];
    int32_t loadMessagesReceived;
    // Network restart: the game name carried by message 31, cut at its first '_'.
    char restartName[81];
    bool restartFileExists;
};

struct GameModel {
    mapCell map[mapCells];               // index x * 55 + y
    cityRecord cities[cityCount];
    entryPoint entryPoints[entryPointCount];
    savedBlock block;                    // armies, divisions, units, schedule, weather, script, Greif
    gameState state;
    victoryBlock victory;
    turnHistory history;
    moveOrder order;                     // the selected stack of this machine
    combatResult combat;                 // the combat being set up on this machine
    gameOptions options;                 // options.dat of this machine
    machineState machine;
    // The dice the rules of this model roll; null means the engine's global dice.
    vorn::Dice* dice;
    // Derived tables and this machine's turn-sequence flags (rulesState.h).
    rulesState rules;

    // Everything zero, as at program start (options get their defaults when read).
    void clear();

    static constexpr int cellIndex(int x, int y) { return x * mapRows + y; }
    // The cell at (x, y) of the 65 x 55 grid; the caller keeps (x, y) on the grid.
    mapCell& cell(int x, int y) { return map[cellIndex(x, y)]; }
    const mapCell& cell(int x, int y) const { return map[cellIndex(x, y)]; }
    unitRecord& unit(int slot) { return block.units[slot]; }
    const unitRecord& unit(int slot) const { return block.units[slot]; }
    armyRecord* armies() { return block.armies; }
    divisionRecord* divisions() { return block.divisions; }
    unitRecord* units() { return block.units; }
    const unitRecord* units() const { return block.units; }

    int sideToMove() const { return state.sideToMove; }
    // Whether a hex owner counts as `side`: a contested hex counts as held by the side to move.
    bool ownerIsSide(unsigned owner, int side) const {
        return owner == static_cast<unsigned>(side) || (owner == sideContested && side == state.sideToMove);
    }
    // The side that is not to move (the enemy of the mover).
    int sideNotToMove() const { return state.sideToMove == sideAxis ? sideAllied : sideAxis; }
};

// Whether this machine's view is that of the force to move (its player moves it), rather than
// watching the other side or the computer move.
inline bool viewsForceToMove(const GameModel& model) { return model.state.viewingForce == model.state.forceToMove; }

// The program's one model.
GameModel& gameModel();

// ---- range checks of values that outside input supplies ------------------------------------
// Several stored fields are wider than what they index (a 9-bit top unit for 400 slots, a
// 6-bit Greif row for 55 rows, 8-bit unit hexes, 16-bit city hexes, a 4-bit weather code for
// three codes). Whatever a file or a message supplies is checked with these before use.

constexpr bool onGrid(int x, int y) { return x >= 0 && x < mapColumns && y >= 0 && y < mapRows; }
constexpr bool inPlayArea(int x, int y) { return x >= playMinX && x <= playMaxX && y >= playMinY && y <= playMaxY; }
constexpr bool validUnitSlot(int slot) { return slot >= 0 && slot < unitCount; }
constexpr bool validWeatherCode(int code) { return code >= weatherClear && code <= weatherBleak; }

// A unit standing on the map at a hex of the grid.
inline bool onMapUnit(const unitRecord& u) { return u.hasFlag(unitOnMap) && onGrid(u.hexX, u.hexY); }

// On the map: inside the play area and with a terrain tile (tile 0 is no hex at all).
bool isOnMap(const GameModel& model, int x, int y);

// Checks every indexing field of a model that came from a file (map, order of battle,
// scenario or saved game). Answers true when the model can be used; otherwise false with a
// short reason in `why` (when given, at most whySize bytes with the terminator).
bool checkModelRanges(const GameModel& model, char* why, int whySize);

} // namespace tavik
