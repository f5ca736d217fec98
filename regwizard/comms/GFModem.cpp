#include "regwizard/comms/GFModem.h"

#include <cstring>

namespace {
constexpr size_t kMaxDialLength = 60;
constexpr int kWriteTimeoutMs = 2000;

bool isFinalFailure(const std::string& line) {
  static const char* const failures[] = {"ERROR", "NO CARRIER", "BUSY", "NO DIALTONE", "NO DIAL TONE",
                                         "NO ANSWER"};
  for (const char* failure : failures)
    if (line == failure) return true;
  return false;
}
}  // namespace

int GFModem::Install(GFSerial* serial, const GFModemCommands* commands) {
  if (!serial || !commands || !commands->prefix || !commands->hangUp || !commands->toneDial)
    return kCommBadArgument;
  serial_ = serial;
  commands_ = commands;
  return kCommOk;
}

void GFModem::WaitForOk(int timeoutMs, const char* reply) {
  okTimeoutMs_ = timeoutMs > 0 ? timeoutMs : 1000;
  reply_ = reply && *reply ? reply : "OK";
}

CommAbortCheck GFModem::Check() {
  return [this] { return AbortModemFunction(); };
}

bool GFModem::IsDialable(const char* number) {
  if (!number || !*number) return false;
  size_t length = std::strlen(number);
  if (length > kMaxDialLength) return false;
  for (size_t i = 0; i < length; ++i) {
    char c = number[i];
    if (c >= '0' && c <= '9') continue;
    if (!std::strchr("*#,WwPpTt!@ ()-", c)) return false;
  }
  return true;
}

int GFModem::SendCommandString(const char* text, bool withPrefix) {
  std::string out = withPrefix ? commands_->prefix : "";
  CommAbortCheck check = Check();
  for (const char* p = text; *p; ++p) {
    if (*p != '~') {
      out += *p;
      continue;
    }
    if (!out.empty()) {
      if (int r = serial_->Write(out.c_str(), kWriteTimeoutMs, check)) return r;
      out.clear();
    }
    if (int r = serial_->Pause(kPauseMs, check)) return r;
  }
  out += commands_->terminator;
  return serial_->Write(out.c_str(), kWriteTimeoutMs, check);
}

int GFModem::ReadLine(std::string& line, int timeoutMs) {
  line.clear();
  long long deadline = CommNowMs() + timeoutMs;
  CommAbortCheck check = Check();
  bool any = false;
  for (;;) {
    long long left = deadline - CommNowMs();
    if (left <= 0) return kCommTimeout;
    int c = serial_->ReadByte(static_cast<int>(left), check);
    if (c < 0) return c;
    EchoCharacter(c);
    if (c == '\r' || c == '\n') {
      if (any) return kCommOk;
      continue;  // the empty lines around every modem answer
    }
    any = true;
    if (line.size() < kMaxLine && c >= 0x20 && c < 0x7f) line += static_cast<char>(c);
  }
}

int GFModem::WaitForReply(int timeoutMs, bool hangingUp) {
  long long deadline = CommNowMs() + timeoutMs;
  std::string line;
  for (;;) {
    long long left = deadline - CommNowMs();
    if (left <= 0) return kCommTimeout;
    int r = ReadLine(line, static_cast<int>(left));
    if (r != kCommOk) return r;
    if (line == reply_) return kCommOk;
    // While hanging up, a lost carrier is what we are after, not a failure.
    if (hangingUp && line == "NO CARRIER") continue;
    if (isFinalFailure(line)) return kCommModemError;
    // Anything else is the echo of our command or chatter.
  }
}

int GFModem::Write(const char* command, int waitForReply) {
  if (!serial_) return kCommNotInstalled;
  if (!command) return kCommBadArgument;
  if (int r = SendCommandString(command, true)) return r;
  if (!waitForReply) return kCommOk;
  return WaitForReply(okTimeoutMs_, false);
}

int GFModem::Dial(const char* number) {
  if (!serial_) return kCommNotInstalled;
  if (!IsDialable(number)) {
    CommTrace("Dial: refused dial string\n");
    return kCommBadArgument;
  }
  std::string command = std::string(commands_->toneDial) + number;
  return SendCommandString(command.c_str(), true);
}

int GFModem::GetModemInput(char* buffer, int size, int budgetMs) {
  if (!serial_) return kCommNotInstalled;
  if (!buffer || size <= 0) return kCommBadArgument;
  buffer[0] = 0;
  if (budgetMs <= 0) return 0;
  long long start = CommNowMs();
  std::string line;
  int r = ReadLine(line, budgetMs);
  if (r == kCommTimeout) return 0;
  if (r != kCommOk) return r;
  size_t n = std::min(line.size(), static_cast<size_t>(size - 1));
  std::memcpy(buffer, line.data(), n);
  buffer[n] = 0;
  long long left = budgetMs - (CommNowMs() - start);
  return left > 0 ? static_cast<int>(left) : 1;
}

int GFModem::HangUp() {
  if (!serial_) return kCommNotInstalled;
  // What the modem said before (such as the NO CARRIER of a far end that hung up first) is
  // no answer to the hang-up.
  serial_->RXFlush(0);
  // The hang-up string carries its own "AT" after the escape, so no prefix goes first.
  if (int r = SendCommandString(commands_->hangUp, false)) return r;
  return WaitForReply(okTimeoutMs_, true);
}
