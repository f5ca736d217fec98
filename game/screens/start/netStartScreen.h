#pragma once
// The network start screen (base screen 6): before the loading screen, when NET.INI asks for
// network play and no launch settings do, the player chooses solo play, hosting (a port, the
// machine's addresses shown) or joining (an address and port). The session is polled on the
// engine tick, so neither hosting nor connecting ever freezes the screen; a failure is told
// on the screen and the choice is offered again. The screen closes into the loading screen
// when the game starts: on the host with Start, on the guest when the host's start list
// arrives.
#include "engine/core/netLaunch.h"
#include "engine/input/xEvent.h"

#include <cstdint>
#include <string>
#include <vector>

namespace tavik::netStartControl {
inline constexpr int32_t nameEntry = 1;
inline constexpr int32_t portEntry = 2;
inline constexpr int32_t addressEntry = 3;
inline constexpr int32_t soloButton = 4;
inline constexpr int32_t hostButton = 5;
inline constexpr int32_t joinButton = 6;
inline constexpr int32_t startButton = 7;
inline constexpr int32_t cancelButton = 8;
inline constexpr int32_t quitButton = 9;
inline constexpr int32_t playerList = 10;
inline constexpr int32_t playerScroll = 11;
inline constexpr int32_t statusLabel = 12;
inline constexpr int32_t addressLabel = 13;
inline constexpr int32_t portLabel = 14;
} // namespace tavik::netStartControl

namespace tavik::screens {

// The name sent in the join message: at most 15 characters.
inline constexpr int kNetPlayerNameMax = 15;
inline constexpr uint16_t kDefaultGamePort = vorn::kNetDefaultPort;
// A connection that neither succeeds nor fails (a host that drops what it is sent) is given
// up after this many engine ticks of 100 ms.
inline constexpr int kConnectTicks = 100;

// The status line is centred on the screen's card and the address line starts at its left:
// what they show fits this many pixels of the small font, and the labels' 63 characters.
inline constexpr int32_t kNetStatusWidth = 520;
inline constexpr int32_t kNetAddressWidth = 520;
inline constexpr int kNetStatusChars = 63;

// A port as typed: digits only, 1-65535 (0 too when `zeroAllowed`: the host lets the system
// choose). False, and `out` untouched, for anything else.
bool parseNetPort(const std::string& text, bool zeroAllowed, uint16_t& out);
// "host", "host:port", "[v6]" or "[v6]:port" (a bare IPv6 address has colons of its own):
// the host, and the port when one is written (0 when it is not a port from 1 to 65535).
// False when the brackets are not closed or something other than ":port" follows them.
bool splitNetAddress(const std::string& typed, std::string& host, uint16_t& portOut);

enum class NetStartPhase { Choice, Hosting, Connecting, Joined, Finished };

struct NetStartState {
    NetStartPhase phase = NetStartPhase::Choice;
    std::vector<std::string> lines; // the list of who has joined, as shown
    std::string status;             // why the last attempt failed, or what is happening
    std::string netId;              // line 2 of NET.INI, kept as it was
    int ticksConnecting = 0;
    int playersShown = 0;
    bool network = false;           // how the screen ended: a session of two, or solo
    bool silenceShown = false;      // the status line tells of a silent peer
    int silentSeconds = 0;
    std::string statusBeforeSilence;
};

// The join callback records this instead of starting a session itself.
void requestNetStartScreen(bool wanted);
bool netStartScreenRequested();

// Opens the screen (VornMain, in place of the loading screen); false when it could not open.
bool openNetStartScreen();
int16_t netStartEvent(const xcEvent* event);
const NetStartState& netStartState();

// NET.INI: "NET", the net id, the player name, then the address and port the player last used.
struct NetStartFile {
    std::string netId, name, address;
    uint16_t port = kDefaultGamePort;
};
NetStartFile readNetStartFile();
bool writeNetStartFile(const NetStartFile& file);

} // namespace tavik::screens
