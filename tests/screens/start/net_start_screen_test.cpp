// The network start screen over the running program: it opens before the loading screen when
// the join callback asked for it, hosts on a port the system picks (and says which), takes a
// guest that joins over 127.0.0.1, starts both into the loading screen, joins a host itself,
// and answers failures with a reason and the choice again.
#include "tests/screens/gameDataFixture.h"

#include "engine/core/xcNet.h"
#include "engine/xVornCalls.h"
#include "engine/controls/xcLabel.h"
#include "engine/controls/xcScreen.h"
#include "game/model/messages/GameDispatcher.h"
#include "game/model/files/chatLog.h"
#include "game/model/session/gameSession.h"
#include "game/model/records/gameMsg.h"
#include "game/screens/play/mapScreen.h"
#include "game/screens/common/messageBox.h"
#include "game/screens/start/netStartScreen.h"
#include "game/screens/start/networkNotices.h"
#include "game/screens/play/startScreen.h"
#include "game/screens/start/sessionStart.h"

#include <chrono>
#include <fstream>
#include <string>
#include <vector>

namespace screentest {
namespace {

using namespace tavik::ids;
using namespace tavik::netStartControl;
using tavik::screens::NetStartPhase;
using tavik::screens::netStartState;

xcEvent event(int32_t kind, int32_t code) {
    xcEvent e;
    e.xSet(kind, code, 0, 0, 0, 0, 0);
    return e;
}

class NetStartScreen : public GameDataTest {
protected:
    void SetUp() override {
        ::unsetenv("VORN_NET");
        ::unsetenv("VORN_NET_LAUNCH");
        makeData();
        vorn::test::TempRoots::write(roots.roots.configDir / "NET.INI", "NET\r\nPC000042\r\nAnna\r\n");
        // The program's own start: NET.INI asks for network play, no launch settings, and the
        // session layer's join callback asks for the screen.
        tavik::screens::requestNetStartScreen(false);
        hooks.init = [] { return testVornInit() == 1 && tavik::screens::startSession() == 0 ? 1 : 0; };
        boot();
        ASSERT_TRUE(tavik::screens::netStartScreenRequested() || onScreen());
        ASSERT_EQ(xScreenStack->xCurrentScreenId(), streamOfScreen(screenNetStart));
        net = xNetGlobal();
        ASSERT_NE(net, nullptr);
    }
    void TearDown() override {
        tavik::screens::requestNetStartScreen(false);
        tavik::screens::endSession();
        GameDataTest::TearDown();
    }
    void click(int32_t id) {
        const xcEvent e = event(xk_EVENT_CLICK, id);
        tavik::screens::netStartEvent(&e);
    }
    void tick() {
        const xcEvent e = event(xk_EVENT_TICK, 0);
        tavik::screens::netStartEvent(&e);
    }
    std::string label(int32_t id) {
        auto* l = dynamic_cast<xcTextLabel*>(xScreenStack->xFindElement(id));
        return l != nullptr ? l->xText() : "<none>";
    }
    bool onScreen() { return xScreenStack->xCurrentScreenId() == streamOfScreen(screenNetStart); }
    bool listHas(const std::string& line) {
        for (const std::string& l : netStartState().lines)
            if (l == line) return true;
        return false;
    }
    // Ticks the screen and polls the other end until `done` or five seconds have passed.
    template <class Done>
    bool tickUntil(xcNet& other, Done done) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            if (onScreen()) tick();
            other.xWaitForActivity(2);
            if (other.xJoining()) other.xPollJoin();
            else other.xReceive();
        }
        return true;
    }
    std::string netIni() {
        std::ifstream in(roots.roots.configDir / "NET.INI", std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    xcNet* net = nullptr;
};

TEST_F(NetStartScreen, HostsOnAFreePortTakesTheGuestAndStartsBoth) {
    char name[80] = {};
    xEntryGetText(nameEntry, name);
    EXPECT_EQ(std::string(name), "Anna");
    xEntrySetText(portEntry, "0");
    click(hostButton);
    ASSERT_EQ(netStartState().phase, NetStartPhase::Hosting);
    const uint16_t port = net->xListenPort();
    ASSERT_NE(port, 0);
    EXPECT_NE(label(portLabel).find(std::to_string(port)), std::string::npos) << label(portLabel);
    EXPECT_TRUE(listHas("   Anna has joined"));

    xcNet guest;
    guest.xInit("", [](const gameMsg&, int) {}, nullptr);
    ASSERT_EQ(guest.xBeginJoin("127.0.0.1", port, "Bert"), 0);
    ASSERT_TRUE(tickUntil(guest, [&] { return listHas("   Bert has joined"); }));
    click(startButton);
    EXPECT_EQ(xScreenStack->xCurrentScreenId(), streamOfScreen(screenLoading));
    EXPECT_TRUE(netStartState().network);
    EXPECT_EQ(xNetPlayerCount(), 2);
    EXPECT_EQ(xNetLocalPlayer(), 0);
    EXPECT_NE(tavik::gameDispatcher().port(), nullptr);
    ASSERT_TRUE(tickUntil(guest, [&] { return guest.startListReceived(); }));
    EXPECT_EQ(guest.xOwnPlayer(), 1);
    // NET.INI keeps its three lines; the address and port follow.
    EXPECT_EQ(netIni(), "NET\r\nPC000042\r\nAnna\r\n\r\n0\r\n");
}

TEST_F(NetStartScreen, JoinsAHostByAddressAndPortAndClosesWhenTheStartListArrives) {
    xcNet host;
    host.xInit("", [](const gameMsg&, int) {}, nullptr);
    ASSERT_EQ(host.xHostSession("127.0.0.1", 0, "Cara"), 0);
    xEntrySetText(addressEntry, "127.0.0.1");
    xEntrySetText(portEntry, std::to_string(host.xListenPort()).c_str());
    click(joinButton);
    ASSERT_TRUE(tickUntil(host, [&] { return netStartState().phase == NetStartPhase::Joined; }));
    EXPECT_TRUE(listHas("You have joined the game"));
    EXPECT_TRUE(listHas("   Waiting for others..."));
    EXPECT_FALSE(netStartState().phase == NetStartPhase::Finished);
    ASSERT_EQ(host.xPlayerCount(), 2);
    ASSERT_EQ(host.xStartSession(), 0);
    ASSERT_TRUE(tickUntil(host, [&] { return !onScreen(); }));
    EXPECT_EQ(xScreenStack->xCurrentScreenId(), streamOfScreen(screenLoading));
    EXPECT_EQ(xNetLocalPlayer(), 1);
    EXPECT_EQ(xNetPlayerCount(), 2);
}

// The program joins a host of the test's own that starts a new game but never answers the
// scenario-load handshake: the guest asks for the full count, says so in the warning box and
// goes on to its map, still taking what the host sends.
TEST_F(NetStartScreen, AHostThatNeverAnswersTheLoadHandshakeEndsInTheWarningAndTheGuestGoesOn) {
    int loadAsked = 0;
    std::vector<int16_t> hostGot;
    xcNet host;
    host.xInit("", [&](const gameMsg& msg, int) {
        if (msg.sender == 1) hostGot.push_back(msg.type);
        if (msg.sender == 1 && msg.type == tavik::gmScenarioLoaded) ++loadAsked;
    }, nullptr);
    ASSERT_EQ(host.xHostSession("127.0.0.1", 0, "Cara"), 0);
    xEntrySetText(addressEntry, "127.0.0.1");
    xEntrySetText(portEntry, std::to_string(host.xListenPort()).c_str());
    click(joinButton);
    ASSERT_TRUE(tickUntil(host, [&] { return host.xPlayerCount() == 2; }));
    ASSERT_EQ(host.xStartSession(), 0);
    ASSERT_TRUE(tickUntil(host, [&] { return !onScreen(); }));
    tavik::openStartScreen();
    ASSERT_EQ(tavik::startScreenState().networkGame, 1);

    // The host's new game: the scenario, the start, the game's name; then it falls silent.
    char scenario[20] = "bastogne.scn";
    ASSERT_EQ(host.xPost(tavik::gmScenarioPick, scenario, sizeof scenario), 0);
    const int16_t hostPlayer = 0;
    ASSERT_EQ(host.xPost(tavik::gmStartGame, &hostPlayer, sizeof hostPlayer), 0);
    char name[80] = "Silent";
    ASSERT_EQ(host.xPost(tavik::gmNetFileName, name, sizeof name), 0);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!tavik::mapScreenIsBase() && std::chrono::steady_clock::now() < deadline) {
        net->xWaitForActivity(20);
        xNetPollMsgs();
    }
    ASSERT_TRUE(tavik::mapScreenIsBase()) << log();
    EXPECT_NE(log().find("warning: Count 1002 in file loading [0 1]"), std::string::npos) << log();
    bool warned = false;
    for (const auto& box : platform.nullMessageBoxes().shown())
        warned |= box.text.find("Count 1002 in file loading") != std::string::npos;
    EXPECT_TRUE(warned);

    // The guest asked all the while, and it still takes the host's messages.
    ASSERT_TRUE(tickUntil(host, [&] { return loadAsked >= 1002; })) << loadAsked;
    uint8_t line[tavik::chatLineSize];
    tavik::ChatLog::buildChatPayload("still there?", tavik::forceUS, line);
    ASSERT_EQ(host.xPost(tavik::gmChatLine, line, tavik::chatLineSize), 0);
    const auto later = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    const tavik::ChatLog& chat = tavik::gameSession().chatLog();
    while ((chat.record() == nullptr || chat.record()->linesUsed == 0) && std::chrono::steady_clock::now() < later) {
        net->xWaitForActivity(20);
        xNetPollMsgs();
    }
    ASSERT_NE(chat.record(), nullptr);
    EXPECT_NE(std::string(chat.record()->lines[0]).find("] still there?"), std::string::npos) << chat.record()->lines[0];
}

// The other machine cannot set up, start or name a game on this one before this one's start
// screen has opened: a guest that sends its start and a game name ("Early") the moment it has
// joined, while the host is still on this screen, and a host that does the same to a guest
// that is on its way to the start screen (the loading screen), are refused and logged; no
// game starts, and the program goes on as usual.
TEST_F(NetStartScreen, SetUpMessagesBeforeTheStartScreenAreRefusedBothWays) {
    for (const bool programHosts : {true, false}) {
        SCOPED_TRACE(programHosts ? "the program hosts" : "the program joins");
        xcNet other;
        other.xInit("", [](const gameMsg&, int) {}, nullptr);
        if (programHosts) {
            xEntrySetText(portEntry, "0");
            click(hostButton);
            ASSERT_EQ(netStartState().phase, NetStartPhase::Hosting);
            ASSERT_EQ(other.xBeginJoin("127.0.0.1", net->xListenPort(), "Bert"), 0);
            ASSERT_TRUE(tickUntil(other, [&] { return listHas("   Bert has joined"); }));
        } else {
            ASSERT_EQ(other.xHostSession("127.0.0.1", 0, "Cara"), 0);
            xEntrySetText(addressEntry, "127.0.0.1");
            xEntrySetText(portEntry, std::to_string(other.xListenPort()).c_str());
            click(joinButton);
            ASSERT_TRUE(tickUntil(other, [&] { return netStartState().phase == NetStartPhase::Joined; }));
            ASSERT_EQ(other.xStartSession(), 0);
            ASSERT_TRUE(tickUntil(other, [&] { return !onScreen(); }));
            ASSERT_EQ(xScreenStack->xCurrentScreenId(), streamOfScreen(screenLoading));
        }
        const uint32_t refusedBefore = tavik::gameDispatcher().refusedCount();
        const int16_t player = programHosts ? 1 : 0;
        char name[80] = "Early";
        char scenario[20] = "bastogne.scn";
        const int16_t limit = 9;
        ASSERT_EQ(other.xSend(tavik::gmScenarioPick, scenario, sizeof scenario, true), 0);
        ASSERT_EQ(other.xSend(tavik::gmTimeLimit, &limit, sizeof limit, true), 0);
        ASSERT_EQ(other.xSend(tavik::gmStartGame, &player, sizeof player, true), 0);
        ASSERT_EQ(other.xSend(tavik::gmNetFileName, name, sizeof name, true), 0);
        ASSERT_EQ(other.xSend(tavik::gmPlayerReady, &player, sizeof player, true), 0);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (tavik::gameDispatcher().refusedCount() < refusedBefore + 5 && std::chrono::steady_clock::now() < deadline) {
            if (onScreen()) tick();
            net->xWaitForActivity(20);
            xNetPollMsgs();
            other.xReceive();
        }
        EXPECT_EQ(tavik::gameDispatcher().refusedCount(), refusedBefore + 5) << log();
        EXPECT_FALSE(tavik::mapScreenIsBase());
        EXPECT_EQ(tavik::gameModel().state.timeLimit, 0);
        EXPECT_STRNE(tavik::gameModel().state.gameFileName, "Early");
        EXPECT_NE(log().find("refused game message 29 from player " + std::to_string(player) +
                             ": message before this machine's set-up opened"),
                  std::string::npos)
            << log();
        if (programHosts) {
            // Still choosing: the host gives up this session and plays solo.
            EXPECT_TRUE(onScreen());
            click(cancelButton);
            ASSERT_EQ(netStartState().phase, NetStartPhase::Choice);
            EXPECT_FALSE(tavik::gameModel().machine.networkGame);
        } else {
            // On its way to the start screen, as a guest.
            EXPECT_EQ(xScreenStack->xCurrentScreenId(), streamOfScreen(screenLoading));
            EXPECT_TRUE(tavik::gameModel().machine.networkGame);
            EXPECT_EQ(tavik::gameModel().machine.localPlayer, 1);
        }
    }
}

TEST(NetStartPort, TypedPortsAreTakenOnlyFromOneTo65535) {
    using tavik::screens::parseNetPort;
    using tavik::screens::splitNetAddress;
    struct PortCase {
        const char* text;
        bool zeroAllowed;
        int port; // -1: refused
    };
    for (const PortCase& c : {PortCase{"4464", false, 4464}, PortCase{"1", false, 1}, PortCase{"65535", false, 65535},
                              PortCase{"0", true, 0}, PortCase{"0", false, -1}, PortCase{"65536", false, -1},
                              PortCase{"70000", true, -1}, PortCase{"-1", true, -1}, PortCase{"", true, -1},
                              PortCase{"12a", false, -1}, PortCase{"99999999", false, -1}, PortCase{" 80", false, -1}}) {
        uint16_t out = 7;
        const bool ok = parseNetPort(c.text, c.zeroAllowed, out);
        EXPECT_EQ(ok, c.port >= 0) << c.text;
        EXPECT_EQ(out, c.port >= 0 ? c.port : 7) << c.text;
    }
    struct AddressCase {
        const char* typed;
        bool sound;
        const char* host;
        int port; // what the port becomes when the field said 4464; 0: written but out of range
    };
    for (const AddressCase& c :
         {AddressCase{"example.org", true, "example.org", 4464}, AddressCase{"example.org:5000", true, "example.org", 5000},
          AddressCase{"host:70000", true, "host", 0}, AddressCase{"host:-1", true, "host", 0},
          AddressCase{"host:", true, "host", 0}, AddressCase{"::1", true, "::1", 4464},
          AddressCase{"fd00::2", true, "fd00::2", 4464}, AddressCase{"[::1]", true, "::1", 4464},
          AddressCase{"[::1]:6000", true, "::1", 6000}, AddressCase{"[::1]:65536", true, "::1", 0},
          AddressCase{"[::1]:0", true, "::1", 0}, AddressCase{"[::1", false, "", 0}, AddressCase{"[::1]x", false, "", 0}}) {
        std::string host;
        uint16_t port = 4464;
        const bool ok = splitNetAddress(c.typed, host, port);
        EXPECT_EQ(ok, c.sound) << c.typed;
        if (!ok) continue;
        EXPECT_EQ(host, c.host) << c.typed;
        EXPECT_EQ(port, c.port) << c.typed;
    }
}

// A port outside 1-65535, in the address or in the port field, is refused with a message and
// nothing is tried; every message the screen shows fits its line whole.
TEST_F(NetStartScreen, APortOutsideTheRangeIsRefusedAndEveryMessageFitsItsLine) {
    auto fits = [&](const std::string& text) {
        return text.size() <= static_cast<size_t>(tavik::screens::kNetStatusChars) &&
               xTextWidth(text.c_str(), fontSmall) <= tavik::screens::kNetStatusWidth && label(statusLabel) == text;
    };
    struct Case {
        const char* address;
        const char* port;
    };
    for (const Case& c : {Case{"127.0.0.1:70000", "4464"}, Case{"127.0.0.1:-1", "4464"}, Case{"[::1]:65536", "4464"},
                          Case{"[::1]:0", "4464"}, Case{"127.0.0.1", "70000"}, Case{"::1", "0"}, Case{"[::1", "4464"},
                          Case{"[::1]:x", "4464"}}) {
        SCOPED_TRACE(c.address);
        xEntrySetText(addressEntry, c.address);
        xEntrySetText(portEntry, c.port);
        click(joinButton);
        EXPECT_EQ(netStartState().phase, NetStartPhase::Choice);
        EXPECT_FALSE(net->xJoining());
        EXPECT_FALSE(netStartState().status.empty());
        EXPECT_TRUE(fits(netStartState().status)) << netStartState().status;
    }
    xEntrySetText(portEntry, "70000");
    click(hostButton);
    EXPECT_EQ(netStartState().phase, NetStartPhase::Choice);
    EXPECT_NE(netStartState().status.find("65535"), std::string::npos);

    // Failures whose reasons come from the system or the other end, each whole on its line.
    uint16_t closedPort = 0;
    {
        vorn::TcpSocket probe = vorn::TcpSocket::listen("127.0.0.1", 0, nullptr);
        closedPort = probe.localPort();
    }
    vorn::TcpSocket closer = vorn::TcpSocket::listen("127.0.0.1", 0, nullptr);
    vorn::TcpSocket stranger = vorn::TcpSocket::listen("127.0.0.1", 0, nullptr);
    struct Failure {
        std::string address;
        vorn::TcpSocket* server; // accepts and closes (or sends what no host sends)
        bool garbage;
    };
    const std::string longName(40, 'q');
    for (Failure& f : std::vector<Failure>{
             {"127.0.0.1:" + std::to_string(closedPort), nullptr, false},
             {longName + ".invalid:4464", nullptr, false},
             {"127.0.0.1:" + std::to_string(closer.localPort()), &closer, false},
             {"127.0.0.1:" + std::to_string(stranger.localPort()), &stranger, true}}) {
        SCOPED_TRACE(f.address);
        xEntrySetText(addressEntry, f.address.c_str());
        xEntrySetText(portEntry, "4464");
        click(joinButton);
        xcNet idle;
        std::vector<vorn::TcpSocket> taken;
        ASSERT_TRUE(tickUntil(idle, [&] {
            if (f.server != nullptr) {
                vorn::TcpSocket in = f.server->accept();
                if (in.isOpen() && f.garbage) {
                    const char text[] = "\x10\x00HTTP/1.0 400 Bad\r\n\r\n";
                    in.sendAll(text, sizeof text - 1, 500);
                    taken.push_back(std::move(in));
                }
            }
            return netStartState().phase == NetStartPhase::Choice;
        }));
        EXPECT_NE(netStartState().status.find("Cannot join"), std::string::npos) << netStartState().status;
        EXPECT_TRUE(fits(netStartState().status)) << netStartState().status;
    }
}

// On the host's screen: a guest that joins over IPv6 and then cancels gives its place back;
// the host goes on waiting on the same port and the next guest is taken.
TEST_F(NetStartScreen, AGuestThatCancelsLeavesTheHostWaitingOnTheSamePort) {
    xEntrySetText(portEntry, "0");
    click(hostButton);
    ASSERT_EQ(netStartState().phase, NetStartPhase::Hosting);
    const uint16_t port = net->xListenPort();
    std::vector<std::string> addresses = {"127.0.0.1"};
    if (net->xListensIPv6()) addresses.insert(addresses.begin(), "::1");
    else std::printf("no IPv6 on this machine: the join over ::1 is left out\n");
    for (const std::string& address : addresses) {
        SCOPED_TRACE(address);
        xcNet guest;
        guest.xInit("", [](const gameMsg&, int) {}, nullptr);
        ASSERT_EQ(guest.xBeginJoin(address, port, "Bert"), 0);
        ASSERT_TRUE(tickUntil(guest, [&] { return net->xPlayerCount() == 2; }));
        // The guest's Cancel: its screen abandons the session and closes.
        guest.xSend(sessAbort, nullptr, 0, true);
        guest.xCloseSession(50);
        ASSERT_TRUE(tickUntil(guest, [&] { return net->xPlayerCount() == 1; }));
        EXPECT_EQ(netStartState().phase, NetStartPhase::Hosting);
        EXPECT_TRUE(listHas("   The other player has left"));
        EXPECT_EQ(net->xListenPort(), port);
    }
    xcNet last;
    last.xInit("", [](const gameMsg&, int) {}, nullptr);
    ASSERT_EQ(last.xBeginJoin("127.0.0.1", port, "Cara"), 0);
    ASSERT_TRUE(tickUntil(last, [&] { return listHas("   Cara has joined"); }));
    click(startButton);
    EXPECT_EQ(xScreenStack->xCurrentScreenId(), streamOfScreen(screenLoading));
}

TEST_F(NetStartScreen, FailuresAndCancelGiveTheChoiceAgain) {
    // Nothing listens on the port: the reason, and the choice again.
    uint16_t closedPort = 0;
    {
        vorn::TcpSocket probe = vorn::TcpSocket::listen("127.0.0.1", 0, nullptr);
        closedPort = probe.localPort();
    }
    xEntrySetText(addressEntry, ("127.0.0.1:" + std::to_string(closedPort)).c_str());
    click(joinButton);
    xcNet idle;
    ASSERT_TRUE(tickUntil(idle, [&] { return netStartState().phase == NetStartPhase::Choice; }));
    EXPECT_NE(netStartState().status.find("Cannot join"), std::string::npos) << netStartState().status;
    EXPECT_TRUE(onScreen());

    // An empty address is refused before anything is tried.
    xEntrySetText(addressEntry, "");
    click(joinButton);
    EXPECT_EQ(netStartState().phase, NetStartPhase::Choice);
    EXPECT_FALSE(netStartState().status.empty());

    // Start answers only on the host; Cancel closes the session and offers the choice.
    click(startButton);
    EXPECT_TRUE(onScreen());
    xEntrySetText(portEntry, "0");
    click(hostButton);
    ASSERT_EQ(netStartState().phase, NetStartPhase::Hosting);
    click(cancelButton);
    EXPECT_EQ(netStartState().phase, NetStartPhase::Choice);
    EXPECT_FALSE(net->inSession());
    EXPECT_TRUE(netStartState().lines.empty());

    // Solo: the game goes on alone.
    click(soloButton);
    EXPECT_EQ(xScreenStack->xCurrentScreenId(), streamOfScreen(screenLoading));
    EXPECT_TRUE(net->isSolo());
    EXPECT_EQ(xNetPlayerCount(), 1);
}

TEST_F(NetStartScreen, AnUnwritableNetIniWarnsAndTheGameGoesOn) {
    fs::remove(roots.roots.configDir / "NET.INI");
    fs::create_directory(roots.roots.configDir / "NET.INI"); // a folder cannot be written as a file
    click(soloButton);
    EXPECT_EQ(xScreenStack->xCurrentScreenId(), streamOfScreen(screenLoading));
    EXPECT_FALSE(quitPosted());
    EXPECT_NE(log().find("NET.INI could not be written"), std::string::npos);
}

// A game hosted by this program with a guest of the test's own, at the start screen.
class OtherPlayerLeaves : public NetStartScreen {
protected:
    void SetUp() override {
        NetStartScreen::SetUp();
        xEntrySetText(portEntry, "0");
        click(hostButton);
        guest.xInit("", [this](const gameMsg& msg, int) { guestGot.push_back(msg.type); }, nullptr);
        ASSERT_EQ(guest.xBeginJoin("127.0.0.1", net->xListenPort(), "Bert"), 0);
        ASSERT_TRUE(tickUntil(guest, [&] { return listHas("   Bert has joined"); }));
        click(startButton);
        ASSERT_TRUE(tickUntil(guest, [&] { return guest.startListReceived(); }));
        tavik::openStartScreen();
        ASSERT_EQ(xScreenStack->xCurrentScreenId(), streamOfScreen(screenStart));
        ASSERT_EQ(tavik::startScreenState().networkGame, 1);
    }
    bool messageBoxOpen() { return xScreenStack->xCurrentScreenId() == streamOfPopup(popupMessageBox); }
    // Polls as the program's idle work does, at most `polls` times.
    void poll(int polls) {
        for (int i = 0; i < polls; ++i) {
            net->xWaitForActivity(20);
            xNetPollMsgs();
        }
    }

    xcNet guest;
    std::vector<int16_t> guestGot;
};

// The other machine stops speaking (frozen: not even its keep-alive comes): the player is told
// in a box how long the game still waits, then the game ends as for a lost connection.
TEST_F(OtherPlayerLeaves, AFrozenOtherPlayerIsToldThenTheGameEndsAsLost) {
    guest.xSetSilenceLimits(600000, 600000, 600000); // its keep-alive falls silent
    struct Restore {
        xcNet* net;
        int warn, lost;
        ~Restore() { net->xSetSilenceLimits(2000, warn, lost); }
    } restore{net, net->xSilenceWarnMs(), net->xSilenceLostMs()};
    net->xSetSilenceLimits(20, 300, 1500);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!messageBoxOpen() && std::chrono::steady_clock::now() < deadline) poll(1);
    ASSERT_TRUE(messageBoxOpen());
    EXPECT_EQ(label(1), "Network");
    EXPECT_EQ(label(2), "The other player has not");
    EXPECT_NE(label(3).find("answered for"), std::string::npos) << label(3);
    EXPECT_EQ(label(4), "The game ends after 1.");
    EXPECT_EQ(tavik::screens::networkNoticeState().silenceShown, 1);
    EXPECT_EQ(xNetPlayerCount(), 2);
    while (tavik::screens::networkNoticeState().gameOverShown == 0 && std::chrono::steady_clock::now() < deadline) poll(1);
    EXPECT_EQ(tavik::screens::networkNoticeState().gameOverShown, 1);
    EXPECT_EQ(label(1), "Network Game Over");
    EXPECT_EQ(xNetPlayerCount(), 1);
    EXPECT_EQ(tavik::screens::networkNoticeState().silenceShown, 1);
}

TEST_F(OtherPlayerLeaves, ALostConnectionShowsNetworkGameOverAndASoloStartScreen) {
    guest.xCloseSession(0); // as a killed process: no word, the stream ends
    poll(1);
    ASSERT_TRUE(messageBoxOpen());
    EXPECT_EQ(label(1), "Network Game Over");
    EXPECT_EQ(tavik::screens::networkNoticeState().gameOverShown, 1);
    EXPECT_EQ(xNetPlayerCount(), 1);
    EXPECT_EQ(tavik::gameDispatcher().port(), nullptr);
    const xcEvent ok = event(xk_EVENT_CLICK, tavik::screens::kMsgBoxPositive);
    xScreenStack->xDispatchEvent(ok);
    EXPECT_EQ(xScreenStack->xCurrentScreenId(), streamOfScreen(screenStart));
    EXPECT_EQ(tavik::startScreenState().networkGame, 0);
    poll(3);
    EXPECT_EQ(tavik::screens::networkNoticeState().gameOverShown, 1);
}

TEST_F(OtherPlayerLeaves, AnOrderlyQuitIsToldOnceAndLeadsBackToTheStartScreen) {
    const int16_t guestPlayer = 1;
    ASSERT_EQ(guest.xPost(tavik::gmPlayerQuit, &guestPlayer, sizeof guestPlayer), 0);
    guest.xCloseSession(200);
    poll(3);
    ASSERT_TRUE(messageBoxOpen());
    EXPECT_EQ(label(3), "The other player has");
    EXPECT_EQ(label(4), "quit the game!");
    EXPECT_EQ(tavik::screens::networkNoticeState().gameOverShown, 1);
    EXPECT_EQ(xNetPlayerCount(), 1);
    const xcEvent ok = event(xk_EVENT_CLICK, tavik::screens::kMsgBoxPositive);
    xScreenStack->xDispatchEvent(ok);
    EXPECT_EQ(xScreenStack->xCurrentScreenId(), streamOfScreen(screenStart));
    EXPECT_EQ(tavik::startScreenState().networkGame, 0);
}

TEST_F(OtherPlayerLeaves, OurOwnQuitNumberShowsNothing) {
    gameMsg own{};
    own.type = tavik::gmPlayerQuit;
    own.sender = 0;
    own.payload[0] = 0;
    tavik::dispatchGameMsg(own, 2);
    EXPECT_FALSE(messageBoxOpen());
    EXPECT_EQ(xNetPlayerCount(), 2);
}

} // namespace
} // namespace screentest
