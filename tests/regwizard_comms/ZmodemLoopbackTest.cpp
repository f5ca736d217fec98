// Our sender and our receiver against each other over a socket pair: the two halves must
// agree on windows, acknowledgements and escaping, not only with lrzsz.

#include <gtest/gtest.h>

#include <thread>

#include <sys/socket.h>

#include "regwizard/comms/CRegZmodem.h"
#include "tests/regwizard_comms/CommsTestSupport.h"

using namespace commstest;

namespace {

TEST(ZmodemLoopback, OurSenderToOurReceiver) {
  for (size_t size : {size_t(0), size_t(1), size_t(8192), size_t(60000)}) {
    TempDir dir;
    std::vector<uint8_t> content = PatternBytes(size);
    WriteFile(dir / "request.dat", content);
    int pair[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
    GFComWin32 sendPort(pair[0]), receivePort(pair[1]);
    int sent = -1;
    std::thread sender([&] {
      GFSerial serial(&sendPort);
      GFMonitor monitor;
      GFZmodem zmodem(&serial, &monitor);
      sent = zmodem.SendFile((dir / "request.dat").c_str());
    });
    GFSerial serial(&receivePort);
    CRegMonitor monitor;
    CRegZmodem zmodem(&serial, &monitor);
    CRegFileEngine engine;
    engine.SetFileName(dir / "answer.dat");
    zmodem.ReplaceFileEngine(&engine);
    EXPECT_EQ(zmodem.ReceiveFile(nullptr), kCommOk) << size;
    sender.join();
    EXPECT_EQ(sent, kCommOk) << size;
    EXPECT_EQ(ReadFile(dir / "answer.dat"), content) << size;
  }
}

}  // namespace
