// Joining without waiting (the network start screen's road) and the host's guard against
// connections that never join, over 127.0.0.1 in one thread.
#include "engine/core/xcNet.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

using SteadyClock = std::chrono::steady_clock;
using vorn::TcpSocket;

struct Peer {
    xcNet net;
    std::vector<std::string> joinedNames;
    Peer() {
        net.xInit("", [](const gameMsg&, int) {}, nullptr);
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

} // namespace
