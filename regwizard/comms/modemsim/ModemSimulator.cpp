#include "regwizard/comms/modemsim/ModemSimulator.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

extern char** environ;

namespace modemsim {
namespace {

constexpr size_t kMaxQueued = 64 * 1024;  // beyond this the simulator stops reading: back-pressure
constexpr size_t kMaxCommandLine = 256;

int speedOf(speed_t code) {
  switch (code) {
    case B300: return 300;
    case B1200: return 1200;
    case B2400: return 2400;
    case B4800: return 4800;
    case B9600: return 9600;
    case B19200: return 19200;
    case B38400: return 38400;
    case B57600: return 57600;
    case B115200: return 115200;
    default: return 0;
  }
}

void setNonBlocking(int fd) { fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK); }

}  // namespace

ModemSimulator::ModemSimulator(Script script) : script_(std::move(script)) {}

ModemSimulator::~ModemSimulator() { Stop(); }

long long ModemSimulator::Now() const {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

bool ModemSimulator::Start(std::string* error) {
  auto failed = [&](const char* what) {
    if (error) *error = std::string(what) + ": " + std::strerror(errno);
    return false;
  };
  master_ = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (master_ < 0) return failed("posix_openpt");
  if (grantpt(master_) != 0 || unlockpt(master_) != 0) return failed("grantpt");
  const char* name = ptsname(master_);
  if (!name) return failed("ptsname");
  devicePath_ = name;
  // Keep the slave open ourselves: the master then never sees a hang-up between the
  // wizard's calls, and the line is raw before the wizard first opens it.
  slaveKeep_ = open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (slaveKeep_ < 0) return failed("open slave");
  termios tio{};
  tcgetattr(slaveKeep_, &tio);
  cfmakeraw(&tio);
  tcsetattr(slaveKeep_, TCSANOW, &tio);
  setNonBlocking(master_);
  startMs_ = Now();
  lastDteByteMs_ = startMs_;
  stop_ = false;
  thread_ = std::thread([this] { Run(); });
  return true;
}

void ModemSimulator::Stop() {
  stop_ = true;
  if (thread_.joinable()) thread_.join();
  StopPublisher();
  if (master_ >= 0) close(master_);
  if (slaveKeep_ >= 0) close(slaveKeep_);
  master_ = slaveKeep_ = -1;
}

std::vector<std::string> ModemSimulator::Log() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return log_;
}

bool ModemSimulator::WaitForLog(const std::string& text, int timeoutMs) const {
  std::unique_lock<std::mutex> lock(mutex_);
  return changed_.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] {
    return std::any_of(log_.begin(), log_.end(), [&](const std::string& line) { return line.find(text) != std::string::npos; });
  });
}

bool ModemSimulator::WaitForPublisherExit(int timeoutMs) const {
  std::unique_lock<std::mutex> lock(mutex_);
  return changed_.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return publisherStatus_.load() >= 0; });
}

void ModemSimulator::AddLog(const std::string& line) {
  char stamp[32];
  std::snprintf(stamp, sizeof stamp, "[%6lld] ", Now() - startMs_);
  {
    std::lock_guard<std::mutex> lock(mutex_);
    log_.push_back(stamp + line);
  }
  if (echoFd_ >= 0) {
    std::string out = stamp + line + "\n";
    if (write(echoFd_, out.data(), out.size()) < 0) {
    }
  }
  changed_.notify_all();
}

void ModemSimulator::Say(const std::string& text) {
  toDte_ += "\r\n" + text + "\r\n";
  AddLog("> " + text);
}

bool ModemSimulator::AnswersAtCurrentSpeed() {
  if (script_.speeds.empty()) return true;
  termios tio{};
  if (tcgetattr(slaveKeep_, &tio) != 0) return false;
  int speed = speedOf(cfgetospeed(&tio));
  return std::find(script_.speeds.begin(), script_.speeds.end(), speed) != script_.speeds.end();
}

void ModemSimulator::Run() {
  char buffer[4096];
  while (!stop_) {
    pollfd fds[2];
    int count = 0;
    fds[count++] = {master_, static_cast<short>((toPublisher_.size() < kMaxQueued ? POLLIN : 0) |
                                                 (toDte_.empty() ? 0 : POLLOUT)), 0};
    if (publisherSocket_ >= 0)
      fds[count++] = {publisherSocket_, static_cast<short>((toDte_.size() < kMaxQueued ? POLLIN : 0) |
                                                            (toPublisher_.empty() ? 0 : POLLOUT)), 0};
    poll(fds, count, 10);

    if (fds[0].revents & POLLIN) {
      long n = read(master_, buffer, sizeof buffer);
      if (n > 0) HandleFromDte(buffer, n);
    }
    if (!toDte_.empty() && (fds[0].revents & POLLOUT)) {
      long n = write(master_, toDte_.data(), toDte_.size());
      if (n > 0) toDte_.erase(0, static_cast<size_t>(n));
    }
    if (count > 1 && publisherSocket_ >= 0) {
      if (fds[1].revents & (POLLIN | POLLHUP)) {
        long n = read(publisherSocket_, buffer, sizeof buffer);
        if (n > 0) {
          for (long i = 0; i < n; ++i) {
            long at = fromPublisherCount_++;
            char c = buffer[i];
            bool dropped = false;
            for (const Corruption& bad : script_.corruptToDte) {
              if (bad.offset != at) continue;
              if (bad.kind == Corruption::drop) dropped = true;
              else c = static_cast<char>(c ^ 0x5a);
              AddLog(std::string(bad.kind == Corruption::drop ? "dropped" : "flipped") + " byte " + std::to_string(at) +
                     " to the wizard");
            }
            if (!dropped) toDte_ += c;
          }
        } else if (n == 0 || (errno != EAGAIN && errno != EINTR)) {
          EndCall("the far end closed the line");
        }
      }
      if (publisherSocket_ >= 0 && !toPublisher_.empty() && (fds[1].revents & POLLOUT)) {
        long n = send(publisherSocket_, toPublisher_.data(), toPublisher_.size(), MSG_NOSIGNAL);
        if (n > 0) toPublisher_.erase(0, static_cast<size_t>(n));
      }
    }

    long long now = Now();
    if (plusCount_ == 3 && now - lastPlusMs_ >= script_.guardMs) {
      plusCount_ = 0;
      AddLog("escape +++ after " + std::to_string(plusStartSilenceMs_) + " ms of silence");
      awaitingAfterGuard_ = true;
      if (dataMode_) {
        dataMode_ = false;
        Say("OK");
      }
    }
    if (pendingConnectAt_ >= 0 && now >= pendingConnectAt_) {
      pendingConnectAt_ = -1;
      Connect();
    }
  }
}

void ModemSimulator::HandleFromDte(const char* data, long size) {
  for (long i = 0; i < size; ++i) {
    char c = data[i];
    long long now = Now();
    long long silence = now - lastDteByteMs_;
    if (awaitingAfterGuard_) {
      awaitingAfterGuard_ = false;
      AddLog("silence after +++: " + std::to_string(silence) + " ms");
    }
    if (c == '+') {
      if (plusCount_ == 0 && silence >= script_.guardMs) {
        plusCount_ = 1;
        plusStartSilenceMs_ = silence;
      } else if (plusCount_ > 0 && plusCount_ < 3 && silence < script_.guardMs) {
        ++plusCount_;
      } else {
        plusCount_ = 0;
      }
      lastPlusMs_ = now;
    } else {
      plusCount_ = 0;
    }
    lastDteByteMs_ = now;

    if (dataMode_) {
      long at = fromDteCount_++;
      bool dropped = false;
      for (const Corruption& bad : script_.corruptToPublisher) {
        if (bad.offset != at) continue;
        if (bad.kind == Corruption::drop) dropped = true;
        else c = static_cast<char>(c ^ 0x5a);
        AddLog(std::string(bad.kind == Corruption::drop ? "dropped" : "flipped") + " byte " + std::to_string(at) +
               " to the far end");
      }
      if (!dropped && publisherSocket_ >= 0) toPublisher_ += c;
    } else {
      HandleCommandByte(c);
    }
  }
}

void ModemSimulator::HandleCommandByte(char c) {
  if (script_.silent) {
    if (c == '\r') {
      AddLog("< " + commandLine_ + " (no modem: no answer)");
      commandLine_.clear();
    } else if (commandLine_.size() < kMaxCommandLine && std::isprint(static_cast<unsigned char>(c))) {
      commandLine_ += c;
    }
    return;
  }
  if (echo_ && AnswersAtCurrentSpeed()) toDte_ += c;
  if (c == '\r' || c == '\n') {
    std::string line;
    line.swap(commandLine_);
    if (!line.empty()) RunCommandLine(line);
    return;
  }
  if (commandLine_.size() < kMaxCommandLine && std::isprint(static_cast<unsigned char>(c))) commandLine_ += c;
}

void ModemSimulator::RunCommandLine(const std::string& line) {
  // Like a modem, ignore everything before "AT".
  size_t at = std::string::npos;
  for (size_t i = 0; i + 1 < line.size(); ++i)
    if (std::toupper(static_cast<unsigned char>(line[i])) == 'A' &&
        std::toupper(static_cast<unsigned char>(line[i + 1])) == 'T') {
      at = i;
      break;
    }
  AddLog("< " + line);
  if (at == std::string::npos) return;
  if (!AnswersAtCurrentSpeed()) {
    AddLog("line speed not answered");
    return;
  }
  std::string command = line.substr(at + 2);
  size_t i = 0;
  auto digits = [&] {
    std::string value;
    while (i < command.size() && std::isdigit(static_cast<unsigned char>(command[i]))) value += command[i++];
    return value;
  };
  while (i < command.size()) {
    char c = static_cast<char>(std::toupper(static_cast<unsigned char>(command[i++])));
    if (c == ' ') continue;
    if (c == 'D') {
      Dial(command.substr(i));
      return;
    }
    if (c == 'H') {
      digits();
      AddLog("hang-up");
      StopPublisher();
      dataMode_ = false;
      continue;
    }
    if (c == 'E') {
      echo_ = digits() != "0";
      continue;
    }
    if (c == 'S') {
      digits();
      if (i < command.size() && command[i] == '=') {
        ++i;
        digits();
      } else if (i < command.size() && command[i] == '?') {
        ++i;
        Say("000");
      }
      continue;
    }
    if (c == '&' && i < command.size()) {
      ++i;
      digits();
      continue;
    }
    if (std::isalpha(static_cast<unsigned char>(c))) {
      digits();
      continue;
    }
    Say("ERROR");
    return;
  }
  Say("OK");
}

void ModemSimulator::Dial(const std::string& number) {
  AddLog("dial " + number);
  if (script_.dialAnswer.empty()) {
    AddLog("no answer to the dial");
    return;
  }
  if (script_.dialAnswer.rfind("CONNECT", 0) == 0) {
    pendingConnectAt_ = Now() + script_.connectDelayMs;
    return;
  }
  Say(script_.dialAnswer);
}

void ModemSimulator::Connect() {
  Say(script_.dialAnswer);
  dataMode_ = true;
  fromDteCount_ = fromPublisherCount_ = 0;
  if (!script_.publisher.empty()) StartPublisher();
}

void ModemSimulator::EndCall(const char* why) {
  AddLog(why);
  if (publisherSocket_ >= 0) close(publisherSocket_);
  publisherSocket_ = -1;
  toPublisher_.clear();
  // Reap the far end; it closed its output, so it is ending.
  int pid = publisherPid_.load();
  for (int i = 0; pid > 0 && i < 200; ++i) {
    int status = 0;
    if (waitpid(pid, &status, WNOHANG) == pid) {
      publisherPid_ = 0;
      publisherStatus_ = status;
      AddLog("far end exited with status " + std::to_string(WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status)));
      break;
    }
    usleep(5000);
  }
  if (dataMode_) {
    dataMode_ = false;
    Say("NO CARRIER");
  }
}

void ModemSimulator::StartPublisher() {
  int pair[2];
  if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0) {
    AddLog("socketpair failed");
    return;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pair[1], 0);
  posix_spawn_file_actions_adddup2(&actions, pair[1], 1);
  posix_spawn_file_actions_addopen(&actions, 2, script_.publisherErrors.empty() ? "/dev/null" : script_.publisherErrors.c_str(),
                                   O_WRONLY | O_CREAT | O_APPEND, 0644);
  if (!script_.workDir.empty()) posix_spawn_file_actions_addchdir_np(&actions, script_.workDir.c_str());
  std::vector<char*> argv;
  for (std::string& arg : script_.publisher) argv.push_back(arg.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  int r = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(pair[1]);
  if (r != 0) {
    close(pair[0]);
    AddLog(std::string("cannot start the far end: ") + std::strerror(r));
    return;
  }
  publisherSocket_ = pair[0];
  setNonBlocking(publisherSocket_);
  publisherStatus_ = -1;
  publisherPid_ = pid;
  AddLog("far end started: " + script_.publisher[0]);
}

void ModemSimulator::StopPublisher() {
  int pid = publisherPid_.load();
  if (publisherSocket_ >= 0) close(publisherSocket_);
  publisherSocket_ = -1;
  if (pid <= 0) return;
  kill(pid, SIGTERM);
  int status = 0;
  for (int i = 0; i < 100; ++i) {
    if (waitpid(pid, &status, WNOHANG) == pid) break;
    if (i == 99) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
    }
    usleep(10000);
  }
  publisherPid_ = 0;
  publisherStatus_ = status;
  changed_.notify_all();
}

}  // namespace modemsim
