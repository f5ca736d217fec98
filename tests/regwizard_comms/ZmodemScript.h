#pragma once
// Builds what a Zmodem sender would put on the line, with our own framing, so tests can feed
// a receiver exactly the session they want over a MemoryPort.

#include <string>
#include <vector>

#include "regwizard/comms/ZmodemLink.h"
#include "tests/regwizard_comms/CommsTestSupport.h"

namespace commstest {

class ZmodemScript {
 public:
  explicit ZmodemScript(bool crc32 = true) : crc32_(crc32), serial_(&port_), link_(&serial_, {}) {}

  ZmodemScript& Hex(int type, uint32_t position = 0) {
    link_.SendHexHeader(zmodem::Header::At(type, position));
    return *this;
  }
  ZmodemScript& Binary(const zmodem::Header& header) {
    link_.SendBinaryHeader(header, crc32_);
    return *this;
  }
  ZmodemScript& Data(const std::vector<uint8_t>& data, uint8_t end) {
    link_.SendData(data.data(), data.size(), end, crc32_);
    return *this;
  }
  ZmodemScript& File(const std::string& name, const std::string& info) {
    std::vector<uint8_t> bytes(name.begin(), name.end());
    bytes.push_back(0);
    bytes.insert(bytes.end(), info.begin(), info.end());
    bytes.push_back(0);
    Binary(zmodem::Header::Flags(zmodem::ZFILE, zmodem::ZCBIN));
    return Data(bytes, zmodem::ZCRCW);
  }
  // A whole file: ZFILE, its data in ZCRCG subpackets ending with ZCRCE, and ZEOF.
  ZmodemScript& WholeFile(const std::string& name, const std::vector<uint8_t>& content) {
    File(name, std::to_string(content.size()) + " 0 100644 0 1 " + std::to_string(content.size()));
    Binary(zmodem::Header::At(zmodem::ZDATA, 0));
    size_t at = 0;
    do {
      size_t n = std::min<size_t>(1024, content.size() - at);
      std::vector<uint8_t> chunk(content.begin() + static_cast<long>(at), content.begin() + static_cast<long>(at + n));
      at += n;
      Data(chunk, at == content.size() ? zmodem::ZCRCE : zmodem::ZCRCG);
    } while (at < content.size());
    return Binary(zmodem::Header::At(zmodem::ZEOF, static_cast<uint32_t>(content.size())));
  }
  ZmodemScript& Finish() {
    Hex(zmodem::ZFIN);
    return Raw("OO");
  }
  ZmodemScript& Raw(const std::string& text) {
    link_.Flush();
    port_.output.insert(port_.output.end(), text.begin(), text.end());
    return *this;
  }
  std::vector<uint8_t> Bytes() {
    link_.Flush();
    return port_.output;
  }
  zmodem::Link& Link() { return link_; }

 private:
  bool crc32_;
  MemoryPort port_;
  GFSerial serial_;
  zmodem::Link link_;
};

// Reads the headers a receiver wrote back, in order.
inline std::vector<zmodem::Header> HeadersIn(const std::vector<uint8_t>& output) {
  MemoryPort port(output);
  GFSerial serial(&port);
  zmodem::Link link(&serial, {});
  std::vector<zmodem::Header> headers;
  zmodem::Header h;
  while (link.ReadHeader(h, 0) == kCommOk) headers.push_back(h);
  return headers;
}

inline bool HasHeader(const std::vector<zmodem::Header>& headers, int type) {
  for (const zmodem::Header& h : headers)
    if (h.type == type) return true;
  return false;
}

}  // namespace commstest
