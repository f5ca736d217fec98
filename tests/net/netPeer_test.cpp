// Two processes of the peer program in one session over 127.0.0.1.
#include "engine/core/netFrame.h"
#include "platform/os/tcpSocket.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

#ifndef VORN_NETPEER_PATH
#define VORN_NETPEER_PATH ""
#endif

namespace fs = std::filesystem;
using SteadyClock = std::chrono::steady_clock;

// A child process whose standard output we read line by line, never waiting without a bound;
// `input`, when given, is its whole standard input.
class Child {
public:
    Child(const std::vector<std::string>& args, const std::vector<std::string>& environment,
          const std::string* input = nullptr) {
        int pipeFds[2];
        if (pipe(pipeFds) != 0) return;
        int inFds[2] = {-1, -1};
        if (input != nullptr && pipe(inFds) != 0) return;
        std::vector<std::string> env;
        for (char** e = environ; *e; ++e) {
            if (std::strncmp(*e, "VORN_NET", 8) != 0) env.emplace_back(*e);
        }
        env.insert(env.end(), environment.begin(), environment.end());
        std::vector<char*> argv, envp;
        std::string program = VORN_NETPEER_PATH;
        argv.push_back(program.data());
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        for (std::string& e : env) envp.push_back(e.data());
        envp.push_back(nullptr);
        pid_ = fork();
        if (pid_ == 0) {
            dup2(pipeFds[1], 1);
            close(pipeFds[0]);
            close(pipeFds[1]);
            if (input != nullptr) {
                dup2(inFds[0], 0);
                close(inFds[0]);
                close(inFds[1]);
            }
            execve(argv[0], argv.data(), envp.data());
            _exit(127);
        }
        close(pipeFds[1]);
        out_ = pipeFds[0];
        if (input != nullptr) {
            close(inFds[0]);
            // Small enough for the pipe's buffer: written whole, then the end of input.
            const ssize_t written = write(inFds[1], input->data(), input->size());
            (void)written;
            close(inFds[1]);
        }
    }
    ~Child() {
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        if (out_ >= 0) close(out_);
    }

    // The next line that starts with `prefix` (earlier lines are kept in `seen`).
    bool waitFor(const std::string& prefix, int timeoutMs, std::string* line = nullptr) {
        const auto deadline = SteadyClock::now() + std::chrono::milliseconds(timeoutMs);
        for (;;) {
            const size_t nl = buffer_.find('\n');
            if (nl != std::string::npos) {
                const std::string next = buffer_.substr(0, nl);
                buffer_.erase(0, nl + 1);
                seen += next + "\n";
                if (next.rfind(prefix, 0) == 0) {
                    if (line) *line = next;
                    return true;
                }
                continue;
            }
            if (!readSome(deadline)) return false;
        }
    }

    // Reads to the end of the output and answers the exit status (-1: killed after timeoutMs).
    int finish(int timeoutMs) {
        const auto deadline = SteadyClock::now() + std::chrono::milliseconds(timeoutMs);
        while (readSome(deadline)) {
        }
        seen += buffer_;
        buffer_.clear();
        if (SteadyClock::now() >= deadline) ::kill(pid_, SIGKILL);
        int status = 0;
        waitpid(pid_, &status, 0);
        pid_ = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    void kill() { ::kill(pid_, SIGKILL); }
    std::string seen;

private:
    bool readSome(SteadyClock::time_point deadline) {
        const int fds[1] = {out_};
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - SteadyClock::now()).count();
        if (left <= 0 || !vorn::waitAnyReadable(fds, 1, static_cast<int>(left))) return false;
        char chunk[4096];
        const ssize_t n = read(out_, chunk, sizeof chunk);
        if (n <= 0) return false;
        buffer_.append(chunk, static_cast<size_t>(n));
        return true;
    }

    pid_t pid_ = -1;
    int out_ = -1;
    std::string buffer_;
};

class NetPeerProcesses : public ::testing::Test {
protected:
    void SetUp() override {
        if (std::string(VORN_NETPEER_PATH).empty()) GTEST_SKIP() << "the peer program is not built";
        dir_ = fs::temp_directory_path() / ("netpeer-" + std::to_string(getpid()) + "-" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    static uint16_t portOf(const std::string& line) { return static_cast<uint16_t>(std::stoi(line.substr(5))); }
    fs::path dir_;
};

TEST_F(NetPeerProcesses, ExchangeAThousandNumberedMessagesStartedByLaunchSettings) {
    const fs::path launchFile = dir_ / "host.launch";
    const fs::path portFile = dir_ / "port";
    std::ofstream(launchFile) << "role=host\naddress=127.0.0.1\nport=0\nname=Anna\nwait=20000\nportfile="
                              << portFile.string() << "\n";
    Child host({"--count", "1000", "--quiet"}, {"VORN_NET_LAUNCH=" + launchFile.string()});

    // The host writes its port once it listens; the guest needs it.
    std::string port;
    const auto deadline = SteadyClock::now() + std::chrono::seconds(20);
    while (port.empty() && SteadyClock::now() < deadline) {
        std::ifstream(portFile) >> port;
        if (port.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_FALSE(port.empty());
    Child guest({"--count", "1000", "--quiet"},
                {"VORN_NET=role=join;address=127.0.0.1;port=" + port + ";name=Bert;wait=20000"});

    EXPECT_TRUE(host.waitFor("started player 0 of 2", 20000)) << host.seen;
    EXPECT_TRUE(guest.waitFor("started player 1 of 2", 20000)) << guest.seen;
    EXPECT_TRUE(host.waitFor("done", 30000)) << host.seen;
    EXPECT_TRUE(guest.waitFor("done", 30000)) << guest.seen;
    EXPECT_EQ(host.finish(10000), 0) << host.seen;
    EXPECT_EQ(guest.finish(10000), 0) << guest.seen;
    EXPECT_EQ(host.seen.find("error"), std::string::npos) << host.seen;
    EXPECT_EQ(guest.seen.find("error"), std::string::npos) << guest.seen;
}

TEST_F(NetPeerProcesses, KillingOnePeerGivesTheOtherTheLostNotice) {
    for (bool killGuest : {true, false}) {
        SCOPED_TRACE(killGuest ? "guest killed" : "host killed");
        Child host({"--host", "--port", "0", "--hold", "20000", "--wait", "20000"}, {});
        std::string line;
        ASSERT_TRUE(host.waitFor("port ", 20000, &line)) << host.seen;
        Child guest({"--join", "--port", std::to_string(portOf(line)), "--hold", "20000", "--wait", "20000"}, {});
        ASSERT_TRUE(host.waitFor("started", 20000)) << host.seen;
        ASSERT_TRUE(guest.waitFor("started", 20000)) << guest.seen;
        Child& victim = killGuest ? guest : host;
        Child& survivor = killGuest ? host : guest;
        victim.kill();
        EXPECT_TRUE(survivor.waitFor("lost", 10000)) << survivor.seen;
        EXPECT_EQ(survivor.finish(10000), 0) << survivor.seen;
    }
}

TEST_F(NetPeerProcesses, HostSurvivesGarbageConnectionsAndStillPlays) {
    Child host({"--host", "--port", "0", "--count", "50", "--quiet", "--wait", "20000"}, {});
    std::string line;
    ASSERT_TRUE(host.waitFor("port ", 20000, &line)) << host.seen;
    const uint16_t port = portOf(line);

    const std::vector<std::vector<uint8_t>> garbage = {
        {0, 0},                                        // record shorter than its header
        {0x65, 0x01},                                  // one byte longer than a record
        {0xFF, 0xFF, 1, 2, 3},                         //
        {'H', 'E', 'L', 'O', ' ', 'x', '\r', '\n'},    // some other protocol
        {8, 0, 10, 0, 0},                              // cut off
    };
    for (const auto& bytes : garbage) {
        vorn::TcpSocket raw = vorn::TcpSocket::connect("127.0.0.1", port, 5000, nullptr);
        ASSERT_TRUE(raw.isOpen());
        // The greeting shows that the host took this connection.
        uint8_t welcome[18];
        size_t got = 0;
        while (got < sizeof welcome && raw.waitReadable(5000)) {
            const long n = raw.receiveSome(welcome + got, sizeof welcome - got);
            if (n <= 0) break;
            got += static_cast<size_t>(n);
        }
        ASSERT_EQ(got, sizeof welcome);
        ASSERT_TRUE(raw.sendAll(bytes.data(), bytes.size(), 1000));
        raw.shutdownSend();
        // Wait until the host has let go of it, so the next one is not turned away as a second guest.
        uint8_t scratch[16];
        while (raw.waitReadable(5000) && raw.receiveSome(scratch, sizeof scratch) > 0) {
        }
    }
    Child guest({"--join", "--port", std::to_string(port), "--count", "50", "--quiet", "--wait", "20000"}, {});
    EXPECT_TRUE(host.waitFor("done", 20000)) << host.seen;
    EXPECT_TRUE(guest.waitFor("done", 20000)) << guest.seen;
    EXPECT_EQ(host.finish(10000), 0) << host.seen;
    EXPECT_EQ(guest.finish(10000), 0) << guest.seen;
}

} // namespace

namespace {

// A hundred strangers keep opening and closing connections to the host (the peer's flood
// mode): a guest that joins among them still gets in and plays.
TEST_F(NetPeerProcesses, AGuestJoinsAndPlaysWhileAFloodOfStrangersKnocks) {
    Child host({"--host", "--address", "127.0.0.1", "--port", "0", "--count", "50", "--quiet", "--wait", "30000"}, {});
    std::string line;
    ASSERT_TRUE(host.waitFor("port ", 20000, &line)) << host.seen;
    const std::string port = std::to_string(portOf(line));
    Child flood({"--flood", "100", "--port", port, "--flood-hold", "200", "--wait", "30000"}, {});
    // Its first count shows the crowd knocking.
    ASSERT_TRUE(flood.waitFor("flood connected=", 20000, &line)) << flood.seen;
    Child guest({"--join", "--port", port, "--count", "50", "--quiet", "--wait", "30000"}, {});
    EXPECT_TRUE(guest.waitFor("done", 30000)) << guest.seen;
    EXPECT_TRUE(host.waitFor("done", 30000)) << host.seen;
    EXPECT_EQ(guest.finish(10000), 0) << guest.seen;
    EXPECT_EQ(host.finish(10000), 0) << host.seen;
    flood.kill();
}

} // namespace

namespace {

TEST_F(NetPeerProcesses, HostWritesItsFreePortAndAWholeChatLineCrosses) {
    const fs::path portFile = dir_ / "port";
    Child host({"--host", "--address", "127.0.0.1", "--port", "0", "--port-file", portFile.string(), "--hold", "20000",
                "--wait", "20000"},
               {});
    std::string line, port;
    ASSERT_TRUE(host.waitFor("port ", 20000, &line)) << host.seen;
    std::ifstream(portFile) >> port;
    EXPECT_EQ(port, std::to_string(portOf(line)));
    // 100 characters: the line carries 79 of them and then the force byte.
    Child guest({"--join", "--address", "127.0.0.1", "--port", port, "--chat", std::string(100, 'x'), "--force", "1",
                 "--wait", "20000"},
                {});
    ASSERT_TRUE(host.waitFor("recv type=26 sender=1 length=80", 20000)) << host.seen;
    EXPECT_EQ(guest.finish(20000), 0) << guest.seen;
    host.kill();
}

} // namespace

namespace {

// The peer's usage is there for the asking, and its host listens where the game's does: on
// every address, so a guest reaches it by an address other than 127.0.0.1 too.
TEST_F(NetPeerProcesses, HelpPrintsTheUsageAndTheHostListensOnEveryAddress) {
    Child help({"--help"}, {});
    EXPECT_EQ(help.finish(20000), 0) << help.seen;
    EXPECT_NE(help.seen.find("usage:"), std::string::npos) << help.seen;
    EXPECT_NE(help.seen.find("--host"), std::string::npos) << help.seen;

    // An address of this machine that is not 127.0.0.1: the IPv6 loopback where there is
    // IPv6, else the first network address.
    std::string other;
    if (vorn::TcpSocket::listen("::1", 0, nullptr).isOpen()) other = "::1";
    if (other.empty()) {
        const std::vector<std::string> addresses = vorn::localAddresses(true, true);
        if (!addresses.empty()) other = addresses.front();
    }
    if (other.empty()) GTEST_SKIP() << "this machine has no address but 127.0.0.1";

    Child host({"--host", "--port", "0", "--hold", "20000", "--wait", "20000"}, {});
    std::string line;
    ASSERT_TRUE(host.waitFor("port ", 20000, &line)) << host.seen;
    Child guest({"--join", "--address", other, "--port", std::to_string(portOf(line)), "--chat", "over " + other, "--wait",
                 "20000"},
                {});
    ASSERT_TRUE(host.waitFor("recv type=26 sender=1 length=80", 20000)) << host.seen << guest.seen;
    EXPECT_EQ(guest.finish(20000), 0) << guest.seen;
    host.kill();
}

} // namespace

namespace {

// A guest that speaks before the host has started: with --early its lines go out the moment
// it has joined, each in the form asked for (text cut or zero-filled to a length, 16-bit
// words), so a program can be shown what a hostile guest sends at once.
TEST_F(NetPeerProcesses, AnEarlyGuestSendsItsLinesBeforeTheStartInTheFormsAskedFor) {
    Child host({"--host", "--address", "127.0.0.1", "--port", "0", "--hold", "20000", "--wait", "20000"}, {});
    std::string line;
    ASSERT_TRUE(host.waitFor("port ", 20000, &line)) << host.seen;
    const std::string input = "29:80 Early\n8 #1\n26 plain\nbad\n";
    Child guest({"--join", "--address", "127.0.0.1", "--port", std::to_string(portOf(line)), "--early", "--interactive",
                 "--wait", "20000"},
                {}, &input);
    ASSERT_TRUE(guest.waitFor("joined, not started", 20000)) << guest.seen;
    ASSERT_TRUE(host.waitFor("recv type=29 sender=1 length=80", 20000)) << host.seen;
    ASSERT_TRUE(host.waitFor("recv type=8 sender=1 length=2", 20000)) << host.seen;
    ASSERT_TRUE(host.waitFor("recv type=26 sender=1 length=5", 20000)) << host.seen;
    EXPECT_TRUE(guest.waitFor("error: a line is", 20000)) << guest.seen;
    host.kill();
    guest.kill();
}

} // namespace
