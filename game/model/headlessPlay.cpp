#include "game/model/headlessPlay.h"

#include <cinttypes>
#include <cstdio>

#include "game/model/stateHash.h"
#include "game/model/deterministic.h"

namespace tavik {

HeadlessMachine::HeadlessMachine(GameModel& model) : model_(model), dispatcher_(model), sequence_(model, dispatcher_) {
    sequence_.install();
    TurnSequenceHooks& h = sequence_.hooks();
    h.queueMapCommand = [this](int command) { commands_.push_back(command); };
    h.showTurnScreen = [this](int) { turnScreen_ = true; };
    h.closeTurnScreen = [this] { turnScreen_ = false; };
    h.turnScreenOpen = [this] { return turnScreen_; };
    h.endOfGame = [this](bool, bool) { gameOver_ = true; };
    h.log = [this](const char* text) {
        if (onLog) onLog(text);
    };
}

void HeadlessMachine::startNewGame() {
    turnScreen_ = false;
    phaseRunning_ = false;
    gameOver_ = false;
    phasesStarted_ = 0;
    commands_.clear();
    sequence_.initNewGameState();
    sequence_.nextForceTurn(0);
}

void HeadlessMachine::runQueuedCommands() {
    // A command may queue another; each runs at a later event of the map screen.
    for (int guard = 0; guard < 64 && !commands_.empty(); ++guard) {
        const int command = commands_.front();
        commands_.pop_front();
        if (command == mapCommandNextForceTurn) {
            phaseRunning_ = false;
            sequence_.nextForceTurn(0);
        } else if (command == mapCommandStartPhase) {
            sequence_.startPhase();
            phaseRunning_ = true;
            ++phasesStarted_;
            if (onPhaseStart) onPhaseStart(model_.state.turn, model_.state.forceToMove, sharedStateHash(model_));
        }
    }
}

bool HeadlessMachine::localPlayerMayAct() const {
    return dispatcher_.mayPlayerAct(model_.machine.networkGame ? model_.machine.localPlayer : 0) != 0;
}

void HeadlessMachine::turnScreenTick() {
    if (!turnScreen_ || !model_.machine.networkGame) return;
    const int own = model_.machine.localPlayer;
    const bool* ready = model_.rules.sequence.readyFlags;
    if (ready[own]) return;
    if (!localPlayerMayAct() || ready[1 - own]) {
        dispatcher_.postWord(gmPlayerReady, own);
        dispatcher_.poll();
    }
}

void HeadlessMachine::turnScreenKey() {
    if (!turnScreen_) return;
    const int own = model_.machine.networkGame ? model_.machine.localPlayer : 0;
    if (model_.machine.networkGame && !(model_.rules.sequence.readyFlags[0] && model_.rules.sequence.readyFlags[1])) return;
    dispatcher_.postWord(gmTurnScreenDone, own);
}

void HeadlessMachine::passTurn() {
    if (!phaseRunning_ || !localPlayerMayAct()) return;
    phaseRunning_ = false;
    dispatcher_.postWord(gmEndTurn, model_.machine.networkGame ? model_.machine.localPlayer : 0);
}

std::vector<std::string> playPassOnly(HeadlessMachine& machine, int maxPhases) {
    std::vector<std::string> lines;
    auto previous = machine.onPhaseStart;
    machine.onPhaseStart = [&lines](int turn, int force, uint64_t hash) {
        char line[80];
        std::snprintf(line, sizeof(line), "turn %d force %d hash %016" PRIx64, turn, force, hash);
        lines.emplace_back(line);
    };
    machine.startNewGame();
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
    machine.onPhaseStart = previous;
    return lines;
}

} // namespace tavik
