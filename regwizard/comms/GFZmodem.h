#pragma once
// Zmodem file transfer with its progress monitor and file engine.

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "regwizard/comms/GFSerial.h"
#include "regwizard/comms/ZmodemLink.h"

// Events passed to GFMonitor::UserMonitor.
constexpr int kMonitorProgress = 0;
constexpr int kMonitorFileStart = 1;
constexpr int kMonitorFileEnd = 2;

class GFMonitor {
 public:
  virtual ~GFMonitor() = default;
  virtual int Initialize();
  // Called during transfers; kCommAborted stops the transfer.
  virtual int UserMonitor(int event);
  virtual int TransferMessage(const char* text);
  // Polled during every transfer wait; kCommAborted stops the transfer.
  virtual int TransferAbort();

  // The counters the transfer keeps up to date: bytes of the current file that went across,
  // and its size (0 when the sender did not announce it). The second pair counts the whole
  // session, for receivers that want a figure even when the size is unknown.
  long bytesTransferred = 0;
  long fileSize = 0;
  long sessionBytes = 0;
  long sessionSize = 0;
};

// File access for the transfer. Files written are built beside the target and take its
// place only when they arrived complete, so a failed or refused transfer changes nothing.
class GFWin32FileEngine {
 public:
  enum Mode { kRead = 0, kWrite = 1 };
  static constexpr size_t kNameSize = 512;

  GFWin32FileEngine() = default;
  virtual ~GFWin32FileEngine();
  GFWin32FileEngine(const GFWin32FileEngine&) = delete;
  GFWin32FileEngine& operator=(const GFWin32FileEngine&) = delete;

  // Prepares for the file name (the announced one when receiving); 0 or kCommBadArgument.
  virtual int Initialize(const char* name, int mode);
  // Opens name; 0 or kCommFileError.
  virtual int Open(const char* name, int mode);
  // The receiver asks this for the file to write: 1 with the name in NameBuffer(), 0 when
  // there is none (the file is refused). This engine never takes a name from the far end.
  virtual int GetNextName();

  virtual long Read(uint8_t* buffer, size_t size);  // bytes, 0 at the end, < 0 failure
  virtual int Write(const uint8_t* data, size_t size);
  virtual int Seek(long position);
  virtual long Size();
  // Ends the open file; a written file replaces its target only when keep is set.
  virtual int Close(bool keep);
  virtual bool Exists(const char* name);

  char* NameBuffer() { return name_; }
  const char* NameBuffer() const { return name_; }

 protected:
  char name_[kNameSize] = {0};

 private:
  FILE* file_ = nullptr;
  int mode_ = kRead;
  std::string target_;
  std::string temporary_;
};

class GFTransfer {
 public:
  GFTransfer(GFSerial* serial, GFMonitor* monitor);
  virtual ~GFTransfer();
  GFTransfer(const GFTransfer&) = delete;
  GFTransfer& operator=(const GFTransfer&) = delete;

  // 1 when the transfer now uses engine; the transfer owns it (and destroys it) unless
  // told otherwise with SetOwnsFileEngine.
  virtual int ReplaceFileEngine(GFWin32FileEngine* engine);
  void SetOwnsFileEngine(bool owns) { ownsEngine_ = owns; }
  GFWin32FileEngine* FileEngine();

 protected:
  GFSerial* serial_;
  GFMonitor* monitor_;

 private:
  GFWin32FileEngine* engine_ = nullptr;
  bool ownsEngine_ = false;
};

class GFZmodem : public GFTransfer {
 public:
  // Receivers refuse anything larger: the answers this library is for are small.
  static constexpr long kDefaultMaxReceiveSize = 64 * 1024;

  GFZmodem(GFSerial* serial, GFMonitor* monitor);
  ~GFZmodem() override;

  // 3: an existing file is replaced (the sender asks the receiver to replace it too).
  // Anything else: a receiver refuses a file that exists.
  void SetOverwriteOption(int option) { overwrite_ = option; }
  void SetMaxReceiveSize(long bytes) { maxReceiveSize_ = bytes; }
  // How long one header or subpacket wait lasts, and how often a wait is repeated.
  void SetTimeouts(int waitMs, int retries);

  // 0 when the file went across completely.
  int SendFile(const char* path);
  // Receives one file to path, or with none to the name the file engine gives. 0 when a
  // file arrived completely. Commands are refused (the session is cancelled), and so is
  // every file after the first.
  int ReceiveFile(const char* path);

 private:
  int Check();
  int SendSession(zmodem::Link& link, GFWin32FileEngine& engine, long size, const char* name);
  int SendFileData(zmodem::Link& link, GFWin32FileEngine& engine, long size, uint32_t start);
  int ReceiveData(zmodem::Link& link, GFWin32FileEngine& engine, long& offset, bool crc32);
  int AcceptFile(zmodem::Link& link, const std::vector<uint8_t>& info, const char* path, bool& accepted);
  void Report(int event);

  int lastReport_ = kCommOk;

  int overwrite_ = 0;
  long maxReceiveSize_ = kDefaultMaxReceiveSize;
  int waitMs_ = 10000;
  int retries_ = 5;
  bool useCrc32_ = false;
  size_t windowBytes_ = 8192;
};
