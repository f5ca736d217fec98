#pragma once
// The port and serial layers of the communications library: a port moves bytes, the serial
// layer buffers them and runs every wait in short slices so that the port's idle hook (the
// wizard's message pump) and the caller's abort check run at least every 50 ms.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/os/serialPort.h"
#include "regwizard/comms/CommResult.h"

// Longest time between two idle and abort checks during any wait.
constexpr int kCommPollSliceMs = 50;

// Answers 0 to go on, kCommAborted (or any other failure) to end the wait.
using CommAbortCheck = std::function<int()>;

class GFComPort {
 public:
  virtual ~GFComPort() = default;
  // > 0 bytes read, 0 nothing within timeoutMs, < 0 a result code (the line is gone).
  virtual long ReadSome(uint8_t* buffer, size_t size, int timeoutMs) = 0;
  // Bytes written (0 when the line stayed busy for timeoutMs), < 0 a result code.
  virtual long WriteSome(const uint8_t* buffer, size_t size, int timeoutMs) = 0;
  // Bytes that can be read at once.
  virtual long Pending() const = 0;
  virtual void FlushInput() = 0;
  // Ports without line settings (sockets, pipes) have no speed.
  virtual bool HasLineSettings() const = 0;
  virtual int SetBaudRate(long baud) = 0;
  // Called while the library waits; kCommAborted ends the wait.
  virtual int SystemIdle() { return kCommOk; }
  // 0 when the port is open, otherwise why it is not.
  int ErrorStatus() const { return errorStatus_; }
  // 1 when the port can be used.
  int ready = 0;

 protected:
  int errorStatus_ = kCommOk;
};

// A serial line by port index (COM number - 1); the device comes from the configuration,
// the environment or /dev/ttyS<index> (vorn::os::SerialPort::devicePathFor).
class GFComWin32 : public GFComPort {
 public:
  GFComWin32(int portIndex, int rxBufferSize, int txBufferSize, int flags);
  // A descriptor that is not a terminal (a socket end); the port takes ownership.
  explicit GFComWin32(int adoptedFd);
  ~GFComWin32() override;

  long ReadSome(uint8_t* buffer, size_t size, int timeoutMs) override;
  long WriteSome(const uint8_t* buffer, size_t size, int timeoutMs) override;
  long Pending() const override;
  void FlushInput() override;
  bool HasLineSettings() const override { return lineSettings_; }
  int SetBaudRate(long baud) override;
  int PortIndex() const { return portIndex_; }
  vorn::os::SerialPort& Line() { return line_; }

 private:
  vorn::os::SerialPort line_;
  int portIndex_ = -1;
  bool lineSettings_ = false;
};

// 4 selects the library-made port in CRegModem::OpenPort. This library answers 0 unless a
// test asks otherwise: the wizard's own port is the one that keeps its windows alive.
int GetWindowsVersion();
void SetWindowsVersionForTesting(int version);
// The library's port factory: none for an index out of range; a port whose ready field is
// 0 when the device would not open.
GFComWin32* CreateWin32Port(int portIndex, int rxBufferSize, int txBufferSize);

class GFSerial;

class GFDataFormat {
 public:
  explicit GFDataFormat(GFSerial* serial) : serial_(serial) {}
  int BaudRate(long baud);
  long GetBaudRate() const { return baud_; }

 private:
  GFSerial* serial_;
  long baud_ = 0;
};

class GFSerial {
 public:
  explicit GFSerial(GFComPort* port);
  virtual ~GFSerial();
  GFSerial(const GFSerial&) = delete;
  GFSerial& operator=(const GFSerial&) = delete;

  GFComPort* Port() const { return port_; }
  // None when the port has no line settings.
  GFDataFormat* GetDataFormat();
  // Drops what was received so far; 0.
  int RXFlush(int flags);

  // One byte (0..255), or a result code: kCommTimeout when nothing came within timeoutMs,
  // kCommAborted (or what the check answered) when the idle hook or the check ended the wait.
  int ReadByte(int timeoutMs, const CommAbortCheck& check);
  // Writes everything, waiting at most timeoutMs for the line to take it; 0 or a result code.
  int Write(const uint8_t* data, size_t size, int timeoutMs, const CommAbortCheck& check);
  int Write(const char* text, int timeoutMs, const CommAbortCheck& check);
  // Writes without the idle hook or any check: for the few bytes that must go out even
  // while the application is quitting (the Zmodem cancel).
  int WriteUnconditionally(const uint8_t* data, size_t size, int timeoutMs);
  // Waits about ms milliseconds without reading; 0 or the code that ended the wait.
  int Pause(int ms, const CommAbortCheck& check);
  // Bytes that can be read without waiting.
  long Available() const;
  // Runs the idle hook and the check now; 0 or the code that asks to stop.
  int Idle(const CommAbortCheck& check);

 private:
  int IdleIfDue(const CommAbortCheck& check);

  GFComPort* port_;
  std::unique_ptr<GFDataFormat> format_;
  std::vector<uint8_t> buffer_;
  size_t head_ = 0;
  long long lastIdleMs_ = 0;
};

long long CommNowMs();
