#pragma once
// The message record every game action travels in, solo or across the network, and the
// session layer's own record types.
#include <cstdint>

// 356 bytes on the wire at most: type, sender's player number, payload.
constexpr int xk_NET_RECORD_MAX = 356;
constexpr int xk_NET_HEADER = 4;
constexpr int xk_NET_PAYLOAD_MAX = xk_NET_RECORD_MAX - xk_NET_HEADER;
constexpr int xk_NET_MAX_PLAYERS = 16;
// One host and one guest: the game's turn and set-up rules know two players only.
constexpr int xk_NET_GAME_PLAYERS = 2;
constexpr uint32_t xk_NET_NO_PLAYER = 0xFFFFFFFFu;
constexpr int xk_NET_NAME = 32;

// Host order in memory; the wire is little-endian (netFrame.h converts).
struct gameMsg {
    int16_t type;
    int16_t sender;
    uint8_t payload[xk_NET_PAYLOAD_MAX];
};
static_assert(sizeof(gameMsg) == xk_NET_RECORD_MAX, "a message record is 356 bytes");

// Session record types; game messages are 1 to 43.
enum : int16_t {
    sessJoin = -1,        // guest -> host: u32 player id, 32-character name
    sessStart = -2,       // host -> guests: sixteen u32 player ids, the player table
    sessAbort = -3,       // anyone: the session is being abandoned
    sessPlayerLeft = -4,  // local notice: i16 index of the player who left
    sessHostMoved = -5,   // local notice
    sessLost = -6,        // local notice: the peer is gone or a record could not reach it
    // Our transport's own greeting, host -> guest right after the connection is accepted:
    // "VRN1", the guest's u32 player id, the host's u32 player id. Never reaches the game.
    sessWelcome = -7,
    // Either way, every few seconds from a thread of its own (netMsg keeps no payload): a
    // peer that says nothing for long is frozen or cut off. Never reaches the game.
    sessKeepAlive = -8,
    // Local notice: the peer has said nothing for a while; i16 seconds of silence, 0 when it
    // is heard again.
    sessPeerSilent = -9,
};
constexpr int xk_NET_WELCOME_PAYLOAD = 12;
constexpr int xk_NET_JOIN_PAYLOAD = 4 + xk_NET_NAME;
constexpr int xk_NET_START_PAYLOAD = 4 * xk_NET_MAX_PLAYERS;

// Session results beside the engine's own codes (0 = success).
enum : int16_t {
    xk_ERROR_NETPAYLOAD = 60,   // payload longer than 352 bytes or missing
    xk_ERROR_NETSEND = 61,      // the record could not be handed to the peer
    xk_ERROR_NETLISTEN = 62,    // the host could not listen
    xk_ERROR_NETCONNECT = 63,   // the guest could not reach the host
    xk_ERROR_NETPROTOCOL = 64,  // the other end does not speak this protocol
    xk_ERROR_NETTIMEOUT = 65,   // the peer did not answer in time
    xk_ERROR_NETNOSESSION = 66, // no session is open
    xk_ERROR_NETLOST = 67,      // the session ended or was abandoned while starting
};
