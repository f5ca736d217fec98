#include "game/screens/play/turnScreen.h"

#include <cstdio>

#include "engine/core/xDebug.h"
#include "engine/core/xcNet.h"
#include "engine/display/xDraw.h"
#include "engine/window/xShell.h"
#include "engine/xVornCalls.h"
#include "engine/display/xcBmap.h"
#include "engine/controls/xcScreen.h"
#include "game/model/messages/GameDispatcher.h"
#include "game/model/session/gameSession.h"
#include "game/screens/common/cursors.h"
#include "game/screens/play/mapScreen.h"
#include "game/screens/common/messageBox.h"
#include "game/screens/common/resourceIds.h"

namespace tavik {

namespace {

constexpr int32_t kCaptionLabel = 1;
// Caption colours (palette entries): at one computer white; in a network game a ready flag still
// missing (highlight yellow), this player moves or the game is over (white), the other player
// moves (light blue). Each reads on every force's caption strip (dark olive, dark khaki, field
// grey) with the label's black shadow.
constexpr int32_t kColourWaiting = 20, kColourMayAct = 15, kColourWatching = 24;

// Palette index of the curtain drawn behind the turn screen at a hot-seat handover.
constexpr uint8_t kCurtainColour = 10; // black
// Set while an open turn screen hands the game from one person to another at this computer.
bool gCurtain = false;

const char* forceName(int force) { return force == forceUS ? "U.S." : force == forceBritish ? "British" : "Axis"; }

const char* pictureOf(int force) {
    return force == forceUS ? "views\\aldturn" : force == forceBritish ? "views\\britturn" : "views\\axsturn";
}

int ownPlayer() {
    const GameModel& model = gameModel();
    return model.machine.networkGame ? model.machine.localPlayer : 0;
}

bool bothReady() {
    const bool* ready = gameModel().rules.sequence.readyFlags;
    return ready[0] && ready[1];
}

void pointer(int32_t, int32_t, int16_t) { setCursorType(screens::kPointerArrow); }

void phase(int32_t p) {
    if (p == xk_PHASE_UNLOADING && gCurtain) {
        gCurtain = false;
        // The pop-up has left the stack: the map is the top again, and all of it lies under the
        // curtain, so its backdrop comes back whole and its elements are drawn again when it is
        // uncovered.
        if (xScreenStack != nullptr && xScreenStack->xDepth() == 0) {
            xScreenStack->xRedrawBackdropRect(nullptr);
            xScreenStack->xMarkAll();
        }
        return;
    }
    if ((p == xk_PHASE_LOADED || p == xk_PHASE_UNCOVERED) && xScreenStack != nullptr) {
        xScreenStack->xRedrawCurrent();
        xScreenStack->xDrawDirty();
    }
}

// The network handshake of the tick: the player who may not act says so first; the one who
// may act answers once the other is ready.
void readyHandshake() {
    GameModel& model = gameModel();
    if (!model.machine.networkGame) return;
    const int own = model.machine.localPlayer & 1, other = own ^ 1;
    const bool* ready = model.rules.sequence.readyFlags;
    if (ready[own]) return;
    const bool mayAct = gameDispatcher().mayPlayerAct(own) != 0;
    if (!mayAct || ready[other]) {
        gameDispatcher().postWord(gmPlayerReady, own);
        xNetPollMsgs();
    }
}

} // namespace

int32_t turnCaptionColour(bool networkGame, bool bothReady, bool mayAct) {
    if (!networkGame) return kColourMayAct;
    if (!bothReady) return kColourWaiting;
    return mayAct ? kColourMayAct : kColourWatching;
}

void turnScreenCaption(int force, int turn, char* out, int outSize) {
    std::snprintf(out, static_cast<size_t>(outSize), "%s Turn %d", forceName(force), turn);
}

bool turnScreenHandsOver(const GameModel& model) {
    const gameState& s = model.state;
    return !model.machine.networkGame && s.viewingSide != s.sideToMove;
}

void drawHandoverCurtain() {
    // Called from the map's repaint, where the map is for a moment the top at its own origin.
    if (!gCurtain || xScreenStack == nullptr) return;
    xFillRectScr(0, 0, xScreenWidth, xScreenHeight, kCurtainColour);
}

bool turnScreenCurtainUp() { return gCurtain; }

bool turnScreenIsOpen() {
    return xScreenStack != nullptr && xScreenStack->xCurrentScreenId() == ids::streamOfPopup(ids::popupTurnScreen);
}

void showTurnScreen(int force) {
    if (xScreenStack == nullptr || turnScreenIsOpen()) return;
    xBmapSetFile(ids::bitmapTurnPicture, pictureOf(force), 0);
    pumpWindowMsgs();
    // The next player sits at this computer after someone else: nothing of the last view may
    // show behind the turn screen (it may show units hidden from the side now to move). The
    // curtain goes down before the pop-up keeps what lies under it, so closing the pop-up
    // puts back no part of the old view, and the map covers it all again when it is uncovered.
    gCurtain = turnScreenHandsOver(gameModel());
    if (gCurtain && xScreenStack->xDepth() == 0) xFillRectScr(0, 0, xScreenWidth, xScreenHeight, kCurtainColour);
    const int16_t error = xScreenStack->xOpenPopup(ids::popupTurnScreen, &turnScreenEvent, &turnScreenPaint, &pointer,
                                                   &phase, nullptr);
    if (error != 0) {
        // Without the pop-up nobody could start the phase: start it at once.
        xDebugPrintf(0, "turn screen: pop-up did not open (%d); the phase starts\n", static_cast<int>(error));
        gCurtain = false;
        gameDispatcher().postWord(gmTurnScreenDone, ownPlayer());
    }
}

void closeTurnScreen() {
    if (turnScreenIsOpen()) xScreenStack->xClosePopup();
}

void redrawTurnScreen() {
    if (!turnScreenIsOpen()) return;
    xScreenStack->xRedrawCurrent();
    xScreenStack->xDrawDirty();
}

void turnScreenPaint(xcElementList*) {
    if (!turnScreenIsOpen()) return;
    const GameModel& model = gameModel();
    char caption[40];
    turnScreenCaption(model.state.forceToMove, model.state.turn, caption, sizeof caption);
    if (xLabelSetText(kCaptionLabel, caption) != 0) xDebugPrintf(1, "turn screen: %s\n", caption);
    const bool network = model.machine.networkGame;
    const bool mayAct = !network || gameDispatcher().mayPlayerAct(model.machine.localPlayer) != 0 ||
                        model.state.turn > model.state.lastTurn;
    xLabelSetColours(kCaptionLabel, turnCaptionColour(network, !network || bothReady(), mayAct), -1, -1);
    xScreenStack->xDrawDirty();
}

int16_t turnScreenEvent(const xcEvent* event) {
    if (event == nullptr) return 0;
    switch (event->kind) {
    case xk_EVENT_KEY:
    case xk_EVENT_LBUTTON:
    case xk_EVENT_RBUTTON:
        if (event->kind == xk_EVENT_KEY && event->code == screens::kKeyScreenshot) xSaveScreenshot();
        if (!gameModel().machine.networkGame || bothReady()) gameDispatcher().postWord(gmTurnScreenDone, ownPlayer());
        break;
    case xk_EVENT_TICK: readyHandshake(); break;
    default: break;
    }
    return 0;
}

} // namespace tavik
