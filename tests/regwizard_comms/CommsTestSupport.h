#pragma once
// Shared pieces of the communications tests: temporary folders, test files holding every
// byte value, a port over memory, and a scripted message queue for the port's pump.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "platform/os/serialPort.h"
#include "regwizard/comms/CRegModem.h"
#include "regwizard/comms/GFSerial.h"

namespace commstest {

class TempDir {
 public:
  TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "pelreg-comms-XXXXXX").string();
    path_ = mkdtemp(pattern.data()) ? pattern : std::string();
  }
  ~TempDir() {
    std::error_code ignored;
    if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
  }
  const std::string& Path() const { return path_; }
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

// Every byte value, in an order that also puts the Zmodem-sensitive ones next to each other.
inline std::vector<uint8_t> PatternBytes(size_t size) {
  std::vector<uint8_t> bytes(size);
  for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<uint8_t>(i * 167 + i / 256);
  return bytes;
}

inline void WriteFile(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

inline std::vector<uint8_t> ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// COM n points at path while this lives.
class ScopedComPath {
 public:
  ScopedComPath(int comNumber, const std::string& path) : com_(comNumber) {
    vorn::os::SerialPort::setDevicePath(comNumber, path);
  }
  ~ScopedComPath() { vorn::os::SerialPort::setDevicePath(com_, ""); }

 private:
  int com_;
};

// A port that reads a fixed input and records what is written. At the end of the input it
// answers a time-out at once, so no test waits for real time.
class MemoryPort : public GFComPort {
 public:
  explicit MemoryPort(std::vector<uint8_t> input = {}) : input_(std::move(input)) { ready = 1; }
  long ReadSome(uint8_t* buffer, size_t size, int) override {
    if (next_ >= input_.size()) return kCommTimeout;
    size_t n = std::min(size, input_.size() - next_);
    std::copy(input_.begin() + static_cast<long>(next_), input_.begin() + static_cast<long>(next_ + n), buffer);
    next_ += n;
    return static_cast<long>(n);
  }
  long WriteSome(const uint8_t* buffer, size_t size, int) override {
    output.insert(output.end(), buffer, buffer + size);
    return static_cast<long>(size);
  }
  long Pending() const override { return static_cast<long>(input_.size() - next_); }
  void FlushInput() override {}
  bool HasLineSettings() const override { return false; }
  int SetBaudRate(long) override { return kCommOk; }
  int SystemIdle() override { return idle ? idle() : kCommOk; }

  std::vector<uint8_t> output;
  std::function<int()> idle;

 private:
  std::vector<uint8_t> input_;
  size_t next_ = 0;
};

// The application's queue as the port's pump sees it; what a dispatched message does is up
// to the test.
class FakePump : public CRegMessagePump {
 public:
  static constexpr int kPaint = 15;
  static constexpr int kQuit = 18;
  static constexpr int kTimer = 275;

  bool PeekMessage(int& message) override {
    ++peeks;
    if (queue.empty()) {
      if (onEmpty) onEmpty(*this);
      if (queue.empty()) return false;
    }
    message = queue.front();
    return true;
  }
  bool PumpMessage() override {
    int message = queue.front();
    queue.pop_front();
    dispatched.push_back(message);
    if (message == kQuit) return false;
    if (onDispatch) onDispatch(message);
    return true;
  }
  void PostQuitMessage(int) override { queue.push_back(kQuit); }
  bool IsPaintMessage(int message) const override { return message == kPaint; }

  std::deque<int> queue;
  std::vector<int> dispatched;
  int peeks = 0;
  std::function<void(int)> onDispatch;
  std::function<void(FakePump&)> onEmpty;
};

// Installs a pump for the test's lifetime.
class ScopedPump {
 public:
  explicit ScopedPump(CRegMessagePump* pump) { CRegComPort::SetMessagePump(pump); }
  ~ScopedPump() { CRegComPort::SetMessagePump(nullptr); }
};

}  // namespace commstest

namespace commstest {
// PELREG_COMMS_TRACE=1 shows the communications trace on standard error.
struct TraceToStderr {
  TraceToStderr() {
    if (std::getenv("PELREG_COMMS_TRACE"))
      SetCommTraceSink([](const std::string& text) { std::fprintf(stderr, "%lld %s", CommNowMs() % 100000, text.c_str()); });
  }
};
inline TraceToStderr traceToStderr;
}  // namespace commstest
