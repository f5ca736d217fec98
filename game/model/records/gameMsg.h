#pragma once
// Game messages: every change of the shared game model travels as one of these, applied in
// the same order by the dispatcher on every machine.
#include <cstddef>
#include <cstdint>

#include "engine/core/netMsg.h"

namespace tavik {

// The message record is the session layer's own (a 356-byte record: type, the poster's
// player number stamped by the session layer, payload), so the dispatcher can be the session
// layer's message callback as it stands. Only the record's header is used here.
using ::gameMsg;
inline constexpr int gameMsgHeaderSize = xk_NET_HEADER;
inline constexpr int gameMsgMaxPayload = xk_NET_PAYLOAD_MAX;
static_assert(sizeof(gameMsg) == 356);
static_assert(offsetof(gameMsg, sender) == 2);
static_assert(offsetof(gameMsg, payload) == 4 && gameMsgMaxPayload == 352);

enum gameMsgType : int16_t {
    gmStartToggle = 1,
    gmStartCycle = 2,
    gmScenarioPick = 4,
    gmSetupNothing = 5,       // posted by nobody; the set-up handler ignores it
    gmTurnScreenDone = 6,
    gmPlayerReady = 7,
    gmStartGame = 8,
    gmMoveOrder = 10,
    gmMoveCommit = 11,
    gmMoveUndo = 12,
    gmBridgeBuild = 13,
    gmBridgeBlow = 14,
    gmAssaultOpen = 15,
    gmAssaultClose = 16,
    gmCombatResult = 19,
    gmEndTurn = 20,
    gmUnitAction = 21,
    gmGreifMarker = 22,
    gmGreifRemove = 23,
    gmAirRemove = 24,
    gmAirMarker = 25,
    gmChatLine = 26,
    gmPeerArrived = 27,
    gmNetFileName = 29,
    gmNetFileCancel = 30,
    gmNetRestart = 31,
    gmNetRestartAnswer = 32,
    gmNetRestartGo = 33,
    gmTimeLimit = 34,
    gmTurnClockStart = 35,
    gmTimeLeft = 36,
    gmPlayerQuit = 37,
    gmVersion = 39,
    gmReinforceDelay = 40,
    gmWeatherRoll = 41,
    gmScenarioLoaded = 42,
    gmLoadNothing = 43,       // posted by nobody; the load handler ignores it
};

inline constexpr int firstGameMsgType = 1;
inline constexpr int lastGameMsgType = 43;

// Payload sizes of the fixed payloads.
inline constexpr int scenarioNameFieldSize = 20;   // message 4
inline constexpr int chatLineSize = 80;            // message 26: 79 characters and the sender's force
inline constexpr int chatTextSize = 79;
inline constexpr int netGameNameFieldSize = 80;    // messages 29 and 31

// Little-endian access to payload words.
inline int16_t payloadWord(const gameMsg& msg, int offset) {
    return static_cast<int16_t>(msg.payload[offset] | (msg.payload[offset + 1] << 8));
}
inline int32_t payloadLong(const gameMsg& msg, int offset) {
    return static_cast<int32_t>(static_cast<uint32_t>(msg.payload[offset]) | (static_cast<uint32_t>(msg.payload[offset + 1]) << 8) |
                                (static_cast<uint32_t>(msg.payload[offset + 2]) << 16) |
                                (static_cast<uint32_t>(msg.payload[offset + 3]) << 24));
}

} // namespace tavik
