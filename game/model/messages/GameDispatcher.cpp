#include "game/model/messages/GameDispatcher.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "game/model/records/deterministic.h"

namespace tavik {

namespace {

// Who may post a message in network play (outside it every message comes from this machine).
enum class Right : uint8_t {
    anyone,
    host,     // set-up and load messages: only the host changes the set-up and rolls
    guest,    // the guest's answer in the restart handshake
    mayAct,   // orders: only the player who controls the side to move
};

struct MsgRule {
    int16_t length;   // exact payload length; -1 any (types that nobody posts)
    Right right;
    GameHandler handler;
};

constexpr MsgRule noMsg{-1, Right::anyone, GameHandler::none};

// Indexed by type 0-43.
constexpr MsgRule msgRules[lastGameMsgType + 1] = {
    noMsg,                                                    // 0
    {2, Right::host, GameHandler::setup},                     // 1 start toggle
    {2, Right::host, GameHandler::setup},                     // 2 start cycle
    noMsg,                                                    // 3
    {scenarioNameFieldSize, Right::host, GameHandler::setup}, // 4 scenario pick
    {-1, Right::anyone, GameHandler::setup},                  // 5 (ignored by the set-up handler)
    {2, Right::anyone, GameHandler::turn},                    // 6 turn screen done
    {2, Right::anyone, GameHandler::turn},                    // 7 player ready
    {2, Right::host, GameHandler::setup},                     // 8 start game
    noMsg,                                                    // 9
    {sizeof(moveOrder), Right::mayAct, GameHandler::move},    // 10 move order
    {2, Right::mayAct, GameHandler::undo},                    // 11 commit
    {sizeof(moveOrder), Right::mayAct, GameHandler::undo},    // 12 undo
    {sizeof(bridgeOrder), Right::mayAct, GameHandler::bridge}, // 13 build
    {sizeof(bridgeOrder), Right::mayAct, GameHandler::bridge}, // 14 blow
    {8, Right::mayAct, GameHandler::assault},                 // 15 assault open
    {8, Right::mayAct, GameHandler::assault},                 // 16 assault close
    {-1, Right::anyone, GameHandler::assault},                // 17 (ignored by the assault handler)
    {-1, Right::anyone, GameHandler::assault},                // 18 (ignored by the assault handler)
    {sizeof(combatResult), Right::mayAct, GameHandler::combat}, // 19 combat result
    {2, Right::mayAct, GameHandler::turn},                    // 20 end turn
    {sizeof(phaseAction), Right::mayAct, GameHandler::specialPhase}, // 21 unit action
    {sizeof(phaseAction), Right::mayAct, GameHandler::specialPhase}, // 22 Greif marker
    {2, Right::mayAct, GameHandler::specialPhase},            // 23 Greif remove
    {2, Right::mayAct, GameHandler::specialPhase},            // 24 air remove
    {sizeof(phaseAction), Right::mayAct, GameHandler::specialPhase}, // 25 air marker
    {chatLineSize, Right::anyone, GameHandler::chatLog},      // 26 chat line
    {2, Right::anyone, GameHandler::startScreen},             // 27 peer arrived
    noMsg,                                                    // 28
    {netGameNameFieldSize, Right::host, GameHandler::netFileName}, // 29 network file name
    {2, Right::host, GameHandler::netFileName},               // 30 network file cancel
    {netGameNameFieldSize, Right::host, GameHandler::restart}, // 31 restart
    {2, Right::guest, GameHandler::restart},                  // 32 restart answer
    {2, Right::host, GameHandler::restart},                   // 33 restart go
    {2, Right::host, GameHandler::setup},                     // 34 time limit
    {2, Right::anyone, GameHandler::turnClock},               // 35 turn clock start
    {8, Right::anyone, GameHandler::turnClock},               // 36 time left
    {2, Right::anyone, GameHandler::playerQuit},              // 37 player quit
    noMsg,                                                    // 38
    {2, Right::anyone, GameHandler::startScreen},             // 39 version
    {4, Right::host, GameHandler::load},                      // 40 reinforcement delay
    {4, Right::host, GameHandler::load},                      // 41 weather roll
    {2, Right::anyone, GameHandler::load},                    // 42 scenario loaded
    {-1, Right::anyone, GameHandler::load},                   // 43 (ignored by the load handler)
};

// Types nobody posts that the table still routes: their handlers ignore them.
bool ignoredByItsHandler(int type) {
    return type == gmSetupNothing || type == 17 || type == 18 || type == gmLoadNothing;
}

// Load-handshake messages write only what the scenario loader reads back at once, so they
// take effect immediately even while the message that runs the load is being handled.
bool appliesAtOnce(int type) {
    return type == gmReinforceDelay || type == gmWeatherRoll || type == gmScenarioLoaded;
}

// The scenario-load messages: the host's rolls and both machines' reports.
bool isLoadMsg(int type) { return type == gmReinforceDelay || type == gmWeatherRoll || type == gmScenarioLoaded; }

bool validPlayer(int player) { return player == 0 || player == 1; }
bool slotOrNone(int slot) { return validUnitSlot(slot); }
bool playHex(int x, int y) { return inPlayArea(x, y); }
bool playHexOrNone(int x, int y) { return (x == 0 && y == 0) || inPlayArea(x, y); }

template <typename Record>
Record payloadAs(const gameMsg& msg) {
    Record r;
    std::memcpy(&r, msg.payload, sizeof(r));
    return r;
}

const char* checkMoveOrder(const gameMsg& msg) {
    const moveOrder o = payloadAs<moveOrder>(msg);
    for (int i = 0; i < 3; ++i) {
        if (!slotOrNone(o.units[i]) || !slotOrNone(o.moving[i])) return "unit slot out of range";
        if (o.moving[i] != 0 && o.moving[i] != o.units[i]) return "moving unit not in its stack slot";
    }
    if (!playHex(o.hexX, o.hexY)) return "stack hex outside the map";
    if (!playHexOrNone(o.destX, o.destY)) return "destination outside the map";
    if (o.force < forceUS || o.force > forceAxis) return "force out of range";
    if (o.pathLength < 0 || o.pathLength > maxPathSteps) return "path length out of range";
    for (int i = 0; i < maxPathSteps; ++i) {
        if (o.path[i] > 6) return "path direction out of range";
        if (o.path[i] == 0) break;
    }
    return nullptr;
}

const char* checkBridgeOrder(const gameMsg& msg) {
    const bridgeOrder b = payloadAs<bridgeOrder>(msg);
    if (!playHex(b.stackX, b.stackY) || !playHex(b.targetX, b.targetY)) return "hex outside the map";
    if (b.fromComputer != 0 && b.fromComputer != 1) return "computer flag out of range";
    for (int i = 0; i < 3; ++i) {
        if (!slotOrNone(b.units[i])) return "unit slot out of range";
        if (b.rolls[i] < 0 || b.rolls[i] > 100) return "roll out of range";
    }
    return nullptr;
}

const char* checkCombatResult(const gameMsg& msg) {
    const combatResult c = payloadAs<combatResult>(msg);
    if (!playHex(c.targetX, c.targetY)) return "target outside the map";
    if (c.column < 0 || c.column > 12) return "odds column out of range";
    if (c.firstDie < 0 || c.firstDie > 6 || c.secondDie < 0 || c.secondDie > 6) return "die out of range";
    if (c.attackerLosses < 0 || c.defenderLosses < 0 || c.rolls < 0) return "negative losses";
    for (int i = 0; i < maxDefenders; ++i) {
        if (!slotOrNone(c.defenders[i])) return "defender slot out of range";
        if (c.defenderLossShare[i] < 0) return "negative losses";
    }
    for (int i = 0; i < maxAttackers; ++i) {
        if (!slotOrNone(c.attackers[i])) return "attacker slot out of range";
        if (c.attackerLossShare[i] < 0) return "negative losses";
    }
    for (int i = 0; i < maxSupporters; ++i) {
        if (!slotOrNone(c.supporters[i])) return "supporting slot out of range";
    }
    return nullptr;
}

const char* checkPhaseAction(const gameMsg& msg) {
    const phaseAction a = payloadAs<phaseAction>(msg);
    if (!playHex(a.hexX, a.hexY)) return "hex outside the map";
    if (!slotOrNone(a.unit)) return "unit slot out of range";
    if (a.fromComputer > 1) return "computer flag out of range";
    switch (msg.type) {
    case gmUnitAction:
        if ((a.kind == actionArmourReplacement || a.kind == actionInfantryReplacement || a.kind == actionSupply) && a.unit == 0) {
            return "action without a unit";
        }
        break;
    case gmGreifMarker:
        if (a.markerSlot >= greifMarkerSlots) return "Greif slot out of range";
        break;
    case gmAirMarker:
        if (a.markerSlot >= airMarkerSlots) return "air slot out of range";
        break;
    default:
        break;
    }
    return nullptr;
}

} // namespace

GameHandler handlerOfType(int type) {
    if (type < firstGameMsgType || type > lastGameMsgType) return GameHandler::none;
    return msgRules[type].handler;
}

bool isSafeFileName(const uint8_t* field, int fieldSize) {
    int length = 0;
    while (length < fieldSize && field[length] != 0) {
        const uint8_t c = field[length];
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-' ||
                        c == '.';
        if (!ok) return false;
        ++length;
    }
    return length > 0 && length < fieldSize && field[0] != '.';
}

GameDispatcher::GameDispatcher(GameModel& model) : model_(model) {}

void GameDispatcher::setHandler(GameHandler handler, GameMsgHandler fn) {
    const int index = static_cast<int>(handler);
    if (index <= 0 || index >= static_cast<int>(GameHandler::count)) return;
    handlers_[index] = std::move(fn);
}

void GameDispatcher::setContentCheck(GameHandler handler, GameMsgContentCheck fn) {
    const int index = static_cast<int>(handler);
    if (index <= 0 || index >= static_cast<int>(GameHandler::count)) return;
    contentChecks_[index] = std::move(fn);
}

int GameDispatcher::mayPlayerAct(int player) const {
    if (!model_.machine.networkGame) return 1;
    const gameState& s = model_.state;
    if (s.sideToMove == sideAllied) return s.allied.controller == 2 + player ? 1 : 0;
    if (s.sideToMove == sideAxis) return s.axis.controller == 2 + player ? 1 : 0;
    return 0;
}

int GameDispatcher::isLocalPlayer(int player) const {
    if (!model_.machine.networkGame) return 1;
    return player == model_.machine.localPlayer ? 1 : 0;
}

const char* GameDispatcher::refusal(const gameMsg& msg, int payloadLength) const {
    const int type = msg.type;
    if (type < firstGameMsgType || type > lastGameMsgType) return "not a game message";
    if (payloadLength < 0 || payloadLength > gameMsgMaxPayload) return "payload length out of range";
    const MsgRule& rule = msgRules[type];
    if (rule.handler == GameHandler::none || ignoredByItsHandler(type)) return "a type nobody sends";
    if (rule.length >= 0 && payloadLength != rule.length) return "wrong payload length";
    if (!validPlayer(msg.sender)) return "sender out of range";

    const bool network = model_.machine.networkGame;
    if (network) {
        if (const char* why = phaseRefusal(msg)) return why;
        switch (rule.right) {
        case Right::anyone:
            break;
        case Right::host:
            if (msg.sender != 0) return "only the host may send this";
            break;
        case Right::guest:
            if (msg.sender == 0) return "only the guest may send this";
            break;
        case Right::mayAct:
            if (mayPlayerAct(msg.sender) == 0) return "sender may not act now";
            break;
        }
    }

    const int word0 = payloadLength >= 2 ? payloadWord(msg, 0) : 0;
    switch (type) {
    case gmStartToggle:
        if (word0 != 29 && word0 != 30) return "control out of range";
        break;
    case gmStartCycle:
        if (word0 < 13 || word0 > 22) return "control out of range";
        break;
    case gmScenarioPick:
        if (!isSafeFileName(msg.payload, scenarioNameFieldSize)) return "unsafe scenario name";
        break;
    case gmTurnScreenDone:
    case gmPlayerReady:
    case gmPeerArrived:
    case gmPlayerQuit:
    case gmScenarioLoaded:
        // The number names the poster itself: a machine speaks only for its own player.
        if (!validPlayer(word0)) return "player number out of range";
        if (network && word0 != msg.sender) return "player number is not the sender's";
        break;
    case gmStartGame:
        // The start button posts the host's own number.
        if (!validPlayer(word0)) return "player number out of range";
        if (network && word0 != msg.sender) return "player number is not the sender's";
        break;
    case gmEndTurn:
    case gmTurnClockStart:
        if (!validPlayer(word0)) return "player number out of range";
        break;
    case gmNetRestartGo:
        if (!validPlayer(word0)) return "player number out of range";
        // The go follows a yes: on the host its own after the guest's yes, on the guest the
        // host's after this machine answered yes.
        if (network && (model_.machine.localPlayer == 0 ? restartStage_ != RestartStage::going
                                                        : restartStage_ != RestartStage::answeredYes)) {
            return "restart go without an agreed restart";
        }
        break;
    case gmMoveOrder:
    case gmMoveUndo:
        return checkMoveOrder(msg);
    case gmBridgeBuild:
    case gmBridgeBlow:
        return checkBridgeOrder(msg);
    case gmAssaultOpen:
    case gmAssaultClose:
        if (!playHex(payloadLong(msg, 0), payloadLong(msg, 4))) return "hex outside the map";
        break;
    case gmCombatResult:
        return checkCombatResult(msg);
    case gmUnitAction:
    case gmGreifMarker:
    case gmAirMarker:
        return checkPhaseAction(msg);
    case gmGreifRemove:
        if (word0 < 0 || word0 >= greifMarkerSlots) return "Greif slot out of range";
        break;
    case gmAirRemove:
        if (word0 < 0 || word0 >= airMarkerSlots) return "air slot out of range";
        break;
    case gmChatLine:
        if (msg.payload[chatTextSize] > forceAxis) return "force out of range";
        break;
    case gmNetFileName:
    case gmNetRestart:
        if (!isSafeFileName(msg.payload, netGameNameFieldSize)) return "unsafe network game name";
        // The name becomes the game's name, whose field holds 13 characters.
        if (msg.type == gmNetFileName && strnlen(reinterpret_cast<const char*>(msg.payload), netGameNameFieldSize) > 13) {
            return "network game name too long";
        }
        break;
    case gmNetRestartAnswer:
        if (word0 != 0 && word0 != 1) return "answer out of range";
        // An answer counts only on the host that asked, once.
        if (network && model_.machine.localPlayer == 0 && restartStage_ != RestartStage::asked) {
            return "restart answer to no question";
        }
        break;
    case gmTimeLimit:
        if (word0 < 0 || word0 > 15) return "time limit out of range";
        break;
    case gmTimeLeft: {
        const int32_t minutes = payloadLong(msg, 0);
        const int32_t seconds = payloadLong(msg, 4);
        if (minutes < 0 || minutes > 15 || seconds < 0 || seconds > 59) return "time out of range";
        break;
    }
    case gmReinforceDelay: {
        const int countdown = payloadWord(msg, 2);
        if (!validUnitSlot(word0)) return "unit slot out of range";
        if (countdown < 1 || countdown > maxTurns) return "arrival countdown out of range";
        break;
    }
    case gmWeatherRoll:
        if (word0 < 0 || word0 >= maxTurns) return "weather index out of range";
        if (!validWeatherCode(payloadWord(msg, 2))) return "weather code out of range";
        break;
    default:
        break;
    }

    if (network) {
        // The set-up goes one way: set up, start once, name once, play. The other machine
        // cannot change the set-up of a game under way, start it twice or name it unasked.
        switch (type) {
        case gmStartToggle:
        case gmStartCycle:
        case gmScenarioPick:
        case gmTimeLimit:
            if (setupStage_ != SetupStage::settingUp) return "set-up change after the game started";
            break;
        case gmStartGame:
            if (setupStage_ != SetupStage::settingUp) return "start of a game already started";
            break;
        case gmNetFileName:
        case gmNetFileCancel:
            if (setupStage_ != SetupStage::awaitingName) return "game name nobody asked for";
            break;
        default:
            break;
        }
    }
    return nullptr;
}

const char* GameDispatcher::phaseRefusal(const gameMsg& msg) const {
    // This machine's own posts follow its own screens; the phase speaks of the other's.
    if (msg.sender == model_.machine.localPlayer) return nullptr;
    const int type = msg.type;
    if (setupStage_ == SetupStage::beforeStartScreen) {
        if (type != gmPeerArrived && type != gmVersion && type != gmPlayerQuit) return "message before this machine's set-up opened";
        return nullptr;
    }
    switch (type) {
    case gmPeerArrived:
    case gmVersion:
        // The other machine's start screen opens while this one sets up, not during a game.
        if (setupStage_ != SetupStage::settingUp) return "start screen message during a game";
        break;
    case gmReinforceDelay:
    case gmWeatherRoll:
    case gmScenarioLoaded:
        // The host's rolls and the load reports belong to a scenario load.
        if (setupStage_ == SetupStage::playing && !loadOpen_) return "load message outside a load";
        break;
    default:
        break;
    }
    return nullptr;
}

void GameDispatcher::openSetup() {
    setupStage_ = SetupStage::settingUp;
    loadOpen_ = false;
}

void GameDispatcher::sessionOpened(int localPlayer) {
    model_.machine.networkGame = true;
    model_.machine.localPlayer = static_cast<int16_t>(localPlayer);
    setupStage_ = SetupStage::beforeStartScreen;
    restartStage_ = RestartStage::none;
    loadOpen_ = false;
}

void GameDispatcher::sessionClosed() {
    model_.machine.networkGame = false;
    model_.machine.localPlayer = 0;
    setupStage_ = SetupStage::settingUp;
    restartStage_ = RestartStage::none;
    loadOpen_ = false;
}

void GameDispatcher::advanceSetupStage(const gameMsg& msg) {
    const machineState& m = model_.machine;
    // The other machine speaks of something else only once its load is over: its load
    // reports have all arrived.
    if (m.networkGame && msg.sender != m.localPlayer && !isLoadMsg(msg.type)) loadOpen_ = false;
    switch (msg.type) {
    case gmStartGame:
        // Solo and e-mail games name themselves on this machine; a network game waits for
        // the host's name.
        setupStage_ = m.networkGame ? SetupStage::awaitingName : SetupStage::playing;
        loadOpen_ = m.networkGame;
        break;
    case gmNetFileName:
        setupStage_ = SetupStage::playing;
        break;
    case gmNetRestartGo:
        setupStage_ = SetupStage::playing;
        loadOpen_ = m.networkGame;
        break;
    case gmNetFileCancel:
        setupStage_ = SetupStage::settingUp;
        break;
    case gmPeerArrived:
        // This machine's start screen opened (the other machine's arrival changes nothing).
        if (m.networkGame && msg.sender == m.localPlayer) setupStage_ = SetupStage::settingUp;
        break;
    default:
        break;
    }
}

void GameDispatcher::log(int level, const char* text) const {
    if (hooks_.log) hooks_.log(level, text);
}

void GameDispatcher::refuse(const gameMsg& msg, const char* why) {
    ++refused_;
    lastRefusal_ = why;
    char line[128];
    std::snprintf(line, sizeof(line), "refused game message %d from player %d: %s", msg.type, msg.sender, why);
    log(0, line);
}

void GameDispatcher::dispatch(const gameMsg& msg, int payloadLength) {
    // The session layer's own notices (negative types) go their own way and never reach a
    // game handler; any other type outside the catalogue is refused like a bad message.
    if (msg.type < 0) return;
    if (msg.type < firstGameMsgType || msg.type > lastGameMsgType) {
        refuse(msg, "not a game message");
        return;
    }
    if (payloadLength < 0 || payloadLength > gameMsgMaxPayload) {
        refuse(msg, "payload length out of range");
        return;
    }
    if (depth_ > 0 && !appliesAtOnce(msg.type)) {
        if (queue_.size() >= maxQueued) {
            refuse(msg, "too many messages waiting");
            return;
        }
        QueuedMsg q{};
        q.msg.type = msg.type;
        q.msg.sender = msg.sender;
        std::memcpy(q.msg.payload, msg.payload, static_cast<size_t>(payloadLength));
        q.length = payloadLength;
        queue_.push_back(q);
        return;
    }
    apply(msg, payloadLength);
    if (depth_ > 0) return;
    while (!queue_.empty()) {
        const QueuedMsg q = queue_.front();
        queue_.pop_front();
        apply(q.msg, q.length);
    }
}

void GameDispatcher::dispatchRecord(const uint8_t* bytes, size_t size) {
    if (bytes == nullptr || size < static_cast<size_t>(gameMsgHeaderSize)) return;
    gameMsg msg{};
    msg.type = static_cast<int16_t>(bytes[0] | (bytes[1] << 8));
    msg.sender = static_cast<int16_t>(bytes[2] | (bytes[3] << 8));
    const size_t payload = size - gameMsgHeaderSize;
    if (payload > static_cast<size_t>(gameMsgMaxPayload)) {
        if (msg.type >= 0) refuse(msg, "record too long");
        return;
    }
    std::memcpy(msg.payload, bytes + gameMsgHeaderSize, payload);
    dispatch(msg, static_cast<int>(payload));
}

void GameDispatcher::apply(const gameMsg& msg, int payloadLength) {
    const char* why = refusal(msg, payloadLength);
    if (why == nullptr) {
        // What the message claims, checked by the rules that will apply it.
        const GameHandler handler = handlerOfType(msg.type);
        if (const auto& check = contentChecks_[static_cast<int>(handler)]) why = check(model_, msg);
    }
    if (why != nullptr) {
        refuse(msg, why);
        return;
    }
    // Before the handler, which may reopen the set-up (a start whose load failed).
    advanceSetupStage(msg);
    ++depth_;
    const char* outer = handlerRefusal_;
    handlerRefusal_ = nullptr;
    route(msg, payloadLength);
    const char* turnedAway = handlerRefusal_;
    handlerRefusal_ = outer;
    if (turnedAway != nullptr) {
        // The handler changed nothing: screens must not show what did not happen.
        --handled_;
        refuse(msg, turnedAway);
    } else {
        notifyObservers(msg, payloadLength);
    }
    --depth_;
}

void GameDispatcher::refuseInHandler(const char* why) {
    if (depth_ > 0) handlerRefusal_ = why != nullptr ? why : "refused by its handler";
}

void GameDispatcher::notifyObservers(const gameMsg& msg, int payloadLength) {
    if (observers_.empty()) return;
    // The sender is stamped by the poster (and by the transport for the other machine), so
    // in network play it tells this machine's messages from the other's.
    const bool fromThisMachine = !model_.machine.networkGame || msg.sender == model_.machine.localPlayer;
    // A copy, so that an observer may add or remove observers while it is told.
    const std::vector<ObserverEntry> current = observers_;
    for (const ObserverEntry& entry : current) {
        const bool stillThere = std::any_of(observers_.begin(), observers_.end(), [&](const ObserverEntry& e) { return e.id == entry.id; });
        if (stillThere && *entry.fn) (*entry.fn)(msg, payloadLength, fromThisMachine);
    }
}

int GameDispatcher::addObserver(GameMsgObserver observer) {
    const int id = nextObserverId_++;
    observers_.push_back(ObserverEntry{id, std::make_shared<GameMsgObserver>(std::move(observer))});
    return id;
}

void GameDispatcher::removeObserver(int id) {
    observers_.erase(std::remove_if(observers_.begin(), observers_.end(), [id](const ObserverEntry& e) { return e.id == id; }),
                     observers_.end());
}

void GameDispatcher::route(const gameMsg& msg, int payloadLength) {
    ++handled_;
    const GameHandler handler = handlerOfType(msg.type);
    if (handler == GameHandler::none || ignoredByItsHandler(msg.type)) return;
    if (handler == GameHandler::load) {
        onLoadMsg(msg);
        return;
    }
    if (handler == GameHandler::restart) {
        onRestartMsg(msg);
        return;
    }
    const GameMsgHandler& fn = handlers_[static_cast<int>(handler)];
    if (fn) {
        fn(*this, msg, payloadLength);
    } else {
        char line[64];
        std::snprintf(line, sizeof(line), "game message %d has no handler", msg.type);
        log(9, line);
    }
}

bool GameDispatcher::post(int type, const void* payload, int payloadLength) {
    if (payloadLength < 0 || payloadLength > gameMsgMaxPayload || (payloadLength > 0 && payload == nullptr)) return false;
    gameMsg msg{};
    msg.type = static_cast<int16_t>(type);
    msg.sender = model_.machine.networkGame ? model_.machine.localPlayer : 0;
    if (payloadLength > 0) std::memcpy(msg.payload, payload, static_cast<size_t>(payloadLength));
    if (port_ != nullptr) {
        port_->send(msg, payloadLength);
        if (port_->deliversLocally()) return true;
    }
    dispatch(msg, payloadLength);
    return true;
}

bool GameDispatcher::postWord(int type, int value) {
    const uint8_t payload[2] = {static_cast<uint8_t>(value & 0xFF), static_cast<uint8_t>((value >> 8) & 0xFF)};
    return post(type, payload, 2);
}

bool GameDispatcher::postWords(int type, int first, int second) {
    const uint8_t payload[4] = {static_cast<uint8_t>(first & 0xFF), static_cast<uint8_t>((first >> 8) & 0xFF),
                                static_cast<uint8_t>(second & 0xFF), static_cast<uint8_t>((second >> 8) & 0xFF)};
    return post(type, payload, 4);
}

void GameDispatcher::poll() {
    if (port_ != nullptr) port_->poll();
}

void GameDispatcher::onLoadMsg(const gameMsg& msg) {
    machineState& m = model_.machine;
    switch (msg.type) {
    case gmReinforceDelay: {
        const int slot = payloadWord(msg, 0);
        const int countdown = payloadWord(msg, 2);
        model_.unit(slot).arrivalCountdown = static_cast<uint8_t>(countdown);
        char line[40];
        std::snprintf(line, sizeof(line), "Unit %2d, rein %2d\n", slot, countdown);
        log(0, line);
        break;
    }
    case gmWeatherRoll:
        model_.block.weather[payloadWord(msg, 0)].setCode(static_cast<unsigned>(payloadWord(msg, 2)));
        break;
    case gmScenarioLoaded:
        ++m.loadMessagesReceived;
        m.loadedFlags[payloadWord(msg, 0)] = true;
        break;
    default:
        break;
    }
}

void GameDispatcher::onRestartMsg(const gameMsg& msg) {
    machineState& m = model_.machine;
    switch (msg.type) {
    case gmNetRestart: {
        // Both machines keep the name; the part from the first '_' on is not in the file name.
        size_t n = 0;
        while (n < sizeof(m.restartName) - 1 && n < static_cast<size_t>(netGameNameFieldSize) && msg.payload[n] != 0 &&
               msg.payload[n] != '_') {
            m.restartName[n] = static_cast<char>(msg.payload[n]);
            ++n;
        }
        m.restartName[n] = '\0';
        if (m.localPlayer == 0) {
            // The host's own question: the guest's answer is awaited now (a new question
            // replaces one still open).
            restartStage_ = RestartStage::asked;
            break;
        }
        m.restartFileExists = hooks_.networkFileExists ? hooks_.networkFileExists(m.restartName) : false;
        restartStage_ = m.restartFileExists ? RestartStage::answeredYes : RestartStage::none;
        if (!m.restartFileExists) m.restartName[0] = '\0';
        postWord(gmNetRestartAnswer, m.restartFileExists ? 1 : 0);
        break;
    }
    case gmNetRestartAnswer:
        if (m.localPlayer != 0) break;
        if (payloadWord(msg, 0) == 1) {
            restartStage_ = RestartStage::going;
            postWord(gmNetRestartGo, m.localPlayer);
        } else {
            // Refused: nothing is left that a later message could load.
            restartStage_ = RestartStage::none;
            m.restartName[0] = '\0';
            if (hooks_.messageBox) {
                hooks_.messageBox("File Error", "Player 2 does not", "appear to have that file.", "Cannot restart net game.");
            }
        }
        break;
    case gmNetRestartGo:
        restartStage_ = RestartStage::none;
        if (hooks_.restartNetworkGame) hooks_.restartNetworkGame(m.restartName);
        break;
    default:
        break;
    }
}

int GameDispatcher::runLoadHandshake() {
    const machineState& m = model_.machine;
    loadOpen_ = true;
    int attempt = 0;
    for (; attempt <= 1001; ++attempt) {
        postWord(gmScenarioLoaded, m.localPlayer);
        poll();
        if (m.loadedFlags[0] && m.loadedFlags[1]) break;
        if (port_ != nullptr) port_->pause(10);
    }
    if (attempt >= 1000) {
        char text[96];
        std::snprintf(text, sizeof(text), "Count %d in file loading [%d %d] messages %d", attempt, m.loadedFlags[0] ? 1 : 0,
                      m.loadedFlags[1] ? 1 : 0, m.loadMessagesReceived);
        if (hooks_.warning) hooks_.warning(text);
        log(0, text);
    }
    return attempt;
}

} // namespace tavik
