/*
 * Links the prompts for a game's name and the reports on written turn files to the screens that
 * follow them. installEmailPlay has to run first: it resets the shared state, watches the
 * dispatcher for the end-turn message and fills the turn-file hooks. At that message an e-mail
 * game's whole model is copied; a failed file puts the copy back, a written one gives it up. The
 * name prompts lead to the map through startNewGameNamed or back to the start screen, the network
 * one by way of a posted message.
 */
#include "game/screens/play/emailTurns.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "engine/core/xDebug.h"
#include "engine/controls/xcScreen.h"
#include "game/model/messages/GameDispatcher.h"
#include "game/model/records/gameMsg.h"
#include "game/model/session/gameSession.h"
#include "game/model/files/turnFiles.h"
#include "game/screens/map/orders/mapOrders.h"
#include "game/screens/play/mapScreen.h"
#include "game/screens/map/view/mapView.h"
#include "game/screens/common/messageBox.h"
#include "game/screens/map/panels/sidePanel.h"
#include "game/screens/play/startScreen.h"
#include "game/screens/common/textEntry.h"
#include "game/screens/play/turnClock.h"

namespace tavik {

namespace {

EmailPlayState gEmail;

// The game as it stood when the player ended an e-mail turn, before the hand-over to the
// other side. The turn file holds the game after the hand-over, so it can only be written
// then; when it cannot be written the hand-over is taken back by putting this copy in place,
// and the player is where End Turn left them, with End Turn to try again. E-mail play runs
// on one machine, so nobody else has seen the hand-over.
struct EndTurnCopy {
    // Allocated at the first e-mail end of turn and then reused. The held flag, not this pointer,
    // tells whether the contents still count.
    std::unique_ptr<GameModel> model;
    // The model's gamesLoaded at the time of the copy; if the model's value has changed since, the
    // copy is not put back.
    uint32_t gamesLoaded = 0;
    bool held = false;
};
EndTurnCopy gEndTurn;
// The observer's number and its dispatcher are kept so that a later install can remove the earlier
// observer.
int gEndTurnObserver = 0;
GameDispatcher* gObserved = nullptr;

// Outside e-mail play an end of turn clears held, so that a copy from an earlier e-mail turn
// cannot replace the game now running.
void keepEndTurnCopy(const GameModel& m) {
    if (m.state.emailMarker == 0 || m.machine.networkGame) {
        gEndTurn.held = false;
        return;
    }
    if (!gEndTurn.model) gEndTurn.model = std::make_unique<GameModel>();
    *gEndTurn.model = m;
    gEndTurn.gamesLoaded = m.rules.gamesLoaded;
    gEndTurn.held = true;
}

// Answers whether the game went back to the copy kept at End Turn.
bool takeBackHandOver(GameSession& session) {
    GameModel& m = session.model();
    if (!gEndTurn.held || !gEndTurn.model || gEndTurn.gamesLoaded != m.rules.gamesLoaded) return false;
    // One copy serves one take-back. A second failure without a new End Turn finds held false and
    // leaves the model alone.
    gEndTurn.held = false;
    m = *gEndTurn.model;
    session.moves().clearSelection(false);
    // The turn clock belongs to the program's session, so a take-back in another session must not
    // restart it.
    if (&session == &gameSession()) screens::programTurnClock().resumeStoppedTurn();
    xDebugPrintf(0, "e-mail turn: the hand-over was taken back; %d is still to move on turn %d\n",
                 static_cast<int>(m.state.forceToMove), static_cast<int>(m.state.turn));
    // The counters were built from the model that has just been replaced, so they are rebuilt
    // before the full redraw is requested.
    if (mapScreenIsBase()) {
        resetMapOrders();
        rebuildCountersForViewer(m, mapScreenView().counters(), mapScreenSheets());
        queueMapCommand(mapCommandSidePanel);
        requestMapRedraw(mapRedrawAll);
    }
    return true;
}

void backToStartScreen() {
    if (xScreenStack != nullptr) xScreenStack->xCloseAllPopups();
    openStartScreen();
}

void emailBoxAnswered(int) { backToStartScreen(); }

// The file was not written and the hand-over was taken back: the player is in the turn.
void failureBoxAnsweredInTurn(int) {
    if (mapScreenIsBase()) requestMapRedraw(mapRedrawAll);
}

// The file was not written and there was nothing to take back: the game goes on here, with
// the turn screen of the side to move.
void failureBoxAnswered(int) {
    GameSession& session = gameSession();
    TurnSequenceHooks& h = session.sequence().hooks();
    if (h.showTurnScreen && mapScreenIsBase()) h.showTurnScreen(session.model().state.forceToMove);
}

void startNewGameNamed(const std::string& name) {
    xDebugPrintf(0, "new game named '%s'\n", name.c_str());
    if (xScreenStack != nullptr) {
        xScreenStack->xCloseAllPopups();
        xScreenStack->xCloseScreen();
    }
    doMapScreen(startKindNew);
}

// A cancelled prompt and a name refused after filtering end the same way. The cancel is tested
// first, so it never touches the name stored in the model.
void emailNameAnswered(int answer) {
    GameModel& m = gameModel();
    const std::string name = filterFileName(screens::textEntryBuffer(), false);
    if (answer == 0 || !setGameFileName(m.state, name, false)) {
        backToStartScreen();
        return;
    }
    startNewGameNamed(name);
}

void networkNameAnswered(int answer) {
    GameDispatcher& d = gameDispatcher();
    const std::string name = filterFileName(screens::textEntryBuffer(), true);
    if (answer != 0 && !name.empty()) {
        // The field starts as zeros, so a short name is followed by zero bytes, and that is where
        // the strnlen in onNetFileNameMsg stops.
        char payload[netGameNameFieldSize] = {};
        std::memcpy(payload, name.data(), std::min(name.size(), gameFileNameMax));
        d.post(gmNetFileName, payload, netGameNameFieldSize);
    } else {
        d.postWord(gmNetFileCancel, gameModel().machine.localPlayer);
    }
    d.poll();
}

// Away from the map screen the default view is returned. On it the origin is clamped to the grid:
// a column of -3 is saved as 0, and one past the end as mapColumns - 1.
saveViewState viewOfMapScreen() {
    saveViewState view;
    if (!mapScreenIsBase()) return view;
    MapView& v = mapScreenView();
    view.viewX = static_cast<int16_t>(std::clamp<int32_t>(v.originCol(), 0, mapColumns - 1));
    view.viewY = static_cast<int16_t>(std::clamp<int32_t>(v.originRow(), 0, mapRows - 1));
    view.mapDetail = v.display().detailed ? 1 : 0;
    return view;
}

void emailTurnWritten(const std::string& fileName, bool written) {
    gEmail.lastFileName = fileName;
    const std::string line = "[ " + (fileName.empty() ? std::string("no name") : fileName) + " ]";
    if (written) {
        // With the file written the hand-over stands, so a later failure must not bring this turn
        // back.
        gEndTurn.held = false;
        xDebugPrintf(0, "e-mail turn file %s written\n", fileName.c_str());
        ++gEmail.emailBoxes;
        showMsgBox(0, 1, "Email Game", "You may now send the file", line.c_str(), "to the next player.", &emailBoxAnswered);
    } else {
        xDebugPrintf(0, "e-mail turn file %s could not be written\n", fileName.c_str());
        ++gEmail.failureBoxes;
        // The take-back comes before the box because its result picks the callback: a restored
        // turn only needs a redraw, otherwise the side to move gets its turn screen.
        const bool inTurn = takeBackHandOver(gameSession());
        showMsgBox(0, 1, "Email Game", "The turn file", line.c_str(), "could not be written.",
                   inTurn ? &failureBoxAnsweredInTurn : &failureBoxAnswered);
    }
}

// Nothing is taken back here, since keepEndTurnCopy holds no copy in a network game. The failure
// box has no callback and play stays where it is.
void networkTurnWritten(const std::string& fileName, bool written) {
    gEmail.lastFileName = fileName;
    if (written) {
        ++gEmail.networkFilesWritten;
        xDebugPrintf(1, "network file %s written\n", fileName.c_str());
        return;
    }
    xDebugPrintf(0, "network file %s could not be written\n", fileName.c_str());
    ++gEmail.failureBoxes;
    const std::string line = "[ " + (fileName.empty() ? std::string("no name") : fileName) + " ]";
    showMsgBox(0, 1, "Network Game", "The network file", line.c_str(), "could not be written.", nullptr);
}

} // namespace

EmailPlayState& emailPlayState() { return gEmail; }

void installEmailPlay(GameSession& session) {
    gEmail = EmailPlayState{};
    gEndTurn.held = false;
    // Without this a repeated install would leave two observers copying the model. The removal
    // goes through the old dispatcher, which must therefore still exist.
    if (gObserved != nullptr) gObserved->removeObserver(gEndTurnObserver);
    gObserved = &session.dispatcher();
    GameModel* model = &session.model();
    // The observer keeps a pointer to the session's model, so the session must live as long as the
    // observer is registered.
    gEndTurnObserver = session.dispatcher().addObserver([model](const gameMsg& msg, int, bool) {
        if (msg.type == gmEndTurn) keepEndTurnCopy(*model);
    });
    session.dispatcher().setHandler(GameHandler::netFileName,
                                    [](GameDispatcher&, const gameMsg& msg, int) { onNetFileNameMsg(msg); });
    TurnFileHooks& hooks = session.turnFileHooks();
    hooks.view = viewOfMapScreen;
    hooks.emailTurnWritten = emailTurnWritten;
    hooks.networkTurnWritten = networkTurnWritten;
}

void askEmailFileName() {
    if (!screens::openTextEntry("Email File Name", "Please enter a File Name.", "[10 letters - use A-Z, 0-9]", &emailNameAnswered)) {
        backToStartScreen();
    }
}

// A prompt that cannot open counts as a cancel and posts the same message as a player who gives
// up.
void askNetworkFileName() {
    if (!screens::openTextEntry("Network File Name", "Please enter a File Name.", "[10 letters - use A-Z, 0-9]",
                                &networkNameAnswered)) {
        gameDispatcher().postWord(gmNetFileCancel, gameModel().machine.localPlayer);
    }
}

// Any type other than gmNetFileName, and also a refused name, falls through to the start screen.
void onNetFileNameMsg(const gameMsg& msg) {
    GameModel& m = gameModel();
    if (msg.type == gmNetFileName) {
        // The length is bounded by the field, so a name that fills it without a closing zero is
        // not read past its end. The name is then filtered again, whatever the sender did.
        const size_t length = strnlen(reinterpret_cast<const char*>(msg.payload), netGameNameFieldSize);
        const std::string name = filterFileName(std::string(reinterpret_cast<const char*>(msg.payload), length), true);
        if (setGameFileName(m.state, name, true)) {
            startNewGameNamed(name);
            return;
        }
        xDebugPrintf(0, "network game name refused\n");
    }
    backToStartScreen();
}

} // namespace tavik
