#pragma once
// A Hayes modem on a pseudo-terminal, for tests and for trying the wizard without a modem.
// The wizard opens the pty's slave as its serial port. The simulator answers AT commands,
// answers a dial as scripted (CONNECT, BUSY, NO CARRIER, NO DIALTONE or silence), and after
// CONNECT passes the line to a program playing the far end, with that program's standard
// input and output on a socket pair. Everything it sees and does goes to its log.

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace modemsim {

struct Corruption {
  enum Kind { flip, drop };
  long offset;  // byte of the stream since CONNECT
  Kind kind;
};

struct Script {
  std::string dialAnswer = "CONNECT 2400";  // empty: nothing is answered after dialling
  bool silent = false;                      // a line without a modem: nothing is ever answered
  std::vector<int> speeds;                  // answers only at these line speeds; empty: any
  std::vector<std::string> publisher;       // argv of the far end, run after CONNECT
  std::string workDir;                      // the far end's working folder
  std::string publisherErrors;              // file for the far end's standard error
  std::vector<Corruption> corruptToDte;     // damage on the way from the far end to us
  std::vector<Corruption> corruptToPublisher;
  int connectDelayMs = 0;
  int guardMs = 1000;                       // Hayes S12: silence needed around "+++"
};

class ModemSimulator {
 public:
  explicit ModemSimulator(Script script);
  ~ModemSimulator();
  ModemSimulator(const ModemSimulator&) = delete;
  ModemSimulator& operator=(const ModemSimulator&) = delete;

  bool Start(std::string* error = nullptr);
  void Stop();
  // The pty slave: what the wizard opens as its COM port.
  const std::string& DevicePath() const { return devicePath_; }

  std::vector<std::string> Log() const;
  bool WaitForLog(const std::string& text, int timeoutMs) const;
  // The far end's process id while it runs, 0 otherwise.
  int PublisherPid() const { return publisherPid_.load(); }
  // Its exit status (as waitpid gives it) once it ended, -1 before.
  int PublisherStatus() const { return publisherStatus_.load(); }
  bool WaitForPublisherExit(int timeoutMs) const;
  // When the next batch of log lines should also go to a file (the stand-alone tool).
  void SetEcho(int fd) { echoFd_ = fd; }

 private:
  void Run();
  void HandleFromDte(const char* data, long size);
  void HandleCommandByte(char c);
  void RunCommandLine(const std::string& line);
  void Dial(const std::string& number);
  void Connect();
  void EndCall(const char* why);
  void StartPublisher();
  void StopPublisher();
  void Say(const std::string& text);
  void AddLog(const std::string& line);
  bool AnswersAtCurrentSpeed();
  long long Now() const;

  Script script_;
  std::string devicePath_;
  int master_ = -1;
  int slaveKeep_ = -1;
  int publisherSocket_ = -1;
  std::atomic<int> publisherPid_{0};
  std::atomic<int> publisherStatus_{-1};
  std::thread thread_;
  std::atomic<bool> stop_{false};
  int echoFd_ = -1;

  mutable std::mutex mutex_;
  mutable std::condition_variable changed_;
  std::vector<std::string> log_;

  // Line state, used only by the simulator's thread.
  bool dataMode_ = false;
  bool echo_ = true;
  std::string commandLine_;
  std::string toDte_;
  std::string toPublisher_;
  long fromPublisherCount_ = 0;
  long fromDteCount_ = 0;
  long long lastDteByteMs_ = -1;
  int plusCount_ = 0;
  long long plusStartSilenceMs_ = 0;
  long long lastPlusMs_ = 0;
  bool awaitingAfterGuard_ = false;
  long long pendingConnectAt_ = -1;
  long long startMs_ = 0;
};

}  // namespace modemsim
