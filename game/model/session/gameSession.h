#pragma once
// One game, composed once: the model, its dispatcher with every rule handler on it, the turn
// sequence, and every step the rules hand to a hook set to the model's own rule. The program
// (gameSession(), on gameModel()), the headless machine behind tavik-runner and the tests all
// play through this composition, so a rule switched on here is switched on everywhere.
//
// Set by the session (do not replace them):
//  - turn change: the cities pay their victory points and the totals are brought up to date;
//  - phase start: withdrawals, the release of held-back divisions, the turn-history entry;
//  - end of a force turn: the pending move undo is committed;
//  - combats: the combat site goes into the history, a lost supply unit into its side's tally;
//  - saving: a pending move undo is committed first (through message 11, so every machine
//    commits it);
//  - the movement-data warning goes to the dispatcher's warning box;
//  - chat lines (message 26) go into the session's message log;
//  - e-mail play: when the other side is to move, the e-mail turn file is written with the
//    log; network play: the network file is rewritten at every force turn. The screens learn
//    the outcome through turnFileHooks() and say so.
//
// Left to the screens and the computer opponent (empty hooks do nothing, so a session plays
// headless as it is):
//  - TurnSequenceHooks: queueMapCommand (the map screen's deferred commands 2, 3 and 7),
//    showTurnScreen, closeTurnScreen, turnScreenOpen, redrawTurnScreen, endOfGame, doAI,
//    endOfForceTurnScreens, phaseStartScreens, log; TurnFileHooks (the saved view, the
//    reports of written turn files);
//  - GameDispatcherHooks: log, warning (the "Error" box), messageBox, networkFileExists,
//    restartNetworkGame;
//  - the set-up handler of the start screen (game/screens/play/newGameSetup.h) and the handlers of
//    the screens' own messages (turn clock, network file name, player quit);
//  - observers (GameDispatcher::addObserver): told after every applied message.
#include <cstdint>
#include <memory>

#include "game/model/messages/GameDispatcher.h"
#include "game/model/records/GameModel.h"
#include "game/model/files/chatLog.h"
#include "game/model/rules/moveOrders.h"
#include "game/model/rules/ruleHandlers.h"
#include "game/model/rules/ruleHooks.h"
#include "game/model/files/turnFiles.h"
#include "game/model/rules/turnSequence.h"

namespace tavik {

// What this machine saw happen since the session was made (not saved, not shared).
struct SessionCounts {
    int withdrawalsMade = 0;       // units withdrawn at phase starts
    int divisionsReleased = 0;     // held-back divisions released
    int supplyUnitsLost = 0;       // supply units eliminated in combat, both sides
    int combatsRecorded = 0;       // combats applied (and noted in the history)
    int turnChanges = 0;
};

class GameSession {
public:
    explicit GameSession(GameModel& model);
    ~GameSession();
    GameSession(const GameSession&) = delete;
    GameSession& operator=(const GameSession&) = delete;

    GameModel& model() { return model_; }
    const GameModel& model() const { return model_; }
    GameDispatcher& dispatcher() { return dispatcher_; }
    const GameDispatcher& dispatcher() const { return dispatcher_; }
    TurnSequence& sequence() { return sequence_; }
    MoveRules& moves() { return *rules_.moves; }
    const RuleHooks& ruleHooks() const { return rules_.hooks; }
    const SessionCounts& counts() const { return counts_; }
    // The message log of e-mail and network play.
    ChatLog& chatLog() { return chatLog_; }
    const ChatLog& chatLog() const { return chatLog_; }
    TurnFileHooks& turnFileHooks() { return turnFileHooks_; }

    // Before a save: the pending move undo becomes final on every machine (message 11).
    // Answers whether a commit was posted.
    bool commitPendingUndoBeforeSave();

    // The session whose model is `model`, or null.
    static GameSession* of(const GameModel& model);

private:
    void wireTurnSequence();
    void wireRuleHooks(RuleHooks& hooks);
    void wireTurnFiles();

    GameModel& model_;
    GameDispatcher dispatcher_;
    TurnSequence sequence_;
    ModelRules rules_;
    SessionCounts counts_;
    ChatLog chatLog_;
    TurnFileHooks turnFileHooks_;
};

// A summary of a game for reports (tavik-runner, the end of a game): victory points, losses,
// the history and what the session counted. The totals are recomputed first.
struct GameSummary {
    int turn = 0;
    int lastTurn = 0;
    int alliedPoints = 0;
    int axisPoints = 0;
    int alliedCityPoints = 0;
    int axisCityPoints = 0;
    int alliedUnitsLost = 0;       // units eliminated, supply units included
    int axisUnitsLost = 0;
    int alliedStepsLost = 0;
    int axisStepsLost = 0;
    int alliedSupplyLost = 0;
    int axisSupplyLost = 0;
    int historyEntries = 0;        // recorded phases (U.S. and Axis phases of each turn)
    int combatSites = 0;           // combat sites in the history
    int winner = 0;                // sideAllied or sideAxis (a tie goes to the Axis)
    SessionCounts counts;
};
GameSummary summarizeGame(GameSession& session);

// The program's session, on gameModel(); gameDispatcher() is its dispatcher: every rule is on it.
GameSession& gameSession();
GameDispatcher& gameDispatcher();
void dispatchGameMsg(const gameMsg& msg, int payloadLength);
int mayPlayerAct(int player);
int isLocalPlayer(int player);

} // namespace tavik
