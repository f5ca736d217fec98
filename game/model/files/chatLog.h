#pragma once
// The message log of e-mail and network play: at most nine chat lines with their senders,
// fed by message 26 on every machine (the sender's included) and carried inside e-mail turn
// files. The record is the file's own layout, byte for byte; a record read from a file is
// taken only when every count, code and text is sound, else it is ignored and the game loads
// without it.
#include <cstdint>
#include <memory>
#include <string>

#include "game/model/records/gameMsg.h"
#include "game/model/files/saveFiles.h"

namespace tavik {

inline constexpr int chatLogLines = 9;
inline constexpr int chatLogTextSize = 100;

struct msgLog {
    int16_t linesUsed;                          // 0: 0-9
    int16_t readMark;                           // 2: the sent count when last read from a file
    int16_t sentCount;                          // 4: lines this side sent in e-mail play
    int16_t codes[chatLogLines];                // 6: the sender's force, 0 an empty line
    char lines[chatLogLines][chatLogTextSize];  // 24: each terminated
};
static_assert(sizeof(msgLog) == msgLogSize);

class ChatLog {
public:
    // The record exists from the first use on and is kept for the rest of the run.
    bool exists() const { return record_ != nullptr; }
    const msgLog* record() const { return record_.get(); }
    msgLog& create();

    // Empties the record (when there is one); the new-message flag is left as it is.
    void clear();

    // Appends a line with its sender code; the oldest goes when nine are used. Sets the flag.
    // Answers the index the line went to.
    int append(int code, const std::string& text);
    // Message 26: "[ Turn %2d ] text" with the payload's text (at most 79 characters up to
    // its zero byte, control characters and what the code page does not print left out) and
    // the sender code in its byte 79. A code outside 1-3 is dropped. Answers the index, or -1.
    int onLogMsg(const gameMsg& msg, int turn);

    // The payload of message 26 for `text` (cut to 79 characters) from `force`.
    static void buildChatPayload(const std::string& text, int force, uint8_t (&payload)[chatLineSize]);

    // Whether the code page prints the character: printable ASCII and the defined high codes;
    // control characters and the five undefined codes of 0x80-0x9F are not.
    static bool printable(char c);
    // Only the printable characters of `text`: every line is kept so before it is stored,
    // shown or logged, whether it came from the peer, a file or this player.
    static std::string keepPrintable(const std::string& text);

    // A line was sent from this side in e-mail play.
    void countSent();

    // The log part of an e-mail file: absent when no record exists.
    emailLog toFile() const;
    // Takes the log part of a loaded e-mail file. An absent log changes nothing; an unsound
    // one (lines used or a code out of range, a text without its end) is refused and the log
    // stays as it was. A sound one replaces the log; the flag is set when it holds lines sent
    // since this side last read, and the read mark becomes the sent count.
    enum class ReadResult { absent, taken, refused };
    ReadResult readFromFile(const emailLog& log);
    // Whether the bytes form a sound record.
    static bool sound(const emailLog& log);

    bool newMessage() const { return newMessage_; }
    void setNewMessage(bool on) { newMessage_ = on; }
    // Whether the oldest line was dropped by the last append (the pop-up relabels then).
    bool lastAppendScrolled() const { return lastAppendScrolled_; }

private:
    std::unique_ptr<msgLog> record_;
    bool newMessage_ = false;
    bool lastAppendScrolled_ = false;
};

} // namespace tavik
