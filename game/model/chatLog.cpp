/*
 * Keeps a fixed number of chat lines with their sender codes in one record that is created,
 * zeroed, at first need. Incoming messages are turned into lines by onChatLine and stored by
 * append, which drops the oldest line when the record is full. toFile and readFromFile copy the
 * record as raw bytes, and sound checks those bytes before they replace anything.
 */
#include "game/model/chatLog.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace tavik {

chatLogRecord& ChatLog::create() {
    if (!record_) {
        record_ = std::make_unique<chatLogRecord>();
        std::memset(record_.get(), 0, sizeof(chatLogRecord));
    }
    return *record_;
}

void ChatLog::clear() {
    if (record_) std::memset(record_.get(), 0, sizeof(chatLogRecord));
}

int ChatLog::append(int code, const std::string& text) {
    chatLogRecord& r = create();
    lastAppendScrolled_ = false;
    // A count out of range is treated as a full log, so the index below stays inside the arrays.
    if (r.linesUsed < 0 || r.linesUsed > chatLogLines) r.linesUsed = chatLogLines;
    if (r.linesUsed == chatLogLines) {
        std::memmove(&r.codes[0], &r.codes[1], sizeof(r.codes[0]) * (chatLogLines - 1));
        std::memmove(&r.lines[0], &r.lines[1], sizeof(r.lines[0]) * (chatLogLines - 1));
        r.linesUsed = chatLogLines - 1;
        lastAppendScrolled_ = true;
    }
    const int index = r.linesUsed;
    r.codes[index] = static_cast<int16_t>(code);
    // Zeroing the line and copying one byte less than its size keeps it terminated, which sound
    // insists on.
    std::memset(r.lines[index], 0, chatLogTextSize);
    std::memcpy(r.lines[index], text.data(), std::min<size_t>(text.size(), chatLogTextSize - 1));
    ++r.linesUsed;
    newMessage_ = true;
    return index;
}

// The sender's force sits in the byte after the text. The text ends at the first control
// character, zero included; turn 3 with "Hi" is stored as "[ Turn  3 ] Hi".
int ChatLog::onChatLine(const gameMsg& msg, int turn) {
    const int code = msg.payload[chatTextSize];
    if (code < forceUS || code > forceAxis) return -1;
    std::string text;
    for (int i = 0; i < chatTextSize; ++i) {
        const uint8_t c = msg.payload[i];
        if (c < 32 || c == 127) break;
        text += static_cast<char>(c);
    }
    char line[chatLogTextSize];
    std::snprintf(line, sizeof line, "[ Turn %2d ] %s", turn, text.c_str());
    return append(code, line);
}

// A text that fills all chatTextSize bytes has no zero after it; the reader stops by count.
void ChatLog::buildChatPayload(const std::string& text, int force, uint8_t (&payload)[chatLineSize]) {
    std::memset(payload, 0, sizeof payload);
    std::memcpy(payload, text.data(), std::min<size_t>(text.size(), chatTextSize));
    payload[chatTextSize] = static_cast<uint8_t>(force);
}

void ChatLog::countSent() {
    chatLogRecord& r = create();
    ++r.sentCount;
}

emailLog ChatLog::toFile() const {
    emailLog log;
    if (!record_) return log;
    log.present = true;
    log.value = record_->linesUsed;
    std::memcpy(log.bytes, record_.get(), msgLogSize);
    return log;
}

bool ChatLog::sound(const emailLog& log) {
    chatLogRecord r;
    std::memcpy(&r, log.bytes, sizeof r);
    if (log.value < 0 || log.value > chatLogLines || r.linesUsed < 0 || r.linesUsed > chatLogLines) return false;
    for (int i = 0; i < chatLogLines; ++i) {
        if (r.codes[i] < 0 || r.codes[i] > forceAxis) return false;
        if (std::memchr(r.lines[i], '\0', chatLogTextSize) == nullptr) return false;
    }
    return true;
}

ChatLog::ReadResult ChatLog::readFromFile(const emailLog& log) {
    if (!log.present || log.value == -1) return ReadResult::absent;
    // Refused before create, so a bad log leaves the present record alone.
    if (!sound(log)) return ReadResult::refused;
    chatLogRecord& r = create();
    std::memcpy(&r, log.bytes, sizeof r);
    // With 5 sent and a mark of 3 the flag is set and the mark becomes 5, so the same count does
    // not raise it again.
    if (r.sentCount != r.readMark) newMessage_ = true;
    r.readMark = r.sentCount;
    return ReadResult::taken;
}

} // namespace tavik
