#include "engine/core/xcNet.h"

#include "engine/core/xDebug.h"
#include "platform/os/files.h"
#include "platform/os/pathResolver.h"

#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

namespace {

using SteadyClock = std::chrono::steady_clock;

constexpr uint32_t kHostId = 1;
constexpr uint32_t kFirstGuestId = 2;
// One poll must give the UI thread back even when a peer floods us.
constexpr int kMaxRecordsPerReceive = 256;
// Handlers may poll (the scenario-load handshake does), but each nested poll that delivers a
// record whose handler polls again costs stack: beyond this depth records wait for the outer
// polls, so a stream of such records cannot overflow the stack.
constexpr int kMaxReceiveDepth = 4;
constexpr int kConnectRetryMs = 100;
constexpr uint8_t kWelcomeMagic[4] = {'V', 'R', 'N', '1'};

void defaultLog(int level, const char* text) {
    char line[300];
    std::snprintf(line, sizeof line, "xcNet: %s\n", text);
    xDebugText(level, line);
}

xNetLogFn g_log = defaultLog;
xcNet* g_net = nullptr;

void netLog(int level, const char* fmt, ...) __attribute__((format(printf, 2, 3)));
void netLog(int level, const char* fmt, ...) {
    char text[256];
    va_list args;
    va_start(args, fmt);
    std::vsnprintf(text, sizeof text, fmt, args);
    va_end(args);
    if (g_log) g_log(level, text);
}

uint32_t readU32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
           (static_cast<uint32_t>(p[3]) << 24);
}

void writeU32(uint8_t* p, uint32_t v) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
    p[2] = static_cast<uint8_t>(v >> 16);
    p[3] = static_cast<uint8_t>(v >> 24);
}

void copyName(char (&out)[xk_NET_NAME], const char* text) {
    std::memset(out, 0, sizeof out);
    if (text) std::strncpy(out, text, sizeof out - 1);
}

int remainingMs(SteadyClock::time_point deadline) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - SteadyClock::now()).count();
    return left > 0 ? static_cast<int>(left) : 0;
}

bool equalsIgnoreCase(const std::string& a, const char* b) {
    const size_t n = std::strlen(b);
    if (a.size() != n) return false;
    for (size_t i = 0; i < n; ++i) {
        const char x = (a[i] >= 'a' && a[i] <= 'z') ? static_cast<char>(a[i] - 32) : a[i];
        const char y = (b[i] >= 'a' && b[i] <= 'z') ? static_cast<char>(b[i] - 32) : b[i];
        if (x != y) return false;
    }
    return true;
}

// NET.INI: up to three lines, CR LF or LF, of which 31 characters are taken each.
// Answers false when the file cannot be found or opened.
bool readStartFile(const std::string& name, std::string (&lines)[3]) {
    const auto path = vorn::os::currentPathResolver()->findExisting(name);
    if (!path) return false;
    // Through the platform's files: a FIFO or device named NET.INI is refused, never waited on.
    vorn::os::File file = vorn::os::File::open(*path, vorn::os::FileMode::Read);
    if (!file.isOpen()) return false;
    char buffer[512];
    int line = 0;
    for (int64_t got; line < 3 && (got = file.read(buffer, sizeof buffer)) > 0;) {
        for (int64_t i = 0; i < got && line < 3; ++i) {
            const char c = buffer[i];
            if (c == '\n') {
                ++line;
            } else if (c != '\r' && lines[line].size() < static_cast<size_t>(xk_NET_NAME - 1)) {
                lines[line] += c;
            }
        }
    }
    return true;
}

} // namespace

xcNet::xcNet() {
    for (uint32_t& id : players_) id = xk_NET_NO_PLAYER;
    // A test of a frozen peer need not wait the full minute.
    if (const char* lost = std::getenv("VORN_NET_SILENCE_MS")) {
        const long value = std::strtol(lost, nullptr, 10);
        if (value >= 1000 && value <= 3600000) {
            const int ms = static_cast<int>(value);
            xSetSilenceLimits(ms / 8 < keepAliveMs_ ? ms / 8 : keepAliveMs_, ms / 4, ms);
        }
    }
}

xcNet::~xcNet() {
    if (g_net == this) g_net = nullptr;
    {
        std::lock_guard<std::mutex> hold(sendLock_);
        keepAliveStop_ = true;
        keepAliveFd_ = -1;
    }
    keepAliveWake_.notify_all();
    if (keepAliveThread_.joinable()) keepAliveThread_.join();
}

// ---------------------------------------------------------------------------------------
// Keep-alive

void xcNet::xSetSilenceLimits(int keepAliveMs, int warnMs, int lostMs) {
    {
        std::lock_guard<std::mutex> hold(sendLock_);
        keepAliveMs_ = keepAliveMs < 10 ? 10 : keepAliveMs;
    }
    lostMs_ = lostMs < keepAliveMs_ * 2 ? keepAliveMs_ * 2 : lostMs;
    warnMs_ = warnMs < 0 ? 0 : warnMs > lostMs_ ? lostMs_ : warnMs;
    keepAliveWake_.notify_all();
}

int xcNet::xPeerSilentMs() const {
    if (!peerJoined_ || !peer_.isOpen()) return 0;
    const auto silent = std::chrono::duration_cast<std::chrono::milliseconds>(SteadyClock::now() - lastHeard_).count();
    return silent > 0 ? static_cast<int>(silent) : 0;
}

void xcNet::startKeepAlive() {
    lastHeard_ = SteadyClock::now();
    silenceWarned_ = false;
    {
        std::lock_guard<std::mutex> hold(sendLock_);
        keepAliveFd_ = peer_.fd();
    }
    if (!keepAliveThread_.joinable()) keepAliveThread_ = std::thread([this] { keepAliveLoop(); });
    keepAliveWake_.notify_all();
}

void xcNet::stopKeepAlive() {
    std::lock_guard<std::mutex> hold(sendLock_);
    keepAliveFd_ = -1;
}

void xcNet::closePeer() {
    stopKeepAlive();
    peer_.close();
}

// Runs beside the UI thread for the life of the layer; it touches nothing but the stream's
// descriptor, and that only under sendLock_, which every send of the UI thread takes too.
void xcNet::keepAliveLoop() {
    gameMsg record{};
    record.type = sessKeepAlive;
    uint8_t frame[vorn::kNetFrameMax];
    const size_t size = vorn::encodeNetFrame(record, 0, frame);
    std::unique_lock<std::mutex> hold(sendLock_);
    while (!keepAliveStop_) {
        keepAliveWake_.wait_for(hold, std::chrono::milliseconds(keepAliveMs_));
        if (keepAliveStop_) break;
        // A failure here is left to the UI thread, which sees the end of the stream or fails
        // its own next send; this thread only keeps quiet until the stream is replaced.
        if (keepAliveFd_ >= 0 && !vorn::sendAllOn(keepAliveFd_, frame, size, 1000)) keepAliveFd_ = -1;
    }
}

void xcNet::checkSilence() {
    if (!inSession_ || !peerJoined_ || !peer_.isOpen()) return;
    const int silent = xPeerSilentMs();
    if (silent >= lostMs_) {
        silenceWarned_ = false;
        char reason[96];
        std::snprintf(reason, sizeof reason, "the other player did not answer for %d seconds", lostMs_ / 1000);
        dropPeer(reason, false);
        return;
    }
    if (silent >= warnMs_ && !silenceWarned_) {
        silenceWarned_ = true;
        netLog(0, "the other player has said nothing for %d ms", silent);
        deliverNotice(sessPeerSilent, static_cast<int16_t>(silent / 1000 > 0 ? silent / 1000 : 1));
    }
}

void xcNet::refuse(const char* fmt, ...) {
    char text[256];
    va_list args;
    va_start(args, fmt);
    std::vsnprintf(text, sizeof text, fmt, args);
    va_end(args);
    lastError_ = text;
    netLog(0, "%s", text);
}

// ---------------------------------------------------------------------------------------
// Start-up

int16_t xcNet::xInit(const char* startFile, xNetMessageFn onMessage, xNetJoinFn onJoin) {
    status_ = 0;
    onMessage_ = std::move(onMessage);
    onJoin_ = std::move(onJoin);
    startFile_ = startFile ? startFile : "";
    if (startFile_.empty() || !onMessage_ || !onJoin_) {
        becomeSolo();
        return 0;
    }
    std::string lines[3];
    if (!readStartFile(startFile_, lines) || equalsIgnoreCase(lines[0], "SOLO")) {
        becomeSolo();
        return 0;
    }
    solo_ = false;
    copyName(firstName_, lines[1].empty() ? "Myself" : lines[1].c_str());
    copyName(secondName_, lines[2].empty() ? "Myself" : lines[2].c_str());
    ownNumber_ = 0;
    playerCount_ = 1;
    const int16_t answer = onJoin_(firstName_, secondName_);
    if (answer != 0) {
        netLog(0, "network start declined (%d): playing solo", answer);
        status_ = answer;
        becomeSolo();
    }
    return answer;
}

void xcNet::becomeSolo() {
    resetTransport();
    solo_ = true;
    copyName(firstName_, "Solo");
    copyName(secondName_, "Solo");
    ownNumber_ = 0;
    playerCount_ = 1;
}

void xcNet::xBecomeSolo() {
    becomeSolo();
    for (uint32_t& id : players_) id = xk_NET_NO_PLAYER;
    host_ = startListReceived_ = aborted_ = lost_ = false;
    ownId_ = xk_NET_NO_PLAYER;
}

void xcNet::resetTransport() {
    joinStage_ = JoinStage::None;
    resolveJob_.reset();
    listener_.close();
    closePending();
    closePeer();
    reader_.reset();
    inPos_ = inLen_ = 0;
    peerId_ = hostId_ = xk_NET_NO_PLAYER;
    peerJoined_ = false;
    inSession_ = false;
    pendingLeft_ = pendingLost_ = false;
}

void xcNet::xSetNoticeCallback(xNetNoticeFn notice, intptr_t context) {
    onNotice_ = notice;
    noticeContext_ = context;
}

// ---------------------------------------------------------------------------------------
// Player table

int xcNet::xFindPlayer(uint32_t playerId) const {
    if (playerId == xk_NET_NO_PLAYER) return -1;
    for (int i = 0; i < xk_NET_MAX_PLAYERS; ++i) {
        if (players_[i] == playerId) return i;
    }
    return -1;
}

uint32_t xcNet::xPlayerId(int index) const {
    return index >= 0 && index < xk_NET_MAX_PLAYERS ? players_[index] : xk_NET_NO_PLAYER;
}

void xcNet::xRemovePlayer(int index) {
    if (index < 0 || index >= xk_NET_MAX_PLAYERS || players_[index] == xk_NET_NO_PLAYER) {
        netLog(1, "no player at index %d to remove", index);
        return;
    }
    for (int i = index; i + 1 < xk_NET_MAX_PLAYERS; ++i) players_[i] = players_[i + 1];
    players_[xk_NET_MAX_PLAYERS - 1] = xk_NET_NO_PLAYER;
    if (index < ownNumber_) --ownNumber_;
    if (ownNumber_ == 0 && !solo_) host_ = true;
    if (playerCount_ > 0) --playerCount_;
}

void xcNet::xRecount() {
    const int own = xFindPlayer(ownId_);
    ownNumber_ = static_cast<int16_t>(own < 0 ? 0 : own);
    int16_t count = 0;
    for (uint32_t id : players_) count = static_cast<int16_t>(count + (id != xk_NET_NO_PLAYER));
    playerCount_ = count;
}

// ---------------------------------------------------------------------------------------
// Posting and delivery

void xcNet::deliver(const gameMsg& msg, int payloadLength) {
    if (onMessage_) onMessage_(msg, payloadLength);
}

void xcNet::deliverNotice(int16_t type, int16_t index) {
    gameMsg notice{};
    notice.type = type;
    notice.sender = ownNumber_;
    int length = 0;
    if (type == sessPlayerLeft || type == sessPeerSilent) {
        notice.payload[0] = static_cast<uint8_t>(index);
        notice.payload[1] = static_cast<uint8_t>(static_cast<uint16_t>(index) >> 8);
        length = 2;
    }
    deliver(notice, length);
}

void xcNet::flushPendingNotices() {
    if (pendingLeft_) {
        pendingLeft_ = false;
        deliverNotice(sessPlayerLeft, pendingLeftIndex_);
    }
    if (pendingLost_) {
        pendingLost_ = false;
        deliverNotice(sessLost, 0);
    }
}

int16_t xcNet::xSend(int16_t type, const void* payload, int length, bool force) {
    return transmit(type, payload, length, force, !force);
}

int16_t xcNet::xSendToPeer(int16_t type, const void* payload, int length) {
    return transmit(type, payload, length, false, false);
}

int16_t xcNet::transmit(int16_t type, const void* payload, int length, bool force, bool deliverHere) {
    if (length < 0 || length > xk_NET_PAYLOAD_MAX || (length > 0 && !payload)) {
        refuse("message %d refused: payload of %d bytes missing or over %d", type, length, xk_NET_PAYLOAD_MAX);
        return xk_ERROR_NETPAYLOAD;
    }
    gameMsg& record = sendRing_[sendIndex_];
    sendIndex_ = (sendIndex_ + 1) & 3;
    record.type = type;
    record.sender = ownNumber_;
    if (length > 0) std::memcpy(record.payload, payload, static_cast<size_t>(length));
    std::memset(record.payload + length, 0, sizeof record.payload - static_cast<size_t>(length));

    int16_t result = 0;
    if (inSession_ && peer_.isOpen() && peerJoined_ && (playerCount_ > 1 || force)) {
        uint8_t frame[vorn::kNetFrameMax];
        const size_t size = vorn::encodeNetFrame(record, length, frame);
        bool sent;
        {
            std::lock_guard<std::mutex> hold(sendLock_);
            sent = peer_.sendAll(frame, size, sendTimeoutMs_);
        }
        if (!sent) {
            // Applied here but not there: the machines would silently part ways. The game is
            // told the session is lost instead.
            result = xk_ERROR_NETSEND;
            dropPeer("a record could not be sent to the peer", true);
        }
    }
    if (deliverHere) {
        // The callback gets its own copy: a handler that posts four more records reuses this
        // ring slot while it still reads its message.
        const gameMsg copy = record;
        deliver(copy, length);
        return 0;
    }
    if (force && type == sessStart) applyStart(record);
    return result;
}

// ---------------------------------------------------------------------------------------
// Receiving

void xcNet::xPoll() {
    // A host still waiting for its guest greets and takes it here too, not only when its
    // start screen ticks.
    const bool awaitingGuest = host_ && listener_.isOpen() && !startListReceived_;
    if (playerCount_ >= 2 || pendingLeft_ || pendingLost_ || awaitingGuest) xReceive();
}

void xcNet::xReceive() {
    if (receiveDepth_ >= kMaxReceiveDepth) return;
    struct DepthGuard {
        int& depth;
        explicit DepthGuard(int& d) : depth(d) { ++depth; }
        ~DepthGuard() { --depth; }
    } guard(receiveDepth_);
    flushPendingNotices();
    // Joins that already arrived are taken before any newcomer can crowd them out.
    readPending();
    acceptWaiting();
    readPending();
    int handled = 0;
    // Members, not locals: a handler may poll again (nested) and take records from the same
    // buffer, or lose the peer.
    while (peer_.isOpen() && handled < kMaxRecordsPerReceive) {
        if (inPos_ >= inLen_) {
            const long n = peer_.receiveSome(inBuffer_, sizeof inBuffer_);
            if (n == 0) break;
            if (n < 0) {
                if (reader_.pending() > 0) netLog(0, "the stream ended inside a record");
                dropPeer(n == vorn::TcpSocket::EndOfStream ? "the peer closed the session" : "receive failed", false);
                break;
            }
            inPos_ = 0;
            inLen_ = static_cast<size_t>(n);
            if (peerJoined_) {
                if (silenceWarned_) {
                    silenceWarned_ = false;
                    netLog(0, "the other player is heard again");
                    deliverNotice(sessPeerSilent, 0);
                    if (!peer_.isOpen()) break;
                }
                lastHeard_ = SteadyClock::now();
            }
        }
        vorn::NetFrameReader::Status status;
        inPos_ += reader_.consume(inBuffer_ + inPos_, inLen_ - inPos_, status);
        if (status == vorn::NetFrameReader::Status::Malformed) {
            dropPeer("malformed frame: record length out of range", false);
            break;
        }
        if (status != vorn::NetFrameReader::Status::Frame) continue;
        ++handled;
        gameMsg& slot = receiveRing_[receiveIndex_];
        receiveIndex_ = (receiveIndex_ + 1) & 3;
        const int payloadLength = vorn::decodeNetRecord(reader_.record(), reader_.recordSize(), slot);
        const gameMsg copy = slot;
        xHandleRecord(peerId_, copy, payloadLength);
    }
    // Only after reading: a join that waited while this machine did not poll is still in
    // time, and a peer whose words waited while this machine was busy is not silent.
    dropSilentGuest();
    checkSilence();
}

void xcNet::xHandleRecord(uint32_t fromId, const gameMsg& record, int payloadLength) {
    if (payloadLength < 0 || payloadLength > xk_NET_PAYLOAD_MAX) return;
    switch (record.type) {
    case sessJoin:
        handleJoin(fromId, record, payloadLength);
        return;
    case sessStart:
        handleStart(fromId, record, payloadLength);
        return;
    case sessKeepAlive:
        return;
    case sessAbort:
        // Only a player of the session may abandon it, not a connection that never joined.
        if (xFindPlayer(fromId) < 0 && (host_ || fromId != hostId_)) {
            refuse("abort from player id %u, who is not in the session, refused", fromId);
            return;
        }
        // A guest that leaves before the start only gives its place back: the host goes on
        // waiting for another on the same port.
        if (host_ && !startListReceived_ && fromId == peerId_ && peerJoined_) {
            dropPeer("the other player left before the start", false);
            return;
        }
        netLog(0, "the session was abandoned by player id %u", fromId);
        aborted_ = true;
        return;
    case sessPlayerLeft:
        // Only this layer decides who left; a peer's claim is refused, and the log says so.
        refuse("record of session type %d (player left) from player id %u refused: only the connection tells who left",
               record.type, fromId);
        return;
    case sessWelcome:
        refuse("record of session type %d (greeting) from player id %u refused: the greeting comes once, first",
               record.type, fromId);
        return;
    default:
        break;
    }
    // Notices (player left, host moved, session lost) are this layer's own word about the
    // connection; a peer that sends one would make the game end a session that goes on.
    if (record.type <= 0) {
        refuse("record of session type %d from player id %u refused", record.type, fromId);
        return;
    }
    // The transport knows who sent the record: the sender number is stamped from the table,
    // never taken from the record, and nobody outside the table is heard.
    const int index = xFindPlayer(fromId);
    if (index < 0) {
        refuse("record of type %d from player id %u, who is not in the session, refused", record.type, fromId);
        return;
    }
    gameMsg stamped = record;
    stamped.sender = static_cast<int16_t>(index);
    deliver(stamped, payloadLength);
}

void xcNet::handleJoin(uint32_t fromId, const gameMsg& record, int payloadLength) {
    if (!host_) {
        refuse("record of session type %d (join) from player id %u refused: a guest takes no joins", record.type, fromId);
        return;
    }
    if (payloadLength < 4) {
        refuse("join of %d bytes refused", payloadLength);
        return;
    }
    const uint32_t id = readU32(record.payload);
    if (fromId != peerId_ || id != fromId) {
        refuse("join for player id %u over the connection of player id %u refused", id, fromId);
        return;
    }
    if (startListReceived_) {
        refuse("join of player id %u refused: the game has started", id);
        return;
    }
    if (xFindPlayer(id) >= 0) return;
    int slot = -1;
    for (int i = 0; i < xk_NET_MAX_PLAYERS && slot < 0; ++i) {
        if (players_[i] == xk_NET_NO_PLAYER) slot = i;
    }
    if (playerCount_ >= xk_NET_GAME_PLAYERS || slot < 0) {
        refuse("join of player id %u refused: the game has its %d players", id, xk_NET_GAME_PLAYERS);
        return;
    }
    char name[xk_NET_NAME] = {};
    const int nameBytes = payloadLength - 4 < xk_NET_NAME - 1 ? payloadLength - 4 : xk_NET_NAME - 1;
    std::memcpy(name, record.payload + 4, static_cast<size_t>(nameBytes));
    // The name is shown on the other player's screen: only what can be printed is kept.
    int kept = 0;
    for (int i = 0; i < nameBytes && name[i] != '\0'; ++i) {
        const auto c = static_cast<unsigned char>(name[i]);
        if ((c >= 32 && c < 127) || c >= 160) name[kept++] = name[i];
    }
    std::memset(name + kept, 0, sizeof name - static_cast<size_t>(kept));
    players_[slot] = id;
    ++playerCount_;
    peerJoined_ = true;
    closePending();
    if (peer_.isOpen()) startKeepAlive();
    netLog(1, "player id %u <%s> joined as player %d", id, name, slot);
    if (onNotice_) onNotice_(noticeContext_, 1, name, id);
}

void xcNet::handleStart(uint32_t fromId, const gameMsg& record, int payloadLength) {
    if (host_ || hostId_ == xk_NET_NO_PLAYER || fromId != hostId_) {
        refuse("start list from player id %u, who is not the host, refused", fromId);
        return;
    }
    if (payloadLength != xk_NET_START_PAYLOAD) {
        refuse("start list of %d bytes refused", payloadLength);
        return;
    }
    if (startListReceived_) {
        refuse("second start list refused");
        return;
    }
    uint32_t table[xk_NET_MAX_PLAYERS];
    int count = 0;
    bool ownSeen = false;
    for (int i = 0; i < xk_NET_MAX_PLAYERS; ++i) {
        table[i] = readU32(record.payload + 4 * i);
        if (table[i] == xk_NET_NO_PLAYER) continue;
        ++count;
        ownSeen |= table[i] == ownId_;
        for (int j = 0; j < i; ++j) {
            if (table[j] == table[i]) {
                refuse("start list names player id %u twice; refused", table[i]);
                return;
            }
        }
    }
    // A table without us would make us player 0: two hosts, two different games.
    if (table[0] != hostId_ || !ownSeen || count > xk_NET_GAME_PLAYERS) {
        refuse("start list without the host first, without this player or with %d players refused", count);
        return;
    }
    applyStart(record);
}

void xcNet::applyStart(const gameMsg& record) {
    for (int i = 0; i < xk_NET_MAX_PLAYERS; ++i) players_[i] = readU32(record.payload + 4 * i);
    xRecount();
    startListReceived_ = true;
    // A TCP stream is already open to the one other player; nobody else may join now.
    listener_.close();
    closePending();
    if (host_ && peer_.isOpen() && !peerJoined_) {
        closePeer();
        reader_.reset();
        inPos_ = inLen_ = 0;
        peerId_ = xk_NET_NO_PLAYER;
    }
    netLog(1, "session started: player %d of %d", ownNumber_, playerCount_);
}

void xcNet::dropPeer(const char* reason, bool deferNotices) {
    lastError_ = reason;
    netLog(0, "%s", reason);
    const uint32_t id = peerId_;
    const bool joined = peerJoined_;
    closePeer();
    reader_.reset();
    inPos_ = inLen_ = 0;
    peerId_ = xk_NET_NO_PLAYER;
    peerJoined_ = false;
    if (!inSession_) return;
    if (host_ && !startListReceived_) {
        // Still gathering players: the guest left, another may come.
        const int index = joined ? xFindPlayer(id) : -1;
        if (index < 0) return;
        xRemovePlayer(index);
        if (deferNotices) {
            pendingLeft_ = true;
            pendingLeftIndex_ = static_cast<int16_t>(index);
        } else {
            deliverNotice(sessPlayerLeft, static_cast<int16_t>(index));
        }
        return;
    }
    inSession_ = false;
    lost_ = true;
    listener_.close();
    if (deferNotices) {
        pendingLost_ = true;
    } else {
        deliverNotice(sessLost, 0);
    }
}

// ---------------------------------------------------------------------------------------
// Opening the session

void xcNet::xAdoptSessionState(bool host, uint32_t ownId, uint32_t peerId, bool peerJoined) {
    resetTransport();
    setSessionState(host, ownId, peerId, peerJoined);
}

void xcNet::setSessionState(bool host, uint32_t ownId, uint32_t peerId, bool peerJoined) {
    for (uint32_t& id : players_) id = xk_NET_NO_PLAYER;
    solo_ = false;
    host_ = host;
    ownId_ = ownId;
    hostId_ = host ? ownId : peerId;
    peerId_ = peerId;
    peerJoined_ = peerJoined;
    inSession_ = true;
    startListReceived_ = aborted_ = lost_ = false;
    pendingLeft_ = pendingLost_ = false;
    if (host) players_[0] = ownId;
    ownNumber_ = 0;
    playerCount_ = 1;
}

int16_t xcNet::xHostSession(const std::string& address, uint16_t port, const char* playerName) {
    std::string error;
    vorn::TcpSocket listener = vorn::TcpSocket::listen(address, port, &error);
    if (!listener.isOpen()) {
        refuse("%s", error.c_str());
        return xk_ERROR_NETLISTEN;
    }
    resetTransport();
    setSessionState(true, kHostId, xk_NET_NO_PLAYER, false);
    listener_ = std::move(listener);
    copyName(playerName_, playerName);
    netLog(1, "hosting on port %u", listener_.localPort());
    return 0;
}

void xcNet::dropSilentGuest() {
    const auto now = SteadyClock::now();
    for (size_t i = 0; i < pending_.size();) {
        if (now - pending_[i]->acceptedAt < std::chrono::milliseconds(joinDeadlineMs_)) {
            ++i;
            continue;
        }
        netLog(0, "a connection that did not join within %d ms was dropped", joinDeadlineMs_);
        pending_.erase(pending_.begin() + static_cast<std::ptrdiff_t>(i));
    }
    // The state of a connection taken over without a socket (tests, fuzzing).
    if (!host_ || !peer_.isOpen() || peerJoined_) return;
    if (now - peerAcceptedAt_ < std::chrono::milliseconds(joinDeadlineMs_)) return;
    netLog(0, "a connection that did not join within %d ms was dropped", joinDeadlineMs_);
    closePeer();
    reader_.reset();
    inPos_ = inLen_ = 0;
    peerId_ = xk_NET_NO_PLAYER;
}

void xcNet::closePending() { pending_.clear(); }

void xcNet::noteRefusedConnection() {
    // A crowd knocking at a full session must not fill the log: the first refusal and then
    // every thousandth are told.
    ++refusedConnections_;
    netLog(refusedConnections_ == 1 || refusedConnections_ % 1000 == 0 ? 0 : 1,
           "connection refused: the session already has its guest (%ld so far)", refusedConnections_);
}

static bool placeTaken(bool peerJoined, bool started, int playerCount) {
    return peerJoined || started || playerCount >= xk_NET_GAME_PLAYERS;
}

void xcNet::acceptWaiting() {
    if (!listener_.isOpen()) return;
    for (int i = 0; i < kMaxAcceptsPerReceive; ++i) {
        if (placeTaken(peerJoined_, startListReceived_, playerCount_)) {
            // Turned away at once, unread: the place is not free.
            vorn::TcpSocket incoming = listener_.accept();
            if (!incoming.isOpen()) return;
            noteRefusedConnection();
            continue;
        }
        vorn::TcpSocket incoming = listener_.accept();
        if (!incoming.isOpen()) return;
        // The room is made before the newcomer is greeted; the connection that goes is read once
        // more first, and when its join has come the newcomer is turned away instead.
        if (pending_.size() >= static_cast<size_t>(kMaxPendingConnections) && !makePendingRoom()) {
            noteRefusedConnection();
            continue;
        }
        if (nextGuestId_ == xk_NET_NO_PLAYER || nextGuestId_ < kFirstGuestId) nextGuestId_ = kFirstGuestId;
        const uint32_t id = nextGuestId_++;
        gameMsg welcome{};
        welcome.type = sessWelcome;
        welcome.sender = 0;
        std::memcpy(welcome.payload, kWelcomeMagic, 4);
        writeU32(welcome.payload + 4, id);
        writeU32(welcome.payload + 8, ownId_);
        uint8_t frame[vorn::kNetFrameMax];
        const size_t size = vorn::encodeNetFrame(welcome, xk_NET_WELCOME_PAYLOAD, frame);
        if (!incoming.sendAll(frame, size, sendTimeoutMs_)) {
            netLog(0, "a connecting guest could not be greeted");
            continue;
        }
        auto entry = std::make_unique<Pending>();
        entry->socket = std::move(incoming);
        entry->id = id;
        entry->acceptedAt = SteadyClock::now();
        pending_.push_back(std::move(entry));
        netLog(1, "guest connected as player id %u", id);
    }
}

bool xcNet::makePendingRoom() {
    // The candidates in age order: the oldest silent one, else the oldest of all. Each is read
    // once more before it goes, since its join may have arrived since the last look.
    while (pending_.size() >= static_cast<size_t>(kMaxPendingConnections)) {
        size_t victim = 0;
        bool silentFound = false;
        for (size_t i = 0; i < pending_.size() && !silentFound; ++i) {
            if (!pending_[i]->spoke) {
                victim = i;
                silentFound = true;
            }
        }
        const bool wasSilent = !pending_[victim]->spoke;
        switch (readOnePending(victim)) {
        case PendingRead::promoted:
            if (placeTaken(peerJoined_, startListReceived_, playerCount_)) return false;
            continue; // its join was refused, and it is gone
        case PendingRead::dropped: continue;
        case PendingRead::spoke:
            if (wasSilent) continue; // it speaks now: look for another
            break;
        case PendingRead::quiet: break;
        }
        netLog(1, "a connection that %s made room for a newer one",
               pending_[victim]->spoke ? "had not finished its join" : "had said nothing");
        pending_.erase(pending_.begin() + static_cast<std::ptrdiff_t>(victim));
    }
    return true;
}

xcNet::PendingRead xcNet::readOnePending(size_t index) {
    Pending& p = *pending_[index];
    bool spokeNow = false;
    // A connection that has not joined says one thing, its join: a few reads are plenty.
    for (int reads = 0; reads < 4; ++reads) {
        uint8_t chunk[sizeof inBuffer_];
        const long n = p.socket.receiveSome(chunk, sizeof chunk);
        if (n == 0) break;
        if (n < 0) {
            netLog(1, "a connection that had not joined went away");
            pending_.erase(pending_.begin() + static_cast<std::ptrdiff_t>(index));
            return PendingRead::dropped;
        }
        p.spoke = spokeNow = true;
        size_t pos = 0;
        while (pos < static_cast<size_t>(n)) {
            vorn::NetFrameReader::Status status;
            pos += p.reader.consume(chunk + pos, static_cast<size_t>(n) - pos, status);
            if (status == vorn::NetFrameReader::Status::NeedMore) continue;
            gameMsg record{};
            const int length = status == vorn::NetFrameReader::Status::Frame
                                   ? vorn::decodeNetRecord(p.reader.record(), p.reader.recordSize(), record)
                                   : -1;
            if (length < 0 || record.type != sessJoin || placeTaken(peerJoined_, startListReceived_, playerCount_)) {
                refuse("a connection that had not joined sent record %d instead of its join; dropped", record.type);
                pending_.erase(pending_.begin() + static_cast<std::ptrdiff_t>(index));
                return PendingRead::dropped;
            }
            promotePending(index, record, length, chunk + pos, static_cast<size_t>(n) - pos);
            return PendingRead::promoted;
        }
    }
    return spokeNow ? PendingRead::spoke : PendingRead::quiet;
}

void xcNet::readPending() {
    for (size_t i = 0; i < pending_.size();) {
        switch (readOnePending(i)) {
        case PendingRead::promoted: return; // the place is taken: the others were closed
        case PendingRead::dropped: continue;
        case PendingRead::quiet:
        case PendingRead::spoke: ++i; break;
        }
    }
}

void xcNet::promotePending(size_t index, const gameMsg& join, int payloadLength, const uint8_t* rest, size_t restSize) {
    std::unique_ptr<Pending> p = std::move(pending_[index]);
    pending_.erase(pending_.begin() + static_cast<std::ptrdiff_t>(index));
    closePeer();
    peer_ = std::move(p->socket);
    peerId_ = p->id;
    peerJoined_ = false;
    peerAcceptedAt_ = p->acceptedAt;
    reader_.reset();
    // What came after the join waits for the peer's ordinary reading.
    std::memcpy(inBuffer_, rest, restSize);
    inPos_ = 0;
    inLen_ = restSize;
    handleJoin(peerId_, join, payloadLength);
    if (!peerJoined_) {
        closePeer();
        reader_.reset();
        inPos_ = inLen_ = 0;
        peerId_ = xk_NET_NO_PLAYER;
    }
}

int16_t xcNet::takeWelcome() {
    for (;;) {
        if (inPos_ >= inLen_) {
            const long n = peer_.receiveSome(inBuffer_, sizeof inBuffer_);
            if (n < 0) {
                refuse("the host closed the connection (game full?)");
                return xk_ERROR_NETCONNECT;
            }
            if (n == 0) return 0;
            inPos_ = 0;
            inLen_ = static_cast<size_t>(n);
        }
        vorn::NetFrameReader::Status status;
        inPos_ += reader_.consume(inBuffer_ + inPos_, inLen_ - inPos_, status);
        if (status == vorn::NetFrameReader::Status::NeedMore) continue;
        gameMsg welcome{};
        const int length = status == vorn::NetFrameReader::Status::Frame
                               ? vorn::decodeNetRecord(reader_.record(), reader_.recordSize(), welcome)
                               : -1;
        const uint32_t guestId = length == xk_NET_WELCOME_PAYLOAD ? readU32(welcome.payload + 4) : 0;
        const uint32_t hostId = length == xk_NET_WELCOME_PAYLOAD ? readU32(welcome.payload + 8) : 0;
        if (welcome.type != sessWelcome || length != xk_NET_WELCOME_PAYLOAD ||
            std::memcmp(welcome.payload, kWelcomeMagic, 4) != 0 || guestId == hostId || guestId == 0 ||
            hostId == 0 || guestId == xk_NET_NO_PLAYER || hostId == xk_NET_NO_PLAYER) {
            refuse("the other end is not a game host");
            return xk_ERROR_NETPROTOCOL;
        }
        setSessionState(false, guestId, hostId, true);
        return 1;
    }
}

int16_t xcNet::awaitWelcome(int timeoutMs) {
    const auto deadline = SteadyClock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        const int16_t taken = takeWelcome();
        if (taken == 1) return 0;
        if (taken != 0) return taken;
        const int wait = remainingMs(deadline);
        if (wait <= 0) {
            refuse("the host did not greet in time");
            return xk_ERROR_NETTIMEOUT;
        }
        peer_.waitReadable(wait);
    }
}

int16_t xcNet::sendJoin() {
    uint8_t join[xk_NET_JOIN_PAYLOAD] = {};
    writeU32(join, ownId_);
    std::memcpy(join + 4, playerName_, xk_NET_NAME - 1);
    const int16_t sent = xSend(sessJoin, join, xk_NET_JOIN_PAYLOAD, true);
    if (sent != 0) {
        if (lastError_.empty()) refuse("the join could not be sent");
        resetTransport();
        return sent;
    }
    netLog(1, "joined the host as player id %u", ownId_);
    startKeepAlive();
    return 0;
}

int16_t xcNet::xBeginJoin(const std::string& address, uint16_t port, const char* playerName) {
    resetTransport();
    lastError_.clear();
    if (address.empty()) {
        refuse("no address to connect to");
        return xk_ERROR_NETCONNECT;
    }
    copyName(playerName_, playerName);
    joinPort_ = port;
    if (!vorn::isNumericAddress(address)) {
        auto job = std::make_shared<ResolveJob>();
        resolveJob_ = job;
        std::thread([job, address] {
            std::string error;
            std::vector<std::string> found = vorn::resolveAddresses(address, &error);
            std::lock_guard<std::mutex> hold(job->lock);
            job->addresses = std::move(found);
            job->error = std::move(error);
            job->done = true;
        }).detach();
        joinStage_ = JoinStage::Resolving;
        return 0;
    }
    std::string error;
    peer_ = vorn::TcpSocket::connectStart(address, port, &error);
    if (!peer_.isOpen()) {
        refuse("%s", error.c_str());
        return xk_ERROR_NETCONNECT;
    }
    joinStage_ = JoinStage::Connecting;
    return 0;
}

int xcNet::xPollJoin() {
    if (joinStage_ == JoinStage::Resolving) {
        std::vector<std::string> addresses;
        {
            std::lock_guard<std::mutex> hold(resolveJob_->lock);
            if (!resolveJob_->done) return 0;
            addresses = resolveJob_->addresses;
            if (addresses.empty()) lastError_ = resolveJob_->error;
        }
        resolveJob_.reset();
        joinStage_ = JoinStage::None;
        if (addresses.empty()) {
            refuse("%s", lastError_.c_str());
            return -1;
        }
        std::string error;
        peer_ = vorn::TcpSocket::connectStart(addresses.front(), joinPort_, &error);
        if (!peer_.isOpen()) {
            refuse("%s", error.c_str());
            return -1;
        }
        joinStage_ = JoinStage::Connecting;
    }
    if (joinStage_ == JoinStage::Connecting) {
        std::string error;
        const int progress = peer_.connectProgress(&error);
        if (progress == 0) return 0;
        if (progress < 0) {
            joinStage_ = JoinStage::None;
            refuse("%s", error.c_str());
            resetTransport();
            return -1;
        }
        joinStage_ = JoinStage::Greeting;
    }
    if (joinStage_ != JoinStage::Greeting) return -1;
    const int16_t taken = takeWelcome();
    if (taken == 0) return 0;
    joinStage_ = JoinStage::None;
    if (taken != 1) {
        resetTransport();
        return -1;
    }
    return sendJoin() == 0 ? 1 : -1;
}

int16_t xcNet::xJoinSession(const std::string& address, uint16_t port, const char* playerName, int timeoutMs) {
    resetTransport();
    const auto deadline = SteadyClock::now() + std::chrono::milliseconds(timeoutMs);
    std::string error;
    peer_ = vorn::TcpSocket::connect(address, port, timeoutMs, &error);
    if (!peer_.isOpen()) {
        refuse("%s", error.c_str());
        return xk_ERROR_NETCONNECT;
    }
    // The greeting arrives before anything else; what follows it stays in the buffer.
    const int16_t greeted = awaitWelcome(remainingMs(deadline));
    if (greeted != 0) {
        resetTransport();
        return greeted;
    }
    copyName(playerName_, playerName);
    return sendJoin();
}

int16_t xcNet::xStartSession() {
    if (!inSession_ || !host_) return xk_ERROR_NETNOSESSION;
    uint8_t table[xk_NET_START_PAYLOAD];
    for (int i = 0; i < xk_NET_MAX_PLAYERS; ++i) writeU32(table + 4 * i, players_[i]);
    return xSend(sessStart, table, xk_NET_START_PAYLOAD, true);
}

void xcNet::xCloseSession(int lingerMs) {
    stopKeepAlive();
    if (peer_.isOpen() && lingerMs > 0) {
        peer_.shutdownSend();
        const auto deadline = SteadyClock::now() + std::chrono::milliseconds(lingerMs);
        uint8_t scratch[1024];
        for (;;) {
            const long n = peer_.receiveSome(scratch, sizeof scratch);
            if (n < 0) break;
            const int wait = remainingMs(deadline);
            if (wait <= 0) break;
            if (n == 0) peer_.waitReadable(wait);
        }
    }
    resetTransport();
}

bool xcNet::xWaitForActivity(int timeoutMs) {
    if (inPos_ < inLen_ || pendingLeft_ || pendingLost_) return true;
    int fds[2 + kMaxPendingConnections];
    int count = 0;
    fds[count++] = listener_.fd();
    fds[count++] = peer_.fd();
    for (const auto& p : pending_) fds[count++] = p->socket.fd();
    return vorn::waitAnyReadable(fds, count, timeoutMs);
}

int xcNet::xLaunchConnect(const vorn::NetLaunch& launch) {
    const auto deadline = SteadyClock::now() + std::chrono::milliseconds(launch.waitMs);
    if (launch.host) {
        if (xHostSession(launch.address, launch.port, launch.name.c_str()) != 0) return -1;
        if (!launch.portFile.empty()) {
            // Written under another name and renamed, so a script never reads half a number.
            const std::string partial = launch.portFile + ".part";
            FILE* file = std::fopen(partial.c_str(), "wb");
            if (!file || std::fprintf(file, "%u\n", xListenPort()) < 0 || std::fclose(file) != 0 ||
                std::rename(partial.c_str(), launch.portFile.c_str()) != 0) {
                refuse("cannot write the port file %s", launch.portFile.c_str());
                xCloseSession(0);
                return -1;
            }
        }
        while (playerCount_ < xk_NET_GAME_PLAYERS) {
            const int wait = remainingMs(deadline);
            if (wait <= 0) {
                refuse("no guest joined within %d ms", launch.waitMs);
                xCloseSession(0);
                return -1;
            }
            xWaitForActivity(wait);
            xReceive();
        }
        if (xStartSession() != 0) return -1;
        return inSession_ ? 1 : -1;
    }
    // The guest may be started before the host listens: keep knocking until the deadline.
    for (;;) {
        const int16_t rc = xJoinSession(launch.address, launch.port, launch.name.c_str(), remainingMs(deadline));
        if (rc == 0) break;
        if (rc == xk_ERROR_NETPROTOCOL || remainingMs(deadline) <= kConnectRetryMs) return -1;
        std::this_thread::sleep_for(std::chrono::milliseconds(kConnectRetryMs));
    }
    while (!startListReceived_) {
        const int wait = remainingMs(deadline);
        if (aborted_ || lost_ || !inSession_ || wait <= 0) {
            if (wait <= 0) refuse("the host did not start the game within %d ms", launch.waitMs);
            xCloseSession(0);
            return -1;
        }
        xWaitForActivity(wait);
        xReceive();
    }
    return 1;
}

// ---------------------------------------------------------------------------------------
// The flat calls of the game

void xNetSetGlobal(xcNet* net) { g_net = net; }
xcNet* xNetGlobal() { return g_net; }
void xNetSetLog(xNetLogFn log) { g_log = log != nullptr ? log : defaultLog; }

int16_t xNetPostMsg(int16_t type, const void* payload, int length) {
    return g_net ? g_net->xPost(type, payload, length) : 0;
}

void xNetPollMsgs() {
    if (!g_net) return;
    for (int i = 0; i < 16; ++i) g_net->xPoll();
}

int xNetPlayerCount() { return g_net ? g_net->xPlayerCount() : 1; }
int xNetLocalPlayer() { return g_net ? g_net->xOwnPlayer() : 0; }

int xNetLobbyConnect(std::string* settingsError) {
    vorn::NetLaunch launch;
    std::string error;
    const int found = vorn::readNetLaunch(launch, &error);
    if (found == 0) return 0;
    if (found < 0) {
        netLog(0, "launch settings: %s", error.c_str());
        if (settingsError != nullptr) *settingsError = error;
        return -1;
    }
    if (!g_net) return -1;
    return g_net->xLaunchConnect(launch);
}
