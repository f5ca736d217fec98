#include "game/screens/play/versionHandshake.h"

#include "engine/core/xDebug.h"
#include "game/model/messages/GameDispatcher.h"
#include "engine/controls/xcScreen.h"
#include "engine/controls/xcLabel.h"
#include "game/screens/common/messageBox.h"
#include "game/screens/common/resourceIds.h"
#include "game/screens/play/startScreen.h"

#include <cstdio>

namespace tavik {

namespace {

// The other machine's version whose conflict box has not been shown yet; 0 when none waits.
int gUntoldPeerVersion = 0;
// The version whose conflict box this opening of the start screen showed; 0 when none. A
// peer repeating its version gets one box, not a pile that Return cannot close.
int gShownPeerVersion = 0;
// The pop-up level the conflict box was opened at (0: none). While that box is still up, a
// peer that changes its version again gets no second box on top of it: one box at a time.
int32_t gPeerBoxLevel = 0;

bool peerConflictBoxOpen() {
    if (gPeerBoxLevel <= 0 || xScreenStack == nullptr || xScreenStack->xDepth() < gPeerBoxLevel) return false;
    const xcPanel& panel = xScreenStack->xPanel(gPeerBoxLevel);
    if (panel.xStreamId() != ids::streamOfPopup(ids::popupMessageBox)) return false;
    // Another message box may have taken the level since: ours says what it is about.
    const auto* second = dynamic_cast<const xcTextLabel*>(panel.xFindElement(screens::kMsgBoxFirstLine + 1));
    return second != nullptr && second->xText() == peerVersionConflictLines(0).line[1];
}

// The box belongs on the start screen, also when a pop-up covers it.
bool startScreenUnderneath() {
    return xScreenStack != nullptr && xScreenStack->xIsBaseOpen() &&
           xScreenStack->xBase().xStreamId() == ids::streamOfScreen(ids::screenStart);
}

void showPeerVersionConflict(int peerVersion) {
    if (peerVersion == gShownPeerVersion) return;
    if (peerConflictBoxOpen()) {
        xDebugPrintf(0, "version %s of the other player: the conflict box is already shown\n",
                     versionText(peerVersion).c_str());
        return;
    }
    gShownPeerVersion = peerVersion;
    const VersionConflictLines lines = peerVersionConflictLines(peerVersion);
    showMsgBox(3, 4, lines.line[0].c_str(), lines.line[1].c_str(), lines.line[2].c_str(), lines.line[3].c_str(), nullptr);
    gPeerBoxLevel = xScreenStack != nullptr && xScreenStack->xCurrentScreenId() == ids::streamOfPopup(ids::popupMessageBox)
                        ? xScreenStack->xDepth()
                        : 0;
}

} // namespace

int programVersion(int* major, int* minor, int* release) {
    if (major != nullptr) *major = 1;
    if (minor != nullptr) *minor = 0;
    if (release != nullptr) *release = 0;
    return 100;
}

int isVersionOne(int version) { return version / 100 == 1 && (version % 100) / 10 == 0 ? 1 : 0; }

std::string versionText(int version) {
    char text[40];
    std::snprintf(text, sizeof text, "%d.%d.%d", version / 100, (version % 100) / 10, version % 10);
    return text;
}

VersionConflictLines peerVersionConflictLines(int peerVersion) {
    VersionConflictLines lines;
    lines.line[0] = "VERSION CONFLICT";
    lines.line[1] = "You may have problems playing";
    lines.line[2] = "with Version '" + versionText(peerVersion) + "'";
    lines.line[3] = "and Version '" + versionText(programVersion()) + "'";
    return lines;
}

VersionConflictLines fileVersionConflictLines(int fileVersion) {
    VersionConflictLines lines;
    lines.line[0] = "VERSION CONFLICT";
    lines.line[1] = "There is a conflict between versions";
    lines.line[2] = "'" + versionText(fileVersion) + "' and '" + versionText(programVersion()) + "'";
    lines.line[3] = "Do you want to play anyway?";
    return lines;
}

void onHandshakeMsg(const gameMsg& msg) {
    const int word = payloadWord(msg, 0);
    if (msg.type == gmPeerArrived) {
        if (word == 1) startScreenState().peerArrived = 1;
        return;
    }
    if (msg.type != gmVersion) return;
    xDebugPrintf(0, "version of player %d: %d\n", msg.sender, word);
    if (isVersionOne(word) != 0) return;
    // The other machine may be quicker to its start screen than this one: then its version
    // waits here until this start screen opens.
    if (!startScreenUnderneath()) {
        gUntoldPeerVersion = word;
        return;
    }
    gUntoldPeerVersion = 0;
    showPeerVersionConflict(word);
}

void tellUntoldPeerVersion() {
    const int version = gUntoldPeerVersion;
    gUntoldPeerVersion = 0;
    gShownPeerVersion = 0;
    gPeerBoxLevel = 0;
    if (version != 0) showPeerVersionConflict(version);
}

void registerHandshakeHandler(GameDispatcher& dispatcher) {
    dispatcher.setHandler(GameHandler::startScreen, [](GameDispatcher&, const gameMsg& msg, int) { onHandshakeMsg(msg); });
}

} // namespace tavik
