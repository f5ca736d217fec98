#pragma once
// The turn and force sequence: advancing the force and the turn, the computer's force turns,
// the phase start of the force to move in its fixed order, arrivals, and the turn handler
// of messages 6, 7 and 20.
//
// The map screen, the turn screen, the computer opponent, victory points, the history and
// the turn files are reached through TurnSequenceHooks; an empty hook does nothing, so the
// sequence runs headless (tools/runner) before those parts exist.
#include <cstdint>
#include <functional>

#include "game/model/messages/GameDispatcher.h"
#include "game/model/records/GameModel.h"

namespace tavik {

// Deferred commands of the map screen that the sequence queues.
enum mapCommand : int { mapCommandNextForceTurn = 2, mapCommandStartPhase = 3, mapCommandWithdrawalMessage = 7 };

// The game session (gameSession.h) sets the hooks that are rules of the model (victory points,
// history, withdrawals, held-back divisions, the undo commit); the rest belong to screens.
struct TurnSequenceHooks {
    // Map screen: run `command` at its next event.
    std::function<void(int command)> queueMapCommand;
    // Turn screen (pop-up 3) for the force to move; closing it; whether it is the top screen.
    std::function<void(int force)> showTurnScreen;
    std::function<void()> closeTurnScreen;
    std::function<bool()> turnScreenOpen;
    std::function<void()> redrawTurnScreen;
    // End of the game (end screen), with whether each side was played by a person before the
    // sequence handed the computer's sides to people.
    std::function<void(bool alliedHuman, bool axisHuman)> endOfGame;
    // The computer opponent plays the force to move.
    std::function<void(GameModel&, bool bothComputer)> doAI;
    // Victory points of the cities for the turn that ends; the turn history entry.
    std::function<void(GameModel&)> payCityVictoryPoints;
    std::function<void(GameModel&)> recordTurnHistory;
    // Withdrawals, and the release of held-back divisions.
    std::function<void(GameModel&)> withdrawals;
    // Units were withdrawn at this phase start: the map screen's notice (command 7) with their
    // count. Empty: command 7 is queued through queueMapCommand alone.
    std::function<void(int units)> withdrawalNotice;
    std::function<void(GameModel&)> releaseHeldBack;
    // E-mail and network turn files.
    std::function<void(GameModel&)> saveEmailTurnFile;
    std::function<void(GameModel&)> saveNetworkTurnFile;
    // End of a force turn: the pending move undo becomes final on every machine.
    std::function<void(GameModel&)> commitPendingUndo;
    // End of a force turn on the screens: turn clock stopped, pop-ups closed, panels restored.
    std::function<void(GameModel&)> endOfForceTurnScreens;
    // Phase start on the screens: side panel and counter sheets, next-unit origin, redraw.
    std::function<void(GameModel&)> phaseStartScreens;
    // A line for the log.
    std::function<void(const char* text)> log;
};

class TurnSequence {
public:
    TurnSequence(GameModel& model, GameDispatcher& dispatcher);

    TurnSequenceHooks& hooks() { return hooks_; }
    GameModel& model() { return model_; }

    // Registers the turn handler (messages 6, 7, 20) with the dispatcher.
    void install();

    // A new game: turn 1, the Axis to move, no fog yet; the next advance keeps the Axis.
    void initNewGameState();
    void advanceForce();
    void nextForceTurn(int resume);
    void runComputerForceTurn(bool bothComputer);
    void startPhase() { runStartOfPhase(0); }
    void runStartOfPhase(int fromComputer);
    void endForceTurn(bool fromComputer);
    void requestContinue() { model_.rules.sequence.continueRequested = true; }

    // The turn handler itself.
    void onTurnMessage(const gameMsg& msg);

    // Phase-start pieces, public for tests.
    void hexResets();
    void firstTurnDefenderPosture();
    void arrivals();
    // The entry hex of an arriving unit of the force to move; false when none is free.
    bool chooseEntryHex(int unit, int& x, int& y);
    void resupplyMarkers();
    void cityDefendedMarks();

    bool bothComputer() const;
    bool sideToMoveIsComputer() const;

private:
    GameModel& model_;
    GameDispatcher& dispatcher_;
    TurnSequenceHooks hooks_;

    void log(const char* text) const;
    void queue(int command);
};

} // namespace tavik
