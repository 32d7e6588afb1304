/*
 * Wraps TCP sockets, polling and the system's random source behind plain descriptors and result
 * codes. TcpListen and TcpConnect resolve a host and try its addresses in turn until one works;
 * TcpAccept takes connections from a listener. The sockets they return are non-blocking, so
 * callers wait in PollSockets and then use SocketRead and SocketWrite, which report "would block"
 * apart from a real failure. The caller owns each descriptor until SocketClose.
 */
#include "Platform/Base/PlatNet.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/random.h>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

#include "Platform/Base/PlatBase.h"

namespace plat {

namespace {

// Reads the flags first, so that the others already set on the descriptor are kept.
bool SetNonBlocking(int fd) {
    const int flags = fcntl(fd, F_GETFL, 0);
    return flags >= 0 && fcntl(fd, F_SETFL, flags | O_NONBLOCK) == 0;
}

// Turns off the gathering of small writes, so short messages leave at once. The result is ignored
// because the connection works without it.
void SetNoDelay(int fd) {
    int one = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
}

// Takes the error code as an argument because clean-up calls between the failure and this one may
// change errno.
void SetError(std::string* error, const char* what, int err) {
    if (error) *error = std::string(what) + ": " + std::strerror(err);
}

std::string AddressText(const sockaddr* sa) {
    char host[INET6_ADDRSTRLEN] = {};
    uint16_t port = 0;
    if (sa->sa_family == AF_INET) {
        const auto* in = reinterpret_cast<const sockaddr_in*>(sa);
        inet_ntop(AF_INET, &in->sin_addr, host, sizeof host);
        port = ntohs(in->sin_port);
    } else if (sa->sa_family == AF_INET6) {
        const auto* in = reinterpret_cast<const sockaddr_in6*>(sa);
        inet_ntop(AF_INET6, &in->sin6_addr, host, sizeof host);
        port = ntohs(in->sin6_port);
    } else {
        return "?";
    }
    return std::string(host) + ":" + std::to_string(port);
}

// The addresses of host:port for a stream socket; null on failure (the reason in *error).
addrinfo* Resolve(const char* host, uint16_t port, bool passive, std::string* error) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = passive ? AI_PASSIVE : 0;
    const std::string service = std::to_string(port);
    addrinfo* list = nullptr;
    // Without a host a listener takes every IPv4 interface and a client connects to its own
    // machine.
    const char* name = (host && *host) ? host : (passive ? "0.0.0.0" : "127.0.0.1");
    const int rc = getaddrinfo(name, service.c_str(), &hints, &list);
    if (rc != 0) {
        // getaddrinfo returns codes of its own, which strerror does not know. On success the
        // caller must release the list with freeaddrinfo.
        if (error) *error = std::string("address ") + name + ": " + gai_strerror(rc);
        return nullptr;
    }
    return list;
}

} // namespace

// getrandom may deliver less than asked or be interrupted, so it is called until the buffer is
// full. After false the buffer may be only partly filled and must not be used.
bool SecureRandom(void* buf, size_t n) {
    if (FailPoint("random.secure")) return false;
    auto* p = static_cast<uint8_t*>(buf);
    while (n > 0) {
        const ssize_t got = getrandom(p, n, 0);
        if (got < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        p += got;
        n -= static_cast<size_t>(got);
    }
    return true;
}

int TcpListen(const char* host, uint16_t port, int backlog, uint16_t* boundPort, std::string* error) {
    addrinfo* list = Resolve(host, port, true, error);
    if (!list) return -1;
    int fd = -1;
    int lastErr = 0;
    for (addrinfo* a = list; a && fd < 0; a = a->ai_next) {
        fd = socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC, a->ai_protocol);
        if (fd < 0) {
            lastErr = errno;
            continue;
        }
        // Lets a restarted server bind its port again while old connections are still in
        // TIME_WAIT.
        int one = 1;
        setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        if (bind(fd, a->ai_addr, a->ai_addrlen) != 0 || listen(fd, backlog) != 0 || !SetNonBlocking(fd)) {
            // Saved before close, which may change errno. Setting fd back to -1 makes the loop go
            // on to the next address.
            lastErr = errno;
            close(fd);
            fd = -1;
        }
    }
    freeaddrinfo(list);
    if (fd < 0) {
        SetError(error, "listen", lastErr);
        return -1;
    }
    // With port 0 the system picks a free port, so the real number has to be asked for. It stays 0
    // if that fails.
    if (boundPort) {
        sockaddr_storage ss{};
        socklen_t len = sizeof ss;
        *boundPort = 0;
        if (getsockname(fd, reinterpret_cast<sockaddr*>(&ss), &len) == 0) {
            if (ss.ss_family == AF_INET) *boundPort = ntohs(reinterpret_cast<sockaddr_in*>(&ss)->sin_port);
            if (ss.ss_family == AF_INET6) *boundPort = ntohs(reinterpret_cast<sockaddr_in6*>(&ss)->sin6_port);
        }
    }
    return fd;
}

int TcpAccept(int listenFd, bool* again, std::string* peer) {
    if (again) *again = false;
    sockaddr_storage ss{};
    socklen_t len = sizeof ss;
    // On Linux an accepted socket does not inherit O_NONBLOCK from the listener, so the flags are
    // requested here.
    const int fd = accept4(listenFd, reinterpret_cast<sockaddr*>(&ss), &len, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (fd < 0) {
        // True means that nothing was waiting or the call was interrupted, and the listener can be
        // tried again later; false with -1 is a real failure.
        if (again) *again = errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR;
        return -1;
    }
    SetNoDelay(fd);
    if (peer) *peer = AddressText(reinterpret_cast<const sockaddr*>(&ss));
    return fd;
}

// timeoutMs applies to each address, not to the whole call: with 3000 and two addresses that do
// not answer, the wait can reach 6000 ms. A negative value waits without limit. The error reported
// is that of the last address tried.
int TcpConnect(const char* host, uint16_t port, int timeoutMs, std::string* error) {
    addrinfo* list = Resolve(host, port, false, error);
    if (!list) return -1;
    int fd = -1;
    int lastErr = ECONNREFUSED;
    for (addrinfo* a = list; a && fd < 0; a = a->ai_next) {
        fd = socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC, a->ai_protocol);
        // Has to come before connect, which then returns EINPROGRESS at once and leaves the
        // waiting to poll.
        if (fd < 0 || !SetNonBlocking(fd)) {
            lastErr = errno;
            if (fd >= 0) close(fd);
            fd = -1;
            continue;
        }
        if (connect(fd, a->ai_addr, a->ai_addrlen) != 0) {
            if (errno != EINPROGRESS) {
                lastErr = errno;
                close(fd);
                fd = -1;
                continue;
            }
            pollfd p{fd, POLLOUT, 0};
            int rc;
            do {
                rc = poll(&p, 1, timeoutMs);
            } while (rc < 0 && errno == EINTR);
            // Becoming writable only says that the attempt has ended; SO_ERROR says whether it
            // succeeded. A poll result of 0 is a time-out, and a negative one carries its own
            // errno.
            int soErr = 0;
            socklen_t len = sizeof soErr;
            if (rc <= 0) {
                soErr = rc == 0 ? ETIMEDOUT : errno;
            } else if (getsockopt(fd, SOL_SOCKET, SO_ERROR, &soErr, &len) != 0) {
                soErr = errno;
            }
            if (soErr != 0) {
                lastErr = soErr;
                close(fd);
                fd = -1;
                continue;
            }
        }
        SetNoDelay(fd);
    }
    freeaddrinfo(list);
    if (fd < 0) SetError(error, "connect", lastErr);
    return fd;
}

// Returns what one recv delivers, which may be less than n, unlike FileRead, which waits for the
// rest. A result of 0 from recv means the peer has ended its side.
long SocketRead(int fd, void* buf, size_t n) {
    for (;;) {
        const ssize_t got = recv(fd, buf, n, 0);
        if (got > 0) return static_cast<long>(got);
        if (got == 0) return kSocketClosed;
        if (errno == EINTR) continue;
        if (errno == EAGAIN || errno == EWOULDBLOCK) return kSocketWouldBlock;
        return kSocketFailed;
    }
}

// May take fewer than n bytes; the caller keeps the rest for the next time. MSG_NOSIGNAL turns a
// write to a closed connection into an error instead of a SIGPIPE, which would end the process by
// default.
long SocketWrite(int fd, const void* buf, size_t n) {
    for (;;) {
        const ssize_t put = send(fd, buf, n, MSG_NOSIGNAL);
        if (put >= 0) return put == 0 ? kSocketWouldBlock : static_cast<long>(put);
        if (errno == EINTR) continue;
        if (errno == EAGAIN || errno == EWOULDBLOCK) return kSocketWouldBlock;
        return kSocketFailed;
    }
}

// Accepts the -1 of a failed open or connect, so callers need not check first.
void SocketClose(int fd) {
    if (fd >= 0) close(fd);
}

int PollSockets(PollEntry* entries, size_t count, int timeoutMs) {
    std::vector<pollfd> fds(count);
    for (size_t i = 0; i < count; ++i) {
        fds[i].fd = entries[i].fd;
        // An entry that wants neither still takes part, since poll reports errors and hang-ups
        // without being asked.
        fds[i].events =
            static_cast<short>((entries[i].wantRead ? POLLIN : 0) | (entries[i].wantWrite ? POLLOUT : 0));
        fds[i].revents = 0;
    }
    const int rc = poll(fds.data(), static_cast<nfds_t>(count), timeoutMs);
    // An interrupted wait counts as nothing ready; the flags in entries are not written in that
    // case.
    if (rc < 0) return errno == EINTR ? 0 : -1;
    for (size_t i = 0; i < count; ++i) {
        entries[i].readable = (fds[i].revents & POLLIN) != 0;
        entries[i].writable = (fds[i].revents & POLLOUT) != 0;
        // Can be set together with readable, when the peer hung up with data still waiting to be
        // read.
        entries[i].failed = (fds[i].revents & (POLLERR | POLLHUP | POLLNVAL)) != 0;
    }
    return rc;
}

} // namespace plat
