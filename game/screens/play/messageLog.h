#pragma once
// The message log on the screens: pop-up 12 with the nine chat lines, their senders'
// pictures and colours, an entry and Send; the new-message lamp of the map screen; clearing
// the log when the start screen opens; and taking the log of a loaded e-mail turn file.
// The lines themselves live in the game session's log (game/model/files/chatLog.h), fed by message
// 26 on every machine; this side only shows them and posts what the player sends.
#include <cstdint>
#include <string>

#include "engine/input/xEvent.h"

namespace tavik {
struct SaveFileInfo;
struct emailLog;
}

namespace tavik::screens {

namespace messageLogControl {
inline constexpr int32_t send = 1, close = 2, entry = 3, firstLine = 4, firstContinuation = 13;
} // namespace messageLogControl

// Sender pictures: bitmap 46, 24 x 24 at (x, 175) for codes 1-3; the labels' colours.
inline constexpr int32_t kSenderSheet = 46;
inline constexpr int32_t kSenderSourceX[4] = {0, 1, 26, 51};
inline constexpr int32_t kSenderSourceY = 175, kSenderSize = 24, kSenderX = 7, kSenderY = 8, kSenderStep = 31;
inline constexpr int32_t kSenderColour[4] = {16, 25, 23, 21};

// Opens pop-up 12 over the current screen (creating the log when missing).
void openChatLog();
bool chatLogIsOpen();
int16_t chatLogEvent(const xcEvent* event);

// Follows message 26 on the screens: the open pop-up's lines and the lamp. Installed once.
void installMessageLogScreens();

// Whether lines arrived that the player has not seen (the map screen's lamp).
bool hasUnreadChat();
// The start screen: empties the log, when there is one.
void clearMsgLog();
// After a game was loaded from a file (any kind): takes its message log when it holds a
// sound one; an unsound log is ignored (the game stays loaded). Answers whether it was taken.
bool readMsgLog(const SaveFileInfo& info);
bool readMsgLog(const emailLog& log);

// A chat line split for the pop-up's two rows (the labels hold 63 characters each).
void splitChatLine(const std::string& line, std::string& first, std::string& rest);

} // namespace tavik::screens
