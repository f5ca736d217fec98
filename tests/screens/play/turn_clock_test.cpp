// The turn clock: the wall clock's text on a 12-hour clock, and the countdown of a network
// game kept by the machine whose player is to move, posting the time left every second and
// ending the force turn when it runs out.
#include "game/screens/play/turnClock.h"

#include "game/harness/GameMsgBus.h"
#include "game/harness/fixtureModel.h"
#include "game/harness/headlessPlay.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using namespace tavik;
using namespace tavik::screens;

TEST(TurnClockText, WallClockReadsTwelveHoursWithAmAndPm) {
    struct Case {
        int hour, minute, second;
        const char* time;
        const char* suffix;
    };
    const Case cases[] = {
        {0, 15, 0, "12:15:00", "am"},  {12, 30, 0, "12:30:00", "pm"}, {1, 2, 3, " 1:02:03", "am"},
        {11, 59, 59, "11:59:59", "am"}, {13, 0, 9, " 1:00:09", "pm"}, {23, 45, 30, "11:45:30", "pm"},
    };
    for (const Case& c : cases) {
        const WallClockText text = wallClockText(c.hour, c.minute, c.second);
        EXPECT_STREQ(text.time, c.time) << c.hour << ":" << c.minute;
        EXPECT_STREQ(text.suffix, c.suffix) << c.hour << ":" << c.minute;
    }
    EXPECT_EQ(remainingTimeText(0, 59), "0 min 59 sec");
    EXPECT_EQ(remainingTimeText(14, 5), "14 min 05 sec");
}

// Two machines of a network game on the test bus, the Axis (the guest, player 1) to move after
// the turn screen of turn 1, with a time limit of one minute.
class NetworkTurnClock : public ::testing::Test {
protected:
    void SetUp() override {
        buildFixtureModel(*hostModel);  // Allies: player 0, Axis: player 1
        hostModel->state.timeLimit = 1;
        *guestModel = *hostModel;
        hostMachine = std::make_unique<HeadlessMachine>(*hostModel);
        guestMachine = std::make_unique<HeadlessMachine>(*guestModel);
        bus = std::make_unique<GameMsgBus>(host().dispatcher(), guest().dispatcher());
        for (int player = 0; player < 2; ++player) {
            HeadlessMachine& m = machine(player);
            clocks[player] = std::make_unique<TurnClock>(m.dispatcher());
            clocks[player]->show = [this, player](const char* text, const char*, int colour) {
                shown[player].push_back(text);
                colours[player] = colour;
            };
            clocks[player]->localTime = [](int& h, int& mi, int& s) {
                h = 12;
                mi = 30;
                s = 0;
                return true;
            };
            m.dispatcher().addObserver([this, player](const gameMsg& msg, int, bool fromThisMachine) {
                if (fromThisMachine) posted[player].push_back(msg.type);
            });
        }
        host().startNewGame();
        guest().startNewGame();
        host().turnScreenTick();
        bus->deliverAll();
        guest().turnScreenTick();
        bus->deliverAll();
        guest().turnScreenKey();
        bus->deliverAll();
        host().runQueuedCommands();
        guest().runQueuedCommands();
        bus->deliverAll();
        ASSERT_TRUE(guest().phaseRunning());
        ASSERT_TRUE(guest().localPlayerMayAct());
        posted[0].clear();
        posted[1].clear();
    }
    HeadlessMachine& host() { return *hostMachine; }
    HeadlessMachine& guest() { return *guestMachine; }
    HeadlessMachine& machine(int player) { return player == 0 ? host() : guest(); }
    void tick() {
        clocks[0]->second();
        clocks[1]->second();
        bus->deliverAll();
    }
    int count(int player, int type) const {
        int n = 0;
        for (int t : posted[player]) n += t == type ? 1 : 0;
        return n;
    }

    std::unique_ptr<GameModel> hostModel = std::make_unique<GameModel>();
    std::unique_ptr<GameModel> guestModel = std::make_unique<GameModel>();
    std::unique_ptr<HeadlessMachine> hostMachine;
    std::unique_ptr<HeadlessMachine> guestMachine;
    std::unique_ptr<GameMsgBus> bus;
    std::unique_ptr<TurnClock> clocks[2];
    std::vector<int> posted[2];
    std::vector<std::string> shown[2];
    int colours[2] = {0, 0};
};

TEST_F(NetworkTurnClock, OneMinuteIsSixtyTimeMessagesAndThenTheTurnEndsOnTheActingMachineOnly) {
    ASSERT_TRUE(clocks[0]->counting());
    ASSERT_TRUE(clocks[1]->counting());
    for (int s = 0; s < 60; ++s) tick();
    EXPECT_EQ(count(1, gmTimeLeft), 60);
    EXPECT_EQ(count(1, gmEndTurn), 0);
    EXPECT_EQ(posted[0].size(), 0u) << "the watching machine posts nothing";
    // Both machines show the time the acting one keeps.
    ASSERT_FALSE(shown[0].empty());
    EXPECT_EQ(shown[0].back(), "0 min 00 sec");
    EXPECT_EQ(shown[1].back(), "0 min 00 sec");
    EXPECT_EQ(colours[0], 15);

    tick();
    ASSERT_EQ(posted[1].size(), 61u);
    EXPECT_EQ(posted[1].back(), gmEndTurn);
    EXPECT_EQ(posted[0].size(), 0u);
    EXPECT_EQ(guest().dispatcher().refusedCount(), 0u);
    EXPECT_EQ(host().dispatcher().refusedCount(), 0u);
    // The turn is over on both machines: the clocks stop and show the time of day again.
    EXPECT_FALSE(clocks[0]->counting());
    EXPECT_FALSE(clocks[1]->counting());
    tick();
    EXPECT_EQ(shown[0].back(), "12:30:00");
    EXPECT_EQ(colours[0], 10);
    EXPECT_EQ(posted[1].size(), 61u);
}

TEST_F(NetworkTurnClock, TheEndTurnButtonStopsTheCountdownOnBothMachines) {
    for (int s = 0; s < 10; ++s) tick();
    guest().passTurn();
    bus->deliverAll();
    EXPECT_FALSE(clocks[0]->counting());
    EXPECT_FALSE(clocks[1]->counting());
    for (int s = 0; s < 60; ++s) tick();
    EXPECT_EQ(count(1, gmTimeLeft), 10);
    EXPECT_EQ(count(1, gmEndTurn), 1);
}

// An e-mail turn whose file could not be written is handed back: the countdown goes on from the
// time End Turn stopped it, once; a new countdown forgets what the last End Turn stopped.
TEST_F(NetworkTurnClock, AHandedBackTurnCountsOnFromWhereEndTurnStoppedIt) {
    for (int s = 0; s < 10; ++s) tick();
    guest().passTurn();
    bus->deliverAll();
    ASSERT_FALSE(clocks[1]->counting());
    clocks[1]->resumeStoppedTurn();
    EXPECT_TRUE(clocks[1]->counting());
    EXPECT_EQ(clocks[1]->minutesLeft() * 60 + clocks[1]->secondsLeft(), 50);
    EXPECT_EQ(shown[1].back(), "0 min 50 sec");
    clocks[1]->stop();
    clocks[1]->resumeStoppedTurn();
    EXPECT_FALSE(clocks[1]->counting()) << "only once";

    guest().dispatcher().postWord(gmTurnClockStart, 1);
    guest().dispatcher().poll();
    bus->deliverAll();
    clocks[1]->stop();
    clocks[1]->resumeStoppedTurn();
    EXPECT_FALSE(clocks[1]->counting()) << "a new countdown began after that End Turn";
}

} // namespace
