#include "regwizard/comms/GFZmodem.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include <unistd.h>

using zmodem::Header;
using zmodem::Link;

namespace {
constexpr size_t kBlock = 1024;
constexpr int kMaxErrors = 64;       // damaged frames tolerated in one transfer
constexpr int kClosingWaitMs = 1000; // for the "OO" that ends a session

const char* baseName(const char* path) {
  const char* slash = std::strrchr(path, '/');
  return slash ? slash + 1 : path;
}
}  // namespace

// ---------------------------------------------------------------- monitor

int GFMonitor::Initialize() {
  bytesTransferred = fileSize = sessionBytes = sessionSize = 0;
  return kCommOk;
}
int GFMonitor::UserMonitor(int) { return kCommOk; }
int GFMonitor::TransferMessage(const char*) { return kCommOk; }
int GFMonitor::TransferAbort() { return kCommOk; }

// ---------------------------------------------------------------- file engine

GFWin32FileEngine::~GFWin32FileEngine() { Close(false); }

int GFWin32FileEngine::Initialize(const char* name, int mode) {
  if (!name) return kCommBadArgument;
  std::snprintf(name_, sizeof name_, "%s", name);
  mode_ = mode;
  return kCommOk;
}

int GFWin32FileEngine::Open(const char* name, int mode) {
  Close(false);
  if (!name || !*name) return kCommBadArgument;
  mode_ = mode;
  if (mode == kRead) {
    file_ = std::fopen(name, "rb");
    return file_ ? kCommOk : kCommFileError;
  }
  target_ = name;
  temporary_ = target_ + ".partXXXXXX";
  int fd = mkstemp(temporary_.data());
  if (fd < 0) {
    temporary_.clear();
    return kCommFileError;
  }
  file_ = fdopen(fd, "wb");
  if (!file_) {
    ::close(fd);
    unlink(temporary_.c_str());
    temporary_.clear();
    return kCommFileError;
  }
  return kCommOk;
}

int GFWin32FileEngine::GetNextName() { return 0; }

long GFWin32FileEngine::Read(uint8_t* buffer, size_t size) {
  if (!file_ || mode_ != kRead) return kCommFileError;
  size_t n = std::fread(buffer, 1, size, file_);
  if (n == 0 && std::ferror(file_)) return kCommFileError;
  return static_cast<long>(n);
}

int GFWin32FileEngine::Write(const uint8_t* data, size_t size) {
  if (!file_ || mode_ != kWrite) return kCommFileError;
  if (size == 0) return kCommOk;
  return std::fwrite(data, 1, size, file_) == size ? kCommOk : kCommFileError;
}

int GFWin32FileEngine::Seek(long position) {
  if (!file_) return kCommFileError;
  return std::fseek(file_, position, SEEK_SET) == 0 ? kCommOk : kCommFileError;
}

long GFWin32FileEngine::Size() {
  if (!file_) return kCommFileError;
  long here = std::ftell(file_);
  if (std::fseek(file_, 0, SEEK_END) != 0) return kCommFileError;
  long size = std::ftell(file_);
  std::fseek(file_, here, SEEK_SET);
  return size;
}

int GFWin32FileEngine::Close(bool keep) {
  if (!file_) return kCommOk;
  bool ok = std::fclose(file_) == 0;
  file_ = nullptr;
  if (mode_ == kWrite && !temporary_.empty()) {
    if (keep && ok) ok = std::rename(temporary_.c_str(), target_.c_str()) == 0;
    if (!keep || !ok) unlink(temporary_.c_str());
    temporary_.clear();
    return ok || !keep ? kCommOk : kCommFileError;
  }
  return kCommOk;
}

bool GFWin32FileEngine::Exists(const char* name) { return name && access(name, F_OK) == 0; }

// ---------------------------------------------------------------- transfer

GFTransfer::GFTransfer(GFSerial* serial, GFMonitor* monitor) : serial_(serial), monitor_(monitor) {}

GFTransfer::~GFTransfer() {
  if (ownsEngine_) delete engine_;
}

int GFTransfer::ReplaceFileEngine(GFWin32FileEngine* engine) {
  if (!engine) return 0;
  if (ownsEngine_ && engine_ != engine) delete engine_;
  engine_ = engine;
  ownsEngine_ = true;
  return 1;
}

GFWin32FileEngine* GFTransfer::FileEngine() {
  if (!engine_) {
    engine_ = new GFWin32FileEngine;
    ownsEngine_ = true;
  }
  return engine_;
}

// ---------------------------------------------------------------- Zmodem

GFZmodem::GFZmodem(GFSerial* serial, GFMonitor* monitor) : GFTransfer(serial, monitor) {}
GFZmodem::~GFZmodem() = default;

void GFZmodem::SetTimeouts(int waitMs, int retries) {
  waitMs_ = std::max(waitMs, 1);
  retries_ = std::max(retries, 0);
}

int GFZmodem::Check() { return monitor_ ? monitor_->TransferAbort() : kCommOk; }

void GFZmodem::Report(int event) {
  if (monitor_) lastReport_ = monitor_->UserMonitor(event);
}

int GFZmodem::SendFile(const char* path) {
  if (!path || !*path || !serial_) return kCommBadArgument;
  GFWin32FileEngine* engine = FileEngine();
  if (engine->Initialize(path, GFWin32FileEngine::kRead) != kCommOk ||
      engine->Open(path, GFWin32FileEngine::kRead) != kCommOk)
    return kCommFileError;
  long size = engine->Size();
  if (size < 0 || size > 0x7fffffffL) {
    engine->Close(false);
    return kCommFileError;
  }
  if (monitor_) {
    monitor_->bytesTransferred = 0;
    monitor_->fileSize = size;
    monitor_->sessionBytes = 0;
    monitor_->sessionSize = size;
    monitor_->TransferMessage("Sending file");
  }
  Link link(serial_, [this] { return Check(); });
  int result = SendSession(link, *engine, size, baseName(path));
  engine->Close(false);
  if (result != kCommOk && result != kCommRemoteCancelled && result != kCommLineLost) link.SendCancel();
  if (monitor_) monitor_->TransferMessage(result == kCommOk ? "File sent" : CommResultText(result));
  return result;
}

int GFZmodem::SendSession(Link& link, GFWin32FileEngine& engine, long size, const char* name) {
  Header h;
  int tries = 0;
  // Greet the receiver until it says what it can do.
  for (bool greet = true;; ) {
    if (greet) {
      link.SendRaw("rz\r");
      link.SendHexHeader(Header::At(zmodem::ZRQINIT, 0));
      if (int r = link.Flush()) return r;
    }
    greet = false;
    int r = link.ReadHeader(h, waitMs_);
    if (r == kCommTimeout || r == kCommProtocol) {
      if (++tries > retries_) return r;
      greet = true;
      continue;
    }
    if (r != kCommOk) return r;
    if (h.type == zmodem::ZRINIT) break;
    if (++tries > retries_ + 8) return kCommProtocol;
    if (h.type == zmodem::ZCHALLENGE) {
      link.SendHexHeader(Header::At(zmodem::ZACK, h.Position()));
      if (int f = link.Flush()) return f;
    } else if (h.type == zmodem::ZCAN || h.type == zmodem::ZABORT) {
      return kCommRemoteCancelled;
    }
  }
  uint8_t flags = h.bytes[zmodem::ZF0];
  useCrc32_ = (flags & zmodem::CANFC32) != 0;
  link.SetEscapeControls((flags & zmodem::ESCCTL) != 0);
  size_t receiverBuffer = h.bytes[0] | (size_t(h.bytes[1]) << 8);
  windowBytes_ = receiverBuffer ? std::max(std::min<size_t>(8192, receiverBuffer), kBlock) : 8192;

  // File information: name, then size, date (octal), mode (octal), serial, files and bytes left.
  char info[400];
  int nameLength = static_cast<int>(std::min<size_t>(std::strlen(name), 255));
  int used = std::snprintf(info, sizeof info, "%.*s", nameLength, name) + 1;
  used += std::snprintf(info + used, sizeof info - used, "%ld 0 100644 0 1 %ld", size, size) + 1;

  uint32_t start = 0;
  tries = 0;
  for (bool resend = true;; ) {
    if (resend) {
      link.SendBinaryHeader(Header::Flags(zmodem::ZFILE, zmodem::ZCBIN, overwrite_ == 3 ? zmodem::ZMCLOB : 0),
                            useCrc32_);
      link.SendData(reinterpret_cast<const uint8_t*>(info), static_cast<size_t>(used), zmodem::ZCRCW, useCrc32_);
      if (int r = link.Flush()) return r;
    }
    resend = true;
    int r = link.ReadHeader(h, waitMs_);
    if (r == kCommTimeout || r == kCommProtocol) {
      if (++tries > retries_) return r;
      continue;
    }
    if (r != kCommOk) return r;
    if (h.type == zmodem::ZRPOS) {
      start = h.Position();
      break;
    }
    if (h.type == zmodem::ZSKIP) return kCommRefused;
    if (h.type == zmodem::ZRINIT) {
      // The receiver's greeting and its answer to our ZRQINIT both arrive; the ZFILE went.
      if (++tries > retries_) return kCommProtocol;
      resend = false;
      continue;
    }
    if (h.type == zmodem::ZCAN || h.type == zmodem::ZABORT || h.type == zmodem::ZFERR) return kCommRemoteCancelled;
    if (h.type == zmodem::ZCRC) {
      // The receiver wants the file's CRC to decide about resuming.
      uint32_t crc = 0xFFFFFFFFu;
      uint8_t block[kBlock];
      engine.Seek(0);
      for (long n; (n = engine.Read(block, sizeof block)) > 0;)
        for (long i = 0; i < n; ++i) crc = zmodem::Crc32(crc, block[i]);
      link.SendHexHeader(Header::At(zmodem::ZCRC, ~crc));
      if (int f = link.Flush()) return f;
      resend = false;
      continue;
    }
    if (++tries > retries_) return kCommProtocol;
  }

  if (int r = SendFileData(link, engine, size, start)) return r;
  Report(kMonitorFileEnd);

  // Close the session; the file is across whatever happens now.
  for (int attempt = 0; attempt <= std::min(retries_, 3); ++attempt) {
    link.SendHexHeader(Header::At(zmodem::ZFIN, 0));
    if (link.Flush() != kCommOk) break;
    int r = link.ReadHeader(h, waitMs_);
    if (r == kCommOk && h.type == zmodem::ZFIN) {
      link.SendRaw("OO");
      link.Flush();
      break;
    }
    if (r == kCommAborted || r == kCommRemoteCancelled || r == kCommLineLost) break;
  }
  return kCommOk;
}

int GFZmodem::SendFileData(Link& link, GFWin32FileEngine& engine, long size, uint32_t start) {
  uint32_t position = std::min<uint32_t>(start, static_cast<uint32_t>(size));
  uint32_t acknowledged = position;
  int errors = 0;
  int careful = 0;  // subpackets still to send stop-and-wait
  int timeouts = 0;
  uint8_t block[kBlock];
  Header h;
  Report(kMonitorFileStart);
  for (;;) {
    // (Re)start the data frame at position.
    if (engine.Seek(static_cast<long>(position)) != kCommOk) return kCommFileError;
    link.SendBinaryHeader(Header::At(zmodem::ZDATA, position), useCrc32_);
    size_t sinceAck = 0;
    bool restart = false;
    bool atEnd = false;
    while (!restart && !atEnd) {
      long n = engine.Read(block, sizeof block);
      if (n < 0) return kCommFileError;
      atEnd = position + static_cast<uint32_t>(n) >= static_cast<uint32_t>(size) || n == 0;
      // After a resynchronisation, go stop-and-wait for a while: data still in flight makes
      // the receiver repeat its ZRPOS, and streaming into those repeats would cut every new
      // frame short again.
      bool wait = careful > 0 || sinceAck + n >= windowBytes_;
      uint8_t end = atEnd ? zmodem::ZCRCE : (wait ? zmodem::ZCRCW : zmodem::ZCRCG);
      link.SendData(block, static_cast<size_t>(n), end, useCrc32_);
      position += static_cast<uint32_t>(n);
      sinceAck += static_cast<size_t>(n);
      if (monitor_) {
        monitor_->bytesTransferred = position;
        monitor_->sessionBytes = position;
      }
      Report(kMonitorProgress);
      if (lastReport_ == kCommAborted) return kCommAborted;
      if (int stop = link.Idle()) return stop;
      if (end == zmodem::ZCRCW) {
        if (int r = link.Flush()) return r;
        for (;;) {
          int r = link.ReadHeader(h, waitMs_);
          if (r == kCommOk && h.type == zmodem::ZACK) {
            // ZCRCW ended the frame: the next data needs a new ZDATA header.
            acknowledged = position;
            restart = !atEnd;
            timeouts = 0;
            if (careful > 0) --careful;
            break;
          }
          if (r == kCommOk && h.type == zmodem::ZRPOS) {
            position = std::min<uint32_t>(h.Position(), static_cast<uint32_t>(size));
            careful = 8;
            restart = true;
            break;
          }
          if (r == kCommOk && (h.type == zmodem::ZCAN || h.type == zmodem::ZABORT)) return kCommRemoteCancelled;
          if (r == kCommOk) {
            if (++errors > kMaxErrors) return kCommProtocol;
            continue;
          }
          if (r != kCommTimeout && r != kCommProtocol) return r;
          if (++timeouts > retries_) return r;
          position = acknowledged;
          careful = 8;
          restart = true;
          break;
        }
        if (restart && position != acknowledged && ++errors > kMaxErrors) return kCommProtocol;
      } else if (link.Available() > 0) {
        // Something came back while streaming: usually a ZRPOS after a damaged subpacket.
        if (int r = link.Flush()) return r;
        int r = link.ReadHeader(h, 200);
        if (r == kCommAborted || r == kCommRemoteCancelled || r == kCommLineLost) return r;
        if (r == kCommOk && h.type == zmodem::ZRPOS) {
          position = std::min<uint32_t>(h.Position(), static_cast<uint32_t>(size));
            careful = 8;
          restart = true;
          atEnd = false;
          if (++errors > kMaxErrors) return kCommProtocol;
        } else if (r == kCommOk && (h.type == zmodem::ZCAN || h.type == zmodem::ZABORT)) {
          return kCommRemoteCancelled;
        }
      }
    }
    if (restart) continue;
    // End of file: wait for the receiver to confirm with ZRINIT.
    if (int r = link.Flush()) return r;
    int tries = 0;
    for (bool resend = true;; ) {
      if (resend) {
        link.SendBinaryHeader(Header::At(zmodem::ZEOF, position), useCrc32_);
        if (int r = link.Flush()) return r;
      }
      resend = false;
      int r = link.ReadHeader(h, waitMs_);
      if (r == kCommTimeout || r == kCommProtocol) {
        if (++tries > retries_) return r;
        resend = true;
        continue;
      }
      if (r != kCommOk) return r;
      if (h.type == zmodem::ZRINIT) return kCommOk;
      if (h.type == zmodem::ZRPOS) {
        position = std::min<uint32_t>(h.Position(), static_cast<uint32_t>(size));
            careful = 8;
        restart = true;
        if (++errors > kMaxErrors) return kCommProtocol;
        break;
      }
      if (h.type == zmodem::ZCAN || h.type == zmodem::ZABORT || h.type == zmodem::ZSKIP) return kCommRemoteCancelled;
      if (++errors > kMaxErrors) return kCommProtocol;
    }
  }
}

// ---------------------------------------------------------------- receiving

int GFZmodem::ReceiveFile(const char* path) {
  if (!serial_) return kCommBadArgument;
  GFWin32FileEngine* engine = FileEngine();
  if (monitor_) monitor_->Initialize();
  Link link(serial_, [this] { return Check(); });
  auto sendInit = [&] {
    // Buffer size 0: the sender may stream the whole file.
    link.SendHexHeader(Header::Flags(zmodem::ZRINIT, zmodem::CANFDX | zmodem::CANOVIO | zmodem::CANFC32));
    return link.Flush();
  };
  auto fail = [&](int result, bool fileOpen) {
    if (fileOpen) engine->Close(false);
    if (result != kCommRemoteCancelled && result != kCommLineLost) link.SendCancel();
    if (monitor_) monitor_->TransferMessage(CommResultText(result));
    return result;
  };

  if (int r = sendInit()) return fail(r, false);
  int errors = 0;
  int refusal = kCommOk;
  bool fileOpen = false;
  bool gotFile = false;
  long offset = 0;
  Header h;
  std::vector<uint8_t> data;
  for (;;) {
    int r = link.ReadHeader(h, waitMs_);
    if (r == kCommTimeout || r == kCommProtocol) {
      if (++errors > (fileOpen ? kMaxErrors : retries_)) return fail(r, fileOpen);
      if (fileOpen) {
        link.SendHexHeader(Header::At(zmodem::ZRPOS, static_cast<uint32_t>(offset)));
        r = link.Flush();
      } else {
        r = sendInit();
      }
      if (r) return fail(r, fileOpen);
      continue;
    }
    if (r != kCommOk) return fail(r, fileOpen);
    bool crc32 = h.encoding == zmodem::ZBIN32;
    switch (h.type) {
      case zmodem::ZRQINIT:
        if (++errors > kMaxErrors) return fail(kCommProtocol, fileOpen);
        if (!fileOpen && (r = sendInit())) return fail(r, fileOpen);
        break;
      case zmodem::ZSINIT: {
        if (++errors > kMaxErrors) return fail(kCommProtocol, fileOpen);
        uint8_t end = 0;
        r = link.ReadData(data, end, crc32, waitMs_);
        if (r != kCommOk && r != kCommProtocol && r != kCommTimeout) return fail(r, fileOpen);
        if (r == kCommOk) link.SetEscapeControls((h.bytes[zmodem::ZF0] & zmodem::TESCCTL) != 0);
        link.SendHexHeader(Header::At(r == kCommOk ? zmodem::ZACK : zmodem::ZNAK, 1));
        if ((r = link.Flush())) return fail(r, fileOpen);
        break;
      }
      case zmodem::ZFILE: {
        uint8_t end = 0;
        r = link.ReadData(data, end, crc32, waitMs_);
        if (r != kCommOk && r != kCommProtocol && r != kCommTimeout) return fail(r, fileOpen);
        if (r != kCommOk) {
          if (++errors > kMaxErrors) return fail(kCommProtocol, fileOpen);
          link.SendHexHeader(Header::At(zmodem::ZNAK, 0));
        } else if (gotFile || refusal != kCommOk) {
          // One file per call: whatever else the far end offers is skipped.
          CommTrace("Zmodem: further file refused\n");
          if (++errors > kMaxErrors) return fail(kCommProtocol, fileOpen);
          link.SendHexHeader(Header::At(zmodem::ZSKIP, 0));
        } else if (fileOpen) {
          // Our ZRPOS was lost; ask again from where we are.
          link.SendHexHeader(Header::At(zmodem::ZRPOS, static_cast<uint32_t>(offset)));
        } else {
          r = AcceptFile(link, data, path, fileOpen);
          if (r == kCommFileError || r == kCommRefused) refusal = r;
          else if (r != kCommOk) return fail(r, false);
          offset = 0;
        }
        if ((r = link.Flush())) return fail(r, fileOpen);
        break;
      }
      case zmodem::ZDATA:
        if (!fileOpen) {
          if (++errors > kMaxErrors) return fail(kCommProtocol, false);
          break;
        }
        if (h.Position() != static_cast<uint32_t>(offset)) {
          // Data from before our last ZRPOS: skip it and ask again.
          if (++errors > kMaxErrors) return fail(kCommProtocol, fileOpen);
          link.SendHexHeader(Header::At(zmodem::ZRPOS, static_cast<uint32_t>(offset)));
          if ((r = link.Flush())) return fail(r, fileOpen);
          break;
        }
        r = ReceiveData(link, *engine, offset, crc32);
        if (r == kCommProtocol || r == kCommTimeout) {
          if (++errors > kMaxErrors) return fail(r, fileOpen);
          link.SendHexHeader(Header::At(zmodem::ZRPOS, static_cast<uint32_t>(offset)));
          if ((r = link.Flush())) return fail(r, fileOpen);
        } else if (r != kCommOk) {
          return fail(r, fileOpen);
        }
        break;
      case zmodem::ZEOF:
        // A ZEOF that does not match what we hold is stale (sent before our ZRPOS).
        if (!fileOpen || h.Position() != static_cast<uint32_t>(offset)) {
          if (++errors > kMaxErrors) return fail(kCommProtocol, fileOpen);
          break;
        }
        fileOpen = false;
        if (engine->Close(true) != kCommOk) return fail(kCommFileError, false);
        gotFile = true;
        errors = 0;
        Report(kMonitorFileEnd);
        if ((r = sendInit())) return fail(r, false);
        break;
      case zmodem::ZFIN: {
        link.SendHexHeader(Header::At(zmodem::ZFIN, 0));
        link.Flush();
        if (fileOpen) engine->Close(false);
        // The sender's "OO" closes the session; read it so it is not taken for modem output.
        for (int i = 0; i < 2; ++i)
          if (serial_->ReadByte(kClosingWaitMs, [this] { return Check(); }) != 'O') break;
        if (monitor_) monitor_->TransferMessage(gotFile ? "File received" : "No file received");
        if (gotFile) return kCommOk;
        return refusal != kCommOk ? refusal : kCommProtocol;
      }
      case zmodem::ZCOMMAND:
        // Never run what the line asks for.
        CommTrace("Zmodem: command refused\n");
        return fail(kCommRefused, fileOpen);
      case zmodem::ZCAN:
      case zmodem::ZABORT:
        return fail(kCommRemoteCancelled, fileOpen);
      default:
        // Nothing a receiver expects; a far end that sends only this gets nowhere.
        if (++errors > kMaxErrors) return fail(kCommProtocol, fileOpen);
        break;
    }
  }
}

int GFZmodem::AcceptFile(Link& link, const std::vector<uint8_t>& info, const char* path, bool& accepted) {
  accepted = false;
  // "name\0size date mode ..." with every field optional after the name.
  std::string announced;
  size_t i = 0;
  for (; i < info.size() && info[i] != 0; ++i)
    if (announced.size() < 255) announced += static_cast<char>(info[i]);
  long size = -1;
  if (i + 1 < info.size() && info[i + 1] >= '0' && info[i + 1] <= '9') {
    size = 0;
    for (size_t j = i + 1; j < info.size() && j < i + 12 && info[j] >= '0' && info[j] <= '9'; ++j)
      size = size * 10 + (info[j] - '0');
  }
  if (monitor_) {
    monitor_->bytesTransferred = 0;
    monitor_->fileSize = size > 0 ? size : 0;
    monitor_->sessionSize = monitor_->fileSize;
  }
  auto refuse = [&](int why) {
    link.SendHexHeader(Header::At(zmodem::ZSKIP, 0));
    return why;
  };
  if (size > maxReceiveSize_) {
    CommTrace("Zmodem: file of %ld bytes refused\n", size);
    return refuse(kCommRefused);
  }
  GFWin32FileEngine& engine = *FileEngine();
  if (engine.Initialize(announced.c_str(), GFWin32FileEngine::kWrite) != kCommOk) return refuse(kCommFileError);
  std::string target;
  if (path && *path) {
    target = path;
  } else if (engine.GetNextName() == 1) {
    engine.NameBuffer()[GFWin32FileEngine::kNameSize - 1] = 0;
    target = engine.NameBuffer();
  }
  if (target.empty()) return refuse(kCommRefused);
  if (overwrite_ != 3 && engine.Exists(target.c_str())) return refuse(kCommRefused);
  if (engine.Open(target.c_str(), GFWin32FileEngine::kWrite) != kCommOk) return refuse(kCommFileError);
  accepted = true;
  Report(kMonitorFileStart);
  link.SendHexHeader(Header::At(zmodem::ZRPOS, 0));
  return kCommOk;
}

int GFZmodem::ReceiveData(Link& link, GFWin32FileEngine& engine, long& offset, bool crc32) {
  std::vector<uint8_t> data;
  for (;;) {
    uint8_t end = 0;
    if (int r = link.ReadData(data, end, crc32, waitMs_)) return r;
    if (offset + static_cast<long>(data.size()) > maxReceiveSize_) {
      CommTrace("Zmodem: file grew past %ld bytes\n", maxReceiveSize_);
      return kCommRefused;
    }
    if (engine.Write(data.data(), data.size()) != kCommOk) return kCommFileError;
    offset += static_cast<long>(data.size());
    if (monitor_) {
      monitor_->bytesTransferred = offset;
      monitor_->sessionBytes = offset;
    }
    Report(kMonitorProgress);
    if (lastReport_ == kCommAborted) return kCommAborted;
    if (end == zmodem::ZCRCW || end == zmodem::ZCRCQ) {
      link.SendHexHeader(Header::At(zmodem::ZACK, static_cast<uint32_t>(offset)));
      if (int r = link.Flush()) return r;
    }
    if (end == zmodem::ZCRCW || end == zmodem::ZCRCE) return kCommOk;
  }
}
