#include "platform/os/serialPort.h"

#include <cerrno>
#include <cstdlib>
#include <map>
#include <mutex>

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace vorn::os {
namespace {

std::mutex overridesMutex;
std::map<int, std::string>& overrides() {
  static std::map<int, std::string> paths;
  return paths;
}

speed_t speedCode(int baud) {
  switch (baud) {
    case 1200: return B1200;
    case 2400: return B2400;
    case 4800: return B4800;
    case 9600: return B9600;
    case 19200: return B19200;
    case 38400: return B38400;
    case 57600: return B57600;
    case 115200: return B115200;
    default: return B0;
  }
}

SerialError fromErrno(int error) {
  switch (error) {
    case ENOENT:
    case ENODEV:
    case ENXIO: return SerialError::notFound;
    case EBUSY:
    case EWOULDBLOCK:
    case EACCES: return SerialError::busy;
    default: return SerialError::io;
  }
}

}  // namespace

const char* serialErrorText(SerialError error) {
  switch (error) {
    case SerialError::none: return "no error";
    case SerialError::notFound: return "no such serial device";
    case SerialError::busy: return "serial device is in use";
    case SerialError::notTerminal: return "device is not a serial line";
    case SerialError::badSpeed: return "unsupported line speed";
    case SerialError::io: return "serial I/O error";
  }
  return "serial error";
}

SerialPort::~SerialPort() { close(); }

std::string SerialPort::devicePathFor(int comNumber) {
  if (comNumber < 1 || comNumber > 99) return {};
  {
    std::lock_guard<std::mutex> lock(overridesMutex);
    auto it = overrides().find(comNumber);
    if (it != overrides().end()) return it->second;
  }
  std::string name = "VORN_COM" + std::to_string(comNumber);
  if (const char* env = std::getenv(name.c_str()); env && *env) return env;
  return "/dev/ttyS" + std::to_string(comNumber - 1);
}

void SerialPort::setDevicePath(int comNumber, const std::string& path) {
  std::lock_guard<std::mutex> lock(overridesMutex);
  if (path.empty())
    overrides().erase(comNumber);
  else
    overrides()[comNumber] = path;
}

bool SerialPort::isSupportedSpeed(int baud) { return speedCode(baud) != B0; }

SerialError SerialPort::open(const std::string& path, int baud) {
  close();
  if (!isSupportedSpeed(baud)) return SerialError::badSpeed;
  // O_NOCTTY: a modem line must never become our controlling terminal, or a hang-up
  // would send us SIGHUP. O_NONBLOCK: waits are done with poll in slices.
  int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return fromErrno(errno);
  if (!isatty(fd)) {
    ::close(fd);
    return SerialError::notTerminal;
  }
  // TIOCEXCL keeps other programs out, but root passes it; the advisory lock also keeps
  // out a second opener in this program and every other one that locks its line.
  if (flock(fd, LOCK_EX | LOCK_NB) != 0 || ioctl(fd, TIOCEXCL) != 0) {
    int error = errno;
    ::close(fd);
    return error == EWOULDBLOCK ? SerialError::busy : fromErrno(error);
  }
  termios tio{};
  if (tcgetattr(fd, &tio) != 0) {
    ::close(fd);
    return SerialError::notTerminal;
  }
  cfmakeraw(&tio);
  tio.c_cflag &= ~(CSIZE | PARENB | CSTOPB | CRTSCTS);
  // HUPCL: closing the line drops DTR, which hangs the modem up even when the program
  // could not finish its own hang-up sequence.
  tio.c_cflag |= CS8 | CREAD | CLOCAL | HUPCL;
  tio.c_iflag &= ~(IXON | IXOFF | IXANY);
  tio.c_cc[VMIN] = 0;
  tio.c_cc[VTIME] = 0;
  cfsetispeed(&tio, speedCode(baud));
  cfsetospeed(&tio, speedCode(baud));
  if (tcsetattr(fd, TCSANOW, &tio) != 0) {
    ::close(fd);
    return SerialError::io;
  }
  tcflush(fd, TCIOFLUSH);
  fd_ = fd;
  baud_ = baud;
  terminal_ = true;
  return SerialError::none;
}

void SerialPort::adopt(int fd) {
  close();
  fd_ = fd;
  terminal_ = false;
  baud_ = 0;
  int flags = fcntl(fd, F_GETFL);
  if (flags >= 0) fcntl(fd, F_SETFL, flags | O_NONBLOCK);
}

void SerialPort::close() {
  if (fd_ < 0) return;
  if (terminal_) ioctl(fd_, TIOCNXCL);
  ::close(fd_);
  fd_ = -1;
  baud_ = 0;
  terminal_ = false;
}

SerialError SerialPort::setBaudRate(int baud) {
  if (!isSupportedSpeed(baud)) return SerialError::badSpeed;
  if (fd_ < 0) return SerialError::io;
  if (terminal_) {
    termios tio{};
    if (tcgetattr(fd_, &tio) != 0) return SerialError::io;
    cfsetispeed(&tio, speedCode(baud));
    cfsetospeed(&tio, speedCode(baud));
    if (tcsetattr(fd_, TCSANOW, &tio) != 0) return SerialError::io;
  }
  baud_ = baud;
  return SerialError::none;
}

long SerialPort::read(void* buffer, size_t size, int timeoutMs) {
  if (fd_ < 0) return -1;
  if (size == 0) return 0;
  pollfd p{fd_, POLLIN, 0};
  int ready = ::poll(&p, 1, timeoutMs < 0 ? 0 : timeoutMs);
  if (ready < 0) return errno == EINTR ? 0 : -1;
  if (ready == 0) return 0;
  ssize_t n = ::read(fd_, buffer, size);
  if (n > 0) return n;
  if (n < 0 && (errno == EAGAIN || errno == EINTR)) return 0;
  return -1;  // end of file, EIO on a hung-up line
}

long SerialPort::write(const void* buffer, size_t size, int timeoutMs) {
  if (fd_ < 0) return -1;
  if (size == 0) return 0;
  pollfd p{fd_, POLLOUT, 0};
  int ready = ::poll(&p, 1, timeoutMs < 0 ? 0 : timeoutMs);
  if (ready < 0) return errno == EINTR ? 0 : -1;
  if (ready == 0) return 0;
  if (p.revents & (POLLERR | POLLNVAL)) return -1;
  ssize_t n = ::write(fd_, buffer, size);
  if (n >= 0) return n;
  if (errno == EAGAIN || errno == EINTR) return 0;
  return -1;
}

long SerialPort::pending() const {
  if (fd_ < 0) return 0;
  int count = 0;
  if (ioctl(fd_, FIONREAD, &count) != 0) return 0;
  return count;
}

void SerialPort::flushInput() {
  if (fd_ < 0) return;
  if (terminal_) {
    tcflush(fd_, TCIFLUSH);
    return;
  }
  // Sockets and pipes have no tcflush: drop what is buffered now, but never chase a far
  // end that keeps on sending.
  char scratch[256];
  for (int i = 0; i < 64 && ::read(fd_, scratch, sizeof scratch) > 0; ++i) {
  }
}

void SerialPort::flushOutput() {
  if (fd_ >= 0 && terminal_) tcflush(fd_, TCOFLUSH);
}

}  // namespace vorn::os
