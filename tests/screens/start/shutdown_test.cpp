// VornEnd: a network partner is told, once and with the local player number, when this player
// leaves a game whose last turn has not passed; a finished game or a solo game tells nobody.
#include "engine/core/xcNet.h"
#include "game/model/records/GameModel.h"
#include "game/model/records/gameMsg.h"
#include "game/screens/start/vornHooks.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <thread>
#include <vector>

namespace {

// Runs a two-player session between two xcNet objects in one process and counts the quit messages
// that VornEnd causes at either end. The fixture joins a guest to a host; a test then picks the
// local side with xNetSetGlobal and sets the turn numbers, both before VornEnd reads them. What
// crosses the connection is collected by pumping the receiving net with pumpUntil.
struct Peer {
    xcNet net;
    std::vector<gameMsg> got;
    Peer() {
        // The callback keeps this, so a Peer must stay where it was built; a copied callback would
        // still write to the first object's got.
        net.xInit("", [this](const gameMsg& msg, int) { got.push_back(msg); }, nullptr);
        net.xSetSendTimeout(2000);
    }
    int count(int16_t type) const {
        int n = 0;
        for (const gameMsg& m : got) n += m.type == type;
        return n;
    }
};

bool pumpUntil(xcNet& net, const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        net.xWaitForActivity(2);
        net.xReceive();
    }
    return true;
}

class Shutdown : public ::testing::Test {
protected:
    void connect() {
        ASSERT_EQ(host.net.xHostSession("127.0.0.1", 0, "Anna"), 0);
        const uint16_t port = host.net.xListenPort();
        int16_t joined = -1;
        // The host must be pumped while the guest joins, hence the thread. Both results are
        // checked after join(), since an early return would destroy a running thread.
        std::thread joiner([&] { joined = guest.net.xJoinSession("127.0.0.1", port, "Bert", 5000); });
        const bool gotJoin = pumpUntil(host.net, [&] { return host.net.xPlayerCount() == 2; });
        joiner.join();
        ASSERT_TRUE(gotJoin);
        ASSERT_EQ(joined, 0);
        ASSERT_EQ(host.net.xStartSession(), 0);
        ASSERT_TRUE(pumpUntil(guest.net, [&] { return guest.net.startListReceived(); }));
    }
    void setTurns(int16_t turn, int16_t lastTurn) {
        tavik::gameModel().state.turn = turn;
        tavik::gameModel().state.lastTurn = lastTurn;
    }
    ~Shutdown() override {
        // The nets die with the fixture and the turn numbers sit in the global model, so both are
        // reset for later tests.
        xNetSetGlobal(nullptr);
        setTurns(0, 0);
    }
    Peer host;
    Peer guest;
};

TEST_F(Shutdown, TheOtherPlayerIsToldWhileTheGameRuns) {
    connect();
    xNetSetGlobal(&guest.net);
    setTurns(4, 12);
    EXPECT_EQ(VornEnd(), 1);
    ASSERT_TRUE(pumpUntil(host.net, [&] { return host.count(tavik::gmPlayerQuit) == 1; }));
    const gameMsg& told = host.got.back();
    int16_t player = -1;
    std::memcpy(&player, told.payload, sizeof player);
    EXPECT_EQ(player, 1); // the guest left
    EXPECT_EQ(guest.count(tavik::gmPlayerQuit), 1); // delivered at home too, once
}

TEST_F(Shutdown, NobodyIsToldAfterTheLastTurnOrInASoloGame) {
    setTurns(4, 12);
    EXPECT_EQ(VornEnd(), 1); // no session at all
    connect();
    xNetSetGlobal(&host.net);
    setTurns(13, 12);
    EXPECT_EQ(VornEnd(), 1);
    EXPECT_EQ(host.count(tavik::gmPlayerQuit), 0);
}

} // namespace
