// The session layer's own rules, without sockets: start file, posting, the player table and
// what a record from the other end may change.
#include "engine/core/xcNet.h"
#include "platform/os/pathResolver.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

// One call of the game's handler. The length is kept beside the record because the payload array
// has a fixed size and can't tell how many of its bytes were sent.
struct Delivered {
    gameMsg msg;
    int length;
};

// Records everything the layer hands to the game.
struct Sink {
    std::vector<Delivered> got;
    // The returned function holds a pointer to this Sink, so the Sink must stay in place for as
    // long as the layer may call it.
    xNetMessageFn fn() {
        return [this](const gameMsg& msg, int length) { got.push_back({msg, length}); };
    }
};

// Lays out each value low byte first by shifting, whatever the byte order of the machine: 0x0102
// becomes 2, 1, 0, 0.
std::vector<uint8_t> le32(std::initializer_list<uint32_t> values) {
    std::vector<uint8_t> out;
    for (uint32_t v : values) {
        for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
    }
    return out;
}

// The record starts zeroed, so whatever follows a short payload reads as zero. The copy has no
// bound of its own: the payload must fit into msg.payload.
gameMsg record(int16_t type, const std::vector<uint8_t>& payload, int16_t sender = 0) {
    gameMsg msg{};
    msg.type = type;
    msg.sender = sender;
    std::copy(payload.begin(), payload.end(), msg.payload);
    return msg;
}

// Feeds a record in as if it had come over the connection of player id `fromId`. `sender` is only
// what the record claims about itself; the tests set the two against each other. The length passed
// on is that of the payload before record() pads it.
void handle(xcNet& net, uint32_t fromId, int16_t type, const std::vector<uint8_t>& payload, int16_t sender = 0) {
    net.xHandleRecord(fromId, record(type, payload, sender), static_cast<int>(payload.size()));
}

// The id takes the first four bytes, the name follows, and zeros fill the rest. The name must be
// shorter than xk_NET_JOIN_PAYLOAD - 4 to keep a closing zero; a longer one would be written past
// the vector's end.
std::vector<uint8_t> joinPayload(uint32_t id, const char* name) {
    auto payload = le32({id});
    payload.resize(xk_NET_JOIN_PAYLOAD, 0);
    std::memcpy(payload.data() + 4, name, std::strlen(name));
    return payload;
}

// Builds the whole table, four bytes for each of the xk_NET_MAX_PLAYERS places: {1, 2} gives the
// ids 1 and 2 and then xk_NET_NO_PLAYER up to the end. A test that wants a short list has to use
// le32 instead.
std::vector<uint8_t> startPayload(std::initializer_list<uint32_t> ids) {
    std::vector<uint32_t> table(ids);
    table.resize(xk_NET_MAX_PLAYERS, xk_NET_NO_PLAYER);
    std::vector<uint8_t> out;
    for (uint32_t v : table) {
        auto bytes = le32({v});
        out.insert(out.end(), bytes.begin(), bytes.end());
    }
    return out;
}

// NET.INI lives in the configuration folder of the path resolver, here a fresh temporary one.
class StartFile : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id and the test's name keep runs that go on side by side out of each other's
        // net.ini.
        dir_ = fs::temp_directory_path() / ("xcnet-" + std::to_string(getpid()) + "-" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir_);
        // All three variables lead to the same folder, and they are set before the resolver is
        // reset, so whatever is read from the environment after the reset already points here.
        for (const char* var : {"TAVIK_CONFIG_DIR", "TAVIK_USER_DIR", "TAVIK_DATA_DIR"}) setenv(var, dir_.c_str(), 1);
        vorn::os::setPathResolver(nullptr);
    }
    void TearDown() override {
        vorn::os::setPathResolver(nullptr);
        fs::remove_all(dir_);
    }
    // Binary mode keeps "\r\n" and "\n" exactly as the case spells them. The file is named in
    // lower case while the tests ask for "NET.INI", so on a case-sensitive file system they also
    // need a lookup that ignores case.
    void write(const std::string& text) {
        FILE* file = std::fopen((dir_ / "net.ini").c_str(), "wb");
        // This ends only write() itself, not the test that called it.
        ASSERT_NE(file, nullptr);
        std::fwrite(text.data(), 1, text.size(), file);
        std::fclose(file);
    }
    fs::path dir_;
};

TEST_F(StartFile, ChoosesSoloOrNetworkAndPassesTheNames) {
    // Only the whole word "solo", in either case, chooses solo: "SOLO2" already counts as network.
    // Name lines that are empty or absent both give "Myself", and a long name is cut to 31
    // characters.
    struct Case {
        const char* content; // nullptr: no file
        bool solo;
        const char* first;
        const char* second;
    } cases[] = {
        {nullptr, true, "Solo", "Solo"},
        {"solo\r\n", true, "Solo", "Solo"},
        {"SoLo", true, "Solo", "Solo"},
        {"NET\r\n\r\n\r\n", false, "Myself", "Myself"},
        {"NET", false, "Myself", "Myself"},
        {"NET\r\nPC123456\r\nAnna\r\n", false, "PC123456", "Anna"},
        {"net\nid\nname-that-is-far-longer-than-thirty-one-characters\n", false, "id",
         "name-that-is-far-longer-than-th"},
        {"SOLO2\r\nx\r\ny", false, "x", "y"},
    };
    for (const Case& c : cases) {
        if (c.content) {
            write(c.content);
        } else {
            // Makes the case independent of its place in the table, as an earlier one may have
            // left a file. Removing a file that isn't there is no error.
            fs::remove(dir_ / "net.ini");
        }
        xcNet net;
        Sink sink;
        int joins = 0;
        std::string first, second;
        // An answer of 0 accepts the join. The names are copied into strings, so the checks below
        // don't depend on how long the two pointers stay valid.
        const int16_t answer = net.xInit("NET.INI", sink.fn(), [&](const char* a, const char* b) -> int16_t {
            ++joins;
            first = a;
            second = b;
            return 0;
        });
        SCOPED_TRACE(c.content ? c.content : "(no file)");
        EXPECT_EQ(answer, 0);
        EXPECT_EQ(net.isSolo(), c.solo);
        // A solo start must not ask for a join at all, and a network start asks exactly once.
        EXPECT_EQ(joins, c.solo ? 0 : 1);
        EXPECT_STREQ(net.firstName(), c.first);
        EXPECT_STREQ(net.secondName(), c.second);
        if (!c.solo) {
            EXPECT_EQ(first, c.first);
            EXPECT_EQ(second, c.second);
        }
        // Even an accepted join leaves us alone in place 0 at this point; the NetPlayers and
        // NetSessionRules tests below add the other player through session records.
        EXPECT_EQ(net.xPlayerCount(), 1);
        EXPECT_EQ(net.xOwnPlayer(), 0);
    }
}

// The 17 only has to differ from 0. It comes back both from xInit and from status(), and the names
// read from the file give way to "Solo".
TEST_F(StartFile, DeclinedJoinFallsBackToSoloWithTheAnswerAsStatus) {
    write("NET\r\nid\r\nname\r\n");
    xcNet net;
    Sink sink;
    EXPECT_EQ(net.xInit("NET.INI", sink.fn(), [](const char*, const char*) -> int16_t { return 17; }), 17);
    EXPECT_EQ(net.status(), 17);
    EXPECT_TRUE(net.isSolo());
    EXPECT_STREQ(net.secondName(), "Solo");
    EXPECT_EQ(net.xPlayerCount(), 1);
}

// A FIFO in NET.INI's place would hold the start for ever if it were opened the plain way.
TEST_F(StartFile, AStartFileThatIsNotARegularFileIsTakenAsMissing) {
    ASSERT_EQ(::mkfifo((dir_ / "net.ini").c_str(), 0644), 0);
    xcNet net;
    Sink sink;
    EXPECT_EQ(net.xInit("NET.INI", sink.fn(), nullptr), 0);
    EXPECT_TRUE(net.isSolo());
    EXPECT_STREQ(net.firstName(), "Solo");
}

TEST(NetPost, SoloPostReachesTheGameOnceWithItsLengthAndNothingElse) {
    xcNet net;
    Sink sink;
    // An empty file name gives a solo session, which the tests below use as their starting point.
    ASSERT_EQ(net.xInit("", sink.fn(), nullptr), 0);
    ASSERT_TRUE(net.isSolo());
    // xNetPostMsg and the other free functions work on this global layer. It is cleared at the end
    // because `net` dies with the test and the pointer would otherwise outlive it.
    xNetSetGlobal(&net);
    const uint8_t payload[3] = {7, 8, 9};
    EXPECT_EQ(xNetPostMsg(10, payload, 3), 0);
    // The post has already delivered the record, so polling must not deliver it again. The count
    // of 2 further down, reached without a poll, shows the same direct path.
    xNetPollMsgs();
    ASSERT_EQ(sink.got.size(), 1u);
    EXPECT_EQ(sink.got[0].msg.type, 10);
    EXPECT_EQ(sink.got[0].msg.sender, 0);
    EXPECT_EQ(sink.got[0].length, 3);
    EXPECT_EQ(sink.got[0].msg.payload[2], 9);
    for (int i = 3; i < xk_NET_PAYLOAD_MAX; ++i) ASSERT_EQ(sink.got[0].msg.payload[i], 0);

    // A payload that does not fit a record is neither cut nor delivered.
    std::vector<uint8_t> big(xk_NET_PAYLOAD_MAX + 1, 1);
    // One byte over the limit is refused here, while the post of type 11 below sends exactly
    // xk_NET_PAYLOAD_MAX bytes of the same buffer and passes. The refused posts in between leave
    // no trace in the sink.
    EXPECT_EQ(xNetPostMsg(10, big.data(), static_cast<int>(big.size())), xk_ERROR_NETPAYLOAD);
    EXPECT_EQ(xNetPostMsg(10, payload, -1), xk_ERROR_NETPAYLOAD);
    EXPECT_EQ(xNetPostMsg(10, nullptr, 4), xk_ERROR_NETPAYLOAD);
    EXPECT_EQ(xNetPostMsg(11, big.data(), xk_NET_PAYLOAD_MAX), 0);
    EXPECT_EQ(sink.got.size(), 2u);
    EXPECT_EQ(xNetPlayerCount(), 1);
    EXPECT_EQ(xNetLocalPlayer(), 0);
    xNetSetGlobal(nullptr);
}

TEST(NetPost, HandlerThatPostsMoreKeepsItsOwnRecordIntact) {
    xcNet net;
    std::vector<int> order;
    bool intact = true;
    net.xInit("", [&](const gameMsg& msg, int length) {
        order.push_back(msg.type);
        // Only the first record posts more; without this return each nested delivery would post
        // again and never end.
        if (msg.type != 1) return;
        // `msg` is a reference to the layer's record, so this copy is what shows whether the
        // nested posts wrote over it.
        const gameMsg before = msg;
        // More posts than the send ring has records.
        for (int16_t t = 2; t <= 7; ++t) {
            // Starts with four bytes of t, then zeros, so any overwrite would differ from the five
            // ones of the outer record.
            const uint8_t other[8] = {uint8_t(t), uint8_t(t), uint8_t(t), uint8_t(t)};
            net.xPost(t, other, 8);
        }
        intact = std::memcmp(&before, &msg, sizeof msg) == 0 && length == 5;
    }, nullptr);
    const uint8_t first[5] = {1, 1, 1, 1, 1};
    net.xPost(1, first, 5);
    EXPECT_TRUE(intact);
    // Each nested post is delivered before xPost returns, which is why 2 to 7 arrive while the
    // handler is still busy with 1.
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3, 4, 5, 6, 7}));
}

TEST(NetPlayers, RemovingAPlayerClosesTheGapAndMayMakeUsHost) {
    struct Case {
        int own;        // own index before
        int remove;     // index to remove
        int ownAfter;
        bool hostAfter;
        int countAfter;
    } cases[] = {
        {1, 0, 0, true, 1},    // the host left: we move up and host
        {0, 1, 0, true, 1},    // the guest left
        {1, 5, 1, false, 2},   // empty entry: nothing changes
        {1, -1, 1, false, 2},  // outside the table: nothing changes
        {1, 16, 1, false, 2},
        {1, 99, 1, false, 2},
    };
    for (const Case& c : cases) {
        xcNet net;
        net.xInit("", nullptr, nullptr);
        // The host has id 1 and the guest id 2, so ids are always one more than places here. In
        // the first case id 2 moves from place 1 to place 0 when the host is removed, and we
        // become host.
        const uint32_t own = c.own == 0 ? 1 : 2;
        net.xAdoptSessionState(c.own == 0, own, c.own == 0 ? 2 : 1, true);
        // The two sides reach two players by different ways: a host takes the guest's join, a
        // guest takes the host's start list.
        if (c.own == 0) {
            handle(net, 2, sessJoin, joinPayload(2, "guest"));
        } else {
            handle(net, 1, sessStart, startPayload({1, 2}));
        }
        // Both must hold before the removal, or the results below would say nothing about
        // xRemovePlayer.
        ASSERT_EQ(net.xOwnPlayer(), c.own);
        ASSERT_EQ(net.xPlayerCount(), 2);
        net.xRemovePlayer(c.remove);
        EXPECT_EQ(net.xOwnPlayer(), c.ownAfter) << c.remove;
        EXPECT_EQ(net.isHost(), c.hostAfter) << c.remove;
        EXPECT_EQ(net.xPlayerCount(), c.countAfter) << c.remove;
        EXPECT_EQ(net.xPlayerId(15), xk_NET_NO_PLAYER);
    }
}

// The context is the address of the test's vector passed as an integer, so that vector must
// outlive the callback's use. A notice is kept as code, name and id, such as "1:Bert:2".
void notice(intptr_t context, int code, const char* name, uint32_t id) {
    auto* seen = reinterpret_cast<std::vector<std::string>*>(context);
    seen->push_back(std::to_string(code) + ":" + name + ":" + std::to_string(id));
}

TEST(NetSessionRules, HostTakesOneJoinFromTheConnectionItNames) {
    xcNet host;
    Sink sink;
    host.xInit("", sink.fn(), nullptr);
    std::vector<std::string> notices;
    host.xSetNoticeCallback(notice, reinterpret_cast<intptr_t>(&notices));
    host.xAdoptSessionState(true, 1, 2, false);

    handle(host, 2, sessJoin, joinPayload(9, "liar"));   // claims another id
    // record() pads these two bytes with zeros, so read as four bytes they would give the right id
    // 2. Only the length shows that the join is too short.
    handle(host, 2, sessJoin, {2, 0});                    // too short for an id
    EXPECT_EQ(host.xPlayerCount(), 1);
    handle(host, 2, sessJoin, joinPayload(2, "Bert"));
    EXPECT_EQ(host.xPlayerCount(), 2);
    EXPECT_EQ(host.xPlayerId(1), 2u);
    handle(host, 2, sessJoin, joinPayload(2, "Bert"));   // repeated
    handle(host, 3, sessJoin, joinPayload(3, "Cara"));   // a third player
    EXPECT_EQ(host.xPlayerCount(), 2);
    // The refused and repeated joins must not raise a notice either, so there is exactly one.
    EXPECT_EQ(notices, (std::vector<std::string>{"1:Bert:2"}));
    EXPECT_TRUE(sink.got.empty()); // joins never reach the game

    // A guest ignores joins altogether.
    xcNet guest;
    guest.xInit("", sink.fn(), nullptr);
    guest.xAdoptSessionState(false, 2, 1, true);
    handle(guest, 1, sessJoin, joinPayload(1, "x"));
    EXPECT_EQ(guest.xPlayerCount(), 1);
}

TEST(NetSessionRules, GuestTakesOnlyTheHostsSoundStartList) {
    // Each refused case is judged on a fresh guest with id 2 whose host is id 1. The list "from
    // the guest itself" is sound and only its origin is wrong; the stranger's names 7 as host,
    // matching its connection, and still fails.
    struct Case {
        const char* what;
        uint32_t from;
        std::vector<uint8_t> payload;
        bool accepted;
    } cases[] = {
        {"from the guest itself", 2, startPayload({1, 2}), false},
        {"from a stranger", 7, startPayload({7, 2}), false},
        {"short", 1, le32({1, 2}), false},
        {"without us", 1, startPayload({1, 3}), false},
        {"host not first", 1, startPayload({2, 1}), false},
        {"same id twice", 1, startPayload({1, 2, 2}), false},
        {"three players", 1, startPayload({1, 2, 3}), false},
        {"sound", 1, startPayload({1, 2}), true},
    };
    for (const Case& c : cases) {
        xcNet guest;
        Sink sink;
        guest.xInit("", sink.fn(), nullptr);
        guest.xAdoptSessionState(false, 2, 1, true);
        guest.xHandleRecord(c.from, record(sessStart, c.payload), static_cast<int>(c.payload.size()));
        EXPECT_EQ(guest.startListReceived(), c.accepted) << c.what;
        // Our place is the position of our id in the list: id 2 stands second in {1, 2}, so we
        // become player 1. A refused list leaves us alone in place 0.
        EXPECT_EQ(guest.xOwnPlayer(), c.accepted ? 1 : 0) << c.what;
        EXPECT_EQ(guest.xPlayerCount(), c.accepted ? 2 : 1) << c.what;
        EXPECT_TRUE(sink.got.empty());
        if (!c.accepted) {
            EXPECT_FALSE(guest.lastError().empty()) << c.what;
        }
    }

    // A host never takes a start list from its guest.
    xcNet host;
    host.xInit("", nullptr, nullptr);
    host.xAdoptSessionState(true, 1, 2, false);
    handle(host, 2, sessJoin, joinPayload(2, "g"));
    // Taking this list would move the host from place 0 to place 1.
    handle(host, 2, sessStart, startPayload({2, 1}));
    EXPECT_FALSE(host.startListReceived());
    EXPECT_EQ(host.xOwnPlayer(), 0);

    // Nor a second one once the game runs.
    xcNet guest;
    guest.xInit("", nullptr, nullptr);
    guest.xAdoptSessionState(false, 2, 1, true);
    handle(guest, 1, sessStart, startPayload({1, 2}));
    // Were this list taken, place 1 would hold id 5 instead of our own.
    handle(guest, 1, sessStart, startPayload({1, 5, 2}));
    EXPECT_EQ(guest.xPlayerId(1), 2u);
}

TEST(NetSessionRules, GameRecordsAreStampedWithTheSendersPlaceAndStrangersAreNotHeard) {
    xcNet guest;
    Sink sink;
    guest.xInit("", sink.fn(), nullptr);
    guest.xAdoptSessionState(false, 2, 1, true);
    handle(guest, 1, 10, {1, 2, 3}, 1);   // before the start list the host has no place yet
    EXPECT_TRUE(sink.got.empty());
    handle(guest, 1, sessStart, startPayload({1, 2}));

    // Arrives with sender 0, not the claimed 1: the place is looked up from the connection's id,
    // and id 1 stands first in the start list.
    handle(guest, 1, 10, {1, 2, 3}, 1);   // claims to be player 1 (us)
    handle(guest, 9, 10, {4});            // not in the session
    handle(guest, 1, sessPlayerLeft, {0, 0});
    // Notices are this layer's own word: a peer claiming the session is lost, the host has
    // moved, or any other session type, is not heard.
    for (int type : {int{sessLost}, int{sessHostMoved}, int{sessWelcome}, -8, -32768, 0})
        handle(guest, 1, static_cast<int16_t>(type), {});
    handle(guest, 1, 44, {});             // unknown types are the dispatcher's to drop
    // Just the type 10 record sent after the start list and the type 44 one have got through.
    ASSERT_EQ(sink.got.size(), 2u);
    EXPECT_EQ(sink.got[0].msg.type, 10);
    EXPECT_EQ(sink.got[0].msg.sender, 0);
    EXPECT_EQ(sink.got[0].length, 3);
    EXPECT_EQ(sink.got[1].msg.type, 44);
    EXPECT_EQ(guest.xPlayerCount(), 2); // the peer's "player left" changed nothing

    EXPECT_FALSE(guest.isAborted());
    // An abort counts only from a player in the session: id 9 changes nothing, while the same
    // record from the host ends it.
    handle(guest, 9, sessAbort, {});
    EXPECT_FALSE(guest.isAborted());
    handle(guest, 1, sessAbort, {});
    EXPECT_TRUE(guest.isAborted());
}

// The log callback is a plain function without a context argument, so its lines have to be kept in
// a global. It is cleared before each record to count that record's lines alone.
std::vector<std::string> g_loggedLines;
void keepImportantLines(int level, const char* text) {
    if (level == 0) g_loggedLines.emplace_back(text);
}

// Whatever session record a peer sends that this layer does not take leaves a line in the
// log saying it was refused (and of what type); the keep-alive, which is taken, leaves none.
TEST(NetSessionRules, EverySessionRecordThatIsNotTakenIsLogged) {
    xcNet guest;
    Sink sink;
    guest.xInit("", sink.fn(), nullptr);
    guest.xAdoptSessionState(false, 2, 1, true);
    handle(guest, 1, sessStart, startPayload({1, 2}));
    // Set only after the start list has been taken, so the preparation leaves no lines to count.
    xNetSetLog(keepImportantLines);
    for (int type : {int{sessPlayerLeft}, int{sessWelcome}, int{sessLost}, int{sessHostMoved}, int{sessPeerSilent},
                     -10, -32768, 0, int{sessJoin}, int{sessStart}}) {
        g_loggedLines.clear();
        handle(guest, 1, static_cast<int16_t>(type), {0, 0});
        ASSERT_EQ(g_loggedLines.size(), 1u) << "type " << type;
        EXPECT_NE(g_loggedLines[0].find("refused"), std::string::npos) << g_loggedLines[0];
        // The refusal of a start list need not name the type by number, so only the word "refused"
        // is required there.
        if (type != sessStart) {
            EXPECT_NE(g_loggedLines[0].find(std::to_string(type)), std::string::npos) << g_loggedLines[0];
        }
    }
    g_loggedLines.clear();
    handle(guest, 1, sessKeepAlive, {});
    EXPECT_TRUE(g_loggedLines.empty());
    xNetSetLog(nullptr);
    EXPECT_TRUE(sink.got.empty());
    EXPECT_EQ(guest.xPlayerCount(), 2);
}

} // namespace
