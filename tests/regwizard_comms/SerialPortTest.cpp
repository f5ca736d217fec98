#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include "platform/os/serialPort.h"

using vorn::os::SerialError;
using vorn::os::SerialPort;

namespace {

// A pty pair: the port under test opens the slave, the test plays the line on the master.
struct Pty {
  Pty() {
    master = posix_openpt(O_RDWR | O_NOCTTY);
    grantpt(master);
    unlockpt(master);
    slave = ptsname(master);
  }
  ~Pty() {
    if (master >= 0) close(master);
  }
  int master = -1;
  std::string slave;
};

TEST(SerialPort, DevicePathComesFromConfigurationThenEnvironmentThenDefault) {
  unsetenv("VORN_COM3");
  EXPECT_EQ(SerialPort::devicePathFor(1), "/dev/ttyS0");
  EXPECT_EQ(SerialPort::devicePathFor(8), "/dev/ttyS7");
  EXPECT_EQ(SerialPort::devicePathFor(0), "");
  setenv("VORN_COM3", "/tmp/env-line", 1);
  EXPECT_EQ(SerialPort::devicePathFor(3), "/tmp/env-line");
  SerialPort::setDevicePath(3, "/tmp/configured-line");
  EXPECT_EQ(SerialPort::devicePathFor(3), "/tmp/configured-line");
  SerialPort::setDevicePath(3, "");
  EXPECT_EQ(SerialPort::devicePathFor(3), "/tmp/env-line");
  unsetenv("VORN_COM3");
}

TEST(SerialPort, OpensRawEightBitsNoParityAtTheSpeedAsked) {
  Pty pty;
  SerialPort port;
  ASSERT_EQ(port.open(pty.slave, 2400), SerialError::none);
  termios tio{};
  ASSERT_EQ(tcgetattr(port.fd(), &tio), 0);
  EXPECT_EQ(tio.c_lflag & (ICANON | ECHO | ISIG), 0u);
  EXPECT_EQ(tio.c_cflag & CSIZE, static_cast<tcflag_t>(CS8));
  EXPECT_EQ(tio.c_cflag & (PARENB | CSTOPB), 0u);
  EXPECT_EQ(tio.c_iflag & (IXON | IXOFF), 0u);
  EXPECT_EQ(cfgetospeed(&tio), static_cast<speed_t>(B2400));

  EXPECT_EQ(port.setBaudRate(1200), SerialError::none);
  ASSERT_EQ(tcgetattr(port.fd(), &tio), 0);
  EXPECT_EQ(cfgetospeed(&tio), static_cast<speed_t>(B1200));
  EXPECT_EQ(port.baudRate(), 1200);
  EXPECT_EQ(port.setBaudRate(300), SerialError::badSpeed);
  EXPECT_EQ(port.baudRate(), 1200);
}

TEST(SerialPort, RefusesWhatIsNotAFreeSerialLine) {
  Pty pty;
  SerialPort first, second, other;
  ASSERT_EQ(first.open(pty.slave, 1200), SerialError::none);
  EXPECT_EQ(second.open(pty.slave, 1200), SerialError::busy);
  EXPECT_EQ(other.open("/nonexistent/ttyS9", 1200), SerialError::notFound);
  EXPECT_EQ(other.open("/dev/null", 1200), SerialError::notTerminal);
  EXPECT_EQ(other.open(pty.slave, 1234), SerialError::badSpeed);
  EXPECT_FALSE(other.isOpen());
  first.close();
  EXPECT_EQ(second.open(pty.slave, 1200), SerialError::none);
}

TEST(SerialPort, MovesEveryByteValueBothWaysAndTimesOut) {
  Pty pty;
  SerialPort port;
  ASSERT_EQ(port.open(pty.slave, 115200), SerialError::none);
  unsigned char all[256];
  for (int i = 0; i < 256; ++i) all[i] = static_cast<unsigned char>(i);
  ASSERT_EQ(port.write(all, sizeof all, 1000), 256);
  unsigned char got[256];
  size_t have = 0;
  while (have < sizeof got) {
    ssize_t n = read(pty.master, got + have, sizeof got - have);
    ASSERT_GT(n, 0);
    have += static_cast<size_t>(n);
  }
  EXPECT_EQ(0, memcmp(all, got, sizeof all));

  ASSERT_EQ(write(pty.master, all, sizeof all), 256);
  have = 0;
  while (have < sizeof got) {
    long n = port.read(got + have, sizeof got - have, 1000);
    ASSERT_GT(n, 0);
    have += static_cast<size_t>(n);
  }
  EXPECT_EQ(0, memcmp(all, got, sizeof all));

  EXPECT_EQ(port.read(got, sizeof got, 20), 0);  // nothing there: a quiet time-out
  ASSERT_EQ(write(pty.master, "xy", 2), 2);
  usleep(20000);
  EXPECT_EQ(port.pending(), 2);
  port.flushInput();
  EXPECT_EQ(port.read(got, sizeof got, 20), 0);

  close(pty.master);
  pty.master = -1;
  EXPECT_EQ(port.read(got, sizeof got, 100), -1);  // the line is gone
}

}  // namespace
