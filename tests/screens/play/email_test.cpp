// E-mail play: the game's name as typed, sent by the host or read from a file is cleaned over
// its whole length and checked before it names a file; the e-mail turn file is named for the
// side and turn to move and written with the message log, and a failed write is said as such.
// The round trip between two players' folders runs through the program.
#include "tests/screens/gameDataFixture.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/xVornCalls.h"
#include "engine/controls/xcLabel.h"
#include "engine/controls/xcScreen.h"
#include "game/model/messages/GameDispatcher.h"
#include "game/model/records/GameModel.h"
#include "game/model/files/chatLog.h"
#include "game/harness/fixtureModel.h"
#include "game/model/session/gameSession.h"
#include "game/harness/headlessPlay.h"
#include "game/model/files/saveFiles.h"
#include "game/model/files/turnFiles.h"
#include "game/screens/play/emailTurns.h"
#include "game/screens/play/mapScreen.h"
#include "game/screens/play/messageLog.h"
#include "game/screens/play/startScreen.h"
#include "game/screens/play/turnClock.h"
#include "game/screens/common/textEntry.h"
#include "platform/os/files.h"

namespace screentest {
namespace {

using namespace tavik;

TEST(GameFileName, TheWholeTextIsFilteredAndCutToTen) {
    struct Case {
        const char* typed;
        const char* email;     // outside network play
        const char* network;
    };
    const Case cases[] = {
        {"Bas togne!", "Bastogne", "Bastogne"},
        {"my_game", "my_game", "mygame"},
        {"abcdefghijklmnopq", "abcdefghij", "abcdefghij"},
        // Past the twelfth character nothing was looked at before: all of it is now.
        {"Ardennes1944/../../x", "Ardennes19", "Ardennes19"},
        {"ab!!!!!!!!!!!!!!!/cd", "abcd", "abcd"},
        {"..\\..\\etc\\passwd", "etcpasswd", "etcpasswd"},
        {"C:win", "Cwin", "Cwin"},
        {"\xc4\xd6\xfc" "12", "12", "12"},
        {"  !? ", "", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(filterFileName(c.typed, false), c.email) << c.typed;
        EXPECT_EQ(filterFileName(c.typed, true), c.network) << c.typed;
    }
}

// The stored name is checked again wherever it names a file: one read from a file or set by
// other means never becomes a path unless the filter would have given it.
TEST(GameFileName, OnlyACleanStoredNameNamesAFile) {
    vorn::test::TempRoots roots;
    EngineFileStore files;
    struct Case {
        const char* what;
        std::vector<char> field;  // the 14 bytes of the state's field
        bool usable;
    };
    auto field = [](const char* text, size_t n) {
        std::vector<char> f(14, 0);
        std::memcpy(f.data(), text, n);
        return f;
    };
    const Case cases[] = {
        {"clean", field("Bastogne", 8), true},
        {"a climb out", field("..\\x", 4), false},
        {"a folder", field("a/b", 3), false},
        {"empty", field("", 0), false},
        {"no end", field("ABCDEFGHIJKLMN", 14), false},
    };
    for (const Case& c : cases) {
        auto model = std::make_unique<GameModel>();
        buildFixtureModel(*model);
        std::memcpy(model->state.gameFileName, c.field.data(), 14);
        model->state.emailMarker = 102;
        model->state.sideToMove = sideAllied;
        ChatLog log;
        std::string name;
        EXPECT_EQ(finishEmailTurn(*model, files, log, saveViewState{}, &name), c.usable) << c.what;
        EXPECT_EQ(saveNetworkTurn(*model, files, saveViewState{}, nullptr), c.usable) << c.what;
        if (!c.usable) {
            EXPECT_EQ(model->state.emailMarker, 102) << c.what;
        }
    }
    // Nothing but the clean name's files was written anywhere.
    std::vector<std::string> written;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(roots.base))
        if (entry.is_regular_file()) written.push_back(std::filesystem::relative(entry.path(), roots.roots.userDir).string());
    std::sort(written.begin(), written.end());
    EXPECT_EQ(written, (std::vector<std::string>{"email/Bastogne_al_t01.eml", "network/Bastogne.net"}));

    gameState s{};
    EXPECT_TRUE(setGameFileName(s, "Bastogne", false));
    EXPECT_FALSE(setGameFileName(s, "Bas togne", false));
    EXPECT_FALSE(setGameFileName(s, "my_game", true));
    EXPECT_FALSE(setGameFileName(s, "abcdefghijklmn", false));
    EXPECT_STREQ(s.gameFileName, "Bastogne");
}

TEST(EmailTurnFile, NamedForTheSideAndTurnToMove) {
    struct Case {
        const char* game;
        int turn;
        int side;
        const char* email;
        const char* network;
    };
    const Case cases[] = {
        {"bastogne", 7, sideAxis, "Bastogne_ax_t07", "Bastogne_axis_turn07"},
        {"BASTOGNE", 1, sideAllied, "Bastogne_al_t01", "Bastogne_allied_turn01"},
        {"x1", 12, sideAllied, "X1_al_t12", "X1_allied_turn12"},
    };
    for (const Case& c : cases) {
        gameState s{};
        ASSERT_TRUE(setGameFileName(s, c.game, true));
        s.turn = static_cast<int16_t>(c.turn);
        s.sideToMove = static_cast<int16_t>(c.side);
        EXPECT_EQ(emailTurnFileName(s), c.email);
        EXPECT_EQ(networkTurnDescription(s), c.network);
    }
}

// The host's name (message 29) becomes the game's name, whose field holds 13 characters: a
// longer one is refused before any handler sees it.
TEST(EmailTurnFile, AHostsNameLongerThanTheFieldIsRefused) {
    auto model = std::make_unique<GameModel>();
    buildFixtureModel(*model);
    model->machine.networkGame = true;
    GameDispatcher dispatcher(*model);
    dispatcher.postWord(gmStartGame, 0);   // the host started the game: its name is awaited
    for (const std::string& name : {std::string("Bastogne"), std::string("ABCDEFGHIJKLM"), std::string("ABCDEFGHIJKLMN"),
                                    std::string(79, 'A')}) {
        gameMsg msg{};
        msg.type = gmNetFileName;
        msg.sender = 0;
        std::memcpy(msg.payload, name.data(), name.size());
        const char* why = dispatcher.refusal(msg, netGameNameFieldSize);
        EXPECT_EQ(why == nullptr, name.size() <= 13) << name;
    }
}

// A write that cannot complete (the disc has no room for it) is reported, the marker stays
// with the side that played, and the file already there is kept byte for byte.
TEST(EmailTurnFile, AFailedWriteKeepsTheOldFileAndSaysSo) {
    vorn::test::TempRoots roots;
    EngineFileStore files;
    auto model = std::make_unique<GameModel>();
    buildFixtureModel(*model);
    ASSERT_TRUE(setGameFileName(model->state, "Bastogne", false));
    model->state.turn = 1;
    model->state.emailMarker = 102;
    model->state.sideToMove = sideAllied;
    const auto path = roots.roots.userDir / "email" / "Bastogne_al_t01.eml";
    vorn::test::TempRoots::write(path, "the turn file sent before");
    ChatLog log;
    log.append(forceAxis, "[ Turn  1 ] hold");
    vorn::os::setFreeSpaceFunction([](const std::filesystem::path&) { return std::optional<uint64_t>(1000); });
    std::string name;
    EXPECT_FALSE(finishEmailTurn(*model, files, log, saveViewState{}, &name));
    vorn::os::setFreeSpaceFunction(nullptr);
    EXPECT_EQ(name, "Bastogne_al_t01.eml");
    EXPECT_EQ(model->state.emailMarker, 102);
    EXPECT_EQ(vorn::test::TempRoots::read(path), "the turn file sent before");

    // With room it is replaced, log and all.
    ASSERT_TRUE(finishEmailTurn(*model, files, log, saveViewState{}, &name));
    EXPECT_EQ(model->state.emailMarker, 101);
    auto other = std::make_unique<GameModel>();
    SaveFileInfo info;
    ASSERT_EQ(loadEmailFile(*other, files, "Bastogne_al_t01", info), saveLoaded) << info.error;
    EXPECT_STREQ(info.header.description, "Bastogne_al_t01");
    ChatLog read;
    EXPECT_EQ(read.readFromFile(info.log), ChatLog::ReadResult::taken);
    EXPECT_STREQ(read.record()->lines[0], "[ Turn  1 ] hold");
}

// The game session writes the e-mail file when the other side is to move, and only then.
TEST(EmailTurnFile, TheSessionWritesItWhenTheOtherSideIsToMove) {
    vorn::test::TempRoots roots;
    EngineFileStore files;
    setGameFileStore(&files);
    auto model = std::make_unique<GameModel>();
    buildFixtureModel(*model);
    model->state.allied.controller = model->state.axis.controller = controllerHuman;
    model->state.emailMarker = 1;
    ASSERT_TRUE(setGameFileName(model->state, "Bastogne", false));
    HeadlessMachine machine(*model);
    std::vector<std::string> reports;
    machine.session().turnFileHooks().emailTurnWritten = [&](const std::string& name, bool written) {
        reports.push_back(name + (written ? " written" : " failed"));
        EXPECT_EQ(std::filesystem::exists(roots.roots.userDir / "email" / name), written);
    };
    const std::vector<std::string> phases = playPassOnly(machine, 20);
    setGameFileStore(nullptr);
    // The Axis force turn, then the file for the Allies: the sequence stops there.
    EXPECT_EQ(phases.size(), 2u);
    EXPECT_EQ(phases.back(), "stopped");
    EXPECT_EQ(reports, (std::vector<std::string>{"Bastogne_al_t01.eml written"}));
    EXPECT_EQ(model->state.emailMarker, 100 + sideAllied);
}

} // namespace
} // namespace screentest

namespace screentest {
namespace {

using vorn::platform::MessageKind;
using vorn::platform::WindowMessage;

// Two players' folders on one machine: each run of the program is one player's session, and
// a turn file is "sent" by copying it from one user folder to the other.
class EmailRoundTrip : public GameDataTest {
protected:
    uint64_t at = 0;

    void clickAt(int32_t x, int32_t y) {
        at += 400;
        platform.nullEvents().pushAt(at, WindowMessage::mouse(MessageKind::MouseMove, x, y, 0));
        platform.nullEvents().pushAt(at + 50, WindowMessage::mouse(MessageKind::LeftButtonDown, x, y, 1));
        platform.nullEvents().pushAt(at + 100, WindowMessage::mouse(MessageKind::LeftButtonUp, x, y, 0));
    }
    void type(const std::string& text) {
        at += 300;  // after the click before it
        for (char c : text) platform.nullEvents().pushAt(at += 60, WindowMessage::keyMessage(MessageKind::Char, static_cast<uint8_t>(c)));
    }
    // The turn screen's click, and End Turn's: one place serves both.
    void turnClick() { clickAt(140 + 32, 2 + 9); }
    void logButton() { clickAt(507 + 9, 2 + 9); }
    void logClose() { clickAt(110 + 318 + 45, 69 + 313 + 12); }

    // The program of one player, on the start screen of `userDir` (a fresh run).
    void startIn(const std::filesystem::path& userDir) {
        objects_.reset();
        app_.reset();
        xResetShellGlobals();
        xSetShellHooks(nullptr);
        tavik::screens::resetLoadingScreen();
        roots.roots.userDir = userDir;
        roots.install();
        // Each player's session ends this long after its start: room for the script.
        options.quitAfterMs = 10000;
        boot();
        tavik::mapScreenState() = tavik::MapScreenState{};
        tavik::openStartScreen();
        at = clock.nowMs64();
    }
    // Runs the scripted input and a while after it; the window is then closed.
    void runScript() {
        ASSERT_LT(at, clock.nowMs64() + 8000) << "the script is longer than a session";
        EXPECT_EQ(app_->Run(), 0);
    }
    // The start screen's Load E-mail, a row of the file screen (sorted by description), Load.
    void loadEmailRow(int row) {
        clickAt(516 + 55, 396 + 11);
        clickAt(110 + 20 + 50, 70 + 88 + 10 + 20 * row);
        clickAt(110 + 20 + 55, 70 + 302 + 12);
    }
    void send(const std::filesystem::path& from, const std::filesystem::path& toUserDir) {
        std::filesystem::create_directories(toUserDir / "email");
        std::filesystem::copy_file(from, toUserDir / "email" / from.filename(), std::filesystem::copy_options::overwrite_existing);
    }
};

TEST_F(EmailRoundTrip, TurnFilesTravelBetweenTwoFoldersWithTheirChat) {
    makeData();
    const auto axisDir = roots.base / "axis-player";
    const auto alliedDir = roots.base / "allied-player";

    // The Axis player starts a new e-mail game named by a typed name.
    startIn(axisDir);
    clickAt(tavik::startListX + 20, tavik::startListY + 5);  // Bastogne
    clickAt(516 + 55, 362 + 11);                              // e-mail play
    clickAt(384 + 55, 440 + 11);                              // Start: the name is asked for
    type("Bas togne!\r");
    turnClick();                                              // the Axis phase
    logButton();
    type("Hold Bastogne\r");
    logClose();
    turnClick();                                              // End Turn: the Allies move next
    runScript();
    const auto firstFile = axisDir / "email" / "Bastogne_al_t01.eml";
    std::string text = log();
    ASSERT_TRUE(std::filesystem::exists(firstFile)) << text;
    EXPECT_STREQ(tavik::gameModel().state.gameFileName, "Bastogne");
    EXPECT_EQ(tavik::emailPlayState().emailBoxes, 1) << text;
    EXPECT_EQ(tavik::emailPlayState().failureBoxes, 0);
    EXPECT_LT(text.find("doMapScreen: start kind 0"), text.find("e-mail turn file Bastogne_al_t01.eml written"));

    // The Allied player loads it: the chat line is there and new.
    send(firstFile, alliedDir);
    startIn(alliedDir);
    // The start screen began with an empty log, whatever the last game held.
    ASSERT_NE(tavik::gameSession().chatLog().record(), nullptr);
    EXPECT_EQ(tavik::gameSession().chatLog().record()->linesUsed, 0);
    loadEmailRow(0);
    turnClick();                                              // the U.S. phase
    logButton();
    type("Nuts\r");
    logClose();
    for (int k = 0; k < 3; ++k) turnClick();                  // End Turn, and the British if they play
    {
        tavik::GameSession& session = tavik::gameSession();
        bool checked = false;
        const int observer = session.dispatcher().addObserver([&](const tavik::gameMsg& msg, int, bool) {
            if (msg.type != tavik::gmTurnScreenDone || checked) return;
            checked = true;
            const tavik::msgLog* r = session.chatLog().record();
            ASSERT_NE(r, nullptr);
            EXPECT_EQ(r->linesUsed, 1);
            EXPECT_STREQ(r->lines[0], "[ Turn  1 ] Hold Bastogne");
            EXPECT_EQ(r->codes[0], tavik::forceAxis);
            EXPECT_TRUE(tavik::screens::hasUnreadChat());
        });
        runScript();
        session.dispatcher().removeObserver(observer);
        EXPECT_TRUE(checked);
    }
    const auto secondFile = alliedDir / "email" / "Bastogne_ax_t02.eml";
    text = log();
    EXPECT_NE(text.find("start screen: file screen for e-mail turn files"), std::string::npos) << text;
    ASSERT_TRUE(std::filesystem::exists(secondFile)) << text;
    EXPECT_EQ(tavik::emailPlayState().emailBoxes, 1);

    // Back with the Axis player: both lines, and the reply is new.
    send(secondFile, axisDir);
    startIn(axisDir);
    loadEmailRow(1);  // the file this player sent is listed first
    runScript();
    const tavik::gameState& s = tavik::gameModel().state;
    EXPECT_EQ(s.turn, 2);
    EXPECT_EQ(s.emailMarker, 100 + tavik::sideAxis);
    const tavik::msgLog* r = tavik::gameSession().chatLog().record();
    ASSERT_NE(r, nullptr);
    ASSERT_EQ(r->linesUsed, 2);
    EXPECT_STREQ(r->lines[1], "[ Turn  1 ] Nuts");
    EXPECT_EQ(r->codes[1], tavik::forceUS);
    EXPECT_TRUE(tavik::screens::hasUnreadChat());
}

// The network host's prompt: OK sends the typed name filtered for network play (message 29),
// Cancel gives up (message 30 with the player's number).
TEST_F(EmailRoundTrip, TheHostSendsTheFilteredNameOrGivesUp) {
    makeData();
    struct Case {
        bool ok;
        int type;
        std::string payload;
    };
    const Case cases[] = {{true, tavik::gmNetFileName, "mygame"}, {false, tavik::gmNetFileCancel, ""}};
    for (const Case& c : cases) {
        startIn(roots.roots.userDir);
        std::vector<std::pair<int, std::string>> seen;
        tavik::gameDispatcher().setHandler(tavik::GameHandler::netFileName, [&seen](tavik::GameDispatcher&, const tavik::gameMsg& msg, int) {
            seen.emplace_back(msg.type, msg.type == tavik::gmNetFileName ? std::string(reinterpret_cast<const char*>(msg.payload))
                                                                           : std::to_string(tavik::payloadWord(msg, 0)));
        });
        tavik::askNetworkFileName();
        ASSERT_TRUE(tavik::screens::textEntryIsOpen());
        if (c.ok) {
            type("my_game!\r");
        } else {
            type("my_game");
            clickAt(160 + 50 + 45, 165 + 114 + 12);
        }
        runScript();
        ASSERT_EQ(seen.size(), 1u) << c.ok;
        EXPECT_EQ(seen[0].first, c.type);
        EXPECT_EQ(seen[0].second, c.ok ? c.payload : std::string("0"));
    }
}

// No room for the file: the box says it could not be written, the player stays in the game,
// and nothing was left behind in the e-mail folder.
TEST_F(EmailRoundTrip, AFailedWriteIsSaidAndThePlayerStaysInTheGame) {
    makeData();
    startIn(roots.roots.userDir);
    clickAt(tavik::startListX + 20, tavik::startListY + 5);
    clickAt(516 + 55, 362 + 11);
    clickAt(384 + 55, 440 + 11);
    type("Bastogne\r");
    turnClick();
    turnClick();
    vorn::os::setFreeSpaceFunction([](const std::filesystem::path&) { return std::optional<uint64_t>(1000); });
    runScript();
    vorn::os::setFreeSpaceFunction(nullptr);
    const std::string text = log();
    EXPECT_EQ(tavik::emailPlayState().emailBoxes, 0) << text;
    EXPECT_EQ(tavik::emailPlayState().failureBoxes, 1) << text;
    EXPECT_NE(text.find("e-mail turn file Bastogne_al_t01.eml could not be written"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(roots.roots.userDir / "email" / "Bastogne_al_t01.eml"));
    EXPECT_EQ(text.find("openStartScreen", text.find("could not be written")), std::string::npos);
    EXPECT_EQ(tavik::gameModel().state.emailMarker, 100 + tavik::sideAxis);
}

// The e-mail folder cannot be written (its name is taken by a file, which stops root as well):
// after the box the Axis player is still in the Axis turn and view, nothing of the U.S. turn
// began, and End Turn, once the folder is mended, writes the file of the same turn.
TEST_F(EmailRoundTrip, AFailedWriteTakesTheHandOverBackAndEndTurnTriesAgain) {
    makeData();
    const auto userDir = roots.base / "axis-player";
    std::filesystem::create_directories(userDir);
    vorn::test::TempRoots::write(userDir / "email", "not a folder");
    startIn(userDir);
    struct AtFailure {
        int force = 0, viewingForce = 0, turn = 0, marker = 0;
    } atFailure;
    tavik::TurnFileHooks& hooks = tavik::gameSession().turnFileHooks();
    const auto report = hooks.emailTurnWritten;
    hooks.emailTurnWritten = [&, report](const std::string& name, bool written) {
        report(name, written);
        if (written) return;
        const tavik::gameState& s = tavik::gameModel().state;
        atFailure = {s.forceToMove, s.viewingForce, s.turn, s.emailMarker};
        // The player makes room; the next End Turn finds a folder.
        std::filesystem::remove(userDir / "email");
        std::filesystem::create_directories(userDir / "email");
    };
    std::vector<int> afterFailure;
    tavik::GameDispatcher& dispatcher = tavik::gameSession().dispatcher();
    const int observer = dispatcher.addObserver([&](const tavik::gameMsg& msg, int, bool) {
        if (tavik::emailPlayState().failureBoxes > 0) afterFailure.push_back(msg.type);
    });
    clickAt(tavik::startListX + 20, tavik::startListY + 5);
    clickAt(516 + 55, 362 + 11);
    clickAt(384 + 55, 440 + 11);
    type("Bastogne\r");
    turnClick();              // the Axis phase
    turnClick();              // End Turn: the file cannot be written
    clickAt(340 + 50, 281 + 11);  // OK on the box
    turnClick();              // End Turn again: the Axis map is there, not a U.S. turn screen
    runScript();
    dispatcher.removeObserver(observer);
    const std::string text = log();
    EXPECT_EQ(tavik::emailPlayState().failureBoxes, 1) << text;
    EXPECT_EQ(atFailure.force, tavik::forceAxis);
    EXPECT_EQ(atFailure.viewingForce, tavik::forceAxis);
    EXPECT_EQ(atFailure.turn, 1);
    EXPECT_EQ(atFailure.marker, 100 + tavik::sideAxis);
    EXPECT_EQ(afterFailure, (std::vector<int>{tavik::gmEndTurn})) << "no U.S. phase began in between";
    EXPECT_EQ(tavik::emailPlayState().emailBoxes, 1) << text;
    // The file written at last is the one the Axis turn should have made: the U.S. to move.
    auto other = std::make_unique<tavik::GameModel>();
    tavik::SaveFileInfo info;
    tavik::EngineFileStore files;
    ASSERT_EQ(tavik::loadEmailFile(*other, files, "Bastogne_al_t01", info), tavik::saveLoaded) << info.error;
    EXPECT_EQ(other->state.forceToMove, tavik::forceUS);
    EXPECT_EQ(other->state.turn, 1);
}

// With a time limit, End Turn stops the turn clock. When the file cannot be written and the
// turn is handed back, the clock goes on from the time End Turn stopped it and keeps counting
// down: the player does not get a fresh minute, nor a turn without a clock.
TEST_F(EmailRoundTrip, AHandedBackTurnsClockCountsOnFromWhereEndTurnStoppedIt) {
    makeData();
    const auto userDir = roots.base / "axis-player";
    std::filesystem::create_directories(userDir);
    vorn::test::TempRoots::write(userDir / "email", "not a folder");
    startIn(userDir);
    tavik::screens::TurnClock& turnClock = tavik::screens::programTurnClock();
    const auto show = turnClock.show;
    // The countdown texts shown, each with the number of failure boxes said before it.
    std::vector<std::pair<int, std::string>> shown;
    turnClock.show = [&](const char* text, const char* suffix, int colour) {
        if (std::string(text).find(" min ") != std::string::npos)
            shown.emplace_back(tavik::emailPlayState().failureBoxes, text);
        if (show) show(text, suffix, colour);
    };
    clickAt(tavik::startListX + 20, tavik::startListY + 5);
    clickAt(296 + 11, 444 + 11);  // Longer Turns: one minute
    clickAt(516 + 55, 362 + 11);
    clickAt(384 + 55, 440 + 11);
    type("Bastogne\r");
    turnClick();  // the Axis phase: the clock starts
    at += 3000;   // three seconds of it
    turnClick();  // End Turn: the file cannot be written
    clickAt(340 + 50, 281 + 11);  // OK on the box
    runScript();
    turnClock.show = show;
    EXPECT_EQ(tavik::emailPlayState().failureBoxes, 1) << log();
    std::vector<std::string> before, after;
    for (const auto& [boxes, text] : shown) (boxes == 0 ? before : after).push_back(text);
    ASSERT_GE(before.size(), 3u) << "the clock did not count in the Axis turn";
    EXPECT_EQ(before.front(), "1 min 00 sec");
    ASSERT_GE(after.size(), 3u) << "the handed-back turn has no clock";
    EXPECT_EQ(after.front(), before.back()) << "the clock goes on from where End Turn stopped it";
    auto secondsOf = [](const std::string& text) {
        int minutes = 0, seconds = 0;
        return std::sscanf(text.c_str(), "%d min %d sec", &minutes, &seconds) == 2 ? minutes * 60 + seconds : -1;
    };
    for (size_t k = 1; k < after.size(); ++k)
        EXPECT_EQ(secondsOf(after[k]), secondsOf(after[k - 1]) - 1) << "it counts down a second at a time";
}

} // namespace
} // namespace screentest
