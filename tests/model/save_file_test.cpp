// Saved games and turn files: byte-exact round trips, the name rules, the version table, the
// e-mail look-up by description, the controller swap of network files, and refusals that
// leave the game as it was.
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "game/model/messages/GameDispatcher.h"
#include "game/model/files/chatLog.h"
#include "game/model/files/turnFiles.h"
#include "game/model/files/saveFiles.h"
#include "game/model/files/scenarioFiles.h"
#include "tests/model/scenario_fixture.h"
#include "platform/os/atomicFile.h"
#include "platform/os/files.h"
#include "tests/platform_os/path_test_support.h"

#include <sys/wait.h>
#include <unistd.h>

using namespace tavik;
using namespace tavik::test;

namespace {

// A byte image of the whole model. Comparing two of these is how the tests below show that a
// refused load changed nothing, including fields that no check names.
std::vector<uint8_t> rawBytes(const GameModel& m) {
    std::vector<uint8_t> bytes(sizeof(GameModel));
    std::memcpy(bytes.data(), static_cast<const void*>(&m), sizeof(GameModel));
    return bytes;
}

// The fixture loaded and played up to `turn`, with history recorded for every turn so far.
std::unique_ptr<GameModel> fixtureAtTurn(int turn) {
    // Goes through the real scenario loader first, then sets the turn and history by hand, so no
    // turns have to be played to get a late game.
    auto m = modelForFixture();
    GameDispatcher d(*m);
    MemoryFileStore files = fixtureFiles();
    ScenarioLoadReport report;
    EXPECT_EQ(loadScenario(d, files, {}, &report), scenarioLoaded) << report.error;
    m->state.turn = static_cast<int16_t>(std::min(turn, 70));
    m->history.recordedTurn = static_cast<int16_t>(turn);
    m->history.recordedSide = 1;
    // History has rows for turns 0 to 69, so turn 70 fills 70 rows and not 71.
    for (int t = 0; t <= std::min(turn, 69); ++t) {
        m->history.block[0][t][1] = historyEntry(3, 4, 2);
        // An entry packed by hand: 5 + (6 << 6) + 8192 = 5 + 384 + 8192 = 8581.
        m->history.block[1][t][400] = static_cast<uint16_t>(5 | 6 << 6 | 8192);
        // A different number in each turn's row, so rows that are dropped, shifted or swapped by a
        // round trip are noticed.
        m->history.block[1][t][459] = static_cast<uint16_t>(t + 1);
    }
    // Sets a flag that belongs to the screen and not to the game; the round trip test checks that
    // it is left out of the file.
    m->cell(11, 6).setFlag(cellSelectedStack, true);
    // E-mail and network files always carry the game's name.
    EXPECT_TRUE(setGameFileName(m->state, "Ardtest", true));
    return m;
}

constexpr saveViewState view{1, 7, 9};

} // namespace

TEST(SaveFile, SaveLoadSaveGivesIdenticalBytes) {
    // An early turn, a middle one, and the last, where the number of history rows stops growing
    // with the turn.
    for (int turn : {1, 8, 70}) {
        auto original = fixtureAtTurn(turn);
        const std::vector<uint8_t> first = buildSaveFile(*original, "round trip", view, nullptr);
        // Row 0 is stored too, so turn 8 writes 9 rows, while turn 70 is held at the 70 rows that
        // exist.
        const int pairs = turn >= 70 ? 70 : turn + 1;
        EXPECT_EQ(first.size(), saveFixedSize + 4 + historyTurnBytes * static_cast<size_t>(pairs)) << turn;
        auto copy = std::make_unique<GameModel>();
        copy->clear();
        SaveFileInfo info;
        ASSERT_EQ(loadSaveBytes(*copy, first, info), saveLoaded) << turn << ": " << info.error;
        EXPECT_EQ(info.header.viewX, 7);
        EXPECT_STREQ(info.header.description, "round trip");
        // The target was cleared before the load, so the scenario in the file differs from the one
        // it had.
        EXPECT_TRUE(info.scenarioChanged);
        // Saving the loaded copy must give the same bytes, which catches a field that is written
        // but not read, or read into the wrong place.
        EXPECT_EQ(buildSaveFile(*copy, "round trip", view, nullptr), first) << turn;
        // The selection is not saved, and saving does not drop it from the game.
        EXPECT_FALSE(copy->cell(11, 6).hasFlag(cellSelectedStack));
        EXPECT_TRUE(original->cell(11, 6).hasFlag(cellSelectedStack));
        // Checks the last row written: for turn 70 that is row 69, holding 70.
        EXPECT_EQ(copy->history.block[1][std::min(turn, 69)][459], std::min(turn, 69) + 1);
    }
}

TEST(SaveFile, EmailSectionTravelsWithTheFile) {
    auto m = fixtureAtTurn(2);
    m->state.emailMarker = 101;
    emailLog log;
    log.present = true;
    log.value = 3;
    // A pattern that differs from byte to byte, so a log shifted by even one position fails the
    // comparison below.
    for (int i = 0; i < msgLogSize; ++i) log.bytes[i] = static_cast<uint8_t>(i * 7);
    const auto withLog = buildSaveFile(*m, "mail", view, &log);
    const auto withoutLog = buildSaveFile(*m, "mail", view, nullptr);
    EXPECT_EQ(withLog.size(), withoutLog.size() + msgLogSize);
    auto copy = std::make_unique<GameModel>();
    copy->clear();
    SaveFileInfo info;
    ASSERT_EQ(loadSaveBytes(*copy, withLog, info), saveLoaded) << info.error;
    ASSERT_TRUE(info.log.present);
    EXPECT_EQ(std::memcmp(info.log.bytes, log.bytes, msgLogSize), 0);
    EXPECT_EQ(buildSaveFile(*copy, "mail", view, &info.log), withLog);
    // info still holds the log from the load before, so this load has to reset it and not merely
    // leave it alone.
    ASSERT_EQ(loadSaveBytes(*copy, withoutLog, info), saveLoaded) << info.error;
    EXPECT_FALSE(info.log.present);
}

TEST(SaveFile, NameRules) {
    // A name is cut at its first dot, shortened to eight characters and lower-cased, then given
    // the .sav ending: ABCDEFGHIJK becomes abcdefgh.sav.
    const std::pair<const char*, const char*> names[] = {
        {"Game05.SAV", "game05.sav"}, {"ABCDEFGHIJK", "abcdefgh.sav"}, {"tolva", "tolva.sav"}, {"x.y.z", "x.sav"}};
    for (const auto& [given, file] : names) {
        const auto result = saveFileName(given);
        ASSERT_TRUE(result.has_value()) << given;
        EXPECT_EQ(*result, file);
    }
    // Refused names are those with nothing before the dot and those with a separator or a space.
    // Refusing separators keeps a save inside its folder.
    for (const char* refused : {"", ".sav", "..\\x", "a/b", "a\\b", "sp ace"}) EXPECT_FALSE(saveFileName(refused).has_value()) << refused;

    auto m = fixtureAtTurn(1);
    MemoryFileStore files;
    EXPECT_TRUE(saveNamed(*m, files, "Game05.SAV", "named", view));
    EXPECT_NE(files.find(".\\save\\game05.sav"), nullptr);
    EXPECT_FALSE(saveNamed(*m, files, ".hidden", "named", view));
    EXPECT_TRUE(saveToSlot(*m, files, "slot", 3, view));
    EXPECT_NE(files.find(".\\save\\game03.sav"), nullptr);
    EXPECT_TRUE(quickSaveGame(*m, files, view));
    ASSERT_NE(files.find(".\\save\\tolva.sav"), nullptr);
    saveFileHeader h{};
    // Slot 3 is addressed by number, so the name argument stays empty. The two results tell a
    // filled slot from an empty one.
    ASSERT_EQ(readFileHeader(files, "", 2, 3, &h), saveLoaded);
    EXPECT_STREQ(h.description, "slot");
    EXPECT_EQ(readFileHeader(files, "", 2, 4, &h), saveNotFound);
    SaveFileInfo info;
    auto copy = std::make_unique<GameModel>();
    copy->clear();
    ASSERT_EQ(quickLoadGame(*copy, files, info), saveLoaded) << info.error;
    EXPECT_STREQ(info.header.description, "vmt");
    EXPECT_EQ(loadSlot(*copy, files, 7, info), saveNotFound);
    // Slot 7 is a possible slot with no file, whereas 100 is no slot at all, so the two answers
    // differ.
    EXPECT_EQ(loadSlot(*copy, files, 100, info), saveNameRefused);
}

TEST(SaveFile, VersionTable) {
    struct Case {
        int major, minor, patch, result;
    };
    // Versions 1.0.x pass with 0 whatever the patch number here. The others return a code made
    // from the numbers, as 1.1.0 gives 110, except that 0.0.0 gives 9900 and so cannot be mistaken
    // for a pass.
    for (const Case& c : {Case{1, 0, 0, 0}, Case{1, 0, 7, 0}, Case{1, 1, 0, 110}, Case{2, 0, 0, 200}, Case{0, 0, 0, 9900}}) {
        EXPECT_EQ(versionResult(c.major, c.minor, c.patch), c.result) << c.major << "." << c.minor << "." << c.patch;
    }
    // An incompatible e-mail file is checked before anything is applied.
    auto m = fixtureAtTurn(1);
    m->state.emailMarker = 102;
    MemoryFileStore files;
    ASSERT_TRUE(saveEmailTurn(*m, files, "turn3", view, nullptr));
    // A reference into the store, so the change below alters the saved file itself and the next
    // load reads it.
    std::vector<uint8_t>& bytes = files.files.at(MemoryFileStore::key(".\\email\\turn3.eml"));
    bytes[84] = 1;   // minor 1
    auto other = std::make_unique<GameModel>();
    other->clear();
    const auto before = rawBytes(*other);
    SaveFileInfo info;
    EXPECT_EQ(loadEmailFile(*other, files, "turn3", info), 110);
    EXPECT_EQ(rawBytes(*other), before);
    // The header reader reports the same code as the full load, and does so with no header to fill
    // in.
    EXPECT_EQ(readFileHeader(files, "turn3", 3, 0, nullptr), 110);
}

TEST(SaveFile, EmailFileFoundByNameOrDescription) {
    auto m = fixtureAtTurn(1);
    m->state.emailMarker = 101;
    MemoryFileStore files;
    ASSERT_TRUE(saveEmailTurn(*m, files, "Bulge.1", view, nullptr));
    // The description is the name cut at its first '.'.
    EXPECT_NE(files.find(".\\email\\Bulge.1.eml"), nullptr);
    auto copy = std::make_unique<GameModel>();
    copy->clear();
    SaveFileInfo info;
    EXPECT_EQ(loadEmailFile(*copy, files, "Bulge.1", info), saveLoaded) << info.error;
    // No file is called BULGE, so this goes by the description inside the file, without regard to
    // case.
    EXPECT_EQ(loadEmailFile(*copy, files, "BULGE", info), saveLoaded) << info.error;
    EXPECT_EQ(readFileHeader(files, "bulge", 3, 0, nullptr), saveLoaded);
    EXPECT_EQ(loadEmailFile(*copy, files, "nobody", info), saveNotFound);
    // Cutting at the first dot leaves an empty description, so nothing is saved.
    EXPECT_FALSE(saveEmailTurn(*m, files, ".x", view, nullptr));
}

TEST(SaveFile, NetworkFileOfTheGuestSwapsControllersOnTheHost) {
    auto guestSide = fixtureAtTurn(3);
    // The model stands for the guest's machine. Controller numbers are relative to the machine
    // that holds them, which is why the same file must read differently on the other side.
    guestSide->machine.networkGame = true;
    guestSide->machine.localPlayer = 1;
    guestSide->state.allied.controller = 2;   // the host plays the Allies
    guestSide->state.axis.controller = 3;
    MemoryFileStore files;
    ASSERT_TRUE(saveNetworkFile(*guestSide, files, "game", view));
    auto host = std::make_unique<GameModel>();
    host->clear();
    host->machine.networkGame = true;
    // The file was written by player 1 and is read by player 0. That difference calls for the
    // swap, turning 2 and 3 into 3 and 2.
    host->machine.localPlayer = 0;
    SaveFileInfo info;
    ASSERT_EQ(loadNetworkFile(*host, files, "game", info), saveLoaded) << info.error;
    EXPECT_TRUE(info.controllersSwapped);
    EXPECT_EQ(host->state.allied.controller, 3);
    EXPECT_EQ(host->state.axis.controller, 2);
    // Loaded back on the guest itself nothing is swapped.
    ASSERT_EQ(loadNetworkFile(*guestSide, files, "game", info), saveLoaded);
    EXPECT_FALSE(info.controllersSwapped);
    // A name with a path in it is refused before any file is looked for.
    EXPECT_EQ(loadNetworkFile(*host, files, "../game", info), saveNameRefused);
}

// A network game resumed from its file finds its message log again, as an e-mail game does;
// files written before the log was kept still load, and a log cut short is refused whole.
TEST(SaveFile, NetworkFileKeepsTheMessageLog) {
    auto m = fixtureAtTurn(3);
    m->machine.networkGame = true;
    ASSERT_TRUE(setGameFileName(m->state, "Ardtest", true));
    ChatLog chat;
    chat.append(forceAxis, "[ Turn  3 ] hold the bridge");
    chat.append(forceUS, "[ Turn  3 ] too late");
    MemoryFileStore files;
    ASSERT_TRUE(saveNetworkTurn(*m, files, view, nullptr, &chat));
    // saveNetworkTurn takes the file name from the game itself, so the test asks for it the same
    // way instead of assuming it.
    const auto name = checkedGameFileName(m->state, true);
    ASSERT_TRUE(name.has_value());
    const emailLog part = chat.toFile();
    ASSERT_TRUE(saveNetworkFile(*m, files, "withlog", view, &part));
    ASSERT_TRUE(saveNetworkFile(*m, files, "nolog", view));
    // Written with the plain save builder and no log, to stand for a file from before the log was
    // kept.
    ASSERT_TRUE(files.write(".\\network\\older.net", buildSaveFile(*m, "older", view, nullptr)));
    struct Case {
        std::string file;
        bool hasLog;
    };
    for (const Case& c : {Case{*name, true}, Case{"withlog", true}, Case{"nolog", false}, Case{"older", false}}) {
        SCOPED_TRACE(c.file);
        // Starts at turn 1, so finding turn 3 afterwards proves that the file's state was applied.
        auto loaded = fixtureAtTurn(1);
        SaveFileInfo info;
        ASSERT_EQ(loadNetworkFile(*loaded, files, c.file, info), saveLoaded) << info.error;
        EXPECT_EQ(loaded->state.turn, 3);
        ASSERT_EQ(info.log.present, c.hasLog);
        if (!c.hasLog) continue;
        ChatLog back;
        ASSERT_EQ(back.readFromFile(info.log), ChatLog::ReadResult::taken);
        EXPECT_EQ(back.record()->linesUsed, 2);
        EXPECT_STREQ(back.record()->lines[1], "[ Turn  3 ] too late");
    }
    // Takes 100 bytes off the end, where the log lies, while everything before it stays sound. The
    // load must still not apply the sound part.
    std::vector<uint8_t> cut = buildNetworkFile(*m, "cut", view, &part);
    cut.resize(cut.size() - 100);
    ASSERT_TRUE(files.write(".\\network\\cut.net", cut));
    auto target = fixtureAtTurn(5);
    SaveFileInfo info;
    EXPECT_EQ(loadNetworkFile(*target, files, "cut", info), saveMalformed);
    EXPECT_EQ(target->state.turn, 5);
}

TEST(SaveFile, DamagedFilesAreRefusedAndChangeNothing) {
    auto m = fixtureAtTurn(2);
    m->state.emailMarker = 101;
    emailLog log;
    log.present = true;
    const std::vector<uint8_t> whole = buildSaveFile(*m, "damaged", view, &log);
    auto target = fixtureAtTurn(5);
    const auto before = rawBytes(*target);
    SaveFileInfo info;
    // Tries every shorter length, the empty file included, so a cut inside any section is covered.
    // The ASSERT stops at the first wrong answer instead of reporting thousands.
    for (size_t length = 0; length < whole.size(); ++length) {
        ASSERT_EQ(loadSaveBytes(*target, whole.data(), length, info), saveMalformed) << length;
    }
    // Each a few bytes written at an offset of the file.
    struct Corruption {
        const char* what;
        size_t offset;
        std::vector<uint8_t> bytes;
    };
    // The offsets below are positions in the saved file, written out by hand. Any change to the
    // file layout has to be followed here, or a case will damage a different field than its label
    // says.
    constexpr size_t state = 94;
    constexpr size_t unit1 = 57686 + 13500 + 42;
    // The slot number written here is 0x0384 = 900, low byte first, well past the last unit slot.
    constexpr size_t withdrawals = 103446 + 5200;
    // Multi-byte values are given low byte first. The history hex FF 0F is 0x0FFF, which unpacks
    // to x 63 and y 63, and y may not exceed 54.
    const Corruption corruptions[] = {
        {"turn beyond 70", state + 0, {71}},
        {"side to move", state + 4, {9}},
        {"unit hex", unit1 + 31, {200}},
        {"history turn", saveFixedSize, {71}},
        {"history hex", saveFixedSize + 4 + 2, {0xFF, 0x0F}},
        {"history hex of the last turn kept", whole.size() - msgLogSize - 4, {0xFF, 0x0F}},
        {"description without its end", 0, std::vector<uint8_t>(80, 'x')},
        {"player number 7", 80, {7, 0}},
        {"map view origin", 90, {200, 0}},
        {"scenario name leaving the folder", state + 14, {'.', '.', '/', 'x', 0}},
        {"scenario title without its end", state + 23, std::vector<uint8_t>(19, 'x')},
        {"e-mail marker", state + 66, {150, 0}},
        {"time limit", state + 162, {16, 0}},
        {"view bounds reversed", state + 72, {60, 0, 0, 0}},
        {"step of a unit", unit1 + 36, {3, 2}},
        {"unit slot of a withdrawal", withdrawals + 4, {0x84, 0x03}},
    };
    for (const Corruption& c : corruptions) {
        std::vector<uint8_t> bad = whole;
        // Overwrites in place, so the length stays right and the refusal must come from the
        // contents.
        std::copy(c.bytes.begin(), c.bytes.end(), bad.begin() + static_cast<std::ptrdiff_t>(c.offset));
        EXPECT_EQ(loadSaveBytes(*target, bad, info), saveMalformed) << c.what;
    }
    // Bytes after the end: the file is not what its own fields say it is.
    for (const size_t extra : {size_t{1}, size_t{2}, size_t{msgLogSize}, size_t{4096}}) {
        std::vector<uint8_t> longer = whole;
        longer.resize(whole.size() + extra, 0xAB);
        EXPECT_EQ(loadSaveBytes(*target, longer, info), saveMalformed) << extra;
        EXPECT_EQ(info.error, "bytes after the end of the file");
    }
    // One comparison after all the refusals is enough, since the same target was used throughout
    // and any partial write would still be there.
    EXPECT_EQ(rawBytes(*target), before);
    // The untouched file still loads: every refusal above is the corruption's doing.
    EXPECT_EQ(loadSaveBytes(*target, whole, info), saveLoaded) << info.error;
}

// The game's name in a file names the turn files still to come, so a file whose name is not
// one to ten letters and digits ('_' too outside network play) is refused whole, whatever
// else is sound: e-mail and network files must have one, any other file may have none.
TEST(SaveFile, AGameNameThatIsNoNameIsRefusedAtLoad) {
    // The three outcomes differ because the rule does: an underscore is allowed outside network
    // play, and an empty name is allowed only for a solo save.
    struct Case {
        const char* name;
        bool email, network, solo;   // loads as an e-mail file, a network file, a solo save
    };
    const Case cases[] = {
        {"Bastogne", true, true, true},
        {"Bulge44", true, true, true},
        {"my_game", true, false, true},
        {"", false, false, true},
        {"../../x", false, false, false},
        {"a b", false, false, false},
        {"abcdefghijk", false, false, false},
        {"abcdefghijklmn", false, false, false},   // fills the field: no end
        {"x.eml", false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("game name '") + c.name + "'");
        auto m = fixtureAtTurn(2);
        // Written as a forged file would hold it, past the checks of the game's own entry.
        std::memset(m->state.gameFileName, 0, sizeof m->state.gameFileName);
        // Copies the characters without a terminator. Shorter names end in the zeros set above,
        // while the 14-character one leaves the field with no end.
        std::memcpy(m->state.gameFileName, c.name, std::strlen(c.name));
        MemoryFileStore files;
        m->state.emailMarker = 101;
        ASSERT_TRUE(files.write(".\\email\\Forged.eml", buildSaveFile(*m, "Forged", view, nullptr)));
        // An e-mail game stored in an ordinary save slot. The marker in its state, not the folder,
        // decides that it must have a name.
        ASSERT_TRUE(files.write(".\\save\\game01.sav", buildSaveFile(*m, "e-mail game", view, nullptr)));
        // The marker is read when a file is built, so it has to be cleared here, after the two
        // e-mail files and before the other two.
        m->state.emailMarker = 0;
        ASSERT_TRUE(files.write(".\\network\\forged.net", buildNetworkFile(*m, "forged", view, nullptr)));
        ASSERT_TRUE(files.write(".\\save\\game02.sav", buildSaveFile(*m, "solo game", view, nullptr)));
        struct Load {
            const char* what;
            bool loads;
            std::function<int(GameModel&, SaveFileInfo&)> load;
        };
        const Load loads[] = {
            {"e-mail file", c.email, [&](GameModel& g, SaveFileInfo& i) { return loadEmailFile(g, files, "Forged", i); }},
            {"e-mail game's save", c.email, [&](GameModel& g, SaveFileInfo& i) { return loadSlot(g, files, 1, i); }},
            {"network file", c.network, [&](GameModel& g, SaveFileInfo& i) { return loadNetworkFile(g, files, "forged", i); }},
            {"solo save", c.solo, [&](GameModel& g, SaveFileInfo& i) { return loadSlot(g, files, 2, i); }},
        };
        // Every load gets its own target, so an accepted file cannot affect the comparison made
        // for a refused one.
        for (const Load& l : loads) {
            auto target = fixtureAtTurn(5);
            const auto before = rawBytes(*target);
            SaveFileInfo info;
            const int result = l.load(*target, info);
            if (l.loads) {
                EXPECT_EQ(result, saveLoaded) << l.what << ": " << info.error;
                continue;
            }
            EXPECT_EQ(result, saveMalformed) << l.what;
            EXPECT_EQ(info.error, "The game name is not 1-10 letters/digits") << l.what;
            EXPECT_EQ(rawBytes(*target), before) << l.what << ": nothing of the file was applied";
        }
    }
}

// The engine's files: saves land in the user folder through the path resolver.
TEST(SaveFile, EngineFilesWriteReadAndList) {
    // Must come before any file is touched: it supplies the temporary folders that the store's
    // paths resolve to, and has to live until the last read.
    vorn::test::TempRoots roots;
    EngineFileStore files;
    auto m = fixtureAtTurn(1);
    m->state.emailMarker = 101;
    ASSERT_TRUE(saveToSlot(*m, files, "on disk", 5, view));
    ASSERT_TRUE(saveEmailTurn(*m, files, "Mail1", view, nullptr));
    EXPECT_TRUE(std::filesystem::exists(roots.roots.userDir / "save" / "game05.sav"));
    const auto listed = files.list(".\\email", ".eml");
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_EQ(listed[0], "Mail1.eml");
    auto copy = std::make_unique<GameModel>();
    copy->clear();
    SaveFileInfo info;
    ASSERT_EQ(loadSlot(*copy, files, 5, info), saveLoaded) << info.error;
    EXPECT_STREQ(info.header.description, "on disk");
    // The file on disk is Mail1.eml. The different case must still find it, as it does with the
    // store held in memory.
    EXPECT_EQ(loadEmailFile(*copy, files, "MAIL1", info), saveLoaded) << info.error;
    std::vector<uint8_t> bytes;
    // The limit of 1000 bytes is far below the size of a save, so the read is refused for size. A
    // missing file gives a different answer.
    EXPECT_EQ(files.read(".\\save\\game05.sav", 1000, bytes), GameFileStore::ReadResult::tooLarge);
    EXPECT_EQ(files.read(".\\save\\none.sav", 1000, bytes), GameFileStore::ReadResult::missing);
}

// A save that cannot be completed must not cost the player the game already in the slot.
TEST(SaveFile, AFailedOrInterruptedSaveKeepsTheSlotsPreviousFile) {
    vorn::test::TempRoots roots;
    EngineFileStore files;
    auto early = fixtureAtTurn(1);
    ASSERT_TRUE(saveToSlot(*early, files, "early", 3, view));
    ASSERT_TRUE(quickSaveGame(*early, files, view));
    const auto slotPath = roots.roots.userDir / "save" / "game03.sav";
    const auto quickPath = roots.roots.userDir / "save" / "tolva.sav";
    // Both files are kept as they are now, so that later checks can compare contents and not
    // merely existence.
    const std::string slotBefore = vorn::test::TempRoots::read(slotPath);
    const std::string quickBefore = vorn::test::TempRoots::read(quickPath);

    // A late game's file is larger than the old 200,000-byte rule of thumb: a disc with just
    // over that free must refuse it rather than leave a cut-off save.
    auto late = fixtureAtTurn(50);
    const size_t lateSize = buildSaveFile(*late, "late", view, nullptr).size();
    // Guards the test itself: if the late file were smaller than the pretended free space, the
    // save would rightly succeed and the checks below would mean nothing.
    ASSERT_GT(lateSize, 200000u);
    vorn::os::setFreeSpaceFunction([](const std::filesystem::path&) { return std::optional<uint64_t>(200001); });
    EXPECT_FALSE(saveToSlot(*late, files, "late", 3, view));
    EXPECT_FALSE(quickSaveGame(*late, files, view));
    // The replacement applies to the whole process, so it is removed before the later saves,
    // including the one in the child process.
    vorn::os::setFreeSpaceFunction(nullptr);
    EXPECT_EQ(vorn::test::TempRoots::read(slotPath), slotBefore);
    EXPECT_EQ(vorn::test::TempRoots::read(quickPath), quickBefore);

    // The program dies between writing the new file and giving it the slot's name.
    const pid_t child = ::fork();
    if (child == 0) {
        // The hook runs once the new file is written but before it is renamed. _exit ends the
        // child without running destructors, so the temporary folders that the parent still uses
        // are not cleaned up by it.
        vorn::os::setBeforeReplaceRenameHook([](const std::filesystem::path&) { ::_exit(7); });
        saveToSlot(*late, files, "late", 3, view);
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // Status 7 can only come from the hook. A status of 0 would mean that the save ran to its end
    // and the interruption was never tested.
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 7);
    EXPECT_EQ(vorn::test::TempRoots::read(slotPath), slotBefore);

    auto loaded = std::make_unique<GameModel>();
    loaded->clear();
    SaveFileInfo info;
    ASSERT_EQ(loadSlot(*loaded, files, 3, info), saveLoaded) << info.error;
    EXPECT_STREQ(info.header.description, "early");
    EXPECT_EQ(loaded->state.turn, 1);
    // With room again the late game saves.
    EXPECT_TRUE(saveToSlot(*late, files, "late", 3, view));
    // lateSize was measured with the same description and view, so an equal size shows that the
    // complete file replaced the early one.
    EXPECT_EQ(std::filesystem::file_size(slotPath), lateSize);
}
