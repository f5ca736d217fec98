#include "game/model/files/chatLog.h"

#include "platform/api/text1252.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace tavik {

msgLog& ChatLog::create() {
    if (!record_) {
        record_ = std::make_unique<msgLog>();
        std::memset(record_.get(), 0, sizeof(msgLog));
    }
    return *record_;
}

bool ChatLog::printable(char c) {
    const auto u = static_cast<unsigned char>(c);
    if (u >= 0x20 && u < 0x7F) return true;
    if (u >= 0xA0) return true;
    // 0x80-0x9F: the code page's quotes, dashes and letters, not its five undefined codes.
    return u >= 0x80 && vorn::platform::detail::kHigh1252[u - 0x80] != 0;
}

std::string ChatLog::keepPrintable(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text)
        if (printable(c)) out += c;
    return out;
}

void ChatLog::clear() {
    if (record_) std::memset(record_.get(), 0, sizeof(msgLog));
}

int ChatLog::append(int code, const std::string& text) {
    msgLog& r = create();
    lastAppendScrolled_ = false;
    if (r.linesUsed < 0 || r.linesUsed > chatLogLines) r.linesUsed = chatLogLines;
    if (r.linesUsed == chatLogLines) {
        std::memmove(&r.codes[0], &r.codes[1], sizeof(r.codes[0]) * (chatLogLines - 1));
        std::memmove(&r.lines[0], &r.lines[1], sizeof(r.lines[0]) * (chatLogLines - 1));
        r.linesUsed = chatLogLines - 1;
        lastAppendScrolled_ = true;
    }
    const int index = r.linesUsed;
    r.codes[index] = static_cast<int16_t>(code);
    std::memset(r.lines[index], 0, chatLogTextSize);
    const std::string shown = keepPrintable(text);
    std::memcpy(r.lines[index], shown.data(), std::min<size_t>(shown.size(), chatLogTextSize - 1));
    ++r.linesUsed;
    newMessage_ = true;
    return index;
}

int ChatLog::onLogMsg(const gameMsg& msg, int turn) {
    const int code = msg.payload[chatTextSize];
    if (code < forceUS || code > forceAxis) return -1;
    std::string text;
    // The text ends at its zero byte. A control character does not end it: a line that begins
    // with one would arrive empty. Only what the code page prints is kept, as the sender's own
    // line keeps it: the line is shown, logged and written to files.
    for (int i = 0; i < chatTextSize && msg.payload[i] != 0; ++i) {
        if (printable(static_cast<char>(msg.payload[i]))) text += static_cast<char>(msg.payload[i]);
    }
    char line[chatLogTextSize];
    std::snprintf(line, sizeof line, "[ Turn %2d ] %s", turn, text.c_str());
    return append(code, line);
}

void ChatLog::buildChatPayload(const std::string& text, int force, uint8_t (&payload)[chatLineSize]) {
    std::memset(payload, 0, sizeof payload);
    const std::string shown = keepPrintable(text);
    std::memcpy(payload, shown.data(), std::min<size_t>(shown.size(), chatTextSize));
    payload[chatTextSize] = static_cast<uint8_t>(force);
}

void ChatLog::countSent() {
    msgLog& r = create();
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
    msgLog r;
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
    if (!sound(log)) return ReadResult::refused;
    msgLog& r = create();
    std::memcpy(&r, log.bytes, sizeof r);
    // A file is outside input like a peer: its lines keep only what the code page prints.
    for (auto& line : r.lines) {
        const std::string shown = keepPrintable(std::string(line, strnlen(line, chatLogTextSize)));
        std::memset(line, 0, chatLogTextSize);
        std::memcpy(line, shown.data(), shown.size());
    }
    if (r.sentCount != r.readMark) newMessage_ = true;
    r.readMark = r.sentCount;
    return ReadResult::taken;
}

} // namespace tavik
