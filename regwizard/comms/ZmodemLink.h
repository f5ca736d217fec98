#pragma once
// Zmodem framing: headers (hex, binary with CRC-16, binary with CRC-32), data subpackets
// with their four frame ends, ZDLE escaping, and the CAN abort, over the serial layer.
// Every read is bounded: subpackets by length, header hunts by the amount of noise skipped.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "regwizard/comms/GFSerial.h"

namespace zmodem {

constexpr uint8_t ZPAD = '*';
constexpr uint8_t ZDLE = 0x18;  // also CAN
constexpr uint8_t ZDLEE = ZDLE ^ 0x40;
constexpr uint8_t ZBIN = 'A';
constexpr uint8_t ZHEX = 'B';
constexpr uint8_t ZBIN32 = 'C';

enum FrameType : int {
  ZRQINIT = 0, ZRINIT = 1, ZSINIT = 2, ZACK = 3, ZFILE = 4, ZSKIP = 5, ZNAK = 6, ZABORT = 7,
  ZFIN = 8, ZRPOS = 9, ZDATA = 10, ZEOF = 11, ZFERR = 12, ZCRC = 13, ZCHALLENGE = 14,
  ZCOMPL = 15, ZCAN = 16, ZFREECNT = 17, ZCOMMAND = 18, ZSTDERR = 19,
};

// Frame ends of a data subpacket.
constexpr uint8_t ZCRCE = 'h';  // frame ends, a header follows
constexpr uint8_t ZCRCG = 'i';  // frame goes on, no answer expected
constexpr uint8_t ZCRCQ = 'j';  // frame goes on, ZACK expected
constexpr uint8_t ZCRCW = 'k';  // frame ends, ZACK expected
constexpr uint8_t ZRUB0 = 'l';
constexpr uint8_t ZRUB1 = 'm';

// ZRINIT flags (ZF0).
constexpr uint8_t CANFDX = 0x01;
constexpr uint8_t CANOVIO = 0x02;
constexpr uint8_t CANFC32 = 0x20;
constexpr uint8_t ESCCTL = 0x40;
constexpr uint8_t ESC8 = 0x80;
// ZSINIT flags (ZF0).
constexpr uint8_t TESCCTL = 0x40;
// ZFILE conversion option (ZF0) and management option (ZF1).
constexpr uint8_t ZCBIN = 1;
constexpr uint8_t ZMCLOB = 4;

// Byte positions inside the four header bytes.
constexpr int ZF0 = 3, ZF1 = 2, ZF2 = 1, ZF3 = 0;

constexpr size_t kMaxSubpacket = 8192;

uint16_t Crc16(uint16_t crc, uint8_t byte);
uint32_t Crc32(uint32_t crc, uint8_t byte);  // running value starts at 0xFFFFFFFF

struct Header {
  int type = -1;
  uint8_t bytes[4] = {0, 0, 0, 0};
  uint8_t encoding = 0;  // ZHEX, ZBIN or ZBIN32
  uint32_t Position() const;
  static Header At(int type, uint32_t position);
  static Header Flags(int type, uint8_t f0, uint8_t f1 = 0, uint8_t f2 = 0, uint8_t f3 = 0);
};

class Link {
 public:
  Link(GFSerial* serial, CommAbortCheck check) : serial_(serial), check_(std::move(check)) {}

  // Escape every control character, not only the ones that upset modems and flow control.
  void SetEscapeControls(bool on) { escapeControls_ = on; }
  bool EscapeControls() const { return escapeControls_; }

  // Output is collected and goes out at Flush (or when it grows large).
  void SendHexHeader(const Header& header);
  void SendBinaryHeader(const Header& header, bool crc32);
  void SendData(const uint8_t* data, size_t size, uint8_t frameEnd, bool crc32);
  void SendRaw(const char* text);
  int Flush();
  // The cancel sequence; flushed at once.
  int SendCancel();

  // 0 and the header; kCommTimeout, kCommProtocol (a damaged header or too much noise),
  // kCommRemoteCancelled, kCommAborted or a line failure.
  int ReadHeader(Header& header, int timeoutMs);
  // 0 with the data in out and its frame end; kCommProtocol for a CRC error or an
  // overlong or broken subpacket, and the other codes as ReadHeader.
  int ReadData(std::vector<uint8_t>& out, uint8_t& frameEnd, bool crc32, int timeoutMs);
  // Bytes that can be read without waiting.
  long Available() const { return serial_->Available() + (pushback_ >= 0 ? 1 : 0); }
  int Idle() { return serial_->Idle(check_); }
  GFSerial* Serial() const { return serial_; }

 private:
  static constexpr int kGotFrameEnd = 0x100;
  void PutEscaped(uint8_t byte);
  int ReadRaw(int timeoutMs);
  int ReadEscaped(int timeoutMs);
  int ReadHexByte(int timeoutMs);
  int ReadBinaryHeader(Header& header, bool crc32, int timeoutMs);
  int ReadHexHeader(Header& header, int timeoutMs);
  void Unread(int byte) { pushback_ = byte; }

  GFSerial* serial_;
  CommAbortCheck check_;
  bool escapeControls_ = false;
  uint8_t lastSent_ = 0;
  std::vector<uint8_t> out_;
  int pushback_ = -1;
};

}  // namespace zmodem
