/*
 * Runs the screen on which the player chooses solo play, hosting or joining, and carries a network
 * session from there up to its start. Clicks and engine ticks both arrive in netStartEvent: a
 * click begins or ends an attempt, while a tick polls the session according to the phase in
 * gState. Every attempt that fails goes back to the choice with a reason on the status line, and
 * every successful start goes through finish, which saves NET.INI and opens the loading screen.
 * Text and phase are recorded in gState before the controls are touched, so the state stays
 * readable while the screen is not on top.
 */
#include "game/screens/start/netStartScreen.h"

#include "engine/core/xDebug.h"
#include "engine/core/xcFile.h"
#include "engine/core/xcNet.h"
#include "engine/xVornCalls.h"
#include "engine/display/xcBmap.h"
#include "engine/controls/xcControl.h"
#include "engine/controls/xcEntryField.h"
#include "engine/controls/xcScreen.h"
#include "engine/window/xcVorn.h"
#include "game/screens/common/cursors.h"
#include "game/screens/start/loadingScreen.h"
#include "game/screens/common/messageBox.h"
#include "game/screens/common/resourceIds.h"
#include "game/screens/start/sessionStart.h"
#include "platform/os/tcpSocket.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace tavik::screens {

namespace {

using namespace tavik::netStartControl;

constexpr int16_t kStateNormal = 0;
constexpr int16_t kStateDisabled = 2;
// Given to xCloseSession wherever a sessAbort may just have been sent, so that the message has a
// moment to leave before the connection closes. Closings with nothing to tell the peer pass 0.
constexpr int kLingerMs = 200;
constexpr const char* kNetStartFileName = "NET.INI";
constexpr const char* kWaitingLine = "   Waiting for others...";

// Kept apart from gState because openNetStartScreen resets gState as a whole, and the request must
// not vanish with it.
bool gRequested = false;
NetStartState gState;

// Guards the control calls: control ids such as 1 or 12 are plain small numbers that mean
// something only while this screen is on top.
bool isTop() {
    return xScreenStack != nullptr && xScreenStack->xCurrentScreenId() == ids::streamOfScreen(ids::screenNetStart);
}

void setEnabled(int32_t id, bool enabled) {
    if (isTop()) xControlSetState(id, enabled ? kStateNormal : kStateDisabled);
}

// A click counts only when this holds. An id that is not on the screen, or an element that is no
// xcControl, gives a null cast and so counts as disabled.
bool enabled(int32_t id) {
    if (!isTop()) return false;
    auto* control = dynamic_cast<xcControl*>(xScreenStack->xFindElement(id));
    return control != nullptr && control->xGetState() != kStateDisabled;
}

// Both limits must hold: at most 63 characters, and at most `room` pixels in the small font. A
// text of 64 narrow letters is refused although its width might fit.
bool fitsLine(const std::string& text, int32_t room) {
    if (text.size() > static_cast<size_t>(kNetStatusChars)) return false;
    // Without the screen's fonts (before it opens) the character count is all there is.
    const int32_t width = isTop() ? xTextWidth(text.c_str(), ids::fontSmall) : 0;
    return width <= room;
}

void showStatus(const std::string& text) {
    gState.status = text;
    if (!isTop()) return;
    xLabelSetText(statusLabel, text.c_str());
    xScreenStack->xDrawDirty();
}

// `prefix` and a failure's reason, whole on the status line: the layer's reason when it
// fits, else its last part (the system's own words, "Connection refused"), else a pointer to
// the debug log, where the layer wrote the whole reason.
std::string withReason(const std::string& prefix, const std::string& reason) {
    // With the reason "connect: host: Connection refused" the whole text is tried first, then
    // `prefix` with "Connection refused", since rfind takes the last ": " and the + 2 skips the
    // colon and the blank.
    std::string text = prefix + reason;
    if (fitsLine(text, kNetStatusWidth)) return text;
    const size_t colon = reason.rfind(": ");
    if (colon != std::string::npos) {
        text = prefix + reason.substr(colon + 2);
        if (fitsLine(text, kNetStatusWidth)) return text;
    }
    return prefix + "see debug.out";
}

// Rebuilds the whole list from gState.lines, so a line inserted in the middle needs no handling of
// its own.
void showLines() {
    if (!isTop()) return;
    xListClear(playerList);
    for (const std::string& line : gState.lines) xListAddItem(playerList, line.c_str());
    if (xScreenStack != nullptr) xScreenStack->xDrawDirty();
}

void addLine(const std::string& line) {
    gState.lines.push_back(line);
    showLines();
}

// Which buttons answer in each phase: the entries only while choosing.
void enterPhase(NetStartPhase phase) {
    gState.phase = phase;
    const bool choosing = phase == NetStartPhase::Choice;
    // In Choice the entries and the solo, host and join buttons answer and Cancel does not; in the
    // other phases it is the reverse. Start answers in Hosting alone, so a guest cannot start the
    // game.
    for (int32_t id : {nameEntry, portEntry, addressEntry, soloButton, hostButton, joinButton}) setEnabled(id, choosing);
    setEnabled(startButton, phase == NetStartPhase::Hosting);
    setEnabled(cancelButton, !choosing);
    setEnabled(quitButton, true);
    // The address and port describe a running host, so they are wiped as soon as the player is
    // back at the choice.
    if (choosing && isTop()) {
        xLabelSetText(addressLabel, "");
        xLabelSetText(portLabel, "");
    }
    if (xScreenStack != nullptr && isTop()) xScreenStack->xDrawDirty();
}

std::string entryText(int32_t id) {
    char text[xcEntryField::kTextSize] = {};
    xEntryGetText(id, text, sizeof text);
    return text;
}

// The player's name as it is sent: letters, digits and what prints, at most 15 characters.
std::string playerName() {
    std::string name;
    for (char c : entryText(nameEntry)) {
        // Without the cast, bytes above 127 would be negative where char is signed and would fail
        // the test against 32, so accented letters would be lost from the name.
        const auto u = static_cast<unsigned char>(c);
        if (u >= 32 && u != 127 && name.size() < static_cast<size_t>(kNetPlayerNameMax)) name += c;
    }
    return name.empty() ? std::string("Player") : name;
}

// The port field as typed: the default when it cannot be read (NET.INI keeps it).
uint16_t port() {
    // parseNetPort leaves `value` alone when it refuses the text, so "70000" or an empty field
    // yields kDefaultGamePort, while "0" is accepted and kept.
    uint16_t value = kDefaultGamePort;
    parseNetPort(entryText(portEntry), true, value);
    return value;
}

constexpr const char* kPortRange = "The port must be a number from 1 to 65535.";

void showNames(xcNet& net) {
    // Only addresses the listener takes: an IPv6 address is shown only when it can be joined.
    std::string addresses;
    // Adds addresses while the line with its prefix still fits. The first one that does not fit
    // ends the list, so an address is never shown cut off.
    for (const std::string& a : vorn::localAddresses(net.xListensIPv4(), net.xListensIPv6())) {
        const std::string longer = addresses + (addresses.empty() ? "" : ", ") + a;
        if (!fitsLine("This machine: " + longer, kNetAddressWidth)) break;
        addresses = longer;
    }
    if (addresses.empty()) addresses = "no network address found";
    xLabelPrintf(addressLabel, "This machine: %s", addresses.c_str());
    xLabelPrintf(portLabel, "Hosting on port %u: open it (TCP) in a firewall", static_cast<unsigned>(net.xListenPort()));
}

// Common way back from a failed, cancelled or ended session. The abort has to go out before the
// session closes, and the phase changes last, after which ticks no longer poll. Callers build
// `reason` as a string of its own before the call, so closing the session cannot change the text.
void backToChoice(xcNet& net, const std::string& reason, bool tellPeer) {
    if (tellPeer && net.inSession()) net.xSend(sessAbort, nullptr, 0, true);
    net.xCloseSession(tellPeer ? kLingerMs : 0);
    sessionGivenUp();
    gState.lines.clear();
    gState.playersShown = 0;
    showLines();
    showStatus(reason);
    enterPhase(NetStartPhase::Choice);
}

void playerNotice(intptr_t, int code, const char* name, uint32_t) {
    if (code == 1) {
        char line[64];
        std::snprintf(line, sizeof line, "   %s has joined", name != nullptr ? name : "");
        // The line starts with three blanks for the list; + 2 skips two of them, so the log reads
        // "netStart: Anna has joined".
        xDebugPrintf(0, "netStart:%s\n", line + 2);
        // Who has joined stays together above the line that says the host still waits.
        auto at = gState.lines.end();
        if (!gState.lines.empty() && gState.lines.back() == kWaitingLine) --at;
        gState.lines.insert(at, line);
        showLines();
        ++gState.playersShown;
    }
}

void host(xcNet& net) {
    // 0 lets the system choose a free port, which the screen then shows.
    uint16_t hostPort = 0;
    // A refused port or a failed xHostSession returns before gState changes phase, so the entries
    // stay usable and the player can correct them and try again.
    if (!parseNetPort(entryText(portEntry), true, hostPort)) {
        showStatus(kPortRange);
        return;
    }
    const int16_t rc = net.xHostSession("", hostPort, playerName().c_str());
    if (rc != 0) {
        showStatus(withReason("Cannot host: ", net.lastError()));
        return;
    }
    // A guest may speak the moment it has joined: the checks of network play hold from now.
    sessionBegun(0);
    gState.lines.clear();
    addLine("Game has been created...");
    addLine("   " + playerName() + " has joined");
    // The host counts as the first player. tick compares this number with xPlayerCount, so a guest
    // raises it to 2 and a later count of 1 means that the guest has left.
    gState.playersShown = 1;
    addLine(kWaitingLine);
    showNames(net);
    xDebugPrintf(0, "netStart: hosting on port %u\n", static_cast<unsigned>(net.xListenPort()));
    showStatus("Give the other player an address above and the port.");
    enterPhase(NetStartPhase::Hosting);
}

void join(xcNet& net) {
    std::string address;
    uint16_t joinPort = 0;
    const std::string typed = entryText(addressEntry);
    if (typed.empty()) {
        showStatus("Type the host's address to join.");
        return;
    }
    // The port field is read first and serves as the default; a port written in the address
    // replaces it. With 3000 in the field, "host:4000" joins on 4000 and "host" on 3000. A 0
    // stands for "no usable port" and is reported below.
    if (!parseNetPort(entryText(portEntry), false, joinPort)) joinPort = 0;
    if (!splitNetAddress(typed, address, joinPort)) {
        showStatus("Write an address with a port as host:port or [IPv6]:port.");
        return;
    }
    // Reached by input such as ":4000" or "[]", which splits without error but names no host.
    if (address.empty()) {
        showStatus("Type the host's address to join.");
        return;
    }
    if (joinPort == 0) {
        showStatus(kPortRange);
        return;
    }
    if (net.xBeginJoin(address, joinPort, playerName().c_str()) != 0) {
        showStatus(withReason("Cannot join: ", net.lastError()));
        return;
    }
    // So may the host, once the connection stands.
    sessionBegun(1);
    gState.ticksConnecting = 0;
    gState.lines.clear();
    showLines();
    char text[128];
    std::snprintf(text, sizeof text, "Connecting to %s port %u...", address.c_str(), static_cast<unsigned>(joinPort));
    // A long address gives way to the plain text. Even if snprintf cuts the line at 127
    // characters, that is still over the 63 allowed, so a cut address is never shown.
    showStatus(fitsLine(text, kNetStatusWidth) ? std::string(text) : "Connecting...");
    enterPhase(NetStartPhase::Connecting);
}

// The phase becomes Finished first, so later ticks and their polling do nothing. The entry fields
// are read before openLoadingScreen replaces the screen they belong to. A network game keeps its
// session and hands it to the dispatcher before loading begins; a solo game closes it and marks
// the net as solo.
void finish(bool network) {
    gState.network = network;
    gState.phase = NetStartPhase::Finished;
    NetStartFile file;
    file.netId = gState.netId;
    file.name = playerName();
    file.address = entryText(addressEntry);
    file.port = port();
    // The game goes on without it: the next start merely asks again with the old values.
    if (!writeNetStartFile(file)) {
        xDebugPrintf(0, "netStart: NET.INI could not be written\n");
        if (vorn::platform::Platform* platform = xVorn != nullptr ? xVorn->xGetPlatform() : nullptr)
            platform->messageBoxes().show("Network", "NET.INI could not be written; the game goes on.");
    }
    xcNet* net = xNetGlobal();
    if (!network && net != nullptr) {
        net->xCloseSession(0);
        net->setSolo(true);
    }
    if (!network) sessionGivenUp();
    if (network) attachSessionToDispatcher();
    requestNetStartScreen(false);
    openLoadingScreen();
}

// A joined peer that has said nothing for a while is told on the status line, counting up,
// and the line goes back when it speaks again.
void showSilence(xcNet& net, const char* who) {
    const int silentMs = net.xPeerSilentMs();
    if (silentMs >= net.xSilenceWarnMs()) {
        const int seconds = silentMs / 1000;
        // Ticks come several times a second, so the line is redrawn only when the whole second
        // changes: 5230 ms and 5330 ms both read 5 and draw once.
        if (!gState.silenceShown || seconds != gState.silentSeconds) {
            // Saved on the first notice only; later on gState.status already holds the silence
            // text, and saving that would lose the line to go back to.
            if (!gState.silenceShown) gState.statusBeforeSilence = gState.status;
            gState.silenceShown = true;
            gState.silentSeconds = seconds;
            char text[96];
            std::snprintf(text, sizeof text, "%s has not answered for %d seconds.", who, seconds);
            showStatus(text);
        }
    } else if (gState.silenceShown) {
        gState.silenceShown = false;
        showStatus(gState.statusBeforeSilence);
    }
}

void tick(xcNet& net) {
    switch (gState.phase) {
    case NetStartPhase::Hosting: {
        net.xReceive();
        if (net.isAborted()) {
            backToChoice(net, "The game has been aborted!", false);
            return;
        }
        // A guest that left before the start: its name goes, the place is free again.
        if (net.xPlayerCount() < gState.playersShown) {
            gState.playersShown = net.xPlayerCount();
            addLine("   The other player has left");
            if (gState.silenceShown) showStatus("The other player did not answer and was let go.");
            // Cleared before showSilence runs, which would otherwise put the earlier status back
            // over the message just shown.
            gState.silenceShown = false;
        }
        showSilence(net, "The other player");
        return;
    }
    case NetStartPhase::Connecting: {
        const int progress = net.xPollJoin();
        if (progress < 0) {
            backToChoice(net, "Cannot join: " + net.lastError(), false);
            return;
        }
        if (progress == 0) {
            // With kConnectTicks at 100 and ticks of 100 ms, the attempt is given up after about
            // ten seconds without an answer.
            if (++gState.ticksConnecting >= kConnectTicks) backToChoice(net, "Cannot join: the host does not answer", false);
            return;
        }
        xDebugPrintf(0, "netStart: joined, waiting for the host to start\n");
        addLine("You have joined the game");
        addLine(kWaitingLine);
        showStatus("Waiting for the host to start the game.");
        enterPhase(NetStartPhase::Joined);
        // The joined case runs in this same tick, so a start list that is already waiting is taken
        // at once.
        [[fallthrough]];
    }
    case NetStartPhase::Joined:
        net.xReceive();
        // Tested before abort and loss: once the start list has arrived the game starts, even if
        // the session reports its end in the same tick.
        if (net.startListReceived()) {
            finish(true);
            return;
        }
        if (net.isAborted()) {
            backToChoice(net, "The host has ended the game.", false);
        } else if (net.isLost() || !net.inSession()) {
            backToChoice(net, withReason("Lost the host: ", net.lastError()), false);
        } else {
            showSilence(net, "The host");
        }
        return;
    case NetStartPhase::Choice:
    case NetStartPhase::Finished:
        return;
    }
}

void netStartRedraw(xcElementList*) {
    if (xScreenStack != nullptr) xScreenStack->xDrawDirty();
}

} // namespace

bool parseNetPort(const std::string& text, bool zeroAllowed, uint16_t& out) {
    // Five digits at most keep the value at or below 99999, so the sum cannot overflow. "65536"
    // passes here and fails the range test; "00080" is read as 80.
    if (text.empty() || text.size() > 5) return false;
    long value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        value = value * 10 + (c - '0');
    }
    if (value > 65535 || (value == 0 && !zeroAllowed)) return false;
    out = static_cast<uint16_t>(value);
    return true;
}

// `portOut` is left as the caller set it when no port is written, which is how the port field
// stays in force. "[::1]:4000" gives "::1" and 4000, "name:4000" gives "name" and 4000, and "::1"
// has more than one colon and stays whole.
bool splitNetAddress(const std::string& typed, std::string& host, uint16_t& portOut) {
    host = typed;
    std::string portText;
    bool hasPort = false;
    if (!typed.empty() && typed[0] == '[') {
        const size_t close = typed.find(']');
        if (close == std::string::npos) return false;
        host = typed.substr(1, close - 1);
        if (close + 1 < typed.size()) {
            if (typed[close + 1] != ':') return false;
            portText = typed.substr(close + 2);
            hasPort = true;
        }
    } else {
        const size_t colon = typed.find(':');
        // A bare IPv6 address has colons of its own: its port is the port field's.
        if (colon != std::string::npos && typed.find(':', colon + 1) == std::string::npos) {
            host = typed.substr(0, colon);
            portText = typed.substr(colon + 1);
            hasPort = true;
        }
    }
    if (!hasPort) return true;
    uint16_t value = 0;
    if (!parseNetPort(portText, false, value)) {
        // Still a success, because the form was right: the 0 makes the caller complain about the
        // port range and not about how the address is written. "host:" with nothing after the
        // colon ends here too.
        portOut = 0;
        return true;
    }
    portOut = value;
    return true;
}

void requestNetStartScreen(bool wanted) { gRequested = wanted; }
bool netStartScreenRequested() { return gRequested; }
const NetStartState& netStartState() { return gState; }

NetStartFile readNetStartFile() {
    NetStartFile file;
    std::string lines[5];
    xcFile in(kNetStartFileName, xk_FILE_READ);
    // A missing file leaves the five lines empty, and the defaults further down then fill in the
    // net id, name and port.
    if (in.xOpen() == 1) {
        char buffer[512];
        const int32_t n = in.xRead(buffer, sizeof buffer);
        in.xClose();
        int line = 0;
        for (int32_t i = 0; i < n && line < 5; ++i) {
            // Dropping '\r' lets files with either line ending read alike. A line keeps its first
            // 63 characters and the rest is skipped up to the next '\n'.
            if (buffer[i] == '\n') ++line;
            else if (buffer[i] != '\r' && lines[line].size() < 63) lines[line] += buffer[i];
        }
    }
    file.netId = lines[1];
    file.name = lines[2].substr(0, kNetPlayerNameMax);
    file.address = lines[3];
    if (!lines[4].empty()) {
        const long value = std::strtol(lines[4].c_str(), nullptr, 10);
        // A number outside the range leaves the default port in place; 0 is kept, since a host may
        // ask the system for a free port.
        if (value >= 0 && value <= 65535) file.port = static_cast<uint16_t>(value);
    }
    if (file.netId.empty()) {
        // The old session name: any value will do over TCP, but the line keeps its place.
        const auto now = std::chrono::steady_clock::now().time_since_epoch().count();
        char id[16];
        // The remainder is at most 999999, so the id is always "PC" and six digits: a count ending
        // in 000042 gives "PC000042", well within the 16 bytes.
        std::snprintf(id, sizeof id, "PC%06d", static_cast<int>(static_cast<unsigned long long>(now) % 1000000));
        file.netId = id;
    }
    if (file.name.empty()) file.name = "Talvo";
    return file;
}

bool writeNetStartFile(const NetStartFile& file) {
    char text[256];
    const int n = std::snprintf(text, sizeof text, "NET\r\n%s\r\n%s\r\n%s\r\n%u\r\n", file.netId.c_str(),
                                file.name.c_str(), file.address.c_str(), static_cast<unsigned>(file.port));
    // snprintf returns the length the full text would have had, so 256 or more means it was cut;
    // nothing is written then and the old file stays.
    if (n <= 0 || n >= static_cast<int>(sizeof text)) return false;
    // Through the atomic replace: a full disc leaves the last NET.INI whole, never half of one.
    return xFileReplace(kNetStartFileName, text, static_cast<uint32_t>(n)) == 1;
}

int16_t netStartEvent(const xcEvent* event) {
    xcNet* net = xNetGlobal();
    if (event == nullptr || net == nullptr) return 0;
    if (event->kind == xk_EVENT_TICK) {
        tick(*net);
        return 0;
    }
    if (event->kind == xk_EVENT_RBUTTON_DOWN) showControlHelp(event);
    if (event->kind == xk_EVENT_KEY && event->code == kKeyScreenshot) xSaveScreenshot();
    // Stops clicks on disabled buttons before the switch, so host and join are reached only from
    // the choice, and Start only while hosting.
    if (event->kind != xk_EVENT_CLICK || !enabled(event->code)) return 0;
    switch (event->code) {
    case soloButton:
        finish(false);
        break;
    case hostButton:
        host(*net);
        break;
    case joinButton:
        join(*net);
        break;
    case startButton:
        if (net->xStartSession() != 0) {
            // A guest may already be connected, so it is told of the abort before the session
            // closes.
            backToChoice(*net, "The game could not be started: " + net->lastError(), true);
            break;
        }
        // A host alone plays solo, as the start screen treats a session of one.
        finish(net->xPlayerCount() > 1);
        break;
    case cancelButton:
        backToChoice(*net, "", true);
        break;
    case quitButton:
        if (net->inSession()) net->xSend(sessAbort, nullptr, 0, true);
        net->xCloseSession(kLingerMs);
        quitNow();
        break;
    default:
        break;
    }
    return 0;
}

bool openNetStartScreen() {
    if (xScreenStack == nullptr) return false;
    gState = NetStartState{};
    const NetStartFile file = readNetStartFile();
    // Carried in gState because no entry field shows it; finish writes it back unchanged.
    gState.netId = file.netId;
    xBmapLoad(ids::bitmapNetStartBackdrop);
    const int16_t error = xScreenStack->xOpenScreen(ids::screenNetStart, &netStartEvent, &netStartRedraw,
                                                    &setPointerForControls, nullptr, nullptr);
    // The entries, the status line and the button states need the open screen, so all of them are
    // set after this test.
    if (error != 0) {
        xDebugPrintf(0, "openNetStartScreen: screen 6 did not open (%d)\n", static_cast<int>(error));
        return false;
    }
    if (xcNet* net = xNetGlobal()) net->xSetNoticeCallback(&playerNotice, 0);
    xEntrySetText(nameEntry, file.name.c_str());
    char portText[8];
    std::snprintf(portText, sizeof portText, "%u", static_cast<unsigned>(file.port));
    xEntrySetText(portEntry, portText);
    xEntrySetText(addressEntry, file.address.c_str());
    showStatus("Play alone, host a network game or join one.");
    enterPhase(NetStartPhase::Choice);
    // Controls come out of the resource file not drawn: show each one.
    if (xcElementList* screen = xScreenStack->xTop()) {
        for (size_t i = 0; i < screen->xElementCount(); ++i)
            if (auto* control = dynamic_cast<xcControl*>(screen->xElementAt(i)); control != nullptr && control->xGetState() < 0)
                control->xSetState(kStateNormal);
    }
    xScreenStack->xDrawDirty();
    return true;
}

} // namespace tavik::screens
