#pragma once
// The session layer at start-up: NET.INI chooses solo or network play. Network play is started
// from launch settings (VORN_NET_LAUNCH or VORN_NET, engine/core/netLaunch.h) when there are
// any, else by the network start screen; the model's dispatcher then sends its messages through
// the session.
#include "engine/core/netMsg.h"

#include <cstdint>

namespace tavik::screens {

inline constexpr const char* kNetStartFile = "NET.INI";

// The join callback of the session layer: 0 when a session with the other player was started
// from the launch settings, or when there are none (the network start screen is then wanted,
// netStartScreen.h); nonzero (the start ends) when the launch settings are invalid or failed.
int16_t joinFromLaunchSettings(const char* firstName, const char* secondName);

// Starts the program's session (the global xcNet) from NET.INI; in a network game the game
// dispatcher's messages go through it from then on. 0, or the join callback's failure.
int16_t startSession();

// From now on the game dispatcher's messages go through the session (a session of two).
void attachSessionToDispatcher();

// A session exists from the moment hosting begins or a join is under way: the model is in
// network play as `localPlayer` (0 the host, 1 the guest), so the other machine's messages
// meet every check of network play, and none of its set-up is taken before this machine's
// start screen opens. sessionGivenUp() goes back to solo play.
void sessionBegun(int localPlayer);
void sessionGivenUp();

// Takes the session out of the dispatcher again (shut-down, tests).
void endSession();

} // namespace tavik::screens
