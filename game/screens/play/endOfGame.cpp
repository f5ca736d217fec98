/*
 * Works out which of four outcomes this machine shows, zooms the matching picture onto the display
 * and then opens a screen with the closing text and the buttons. doGameEndAnimation runs these
 * steps in order and stores the code in gEnd first, because the emblem and the text read it from
 * there. Once the screen is open, endScreenPhase fills it when it is loaded or uncovered, and
 * endScreenEvent answers clicks and keys. If the program is quitting during the zoom, the screen
 * is not opened.
 */
#include "game/screens/play/endOfGame.h"

#include "engine/core/xDebug.h"
#include "engine/xEngineObjects.h"
#include "engine/xVornCalls.h"
#include "engine/input/xcAnimCursor.h"
#include "engine/display/xcBmap.h"
#include "engine/display/xcBmapList.h"
#include "engine/input/xcEventRing.h"
#include "engine/display/xcPalette.h"
#include "engine/controls/xcScreen.h"
#include "engine/controls/xcTextPage.h"
#include "engine/input/xcTimer.h"
#include "engine/window/xcVorn.h"
#include "game/model/messages/GameDispatcher.h"
#include "game/model/records/GameModel.h"
#include "game/model/session/gameSession.h"
#include "game/model/rules/victoryPoints.h"
#include "game/screens/common/cursors.h"
#include "game/screens/play/mapScreen.h"
#include "game/screens/common/messageBox.h"
#include "game/screens/common/resourceIds.h"
#include "game/screens/play/startScreen.h"
#include "game/screens/popups/statusReport.h"
#include "game/screens/play/turnClock.h"

namespace tavik::screens {

namespace {

using namespace endControl;

constexpr int32_t kEndPictureBitmap = 118;
constexpr int32_t kEndEmblemBitmap = 119;
constexpr int32_t kPictureWidth = 640, kPictureHeight = 480;
constexpr int32_t kTurnClockSlot = 0, kMapFastSlot = 1;
constexpr int32_t kUnit100ms = 0;

struct EndState {
    int16_t code = endingNone;
    int32_t pages = 0;
};
EndState gEnd;

bool networkGame() { return gameModel().machine.networkGame; }

// Only the two victories have an emblem. Both lie on one sheet in the same row, so the side
// changes nothing but the source x. A sheet that does not load leaves the place empty.
void drawEmblem() {
    if (gEnd.code != endingAlliedVictory && gEnd.code != endingAxisVictory) return;
    xcBmap* emblems = xFindBmap(kEndEmblemBitmap);
    if (emblems == nullptr || emblems->xLoad() != 0) return;
    const int32_t sourceX = gEnd.code == endingAlliedVictory ? kEmblemSheetAlliedX : kEmblemSheetAxisX;
    emblems->xTransScrAbs(sourceX, kEmblemSheetY, kEndEmblemWidth, kEndEmblemHeight, kEndEmblemX, kEndEmblemY);
}

void loadClosingText() {
    // Reset before anything can fail, so that closingTextPages does not report the count of an
    // earlier ending.
    gEnd.pages = 0;
    auto* page = dynamic_cast<xcTextPage*>(xScreenStack->xFindElement(text));
    const char* name = closingTextName(gEnd.code);
    if (page == nullptr || *name == '\0') return;
    page->xLoad(name, 0);
    gEnd.pages = page->xHasText() ? page->xPageCount() : 0;
    // A missing or unreadable text leaves its place blank.
    if (gEnd.pages == 0) xDebugPrintf(0, "end screen: %s could not be shown\n", name);
    else page->xShowPage(0);
}

// The network test is repeated here, so a network game cannot be continued from one machine even
// if this is called without the button.
void goOnPlaying() {
    if (networkGame()) return;
    xDebugPrintf(0, "end screen: the game goes on\n");
    gameSession().sequence().requestContinue();
    doMapScreen(mapStartRefresh);
}

void newGameAnswer(int answer) {
    if (answer != 1) return;
    xDebugPrintf(0, "end screen: a new game\n");
    openStartScreen();
}

void quitAnswer(int answer) {
    if (answer == 1) quitNow();
}

bool quitting() { return xTimer != nullptr && xTimer->xQuitting(); }

// The zoom's steps wait 100 ms each through the engine's waits: the window is presented and a
// close request is seen. Answers false when the program is quitting.
bool zoom(xcBmap& picture) {
    if (xTimer == nullptr) return false;
    if (xAnimCursor != nullptr) xAnimCursor->xHide();
    // The quit test comes before each step, so a close request seen during one wait ends the zoom
    // before the next drawing.
    for (int32_t step = 1; step <= kZoomSteps && !quitting(); ++step) {
        // The delay is set before the drawing, so the time spent on the four blits is part of the
        // step and not added to it.
        xTimer->xSetDelay(1, kUnit100ms);
        ZoomPiece pieces[4];
        zoomPieces(step, pieces);
        for (const ZoomPiece& p : pieces) picture.xBlitScrAbs(p.sourceX, p.sourceY, p.width, p.height, p.screenX, p.screenY);
        xTimer->xWaitDelay(1);
    }
    // Reached after a quit too, so the hidden pointer is shown again on both ways out of the loop.
    if (xAnimCursor != nullptr) xAnimCursor->xShow();
    return !quitting();
}

} // namespace

// First the side whose outcome is shown is chosen, with network before e-mail before solo, then
// the winner turns it into a victory or a defeat. Example: on a network machine that may not act
// while the Axis is to move, side becomes Allied, and alliedWon gives endingAlliedVictory.
int16_t endingCodeFor(const EndingSituation& s) {
    int16_t side = sideAllied;
    if (s.network) side = s.mayActHere ? s.sideToMove : static_cast<int16_t>(s.sideToMove == sideAxis ? sideAllied : sideAxis);
    else if (s.email) side = sideAxis;
    else if (s.alliedHuman && s.axisHuman) side = s.alliedWon ? sideAllied : sideAxis;
    else if (s.axisHuman) side = sideAxis;
    if (side == sideAxis) return s.alliedWon ? endingAxisDefeat : endingAxisVictory;
    return s.alliedWon ? endingAlliedVictory : endingAlliedDefeat;
}

EndingSituation endingSituationOf(const GameModel& model, const GameDispatcher& dispatcher, bool alliedHuman,
                                  bool axisHuman) {
    EndingSituation s;
    const VictoryProjection totals = projectVictoryTotals(model);
    // The comparison is strict: at 120 to 120 alliedWon is false, and a lone Allied player reads
    // endingAlliedDefeat.
    s.alliedWon = totals.projectedOf(sideAllied) > totals.projectedOf(sideAxis);
    s.network = model.machine.networkGame;
    // The dispatcher is asked only in network play; otherwise the flag stays false and
    // endingCodeFor does not look at it.
    s.mayActHere = s.network && dispatcher.mayPlayerAct(model.machine.localPlayer) != 0;
    s.sideToMove = model.state.sideToMove;
    s.email = model.state.emailMarker != 0;
    s.alliedHuman = alliedHuman;
    s.axisHuman = axisHuman;
    return s;
}

const char* endPictureName(int16_t code) {
    switch (code) {
    case endingAlliedVictory: return ".\\eanim\\alvictory";
    case endingAlliedDefeat: return ".\\eanim\\aldefeat";
    case endingAxisVictory: return ".\\eanim\\axvictory";
    case endingAxisDefeat: return ".\\eanim\\axdefeat";
    default: return ".\\eanim\\error";
    }
}

// An unknown code gives an empty string and not null, because loadClosingText reads the first
// character without a null test.
const char* closingTextName(int16_t code) {
    switch (code) {
    case endingAlliedVictory: return "eanim\\alvictory.TXT";
    case endingAlliedDefeat: return "eanim\\aldefeat.TXT";
    case endingAxisVictory: return "eanim\\axvictory.TXT";
    case endingAxisDefeat: return "eanim\\axdefeat.TXT";
    default: return "";
    }
}

// The quarters grow from the middle of the picture while their places start at the screen's
// corners. At step 5, w is 80 and h is 60: the source area begins at (240, 180), the right pieces
// are drawn at x 560 and the lower ones at y 420. At step 20 they are 320 x 240 and meet in the
// middle. A larger step would give negative source positions.
void zoomPieces(int32_t step, ZoomPiece out[4]) {
    const int32_t w = 16 * step, h = 12 * step;
    const int32_t cx = kPictureWidth / 2, cy = kPictureHeight / 2;
    out[0] = {cx - w, cy - h, w, h, 0, 0};
    out[1] = {cx, cy - h, w, h, kPictureWidth - w, 0};
    out[2] = {cx - w, cy, w, h, 0, kPictureHeight - h};
    out[3] = {cx, cy, w, h, kPictureWidth - w, kPictureHeight - h};
}

bool zoomEndPicture(int16_t code) {
    // The file is assigned before the bitmap is looked up and loaded, so that the load reads the
    // picture of this code.
    xBmapSetFile(kEndPictureBitmap, endPictureName(code), 0);
    // The map's timers must not draw the turn clock over the picture.
    stopTurnTimer();
    if (xTimer != nullptr) {
        xTimer->xSetCallback(kTurnClockSlot, nullptr, 0);
        xTimer->xSetCallback(kMapFastSlot, nullptr, 0);
    }
    xcBmap* picture = xFindBmap(kEndPictureBitmap);
    if (picture == nullptr || picture->xLoad() != 0) {
        xDebugPrintf(0, "doGameEndAnimation: the end picture %s did not load\n", endPictureName(code));
        // A picture that fails to load skips only the zoom; the answer is still true unless the
        // program is quitting, so the end screen follows.
        return !quitting();
    }
    return zoom(*picture);
}

// The Axis flag comes first here but second in endingSituationOf. Both are bool, so the compiler
// would not notice a swap.
void doGameEndAnimation(bool axisHuman, bool alliedHuman) {
    const EndingSituation situation = endingSituationOf(gameModel(), gameDispatcher(), alliedHuman, axisHuman);
    gEnd.code = endingCodeFor(situation);
    xDebugPrintf(0, "doGameEndAnimation: ending %d (Allied %s, Axis %s)\n", static_cast<int>(gEnd.code),
                 alliedHuman ? "person" : "computer", axisHuman ? "person" : "computer");
    if (!zoomEndPicture(gEnd.code)) return;
    // What was pressed during the zoom belongs to no screen.
    xFlushEvents();
    openEndScreen();
}

void openEndScreen() {
    if (xScreenStack == nullptr) return;
    // Cleared here as well, since this function can be called without zoomEndPicture having run.
    if (xTimer != nullptr) xTimer->xSetCallback(kTurnClockSlot, nullptr, 0);
    const int16_t error = xScreenStack->xOpenScreen(ids::screenEndOfGame, &endScreenEvent, &endScreenRedraw,
                                                    &setPointerForControls, &endScreenPhase, nullptr);
    if (error != 0) xDebugPrintf(0, "end screen: it did not open (%d)\n", static_cast<int>(error));
}

int16_t shownEndingCode() { return gEnd.code; }
int32_t closingTextPages() { return gEnd.pages; }

bool endScreenIsOpen() {
    // The stack reports a stream number, so the screen's resource id is converted before the two
    // are compared.
    return xScreenStack != nullptr && xScreenStack->xCurrentScreenId() == ids::streamOfScreen(ids::screenEndOfGame);
}

int16_t endScreenEvent(const xcEvent* event) {
    // While another screen is current the event is ignored, before the common handling sees it.
    if (event == nullptr || !endScreenIsOpen()) return 0;
    popupCommonEvent(event);
    switch (event->kind) {
    case xk_EVENT_CLICK:
        if (event->code == status) openStatusReport();
        if (event->code == continueGame && !networkGame()) goOnPlaying();
        if (event->code == newGame && !networkGame())
            showMsgBox(2, 1, "New Game", "", "Do you really want", "to abandon this game?", &newGameAnswer);
        // The button asks first and quits only on answer 1, while the kKeyQuit key below quits
        // without a question.
        if (event->code == quit) showMsgBox(2, 1, "Quit Game", "", "Do you really want", "to abandon this game?", &quitAnswer);
        break;
    case xk_EVENT_KEY:
        if (event->code == kKeyQuit) quitNow();
        break;
    default: break;
    }
    return 0;
}

void endScreenRedraw(xcElementList*) {
    if (!endScreenIsOpen()) return;
    xControlSetState(status, 0);
    // In network play Continue and New Game get state 2, and endScreenEvent refuses their clicks
    // by the same test. The states are set before xDrawDirty so that it draws the new ones.
    xControlSetState(continueGame, networkGame() ? 2 : 0);
    xControlSetState(newGame, networkGame() ? 2 : 0);
    xControlSetState(quit, 0);
    xScreenStack->xDrawDirty();
}

void endScreenPhase(int32_t phase) {
    switch (phase) {
    case xk_PHASE_LOADED:
        setCursorType(kPointerArrow);
        loadClosingText();
        drawEmblem();
        endScreenRedraw(nullptr);
        // The fade starts last, when the text, the emblem and the buttons have been drawn.
        if (xPalette != nullptr) xPalette->xFadeToFile("tavik.pal", 0, 15, -1, 10, 244);
        break;
    case xk_PHASE_UNCOVERED:
        // drawEmblem blits straight to the screen, so the emblem has to be drawn again after
        // something covered it. The closing text is not loaded a second time, which leaves the
        // page count as it was.
        drawEmblem();
        endScreenRedraw(nullptr);
        break;
    default: break;
    }
}

} // namespace tavik::screens
