#pragma once
// The dispatcher that applies every game message to one GameModel, and the seam through which
// the model posts messages. Posting sends the record to the other machine first and then
// dispatches it here, so both machines apply the same messages in the same order.
//
// Every message is checked before any handler sees it (payload length, player numbers, unit,
// marker and city slots, weather indexes, hexes, names, the sender's right to act, and whether
// this machine's phase takes the message at all); a refused message changes nothing and is
// logged, and so is a type that is not a game message or that nobody sends. A message that arrives while another is
// being handled waits in a queue and is applied after it, on every machine alike.
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <vector>

#include "game/model/records/GameModel.h"
#include "game/model/records/gameMsg.h"

namespace tavik {

// The outgoing side of the model, implemented by the session layer in the program and by
// the test bus in tests.
class GameMsgPort {
public:
    virtual ~GameMsgPort() = default;
    // Sends the record (4 + payloadLength bytes) to the other machine, when there is one.
    virtual void send(const gameMsg& msg, int payloadLength) = 0;
    // Delivers to the dispatcher what the other machine has sent so far.
    virtual void poll() = 0;
    // Waits `milliseconds` on the engine clock (the scenario-load handshake's pause).
    virtual void pause(int milliseconds) = 0;
    // True when send() also hands the record back to this machine's dispatcher (the session
    // layer's post does: xNetPostMsg sends and then calls the game's message callback);
    // the dispatcher then does not apply it a second time.
    virtual bool deliversLocally() const { return false; }
};

// The handlers the messages are routed to. The model supplies load and restart; the others
// are registered by the rules and screens that own them (rules in the model, screens in the game).
enum class GameHandler : int {
    none = 0,
    setup,          // 1, 2, 4, 8, 34
    turn,           // 6, 7, 20
    move,           // 10
    undo,           // 11, 12
    bridge,         // 13, 14
    assault,        // 15, 16
    combat,         // 19
    specialPhase,   // 21-25
    chatLog,        // 26
    startScreen,    // 27, 39
    netFileName,    // 29, 30
    restart,        // 31-33 (the model's own)
    turnClock,      // 35, 36
    playerQuit,     // 37
    load,           // 40-42 (the model's own)
    count
};

// Where a type goes; GameHandler::none for types that reach no handler.
GameHandler handlerOfType(int type);

class GameDispatcher;
using GameMsgHandler = std::function<void(GameDispatcher& dispatcher, const gameMsg& msg, int payloadLength)>;
// The rules' own check of what a message claims, beyond its form (a combat result the rules
// would not give for the game as it stands): null to take it, else why not. It runs after the
// dispatcher's checks and before the handler; a message it refuses is counted and logged like
// every other refusal and never reaches a handler or an observer.
using GameMsgContentCheck = std::function<const char*(const GameModel& model, const gameMsg& msg)>;
// Told after a message was applied (refused ones are not applied): the message, its payload
// length and whether this machine posted it.
using GameMsgObserver = std::function<void(const gameMsg& msg, int payloadLength, bool fromThisMachine)>;

// What the model asks of the program around the messages it handles itself.
struct GameDispatcherHooks {
    // Debug log (level 0 the most important).
    std::function<void(int level, const char* text)> log;
    // A system-modal warning box titled "Error".
    std::function<void(const char* text)> warning;
    // The game's four-line message box with one button.
    std::function<void(const char* line1, const char* line2, const char* line3, const char* line4)> messageBox;
    // Whether the network game file .\network\<name>.net exists on this machine.
    std::function<bool(const char* name)> networkFileExists;
    // Message 33: read the scenario again, close the current screen and open the map screen
    // to restore the network game `name`.
    std::function<void(const char* name)> restartNetworkGame;
};

class GameDispatcher {
public:
    explicit GameDispatcher(GameModel& model);

    GameModel& model() { return model_; }
    const GameModel& model() const { return model_; }
    void setPort(GameMsgPort* port) { port_ = port; }
    GameMsgPort* port() const { return port_; }
    GameDispatcherHooks& hooks() { return hooks_; }
    void setHandler(GameHandler handler, GameMsgHandler fn);
    void setContentCheck(GameHandler handler, GameMsgContentCheck fn);

    // The game-message callback: applies the message now, or after the one being handled.
    void dispatch(const gameMsg& msg, int payloadLength);
    // The same for a record as it came over the wire (header and payload, at most 356 bytes).
    void dispatchRecord(const uint8_t* bytes, size_t size);

    // Posts a message: stamps this machine's player number, sends it to the other machine and
    // dispatches it here. Answers false (and sends nothing) for a payload over 352 bytes.
    bool post(int type, const void* payload, int payloadLength);
    // The common payload shapes: one 16-bit word, two, or a whole record.
    bool postWord(int type, int value);
    bool postWords(int type, int first, int second);
    template <typename Record>
    bool postRecord(int type, const Record& record) {
        return post(type, &record, static_cast<int>(sizeof(Record)));
    }
    // Asks the session layer for what the other machine sent.
    void poll();

    // Screens and the computer opponent react to the game through observers rather than by
    // wrapping the model's handlers: each is called after every applied message, in the
    // order they were added, once the message's handler has returned. An observer may post
    // (the message waits until the current one is done) and may add or remove observers.
    // Answers an id for removeObserver.
    int addObserver(GameMsgObserver observer);
    void removeObserver(int id);

    // Null when the message may be applied now, else why not.
    const char* refusal(const gameMsg& msg, int payloadLength) const;

    // Called by a handler that turns away the message it is handling, before it changed
    // anything: the message is counted and logged as refused, and no observer hears of it.
    void refuseInHandler(const char* why);

    // A new game is being set up (the start screen opened, or the start of a game failed and
    // the set-up goes on): in network play the set-up messages 1, 2, 4 and 34 are taken from
    // now until a game starts, and the start (8) once; the game's name (29) or its cancel
    // (30) only after that start, once. A game started or restarted refuses them all until
    // the next set-up. This machine's own message 27 (its start screen opened) also opens one.
    void openSetup();

    // A session with the other machine exists from now on (hosting has begun, or joining):
    // network play with this machine's player number. Until this machine's start screen opens
    // (openSetup) the other machine's messages are refused, except its start screen's
    // arrival (27) and version (39) and its quit (37): nothing can be set up, started, named,
    // loaded or played on a machine that has not shown its set-up yet.
    void sessionOpened(int localPlayer);
    // The session was given up before a game (solo play after all).
    void sessionClosed();

    // 1 outside network play; else 1 when `player` controls the side to move.
    int mayPlayerAct(int player) const;
    // 1 outside network play; else 1 when `player` is this machine's.
    int isLocalPlayer(int player) const;

    // The scenario-load handshake at the end of reading a scenario in network play: posts
    // message 42 and polls until both players reported, pausing 10 ms between attempts.
    // Answers the number of the last attempt (1,000 or more is reported as a warning).
    int runLoadHandshake();

    // Counters for the log and for tests.
    uint32_t refusedCount() const { return refused_; }
    uint32_t handledCount() const { return handled_; }
    const char* lastRefusal() const { return lastRefusal_; }
    bool busy() const { return depth_ > 0; }
    size_t queued() const { return queue_.size(); }

    // Queued messages beyond this are refused: a handler that keeps posting must not grow
    // the queue without end.
    static constexpr size_t maxQueued = 256;

private:
    struct QueuedMsg {
        gameMsg msg;
        int length;
    };

    void apply(const gameMsg& msg, int payloadLength);
    void notifyObservers(const gameMsg& msg, int payloadLength);
    void route(const gameMsg& msg, int payloadLength);
    void refuse(const gameMsg& msg, const char* why);
    void log(int level, const char* text) const;

    void onLoadMsg(const gameMsg& msg);
    void onRestartMsg(const gameMsg& msg);
    // Where this machine is in the network restart handshake: an answer is taken only to a
    // question this machine asked, and the go only after a yes, each once.
    enum class RestartStage : uint8_t { none, asked, answeredYes, going };
    RestartStage restartStage_ = RestartStage::none;
    // Where this machine is in setting up a new game: a session whose start screen has not
    // opened yet, being set up, started in network play and waiting for the game's name, or
    // playing (started, named or restarted).
    enum class SetupStage : uint8_t { beforeStartScreen, settingUp, awaitingName, playing };
    SetupStage setupStage_ = SetupStage::settingUp;
    // A scenario load is under way in network play (from the start or the restart go, or the
    // load handshake itself): the other machine's rolls (40, 41) and load reports (42) are
    // taken until it sends something else, which it does only once its own load is over.
    bool loadOpen_ = false;
    // The network phase check: null when this machine takes the message now, else why not.
    const char* phaseRefusal(const gameMsg& msg) const;
    // Moves the set-up stage on for a message that is about to be applied.
    void advanceSetupStage(const gameMsg& msg);

    GameModel& model_;
    GameMsgPort* port_ = nullptr;
    GameDispatcherHooks hooks_;
    GameMsgHandler handlers_[static_cast<int>(GameHandler::count)];
    GameMsgContentCheck contentChecks_[static_cast<int>(GameHandler::count)];
    std::deque<QueuedMsg> queue_;
    struct ObserverEntry {
        int id;
        std::shared_ptr<GameMsgObserver> fn;
    };
    std::vector<ObserverEntry> observers_;
    int nextObserverId_ = 1;
    int depth_ = 0;
    // Why the handler now running turned its message away (null while it has not).
    const char* handlerRefusal_ = nullptr;
    uint32_t refused_ = 0;
    uint32_t handled_ = 0;
    const char* lastRefusal_ = "";
};

// A name that can safely become part of a file name: terminated inside its field, not empty,
// only letters, digits, '_', '-' and '.', not starting with '.'.
bool isSafeFileName(const uint8_t* field, int fieldSize);

} // namespace tavik
