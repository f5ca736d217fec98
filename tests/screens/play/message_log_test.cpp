// The message log: nine lines kept with their senders, text from a peer bounded, logs read
// from e-mail turn files taken only when sound, and chat and the network file over two
// machines of a network game.
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/model/records/GameModel.h"
#include "game/harness/GameMsgBus.h"
#include "game/model/files/chatLog.h"
#include "game/model/records/fileBytes.h"
#include "game/harness/fixtureModel.h"
#include "game/harness/headlessPlay.h"
#include "game/model/files/saveFiles.h"
#include "game/model/messages/stateHash.h"
#include "game/model/files/turnFiles.h"
#include "tests/platform_os/path_test_support.h"

namespace {

using namespace tavik;

TEST(ChatLog, KeepsNineLinesTheOldestGoingFirst) {
    ChatLog log;
    EXPECT_FALSE(log.exists());
    for (int i = 1; i <= 10; ++i) {
        const int index = log.append(1 + i % 3, "line " + std::to_string(i));
        EXPECT_EQ(index, i <= 9 ? i - 1 : 8);
        EXPECT_EQ(log.lastAppendScrolled(), i == 10);
    }
    const msgLog& r = *log.record();
    EXPECT_EQ(r.linesUsed, 9);
    EXPECT_STREQ(r.lines[0], "line 2");
    EXPECT_STREQ(r.lines[8], "line 10");
    EXPECT_EQ(r.codes[0], 1 + 2 % 3);
    EXPECT_EQ(r.codes[8], 1 + 10 % 3);
    EXPECT_TRUE(log.newMessage());
    log.clear();
    EXPECT_EQ(log.record()->linesUsed, 0);
    EXPECT_EQ(log.record()->lines[0][0], '\0');
}

// A peer's payload need not end inside its 79 characters, and may hold anything.
TEST(ChatLog, APeersTextIsTakenToItsEndOrSeventyNineCharacters) {
    struct Case {
        std::string payloadText;  // put into the 79 text bytes as they are (no terminator added)
        int code;
        std::string line;         // what the log holds, empty when the line is dropped
    };
    const std::string full(79, 'x');
    const Case cases[] = {
        {"Hold Bastogne", forceAxis, "[ Turn  3 ] Hold Bastogne"},
        {full, forceUS, "[ Turn  3 ] " + full},
        {"two\nlines", forceBritish, "[ Turn  3 ] twolines"},
        {"from nobody", forceNone, ""},
        // Only what the code page prints: format marks stay as text, the undefined high
        // codes go, control characters go without ending the line, the defined high letters
        // and signs stay.
        {"%s%n\x81\x8d\x8f\x90\x9d caf\xe9 \x80 \x93ok\x94", forceAxis, "[ Turn  3 ] %s%n caf\xe9 \x80 \x93ok\x94"},
        {"go\x1b[2J\x07rest", forceUS, "[ Turn  3 ] go[2Jrest"},
        {"\x1b" "Hold the bridge", forceAxis, "[ Turn  3 ] Hold the bridge"},
        {"\x1b\x1b\x7f", forceUS, "[ Turn  3 ] "},
    };
    for (const Case& c : cases) {
        ChatLog log;
        gameMsg msg{};
        msg.type = gmChatLine;
        std::memset(msg.payload, 'y', sizeof msg.payload);  // beyond the payload: not text
        std::memcpy(msg.payload, c.payloadText.data(), c.payloadText.size());
        if (c.payloadText.size() < chatTextSize) msg.payload[c.payloadText.size()] = 0;
        msg.payload[chatTextSize] = static_cast<uint8_t>(c.code);
        const int index = log.onLogMsg(msg, 3);
        if (c.line.empty()) {
            EXPECT_EQ(index, -1) << c.payloadText;
            continue;
        }
        ASSERT_EQ(index, 0) << c.payloadText;
        EXPECT_EQ(std::string(log.record()->lines[0]), c.line);
        EXPECT_EQ(log.record()->codes[0], c.code);
    }
}

// An e-mail turn file with the given log part, loaded: the game always loads, and the log is
// taken only when sound.
TEST(ChatLog, ALoadedLogIsTakenOnlyWhenSound) {
    struct Case {
        const char* what;
        int16_t value;
        std::function<void(msgLog&)> damage;
        ChatLog::ReadResult result;
    };
    const Case cases[] = {
        {"sound", 2, [](msgLog&) {}, ChatLog::ReadResult::taken},
        {"lines used 200", 200, [](msgLog& r) { r.linesUsed = 200; }, ChatLog::ReadResult::refused},
        {"lines used -3", 2, [](msgLog& r) { r.linesUsed = -3; }, ChatLog::ReadResult::refused},
        {"count word 10", 10, [](msgLog&) {}, ChatLog::ReadResult::refused},
        {"code 4", 2, [](msgLog& r) { r.codes[1] = 4; }, ChatLog::ReadResult::refused},
        {"code -1 on an unused line", 2, [](msgLog& r) { r.codes[8] = -1; }, ChatLog::ReadResult::refused},
        {"text without its end", 2, [](msgLog& r) { std::memset(r.lines[5], 'z', chatLogTextSize); },
         ChatLog::ReadResult::refused},
        {"no log", -1, [](msgLog&) {}, ChatLog::ReadResult::absent},
    };
    for (const Case& c : cases) {
        auto model = std::make_unique<GameModel>();
        buildFixtureModel(*model);
        model->state.emailMarker = 101;
        ASSERT_TRUE(setGameFileName(model->state, "Ardennes", false));
        ChatLog sender;
        sender.append(forceAxis, "[ Turn  1 ] first");
        sender.append(forceUS, "[ Turn  1 ] second");
        sender.countSent();
        emailLog part = sender.toFile();
        part.value = c.value;
        msgLog r;
        std::memcpy(&r, part.bytes, sizeof r);
        c.damage(r);
        std::memcpy(part.bytes, &r, sizeof r);
        const std::vector<uint8_t> file = buildSaveFile(*model, "turn", saveViewState{}, &part);

        auto loaded = std::make_unique<GameModel>();
        SaveFileInfo info;
        ASSERT_EQ(loadSaveBytes(*loaded, file, info), saveLoaded) << c.what << ": " << info.error;
        ChatLog receiver;
        receiver.append(forceUS, "kept");
        receiver.setNewMessage(false);
        EXPECT_EQ(receiver.readFromFile(info.log), c.result) << c.what;
        if (c.result == ChatLog::ReadResult::taken) {
            EXPECT_EQ(receiver.record()->linesUsed, 2);
            EXPECT_STREQ(receiver.record()->lines[1], "[ Turn  1 ] second");
            // A line sent since the other side last read lights the flag, once.
            EXPECT_TRUE(receiver.newMessage());
            EXPECT_EQ(receiver.record()->readMark, receiver.record()->sentCount);
        } else {
            EXPECT_EQ(receiver.record()->linesUsed, 1) << c.what;
            EXPECT_STREQ(receiver.record()->lines[0], "kept") << c.what;
            EXPECT_FALSE(receiver.newMessage()) << c.what;
        }
    }
}

// A sound log read from a file (a peer's e-mail or network turn) may still hold bytes that
// are not text: each line keeps only what prints, and what this player types is kept so too.
TEST(ChatLog, EveryLineKeepsOnlyPrintableCharacters) {
    ChatLog sender;
    sender.append(forceAxis, "[ Turn  1 ] ok");
    emailLog part = sender.toFile();
    msgLog r;
    std::memcpy(&r, part.bytes, sizeof r);
    std::strcpy(r.lines[0], "a\x07" "b\x1b[2J\x81\x7f" "c\xe9\x80");
    std::memcpy(part.bytes, &r, sizeof r);
    ChatLog receiver;
    ASSERT_EQ(receiver.readFromFile(part), ChatLog::ReadResult::taken);
    EXPECT_STREQ(receiver.record()->lines[0], "ab[2Jc\xe9\x80");

    ChatLog typed;
    typed.append(forceUS, "tab\there\r\n");
    EXPECT_STREQ(typed.record()->lines[0], "tabhere");
    uint8_t payload[chatLineSize];
    ChatLog::buildChatPayload("x\x1by\x9dz", forceUS, payload);
    EXPECT_STREQ(reinterpret_cast<const char*>(payload), "xyz");
}

TEST(ChatLog, AFileWithNothingNewLeavesTheFlagOff) {
    ChatLog sender;
    sender.append(forceAxis, "old");
    ChatLog receiver;
    EXPECT_EQ(receiver.readFromFile(sender.toFile()), ChatLog::ReadResult::taken);
    EXPECT_FALSE(receiver.newMessage());
}

// Counts the writes of each file while the engine's files (the atomic replace) keep them.
class CountingStore : public GameFileStore {
public:
    explicit CountingStore(GameFileStore& inner) : inner_(inner) {}
    ReadResult read(const std::string& name, size_t maxBytes, std::vector<uint8_t>& out) override {
        return inner_.read(name, maxBytes, out);
    }
    bool write(const std::string& name, const std::vector<uint8_t>& bytes) override {
        ++writes[MemoryFileStore::key(name)];
        return inner_.write(name, bytes);
    }
    std::vector<std::string> list(const std::string& folder, const std::string& extension) override {
        return inner_.list(folder, extension);
    }
    std::map<std::string, int> writes;

private:
    GameFileStore& inner_;
};

// Two machines of a network game on the test bus: chat lines cross both ways and reach both
// logs alike (nine kept), and the network file is rewritten at every force turn.
TEST(NetworkPlay, ChatCrossesBothWaysAndTheFileFollowsEveryForceTurn) {
    vorn::test::TempRoots roots;
    EngineFileStore disc;
    CountingStore files(disc);
    setGameFileStore(&files);
    std::unique_ptr<GameModel> models[2];
    std::unique_ptr<HeadlessMachine> machines[2];
    std::vector<std::string> reports[2];
    for (int p = 0; p < 2; ++p) {
        models[p] = std::make_unique<GameModel>();
        buildFixtureModel(*models[p]);
        ASSERT_TRUE(setGameFileName(models[p]->state, "Ardennes", true));
        machines[p] = std::make_unique<HeadlessMachine>(*models[p]);
        machines[p]->session().turnFileHooks().networkTurnWritten = [&reports, p](const std::string& name, bool written) {
            reports[p].push_back(name + (written ? " written" : " failed"));
        };
    }
    GameMsgBus bus(machines[0]->dispatcher(), machines[1]->dispatcher());
    for (auto& m : machines) m->startNewGame();
    bus.deliverAll();

    // Chat from both sides, eleven lines in all.
    for (int i = 0; i < 11; ++i) {
        const int from = i % 2;
        uint8_t payload[chatLineSize];
        ChatLog::buildChatPayload("line " + std::to_string(i), from == 0 ? forceUS : forceAxis, payload);
        machines[from]->dispatcher().post(gmChatLine, payload, chatLineSize);
        bus.deliverAll();
    }
    for (auto& m : machines) {
        const msgLog* r = m->session().chatLog().record();
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(r->linesUsed, 9);
        EXPECT_STREQ(r->lines[0], "[ Turn  1 ] line 2");
        EXPECT_STREQ(r->lines[8], "[ Turn  1 ] line 10");
        EXPECT_EQ(r->codes[8], forceUS);
        EXPECT_TRUE(m->session().chatLog().newMessage());
    }
    EXPECT_EQ(std::memcmp(machines[0]->session().chatLog().record(), machines[1]->session().chatLog().record(), msgLogSize), 0);

    // Pass-only force turns: every change of the force writes the file on both machines.
    const int writesBefore = files.writes["network\\ardennes.net"];
    int forceTurns = 0;
    for (int guard = 0; guard < 400 && forceTurns < 4; ++guard) {
        bool acted = false;
        for (auto& m : machines) {
            const uint32_t before = m->dispatcher().handledCount();
            if (m->turnScreenShown()) {
                m->turnScreenTick();
                if (m->dispatcher().handledCount() == before && m->localPlayerMayAct()) m->turnScreenKey();
            } else if (m->phaseRunning() && m->localPlayerMayAct()) {
                m->passTurn();
                ++forceTurns;
            }
            bus.deliverAll();
            for (auto& n : machines) n->runQueuedCommands();
            bus.deliverAll();
            acted |= m->dispatcher().handledCount() != before;
        }
        if (!acted) break;
    }
    ASSERT_EQ(forceTurns, 4);
    EXPECT_EQ(files.writes["network\\ardennes.net"] - writesBefore, 2 * 4);
    EXPECT_EQ(sharedStateHash(*models[0]), sharedStateHash(*models[1]));
    for (int p = 0; p < 2; ++p) {
        ASSERT_FALSE(reports[p].empty());
        EXPECT_EQ(reports[p].back(), "Ardennes.net written");
    }
    // The file is the game as it stands, named for the side and turn to move.
    auto restored = std::make_unique<GameModel>();
    SaveFileInfo info;
    ASSERT_EQ(loadNetworkFile(*restored, disc, "Ardennes", info), saveLoaded) << info.error;
    EXPECT_EQ(std::string(info.header.description), networkTurnDescription(models[0]->state));
    EXPECT_EQ(restored->state.turn, models[0]->state.turn);
    // It keeps the message log, as an e-mail turn file does: a resumed game finds its lines.
    ASSERT_TRUE(info.log.present);
    ChatLog resumed;
    ASSERT_EQ(resumed.readFromFile(info.log), ChatLog::ReadResult::taken);
    ASSERT_NE(machines[0]->session().chatLog().record(), nullptr);
    EXPECT_EQ(resumed.record()->linesUsed, machines[0]->session().chatLog().record()->linesUsed);
    EXPECT_GT(resumed.record()->linesUsed, 0);
    setGameFileStore(nullptr);
}

} // namespace
