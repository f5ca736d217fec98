#include "platform/os/tcpSocket.h"

#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace vorn {

namespace {

// Connections the system holds for us until they are accepted: a crowd of strangers knocking
// at once must not leave the real guest's knock unheard.
constexpr int kListenBacklog = SOMAXCONN;

using SteadyClock = std::chrono::steady_clock;

void setError(std::string* error, const std::string& text) {
    if (error) *error = text;
}

bool makeNonBlocking(int fd) {
    const int flags = fcntl(fd, F_GETFL, 0);
    return flags >= 0 && fcntl(fd, F_SETFL, flags | O_NONBLOCK) == 0;
}

// Records are small and each one waits for an answer: Nagle's delay would cost tens of
// milliseconds per exchange.
void disableNagle(int fd) {
    int one = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
}

int remainingMs(SteadyClock::time_point deadline) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - SteadyClock::now()).count();
    return left > 0 ? static_cast<int>(left) : 0;
}

// getaddrinfo for a numeric or named address; an empty host means "any" when listening.
addrinfo* resolve(const std::string& address, uint16_t port, bool passive, std::string* error) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = passive ? AI_PASSIVE : 0;
    const std::string service = std::to_string(port);
    addrinfo* list = nullptr;
    const int rc = getaddrinfo(address.empty() ? nullptr : address.c_str(), service.c_str(), &hints, &list);
    if (rc != 0) {
        setError(error, "cannot resolve \"" + address + "\": " + gai_strerror(rc));
        return nullptr;
    }
    return list;
}

} // namespace

TcpSocket::~TcpSocket() { close(); }

TcpSocket::TcpSocket(TcpSocket&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }

TcpSocket& TcpSocket::operator=(TcpSocket&& other) noexcept {
    if (this != &other) {
        close();
        fd_ = other.fd_;
        other.fd_ = -1;
    }
    return *this;
}

void TcpSocket::close() {
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
}

namespace {

// Every address, IPv4 and IPv6, on one socket: an IPv6 socket that also takes IPv4 as mapped
// addresses. -1 where the machine has no IPv6 (the caller then listens on IPv4 alone).
int listenDualStack(uint16_t port, std::string* lastError) {
    const int fd = socket(AF_INET6, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        *lastError = std::strerror(errno);
        return -1;
    }
    int one = 1;
    int zero = 0;
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in6 any{};
    any.sin6_family = AF_INET6;
    any.sin6_addr = in6addr_any;
    any.sin6_port = htons(port);
    if (setsockopt(fd, IPPROTO_IPV6, IPV6_V6ONLY, &zero, sizeof zero) == 0 &&
        bind(fd, reinterpret_cast<sockaddr*>(&any), sizeof any) == 0 && ::listen(fd, kListenBacklog) == 0 && makeNonBlocking(fd)) {
        return fd;
    }
    *lastError = std::strerror(errno);
    ::close(fd);
    return -1;
}

} // namespace

TcpSocket TcpSocket::listen(const std::string& address, uint16_t port, std::string* error) {
    std::string dualError;
    if (address.empty()) {
        const int fd = listenDualStack(port, &dualError);
        if (fd >= 0) return TcpSocket(fd);
    }
    addrinfo* list = resolve(address, port, true, error);
    if (!list) return TcpSocket();
    std::string lastError = "no usable address";
    for (addrinfo* ai = list; ai; ai = ai->ai_next) {
        const int fd = socket(ai->ai_family, ai->ai_socktype | SOCK_CLOEXEC, ai->ai_protocol);
        if (fd < 0) {
            lastError = std::strerror(errno);
            continue;
        }
        int one = 1;
        setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        if (bind(fd, ai->ai_addr, ai->ai_addrlen) == 0 && ::listen(fd, kListenBacklog) == 0 && makeNonBlocking(fd)) {
            freeaddrinfo(list);
            return TcpSocket(fd);
        }
        lastError = std::strerror(errno);
        ::close(fd);
    }
    freeaddrinfo(list);
    setError(error, "cannot listen on \"" + address + "\" port " + std::to_string(port) + ": " + lastError);
    return TcpSocket();
}

TcpSocket TcpSocket::connect(const std::string& address, uint16_t port, int timeoutMs, std::string* error) {
    if (address.empty()) {
        setError(error, "no address to connect to");
        return TcpSocket();
    }
    addrinfo* list = resolve(address, port, false, error);
    if (!list) return TcpSocket();
    const auto deadline = SteadyClock::now() + std::chrono::milliseconds(timeoutMs);
    std::string lastError = "no usable address";
    for (addrinfo* ai = list; ai; ai = ai->ai_next) {
        const int fd = socket(ai->ai_family, ai->ai_socktype | SOCK_CLOEXEC, ai->ai_protocol);
        if (fd < 0 || !makeNonBlocking(fd)) {
            lastError = std::strerror(errno);
            if (fd >= 0) ::close(fd);
            continue;
        }
        int rc = ::connect(fd, ai->ai_addr, ai->ai_addrlen);
        if (rc != 0 && errno == EINPROGRESS) {
            pollfd p{fd, POLLOUT, 0};
            int ready;
            do {
                ready = poll(&p, 1, remainingMs(deadline));
            } while (ready < 0 && errno == EINTR);
            int soError = ETIMEDOUT;
            if (ready > 0) {
                socklen_t len = sizeof soError;
                getsockopt(fd, SOL_SOCKET, SO_ERROR, &soError, &len);
            }
            rc = soError == 0 ? 0 : -1;
            errno = soError;
        }
        if (rc == 0) {
            disableNagle(fd);
            freeaddrinfo(list);
            return TcpSocket(fd);
        }
        lastError = std::strerror(errno);
        ::close(fd);
    }
    freeaddrinfo(list);
    setError(error, "cannot connect to \"" + address + "\" port " + std::to_string(port) + ": " + lastError);
    return TcpSocket();
}

TcpSocket TcpSocket::connectStart(const std::string& address, uint16_t port, std::string* error) {
    if (address.empty()) {
        setError(error, "no address to connect to");
        return TcpSocket();
    }
    addrinfo* list = resolve(address, port, false, error);
    if (!list) return TcpSocket();
    std::string lastError = "no usable address";
    for (addrinfo* ai = list; ai; ai = ai->ai_next) {
        const int fd = socket(ai->ai_family, ai->ai_socktype | SOCK_CLOEXEC, ai->ai_protocol);
        if (fd < 0 || !makeNonBlocking(fd)) {
            lastError = std::strerror(errno);
            if (fd >= 0) ::close(fd);
            continue;
        }
        if (::connect(fd, ai->ai_addr, ai->ai_addrlen) == 0 || errno == EINPROGRESS) {
            freeaddrinfo(list);
            return TcpSocket(fd);
        }
        lastError = std::strerror(errno);
        ::close(fd);
    }
    freeaddrinfo(list);
    setError(error, "cannot connect to \"" + address + "\" port " + std::to_string(port) + ": " + lastError);
    return TcpSocket();
}

int TcpSocket::connectProgress(std::string* error) {
    if (fd_ < 0) {
        setError(error, "not connecting");
        return -1;
    }
    pollfd p{fd_, POLLOUT, 0};
    int ready;
    do {
        ready = poll(&p, 1, 0);
    } while (ready < 0 && errno == EINTR);
    if (ready == 0) return 0;
    int soError = ready < 0 ? errno : 0;
    if (ready > 0) {
        socklen_t len = sizeof soError;
        if (getsockopt(fd_, SOL_SOCKET, SO_ERROR, &soError, &len) != 0) soError = errno;
    }
    if (soError != 0) {
        setError(error, std::strerror(soError));
        close();
        return -1;
    }
    disableNagle(fd_);
    return 1;
}

TcpSocket TcpSocket::accept() {
    if (fd_ < 0) return TcpSocket();
    for (;;) {
        const int fd = ::accept4(fd_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd >= 0) {
            disableNagle(fd);
            return TcpSocket(fd);
        }
        // A connection reset while queued is not the listener's failure: try the next one.
        if (errno == EINTR || errno == ECONNABORTED) continue;
        return TcpSocket();
    }
}

bool TcpSocket::acceptsIPv6() const {
    sockaddr_storage addr{};
    socklen_t len = sizeof addr;
    return fd_ >= 0 && getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len) == 0 && addr.ss_family == AF_INET6;
}

bool TcpSocket::acceptsIPv4() const {
    sockaddr_storage addr{};
    socklen_t len = sizeof addr;
    if (fd_ < 0 || getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len) != 0) return false;
    if (addr.ss_family == AF_INET) return true;
    if (addr.ss_family != AF_INET6) return false;
    int v6only = 1;
    socklen_t optLen = sizeof v6only;
    const in6_addr& a = reinterpret_cast<sockaddr_in6*>(&addr)->sin6_addr;
    return IN6_IS_ADDR_UNSPECIFIED(&a) && getsockopt(fd_, IPPROTO_IPV6, IPV6_V6ONLY, &v6only, &optLen) == 0 && v6only == 0;
}

uint16_t TcpSocket::localPort() const {
    sockaddr_storage addr{};
    socklen_t len = sizeof addr;
    if (fd_ < 0 || getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len) != 0) return 0;
    if (addr.ss_family == AF_INET) return ntohs(reinterpret_cast<sockaddr_in*>(&addr)->sin_port);
    if (addr.ss_family == AF_INET6) return ntohs(reinterpret_cast<sockaddr_in6*>(&addr)->sin6_port);
    return 0;
}

bool TcpSocket::sendAll(const void* data, size_t size, int timeoutMs) { return sendAllOn(fd_, data, size, timeoutMs); }

bool sendAllOn(int fd_, const void* data, size_t size, int timeoutMs) {
    if (fd_ < 0) return false;
    const auto deadline = SteadyClock::now() + std::chrono::milliseconds(timeoutMs);
    const char* bytes = static_cast<const char*>(data);
    while (size > 0) {
        // MSG_NOSIGNAL: a vanished peer is an answer here, not a SIGPIPE that kills the game.
        const ssize_t n = ::send(fd_, bytes, size, MSG_NOSIGNAL);
        if (n > 0) {
            bytes += n;
            size -= static_cast<size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            const int wait = remainingMs(deadline);
            if (wait <= 0) return false;
            pollfd p{fd_, POLLOUT, 0};
            const int ready = poll(&p, 1, wait);
            if (ready < 0 && errno != EINTR) return false;
            if (ready > 0 && (p.revents & (POLLERR | POLLHUP | POLLNVAL))) return false;
            continue;
        }
        return false;
    }
    return true;
}

long TcpSocket::receiveSome(void* buffer, size_t capacity) {
    if (fd_ < 0) return Failed;
    for (;;) {
        const ssize_t n = ::recv(fd_, buffer, capacity, 0);
        if (n > 0) return static_cast<long>(n);
        if (n == 0) return capacity == 0 ? 0 : EndOfStream;
        if (errno == EINTR) continue;
        if (errno == EAGAIN || errno == EWOULDBLOCK) return 0;
        // A reset connection ends the stream just as a close does.
        if (errno == ECONNRESET || errno == EPIPE) return EndOfStream;
        return Failed;
    }
}

void TcpSocket::shutdownSend() {
    if (fd_ >= 0) ::shutdown(fd_, SHUT_WR);
}

bool TcpSocket::waitReadable(int timeoutMs) const {
    return waitAnyReadable(&fd_, 1, timeoutMs);
}

bool isNumericAddress(const std::string& address) {
    in6_addr scratch{};
    return inet_pton(AF_INET, address.c_str(), &scratch) == 1 || inet_pton(AF_INET6, address.c_str(), &scratch) == 1;
}

std::vector<std::string> resolveAddresses(const std::string& address, std::string* error) {
    std::vector<std::string> out;
    addrinfo* list = resolve(address, 0, false, error);
    if (!list) return out;
    for (addrinfo* ai = list; ai; ai = ai->ai_next) {
        char text[INET6_ADDRSTRLEN] = {};
        const void* where = ai->ai_family == AF_INET
                                ? static_cast<const void*>(&reinterpret_cast<sockaddr_in*>(ai->ai_addr)->sin_addr)
                                : static_cast<const void*>(&reinterpret_cast<sockaddr_in6*>(ai->ai_addr)->sin6_addr);
        if ((ai->ai_family == AF_INET || ai->ai_family == AF_INET6) && inet_ntop(ai->ai_family, where, text, sizeof text))
            out.emplace_back(text);
    }
    freeaddrinfo(list);
    if (out.empty()) setError(error, "\"" + address + "\" has no address");
    return out;
}

std::vector<std::string> localAddresses(bool withIPv4, bool withIPv6) {
    std::vector<std::string> v4, v6;
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) return v4;
    for (ifaddrs* it = list; it; it = it->ifa_next) {
        if (!it->ifa_addr || (it->ifa_flags & IFF_LOOPBACK) || !(it->ifa_flags & IFF_UP)) continue;
        char text[INET6_ADDRSTRLEN] = {};
        if (it->ifa_addr->sa_family == AF_INET && withIPv4) {
            inet_ntop(AF_INET, &reinterpret_cast<sockaddr_in*>(it->ifa_addr)->sin_addr, text, sizeof text);
            v4.emplace_back(text);
        } else if (it->ifa_addr->sa_family == AF_INET6 && withIPv6) {
            const in6_addr& a = reinterpret_cast<sockaddr_in6*>(it->ifa_addr)->sin6_addr;
            // A link-local address needs its interface named to be reached: no use to type.
            if (IN6_IS_ADDR_LINKLOCAL(&a)) continue;
            inet_ntop(AF_INET6, &a, text, sizeof text);
            v6.emplace_back(text);
        }
    }
    freeifaddrs(list);
    v4.insert(v4.end(), v6.begin(), v6.end());
    return v4;
}

bool waitAnyReadable(const int* fds, int count, int timeoutMs) {
    // Every descriptor is watched, however many: a host with a crowd of waiting connections
    // must still wake for the one that sends its join. Small sets stay on the stack.
    constexpr int kOnStack = 16;
    pollfd onStack[kOnStack];
    std::vector<pollfd> onHeap;
    pollfd* p = onStack;
    if (count > kOnStack) {
        onHeap.resize(static_cast<size_t>(count));
        p = onHeap.data();
    }
    int used = 0;
    for (int i = 0; i < count; ++i) {
        if (fds[i] >= 0) p[used++] = pollfd{fds[i], POLLIN, 0};
    }
    if (used == 0) return false;
    int ready;
    do {
        ready = poll(p, static_cast<nfds_t>(used), timeoutMs < 0 ? 0 : timeoutMs);
    } while (ready < 0 && errno == EINTR);
    return ready > 0;
}

} // namespace vorn
