#pragma once
// The other player of a network game leaves: message 37 (an orderly quit) or the session
// layer's own notices (the connection lost, the other player gone). Either way this machine
// is told in a box and goes back to the start screen as a solo game, so it never waits for a
// player who is no longer there.
#include "engine/core/netMsg.h"

class GameDispatcher;

namespace tavik::screens {

// Puts the handler of message 37 on the dispatcher.
void installNetworkNotices(GameDispatcher& dispatcher);

// The session layer's notices (negative record types) as they arrive: lost, player left, and
// the other player silent for a while (a box tells the player how long the game still waits).
void onSessionNotice(const gameMsg& msg);

// Tests: what the last notice did.
struct NetworkNoticeState {
    bool otherPlayerQuit = false;
    int gameOverShown = 0;
    int silenceShown = 0; // boxes telling of a silent other player
};
NetworkNoticeState& networkNoticeState();

} // namespace tavik::screens
