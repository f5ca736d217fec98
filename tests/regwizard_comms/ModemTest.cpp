// The wizard's modem against the simulated Hayes modem on a pty.

#include <gtest/gtest.h>

#include <cstring>
#include <optional>

#include <sys/socket.h>
#include <unistd.h>

#include "regwizard/comms/CRegModem.h"
#include "regwizard/comms/CRegZmodem.h"
#include "regwizard/comms/modemsim/ModemSimulator.h"
#include "tests/regwizard_comms/CommsTestSupport.h"

using namespace commstest;

namespace {

// A simulator on COM1 and a wizard modem opened on it.
class ModemLine {
 public:
  explicit ModemLine(modemsim::Script script = {}) : sim(std::move(script)) {
    std::string error;
    started = sim.Start(&error);
    EXPECT_TRUE(started) << error;
    com.emplace(1, sim.DevicePath());
  }
  int Open(long baud = 2400) {
    modem.WaitForOk(1000, "OK");
    return modem.OpenPort(1, baud);
  }

  modemsim::ModemSimulator sim;
  bool started = false;
  std::optional<ScopedComPath> com;
  CRegModem modem;
};

// The send step's wait for the connection: the budget left when connected, -857 for a
// line the modem reports as failed, 0 or less when the budget ran out.
int WaitForConnect(CRegModem& modem, int budget) {
  char line[80];
  while (budget > 0) {
    budget = modem.GetModemInput(line, sizeof line, budget);
    if (budget <= 0) break;
    if (std::strstr(line, "CONNECT")) break;
    if (std::strstr(line, "NO CARRIER") || std::strstr(line, "BUSY") || std::strstr(line, "NO DIALTONE"))
      return kCommLineError;
  }
  return budget;
}

TEST(RegModemOpenPort, ComNumberNamesTheLineAndEachFailureHasItsCode) {
  ModemLine line;
  ASSERT_EQ(line.Open(), kCommOk);
  auto* port = dynamic_cast<GFComWin32*>(line.modem.Port());
  ASSERT_NE(port, nullptr);
  EXPECT_EQ(port->PortIndex(), 0);  // COM1 is port index 0
  EXPECT_EQ(line.modem.OpenPort(1, 2400), kCommBadArgument);  // once per object

  CRegModem second;
  EXPECT_EQ(second.OpenPort(1, 2400), kCommPortBusy);
  ScopedComPath missing(2, "/nonexistent/ttyS1");
  CRegModem third;
  EXPECT_EQ(third.OpenPort(2, 1200), kCommPortNotFound);

  // The library-made port.
  SetWindowsVersionForTesting(4);
  CRegModem noPort, notReady;
  EXPECT_EQ(noPort.OpenPort(200, 1200), kCommNoPort);
  EXPECT_EQ(notReady.OpenPort(2, 1200), kCommPortNotReady);
  SetWindowsVersionForTesting(0);
}

TEST(RegModemOpenPort, SetsTheSpeedOnlyWhereTheLineHasOne) {
  ModemLine line;
  ASSERT_EQ(line.Open(1200), kCommOk);
  GFDataFormat* format = line.modem.SerialLayer()->GetDataFormat();
  ASSERT_NE(format, nullptr);
  EXPECT_EQ(format->GetBaudRate(), 1200);
  EXPECT_EQ(line.modem.SerialLayer()->SetBaudRate(2400), kCommOk);
  EXPECT_EQ(format->GetBaudRate(), 2400);

  int pair[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
  GFComWin32 socketPort(pair[0]);
  CRegSerial socketSerial(&socketPort);
  EXPECT_EQ(socketSerial.GetDataFormat(), nullptr);
  EXPECT_EQ(socketSerial.SetBaudRate(2400), kCommOk);  // nothing to set
  close(pair[1]);
}

struct WriteCase {
  const char* name;
  bool silent;
  std::vector<int> speeds;
  long baud;
  const char* command;
  int expected;
};

std::ostream& operator<<(std::ostream& out, const WriteCase& c) { return out << c.name; }

class ModemWrite : public ::testing::TestWithParam<WriteCase> {};

TEST_P(ModemWrite, SucceedsOnlyWhenTheModemAnswersTheAwaitedReply) {
  const WriteCase& c = GetParam();
  modemsim::Script script;
  script.silent = c.silent;
  script.speeds = c.speeds;
  ModemLine line(script);
  ASSERT_EQ(line.Open(c.baud), kCommOk);
  line.modem.WaitForOk(300, "OK");
  line.modem.SerialLayer()->RXFlush(0);
  EXPECT_EQ(line.modem.Write(c.command, 1), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Replies, ModemWrite,
    ::testing::Values(WriteCase{"Answers", false, {}, 2400, "E1V1Q0", kCommOk},
                      WriteCase{"NoModem", true, {}, 2400, "E1V1Q0", kCommTimeout},
                      WriteCase{"AnswersAt1200", false, {1200}, 1200, "E1V1Q0", kCommOk},
                      WriteCase{"SilentAt2400", false, {1200}, 2400, "E1V1Q0", kCommTimeout},
                      WriteCase{"Error", false, {}, 2400, "#", kCommModemError}),
    [](const ::testing::TestParamInfo<WriteCase>& param) { return std::string(param.param.name); });

struct DialCase {
  const char* name;
  const char* answer;
  int expected;  // > 0 connected, kCommLineError, or 0 for no answer
};

std::ostream& operator<<(std::ostream& out, const DialCase& c) { return out << c.name; }

class ModemDial : public ::testing::TestWithParam<DialCase> {};

TEST_P(ModemDial, TheConnectWaitEndsAsTheModemAnswers) {
  const DialCase& c = GetParam();
  modemsim::Script script;
  script.dialAnswer = c.answer;
  ModemLine line(script);
  ASSERT_EQ(line.Open(), kCommOk);
  ASSERT_EQ(line.modem.Dial("555-0123"), kCommOk);
  int result = WaitForConnect(line.modem, c.expected == 0 ? 400 : 5000);
  if (c.expected > 0)
    EXPECT_GT(result, 0);
  else if (c.expected == 0)
    EXPECT_LE(result, 0);
  else
    EXPECT_EQ(result, c.expected);
  EXPECT_TRUE(line.sim.WaitForLog("dial T555-0123", 0));
}

INSTANTIATE_TEST_SUITE_P(Answers, ModemDial,
                         ::testing::Values(DialCase{"Connect", "CONNECT 2400", 1},
                                           DialCase{"Busy", "BUSY", kCommLineError},
                                           DialCase{"NoCarrier", "NO CARRIER", kCommLineError},
                                           DialCase{"NoDialtone", "NO DIALTONE", kCommLineError},
                                           DialCase{"Silence", "", 0}),
                         [](const ::testing::TestParamInfo<DialCase>& param) { return std::string(param.param.name); });

TEST(ModemDialString, OnlyDialCharactersReachTheModem) {
  ModemLine line;
  ASSERT_EQ(line.Open(), kCommOk);
  const char* refused[] = {
      "",                      // nothing to dial
      "5551234;ATZ",           // a second command
      "555\rATH1",             // a line end
      "9+++",                  // the escape
      "555&F",                 // a command letter
      "1234567890123456789012345678901234567890123456789012345678901",  // longer than any modem takes
  };
  for (const char* number : refused) EXPECT_EQ(line.modem.Dial(number), kCommBadArgument) << number;
  EXPECT_EQ(line.modem.Dial(nullptr), kCommBadArgument);
  line.modem.WaitForOk(300, "OK");
  EXPECT_EQ(line.modem.Write("", 1), kCommOk);  // the line is still in command mode, untouched
  EXPECT_FALSE(line.sim.WaitForLog("dial", 0));

  EXPECT_EQ(line.modem.Dial("9,(555) 012-3456*#WwPpTt!@"), kCommOk);
  EXPECT_TRUE(line.sim.WaitForLog("dial T9,(555) 012-3456*#WwPpTt!@", 2000));
}

TEST(ModemHangUp, LeavesTheGuardTimeAroundTheEscapeThenSendsATH0) {
  ModemLine line;
  ASSERT_EQ(line.Open(), kCommOk);
  ASSERT_EQ(line.modem.Dial("5550123"), kCommOk);
  ASSERT_GT(WaitForConnect(line.modem, 5000), 0);
  EXPECT_EQ(line.modem.HangUp(), kCommOk);
  ASSERT_TRUE(line.sim.WaitForLog("hang-up", 2000));
  long before = -1, after = -1;
  for (const std::string& entry : line.sim.Log()) {
    std::sscanf(entry.c_str(), "[%*d] escape +++ after %ld ms", &before);
    std::sscanf(entry.c_str(), "[%*d] silence after +++: %ld ms", &after);
  }
  EXPECT_GE(before, 1000);
  EXPECT_GE(after, 1000);
  EXPECT_TRUE(line.sim.WaitForLog("< ATH0", 0));
}

// Every wait polls the port's pump and the abort check: a Cancel handled by the pump ends the
// running operation with -847 long before its own time-out.
enum class Operation { writeWait, modemInput, hangUpPause, zmodemReceive };

struct AbortCase {
  const char* name;
  Operation operation;
};

std::ostream& operator<<(std::ostream& out, const AbortCase& c) { return out << c.name; }

int RunOperation(Operation operation, ModemLine& line, CRegMonitor& monitor) {
  switch (operation) {
    case Operation::writeWait:
      line.modem.WaitForOk(20000, "OK");
      return line.modem.Write("E1V1Q0", 1);
    case Operation::modemInput: {
      char buffer[80];
      return line.modem.GetModemInput(buffer, sizeof buffer, 20000);
    }
    case Operation::hangUpPause:
      return line.modem.HangUp();
    case Operation::zmodemReceive: {
      CRegZmodem zmodem(line.modem.SerialLayer(), &monitor);
      zmodem.SetTimeouts(20000, 1);
      TempDir dir;
      return zmodem.ReceiveFile((dir / "packet.dat").c_str());
    }
  }
  return kCommOk;
}

class ModemAbort : public ::testing::TestWithParam<AbortCase> {};

TEST_P(ModemAbort, CancelDuringTheWaitAnswersAtOnce) {
  modemsim::Script script;
  script.silent = true;
  ModemLine line(script);
  ASSERT_EQ(line.Open(), kCommOk);
  CRegMonitor monitor;
  monitor.SetModem(&line.modem);
  FakePump pump;
  ScopedPump installed(&pump);
  long long start = CommNowMs(), cancelledAt = 0;
  pump.onEmpty = [&](FakePump& queue) {
    if (!cancelledAt && CommNowMs() - start >= 200) queue.queue.push_back(FakePump::kTimer);
  };
  pump.onDispatch = [&](int) {
    cancelledAt = CommNowMs();
    monitor.Abort();  // what the dialog's Cancel does
  };
  EXPECT_EQ(RunOperation(GetParam().operation, line, monitor), kCommAborted);
  ASSERT_GT(cancelledAt, 0);
  EXPECT_LT(CommNowMs() - cancelledAt, 1000);
}

TEST_P(ModemAbort, AbortSetBeforeTheOperationEndsItAtItsFirstWait) {
  modemsim::Script script;
  script.silent = true;
  ModemLine line(script);
  ASSERT_EQ(line.Open(), kCommOk);
  CRegMonitor monitor;
  monitor.SetModem(&line.modem);
  monitor.Abort();
  long long start = CommNowMs();
  EXPECT_EQ(RunOperation(GetParam().operation, line, monitor), kCommAborted);
  EXPECT_LT(CommNowMs() - start, 1000);
}

TEST_P(ModemAbort, QuitDuringTheWaitAnswersAbortedAndStaysQueued) {
  modemsim::Script script;
  script.silent = true;
  ModemLine line(script);
  ASSERT_EQ(line.Open(), kCommOk);
  CRegMonitor monitor;
  FakePump pump;
  ScopedPump installed(&pump);
  long long start = CommNowMs();
  bool posted = false;
  pump.onEmpty = [&](FakePump& queue) {
    if (!posted && CommNowMs() - start >= 200) {
      posted = true;
      queue.queue.push_back(FakePump::kQuit);
    }
  };
  EXPECT_EQ(RunOperation(GetParam().operation, line, monitor), kCommAborted);
  EXPECT_LT(CommNowMs() - start, 2000);
  ASSERT_EQ(pump.queue.size(), 1u);
  EXPECT_EQ(pump.queue.front(), FakePump::kQuit);  // the main loop still gets it
}

INSTANTIATE_TEST_SUITE_P(Waits, ModemAbort,
                         ::testing::Values(AbortCase{"WriteWait", Operation::writeWait},
                                           AbortCase{"ModemInput", Operation::modemInput},
                                           AbortCase{"HangUpPause", Operation::hangUpPause},
                                           AbortCase{"ZmodemReceive", Operation::zmodemReceive}),
                         [](const ::testing::TestParamInfo<AbortCase>& param) { return std::string(param.param.name); });

TEST(RegComPortPump, RunsThroughoutAWaitAndAPaintEndsEachPass) {
  modemsim::Script script;
  script.silent = true;
  ModemLine line(script);
  ASSERT_EQ(line.Open(), kCommOk);
  FakePump pump;
  ScopedPump installed(&pump);

  // A pass pumps everything up to and including a paint, and leaves the rest for later.
  pump.queue = {FakePump::kTimer, FakePump::kTimer, FakePump::kPaint, FakePump::kTimer};
  EXPECT_EQ(line.modem.Port()->SystemIdle(), kCommOk);
  EXPECT_EQ(pump.dispatched, (std::vector<int>{FakePump::kTimer, FakePump::kTimer, FakePump::kPaint}));
  EXPECT_EQ(pump.queue.size(), 1u);

  // Paints without end still let the command finish (here: time out) on time.
  pump.queue.clear();
  pump.dispatched.clear();
  pump.onEmpty = [](FakePump& queue) { queue.queue.push_back(FakePump::kPaint); };
  line.modem.WaitForOk(1000, "OK");
  long long start = CommNowMs();
  EXPECT_EQ(line.modem.Write("E1V1Q0", 1), kCommTimeout);
  long long took = CommNowMs() - start;
  EXPECT_LT(took, 3000);
  // The pump ran at least every 50 ms or so all the while.
  EXPECT_GE(static_cast<long long>(pump.dispatched.size()), took / 100);
}

}  // namespace
