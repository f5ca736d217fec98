// The end of the game: whose outcome each machine shows (through the turn sequence, so that
// the sides the computer played count as the computer's), the zoom of the end picture through
// the engine's waits, and the end screen's buttons in the headless program.
#include "tests/screens/gameDataFixture.h"

#include "engine/display/xcBmap.h"
#include "engine/display/xcBmapList.h"
#include "engine/controls/xcControl.h"
#include "engine/controls/xcScreen.h"
#include "engine/input/xcTimer.h"
#include "engine/window/xcVorn.h"
#include "game/harness/GameMsgBus.h"
#include "game/harness/fixtureModel.h"
#include "game/harness/headlessPlay.h"
#include "game/model/rules/victoryPoints.h"
#include "game/screens/play/endOfGame.h"
#include "game/screens/play/mapScreen.h"
#include "game/screens/common/messageBox.h"

#include <fstream>
#include <iterator>
#include <string>

namespace screentest {
namespace {

using namespace tavik;
using namespace tavik::screens;

// Makes the Allied projected total exceed the Axis total by `lead` (negative: fall behind) by
// changing what the cities hold from earlier turns.
void setLead(GameModel& m, int lead) {
    for (int i = 0; i < cityCount; ++i) {
        for (bool alliedField : {true, false}) {
            const VictoryProjection p = projectVictoryTotals(m);
            const int need = lead - (p.projected[0] - p.projected[1]);
            if (need == 0) return;
            int16_t& field = alliedField ? m.victory.cities[i].alliedAccumulated : m.victory.cities[i].axisAccumulated;
            const int16_t before = field;
            field = static_cast<int16_t>(field + (alliedField ? need : -need));
            const VictoryProjection q = projectVictoryTotals(m);
            if (q.projected[0] - q.projected[1] != lead) field = before;
        }
    }
}

int lead(const GameModel& m) {
    const VictoryProjection p = projectVictoryTotals(m);
    return p.projected[0] - p.projected[1];
}

TEST(EndingCode, EachMachineShowsTheOutcomeOfItsPlayer) {
    struct Case {
        const char* what;
        EndingSituation situation;
        int16_t code;
    };
    // alliedWon, network, mayActHere, sideToMove, email, alliedHuman, axisHuman
    const Case cases[] = {
        {"both human, Allies ahead", {true, false, false, sideAxis, false, true, true}, endingAlliedVictory},
        {"both human, tie", {false, false, false, sideAxis, false, true, true}, endingAxisVictory},
        {"Axis human alone, Allies ahead", {true, false, false, sideAxis, false, false, true}, endingAxisDefeat},
        {"Allies human alone, behind", {false, false, false, sideAxis, false, true, false}, endingAlliedDefeat},
        {"two computer sides", {false, false, false, sideAxis, false, false, false}, endingAlliedDefeat},
        {"e-mail", {true, false, false, sideAllied, true, true, true}, endingAxisDefeat},
        {"network, acting machine, Axis to move", {true, true, true, sideAxis, false, true, true}, endingAxisDefeat},
        {"network, watching machine, Axis to move", {true, true, false, sideAxis, false, true, true}, endingAlliedVictory},
    };
    for (const Case& c : cases) EXPECT_EQ(endingCodeFor(c.situation), c.code) << c.what;
}

// A solo game played to its end through the turn sequence: the computer's side is handed to a
// person after the last turn, and the outcome still is the one of the side a person played.
TEST(EndingCode, ASoloGameShowsThePersonsSideAfterTheSequenceHandsTheComputersSideOver) {
    struct Case {
        const char* what;
        int16_t alliedController, axisController;
        int lead;
        int16_t code;
    };
    const Case cases[] = {
        {"Axis computer, Allies human and ahead", controllerHuman, controllerComputer, 5, endingAlliedVictory},
        {"Axis computer, Allies human and behind", controllerHuman, controllerComputer, -5, endingAlliedDefeat},
        {"Allied computer, Axis human, Allies ahead", controllerComputer, controllerHuman, 5, endingAxisDefeat},
        {"both human, equal totals", controllerHuman, controllerHuman, 0, endingAxisVictory},
    };
    for (const Case& c : cases) {
        auto model = std::make_unique<GameModel>();
        buildFixtureModel(*model);
        model->state.lastTurn = 2;
        model->state.allied.controller = c.alliedController;
        model->state.axis.controller = c.axisController;
        HeadlessMachine machine(*model);
        playPassOnly(machine, 40);
        ASSERT_TRUE(machine.gameOver()) << c.what;
        // The sequence handed every side to people, as it does to let the game go on.
        EXPECT_EQ(model->state.allied.controller, controllerHuman) << c.what;
        EXPECT_EQ(model->state.axis.controller, controllerHuman) << c.what;
        setLead(*model, c.lead);
        ASSERT_EQ(lead(*model), c.lead) << c.what;
        const EndingSituation s =
            endingSituationOf(*model, machine.dispatcher(), machine.endedAlliedHuman(), machine.endedAxisHuman());
        EXPECT_EQ(endingCodeFor(s), c.code) << c.what;
    }
}

// Two machines of a network game on the test bus play to the end: the host (Allies) and the
// guest (Axis) each see their own side's outcome.
TEST(EndingCode, NetworkHostAndGuestEachSeeTheirOwnSidesOutcome) {
    auto hostModel = std::make_unique<GameModel>();
    auto guestModel = std::make_unique<GameModel>();
    buildFixtureModel(*hostModel);
    hostModel->state.lastTurn = 2;
    *guestModel = *hostModel;
    HeadlessMachine host(*hostModel), guest(*guestModel);
    GameMsgBus bus(host.dispatcher(), guest.dispatcher());
    HeadlessMachine* machines[2] = {&host, &guest};
    host.startNewGame();
    guest.startNewGame();
    for (int round = 0; round < 200 && !(host.gameOver() && guest.gameOver()); ++round) {
        for (HeadlessMachine* m : machines) {
            m->turnScreenTick();
            bus.deliverAll();
        }
        for (HeadlessMachine* m : machines) {
            m->turnScreenKey();
            bus.deliverAll();
        }
        for (HeadlessMachine* m : machines) {
            m->runQueuedCommands();
            bus.deliverAll();
        }
        for (HeadlessMachine* m : machines) {
            m->passTurn();
            bus.deliverAll();
        }
        for (HeadlessMachine* m : machines) {
            m->runQueuedCommands();
            bus.deliverAll();
        }
    }
    ASSERT_TRUE(host.gameOver());
    ASSERT_TRUE(guest.gameOver());
    for (int allies : {4, -4}) {
        setLead(*hostModel, allies);
        setLead(*guestModel, allies);
        const int16_t onHost = endingCodeFor(endingSituationOf(*hostModel, host.dispatcher(), true, true));
        const int16_t onGuest = endingCodeFor(endingSituationOf(*guestModel, guest.dispatcher(), true, true));
        EXPECT_EQ(onHost, allies > 0 ? endingAlliedVictory : endingAlliedDefeat) << allies;
        EXPECT_EQ(onGuest, allies > 0 ? endingAxisDefeat : endingAxisVictory) << allies;
    }
}

// The closing texts are one per ending code, shown at the end of every scenario (the short ones
// end in December, the campaign in January): none names a month or a date only some reach.
TEST(ClosingTexts, NameNoMonthThatOnlySomeScenariosReach) {
    for (const char* ending : {"alvictory", "aldefeat", "axvictory", "axdefeat"}) {
        const std::string path = std::string(VORN_SOURCE_DIR) + "/data/eanim/" + ending + ".txt";
        std::ifstream in(path);
        ASSERT_TRUE(in.good()) << path;
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        for (const char* word : {"December", "January", "February", "Christmas", "New Year", "1945"})
            EXPECT_EQ(text.find(word), std::string::npos) << ending << " names " << word;
    }
}

TEST(EndingZoom, EveryStepSplitsTheCentreIntoTheFourCornersAndTheLastIsThePicture) {
    for (int32_t step = 1; step <= kZoomSteps; ++step) {
        ZoomPiece p[4];
        zoomPieces(step, p);
        for (const ZoomPiece& piece : p) {
            EXPECT_EQ(piece.width, 16 * step);
            EXPECT_EQ(piece.height, 12 * step);
        }
        // The quarters meet in the centre of the picture and sit in the corners of the screen.
        EXPECT_EQ(p[0].sourceX + p[0].width, 320);
        EXPECT_EQ(p[3].sourceY, 240);
        EXPECT_EQ(p[3].screenX + p[3].width, 640);
        EXPECT_EQ(p[3].screenY + p[3].height, 480);
    }
    ZoomPiece last[4];
    zoomPieces(kZoomSteps, last);
    for (const ZoomPiece& piece : last) {
        EXPECT_EQ(piece.sourceX, piece.screenX);
        EXPECT_EQ(piece.sourceY, piece.screenY);
    }
}

// The program, headless, with a game of the code-built fixture that has passed its last turn.
class EndOfGame : public GameDataTest {
protected:
    void SetUp() override {
        makeData();
        boot();
        buildFixtureModel(gameModel());
        gameModel().state.turn = 3;
        gameModel().state.lastTurn = 2;
        gameModel().state.endOfGameShown = 1;
    }
    void TearDown() override {
        GameDataTest::TearDown();
        gameModel() = GameModel{};
    }
    void click(int32_t id) { xScreenStack->xDispatchEvent(xcEvent::make(xk_EVENT_CLICK, id, 0, 0, 0, 0, 0)); }
    int32_t top() const { return xScreenStack->xCurrentScreenId(); }
    int16_t controlState(int32_t id) const {
        auto* c = dynamic_cast<xcControl*>(xScreenStack->xFindElement(id));
        return c != nullptr ? c->xGetState() : -1;
    }
};

TEST_F(EndOfGame, TheZoomEndsOnTheWholeEndPictureAndTheScreenShowsTextAndEmblem) {
    setLead(gameModel(), 3);
    const uint64_t before = clock.nowMs64();
    ASSERT_TRUE(zoomEndPicture(endingAlliedVictory));
    // Twenty steps of 100 ms through the engine's waits.
    EXPECT_GE(clock.nowMs64() - before, 2000u);
    xcBmap* picture = xFindBmap(118);
    ASSERT_NE(picture, nullptr);
    ASSERT_TRUE(picture->xIsLoaded());
    const auto& shown = platform.nullPresenter();
    // Every pixel but those under the pointer (16 x 16 where the mouse last was).
    size_t differing = 0;
    for (int32_t y = 0; y < 480; ++y)
        for (int32_t x = 0; x < 640; ++x) {
            const bool underPointer = x >= xMouseX && x < xMouseX + 16 && y >= xMouseY && y < xMouseY + 16;
            if (!underPointer && shown.pixelAt(x, y) != picture->xSurface()[static_cast<size_t>(y) * picture->xSurfacePitch() + x]) {
                if (differing == 0) ADD_FAILURE() << "first difference at " << x << "," << y;
                ++differing;
            }
        }
    EXPECT_EQ(differing, 0u);

    doGameEndAnimation(true, true);
    EXPECT_EQ(shownEndingCode(), endingAlliedVictory);
    ASSERT_EQ(top(), ids::streamOfScreen(ids::screenEndOfGame));
    EXPECT_GE(closingTextPages(), 1);
    // The Allied emblem stands on the picture at 342,98: its centre is no longer the scene.
    xcBmap* emblems = xFindBmap(119);
    ASSERT_NE(emblems, nullptr);
    const int32_t cx = kEndEmblemX + kEndEmblemWidth / 2, cy = kEndEmblemY + kEndEmblemHeight / 2;
    EXPECT_EQ(shown.pixelAt(cx, cy),
              emblems->xSurface()[static_cast<size_t>(kEmblemSheetY + kEndEmblemHeight / 2) * emblems->xSurfacePitch() +
                                  kEmblemSheetAlliedX + kEndEmblemWidth / 2]);
    for (int32_t id : {endControl::status, endControl::continueGame, endControl::newGame, endControl::quit})
        EXPECT_EQ(controlState(id), 0) << id;
}

TEST_F(EndOfGame, ACloseRequestDuringTheZoomEndsTheProgramAndNoScreenOpens) {
    const int32_t before = top();
    platform.nullEvents().pushAt(clock.nowMs64() + 500, vorn::platform::WindowMessage::simple(vorn::platform::MessageKind::Close, 0));
    const uint64_t start = clock.nowMs64();
    doGameEndAnimation(true, true);
    EXPECT_LT(clock.nowMs64() - start, 1000u);
    EXPECT_EQ(top(), before);
    EXPECT_TRUE(xTimer->xQuitting());
    int32_t code = -1;
    EXPECT_TRUE(quitPosted(&code));
    EXPECT_EQ(code, 0);
}

TEST_F(EndOfGame, NewGameAndQuitAskFirstAndContinueReopensTheMap) {
    doGameEndAnimation(false, true);
    ASSERT_EQ(top(), ids::streamOfScreen(ids::screenEndOfGame));
    const std::string opened = "openStartScreen";
    const size_t startsBefore = static_cast<size_t>(countLines(log(), opened));

    click(endControl::newGame);
    ASSERT_EQ(top(), ids::streamOfPopup(ids::popupMessageBox));
    click(kMsgBoxNegative);
    EXPECT_EQ(top(), ids::streamOfScreen(ids::screenEndOfGame));
    EXPECT_EQ(static_cast<size_t>(countLines(log(), opened)), startsBefore);

    click(endControl::quit);
    ASSERT_EQ(top(), ids::streamOfPopup(ids::popupMessageBox));
    click(kMsgBoxNegative);
    EXPECT_EQ(top(), ids::streamOfScreen(ids::screenEndOfGame));
    EXPECT_FALSE(quitPosted());

    click(endControl::continueGame);
    EXPECT_EQ(mapScreenState().lastOpenKind, mapStartRefresh);
    EXPECT_EQ(top(), ids::streamOfScreen(ids::screenMap));
    EXPECT_TRUE(gameModel().rules.sequence.continueRequested);
}

TEST_F(EndOfGame, TheAnswersYesStartAGameOrQuit) {
    doGameEndAnimation(true, false);
    click(endControl::newGame);
    click(kMsgBoxPositive);
    EXPECT_EQ(top(), ids::streamOfScreen(ids::screenStart));

    doGameEndAnimation(true, false);
    click(endControl::quit);
    click(kMsgBoxPositive);
    EXPECT_TRUE(quitPosted());
}

TEST_F(EndOfGame, ANetworkGameCannotContinueOrStartANewGameFromTheEndScreen) {
    gameModel().machine.networkGame = true;
    doGameEndAnimation(true, true);
    ASSERT_EQ(top(), ids::streamOfScreen(ids::screenEndOfGame));
    EXPECT_EQ(controlState(endControl::continueGame), 2);
    EXPECT_EQ(controlState(endControl::newGame), 2);
    EXPECT_EQ(controlState(endControl::quit), 0);
    click(endControl::continueGame);
    click(endControl::newGame);
    EXPECT_EQ(top(), ids::streamOfScreen(ids::screenEndOfGame));
    gameModel().machine.networkGame = false;
}

} // namespace
} // namespace screentest
