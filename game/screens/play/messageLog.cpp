/*
 * Shows the session's chat log in a pop-up and posts what the player types. A sent line is not put
 * into the rows here: it goes out as a chat message, and the observer redraws the rows when such a
 * message passes the dispatcher, so own lines and those of others take the same path. Redrawing
 * rebuilds the rows from the log, which stays with the session when the pop-up closes. Closing
 * marks the log as seen and refreshes the map screen's indicators.
 */
#include "game/screens/play/messageLog.h"

#include "engine/core/xDebug.h"
#include "engine/xVornCalls.h"
#include "engine/display/xcBmap.h"
#include "engine/display/xcBmapList.h"
#include "engine/controls/xcEntryField.h"
#include "engine/controls/xcLabel.h"
#include "engine/controls/xcScreen.h"
#include "game/model/messages/GameDispatcher.h"
#include "game/model/files/chatLog.h"
#include "game/model/session/gameSession.h"
#include "game/screens/common/cursors.h"
#include "game/screens/play/mapScreen.h"
#include "game/screens/common/messageBox.h"
#include "game/screens/common/resourceIds.h"

namespace tavik::screens {

namespace {

using namespace messageLogControl;

int gObserver = 0;
// The session that carries the observer, compared by address so that a second install on it is
// skipped.
GameSession* gObserved = nullptr;

ChatLog& chatLog() { return gameSession().chatLog(); }

bool isTop() {
    return xScreenStack != nullptr && xScreenStack->xCurrentScreenId() == ids::streamOfPopup(ids::popupMessageLog);
}

std::string entryText() {
    char text[xcEntryField::kTextSize] = {};
    xEntryGetText(entry, text, sizeof text);
    return text;
}

// What a file brought may hold any byte: only what prints is shown.
std::string printable(const char* text) {
    std::string out;
    for (const char* p = text; *p != '\0'; ++p) {
        // Through a signed char, bytes from 128 up would be negative and pass for control
        // characters; as unsigned they are kept. Each byte gives one character, so the length does
        // not change.
        const auto u = static_cast<unsigned char>(*p);
        out += (u < 32 || u == 127) ? ' ' : *p;
    }
    return out;
}

// A row past the used lines, or one whose code is no force, gets empty texts, which wipes what it
// showed before. The range test also keeps the code a valid index into the four sender colours;
// code 0 stands for the empty row.
void showLine(int i) {
    const msgLog* r = chatLog().record();
    std::string first, rest;
    int code = 0;
    if (r != nullptr && i < r->linesUsed && r->codes[i] >= forceUS && r->codes[i] <= forceAxis) {
        code = r->codes[i];
        splitChatLine(printable(r->lines[i]), first, rest);
    }
    xLabelSetText(firstLine + i, first.c_str());
    xLabelSetText(firstContinuation + i, rest.c_str());
    xLabelSetColours(firstLine + i, kSenderColour[code], -1, -1);
    xLabelSetColours(firstContinuation + i, kSenderColour[code], -1, -1);
}

void drawSenders() {
    const msgLog* r = chatLog().record();
    xcBmap* sheet = xFindBmap(kSenderSheet);
    if (sheet == nullptr || r == nullptr) return;
    // Bounded by the pop-up's rows as well as by the log's own count. The picture of row 2 lands
    // at y 8 + 31 * 2 = 70.
    for (int i = 0; i < chatLogLines && i < r->linesUsed; ++i) {
        const int code = r->codes[i];
        if (code < forceUS || code > forceAxis) continue;
        sheet->xBlitScr(kSenderSourceX[code], kSenderSourceY, kSenderSize, kSenderSize, kSenderX, kSenderY + kSenderStep * i);
    }
}

void showAll() {
    if (!isTop()) return;
    for (int i = 0; i < chatLogLines; ++i) showLine(i);
    // The controls are drawn first and the sender pictures blitted after them, so drawing the
    // controls does not paint over the pictures.
    xScreenStack->xDrawDirty();
    drawSenders();
}

// Send is usable (state 0) while the entry holds text and disabled (state 2) while it is empty.
void followEntry() {
    if (isTop()) xControlSetState(send, entryText().empty() ? 2 : 0);
}

void sendLine() {
    const std::string text = entryText();
    if (text.empty()) return;
    xEntrySetText(entry, "");
    if (auto* field = dynamic_cast<xcEntryField*>(xScreenStack->xFindElement(entry))) field->xEndEdit();
    GameSession& session = gameSession();
    // In an e-mail game the line is counted as sent before it is posted.
    if (session.model().state.emailMarker != 0) chatLog().countSent();
    uint8_t payload[chatLineSize];
    ChatLog::buildChatPayload(text, session.model().state.viewingForce, payload);
    session.dispatcher().post(gmChatLine, payload, chatLineSize);
    followEntry();
    // Tested again after the post, because the control calls below reach whatever screen is
    // topmost by now.
    if (!isTop()) return;
    // The entry takes the next line at once.
    xEntryBeginEdit(entry);
    xScreenStack->xDrawDirty();
}

void closeLog() {
    // Cleared before the indicators are updated, so that they no longer find unread lines.
    chatLog().setNewMessage(false);
    if (isTop()) xScreenStack->xClosePopup();
    xScreenStack->xRedrawCurrent();
    updateTurnIndicators(0);
}

void redraw(xcElementList*) { showAll(); }

void phase(int32_t phase) {
    if (xScreenStack == nullptr) return;
    if (phase == xk_PHASE_LOADED) xScreenStack->xDrawPopupShadow();
    else if (phase == xk_PHASE_UNCOVERED) showAll();
}

void onMessage(const gameMsg& msg, int, bool) {
    if (msg.type != gmChatLine) return;
    if (const msgLog* r = chatLog().record(); r != nullptr && r->linesUsed > 0 && r->linesUsed <= chatLogLines) {
        const int last = r->linesUsed - 1;
        // The precision limits how much of each stored line is read, so a line that fills its
        // field without a terminator can still be printed.
        xDebugPrintf(0, "message log: %d lines, first <%.*s>, last from force %d <%.*s>\n", last + 1, chatLogTextSize,
                     r->lines[0], static_cast<int>(r->codes[last]), chatLogTextSize, r->lines[last]);
    }
    if (isTop()) showAll();
    // Done whether or not the pop-up is open, since the map screen shows the new-message lamp.
    updateTurnIndicators(0);
}

} // namespace

void splitChatLine(const std::string& line, std::string& first, std::string& rest) {
    constexpr size_t room = xcTextLabel::kTextSize - 1;
    if (line.size() <= room) {
        first = line;
        rest.clear();
        return;
    }
    // Breaks at the last space that still lets the first row fit. With 63 characters of room, a
    // space at 60 gives a first row of 60 characters and a second from 61 on. If the last space
    // stands before 31, or there is none, the line is cut hard at 63.
    size_t cut = line.rfind(' ', room);
    if (cut == std::string::npos || cut < room / 2) cut = room;
    first = line.substr(0, cut);
    rest = line.substr(cut == room ? cut : cut + 1);
    // What the second row cannot hold is dropped.
    if (rest.size() > room) rest.resize(room);
}

void openChatLog() {
    if (xScreenStack == nullptr || isTop()) return;
    chatLog().create();
    if (xScreenStack->xOpenPopup(ids::popupMessageLog, &chatLogEvent, &redraw, &setPointerForControls, &phase, nullptr) != 0) {
        xDebugPrintf(0, "message log: the pop-up did not open\n");
        return;
    }
    xEntrySetText(entry, "");
    xControlSetState(close, 0);
    xControlSetState(entry, 0);
    xControlSetState(send, 2);
    showAll();
    xEntryBeginEdit(entry);
}

bool chatLogIsOpen() { return isTop(); }

int16_t chatLogEvent(const xcEvent* event) {
    if (event == nullptr || !isTop()) return 0;
    // Checked at each event, so the Send button follows the typing.
    followEntry();
    popupCommonEvent(event);
    switch (event->kind) {
    case xk_EVENT_CLICK:
        if (event->code == send) sendLine();
        else if (event->code == close) closeLog();
        break;
    case xk_EVENT_KEY:
        if (event->code == 13) sendLine();
        break;
    default: break;
    }
    return 0;
}

void installMessageLogScreens() {
    GameSession& session = gameSession();
    // One observer per session: a second one would handle each chat message twice.
    if (gObserved == &session) return;
    gObserved = &session;
    gObserver = session.dispatcher().addObserver(onMessage);
}

bool hasUnreadChat() { return chatLog().newMessage(); }

void clearMsgLog() { chatLog().clear(); }

bool readMsgLog(const SaveFileInfo& info) { return readMsgLog(info.log); }

bool readMsgLog(const emailLog& log) {
    switch (chatLog().readFromFile(log)) {
    case ChatLog::ReadResult::taken: return true;
    case ChatLog::ReadResult::refused: xDebugPrintf(0, "the file's message log is damaged and was ignored\n"); return false;
    case ChatLog::ReadResult::absent: return false;
    }
    return false;
}

} // namespace tavik::screens
