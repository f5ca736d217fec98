#pragma once
// The version handshake of a network game and the version test of loaded files. A version
// number is major x 100 + minor x 10 + release; every 1.0.x program and file plays together.
#include <string>

#include "game/model/records/gameMsg.h"

namespace tavik {

class GameDispatcher;

// Fills the given outputs with 1, 0, 0 and answers 100.
int programVersion(int* major = nullptr, int* minor = nullptr, int* release = nullptr);
// 1 for any 1.0.x version, else 0.
int isVersionOne(int version);
// "major.minor.release" of a version number. Returned by value, so that two of them can sit in
// one message.
std::string versionText(int version);

// The dispatcher's handler of messages 27 (a player arrived) and 39 (the sender's version).
// The program registers it before any session exists, so that neither message is lost while
// the loading screen still shows; a conflicting version that came before the start screen
// opened is kept for tellUntoldPeerVersion.
void onHandshakeMsg(const gameMsg& msg);
void registerHandshakeHandler(GameDispatcher& dispatcher);
// Called as the start screen opens: shows the conflict box of a kept version (once), when one
// is kept. Each opening shows the box of one peer version once, however often it comes.
void tellUntoldPeerVersion();

// Lines of the box shown when the other machine runs another version.
struct VersionConflictLines {
    std::string line[4];
};
VersionConflictLines peerVersionConflictLines(int peerVersion);
// Lines of the question asked before a file of another version is loaded.
VersionConflictLines fileVersionConflictLines(int fileVersion);

} // namespace tavik
