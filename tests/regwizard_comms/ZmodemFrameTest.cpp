// Zmodem framing on its own: CRCs, the three header forms, data subpackets with every byte
// value, escaping, and what damaged or hostile input does.

#include <gtest/gtest.h>

#include <algorithm>

#include "tests/regwizard_comms/ZmodemScript.h"

using namespace commstest;
using zmodem::Header;

namespace {

TEST(ZmodemCrc, MatchesTheStandardCheckValues) {
  const std::string check = "123456789";
  uint16_t crc16 = 0;
  uint32_t crc32 = 0xFFFFFFFFu;
  for (char c : check) {
    crc16 = zmodem::Crc16(crc16, static_cast<uint8_t>(c));
    crc32 = zmodem::Crc32(crc32, static_cast<uint8_t>(c));
  }
  EXPECT_EQ(crc16, 0x31C3);
  EXPECT_EQ(~crc32, 0xCBF43926u);
}

TEST(ZmodemHeader, EveryFormRoundTripsAwkwardBytes) {
  // Positions whose bytes are ZDLE, XON, XOFF, CR and 0xFF.
  const uint32_t positions[] = {0, 0x18111310u, 0xFF0D8D98u, 100000};
  for (uint8_t form : {zmodem::ZHEX, zmodem::ZBIN, zmodem::ZBIN32}) {
    for (uint32_t position : positions) {
      for (int type : {int(zmodem::ZRQINIT), int(zmodem::ZDATA), int(zmodem::ZSTDERR)}) {
        ZmodemScript script;
        Header sent = Header::At(type, position);
        if (form == zmodem::ZHEX)
          script.Link().SendHexHeader(sent);
        else
          script.Link().SendBinaryHeader(sent, form == zmodem::ZBIN32);
        std::vector<Header> got = HeadersIn(script.Bytes());
        ASSERT_EQ(got.size(), 1u) << int(form) << " " << position;
        EXPECT_EQ(got[0].type, type);
        EXPECT_EQ(got[0].Position(), position);
        EXPECT_EQ(got[0].encoding, form);
      }
    }
  }
}

TEST(ZmodemHeader, DamageOrHostileNoiseIsAnErrorNotAHang) {
  ZmodemScript script;
  script.Link().SendBinaryHeader(Header::At(zmodem::ZRPOS, 1234), true);
  std::vector<uint8_t> bytes = script.Bytes();
  bytes[bytes.size() - 2] ^= 0x01;
  MemoryPort damaged(bytes);
  GFSerial serial(&damaged);
  zmodem::Link link(&serial, {});
  Header h;
  EXPECT_EQ(link.ReadHeader(h, 1000), kCommProtocol);

  MemoryPort noise(std::vector<uint8_t>(300 * 1024, '*'));
  GFSerial noisySerial(&noise);
  zmodem::Link noisy(&noisySerial, {});
  EXPECT_EQ(noisy.ReadHeader(h, 1000), kCommProtocol);

  MemoryPort cancel(std::vector<uint8_t>{'x', 0x18, 0x18, 0x18, 0x18, 0x18, 0x08, 0x08});
  GFSerial cancelSerial(&cancel);
  zmodem::Link cancelled(&cancelSerial, {});
  EXPECT_EQ(cancelled.ReadHeader(h, 1000), kCommRemoteCancelled);
}

struct SubpacketCase {
  bool crc32;
  bool escapeControls;
};

std::ostream& operator<<(std::ostream& out, const SubpacketCase& c) {
  return out << (c.crc32 ? "crc32" : "crc16") << (c.escapeControls ? ", controls escaped" : "");
}

class ZmodemSubpacket : public ::testing::TestWithParam<SubpacketCase> {};

TEST_P(ZmodemSubpacket, CarriesEveryByteValueWithEachFrameEnd) {
  const SubpacketCase& c = GetParam();
  std::vector<uint8_t> all = PatternBytes(1024);
  // "@" then CR: the Telenet escape must never reach the line as it is.
  all[10] = '@';
  all[11] = '\r';
  for (uint8_t end : {zmodem::ZCRCE, zmodem::ZCRCG, zmodem::ZCRCQ, zmodem::ZCRCW}) {
    ZmodemScript script(c.crc32);
    script.Link().SetEscapeControls(c.escapeControls);
    script.Data(all, end);
    std::vector<uint8_t> wire = script.Bytes();
    for (uint8_t flow : {0x10, 0x11, 0x13, 0x90, 0x91, 0x93})
      EXPECT_EQ(std::count(wire.begin(), wire.end(), flow), 0) << int(flow);
    EXPECT_EQ(std::search(wire.begin(), wire.end(), all.begin() + 10, all.begin() + 12), wire.end());
    if (c.escapeControls) {
      EXPECT_TRUE(std::all_of(wire.begin(), wire.end(), [](uint8_t b) { return (b & 0x60) != 0 || b == zmodem::ZDLE; }));
    }

    MemoryPort port(wire);
    GFSerial serial(&port);
    zmodem::Link link(&serial, {});
    std::vector<uint8_t> got;
    uint8_t gotEnd = 0;
    ASSERT_EQ(link.ReadData(got, gotEnd, c.crc32, 1000), kCommOk);
    EXPECT_EQ(got, all);
    EXPECT_EQ(gotEnd, end);
  }
}

TEST_P(ZmodemSubpacket, DamagedOverlongOrCancelledDataIsRefused) {
  const SubpacketCase& c = GetParam();
  auto read = [&](std::vector<uint8_t> wire) {
    MemoryPort port(std::move(wire));
    GFSerial serial(&port);
    zmodem::Link link(&serial, {});
    std::vector<uint8_t> got;
    uint8_t end = 0;
    return link.ReadData(got, end, c.crc32, 1000);
  };
  ZmodemScript script(c.crc32);
  script.Data(PatternBytes(512), zmodem::ZCRCW);
  std::vector<uint8_t> wire = script.Bytes();
  wire[200] = static_cast<uint8_t>(wire[200] == 'A' ? 'B' : 'A');
  EXPECT_EQ(read(wire), kCommProtocol);

  EXPECT_EQ(read(std::vector<uint8_t>(zmodem::kMaxSubpacket + 10, 'a')), kCommProtocol);
  EXPECT_EQ(read(std::vector<uint8_t>{'a', 'b', 0x18, 0x18, 0x18, 0x18, 0x18}), kCommRemoteCancelled);
  EXPECT_EQ(read(std::vector<uint8_t>{'a', 0x18, 0x01}), kCommProtocol);  // not a ZDLE sequence
  EXPECT_EQ(read(std::vector<uint8_t>{'a', 'b'}), kCommTimeout);          // cut short
}

INSTANTIATE_TEST_SUITE_P(Crcs, ZmodemSubpacket,
                         ::testing::Values(SubpacketCase{false, false}, SubpacketCase{true, false},
                                           SubpacketCase{false, true}, SubpacketCase{true, true}));

}  // namespace
