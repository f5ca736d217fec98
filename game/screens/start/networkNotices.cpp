#include "game/screens/start/networkNotices.h"

#include "engine/core/xDebug.h"
#include "engine/core/xcNet.h"
#include "engine/controls/xcScreen.h"
#include "game/model/messages/GameDispatcher.h"
#include "game/model/records/gameMsg.h"
#include "game/screens/common/messageBox.h"
#include "game/screens/common/resourceIds.h"
#include "game/screens/start/sessionStart.h"

#include <cstdio>

namespace tavik {
void openStartScreen();
} // namespace tavik

namespace tavik::screens {

namespace {

NetworkNoticeState gNotices;

// Before the start screen exists (network start, loading) nothing is open that could wait for
// the other player, and the message box's pictures may not be loaded yet: the loading screen
// simply ends in a solo start screen.
bool gameScreensOpen() {
    if (xScreenStack == nullptr || !xScreenStack->xIsBaseOpen()) return false;
    const int32_t top = xScreenStack->xBase().xStreamId();
    return top != ids::streamOfScreen(ids::screenNetStart) && top != ids::streamOfScreen(ids::screenLoading);
}

// Without the other player the session is of no more use: this machine plays alone from here.
void leaveSession() {
    endSession();
    if (xcNet* net = xNetGlobal()) net->xBecomeSolo();
}

void backToStart() {
    if (xScreenStack != nullptr) xScreenStack->xCloseAllPopups();
    openStartScreen();
}

void quitBoxAnswered(int) { backToStart(); }

// The other player has said nothing for a while (a frozen or cut-off machine): the player is
// told once, with how long the game still waits; when the other player speaks again nothing
// more is needed, and when it does not the lost-connection box follows.
void onPeerSilent(int seconds) {
    xcNet* net = xNetGlobal();
    if (net == nullptr || !net->startListReceived()) return;
    if (seconds <= 0) {
        xDebugPrintf(0, "the other player answers again\n");
        return;
    }
    xDebugPrintf(0, "the other player has not answered for %d seconds\n", seconds);
    if (!gameScreensOpen()) return;
    ++gNotices.silenceShown;
    char line3[40];
    char line4[40];
    std::snprintf(line3, sizeof line3, "answered for %d seconds.", seconds);
    std::snprintf(line4, sizeof line4, "The game ends after %d.", net->xSilenceLostMs() / 1000);
    showMsgBox(0, 1, "Network", "The other player has not", line3, line4, nullptr);
}

} // namespace

NetworkNoticeState& networkNoticeState() { return gNotices; }

void installNetworkNotices(GameDispatcher& dispatcher) {
    gNotices = NetworkNoticeState{};
    dispatcher.setHandler(GameHandler::playerQuit, [](GameDispatcher&, const gameMsg& msg, int) {
        if (payloadWord(msg, 0) == xNetLocalPlayer()) return;
        xDebugPrintf(0, "the other player (%d) has quit the game\n", payloadWord(msg, 0));
        gNotices.otherPlayerQuit = true;
        leaveSession();
        if (!gameScreensOpen()) return;
        ++gNotices.gameOverShown;
        showMsgBox(0, 1, "Network Game Over", "", "The other player has", "quit the game!", &quitBoxAnswered);
    });
}

void onSessionNotice(const gameMsg& msg) {
    if (msg.type == sessPeerSilent) {
        onPeerSilent(payloadWord(msg, 0));
        return;
    }
    if (msg.type != sessLost && msg.type != sessPlayerLeft) return;
    xcNet* net = xNetGlobal();
    // The network start screen watches its own session until the game starts.
    if (net == nullptr || !net->startListReceived()) return;
    xDebugPrintf(0, "the network session ended (%d)\n", static_cast<int>(msg.type));
    leaveSession();
    // After an orderly quit the box is already up and leads back to the start screen.
    if (gNotices.otherPlayerQuit || !gameScreensOpen()) return;
    ++gNotices.gameOverShown;
    backToStart();
    showMsgBox(0, 1, "Network Game Over", "", "The connection to the", "other player was lost.", nullptr);
}

} // namespace tavik::screens
