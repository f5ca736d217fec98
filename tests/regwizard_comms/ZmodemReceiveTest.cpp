// Our receiver against scripted senders: the file always goes where the wizard said, and
// what the wizard does not want (commands, a second file, anything too large) is refused
// without touching the file it already has.

#include <gtest/gtest.h>

#include <filesystem>

#include "regwizard/comms/CRegZmodem.h"
#include "tests/regwizard_comms/ZmodemScript.h"

using namespace commstest;

namespace {

const std::vector<uint8_t> kOld = {'o', 'l', 'd'};

bool HasCancel(const std::vector<uint8_t>& output) {
  const std::vector<uint8_t> cans(8, zmodem::ZDLE);
  return std::search(output.begin(), output.end(), cans.begin(), cans.end()) != output.end();
}

// Runs the wizard's receive step (CRegZmodem with a CRegFileEngine on packet.dat) on input.
struct Receive {
  explicit Receive(std::vector<uint8_t> input, long maxSize = GFZmodem::kDefaultMaxReceiveSize, int overwrite = 3)
      : port(std::move(input)), serial(&port), zmodem(&serial, &monitor) {
    WriteFile(dir / "packet.dat", kOld);
    engine.SetFileName(dir / "packet.dat");
    zmodem.SetOverwriteOption(overwrite);
    zmodem.SetMaxReceiveSize(maxSize);
    zmodem.ReplaceFileEngine(&engine);
    result = zmodem.ReceiveFile(nullptr);
    headers = HeadersIn(port.output);
  }
  std::vector<uint8_t> Packet() const { return ReadFile(dir / "packet.dat"); }
  size_t FilesInDir() const {
    return static_cast<size_t>(std::distance(std::filesystem::directory_iterator(dir.Path()), {}));
  }

  TempDir dir;
  MemoryPort port;
  GFSerial serial;
  CRegMonitor monitor;
  CRegFileEngine engine;
  CRegZmodem zmodem;
  int result = 0;
  std::vector<zmodem::Header> headers;
};

TEST(ZmodemReceive, WritesToTheChosenFileWhateverNameIsAnnounced) {
  std::vector<uint8_t> content = PatternBytes(3000);
  for (bool crc32 : {true, false}) {
    Receive run(ZmodemScript(crc32).Hex(zmodem::ZRQINIT).WholeFile("../../evil.txt", content).Finish().Bytes());
    EXPECT_EQ(run.result, kCommOk);
    EXPECT_EQ(run.Packet(), content);
    EXPECT_EQ(run.FilesInDir(), 1u);  // no temporary left, nothing under another name
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(run.dir.Path()).parent_path() / "evil.txt"));
    EXPECT_EQ(run.monitor.bytesTransferred, 3000);
    EXPECT_EQ(run.monitor.fileSize, 3000);
  }
}

TEST(ZmodemReceive, RecoversFromADamagedSubpacketWithZrpos) {
  std::vector<uint8_t> content = PatternBytes(2048);
  std::vector<uint8_t> first(content.begin(), content.begin() + 1024);
  std::vector<uint8_t> second(content.begin() + 1024, content.end());
  ZmodemScript good;
  good.File("a", "2048").Binary(zmodem::Header::At(zmodem::ZDATA, 0)).Data(first, zmodem::ZCRCG);
  std::vector<uint8_t> bytes = good.Bytes();
  ZmodemScript damaged;
  damaged.Data(second, zmodem::ZCRCE);
  std::vector<uint8_t> bad = damaged.Bytes();
  bad[100] ^= 0x04;
  bytes.insert(bytes.end(), bad.begin(), bad.end());
  // The sender answers the receiver's ZRPOS 1024 with the rest again.
  ZmodemScript resent;
  resent.Binary(zmodem::Header::At(zmodem::ZDATA, 1024))
      .Data(second, zmodem::ZCRCE)
      .Binary(zmodem::Header::At(zmodem::ZEOF, 2048))
      .Finish();
  std::vector<uint8_t> rest = resent.Bytes();
  bytes.insert(bytes.end(), rest.begin(), rest.end());

  Receive run(bytes);
  EXPECT_EQ(run.result, kCommOk);
  EXPECT_EQ(run.Packet(), content);
  bool askedAgain = false;
  for (const zmodem::Header& h : run.headers) askedAgain |= h.type == zmodem::ZRPOS && h.Position() == 1024;
  EXPECT_TRUE(askedAgain);
}

TEST(ZmodemReceive, RefusesASecondFile) {
  std::vector<uint8_t> content = PatternBytes(100);
  Receive run(ZmodemScript().WholeFile("one", content).WholeFile("two", PatternBytes(50)).Finish().Bytes());
  EXPECT_EQ(run.result, kCommOk);
  EXPECT_EQ(run.Packet(), content);
  EXPECT_TRUE(HasHeader(run.headers, zmodem::ZSKIP));
  EXPECT_EQ(run.FilesInDir(), 1u);
}

TEST(ZmodemReceive, RefusesCommandsAndCancelsTheSession) {
  std::vector<uint8_t> command = {'r', 'm', ' ', '-', 'r', 'f', ' ', '/', 0};
  Receive run(ZmodemScript().Binary(zmodem::Header::Flags(zmodem::ZCOMMAND, 0)).Data(command, zmodem::ZCRCW).Finish().Bytes());
  EXPECT_EQ(run.result, kCommRefused);
  EXPECT_TRUE(HasCancel(run.port.output));
  EXPECT_EQ(run.Packet(), kOld);
}

struct RefusalCase {
  const char* name;
  std::string announcedSize;
  size_t realSize;
  int overwrite;
};

std::ostream& operator<<(std::ostream& out, const RefusalCase& c) { return out << c.name; }

class ZmodemRefusal : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(ZmodemRefusal, LeavesTheOldFileAsItWas) {
  const RefusalCase& c = GetParam();
  std::vector<uint8_t> content = PatternBytes(c.realSize);
  ZmodemScript script;
  script.File("answer", c.announcedSize).Binary(zmodem::Header::At(zmodem::ZDATA, 0));
  for (size_t at = 0; at < content.size(); at += 1024) {
    size_t n = std::min<size_t>(1024, content.size() - at);
    script.Data(std::vector<uint8_t>(content.begin() + static_cast<long>(at), content.begin() + static_cast<long>(at + n)),
                at + n == content.size() ? zmodem::ZCRCE : zmodem::ZCRCG);
  }
  script.Binary(zmodem::Header::At(zmodem::ZEOF, static_cast<uint32_t>(content.size()))).Finish();
  Receive run(script.Bytes(), GFZmodem::kDefaultMaxReceiveSize, c.overwrite);
  EXPECT_EQ(run.result, kCommRefused);
  EXPECT_EQ(run.Packet(), kOld);
  EXPECT_EQ(run.FilesInDir(), 1u);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ZmodemRefusal,
    ::testing::Values(RefusalCase{"AnnouncedTooLarge", "70000", 10, 3},
                      RefusalCase{"GrowsPastTheCap", "100", 70000, 3},
                      RefusalCase{"ExistsWithoutOverwrite", "10", 10, 0}),
    [](const ::testing::TestParamInfo<RefusalCase>& param) { return std::string(param.param.name); });

TEST(ZmodemReceive, SilentLineEndsWithATimeOutAfterTheRetries) {
  Receive run({});
  EXPECT_EQ(run.result, kCommTimeout);
  EXPECT_GE(run.headers.size(), 2u);  // ZRINIT, then again at each time-out
  EXPECT_EQ(run.headers[0].type, zmodem::ZRINIT);
  EXPECT_EQ(run.Packet(), kOld);
}

TEST(ZmodemReceive, HonoursTheSendersRequestToEscapeControlCharacters) {
  std::vector<uint8_t> content = PatternBytes(300);
  ZmodemScript script;
  script.Binary(zmodem::Header::Flags(zmodem::ZSINIT, zmodem::TESCCTL)).Data({0}, zmodem::ZCRCW);
  script.Link().SetEscapeControls(true);
  Receive run(script.WholeFile("x", content).Finish().Bytes());
  EXPECT_EQ(run.result, kCommOk);
  EXPECT_EQ(run.Packet(), content);
  EXPECT_TRUE(HasHeader(run.headers, zmodem::ZACK));
}

TEST(RegFileEngine, GivesItsNameOnceAndStandsInForAnyOther) {
  TempDir dir;
  CRegFileEngine engine;
  EXPECT_EQ(engine.GetNextName(), 0);  // no name stored yet
  engine.SetFileName(dir / "packet.dat");
  EXPECT_EQ(engine.Initialize("announced.txt", GFWin32FileEngine::kWrite), kCommOk);
  EXPECT_STREQ(engine.NameBuffer(), (dir / "packet.dat").c_str());
  EXPECT_EQ(engine.GetNextName(), 1);
  EXPECT_STREQ(engine.NameBuffer(), (dir / "packet.dat").c_str());
  EXPECT_EQ(engine.GetNextName(), 0);
  ASSERT_EQ(engine.Open("other.txt", GFWin32FileEngine::kWrite), kCommOk);
  const uint8_t data[] = {1, 2, 3};
  EXPECT_EQ(engine.Write(data, sizeof data), kCommOk);
  EXPECT_FALSE(std::filesystem::exists(dir / "packet.dat"));  // only complete files appear
  EXPECT_EQ(engine.Close(true), kCommOk);
  EXPECT_EQ(ReadFile(dir / "packet.dat"), (std::vector<uint8_t>{1, 2, 3}));
  EXPECT_FALSE(std::filesystem::exists("other.txt"));
  engine.SetFileName(dir / "packet.dat");
  EXPECT_EQ(engine.GetNextName(), 1);  // a new name starts over
}

class RecordingBar : public CRegProgressView {
 public:
  void SetProgressPos(int position) override { positions.push_back(position); }
  void ShowProgress(bool show) override { shown = show; }
  std::vector<int> positions;
  bool shown = true;
};

TEST(RegMonitor, DrivesTheBarThroughSendingAndReceivingAndCarriesCancel) {
  RecordingBar bar;
  CRegMonitor monitor;
  CRegModem modem;
  monitor.SetModem(&modem);
  monitor.Attach(&bar);
  EXPECT_FALSE(bar.shown);
  monitor.SetStage(6);
  EXPECT_TRUE(bar.shown);
  monitor.fileSize = 1000;
  monitor.bytesTransferred = 500;
  monitor.UserMonitor(kMonitorProgress);
  monitor.SetStage(7);
  monitor.bytesTransferred = 1000;
  monitor.UserMonitor(kMonitorProgress);
  monitor.fileSize = 0;  // unknown size: the session counters stand in, and here say nothing
  monitor.UserMonitor(kMonitorProgress);
  monitor.SetStage(1);
  EXPECT_EQ(bar.positions, (std::vector<int>{0, 25, 50, 100, 100}));

  EXPECT_EQ(monitor.TransferAbort(), kCommOk);
  EXPECT_EQ(modem.AbortModemFunction(), kCommOk);
  monitor.Abort();
  EXPECT_EQ(monitor.TransferAbort(), kCommAborted);
  EXPECT_EQ(modem.AbortModemFunction(), kCommAborted);
  modem.SetAbort(0);  // the send step clears it before hanging up
  EXPECT_EQ(modem.AbortModemFunction(), kCommOk);
}

}  // namespace
