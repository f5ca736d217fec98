// Feeds arbitrary line input to the Zmodem receiver and sender. The first byte picks the side;
// the rest is what the far end "says". Neither side may crash, hang, or write outside its
// memory file, and the receiver never accepts more than its size cap.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "regwizard/comms/GFZmodem.h"

namespace {

class InputPort : public GFComPort {
 public:
  InputPort(const uint8_t* data, size_t size) : data_(data), size_(size) { ready = 1; }
  long ReadSome(uint8_t* buffer, size_t size, int) override {
    if (next_ >= size_) return kCommTimeout;  // the end of the input ends every wait at once
    size_t n = std::min(size, size_ - next_);
    std::copy(data_ + next_, data_ + next_ + n, buffer);
    next_ += n;
    return static_cast<long>(n);
  }
  long WriteSome(const uint8_t*, size_t size, int) override { return static_cast<long>(size); }
  long Pending() const override { return static_cast<long>(size_ - next_); }
  void FlushInput() override {}
  bool HasLineSettings() const override { return false; }
  int SetBaudRate(long) override { return kCommOk; }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t next_ = 0;
};

class MemoryEngine : public GFWin32FileEngine {
 public:
  int Initialize(const char*, int) override { return kCommOk; }
  int Open(const char*, int mode) override {
    mode_ = mode;
    position_ = 0;
    if (mode == kWrite) written_.clear();
    return kCommOk;
  }
  int GetNextName() override {
    if (given_) return 0;
    given_ = true;
    NameBuffer()[0] = 'x';
    NameBuffer()[1] = 0;
    return 1;
  }
  long Read(uint8_t* buffer, size_t size) override {
    size_t n = std::min(size, kSendSize - std::min(kSendSize, position_));
    for (size_t i = 0; i < n; ++i) buffer[i] = static_cast<uint8_t>(position_ + i);
    position_ += n;
    return static_cast<long>(n);
  }
  int Write(const uint8_t* data, size_t size) override {
    written_.insert(written_.end(), data, data + size);
    if (written_.size() > GFZmodem::kDefaultMaxReceiveSize) std::abort();
    return kCommOk;
  }
  int Seek(long position) override {
    position_ = static_cast<size_t>(position);
    return kCommOk;
  }
  long Size() override { return mode_ == kRead ? static_cast<long>(kSendSize) : static_cast<long>(written_.size()); }
  int Close(bool) override { return kCommOk; }
  bool Exists(const char*) override { return false; }

 private:
  static constexpr size_t kSendSize = 3000;
  int mode_ = kRead;
  size_t position_ = 0;
  bool given_ = false;
  std::vector<uint8_t> written_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  InputPort port(data + 1, size - 1);
  GFSerial serial(&port);
  GFMonitor monitor;
  MemoryEngine engine;
  GFZmodem zmodem(&serial, &monitor);
  zmodem.SetTimeouts(1, 3);
  zmodem.SetOverwriteOption(3);
  zmodem.ReplaceFileEngine(&engine);
  zmodem.SetOwnsFileEngine(false);
  if (data[0] & 1)
    zmodem.SendFile("x");
  else
    zmodem.ReceiveFile(nullptr);
  return 0;
}
