#pragma once
// A machine that plays a game through game messages alone, with no screens: the game session
// (model, dispatcher, every rule, the turn sequence), the map screen's queue of deferred
// commands and the turn screen reduced to a flag. Scripted players (pass-only for now; the computer opponent
// later) act through the same messages a person would. Used by tools/runner and by tests,
// solo or as one of two machines on the test bus.
#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "game/model/messages/GameDispatcher.h"
#include "game/model/records/GameModel.h"
#include "game/model/session/gameSession.h"
#include "game/model/rules/turnSequence.h"

namespace tavik {

class HeadlessMachine {
public:
    explicit HeadlessMachine(GameModel& model);
    HeadlessMachine(const HeadlessMachine&) = delete;
    HeadlessMachine& operator=(const HeadlessMachine&) = delete;

    GameModel& model() { return model_; }
    GameSession& session() { return session_; }
    GameDispatcher& dispatcher() { return session_.dispatcher(); }
    const GameDispatcher& dispatcher() const { return session_.dispatcher(); }
    TurnSequence& sequence() { return session_.sequence(); }
    MoveRules& moves() { return session_.moves(); }

    // Starts a new game on the loaded model: the first force turn's turn screen comes up.
    void startNewGame();
    // Runs the map commands the sequence queued (the map screen's next events).
    void runQueuedCommands();

    bool turnScreenShown() const { return turnScreen_; }
    bool phaseRunning() const { return phaseRunning_; }
    bool gameOver() const { return gameOver_; }
    // What the end of the game was told: whether each side was played by a person.
    bool endedAlliedHuman() const { return endedAlliedHuman_; }
    bool endedAxisHuman() const { return endedAxisHuman_; }
    int phasesStarted() const { return phasesStarted_; }

    // This machine's player may act for the side to move.
    bool localPlayerMayAct() const;
    // The turn screen's tick in network play: the ready handshake (message 7).
    void turnScreenTick();
    // A key on the turn screen: message 6 (in network play only once both are ready).
    void turnScreenKey();
    // The pass-only player: ends the running phase at once (message 20).
    void passTurn();

    // Map commands of the withdrawal message (7) run so far.
    int withdrawalMessages() const { return withdrawalMessages_; }
    // Force turns the computer path played (doAI calls).
    int computerForceTurns() const { return computerForceTurns_; }

    // Called after each phase start (a person's or the computer's) with the turn, the force
    // and the state hash.
    std::function<void(int turn, int force, uint64_t hash)> onPhaseStart;
    // Called with the log lines of the sequence.
    std::function<void(const char* text)> onLog;

private:
    GameModel& model_;
    GameSession session_;
    std::deque<int> commands_;
    bool turnScreen_ = false;
    bool phaseRunning_ = false;
    bool gameOver_ = false;
    bool endedAlliedHuman_ = false;
    bool endedAxisHuman_ = false;
    int phasesStarted_ = 0;
    int withdrawalMessages_ = 0;
    int computerForceTurns_ = 0;
};

// Plays a whole game pass-only on one machine (solo, both sides human): answers the phase
// log, one line per phase start ("turn T force F hash H"), ending with "game over". Stops
// after `maxPhases` phases when the game has not ended.
std::vector<std::string> playPassOnly(HeadlessMachine& machine, int maxPhases);

} // namespace tavik
