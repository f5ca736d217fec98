#pragma once
// The session layer. Every game action is posted once: it goes to the other machine (when
// there is one) and is delivered to the game's own message callback at once, so solo and
// network games take the same road. The session runs over one TCP stream between the host
// (player 0, listening) and one guest (player 1, connecting); it is only ever polled, on the
// UI thread.
#include "engine/core/netFrame.h"
#include "engine/core/netLaunch.h"
#include "engine/core/netMsg.h"
#include "platform/os/tcpSocket.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// The game's message callback: the record (payload beyond payloadLength is zero) and the
// payload length. The record is the callback's own copy; it may post and poll freely.
using xNetMessageFn = std::function<void(const gameMsg& msg, int payloadLength)>;
// The join callback (the network start dialog): nonzero = the player gave up.
using xNetJoinFn = std::function<int16_t(const char* firstName, const char* secondName)>;
// Player notices for the start dialog: (context, 1 = joined, name, player id).
using xNetNoticeFn = void (*)(intptr_t context, int code, const char* name, uint32_t playerId);
// Where the layer's diagnostics go (level 0 important .. 12 chatty); the debug log by default.
using xNetLogFn = void (*)(int level, const char* text);

class xcNet {
public:
    xcNet();
    ~xcNet();
    xcNet(const xcNet&) = delete;
    xcNet& operator=(const xcNet&) = delete;

    // Reads the start file (NET.INI, found through the path resolver) and chooses solo or network play; for network play the
    // join callback is called with the two names of the file. Answers 0 or the callback's
    // failure, after which the layer is solo with the failure as status.
    int16_t xInit(const char* startFile, xNetMessageFn onMessage, xNetJoinFn onJoin);

    // A game message: sent to the peer when in a session of two, then delivered here.
    int16_t xPost(int16_t type, const void* payload, int length) { return xSend(type, payload, length, false); }
    // Idle work: receives when there is somebody to receive from.
    void xPoll();

    // force: sent even before the session has two players and not delivered here (the
    // session records of the start dialog); a forced sessStart is applied here as well.
    // Answers 0, xk_ERROR_NETPAYLOAD (nothing sent nor delivered) or, forced, xk_ERROR_NETSEND.
    int16_t xSend(int16_t type, const void* payload, int length, bool force);
    // Sends like a post but does not deliver here: for a dispatcher that applies its own posts
    // itself (the model's message port). A failed send still ends in the lost notice.
    int16_t xSendToPeer(int16_t type, const void* payload, int length);
    // Takes every record waiting (bounded per call) and handles it in arrival order.
    void xReceive();

    int xPlayerCount() const { return playerCount_; }
    int xOwnPlayer() const { return ownNumber_; }
    int xFindPlayer(uint32_t playerId) const;
    uint32_t xPlayerId(int index) const;
    void xRemovePlayer(int index);
    void xRecount();

    // In place of the service provider: the host opens the session, the guest joins it.
    // address "" listens on every address; port 0 takes a free port (xListenPort).
    int16_t xHostSession(const std::string& address, uint16_t port, const char* playerName);
    uint16_t xListenPort() const { return listener_.localPort(); }
    // The address families the host's listener takes (what the player may be told to join).
    bool xListensIPv4() const { return listener_.acceptsIPv4(); }
    bool xListensIPv6() const { return listener_.acceptsIPv6(); }
    // Connects, waits for the host's greeting and sends sessJoin.
    int16_t xJoinSession(const std::string& address, uint16_t port, const char* playerName, int timeoutMs);
    // The same without ever waiting, for a screen that must stay alive: xBeginJoin resolves
    // the address and starts connecting (0, or the failure with lastError); xPollJoin then
    // advances it at each call: 1 joined (sessJoin sent), 0 still under way, -1 failed.
    int16_t xBeginJoin(const std::string& address, uint16_t port, const char* playerName);
    int xPollJoin();
    bool xJoining() const { return joinStage_ != JoinStage::None; }
    // Host: a connection that has not sent its join within this time is dropped. Connections
    // that have not joined wait side by side, each on its own deadline, at most
    // kMaxPendingConnections of them: the first that sends a sound join takes the guest place,
    // so idle or half-sent connections cannot keep it from the real guest. What every waiting
    // connection sent is read before anyone is turned away; when a newcomer needs room, the
    // oldest connection that has said nothing at all goes first (one that has begun its join
    // only when every one has), so a crowd of silent strangers cannot push out a guest whose
    // join has arrived.
    void xSetJoinDeadline(int milliseconds) { joinDeadlineMs_ = milliseconds; }
    static constexpr int kMaxPendingConnections = 128;
    // Connections taken from the listener at most per receive: the UI thread gets its turn
    // back however many knock.
    static constexpr int kMaxAcceptsPerReceive = 32;
    int xPendingConnections() const { return static_cast<int>(pending_.size()); }

    // Keep-alive: once joined, each side sends a keep-alive record every keepAliveMs from a
    // thread of its own, so a busy UI thread (a long computer turn, a modal box) still
    // speaks. A peer heard from by nothing for warnMs is reported (sessPeerSilent); after
    // lostMs the session ends as for a lost connection. Silence is judged only after the
    // waiting bytes are read, so this machine's own long pause never counts against the peer.
    // VORN_NET_SILENCE_MS=<lost> in the environment sets lostMs (warn at a quarter of it).
    void xSetSilenceLimits(int keepAliveMs, int warnMs, int lostMs);
    int xSilenceWarnMs() const { return warnMs_; }
    int xSilenceLostMs() const { return lostMs_; }
    // How long the joined peer has been silent (0 when there is none or it was just heard).
    int xPeerSilentMs() const;
    // Host: sends the player table (sessStart) and applies it here.
    int16_t xStartSession();
    // Ends the session without notices; waits up to lingerMs for the peer to read our last
    // records and close its end, so nothing we sent is lost in a reset.
    void xCloseSession(int lingerMs);
    // The launch settings' road to a started session: 1 started, -1 failed (lastError says why).
    int xLaunchConnect(const vorn::NetLaunch& launch);

    // Leaves whatever session there was, without notices, and plays alone from now on.
    void xBecomeSolo();

    // Waits at most timeoutMs for something to receive or accept; true when there is.
    bool xWaitForActivity(int timeoutMs);

    void xSetNoticeCallback(xNetNoticeFn notice, intptr_t context);
    void xSetMessageCallback(xNetMessageFn onMessage) { onMessage_ = std::move(onMessage); }
    // How long a send may wait for a peer that does not read before the session is lost.
    void xSetSendTimeout(int milliseconds) { sendTimeoutMs_ = milliseconds; }

    // A record as the transport hands it over, fromId being the connection's player id.
    // Public for tests and fuzzing of the session rules without sockets.
    void xHandleRecord(uint32_t fromId, const gameMsg& record, int payloadLength);
    // The state of a connection that has been greeted, without a socket: tests and fuzzing.
    void xAdoptSessionState(bool host, uint32_t ownId, uint32_t peerId, bool peerJoined);

    int16_t status() const { return status_; }
    bool isSolo() const { return solo_; }
    bool isHost() const { return host_; }
    bool inSession() const { return inSession_; }
    bool startListReceived() const { return startListReceived_; }
    bool isAborted() const { return aborted_; }
    bool isLost() const { return lost_; }
    uint32_t ownId() const { return ownId_; }
    const char* firstName() const { return firstName_; }
    const char* secondName() const { return secondName_; }
    const std::string& lastError() const { return lastError_; }
    void setSolo(bool solo) { solo_ = solo; }

private:
    void becomeSolo();
    void setSessionState(bool host, uint32_t ownId, uint32_t peerId, bool peerJoined);
    void resetTransport();
    int16_t transmit(int16_t type, const void* payload, int length, bool force, bool deliverHere);
    void deliver(const gameMsg& msg, int payloadLength);
    void deliverNotice(int16_t type, int16_t index);
    void flushPendingNotices();
    void acceptWaiting();
    void applyStart(const gameMsg& record);
    void handleJoin(uint32_t fromId, const gameMsg& record, int payloadLength);
    void handleStart(uint32_t fromId, const gameMsg& record, int payloadLength);
    // The peer is gone (end of stream, bad frame, failed send); deferred notices wait for the
    // next poll so that a failing post does not run the game's callback inside itself.
    void dropPeer(const char* reason, bool deferNotices);
    int16_t awaitWelcome(int timeoutMs);
    // One look at the greeting without waiting: 1 greeted, 0 not yet, else the failure.
    int16_t takeWelcome();
    int16_t sendJoin();
    void dropSilentGuest();
    // Connections that have not joined yet (host only).
    struct Pending {
        vorn::TcpSocket socket;
        uint32_t id = 0;
        std::chrono::steady_clock::time_point acceptedAt{};
        vorn::NetFrameReader reader;
        bool spoke = false; // has sent at least one byte
    };
    enum class PendingRead { quiet, spoke, dropped, promoted };
    // Reads what the waiting connection `index` sent: it may have joined (promoted, the
    // others are then closed), sent something else or gone (dropped, removed), or wait on.
    PendingRead readOnePending(size_t index);
    void readPending();
    // Makes room for one more waiting connection: false when the guest place was taken meanwhile.
    bool makePendingRoom();
    void promotePending(size_t index, const gameMsg& join, int payloadLength, const uint8_t* rest, size_t restSize);
    void closePending();
    void noteRefusedConnection();
    // The keep-alive thread's view of the stream: set once the peer has joined, cleared
    // before the stream is closed (under sendLock_).
    void startKeepAlive();
    void stopKeepAlive();
    void keepAliveLoop();
    void checkSilence();
    void closePeer();
    void refuse(const char* fmt, ...) __attribute__((format(printf, 2, 3)));

    // The layer's fields in the order the game knows them.
    int16_t status_ = 0;
    int16_t playerCount_ = 0;
    int16_t ownNumber_ = 0;
    char firstName_[xk_NET_NAME] = {};
    char secondName_[xk_NET_NAME] = {};
    bool solo_ = false;
    std::string startFile_;
    xNetMessageFn onMessage_;
    xNetJoinFn onJoin_;
    xNetNoticeFn onNotice_ = nullptr;
    uint32_t players_[xk_NET_MAX_PLAYERS];
    gameMsg sendRing_[4] = {};
    intptr_t noticeContext_ = 0;
    gameMsg receiveRing_[4] = {};

    bool inSession_ = false;
    uint32_t ownId_ = xk_NET_NO_PLAYER;
    bool host_ = false;
    bool startListReceived_ = false;
    bool aborted_ = false;
    bool lost_ = false;
    int sendIndex_ = 0;
    int receiveIndex_ = 0;

    // Transport: the host's listener and the one stream to the other player.
    vorn::TcpSocket listener_;
    vorn::TcpSocket peer_;
    uint32_t peerId_ = xk_NET_NO_PLAYER;
    uint32_t hostId_ = xk_NET_NO_PLAYER;
    bool peerJoined_ = false;
    uint32_t nextGuestId_ = 2;
    char playerName_[xk_NET_NAME] = {};
    vorn::NetFrameReader reader_;
    uint8_t inBuffer_[4096] = {};
    size_t inPos_ = 0;
    size_t inLen_ = 0;
    int sendTimeoutMs_ = 5000;
    int receiveDepth_ = 0;
    bool pendingLeft_ = false;
    int16_t pendingLeftIndex_ = 0;
    bool pendingLost_ = false;
    std::string lastError_;
    enum class JoinStage { None, Resolving, Connecting, Greeting };
    JoinStage joinStage_ = JoinStage::None;
    // A host name is looked up on a thread of its own, which fills this and forgets it; the
    // session never waits for it, and a cancelled join simply drops its share.
    struct ResolveJob {
        std::mutex lock;
        bool done = false;
        std::vector<std::string> addresses;
        std::string error;
    };
    std::shared_ptr<ResolveJob> resolveJob_;
    uint16_t joinPort_ = 0;
    int joinDeadlineMs_ = 5000;
    std::chrono::steady_clock::time_point peerAcceptedAt_{};
    std::vector<std::unique_ptr<Pending>> pending_;
    long refusedConnections_ = 0;

    int keepAliveMs_ = 2000;
    int warnMs_ = 15000;
    int lostMs_ = 60000;
    std::chrono::steady_clock::time_point lastHeard_{};
    bool silenceWarned_ = false;
    // The stream and the keep-alive thread share sends: whole frames, one at a time.
    std::mutex sendLock_;
    std::condition_variable keepAliveWake_;
    int keepAliveFd_ = -1;
    bool keepAliveStop_ = false;
    std::thread keepAliveThread_;
};

// The program's session, built by main; the flat calls below do nothing without it.
void xNetSetGlobal(xcNet* net);
xcNet* xNetGlobal();
// Where the diagnostics go; null puts back the debug log.
void xNetSetLog(xNetLogFn log);

int16_t xNetPostMsg(int16_t type, const void* payload, int length);
void xNetPollMsgs();
int xNetPlayerCount();
int xNetLocalPlayer();
// Connects the global session from the launch settings of the environment (netLaunch.h):
// 1 launched and started, 0 not launched, -1 launched but failed (the caller ends the program).
// Settings that cannot be read also answer -1, with their fault in settingsError when given.
int xNetLobbyConnect(std::string* settingsError = nullptr);
