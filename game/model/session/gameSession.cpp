#include "game/model/session/gameSession.h"

#include <algorithm>
#include <vector>

#include "game/model/rules/combatResolution.h"
#include "game/model/rules/movement.h"
#include "game/model/rules/ruleHandlers.h"
#include "game/model/files/saveFiles.h"
#include "game/model/rules/victoryPoints.h"
#include "game/model/rules/withdrawals.h"
#include "game/model/rules/zones.h"
#include "game/model/records/deterministic.h"

namespace tavik {

namespace {

// Live sessions, oldest first. The save and movement-data hooks are process-wide (they are
// reached from code that knows no session), so they look their session up here.
std::vector<GameSession*>& liveSessions() {
    static std::vector<GameSession*> sessions;
    return sessions;
}

void commitBeforeSave(GameModel& model) {
    if (GameSession* session = GameSession::of(model)) session->commitPendingUndoBeforeSave();
}

// The movement-data warning comes from deep inside a flood that knows only its model's
// tables; the newest session with a warning box shows it.
void moveDataWarning(const char* text) {
    const auto& sessions = liveSessions();
    for (auto it = sessions.rbegin(); it != sessions.rend(); ++it) {
        GameDispatcherHooks& hooks = (*it)->dispatcher().hooks();
        if (hooks.warning) {
            hooks.warning(text);
            return;
        }
    }
}

int heldBackKeys(const GameModel& model) {
    int keys = 0;
    for (const scriptElement& e : model.block.script) {
        if (e.force == 0 || e.type != 24) continue;
        for (int i = 4; i <= 8; ++i) keys += e.value[i] != 0 ? 1 : 0;
        break;
    }
    return keys;
}

} // namespace

GameSession::GameSession(GameModel& model) : model_(model), dispatcher_(model), sequence_(model, dispatcher_) {
    sequence_.install();
    RuleHooks hooks;
    wireRuleHooks(hooks);
    rules_ = registerModelRules(dispatcher_, hooks);
    wireTurnSequence();
    wireTurnFiles();
    liveSessions().push_back(this);
    setBeforeSaveHook(commitBeforeSave);
    setMoveDataWarning(moveDataWarning);
}

GameSession::~GameSession() {
    auto& sessions = liveSessions();
    sessions.erase(std::remove(sessions.begin(), sessions.end(), this), sessions.end());
    if (sessions.empty()) {
        setBeforeSaveHook(nullptr);
        setMoveDataWarning(nullptr);
    }
}

GameSession* GameSession::of(const GameModel& model) {
    for (GameSession* session : liveSessions()) {
        if (&session->model() == &model) return session;
    }
    return nullptr;
}

bool GameSession::commitPendingUndoBeforeSave() {
    // A save holds no undo record, so the live game makes its pending action final as the
    // saved one will be; through the message, so the other machine commits it too. A
    // machine that may not act leaves it to the mover.
    return rules_.moves->sendMoveCommit(0);
}

void GameSession::wireRuleHooks(RuleHooks& hooks) {
    hooks.recordCombat = [this](GameModel& model, int x, int y) {
        ++counts_.combatsRecorded;
        recordCombatSite(model, x, y);
    };
    hooks.supplyUnitLost = [this](GameModel& model, int side) {
        if (side != sideAllied && side != sideAxis) return;
        ++counts_.supplyUnitsLost;
        sideTally& tally = model.victory.tallyOf(side);
        tally.word[tallySupplyLost] = static_cast<int16_t>(tally.word[tallySupplyLost] + 1);
    };
}

void GameSession::wireTurnSequence() {
    TurnSequenceHooks& h = sequence_.hooks();
    h.payCityVictoryPoints = [this](GameModel& model) {
        ++counts_.turnChanges;
        payCityPoints(model);
        // The totals and the points history follow every turn, so the report screens and
        // the end of the game read them current.
        computeVictoryTotals(model);
    };
    h.recordTurnHistory = recordHistoryTurn;
    h.withdrawals = [this](GameModel& model) {
        WithdrawalHooks w;
        const RuleHooks& rules = rules_.hooks;
        w.eliminateUnit = [&rules](GameModel& m, int slot) { eliminateUnit(m, slot, rules); };
        w.afterWithdrawal = [this, &rules](GameModel& m, int units) {
            runRebuildZones(rules, m);
            const TurnSequenceHooks& screens = sequence_.hooks();
            if (screens.withdrawalNotice) screens.withdrawalNotice(units);
            else if (screens.queueMapCommand) screens.queueMapCommand(mapCommandWithdrawalMessage);
        };
        counts_.withdrawalsMade += applyWithdrawals(model, w);
    };
    h.releaseHeldBack = [this](GameModel& model) {
        const int before = heldBackKeys(model);
        releaseHeldBackDivisions(model);
        counts_.divisionsReleased += before - heldBackKeys(model);
    };
    // The turn's last move becomes final as message 11 makes any move final: its movers are
    // seen by the enemy as they stand before the next force moves.
    h.commitPendingUndo = [this](GameModel&) { rules_.moves->onMoveCommit(); };
}

void GameSession::wireTurnFiles() {
    dispatcher_.setHandler(GameHandler::chatLog, [this](GameDispatcher&, const gameMsg& msg, int) {
        chatLog_.onLogMsg(msg, model_.state.turn);
    });
    TurnSequenceHooks& h = sequence_.hooks();
    h.saveEmailTurnFile = [this](GameModel& model) {
        const saveViewState view = turnFileHooks_.view ? turnFileHooks_.view() : saveViewState{};
        std::string name;
        const bool written = finishEmailTurn(model, gameFileStore(), chatLog_, view, &name);
        if (turnFileHooks_.emailTurnWritten) turnFileHooks_.emailTurnWritten(name, written);
    };
    h.saveNetworkTurnFile = [this](GameModel& model) {
        const saveViewState view = turnFileHooks_.view ? turnFileHooks_.view() : saveViewState{};
        std::string name;
        const bool written = saveNetworkTurn(model, gameFileStore(), view, &name, &chatLog_);
        if (turnFileHooks_.networkTurnWritten) turnFileHooks_.networkTurnWritten(name, written);
    };
}

// ---- the report ---------------------------------------------------------------------------

GameSummary summarizeGame(GameSession& session) {
    GameModel& model = session.model();
    computeVictoryTotals(model);
    GameSummary s;
    s.turn = model.state.turn;
    s.lastTurn = model.state.lastTurn;
    const sideTally& allied = model.victory.tallyOf(sideAllied);
    const sideTally& axis = model.victory.tallyOf(sideAxis);
    s.alliedPoints = allied.word[tallyCurrent];
    s.axisPoints = axis.word[tallyCurrent];
    s.alliedCityPoints = allied.word[tallyCityPoints];
    s.axisCityPoints = axis.word[tallyCityPoints];
    for (int g = 0; g < 4; ++g) {
        s.alliedUnitsLost += allied.word[tallyUnitsLost + g];
        s.axisUnitsLost += axis.word[tallyUnitsLost + g];
        s.alliedStepsLost += allied.word[tallyStepsLost + g];
        s.axisStepsLost += axis.word[tallyStepsLost + g];
    }
    s.alliedSupplyLost = allied.word[tallySupplyLost];
    s.axisSupplyLost = axis.word[tallySupplyLost];
    for (int block = 0; block < 2; ++block) {
        for (int turn = 0; turn < maxTurns; ++turn) {
            const uint16_t* words = model.history.block[block][turn];
            if (std::any_of(words, words + historyWordsPerTurn, [](uint16_t w) { return w != 0; })) ++s.historyEntries;
            const uint16_t* sites = words + historyUnitWords + historyDefendedWords;
            s.combatSites += static_cast<int>(std::count_if(sites, sites + historyCombatWords, [](uint16_t w) { return w != 0; }));
        }
    }
    // The Allies win when their projected final total is the greater; a tie goes to the Axis.
    s.winner = allied.word[tallyProjected] > axis.word[tallyProjected] ? sideAllied : sideAxis;
    s.counts = session.counts();
    return s;
}

// ---- the program's session ------------------------------------------------------------------

GameSession& gameSession() {
    static GameSession session(gameModel());
    return session;
}

GameDispatcher& gameDispatcher() { return gameSession().dispatcher(); }

void dispatchGameMsg(const gameMsg& msg, int payloadLength) {
    gameDispatcher().dispatch(msg, payloadLength);
}

int mayPlayerAct(int player) {
    return gameDispatcher().mayPlayerAct(player);
}

int isLocalPlayer(int player) {
    return gameDispatcher().isLocalPlayer(player);
}

} // namespace tavik
