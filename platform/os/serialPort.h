#pragma once
// A serial line over termios: raw 8N1, exclusive, never our controlling terminal.
// Every call that waits takes a time-out in milliseconds so that callers can keep their
// own idle work (message pump, abort checks) running in short slices.

#include <cstddef>
#include <string>

namespace vorn::os {

enum class SerialError {
  none,
  notFound,   // no such device
  busy,       // another program holds the line
  notTerminal,
  badSpeed,
  io,
};

const char* serialErrorText(SerialError error);

class SerialPort {
 public:
  SerialPort() = default;
  ~SerialPort();
  SerialPort(const SerialPort&) = delete;
  SerialPort& operator=(const SerialPort&) = delete;

  // COM numbers start at 1. The device is, in order of precedence: the path set by
  // setDevicePath (the program's configuration), the environment variable VORN_COM<n>,
  // then /dev/ttyS<n-1>.
  static std::string devicePathFor(int comNumber);
  static void setDevicePath(int comNumber, const std::string& path);  // empty path: forget it

  // Speeds accepted: 1200, 2400, 4800, 9600, 19200, 38400, 57600, 115200.
  static bool isSupportedSpeed(int baud);

  SerialError open(const std::string& path, int baud);
  // Takes over a descriptor that is not a terminal (a socket or pipe end); no line settings.
  void adopt(int fd);
  void close();
  bool isOpen() const { return fd_ >= 0; }
  int fd() const { return fd_; }

  SerialError setBaudRate(int baud);
  int baudRate() const { return baud_; }

  // Bytes read (> 0), 0 when nothing came within timeoutMs, -1 when the line is gone
  // (hang-up, closed far end, I/O error).
  long read(void* buffer, size_t size, int timeoutMs);
  // Bytes written (possibly fewer than size; 0 when the line stayed busy for timeoutMs),
  // -1 when the line is gone.
  long write(const void* buffer, size_t size, int timeoutMs);
  // Bytes that arrived and are waiting to be read, without waiting.
  long pending() const;

  void flushInput();
  void flushOutput();

 private:
  int fd_ = -1;
  int baud_ = 0;
  bool terminal_ = false;
};

}  // namespace vorn::os
