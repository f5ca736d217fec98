/*
 * Drives a game without screens by standing in for the map and turn screens. The turn sequence
 * calls the hooks set in the constructor, which raise flags or queue map commands;
 * runQueuedCommands later carries those out and so starts phases or the next force turn. Player
 * actions go the other way, as messages posted to the dispatcher. A caller therefore alternates
 * between acting and running the queue, as playPassOnly does.
 */
#include "game/harness/headlessPlay.h"

#include <cinttypes>
#include <cstdio>

#include "game/model/messages/stateHash.h"
#include "game/model/records/deterministic.h"

namespace tavik {

// The hooks capture this, which is why the class cannot be copied.
HeadlessMachine::HeadlessMachine(GameModel& model) : model_(model), session_(model) {
    TurnSequenceHooks& h = session_.sequence().hooks();
    // Only queued, so that the sequence is not entered again from inside its own call.
    h.queueMapCommand = [this](int command) { commands_.push_back(command); };
    h.showTurnScreen = [this](int) { turnScreen_ = true; };
    h.closeTurnScreen = [this] { turnScreen_ = false; };
    h.turnScreenOpen = [this] { return turnScreen_; };
    h.endOfGame = [this](bool alliedHuman, bool axisHuman) {
        gameOver_ = true;
        endedAlliedHuman_ = alliedHuman;
        endedAxisHuman_ = axisHuman;
    };
    // The computer opponent is a pass-only player for now: its force turns run the whole
    // computer path (phase start, end of the force turn) and order nothing.
    h.doAI = [this](GameModel&, bool) {
        // A computer turn counts as a phase started but leaves phaseRunning_ alone, so passTurn
        // has nothing to end for it.
        ++computerForceTurns_;
        ++phasesStarted_;
        if (onPhaseStart) onPhaseStart(model_.state.turn, model_.state.forceToMove, sharedStateHash(model_));
    };
    h.log = [this](const char* text) {
        if (onLog) onLog(text);
    };
}

void HeadlessMachine::startNewGame() {
    // Old flags and commands go before the sequence runs, because nextForceTurn may call the hooks
    // that set them anew.
    turnScreen_ = false;
    phaseRunning_ = false;
    gameOver_ = false;
    phasesStarted_ = 0;
    commands_.clear();
    computerForceTurns_ = 0;
    withdrawalMessages_ = 0;
    sequence().initNewGameState();
    sequence().nextForceTurn(0);
}

// Runs at most 64 commands a call, and the rest stay queued for the next one. Commands other than
// the three handled here are dropped.
void HeadlessMachine::runQueuedCommands() {
    // A command may queue another; each runs at a later event of the map screen.
    for (int guard = 0; guard < 64 && !commands_.empty(); ++guard) {
        const int command = commands_.front();
        commands_.pop_front();
        if (command == mapCommandNextForceTurn) {
            phaseRunning_ = false;
            sequence().nextForceTurn(0);
        } else if (command == mapCommandWithdrawalMessage) {
            ++withdrawalMessages_;
        } else if (command == mapCommandStartPhase) {
            sequence().startPhase();
            phaseRunning_ = true;
            ++phasesStarted_;
            if (onPhaseStart) onPhaseStart(model_.state.turn, model_.state.forceToMove, sharedStateHash(model_));
        }
    }
}

bool HeadlessMachine::localPlayerMayAct() const {
    return dispatcher().mayPlayerAct(model_.machine.networkGame ? model_.machine.localPlayer : 0) != 0;
}

void HeadlessMachine::turnScreenTick() {
    if (!turnScreen_ || !model_.machine.networkGame) return;
    const int own = model_.machine.localPlayer;
    const bool* ready = model_.rules.sequence.readyFlags;
    if (ready[own]) return;
    // The player who may not act reports ready first, and the acting player waits for that flag.
    // If player 0 is to act, player 1 posts on its first tick and player 0 on a tick after the
    // flag arrives.
    if (!localPlayerMayAct() || ready[1 - own]) {
        dispatcher().postWord(gmPlayerReady, own);
        dispatcher().poll();
    }
}

void HeadlessMachine::turnScreenKey() {
    if (!turnScreen_) return;
    const int own = model_.machine.networkGame ? model_.machine.localPlayer : 0;
    if (model_.machine.networkGame && !(model_.rules.sequence.readyFlags[0] && model_.rules.sequence.readyFlags[1])) return;
    dispatcher().postWord(gmTurnScreenDone, own);
}

void HeadlessMachine::passTurn() {
    if (!phaseRunning_ || !localPlayerMayAct()) return;
    // Cleared before the post, so a second call cannot end the same phase twice.
    phaseRunning_ = false;
    dispatcher().postWord(gmEndTurn, model_.machine.networkGame ? model_.machine.localPlayer : 0);
}

std::vector<std::string> playPassOnly(HeadlessMachine& machine, int maxPhases) {
    std::vector<std::string> lines;
    auto previous = machine.onPhaseStart;
    // Replaces the caller's hook for the length of the run, so that hook is not called meanwhile.
    machine.onPhaseStart = [&lines](int turn, int force, uint64_t hash) {
        char line[80];
        // The longest line takes 56 characters and a terminator, well within 80.
        std::snprintf(line, sizeof(line), "turn %d force %d hash %016" PRIx64, turn, force, hash);
        lines.emplace_back(line);
    };
    machine.startNewGame();
    // The limit is checked between rounds, not inside one.
    while (!machine.gameOver() && machine.phasesStarted() < maxPhases) {
        if (machine.turnScreenShown()) {
            machine.turnScreenKey();
        } else if (machine.phaseRunning()) {
            machine.passTurn();
        } else {
            break;   // nothing to do: the sequence stopped (an e-mail turn file, say)
        }
        machine.runQueuedCommands();
    }
    lines.emplace_back(machine.gameOver() ? "game over" : "stopped");
    // The temporary hook refers to the local lines and must not outlive this call.
    machine.onPhaseStart = previous;
    return lines;
}

} // namespace tavik
