// Host and guest in one process over 127.0.0.1, and raw sockets playing a broken or hostile
// other end.
#include "engine/core/xcNet.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace {

using SteadyClock = std::chrono::steady_clock;
using vorn::TcpSocket;

// One end of a session together with what it was handed. The default handler captures this, so a
// Peer must stay where it was built: copying or moving it would leave the handler writing into the
// old object.
struct Peer {
    xcNet net;
    std::vector<gameMsg> got;
    std::vector<int> lengths;
    Peer() {
        net.xInit("", [this](const gameMsg& msg, int length) {
            got.push_back(msg);
            lengths.push_back(length);
        }, nullptr);
        // Tests that need a stalled send to give up sooner set their own value after connecting.
        net.xSetSendTimeout(2000);
    }
    int count(int16_t type) const {
        int n = 0;
        for (const gameMsg& m : got) n += m.type == type;
        return n;
    }
};

// Polls the given sessions until `done` or five seconds have passed.
bool pumpUntil(std::initializer_list<xcNet*> nets, const std::function<bool()>& done) {
    // The condition is tested before the deadline, so one that already holds returns true without
    // polling. The deadline is looked at only between rounds, so a slow round can overrun it.
    // Sessions are served in turn within a round, which lets a single thread drive both ends.
    const auto deadline = SteadyClock::now() + std::chrono::seconds(5);
    while (!done()) {
        if (SteadyClock::now() > deadline) return false;
        for (xcNet* net : nets) {
            net->xWaitForActivity(2);
            net->xReceive();
        }
    }
    return true;
}

// The guest's join waits for the host's greeting, which the host sends when it polls: the
// guest joins from a second thread while this one polls the host.
void connectPair(Peer& host, Peer& guest) {
    // Port 0 lets the system choose a free port, which is read back below, so tests do not compete
    // for a fixed number.
    ASSERT_EQ(host.net.xHostSession("127.0.0.1", 0, "Anna"), 0);
    const uint16_t port = host.net.xListenPort();
    ASSERT_NE(port, 0);
    // Starts at a value that is not success. The joining thread writes it and it is read only
    // after join(), which makes the access free of a data race.
    int16_t joined = -1;
    std::thread joiner([&] { joined = guest.net.xJoinSession("127.0.0.1", port, "Bert", 5000); });
    // Kept in a variable instead of asserted here: a failed ASSERT returns at once, and destroying
    // a std::thread that has not been joined terminates the whole test program.
    const bool gotJoin = pumpUntil({&host.net}, [&] { return host.net.xPlayerCount() == 2; });
    joiner.join();
    ASSERT_TRUE(gotJoin);
    ASSERT_EQ(joined, 0);
    // The game starts only once both sides agree on the join. The guest has to poll to take in the
    // start list, so the pair is ready for use only after the last wait.
    ASSERT_EQ(host.net.xStartSession(), 0);
    ASSERT_TRUE(pumpUntil({&guest.net}, [&] { return guest.net.startListReceived(); }));
}

// Builds the wire bytes of one record for the raw-socket tests. The payload must fit
// gameMsg::payload, as the copy does not check. The sender field stays zero, whoever the frame is
// meant to come from.
std::vector<uint8_t> frame(int16_t type, std::vector<uint8_t> payload) {
    gameMsg msg{};
    msg.type = type;
    std::copy(payload.begin(), payload.end(), msg.payload);
    uint8_t out[vorn::kNetFrameMax];
    const size_t size = vorn::encodeNetFrame(msg, static_cast<int>(payload.size()), out);
    return std::vector<uint8_t>(out, out + size);
}

// Reads from a raw socket until `size` bytes came, the stream ended or timeoutMs passed.
std::vector<uint8_t> readRaw(TcpSocket& socket, size_t size, bool* ended = nullptr, int timeoutMs = 5000) {
    // A short result is not an error here: callers compare the size, or pass ended to tell a
    // closed stream from a timeout, which leaves the flag false.
    std::vector<uint8_t> out;
    const auto deadline = SteadyClock::now() + std::chrono::milliseconds(timeoutMs);
    if (ended) *ended = false;
    while (out.size() < size && SteadyClock::now() < deadline) {
        uint8_t buffer[512];
        // Asks for no more than is still missing, so bytes after the wanted ones stay in the
        // socket for the next read. A negative result is taken as the end of the stream, zero as
        // nothing there yet.
        const long n = socket.receiveSome(buffer, std::min(sizeof buffer, size - out.size()));
        if (n < 0) {
            if (ended) *ended = true;
            break;
        }
        if (n == 0) {
            socket.waitReadable(5);
            continue;
        }
        out.insert(out.end(), buffer, buffer + n);
    }
    return out;
}

// Each side must see its own posts as well as the other's, so 300 posts per side make 600 records
// on both.
TEST(NetLoopback, RecordsFlowBothWaysOnceAndInOrderWithStampedSenders) {
    Peer host, guest;
    connectPair(host, guest);
    EXPECT_EQ(host.net.xOwnPlayer(), 0);
    EXPECT_EQ(guest.net.xOwnPlayer(), 1);
    EXPECT_EQ(guest.net.xPlayerCount(), 2);
    host.got.clear();
    guest.got.clear();

    constexpr int kEach = 300;
    for (int i = 1; i <= kEach; ++i) {
        // Length and fill byte both follow from i, so the receiver can work out what record i must
        // look like. Lengths run from 1 to the maximum: i = xk_NET_PAYLOAD_MAX - 1 gives the full
        // size and the next i wraps to 1. The fill wraps at 256, so i = 300 is filled with 44.
        std::vector<uint8_t> payload(static_cast<size_t>(i % xk_NET_PAYLOAD_MAX + 1), static_cast<uint8_t>(i));
        host.net.xPost(10, payload.data(), static_cast<int>(payload.size()));
        guest.net.xPost(11, payload.data(), static_cast<int>(payload.size()));
        // Polling now and then mixes receiving with sending. The last poll comes at i = 288, and
        // the wait below collects the rest.
        if (i % 16 == 0) {
            host.net.xPoll();
            guest.net.xPoll();
        }
    }
    ASSERT_TRUE(pumpUntil({&host.net, &guest.net},
                          [&] { return host.got.size() == 2 * kEach && guest.got.size() == 2 * kEach; }));
    for (Peer* p : {&host, &guest}) {
        // The next number expected from the host and from the guest. Order is checked per sender
        // only; how the two streams interleave is left open.
        int next[2] = {1, 1};
        for (size_t k = 0; k < p->got.size(); ++k) {
            const gameMsg& m = p->got[k];
            ASSERT_TRUE(m.type == 10 || m.type == 11);
            const int from = m.type == 10 ? 0 : 1;
            EXPECT_EQ(m.sender, from);
            // The counter moves on with each record, so a lost, repeated or swapped one shows up
            // as a wrong length or first byte at this point or soon after.
            const int i = next[from]++;
            ASSERT_EQ(p->lengths[k], i % xk_NET_PAYLOAD_MAX + 1);
            EXPECT_EQ(m.payload[0], static_cast<uint8_t>(i));
        }
        EXPECT_EQ(next[0], kEach + 1);
        EXPECT_EQ(next[1], kEach + 1);
    }
}

// Unlike xPost, this call must not deliver to the sender itself. The host polls once more after
// the guest has the record, so a copy waiting locally would come out before the check.
TEST(NetLoopback, SendToPeerReachesOnlyThePeer) {
    Peer host, guest;
    connectPair(host, guest);
    host.got.clear();
    const uint8_t b[3] = {1, 2, 3};
    EXPECT_EQ(host.net.xSendToPeer(10, b, 3), 0);
    ASSERT_TRUE(pumpUntil({&guest.net}, [&] { return guest.count(10) == 1; }));
    EXPECT_EQ(guest.lengths.back(), 3);
    EXPECT_EQ(guest.got.back().sender, 0);
    host.net.xPoll();
    EXPECT_TRUE(host.got.empty());
}

TEST(NetLoopback, HandlerMayPostAndPollWhileItRuns) {
    Peer host, guest;
    connectPair(host, guest);
    // The guest answers every 20 at once, from inside its own delivery, and polls in between as
    // the load handshake does.
    guest.net.xSetMessageCallback([&](const gameMsg& msg, int) {
        guest.got.push_back(msg);
        if (msg.type == 20 && msg.sender == 0) {
            const uint8_t answer[2] = {msg.payload[0], 1};
            // The answer is posted before the nested poll. That poll may deliver further records
            // of type 20, and polling first could let those be answered ahead of this one,
            // breaking the order checked below.
            guest.net.xPost(21, answer, 2);
            guest.net.xPoll();
        }
    });
    for (uint8_t i = 0; i < 40; ++i) host.net.xPost(20, &i, 1);
    ASSERT_TRUE(pumpUntil({&host.net, &guest.net}, [&] { return host.count(21) == 40; }));
    uint8_t expected = 0;
    // The guest's answers must come back as 0 to 39 in the order of the questions, even though
    // deliveries were nested.
    for (const gameMsg& m : host.got) {
        if (m.type == 21) {
            EXPECT_EQ(m.payload[0], expected++);
        }
    }
    EXPECT_EQ(guest.count(20), 40);
}

// If each nested poll delivered the next record, 3000 waiting records could stack up thousands of
// handler calls. The test holds the nesting to four while still demanding every record in order.
TEST(NetLoopback, HandlersThatAlwaysPollDoNotNestWithoutBound) {
    Peer host, guest;
    connectPair(host, guest);
    int depth = 0, deepest = 0;
    std::vector<uint16_t> numbers;
    guest.net.xSetMessageCallback([&](const gameMsg& msg, int) {
        if (msg.type != 10) return;
        // The number travels low byte first: 2999 is 0x0BB7 and is sent as 0xB7, 0x0B. It is noted
        // before the poll, so the list shows the order in which deliveries began.
        numbers.push_back(static_cast<uint16_t>(msg.payload[0] | (msg.payload[1] << 8)));
        // Raised before the poll and lowered after it, so a handler entered from inside that poll
        // sees the depth of those around it.
        ++depth;
        deepest = std::max(deepest, depth);
        guest.net.xPoll();
        --depth;
    });
    constexpr int kCount = 3000;
    for (int i = 0; i < kCount; ++i) {
        const uint8_t number[2] = {static_cast<uint8_t>(i), static_cast<uint8_t>(i >> 8)};
        host.net.xPost(10, number, 2);
    }
    ASSERT_TRUE(pumpUntil({&guest.net}, [&] { return numbers.size() == kCount; }));
    EXPECT_LE(deepest, 4);
    for (int i = 0; i < kCount; ++i) ASSERT_EQ(numbers[static_cast<size_t>(i)], i);
}

TEST(NetLoopback, GuestLeavingBeforeTheStartFreesItsPlace) {
    Peer host;
    ASSERT_EQ(host.net.xHostSession("127.0.0.1", 0, "Anna"), 0);
    // The second round can only join if the first guest's place was really given back. The host
    // lives across both rounds, so its count of sessPlayerLeft adds up to round + 1.
    for (int round = 0; round < 2; ++round) {
        Peer guest;
        int16_t joined = -1;
        std::thread joiner([&] { joined = guest.net.xJoinSession("127.0.0.1", host.net.xListenPort(), "Bert", 5000); });
        const bool gotJoin = pumpUntil({&host.net}, [&] { return host.net.xPlayerCount() == 2; });
        joiner.join();
        ASSERT_TRUE(gotJoin);
        ASSERT_EQ(joined, 0);
        guest.net.xCloseSession(0);
        ASSERT_TRUE(pumpUntil({&host.net}, [&] { return host.count(sessPlayerLeft) == round + 1; }));
        EXPECT_EQ(host.got.back().payload[0], 1); // the guest's place
        EXPECT_EQ(host.net.xPlayerCount(), 1);
        EXPECT_EQ(host.net.xOwnPlayer(), 0);
        EXPECT_FALSE(host.net.isLost());
    }
    // Before the start a departing guest is only a player who left; the session itself goes on.
    EXPECT_EQ(host.count(sessLost), 0);
}

// Once the game runs, either side closing ends the session for the other. The wait stops at the
// first notice, and the exact count is taken after five more polls, so a repeated one would be
// caught.
TEST(NetLoopback, EndOfStreamIsSessionLostOnceOnEitherSide) {
    for (bool guestLeaves : {true, false}) {
        Peer host, guest;
        connectPair(host, guest);
        Peer& leaver = guestLeaves ? guest : host;
        Peer& stayer = guestLeaves ? host : guest;
        leaver.net.xCloseSession(0);
        ASSERT_TRUE(pumpUntil({&stayer.net}, [&] { return stayer.count(sessLost) > 0; }));
        EXPECT_TRUE(stayer.net.isLost());
        // Afterwards posts are still applied here and the notice is not repeated.
        const uint8_t b = 1;
        stayer.net.xPost(10, &b, 1);
        for (int i = 0; i < 5; ++i) stayer.net.xPoll();
        EXPECT_EQ(stayer.count(sessLost), 1);
        EXPECT_EQ(stayer.count(10), 1);
    }
}

TEST(NetLoopback, RecordThatCannotBeSentIsReportedAsSessionLost) {
    Peer host, guest;
    connectPair(host, guest);
    guest.net.xCloseSession(0);
    // No polling: only the failing send can notice that the guest is gone.
    int posts = 0;
    const uint8_t payload[100] = {};
    // The first sends after the guest has closed may still succeed, because the system accepts
    // bytes before it learns that the other end is gone. Hence a loop, with a cap so that a
    // missing report fails the test instead of hanging it.
    while (!host.net.isLost() && posts < 2000) {
        host.net.xPost(10, payload, sizeof payload);
        ++posts;
    }
    ASSERT_TRUE(host.net.isLost());
    EXPECT_EQ(host.count(10), posts);      // every post was applied here
    EXPECT_EQ(host.count(sessLost), 0);    // told at the next poll, not inside the post
    host.net.xPoll();
    EXPECT_EQ(host.count(sessLost), 1);
    EXPECT_EQ(host.got.back().type, sessLost);
}

TEST(NetLoopback, PeerThatStopsReadingIsGivenUpAfterTheSendTimeout) {
    Peer host, guest;
    connectPair(host, guest);
    // Shortened only after connecting, so the handshake still runs with the longer limit.
    host.net.xSetSendTimeout(50);
    // The guest never polls again: the socket buffers fill and a send has to wait.
    const uint8_t payload[xk_NET_PAYLOAD_MAX] = {};
    const auto start = SteadyClock::now();
    int posts = 0;
    // The number of posts needed depends on the system's socket buffers, so the loop runs until
    // the loss is noticed. The cap on posts ends it if that does not happen, and the time limit
    // below is kept generous for slow machines.
    while (!host.net.isLost() && posts < 500000) {
        host.net.xPost(10, payload, sizeof payload);
        ++posts;
    }
    EXPECT_TRUE(host.net.isLost());
    EXPECT_LT(SteadyClock::now() - start, std::chrono::seconds(20));
    host.net.xPoll();
    EXPECT_EQ(host.count(sessLost), 1);
}

TEST(NetLoopback, MalformedOrForeignFramesFromAConnectionAreRefused) {
    struct Case {
        const char* what;
        // Sent as they stand. The first two bytes are the length, low byte first: 0x65, 0x01 is
        // 0x0165 = 357, and the text's 'G', 'E' reads as 0x4547 = 17735. The case cut short
        // announces 10 bytes but only three follow.
        std::vector<uint8_t> bytes;
        // Only our sending direction is shut, so the test can still read how the host reacts.
        bool closeAfter;   // we end the stream after sending
        bool hostDrops;    // the host closes the connection
    } cases[] = {
        // A connection that has not joined has one thing to say, its join: anything else
        // ends it, so it cannot hold a waiting place while talking.
        {"length 0", {0, 0, 1, 2, 3, 4}, false, true},
        {"length 3", {3, 0, 1, 2, 3}, false, true},
        {"length 357", {0x65, 0x01, 0, 0, 0, 0}, false, true},
        {"length 65535", {0xFF, 0xFF}, false, true},
        {"text", {'G', 'E', 'T', ' ', '/', '\r', '\n', '\r', '\n'}, false, true},
        {"cut short", {10, 0, 10, 0, 0}, true, true},
        {"game record before joining", frame(10, {1, 2, 3}), false, true},
        {"start list from a guest", frame(sessStart, std::vector<uint8_t>(64, 0xFF)), false, true},
        {"join in the host's name", frame(sessJoin, std::vector<uint8_t>{1, 0, 0, 0, 'x'}), false, true},
        {"abort before joining", frame(sessAbort, {}), false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Peer host;
        ASSERT_EQ(host.net.xHostSession("127.0.0.1", 0, "Anna"), 0);
        // The system completes the connection in the listener's queue before the host accepts it,
        // so connecting needs no second thread.
        TcpSocket raw = TcpSocket::connect("127.0.0.1", host.net.xListenPort(), 2000, nullptr);
        ASSERT_TRUE(raw.isOpen());
        host.net.xWaitForActivity(1000);
        host.net.xReceive();
        const auto welcome = readRaw(raw, 2 + 4 + xk_NET_WELCOME_PAYLOAD);
        // Two bytes of length, four of record header and twelve of payload make 18, which is why
        // the magic is compared at offset 6.
        ASSERT_EQ(welcome.size(), 18u);
        EXPECT_EQ(std::memcmp(welcome.data() + 6, "VRN1", 4), 0);

        ASSERT_TRUE(raw.sendAll(c.bytes.data(), c.bytes.size(), 1000));
        if (c.closeAfter) raw.shutdownSend();
        for (int i = 0; i < 20; ++i) {
            host.net.xWaitForActivity(5);
            host.net.xReceive();
        }
        // By now a dropped connection shows its end at once.
        bool ended = false;
        // Asks for one byte that is not expected to come: a closed connection sets ended, while
        // one still open runs into the 100 ms limit and leaves it false.
        readRaw(raw, 1, &ended, 100);
        EXPECT_EQ(ended, c.hostDrops);
        EXPECT_TRUE(host.got.empty());
        EXPECT_EQ(host.net.xPlayerCount(), 1);
        EXPECT_FALSE(host.net.isAborted());
        EXPECT_FALSE(host.net.isLost());
        raw.close();

        // The host is unharmed: a real guest joins and plays.
        Peer guest;
        // connectPair opens a session anew on the same host object, so this also shows that the
        // object can be used again after the refused connection.
        connectPair(host, guest);
        const uint8_t b = 5;
        guest.net.xPost(12, &b, 1);
        ASSERT_TRUE(pumpUntil({&host.net}, [&] { return host.count(12) == 1; }));
    }
}

// A raw socket plays the guest through a proper join, so the bad bytes arrive from an accepted
// player and not from a stranger as in the test above.
TEST(NetLoopback, BadFrameInARunningGameEndsTheSession) {
    Peer host;
    ASSERT_EQ(host.net.xHostSession("127.0.0.1", 0, "Anna"), 0);
    TcpSocket raw = TcpSocket::connect("127.0.0.1", host.net.xListenPort(), 2000, nullptr);
    // A zero wait only asks whether the greeting has arrived; the waiting itself is done by
    // polling the host, which has to send it.
    ASSERT_TRUE(pumpUntil({&host.net}, [&] { return raw.waitReadable(0); }));
    const auto welcome = readRaw(raw, 18);
    ASSERT_EQ(welcome.size(), 18u);
    // A well-behaved join with the id the host gave us, then the game starts.
    std::vector<uint8_t> join(welcome.begin() + 10, welcome.begin() + 14);
    // The four id bytes come from behind the 6 bytes of length and header and the 4 of magic,
    // hence offset 10. The rest of the join payload is filled with zeros to its full length.
    join.resize(xk_NET_JOIN_PAYLOAD, 0);
    const auto joinFrame = frame(sessJoin, join);
    ASSERT_TRUE(raw.sendAll(joinFrame.data(), joinFrame.size(), 1000));
    ASSERT_TRUE(pumpUntil({&host.net}, [&] { return host.net.xPlayerCount() == 2; }));
    ASSERT_EQ(host.net.xStartSession(), 0);
    const auto good = frame(10, {9});
    // Low byte first, this announces 0x7FFF = 32767 bytes. It is sent right behind a good record,
    // which must still be delivered before the session is given up.
    const uint8_t bad[] = {0xFF, 0x7F, 1, 2};
    ASSERT_TRUE(raw.sendAll(good.data(), good.size(), 1000));
    ASSERT_TRUE(raw.sendAll(bad, sizeof bad, 1000));
    ASSERT_TRUE(pumpUntil({&host.net}, [&] { return host.count(sessLost) == 1; }));
    // Exactly the good record and the loss: neither the join nor the start was handed to the
    // host's handler.
    ASSERT_EQ(host.got.size(), 2u);
    EXPECT_EQ(host.got[0].type, 10);
    // The frame was built with sender 0, so the 1 shows that the host sets the sender itself and
    // does not take it from the wire.
    EXPECT_EQ(host.got[0].sender, 1);
}

TEST(NetLoopback, ASecondGuestIsTurnedAway) {
    Peer host, guest;
    connectPair(host, guest);
    Peer third;
    const int16_t rc = third.net.xJoinSession("127.0.0.1", host.net.xListenPort(), "Cara", 300);
    EXPECT_NE(rc, 0); // the listener closed when the game started
    EXPECT_FALSE(third.net.inSession());

    // Before the start too: a connection while the guest has joined is closed at once.
    Peer host2, guest2;
    ASSERT_EQ(host2.net.xHostSession("127.0.0.1", 0, "Anna"), 0);
    // The stepwise join does not block, so host and guest can share this thread. The condition
    // passed below also does work: each time it is tested it moves the guest's join one step on.
    ASSERT_EQ(guest2.net.xBeginJoin("127.0.0.1", host2.net.xListenPort(), "Bert"), 0);
    ASSERT_TRUE(pumpUntil({&host2.net}, [&] {
        if (guest2.net.xJoining()) guest2.net.xPollJoin();
        return host2.net.xPlayerCount() == 2;
    }));
    TcpSocket second = TcpSocket::connect("127.0.0.1", host2.net.xListenPort(), 2000, nullptr);
    ASSERT_TRUE(second.isOpen());
    bool ended = false;
    // The connection opens through the listener's queue even though no place is left. What becomes
    // readable is its end: no byte arrives, not even a greeting.
    ASSERT_TRUE(pumpUntil({&host2.net}, [&] { return second.waitReadable(0); }));
    EXPECT_TRUE(readRaw(second, 1, &ended).empty());
    EXPECT_TRUE(ended);
}

// The roles are turned round: a bare listener plays the host and a real guest must reject what it
// hears. Each greeting carries the magic and two four-byte ids, and the cases spoil the magic, the
// record type, the difference between the ids or the length.
TEST(NetLoopback, GuestRefusesAnEndThatDoesNotGreetLikeAHost) {
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        int16_t expected;
    } cases[] = {
        {"wrong magic", frame(sessWelcome, {'X', 'R', 'N', '1', 2, 0, 0, 0, 1, 0, 0, 0}), xk_ERROR_NETPROTOCOL},
        {"not a greeting", frame(10, {'V', 'R', 'N', '1', 2, 0, 0, 0, 1, 0, 0, 0}), xk_ERROR_NETPROTOCOL},
        {"same ids", frame(sessWelcome, {'V', 'R', 'N', '1', 1, 0, 0, 0, 1, 0, 0, 0}), xk_ERROR_NETPROTOCOL},
        {"bad length", {0xFF, 0xFF, 0, 0}, xk_ERROR_NETPROTOCOL},
        {"silence", {}, xk_ERROR_NETTIMEOUT},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TcpSocket listener = TcpSocket::listen("127.0.0.1", 0, nullptr);
        ASSERT_TRUE(listener.isOpen());
        Peer guest;
        int16_t rc = 0;
        std::thread joiner([&] { rc = guest.net.xJoinSession("127.0.0.1", listener.localPort(), "Bert", 300); });
        // Stays open until the end of the round, so in the silent case the guest meets a quiet
        // connection and not a closed one, and has to run into its own timeout.
        TcpSocket conn;
        const auto deadline = SteadyClock::now() + std::chrono::seconds(5);
        while (!conn.isOpen() && SteadyClock::now() < deadline) {
            listener.waitReadable(5);
            conn = listener.accept();
        }
        // No assertion on the connection here, since leaving early would skip joiner.join(). If
        // none was accepted, the result code checked below shows it.
        if (conn.isOpen() && !c.bytes.empty()) conn.sendAll(c.bytes.data(), c.bytes.size(), 1000);
        joiner.join();
        EXPECT_EQ(rc, c.expected);
        EXPECT_FALSE(guest.net.inSession());
        EXPECT_TRUE(guest.got.empty());
    }
}

} // namespace
