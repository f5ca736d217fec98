// Zmodem against the real lrzsz programs. Our side opens the modem simulator's pty slave as
// its COM port, dials, and after CONNECT talks to rz or sz, which run with their standard
// input and output on a socket pair (lrzsz's most reliable setup).

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstring>
#include <optional>

#include <sys/stat.h>
#include <sys/wait.h>

#include "regwizard/comms/CRegZmodem.h"
#include "regwizard/comms/modemsim/ModemSimulator.h"
#include "tests/regwizard_comms/CommsTestSupport.h"

using namespace commstest;

namespace {

class Call {
 public:
  Call(const TempDir& dir, modemsim::Script script) : dir_(dir) {
    mkdir((dir / "far").c_str(), 0755);
    script.workDir = dir / "far";
    script.publisherErrors = dir / "far-errors.txt";
    sim.emplace(std::move(script));
  }

  ::testing::AssertionResult Connect() {
    std::string error;
    if (!sim->Start(&error)) return ::testing::AssertionFailure() << error;
    com.emplace(1, sim->DevicePath());
    modem.WaitForOk(1000, "OK");
    if (int r = modem.OpenPort(1, 2400)) return ::testing::AssertionFailure() << "OpenPort " << r;
    if (int r = modem.Dial("555-0123")) return ::testing::AssertionFailure() << "Dial " << r;
    char line[80];
    for (int budget = 5000; budget > 0;) {
      budget = modem.GetModemInput(line, sizeof line, budget);
      if (budget > 0 && std::strstr(line, "CONNECT")) return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "no CONNECT";
  }

  int FarEndExitCode() {
    // After a damaged line rz sometimes sits out one of its own 10 s time-outs before it
    // exits with success, so give it room for two.
    if (!sim->WaitForPublisherExit(45000)) return -1;
    int status = sim->PublisherStatus();
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }

  std::string Far(const std::string& name) const { return dir_ / ("far/" + name); }

  const TempDir& dir_;
  std::optional<modemsim::ModemSimulator> sim;
  std::optional<ScopedComPath> com;
  CRegModem modem;
};

// A monitor that does something once a given number of bytes went across.
class TripMonitor : public CRegMonitor {
 public:
  int UserMonitor(int event) override {
    if (event == kMonitorProgress && bytesTransferred >= tripAt && onTrip) {
      auto trip = std::move(onTrip);
      onTrip = nullptr;
      trip(*this);
    }
    return CRegMonitor::UserMonitor(event);
  }
  long tripAt = 0;
  std::function<void(TripMonitor&)> onTrip;
};

// Counts the Zmodem headers of one type that the trace shows going out or coming in.
class HeaderCount {
 public:
  HeaderCount() {
    SetCommTraceSink([this](const std::string& line) { lines_.push_back(line); });
  }
  ~HeaderCount() { SetCommTraceSink(nullptr); }
  int Count(const std::string& prefix) const {
    int n = 0;
    for (const std::string& line : lines_) n += line.rfind(prefix, 0) == 0;
    return n;
  }

 private:
  std::vector<std::string> lines_;
};

modemsim::Script Publisher(std::vector<std::string> argv) {
  modemsim::Script script;
  script.publisher = std::move(argv);
  return script;
}

struct TransferCase {
  const char* name;
  size_t size;
  bool escapeAll;    // the far end asks for (rz -e) or uses (sz -e) escaped control characters
  bool corrupt;      // the line flips one byte and drops another on the way
};

std::ostream& operator<<(std::ostream& out, const TransferCase& c) { return out << c.name; }

class LrzszTransfer : public ::testing::TestWithParam<TransferCase> {};

TEST_P(LrzszTransfer, OurSenderToRz) {
  const TransferCase& c = GetParam();
  HeaderCount headers;
  TempDir dir;
  std::vector<uint8_t> content = PatternBytes(c.size);
  mkdir((dir / "out").c_str(), 0755);
  WriteFile(dir / "out/request.dat", content);
  std::vector<std::string> argv = {"rz", "-b", "-y", "-q"};
  if (c.escapeAll) argv.push_back("-e");
  modemsim::Script script = Publisher(argv);
  if (c.corrupt) script.corruptToPublisher = {{30000, modemsim::Corruption::flip}, {60000, modemsim::Corruption::drop}};
  Call call(dir, script);
  ASSERT_TRUE(call.Connect());

  CRegMonitor monitor;
  CRegZmodem zmodem(call.modem.SerialLayer(), &monitor);
  zmodem.SetOverwriteOption(3);
  EXPECT_EQ(zmodem.SendFile((dir / "out/request.dat").c_str()), kCommOk);
  EXPECT_EQ(call.FarEndExitCode(), 0);
  EXPECT_EQ(ReadFile(call.Far("request.dat")), content);
  EXPECT_EQ(monitor.bytesTransferred, static_cast<long>(c.size));
  if (c.corrupt) {
    EXPECT_TRUE(call.sim->WaitForLog("flipped byte 30000", 0));
    EXPECT_GE(headers.Count("Zmodem: got 9 "), 2);  // ZRPOS beyond the first one
  }
}

TEST_P(LrzszTransfer, SzToOurReceiver) {
  const TransferCase& c = GetParam();
  HeaderCount headers;
  TempDir dir;
  std::vector<uint8_t> content = PatternBytes(c.size);
  std::vector<std::string> argv = {"sz", "-b", "-q"};
  if (c.escapeAll) argv.push_back("-e");
  argv.push_back("answer.dat");
  modemsim::Script script = Publisher(argv);
  if (c.corrupt) script.corruptToDte = {{30000, modemsim::Corruption::flip}, {60000, modemsim::Corruption::drop}};
  Call call(dir, script);
  WriteFile(call.Far("answer.dat"), content);
  WriteFile(dir / "packet.dat", {'o', 'l', 'd'});
  ASSERT_TRUE(call.Connect());

  CRegMonitor monitor;
  CRegZmodem zmodem(call.modem.SerialLayer(), &monitor);
  zmodem.SetOverwriteOption(3);
  zmodem.SetMaxReceiveSize(200000);
  CRegFileEngine engine;
  engine.SetFileName(dir / "packet.dat");
  ASSERT_EQ(zmodem.ReplaceFileEngine(&engine), 1);
  EXPECT_EQ(zmodem.ReceiveFile(nullptr), kCommOk);
  EXPECT_EQ(call.FarEndExitCode(), 0);
  EXPECT_EQ(ReadFile(dir / "packet.dat"), content);
  EXPECT_FALSE(std::filesystem::exists(dir / "answer.dat"));  // the announced name is never used
  if (c.corrupt) {
    EXPECT_TRUE(call.sim->WaitForLog("flipped byte 30000", 0));
    EXPECT_GE(headers.Count("Zmodem: send 9 "), 2);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, LrzszTransfer,
    ::testing::Values(TransferCase{"Empty", 0, false, false}, TransferCase{"OneByte", 1, false, false},
                      TransferCase{"OneBlock", 1024, false, false}, TransferCase{"BlockAndOne", 1025, false, false},
                      TransferCase{"Large", 100000, false, false}, TransferCase{"EscapeAll", 100000, true, false},
                      TransferCase{"DamagedLine", 100000, false, true}),
    [](const ::testing::TestParamInfo<TransferCase>& param) { return std::string(param.param.name); });

// Cancelling from either side: our Cancel reaches the far end as the CAN sequence; the far
// end's cancel (lrzsz sends CANs when it is terminated) ends our transfer, and a file we were
// receiving is left as it was.
TEST(LrzszCancel, OurCancelStopsRz) {
  TempDir dir;
  mkdir((dir / "out").c_str(), 0755);
  WriteFile(dir / "out/big.dat", PatternBytes(1 << 20));
  Call call(dir, Publisher({"rz", "-b", "-y", "-q"}));
  ASSERT_TRUE(call.Connect());
  TripMonitor monitor;
  monitor.SetModem(&call.modem);
  monitor.tripAt = 16384;
  monitor.onTrip = [](TripMonitor& m) { m.Abort(); };
  CRegZmodem zmodem(call.modem.SerialLayer(), &monitor);
  EXPECT_EQ(zmodem.SendFile((dir / "out/big.dat").c_str()), kCommAborted);
  EXPECT_EQ(call.modem.AbortRequested(), 1);
  EXPECT_NE(call.FarEndExitCode(), 0);
}

TEST(LrzszCancel, OurCancelStopsSz) {
  TempDir dir;
  Call call(dir, Publisher({"sz", "-b", "-q", "big.dat"}));
  WriteFile(call.Far("big.dat"), PatternBytes(1 << 20));
  WriteFile(dir / "packet.dat", {'o', 'l', 'd'});
  ASSERT_TRUE(call.Connect());
  TripMonitor monitor;
  monitor.tripAt = 16384;
  monitor.onTrip = [](TripMonitor& m) { m.Abort(); };
  CRegZmodem zmodem(call.modem.SerialLayer(), &monitor);
  zmodem.SetOverwriteOption(3);
  zmodem.SetMaxReceiveSize(2 << 20);
  EXPECT_EQ(zmodem.ReceiveFile((dir / "packet.dat").c_str()), kCommAborted);
  EXPECT_NE(call.FarEndExitCode(), 0);
  EXPECT_EQ(ReadFile(dir / "packet.dat"), (std::vector<uint8_t>{'o', 'l', 'd'}));
}

TEST(LrzszCancel, SzCancellingEndsOurReceiveAndKeepsTheOldFile) {
  TempDir dir;
  Call call(dir, Publisher({"sz", "-b", "-q", "big.dat"}));
  WriteFile(call.Far("big.dat"), PatternBytes(1 << 20));
  WriteFile(dir / "packet.dat", {'o', 'l', 'd'});
  ASSERT_TRUE(call.Connect());
  TripMonitor monitor;
  monitor.tripAt = 32768;
  monitor.onTrip = [&](TripMonitor&) { kill(call.sim->PublisherPid(), SIGTERM); };
  CRegZmodem zmodem(call.modem.SerialLayer(), &monitor);
  zmodem.SetOverwriteOption(3);
  zmodem.SetMaxReceiveSize(2 << 20);
  EXPECT_EQ(zmodem.ReceiveFile((dir / "packet.dat").c_str()), kCommRemoteCancelled);
  EXPECT_EQ(ReadFile(dir / "packet.dat"), (std::vector<uint8_t>{'o', 'l', 'd'}));
}

TEST(LrzszCancel, RzCancellingEndsOurSend) {
  TempDir dir;
  mkdir((dir / "out").c_str(), 0755);
  WriteFile(dir / "out/big.dat", PatternBytes(1 << 20));
  Call call(dir, Publisher({"rz", "-b", "-y", "-q"}));
  ASSERT_TRUE(call.Connect());
  TripMonitor monitor;
  monitor.tripAt = 32768;
  monitor.onTrip = [&](TripMonitor&) { kill(call.sim->PublisherPid(), SIGTERM); };
  CRegZmodem zmodem(call.modem.SerialLayer(), &monitor);
  EXPECT_EQ(zmodem.SendFile((dir / "out/big.dat").c_str()), kCommRemoteCancelled);
}

}  // namespace

namespace {

class RecordingBar : public CRegProgressView {
 public:
  void SetProgressPos(int position) override { last = position; }
  void ShowProgress(bool show) override { shown = show; }
  int last = -1;
  bool shown = true;
};

// One registration call as the send dialog makes it: dial, send the packet, receive the
// answer into the same file, hang up.
TEST(RegistrationCall, SendsThePacketTakesTheAnswerIntoItAndHangsUp) {
  TempDir dir;
  Call call(dir, Publisher({"sh", "-c", "rz -b -y -q && sz -b -q answer.dat"}));
  std::vector<uint8_t> request = PatternBytes(700), answer = PatternBytes(1500);
  std::reverse(answer.begin(), answer.end());
  WriteFile(call.Far("answer.dat"), answer);
  mkdir((dir / "out").c_str(), 0755);
  const std::string packet = dir / "out/packet.dat";
  WriteFile(packet, request);
  ASSERT_TRUE(call.Connect());

  RecordingBar bar;
  CRegMonitor monitor;
  monitor.SetModem(&call.modem);
  monitor.Attach(&bar);
  monitor.SetStage(6);
  {
    CRegZmodem zmodem(call.modem.SerialLayer(), &monitor);
    zmodem.SetOverwriteOption(3);
    ASSERT_EQ(zmodem.SendFile(packet.c_str()), kCommOk);
  }
  EXPECT_EQ(bar.last, 50);
  monitor.SetStage(7);
  {
    CRegZmodem zmodem(call.modem.SerialLayer(), &monitor);
    zmodem.SetOverwriteOption(3);
    auto engine = std::make_unique<CRegFileEngine>();
    engine->SetFileName(packet);
    ASSERT_EQ(zmodem.ReplaceFileEngine(engine.get()), 1);
    ASSERT_EQ(zmodem.ReceiveFile(nullptr), kCommOk);
    engine.reset();  // the step destroys the engine before the transfer
  }
  EXPECT_EQ(bar.last, 100);
  EXPECT_EQ(ReadFile(packet), answer);
  EXPECT_EQ(ReadFile(call.Far("packet.dat")), request);
  EXPECT_EQ(call.FarEndExitCode(), 0);

  call.modem.SetAbort(0);
  EXPECT_EQ(call.modem.HangUp(), kCommOk);
  EXPECT_TRUE(call.sim->WaitForLog("escape +++ after", 2000));
  EXPECT_TRUE(call.sim->WaitForLog("ATH0", 0));
  EXPECT_TRUE(call.sim->WaitForLog("hang-up", 0));
}

}  // namespace
