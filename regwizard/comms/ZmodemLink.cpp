#include "regwizard/comms/ZmodemLink.h"

#include <algorithm>
#include <array>

namespace zmodem {
namespace {

constexpr size_t kMaxNoise = 256 * 1024;  // bytes skipped while hunting for one header
constexpr size_t kFlushAt = 4096;
constexpr int kWriteTimeoutMs = 60000;    // a line that takes nothing for this long is stuck
constexpr int kLineEndWaitMs = 100;

constexpr std::array<uint16_t, 256> makeCrc16Table() {
  std::array<uint16_t, 256> table{};
  for (int i = 0; i < 256; ++i) {
    uint16_t crc = static_cast<uint16_t>(i << 8);
    for (int bit = 0; bit < 8; ++bit) crc = static_cast<uint16_t>(crc & 0x8000 ? (crc << 1) ^ 0x1021 : crc << 1);
    table[i] = crc;
  }
  return table;
}

constexpr std::array<uint32_t, 256> makeCrc32Table() {
  std::array<uint32_t, 256> table{};
  for (uint32_t i = 0; i < 256; ++i) {
    uint32_t crc = i;
    for (int bit = 0; bit < 8; ++bit) crc = crc & 1 ? (crc >> 1) ^ 0xEDB88320u : crc >> 1;
    table[i] = crc;
  }
  return table;
}

constexpr auto crc16Table = makeCrc16Table();
constexpr auto crc32Table = makeCrc32Table();

bool isFlowControl(int c) { return c == 0x11 || c == 0x13 || c == 0x91 || c == 0x93; }

int hexValue(int c) {
  c &= 0x7f;
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

uint16_t Crc16(uint16_t crc, uint8_t byte) {
  return static_cast<uint16_t>((crc << 8) ^ crc16Table[((crc >> 8) ^ byte) & 0xff]);
}

uint32_t Crc32(uint32_t crc, uint8_t byte) { return crc32Table[(crc ^ byte) & 0xff] ^ (crc >> 8); }

uint32_t Header::Position() const {
  return bytes[0] | (uint32_t(bytes[1]) << 8) | (uint32_t(bytes[2]) << 16) | (uint32_t(bytes[3]) << 24);
}

Header Header::At(int type, uint32_t position) {
  Header h;
  h.type = type;
  for (int i = 0; i < 4; ++i) h.bytes[i] = static_cast<uint8_t>(position >> (8 * i));
  return h;
}

Header Header::Flags(int type, uint8_t f0, uint8_t f1, uint8_t f2, uint8_t f3) {
  Header h;
  h.type = type;
  h.bytes[ZF0] = f0;
  h.bytes[ZF1] = f1;
  h.bytes[ZF2] = f2;
  h.bytes[ZF3] = f3;
  return h;
}

void Link::PutEscaped(uint8_t c) {
  bool escape = false;
  switch (c) {
    case ZDLE: case 0x98:
    case 0x10: case 0x90:
    case 0x11: case 0x91:
    case 0x13: case 0x93:
      escape = true;
      break;
    case 0x0d: case 0x8d:
      // "@<CR>" is the Telenet escape: never let the line see it.
      escape = escapeControls_ || (lastSent_ & 0x7f) == '@';
      break;
    default:
      escape = escapeControls_ && (c & 0x60) == 0;
  }
  if (escape) {
    out_.push_back(ZDLE);
    c ^= 0x40;
  }
  out_.push_back(c);
  lastSent_ = c;
}

void Link::SendHexHeader(const Header& header) {
  CommTrace("Zmodem: send %d %u\n", header.type, header.Position());
  static const char digits[] = "0123456789abcdef";
  uint8_t raw[7];
  raw[0] = static_cast<uint8_t>(header.type);
  std::copy(header.bytes, header.bytes + 4, raw + 1);
  uint16_t crc = 0;
  for (int i = 0; i < 5; ++i) crc = Crc16(crc, raw[i]);
  raw[5] = static_cast<uint8_t>(crc >> 8);
  raw[6] = static_cast<uint8_t>(crc);
  out_.insert(out_.end(), {ZPAD, ZPAD, ZDLE, ZHEX});
  for (uint8_t b : raw) {
    out_.push_back(static_cast<uint8_t>(digits[b >> 4]));
    out_.push_back(static_cast<uint8_t>(digits[b & 15]));
  }
  out_.push_back('\r');
  out_.push_back(0x8a);
  // XON undoes a stray XOFF at the far end, except after the last frames of a session.
  if (header.type != ZACK && header.type != ZFIN) out_.push_back(0x11);
  lastSent_ = 0;
}

void Link::SendBinaryHeader(const Header& header, bool crc32) {
  CommTrace("Zmodem: send %d %u\n", header.type, header.Position());
  out_.insert(out_.end(), {ZPAD, ZDLE, crc32 ? ZBIN32 : ZBIN});
  uint8_t raw[5] = {static_cast<uint8_t>(header.type), header.bytes[0], header.bytes[1], header.bytes[2],
                    header.bytes[3]};
  if (crc32) {
    uint32_t crc = 0xFFFFFFFFu;
    for (uint8_t b : raw) {
      crc = Crc32(crc, b);
      PutEscaped(b);
    }
    crc = ~crc;
    for (int i = 0; i < 4; ++i) PutEscaped(static_cast<uint8_t>(crc >> (8 * i)));
  } else {
    uint16_t crc = 0;
    for (uint8_t b : raw) {
      crc = Crc16(crc, b);
      PutEscaped(b);
    }
    PutEscaped(static_cast<uint8_t>(crc >> 8));
    PutEscaped(static_cast<uint8_t>(crc));
  }
}

void Link::SendData(const uint8_t* data, size_t size, uint8_t frameEnd, bool crc32) {
  if (crc32) {
    uint32_t crc = 0xFFFFFFFFu;
    for (size_t i = 0; i < size; ++i) {
      crc = Crc32(crc, data[i]);
      PutEscaped(data[i]);
    }
    crc = ~Crc32(crc, frameEnd);
    out_.push_back(ZDLE);
    out_.push_back(frameEnd);
    for (int i = 0; i < 4; ++i) PutEscaped(static_cast<uint8_t>(crc >> (8 * i)));
  } else {
    uint16_t crc = 0;
    for (size_t i = 0; i < size; ++i) {
      crc = Crc16(crc, data[i]);
      PutEscaped(data[i]);
    }
    crc = Crc16(crc, frameEnd);
    out_.push_back(ZDLE);
    out_.push_back(frameEnd);
    PutEscaped(static_cast<uint8_t>(crc >> 8));
    PutEscaped(static_cast<uint8_t>(crc));
  }
  if (out_.size() >= kFlushAt) Flush();
}

void Link::SendRaw(const char* text) {
  for (const char* p = text; *p; ++p) out_.push_back(static_cast<uint8_t>(*p));
}

int Link::Flush() {
  if (out_.empty()) return kCommOk;
  int r = serial_->Write(out_.data(), out_.size(), kWriteTimeoutMs, check_);
  out_.clear();
  return r;
}

int Link::SendCancel() {
  out_.clear();
  for (int i = 0; i < 8; ++i) out_.push_back(ZDLE);
  for (int i = 0; i < 10; ++i) out_.push_back(0x08);
  // The cancel must go out even though the user's abort (or a quit) is what asked for it.
  int r = serial_->WriteUnconditionally(out_.data(), out_.size(), 2000);
  out_.clear();
  return r;
}

int Link::ReadRaw(int timeoutMs) {
  if (pushback_ >= 0) {
    int c = pushback_;
    pushback_ = -1;
    return c;
  }
  return serial_->ReadByte(timeoutMs, check_);
}

int Link::ReadEscaped(int timeoutMs) {
  int c;
  for (;;) {
    c = ReadRaw(timeoutMs);
    if (c < 0) return c;
    if (c == ZDLE) break;
    if (isFlowControl(c)) continue;
    return c;
  }
  int cans = 1;
  for (;;) {
    c = ReadRaw(timeoutMs);
    if (c < 0) return c;
    if (c == ZDLE) {
      if (++cans >= 5) return kCommRemoteCancelled;
      continue;
    }
    if (isFlowControl(c)) continue;
    if (cans > 1) return kCommProtocol;
    switch (c) {
      case ZCRCE: case ZCRCG: case ZCRCQ: case ZCRCW: return c | kGotFrameEnd;
      case ZRUB0: return 0x7f;
      case ZRUB1: return 0xff;
      default: break;
    }
    if ((c & 0x60) == 0x40) return c ^ 0x40;
    return kCommProtocol;
  }
}

int Link::ReadHexByte(int timeoutMs) {
  int high = ReadRaw(timeoutMs);
  if (high < 0) return high;
  int low = ReadRaw(timeoutMs);
  if (low < 0) return low;
  int h = hexValue(high), l = hexValue(low);
  if (h < 0 || l < 0) return kCommProtocol;
  return (h << 4) | l;
}

int Link::ReadHexHeader(Header& header, int timeoutMs) {
  uint8_t raw[7];
  for (uint8_t& b : raw) {
    int c = ReadHexByte(timeoutMs);
    if (c < 0) return c;
    b = static_cast<uint8_t>(c);
  }
  uint16_t crc = 0;
  for (int i = 0; i < 5; ++i) crc = Crc16(crc, raw[i]);
  if (crc != ((raw[5] << 8) | raw[6])) return kCommProtocol;
  header.type = raw[0];
  std::copy(raw + 1, raw + 5, header.bytes);
  header.encoding = ZHEX;
  // Swallow the CR LF after the header, so a data subpacket that follows starts clean.
  int c = ReadRaw(kLineEndWaitMs);
  if (c >= 0 && (c & 0x7f) == '\r') c = ReadRaw(kLineEndWaitMs);
  if (c >= 0 && (c & 0x7f) != '\n') {
    Unread(c);
  } else if (c >= 0 && serial_->Available() > 0) {
    // ... and the XON that usually follows: left behind, it would look like a reply.
    c = ReadRaw(0);
    if (c >= 0 && !isFlowControl(c)) Unread(c);
  }
  return kCommOk;
}

int Link::ReadBinaryHeader(Header& header, bool crc32, int timeoutMs) {
  uint8_t raw[9];
  size_t count = crc32 ? 9 : 7;
  for (size_t i = 0; i < count; ++i) {
    int c = ReadEscaped(timeoutMs);
    if (c < 0) return c;
    if (c & kGotFrameEnd) return kCommProtocol;
    raw[i] = static_cast<uint8_t>(c);
  }
  if (crc32) {
    uint32_t crc = 0xFFFFFFFFu;
    for (int i = 0; i < 5; ++i) crc = Crc32(crc, raw[i]);
    crc = ~crc;
    uint32_t got = raw[5] | (uint32_t(raw[6]) << 8) | (uint32_t(raw[7]) << 16) | (uint32_t(raw[8]) << 24);
    if (crc != got) return kCommProtocol;
  } else {
    uint16_t crc = 0;
    for (int i = 0; i < 5; ++i) crc = Crc16(crc, raw[i]);
    if (crc != ((raw[5] << 8) | raw[6])) return kCommProtocol;
  }
  header.type = raw[0];
  std::copy(raw + 1, raw + 5, header.bytes);
  header.encoding = crc32 ? ZBIN32 : ZBIN;
  return kCommOk;
}

int Link::ReadHeader(Header& header, int timeoutMs) {
  long long deadline = CommNowMs() + std::max(timeoutMs, 0);
  auto left = [&] { return static_cast<int>(std::max<long long>(deadline - CommNowMs(), 0)); };
  size_t noise = 0;
  int cans = 0;
  for (;;) {
    if (noise > kMaxNoise) return kCommProtocol;
    int c = ReadRaw(left());
    if (c < 0) return c;
    if (c == ZDLE) {
      if (++cans >= 5) return kCommRemoteCancelled;
      ++noise;
      continue;
    }
    cans = 0;
    if ((c & 0x7f) != ZPAD) {
      ++noise;
      continue;
    }
    do {
      c = ReadRaw(left());
      if (c < 0) return c;
      ++noise;
    } while ((c & 0x7f) == ZPAD && noise <= kMaxNoise);
    if (c != ZDLE) continue;
    cans = 1;
    c = ReadRaw(left());
    if (c < 0) return c;
    int r;
    switch (c) {
      case ZBIN: r = ReadBinaryHeader(header, false, left()); break;
      case ZBIN32: r = ReadBinaryHeader(header, true, left()); break;
      case ZHEX: r = ReadHexHeader(header, left()); break;
      default:
        if (c == ZDLE && ++cans >= 5) return kCommRemoteCancelled;
        ++noise;
        continue;
    }
    if (r == kCommOk) CommTrace("Zmodem: got %d %u\n", header.type, header.Position());
    return r;
  }
}

int Link::ReadData(std::vector<uint8_t>& out, uint8_t& frameEnd, bool crc32, int timeoutMs) {
  out.clear();
  uint32_t crc32Value = 0xFFFFFFFFu;
  uint16_t crc16Value = 0;
  for (;;) {
    int c = ReadEscaped(timeoutMs);
    if (c < 0) return c;
    if (c & kGotFrameEnd) {
      frameEnd = static_cast<uint8_t>(c);
      uint8_t raw[4];
      int count = crc32 ? 4 : 2;
      for (int i = 0; i < count; ++i) {
        int b = ReadEscaped(timeoutMs);
        if (b < 0) return b;
        if (b & kGotFrameEnd) return kCommProtocol;
        raw[i] = static_cast<uint8_t>(b);
      }
      if (crc32) {
        uint32_t want = ~Crc32(crc32Value, frameEnd);
        uint32_t got = raw[0] | (uint32_t(raw[1]) << 8) | (uint32_t(raw[2]) << 16) | (uint32_t(raw[3]) << 24);
        return want == got ? kCommOk : kCommProtocol;
      }
      uint16_t want = Crc16(crc16Value, frameEnd);
      return want == ((raw[0] << 8) | raw[1]) ? kCommOk : kCommProtocol;
    }
    if (out.size() >= kMaxSubpacket) return kCommProtocol;
    out.push_back(static_cast<uint8_t>(c));
    if (crc32)
      crc32Value = Crc32(crc32Value, static_cast<uint8_t>(c));
    else
      crc16Value = Crc16(crc16Value, static_cast<uint8_t>(c));
  }
}

}  // namespace zmodem
