#include "game/screens/start/sessionStart.h"

#include "engine/core/xDebug.h"
#include "engine/core/xcNet.h"
#include "engine/input/xcTimer.h"
#include "game/model/messages/GameDispatcher.h"
#include "game/model/session/gameSession.h"
#include "game/screens/start/netStartScreen.h"
#include "game/screens/start/networkNotices.h"

#include <cstdio>
#include <string>

namespace tavik::screens {

namespace {

// The model's outgoing side over the session layer: its own posts it applies itself, so
// they are only sent to the other machine.
class SessionMsgPort final : public GameMsgPort {
public:
    void send(const gameMsg& msg, int payloadLength) override {
        if (xcNet* net = xNetGlobal()) net->xSendToPeer(msg.type, msg.payload, payloadLength);
    }
    void poll() override { xNetPollMsgs(); }
    void pause(int milliseconds) override {
        if (xTimer == nullptr || milliseconds <= 0) return;
        // Units of 2 ms; the engine's wait keeps the session and the screen serviced.
        const int units = milliseconds / 2 > 32767 ? 32767 : milliseconds / 2;
        xTimer->xWait(static_cast<int16_t>(units > 0 ? units : 1), 3);
    }
};

SessionMsgPort gPort;

} // namespace

int16_t joinFromLaunchSettings(const char*, const char*) {
    std::string settingsError;
    const int connected = xNetLobbyConnect(&settingsError);
    if (connected == 0) {
        // The window does not exist yet: the start screen of a network game opens once it
        // does, before the loading screen.
        requestNetStartScreen(true);
        return 0;
    }
    if (connected > 0) return 0;
    if (!settingsError.empty()) std::fprintf(stderr, "tavik: network launch settings: %s\n", settingsError.c_str());
    else std::fprintf(stderr, "tavik: the network game could not be started\n");
    return 1;
}

int16_t startSession() {
    xcNet* net = xNetGlobal();
    if (net == nullptr) return 0;
    const int16_t result =
        net->xInit(kNetStartFile,
                   [](const gameMsg& msg, int length) {
                       // The session's own notices are not game messages: the dispatcher
                       // would drop them, and the player would wait for nobody.
                       if (msg.type < 0) onSessionNotice(msg);
                       else dispatchGameMsg(msg, length);
                   },
                   &joinFromLaunchSettings);
    if (result == 0 && net->xPlayerCount() > 1) {
        sessionBegun(net->xOwnPlayer());
        attachSessionToDispatcher();
    }
    return result;
}

void attachSessionToDispatcher() { gameDispatcher().setPort(&gPort); }

void sessionBegun(int localPlayer) { gameDispatcher().sessionOpened(localPlayer); }

void sessionGivenUp() { gameDispatcher().sessionClosed(); }

void endSession() {
    if (gameDispatcher().port() == &gPort) gameDispatcher().setPort(nullptr);
}

} // namespace tavik::screens
