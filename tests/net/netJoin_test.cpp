// Joining without waiting (the network start screen's road) and the host's guard against
// connections that never join, over 127.0.0.1 in one thread.
#include "engine/core/xcNet.h"
#include "tools/netpeer/connectionFlood.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstring>
#include <sys/socket.h>
#include <netinet/in.h>
#include <unistd.h>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace {

using SteadyClock = std::chrono::steady_clock;
using vorn::TcpSocket;

struct Peer {
    xcNet net;
    std::vector<std::string> joinedNames;
    std::vector<gameMsg> notices; // the session's own notices delivered to the game
    Peer() {
        net.xInit("", [this](const gameMsg& msg, int) {
            if (msg.type < 0) notices.push_back(msg);
        }, nullptr);
        net.xSetSendTimeout(2000);
        net.xSetNoticeCallback(&notice, reinterpret_cast<intptr_t>(this));
    }
    static void notice(intptr_t context, int code, const char* name, uint32_t) {
        if (code == 1) reinterpret_cast<Peer*>(context)->joinedNames.emplace_back(name);
    }
};

// Polls the host and advances the guest's join until `done` or five seconds have passed;
// nothing here ever blocks, so one thread plays both ends.
bool pumpUntil(Peer& host, Peer* guest, int* joinResult, const std::function<bool()>& done) {
    const auto deadline = SteadyClock::now() + std::chrono::seconds(5);
    while (!done()) {
        if (SteadyClock::now() > deadline) return false;
        host.net.xWaitForActivity(2);
        host.net.xReceive();
        if (guest != nullptr && guest->net.xJoining()) *joinResult = guest->net.xPollJoin();
        else if (guest != nullptr) guest->net.xReceive();
    }
    return true;
}

TEST(NetJoin, AJoinThatNeverWaitsReachesTheHostAndTheStart) {
    Peer host, guest;
    ASSERT_EQ(host.net.xHostSession("127.0.0.1", 0, "Anna"), 0);
    ASSERT_EQ(guest.net.xBeginJoin("127.0.0.1", host.net.xListenPort(), "Bert"), 0);
    int result = 0;
    ASSERT_TRUE(pumpUntil(host, &guest, &result, [&] { return host.net.xPlayerCount() == 2; }));
    EXPECT_EQ(result, 1);
    EXPECT_EQ(host.joinedNames, std::vector<std::string>{"Bert"});
    ASSERT_EQ(host.net.xStartSession(), 0);
    ASSERT_TRUE(pumpUntil(host, &guest, &result, [&] { return guest.net.startListReceived(); }));
    EXPECT_EQ(guest.net.xOwnPlayer(), 1);
    EXPECT_EQ(host.net.xOwnPlayer(), 0);
}

TEST(NetJoin, FailuresComeBackWithAReasonAndLeaveNoSession) {
    // A port nobody listens on: the listener is closed again before the join.
    uint16_t port = 0;
    {
        TcpSocket probe = TcpSocket::listen("127.0.0.1", 0, nullptr);
        port = probe.localPort();
    }
    struct Case {
        std::string address;
        uint16_t port;
        bool failsAtOnce;
    };
    for (const Case& c : {Case{"127.0.0.1", port, false}, Case{"", port, true}, Case{"no-such-host.invalid", port, false}}) {
        Peer guest;
        const int16_t begun = guest.net.xBeginJoin(c.address, c.port, "Bert");
        int result = 0;
        if (begun == 0) {
            const auto deadline = SteadyClock::now() + std::chrono::seconds(5);
            while ((result = guest.net.xPollJoin()) == 0 && SteadyClock::now() < deadline) guest.net.xWaitForActivity(2);
        }
        EXPECT_EQ(begun != 0, c.failsAtOnce) << c.address;
        if (begun == 0) {
            EXPECT_EQ(result, -1) << c.address;
        }
        EXPECT_FALSE(guest.net.lastError().empty()) << c.address;
        EXPECT_FALSE(guest.net.inSession()) << c.address;
        EXPECT_FALSE(guest.net.xJoining()) << c.address;
    }
}

TEST(NetJoin, AConnectionThatDoesNotJoinInTimeGivesItsPlaceBack) {
    Peer host;
    host.net.xSetJoinDeadline(0);
    ASSERT_EQ(host.net.xHostSession("127.0.0.1", 0, "Anna"), 0);
    // Connects and is greeted, but never sends its join (or only half of it).
    TcpSocket idle = TcpSocket::connect("127.0.0.1", host.net.xListenPort(), 2000, nullptr);
    ASSERT_TRUE(idle.isOpen());
    const uint8_t half[3] = {40, 0, 0xFF};
    ASSERT_TRUE(pumpUntil(host, nullptr, nullptr, [&] { return idle.waitReadable(0); }));
    ASSERT_TRUE(idle.sendAll(half, sizeof half, 1000));
    // Dropped at a later poll: its end of stream arrives after the greeting.
    bool ended = false;
    ASSERT_TRUE(pumpUntil(host, nullptr, nullptr, [&] {
        uint8_t buffer[64];
        const long n = idle.receiveSome(buffer, sizeof buffer);
        ended = n == TcpSocket::EndOfStream;
        return ended;
    }));
    // The real guest is taken afterwards.
    host.net.xSetJoinDeadline(5000);
    Peer guest;
    ASSERT_EQ(guest.net.xBeginJoin("127.0.0.1", host.net.xListenPort(), "Bert"), 0);
    int result = 0;
    ASSERT_TRUE(pumpUntil(host, &guest, &result, [&] { return host.net.xPlayerCount() == 2; }));
    EXPECT_EQ(result, 1);
}

// The host did not poll while the guest joined (its window in the background, a long load):
// the join that waits in the stream is taken, however late the host looks.
TEST(NetJoin, AJoinThatWaitedWhileTheHostDidNotPollIsStillTaken) {
    Peer host, guest;
    ASSERT_EQ(host.net.xHostSession("127.0.0.1", 0, "Anna"), 0);
    ASSERT_EQ(guest.net.xBeginJoin("127.0.0.1", host.net.xListenPort(), "Bert"), 0);
    // The host greets the connection, then stops polling until the join is there.
    int result = 0;
    const auto deadline = SteadyClock::now() + std::chrono::seconds(5);
    while (result == 0 && !host.net.xWaitForActivity(2) && SteadyClock::now() < deadline) result = guest.net.xPollJoin();
    ASSERT_EQ(result, 0);
    host.net.xReceive();
    while (result == 0 && SteadyClock::now() < deadline) {
        guest.net.xWaitForActivity(2);
        result = guest.net.xPollJoin();
    }
    ASSERT_EQ(result, 1);
    // By the time the host looks again, the join is past any deadline.
    host.net.xSetJoinDeadline(0);
    ASSERT_TRUE(host.net.xWaitForActivity(5000));
    host.net.xReceive();
    EXPECT_EQ(host.net.xPlayerCount(), 2);
    EXPECT_EQ(host.joinedNames, std::vector<std::string>{"Bert"});
}

// A host whose window is in the background only gets the idle poll: it still greets and
// takes its guest.
TEST(NetJoin, AHostThatOnlyIdlesStillTakesItsGuest) {
    Peer host, guest;
    ASSERT_EQ(host.net.xHostSession("127.0.0.1", 0, "Anna"), 0);
    ASSERT_EQ(guest.net.xBeginJoin("127.0.0.1", host.net.xListenPort(), "Bert"), 0);
    int result = 0;
    const auto deadline = SteadyClock::now() + std::chrono::seconds(5);
    while ((result == 0 || host.net.xPlayerCount() < 2) && SteadyClock::now() < deadline) {
        host.net.xWaitForActivity(2);
        host.net.xPoll();
        if (result == 0) result = guest.net.xPollJoin();
    }
    EXPECT_EQ(result, 1);
    EXPECT_EQ(host.net.xPlayerCount(), 2);
}

TEST(NetJoin, AJoinersNameIsCutAndShownPrintableOnly) {
    xcNet host;
    std::vector<std::string> names;
    static std::vector<std::string>* sink = nullptr;
    sink = &names;
    host.xInit("", [](const gameMsg&, int) {}, nullptr);
    host.xSetNoticeCallback([](intptr_t, int, const char* name, uint32_t) { sink->emplace_back(name); }, 0);
    host.xAdoptSessionState(true, 1, 2, false);
    gameMsg join{};
    join.type = sessJoin;
    join.payload[0] = 2;
    // 32 characters with no terminator, a bell, an escape sequence and a delete among them.
    const char name[33] = "Be\art\x1b[2Jxxxxxxxxxxxxxxxxxxx\x7fyz!";
    std::memcpy(join.payload + 4, name, 32);
    host.xHandleRecord(2, join, xk_NET_JOIN_PAYLOAD);
    ASSERT_EQ(names.size(), 1u);
    EXPECT_EQ(names[0], "Bert[2Jxxxxxxxxxxxxxxxxxxxyz");
    sink = nullptr;
}

// The machine may have no IPv6 at all (a container without it): the IPv6 cases then skip.
bool ipv6Loopback() {
    const int fd = ::socket(AF_INET6, SOCK_STREAM, 0);
    if (fd < 0) return false;
    sockaddr_in6 a{};
    a.sin6_family = AF_INET6;
    a.sin6_addr = in6addr_loopback;
    const bool ok = ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    ::close(fd);
    return ok;
}

int countNotices(const Peer& peer, int16_t type) {
    int n = 0;
    for (const gameMsg& m : peer.notices) n += m.type == type;
    return n;
}

// The host listens on every address: a guest comes over IPv4 or over IPv6, and the host shows
// only addresses of the families its listener takes.
TEST(NetJoin, AHostOnEveryAddressIsJoinedOverIPv4AndIPv6) {
    std::vector<std::string> addresses = {"127.0.0.1"};
    if (ipv6Loopback()) addresses.push_back("::1");
    else std::printf("no IPv6 on this machine: the join over ::1 is left out\n");
    for (const std::string& address : addresses) {
        SCOPED_TRACE(address);
        Peer host, guest;
        ASSERT_EQ(host.net.xHostSession("", 0, "Anna"), 0);
        ASSERT_EQ(guest.net.xBeginJoin(address, host.net.xListenPort(), "Bert"), 0);
        int result = 0;
        ASSERT_TRUE(pumpUntil(host, &guest, &result, [&] { return host.net.xPlayerCount() == 2 && result == 1; }));
        ASSERT_EQ(host.net.xStartSession(), 0);
        ASSERT_TRUE(pumpUntil(host, &guest, &result, [&] { return guest.net.startListReceived(); }));
    }
    TcpSocket any = TcpSocket::listen("", 0, nullptr);
    ASSERT_TRUE(any.isOpen());
    EXPECT_TRUE(any.acceptsIPv4());
    EXPECT_EQ(any.acceptsIPv6(), ipv6Loopback());
    TcpSocket v4 = TcpSocket::listen("127.0.0.1", 0, nullptr);
    EXPECT_TRUE(v4.acceptsIPv4());
    EXPECT_FALSE(v4.acceptsIPv6());
    for (const std::string& a : vorn::localAddresses(true, false)) EXPECT_EQ(a.find(':'), std::string::npos) << a;
    for (const std::string& a : vorn::localAddresses(false, true)) EXPECT_NE(a.find(':'), std::string::npos) << a;
}

// Idle connections, more of them than the host keeps waiting, do not keep the real guest
// out: it joins at once, and the idle ones are closed when the place is taken.
TEST(NetJoin, IdleConnectionsDoNotKeepTheGuestOut) {
    Peer host;
    ASSERT_EQ(host.net.xHostSession("127.0.0.1", 0, "Anna"), 0);
    std::vector<TcpSocket> idle;
    for (int i = 0; i < xcNet::kMaxPendingConnections + 3; ++i) {
        idle.push_back(TcpSocket::connect("127.0.0.1", host.net.xListenPort(), 2000, nullptr));
        ASSERT_TRUE(idle.back().isOpen());
        ASSERT_TRUE(pumpUntil(host, nullptr, nullptr, [&] { return idle.back().waitReadable(0); }));
    }
    EXPECT_EQ(host.net.xPendingConnections(), xcNet::kMaxPendingConnections);
    Peer guest;
    ASSERT_EQ(guest.net.xBeginJoin("127.0.0.1", host.net.xListenPort(), "Bert"), 0);
    int result = 0;
    ASSERT_TRUE(pumpUntil(host, &guest, &result, [&] { return host.net.xPlayerCount() == 2 && result == 1; }));
    EXPECT_EQ(host.joinedNames, std::vector<std::string>{"Bert"});
    EXPECT_EQ(host.net.xPendingConnections(), 0);
    // Every idle connection sees its end (after its greeting, if it had one).
    for (TcpSocket& socket : idle) {
        bool ended = false;
        ASSERT_TRUE(pumpUntil(host, nullptr, nullptr, [&] {
            uint8_t buffer[64];
            const long n = socket.receiveSome(buffer, sizeof buffer);
            ended = n == TcpSocket::EndOfStream;
            return ended;
        }));
    }
}

// Connects a stranger and waits until the host has greeted it (the greeting is left unread).
TcpSocket greetedStranger(Peer& host) {
    TcpSocket socket = TcpSocket::connect("127.0.0.1", host.net.xListenPort(), 2000, nullptr);
    EXPECT_TRUE(socket.isOpen());
    EXPECT_TRUE(pumpUntil(host, nullptr, nullptr, [&] { return socket.waitReadable(0); }));
    return socket;
}

// Reads what waits: true when the host has closed the connection.
bool closedByHost(TcpSocket& socket) {
    uint8_t buffer[64];
    long n = 0;
    while ((n = socket.receiveSome(buffer, sizeof buffer)) > 0) {
    }
    return n == TcpSocket::EndOfStream;
}

// A crowd of silent strangers that open and close in a loop, more of them than the host keeps
// waiting: the real guest still gets in, and the strangers are what is turned away.
TEST(NetJoin, AGuestJoinsWhileACrowdOfStrangersKeepsKnocking) {
    Peer host;
    ASSERT_EQ(host.net.xHostSession("127.0.0.1", 0, "Anna"), 0);
    vorn::ConnectionFlood flood("127.0.0.1", host.net.xListenPort(), xcNet::kMaxPendingConnections + 40, 200);
    flood.start();
    // The crowd has filled the host's table and cycles through it.
    ASSERT_TRUE(pumpUntil(host, nullptr, nullptr, [&] {
        return flood.connected() > 2 * xcNet::kMaxPendingConnections &&
               host.net.xPendingConnections() == xcNet::kMaxPendingConnections;
    }));
    Peer guest;
    ASSERT_EQ(guest.net.xBeginJoin("127.0.0.1", host.net.xListenPort(), "Bert"), 0);
    int result = 0;
    ASSERT_TRUE(pumpUntil(host, &guest, &result, [&] { return host.net.xPlayerCount() == 2 && result == 1; }))
        << flood.connected() << " strangers connected";
    flood.stop();
    EXPECT_EQ(host.joinedNames, std::vector<std::string>{"Bert"});
    EXPECT_EQ(host.net.xPendingConnections(), 0);
    EXPECT_GT(flood.closedByHost(), 0);
    // The guest's session stands: the start reaches it.
    ASSERT_EQ(host.net.xStartSession(), 0);
    ASSERT_TRUE(pumpUntil(host, &guest, &result, [&] { return guest.net.startListReceived(); }));
    EXPECT_FALSE(guest.net.isLost());
}

// A full table makes room with the oldest connection that has said nothing; one that has
// begun its join is older but stays.
TEST(NetJoin, SilentConnectionsMakeRoomBeforeOnesThatBeganTheirJoin) {
    Peer host;
    host.net.xSetJoinDeadline(600000);
    ASSERT_EQ(host.net.xHostSession("127.0.0.1", 0, "Anna"), 0);
    TcpSocket halfSent = greetedStranger(host);
    const uint8_t half[3] = {40, 0, 0xFF};
    ASSERT_TRUE(halfSent.sendAll(half, sizeof half, 1000));
    std::vector<TcpSocket> silent;
    while (host.net.xPendingConnections() < xcNet::kMaxPendingConnections) {
        silent.push_back(greetedStranger(host));
        ASSERT_LE(silent.size(), static_cast<size_t>(xcNet::kMaxPendingConnections));
    }
    ASSERT_EQ(silent.size(), static_cast<size_t>(xcNet::kMaxPendingConnections - 1));
    for (int newcomers = 1; newcomers <= 2; ++newcomers) {
        silent.push_back(greetedStranger(host));
        EXPECT_EQ(host.net.xPendingConnections(), xcNet::kMaxPendingConnections);
        for (size_t i = 0; i < silent.size(); ++i)
            EXPECT_EQ(closedByHost(silent[i]), i < static_cast<size_t>(newcomers)) << "silent stranger " << i;
        EXPECT_FALSE(closedByHost(halfSent));
    }
}

// The guest was greeted and sent its join while the host did not poll; then a burst of
// strangers, more than the table holds, knocked. The join is read first: the guest is taken,
// not pushed out by the burst.
TEST(NetJoin, AJoinThatArrivedBeforeABurstOfStrangersIsTaken) {
    Peer host, guest;
    ASSERT_EQ(host.net.xHostSession("127.0.0.1", 0, "Anna"), 0);
    ASSERT_EQ(guest.net.xBeginJoin("127.0.0.1", host.net.xListenPort(), "Bert"), 0);
    int result = 0;
    const auto deadline = SteadyClock::now() + std::chrono::seconds(5);
    while (result == 0 && !host.net.xWaitForActivity(2) && SteadyClock::now() < deadline) result = guest.net.xPollJoin();
    host.net.xReceive();
    ASSERT_EQ(host.net.xPendingConnections(), 1);
    while (result == 0 && SteadyClock::now() < deadline) {
        guest.net.xWaitForActivity(2);
        result = guest.net.xPollJoin();
    }
    ASSERT_EQ(result, 1);
    std::vector<TcpSocket> burst;
    for (int i = 0; i < xcNet::kMaxPendingConnections + 8; ++i) {
        burst.push_back(TcpSocket::connect("127.0.0.1", host.net.xListenPort(), 2000, nullptr));
        ASSERT_TRUE(burst.back().isOpen());
    }
    host.net.xReceive();
    EXPECT_EQ(host.net.xPlayerCount(), 2);
    EXPECT_EQ(host.joinedNames, std::vector<std::string>{"Bert"});
    EXPECT_EQ(host.net.xPendingConnections(), 0);
}

// The wait wakes for any of many descriptors, not only the first few: a host with a crowd of
// waiting connections must wake for the one whose join has come.
TEST(NetJoin, TheWaitWakesForTheLastOfManyConnections) {
    constexpr int kPairs = 40;
    int pairs[kPairs][2];
    int readEnds[kPairs];
    for (int i = 0; i < kPairs; ++i) {
        ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, pairs[i]), 0);
        readEnds[i] = pairs[i][0];
    }
    EXPECT_FALSE(vorn::waitAnyReadable(readEnds, kPairs, 0));
    for (int last : {kPairs - 1, 8}) {
        ASSERT_EQ(write(pairs[last][1], "j", 1), 1);
        EXPECT_TRUE(vorn::waitAnyReadable(readEnds, kPairs, 5000)) << "descriptor " << last;
        char c = 0;
        ASSERT_EQ(read(readEnds[last], &c, 1), 1);
    }
    for (auto& pair : pairs) {
        close(pair[0]);
        close(pair[1]);
    }
}

// A guest that cancels before the start (an abort, then the close, as its start screen
// does) gives its place back; the host is not aborted and a new guest joins the same port.
TEST(NetJoin, AGuestThatCancelsBeforeTheStartFreesThePlace) {
    Peer host;
    ASSERT_EQ(host.net.xHostSession("", 0, "Anna"), 0);
    const uint16_t port = host.net.xListenPort();
    for (int round = 1; round <= 2; ++round) {
        Peer guest;
        ASSERT_EQ(guest.net.xBeginJoin("127.0.0.1", port, "Bert"), 0);
        int result = 0;
        ASSERT_TRUE(pumpUntil(host, &guest, &result, [&] { return host.net.xPlayerCount() == 2 && result == 1; }));
        guest.net.xSend(sessAbort, nullptr, 0, true);
        guest.net.xCloseSession(50);
        ASSERT_TRUE(pumpUntil(host, nullptr, nullptr, [&] { return host.net.xPlayerCount() == 1; }));
        EXPECT_FALSE(host.net.isAborted());
        EXPECT_FALSE(host.net.isLost());
        EXPECT_TRUE(host.net.inSession());
        EXPECT_EQ(host.net.xListenPort(), port);
        EXPECT_EQ(countNotices(host, sessPlayerLeft), round);
    }
}

// The keep-alive: a peer whose UI thread is busy longer than the silence limit is still
// heard (its keep-alive thread speaks), a host that itself did not look for that long finds
// the words waiting, and a frozen peer (SIGSTOP stops every thread) is reported, then lost.
TEST(NetJoin, AFrozenPeerIsReportedThenLostButABusyOneIsNot) {
    Peer host, guest;
    for (Peer* p : {&host, &guest}) p->net.xSetSilenceLimits(40, 300, 900);
    ASSERT_EQ(host.net.xHostSession("127.0.0.1", 0, "Anna"), 0);
    ASSERT_EQ(guest.net.xBeginJoin("127.0.0.1", host.net.xListenPort(), "Bert"), 0);
    int result = 0;
    ASSERT_TRUE(pumpUntil(host, &guest, &result, [&] { return host.net.xPlayerCount() == 2 && result == 1; }));
    ASSERT_EQ(host.net.xStartSession(), 0);
    ASSERT_TRUE(pumpUntil(host, &guest, &result, [&] { return guest.net.startListReceived(); }));

    // The guest does not poll for longer than the limit; the host goes on polling.
    auto polled = [](Peer& p, int ms) {
        const auto until = SteadyClock::now() + std::chrono::milliseconds(ms);
        while (SteadyClock::now() < until) {
            p.net.xWaitForActivity(5);
            p.net.xReceive();
        }
    };
    polled(host, 1300);
    EXPECT_FALSE(host.net.isLost());
    EXPECT_EQ(countNotices(host, sessPeerSilent), 0);
    // Now the host does not poll at all for that long; then it looks.
    std::this_thread::sleep_for(std::chrono::milliseconds(1300));
    host.net.xReceive();
    guest.net.xReceive();
    EXPECT_FALSE(host.net.isLost());
    EXPECT_FALSE(guest.net.isLost());

    // A frozen guest: a peer that joined and then says nothing at all, its keep-alive
    // included. A raw connection plays it.
    Peer host2;
    host2.net.xSetSilenceLimits(40, 300, 900);
    ASSERT_EQ(host2.net.xHostSession("127.0.0.1", 0, "Anna"), 0);
    TcpSocket frozen = TcpSocket::connect("127.0.0.1", host2.net.xListenPort(), 2000, nullptr);
    ASSERT_TRUE(pumpUntil(host2, nullptr, nullptr, [&] { return frozen.waitReadable(0); }));
    uint8_t welcome[18] = {};
    ASSERT_EQ(frozen.receiveSome(welcome, sizeof welcome), 18);
    gameMsg join{};
    join.type = sessJoin;
    std::memcpy(join.payload, welcome + 10, 4);
    uint8_t bytes[vorn::kNetFrameMax];
    const size_t size = vorn::encodeNetFrame(join, xk_NET_JOIN_PAYLOAD, bytes);
    ASSERT_TRUE(frozen.sendAll(bytes, size, 1000));
    ASSERT_TRUE(pumpUntil(host2, nullptr, nullptr, [&] { return host2.net.xPlayerCount() == 2; }));
    ASSERT_EQ(host2.net.xStartSession(), 0);
    ASSERT_TRUE(pumpUntil(host2, nullptr, nullptr, [&] { return countNotices(host2, sessPeerSilent) == 1; }));
    EXPECT_FALSE(host2.net.isLost());
    EXPECT_GT(host2.notices.back().payload[0] | (host2.notices.back().payload[1] << 8), 0);
    ASSERT_TRUE(pumpUntil(host2, nullptr, nullptr, [&] { return host2.net.isLost(); }));
    EXPECT_EQ(countNotices(host2, sessLost), 1);
    EXPECT_NE(host2.net.lastError().find("did not answer"), std::string::npos);
}

} // namespace
