#pragma once
// A TCP socket for the session layer: the host listens, the guest connects, and both exchange
// bytes without ever blocking the UI thread for longer than a caller-given bound.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace vorn {

class TcpSocket {
public:
    TcpSocket() = default;
    ~TcpSocket();
    TcpSocket(TcpSocket&& other) noexcept;
    TcpSocket& operator=(TcpSocket&& other) noexcept;
    TcpSocket(const TcpSocket&) = delete;
    TcpSocket& operator=(const TcpSocket&) = delete;

    // Listening socket on address:port (port 0: the system picks one, see localPort).
    // An empty address listens on every local address, IPv4 and IPv6 on one socket where the
    // machine has IPv6, else IPv4 alone. Answers a closed socket on failure.
    static TcpSocket listen(const std::string& address, uint16_t port, std::string* error);

    // Connects to address:port, waiting at most timeoutMs. Answers a closed socket on failure.
    static TcpSocket connect(const std::string& address, uint16_t port, int timeoutMs,
                             std::string* error);

    // Starts connecting to address:port without waiting: the socket answered is open while
    // the connection is under way (see connectProgress). Resolving a host name may still take
    // as long as the resolver does. Answers a closed socket on failure.
    static TcpSocket connectStart(const std::string& address, uint16_t port, std::string* error);
    // For a socket from connectStart: 1 connected, 0 still under way, -1 failed (the socket
    // is closed and *error says why).
    int connectProgress(std::string* error);

    // One pending connection of a listening socket, or a closed socket when none waits.
    TcpSocket accept();

    bool isOpen() const { return fd_ >= 0; }
    int fd() const { return fd_; }
    uint16_t localPort() const;
    // Which addresses a listening socket takes connections on: a player is shown only
    // addresses that can be joined.
    bool acceptsIPv4() const;
    bool acceptsIPv6() const;
    void close();

    // Sends every byte, waiting for room in the socket buffer at most timeoutMs in all: a peer
    // that stops reading must not freeze the caller. False on any failure or time-out; the
    // stream is then unusable (part of a record may have gone out).
    bool sendAll(const void* data, size_t size, int timeoutMs);

    static constexpr long EndOfStream = -1;
    static constexpr long Failed = -2;
    // Reads what is there without waiting: the byte count, 0 when nothing is waiting,
    // EndOfStream when the peer closed, Failed on an error.
    long receiveSome(void* buffer, size_t capacity);

    // Half-closes the sending side so the peer sees the end of stream after all our data.
    void shutdownSend();

    // Waits at most timeoutMs until the socket is readable (data, a connection or the end).
    bool waitReadable(int timeoutMs) const;

private:
    explicit TcpSocket(int fd) : fd_(fd) {}
    int fd_ = -1;
};

// True when `address` is a numeric IPv4 or IPv6 address, which resolves without asking anyone.
bool isNumericAddress(const std::string& address);
// The numeric addresses a host name stands for (may wait for the name service as long as it
// takes: call it off the UI thread). Empty, with the reason, when there are none.
std::vector<std::string> resolveAddresses(const std::string& address, std::string* error);

// The addresses of this machine's network interfaces other than the loopback, numeric,
// IPv4 first: what a host tells the player to give the other player. Only the families asked
// for (those its listener takes).
std::vector<std::string> localAddresses(bool withIPv4 = true, bool withIPv6 = true);

// TcpSocket::sendAll on a descriptor the caller keeps open (the session's keep-alive thread).
bool sendAllOn(int fd, const void* data, size_t size, int timeoutMs);

// Waits at most timeoutMs until one of up to `count` descriptors (negative ones are skipped)
// is readable. Answers true when one is.
bool waitAnyReadable(const int* fds, int count, int timeoutMs);

} // namespace vorn
