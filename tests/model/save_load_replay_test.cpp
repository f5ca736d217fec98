// A solo game of the seeded random player, saved at a random point through the save-file
// writer, loaded into a fresh machine as a new run of the program would (or back over the
// same game after it went on a few actions), and played on: it ends in the same state as the
// game played straight through. A load over a game in play leaves nothing of that game's
// step costs or pending undo behind.
#include <cstring>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "game/harness/GameMsgBus.h"
#include "game/model/rules/movement.h"
#include "game/model/files/saveFiles.h"
#include "game/model/messages/stateHash.h"
#include "tests/model/whole_game_support.h"

using namespace tavik;
using namespace tavik::test;

namespace {

struct SoloRun {
    uint64_t finalHash = 0;
    uint64_t hashAtSave = 0;   // of the machine that goes on, just after the save point
    int actions = 0;
    bool ended = false;
    bool saved = false;
    uint32_t refused = 0;
    std::string error;
};

// One machine of a solo game with both sides played by people.
struct SoloMachine {
    explicit SoloMachine(std::unique_ptr<GameModel> m) : model(std::move(m)), playing(*model) { playing.dispatcher().setPort(&port); }
    std::unique_ptr<GameModel> model;
    PlayingMachine playing;
    SoloMsgPort port;
};

enum class SaveMode {
    none,          // played straight through
    commitOnly,    // at the save point only the pending move is made final, as saving does
    freshMachine,  // saved, then loaded by a new run of the program
    overLiveGame,  // saved, played on a few actions, then loaded back over that game
};

// Plays the fixture game of `seed`, saving to a slot after action `saveAt`.
SoloRun playSolo(const GameModel& start, uint32_t seed, int saveAt, SaveMode mode, int playOn = 0) {
    SoloRun run;
    vorn::Dice modelDice;
    modelDice.setSeed(5000 + seed);
    vorn::Dice choices;
    choices.setSeed(seed + 31);

    auto first = std::make_unique<GameModel>(start);
    first->state.allied.controller = controllerHuman;
    first->state.axis.controller = controllerHuman;
    first->dice = &modelDice;
    auto solo = std::make_unique<SoloMachine>(std::move(first));
    auto player = std::make_unique<RandomPlayer>(solo->playing.dispatcher(), solo->playing.moves(), seed);
    uint32_t refused = 0;
    MemoryFileStore files;
    // The dice as they were at the save: the game loaded back over a live one goes on with
    // the rolls the straight game had from there.
    vorn::Dice savedDice[3];
    int loadAfter = -1;

    HeadlessMachine* m = &solo->playing.machine;
    m->startNewGame();
    bool resumed = false;   // a loaded game goes on with the phase it was saved in
    auto loadInto = [&](SoloMachine& target) -> bool {
        SaveFileInfo info;
        if (loadSlot(*target.model, files, 1, info) != saveLoaded) {
            run.error = "not loaded: " + info.error;
            return false;
        }
        target.playing.machine.sequence().nextForceTurn(1);
        resumed = true;
        return true;
    };
    for (int guard = 0; guard < 20000; ++guard) {
        m->runQueuedCommands();
        if (m->gameOver()) break;
        if (m->turnScreenShown()) {
            m->turnScreenKey();
            continue;
        }
        if (!m->phaseRunning() && !resumed) break;
        if (choices.roll(1, 6, 0, 0) == 1) {
            resumed = false;
            if (m->phaseRunning()) m->passTurn();
            else solo->playing.dispatcher().postWord(gmEndTurn, 0);
            continue;
        }
        player->act();
        ++run.actions;
        if (run.actions == loadAfter) {
            loadAfter = -1;
            run.actions = saveAt;
            modelDice = savedDice[0];
            player->dice() = savedDice[1];
            choices = savedDice[2];
            if (!loadInto(*solo)) return run;
            run.hashAtSave = sharedStateHash(*solo->model);
            continue;
        }
        if (run.actions != saveAt || run.saved) continue;

        run.saved = true;
        MoveRules* moves = &solo->playing.moves();
        if (mode == SaveMode::commitOnly) {
            moves->commitUndo();
            run.hashAtSave = sharedStateHash(*solo->model);
            continue;
        }
        // The game session commits the pending undo before the save writes.
        const bool written = saveToSlot(*solo->model, files, "random point", 1, saveViewState{});
        if (moves->undoAvailable()) {
            run.error = "the save left the undo pending";
            return run;
        }
        if (!written) {
            run.error = "not saved";
            return run;
        }
        if (mode == SaveMode::overLiveGame) {
            savedDice[0] = modelDice;
            savedDice[1] = player->dice();
            savedDice[2] = choices;
            loadAfter = saveAt + playOn;
            continue;
        }
        // A new run of the program: a cleared model with this machine's options and dice.
        auto fresh = std::make_unique<GameModel>();
        fresh->clear();
        fresh->options = solo->model->options;
        fresh->dice = &modelDice;
        refused += solo->playing.dispatcher().refusedCount();
        solo = std::make_unique<SoloMachine>(std::move(fresh));
        auto next = std::make_unique<RandomPlayer>(solo->playing.dispatcher(), solo->playing.moves(), 0);
        next->dice() = player->dice();
        player = std::move(next);
        m = &solo->playing.machine;
        if (!loadInto(*solo)) return run;
        run.hashAtSave = sharedStateHash(*solo->model);
    }
    if (loadAfter >= 0) run.error = "the game ended before it was loaded back";
    run.ended = m->gameOver();
    run.finalHash = sharedStateHash(*solo->model);
    run.refused = refused + solo->playing.dispatcher().refusedCount();
    return run;
}

TEST(SaveLoadReplay, GameSavedAndLoadedAtARandomPointEndsAsPlayedStraight) {
    auto start = std::make_unique<GameModel>();
    wholeGameFixture(*start, 3);
    vorn::Dice pick;
    pick.setSeed(424242);
    for (uint32_t seed = 1; seed <= 8; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        const SoloRun whole = playSolo(*start, seed, 0, SaveMode::none);
        ASSERT_TRUE(whole.ended);
        ASSERT_GT(whole.actions, 12);
        const int saveAt = pick.roll(1, whole.actions - 10, 0, 0);
        const int playOn = pick.roll(1, 8, 0, 0);
        const SoloRun straight = playSolo(*start, seed, saveAt, SaveMode::commitOnly);
        ASSERT_TRUE(straight.ended);
        for (const SaveMode mode : {SaveMode::freshMachine, SaveMode::overLiveGame}) {
            SCOPED_TRACE(mode == SaveMode::freshMachine ? "loaded by a new run" : "loaded over the game played on");
            const SoloRun loaded = playSolo(*start, seed, saveAt, mode, playOn);
            ASSERT_TRUE(loaded.error.empty()) << loaded.error;
            ASSERT_TRUE(loaded.saved);
            EXPECT_EQ(loaded.hashAtSave, straight.hashAtSave) << "just after the load, action " << saveAt;
            EXPECT_TRUE(loaded.ended);
            EXPECT_EQ(loaded.actions, straight.actions);
            EXPECT_EQ(loaded.finalHash, straight.finalHash) << "saved after action " << saveAt << " of " << whole.actions;
            EXPECT_EQ(straight.refused + loaded.refused, 0u);
        }
    }
}

// A game loaded over another one in play: nothing derived from the replaced game survives.
TEST(LoadOverALiveGame, StepCostsFollowTheLoadedMap) {
    auto saved = std::make_unique<GameModel>();
    wholeGameFixture(*saved, 3);
    const std::vector<uint8_t> bytes = buildSaveFile(*saved, "before", saveViewState{}, nullptr);
    buildMoveTables(*saved);

    // The game in play has another map: a road and a strip of hexes without an owner.
    auto live = std::make_unique<GameModel>(*saved);
    for (int y = 1; y <= fixtureRows; ++y) {
        live->cell(4, y).setOwner(sideNone);
        live->cell(9, y).setRoadClass(1);
        live->cell(9, y).setRoadLinks(0x3F);
    }
    buildMoveTables(*live);
    ASSERT_NE(std::memcmp(live->rules.movement.tables, saved->rules.movement.tables, sizeof(saved->rules.movement.tables)), 0);

    SaveFileInfo info;
    ASSERT_EQ(loadSaveBytes(*live, bytes, info), saveLoaded) << info.error;
    EXPECT_EQ(std::memcmp(live->rules.movement.tables, saved->rules.movement.tables, sizeof(saved->rules.movement.tables)), 0);
    EXPECT_EQ(moveCostInDirection(*live, 4, 5, dirN, 1, 0), moveCostInDirection(*saved, 4, 5, dirN, 1, 0));
    EXPECT_NE(moveCostInDirection(*live, 4, 5, dirN, 1, 0), 0);
}

TEST(LoadOverALiveGame, AMoveMadeBeforeTheLoadCannotBeTakenBack) {
    auto start = std::make_unique<GameModel>();
    wholeGameFixture(*start, 3);
    start->state.allied.controller = controllerHuman;
    start->state.axis.controller = controllerHuman;
    SoloMachine solo(std::move(start));
    GameModel& model = *solo.model;
    const std::vector<uint8_t> bytes = buildSaveFile(model, "before the move", saveViewState{}, nullptr);
    const uint64_t savedHash = sharedStateHash(model);

    // The Axis unit at (8, 5) moves north one hex: the move can be taken back.
    auto moveNorth = [&] {
        solo.playing.moves().selectStackOfUnit(5);
        moveOrder o = model.order;
        o.path[0] = dirN + 1;
        o.pathLength = 1;
        o.destX = 8;
        o.destY = 4;
        return solo.playing.dispatcher().postRecord(gmMoveOrder, o);
    };
    ASSERT_TRUE(moveNorth());
    ASSERT_EQ(model.unit(5).hexY, 4);
    ASSERT_TRUE(solo.playing.moves().undoAvailable());
    const moveOrder undoOrder = solo.playing.moves().undoRecord().order;

    SaveFileInfo info;
    ASSERT_EQ(loadSaveBytes(model, bytes, info), saveLoaded) << info.error;
    ASSERT_EQ(sharedStateHash(model), savedHash);
    EXPECT_FALSE(solo.playing.moves().undoAvailable());
    EXPECT_FALSE(solo.playing.moves().sendUndo());
    EXPECT_FALSE(solo.playing.moves().sendMoveCommit(0));
    // An undo that arrives all the same restores nothing of the game that was replaced.
    solo.playing.dispatcher().postRecord(gmMoveUndo, undoOrder);
    EXPECT_EQ(sharedStateHash(model), savedHash);

    // A move of the loaded game can be taken back as usual.
    ASSERT_TRUE(moveNorth());
    ASSERT_TRUE(solo.playing.moves().undoAvailable());
    ASSERT_TRUE(solo.playing.moves().sendUndo());
    EXPECT_EQ(sharedStateHash(model), savedHash);
}

} // namespace
