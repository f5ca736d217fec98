#include "regwizard/comms/GFSerial.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <ctime>

namespace {
int windowsVersion = 0;

int fromSerialError(vorn::os::SerialError error) {
  switch (error) {
    case vorn::os::SerialError::none: return kCommOk;
    case vorn::os::SerialError::notFound:
    case vorn::os::SerialError::notTerminal: return kCommPortNotFound;
    case vorn::os::SerialError::busy: return kCommPortBusy;
    case vorn::os::SerialError::badSpeed: return kCommBadSpeed;
    case vorn::os::SerialError::io: return kCommLineLost;
  }
  return kCommLineLost;
}
}  // namespace

long long CommNowMs() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

GFComWin32::GFComWin32(int portIndex, int, int, int) : portIndex_(portIndex) {
  std::string path = vorn::os::SerialPort::devicePathFor(portIndex + 1);
  if (path.empty()) {
    errorStatus_ = kCommPortNotFound;
    return;
  }
  // The line opens at 2400 until the serial layer sets the speed the caller wants.
  errorStatus_ = fromSerialError(line_.open(path, 2400));
  lineSettings_ = errorStatus_ == kCommOk;
  ready = errorStatus_ == kCommOk ? 1 : 0;
}

GFComWin32::GFComWin32(int adoptedFd) {
  line_.adopt(adoptedFd);
  ready = 1;
}

GFComWin32::~GFComWin32() = default;

long GFComWin32::ReadSome(uint8_t* buffer, size_t size, int timeoutMs) {
  long n = line_.read(buffer, size, timeoutMs);
  return n < 0 ? kCommLineLost : n;
}

long GFComWin32::WriteSome(const uint8_t* buffer, size_t size, int timeoutMs) {
  long n = line_.write(buffer, size, timeoutMs);
  return n < 0 ? kCommLineLost : n;
}

long GFComWin32::Pending() const { return line_.pending(); }

void GFComWin32::FlushInput() { line_.flushInput(); }

int GFComWin32::SetBaudRate(long baud) {
  if (baud <= 0 || baud > 115200) return kCommBadSpeed;
  return fromSerialError(line_.setBaudRate(static_cast<int>(baud)));
}

int GetWindowsVersion() { return windowsVersion; }
void SetWindowsVersionForTesting(int version) { windowsVersion = version; }

GFComWin32* CreateWin32Port(int portIndex, int rxBufferSize, int txBufferSize) {
  if (portIndex < 0 || portIndex > 98) return nullptr;
  return new GFComWin32(portIndex, rxBufferSize, txBufferSize, 0);
}

int GFDataFormat::BaudRate(long baud) {
  int result = serial_->Port()->SetBaudRate(baud);
  if (result == kCommOk) baud_ = baud;
  return result;
}

GFSerial::GFSerial(GFComPort* port) : port_(port) { lastIdleMs_ = CommNowMs(); }

GFSerial::~GFSerial() = default;

GFDataFormat* GFSerial::GetDataFormat() {
  if (!port_ || !port_->HasLineSettings()) return nullptr;
  if (!format_) format_ = std::make_unique<GFDataFormat>(this);
  return format_.get();
}

int GFSerial::RXFlush(int) {
  buffer_.clear();
  head_ = 0;
  if (port_) port_->FlushInput();
  return kCommOk;
}

int GFSerial::Idle(const CommAbortCheck& check) {
  lastIdleMs_ = CommNowMs();
  if (port_) {
    int idle = port_->SystemIdle();
    if (idle != kCommOk) return idle;
  }
  return check ? check() : kCommOk;
}

int GFSerial::IdleIfDue(const CommAbortCheck& check) {
  if (CommNowMs() - lastIdleMs_ < kCommPollSliceMs) return kCommOk;
  return Idle(check);
}

long GFSerial::Available() const {
  return static_cast<long>(buffer_.size() - head_) + (port_ ? port_->Pending() : 0);
}

int GFSerial::ReadByte(int timeoutMs, const CommAbortCheck& check) {
  // Data that keeps flowing must not starve the idle hook: check it by the clock too.
  if (int stop = IdleIfDue(check)) return stop;
  if (head_ < buffer_.size()) return buffer_[head_++];
  if (!port_) return kCommLineLost;
  // A Cancel that is already known ends the wait before it starts.
  if (check) {
    if (int stop = check()) return stop;
  }
  long long deadline = CommNowMs() + std::max(timeoutMs, 0);
  for (;;) {
    long long left = deadline - CommNowMs();
    int slice = static_cast<int>(std::clamp<long long>(left, 0, kCommPollSliceMs));
    buffer_.resize(4096);
    head_ = 0;
    long n = port_->ReadSome(buffer_.data(), buffer_.size(), slice);
    if (n > 0) {
      buffer_.resize(static_cast<size_t>(n));
      return buffer_[head_++];
    }
    buffer_.clear();
    if (n < 0) return static_cast<int>(n);
    if (int stop = Idle(check)) return stop;
    if (CommNowMs() >= deadline) return kCommTimeout;
  }
}

int GFSerial::Write(const uint8_t* data, size_t size, int timeoutMs, const CommAbortCheck& check) {
  if (!port_) return kCommLineLost;
  long long deadline = CommNowMs() + std::max(timeoutMs, 0);
  size_t done = 0;
  while (done < size) {
    if (int stop = IdleIfDue(check)) return stop;
    long long left = deadline - CommNowMs();
    int slice = static_cast<int>(std::clamp<long long>(left, 0, kCommPollSliceMs));
    long n = port_->WriteSome(data + done, size - done, slice);
    if (n < 0) return static_cast<int>(n);
    done += static_cast<size_t>(n);
    if (n == 0) {
      if (int stop = Idle(check)) return stop;
      if (CommNowMs() >= deadline) return kCommTimeout;
    }
  }
  return kCommOk;
}

int GFSerial::WriteUnconditionally(const uint8_t* data, size_t size, int timeoutMs) {
  if (!port_) return kCommLineLost;
  long long deadline = CommNowMs() + std::max(timeoutMs, 0);
  size_t done = 0;
  while (done < size) {
    long long left = deadline - CommNowMs();
    if (left <= 0) return kCommTimeout;
    long n = port_->WriteSome(data + done, size - done, static_cast<int>(std::min<long long>(left, kCommPollSliceMs)));
    if (n < 0) return static_cast<int>(n);
    done += static_cast<size_t>(n);
  }
  return kCommOk;
}

int GFSerial::Write(const char* text, int timeoutMs, const CommAbortCheck& check) {
  return Write(reinterpret_cast<const uint8_t*>(text), std::strlen(text), timeoutMs, check);
}

int GFSerial::Pause(int ms, const CommAbortCheck& check) {
  long long deadline = CommNowMs() + ms;
  for (;;) {
    if (int stop = Idle(check)) return stop;
    long long left = deadline - CommNowMs();
    if (left <= 0) return kCommOk;
    // Sleep on the line without reading, so nothing that arrives meanwhile is lost.
    long long slice = std::min<long long>(left, kCommPollSliceMs);
    struct timespec ts{static_cast<time_t>(slice / 1000), static_cast<long>((slice % 1000) * 1000000)};
    nanosleep(&ts, nullptr);
  }
}
