#pragma once
// Hayes modem commands over the serial layer.

#include <string>

#include "regwizard/comms/GFSerial.h"

// The modem-description record: the command strings by role. '~' in any string is a
// half-second pause; the hang-up string relies on it for the guard time around "+++".
struct GFModemCommands {
  const char* name;
  const char* prefix;
  char terminator;
  const char* init;
  const char* toneDial;
  const char* pulseDial;
  const char* hangUp;
  const char* reset;
  const char* setRegister;    // printf format: register, value
  const char* queryRegister;  // printf format: register
  const char* autoAnswerOn;
  const char* autoAnswerOff;
  const char* answer;
  const char* echoOn;
  const char* echoOff;
  const char* returnOnline;
  const char* onHook;
  const char* offHook;
  const char* numericResponses;
  const char* verbalResponses;
  const char* speaker[3];
  const char* resultCodes[8];
};

class GFModem {
 public:
  // Longest modem line kept; the rest of a longer line is dropped.
  static constexpr size_t kMaxLine = 80;
  static constexpr int kPauseMs = 500;  // one '~'

  GFModem() = default;
  virtual ~GFModem() = default;
  GFModem(const GFModem&) = delete;
  GFModem& operator=(const GFModem&) = delete;

  // 0 when the modem object is ready; nothing is sent to the modem.
  int Install(GFSerial* serial, const GFModemCommands* commands);
  // The reply that Write waits for, and how long it waits for it.
  void WaitForOk(int timeoutMs, const char* reply);
  // Sends prefix + command + terminator. With waitForReply, 0 only when the modem answered
  // with the reply set by WaitForOk; kCommModemError for ERROR or another final answer,
  // kCommTimeout for no answer.
  int Write(const char* command, int waitForReply);
  // Tone-dials number; 0 when the command went out. Only digits and *#,WwPpTt!@ ()- are
  // dialled: anything else is refused (kCommBadArgument) and nothing is sent, so a number
  // from a file cannot smuggle other commands to the modem.
  int Dial(const char* number);
  // Reads one line of modem output (without line ends, at most size - 1 characters) into
  // buffer. Answers the budget left (at least 1 when a line came), 0 when the budget ran out,
  // kCommAborted when aborted, or another failure code.
  int GetModemInput(char* buffer, int size, int budgetMs);
  // The hang-up string (with its guard-time pauses), then waits for the reply.
  int HangUp();

  // Polled during every modem wait; kCommAborted ends the running operation.
  virtual int AbortModemFunction() { return kCommOk; }
  // Sees every character the modem sends while a modem operation reads.
  virtual void EchoCharacter(int) {}

  GFSerial* Serial() const { return serial_; }
  static bool IsDialable(const char* number);

 protected:
  int SendCommandString(const char* text, bool withPrefix);
  int ReadLine(std::string& line, int timeoutMs);
  int WaitForReply(int timeoutMs, bool hangingUp);
  CommAbortCheck Check();

 private:
  GFSerial* serial_ = nullptr;
  const GFModemCommands* commands_ = nullptr;
  int okTimeoutMs_ = 1000;
  std::string reply_ = "OK";
};
