#pragma once
// E-mail and network play on the screens: the game's name is asked for when a new e-mail or
// network game starts (the host asks and sends it with message 29, or gives up with 30), and
// the turn files the game session writes are reported: "You may now send the file" only
// after the e-mail file was written completely, else that it could not be written. A turn
// file that cannot be written takes the hand-over back: the game is put back as it was when
// the player pressed End Turn (kept at message 20), the player stays in that turn and view,
// and End Turn tries again.
#include <string>

#include "engine/core/netMsg.h"

namespace tavik {

class GameSession;
class GameDispatcher;

// Puts the handler of messages 29 and 30 on the session's dispatcher and the turn-file
// reports and saved view on its turn-file hooks.
void installEmailPlay(GameSession& session);

// The prompts of a new game (after message 8).
void askEmailFileName();
void askNetworkFileName();

// Messages 29 and 30 on both machines.
void onNetFileNameMsg(const gameMsg& msg);

// What the last turn-file report said (for tests and the log).
struct EmailPlayState {
    int emailBoxes = 0;          // "You may now send the file" shown
    int failureBoxes = 0;        // a turn file could not be written
    std::string lastFileName;
    int networkFilesWritten = 0;
};
EmailPlayState& emailPlayState();

} // namespace tavik
