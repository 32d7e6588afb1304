// Platform base layer: TCP sockets over POSIX and random bytes from the system's generator. The
// sockets are non-blocking after they are made; the network module (lib6/Net) frames the byte
// streams and waits for them with PollSockets. Nothing here knows a message.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace plat {

// ---- random bytes ----------------------------------------------------------------------------
// Fills buf with n bytes of the kernel's cryptographic generator (getrandom(2)); false when it
// refuses (fail point "random.secure"). For room codes and seat tokens, never for the game.
bool SecureRandom(void* buf, size_t n);

// ---- TCP ---------------------------------------------------------------------------------------
// A listening socket on host (an IPv4 or IPv6 address or a name; null or "" the IPv4 wildcard)
// and port (0: the system picks a free one, which *boundPort receives). Non-blocking, close on
// exec, SO_REUSEADDR. -1 on failure with the reason in *error (the system's text).
int TcpListen(const char* host, uint16_t port, int backlog, uint16_t* boundPort, std::string* error);
// The next waiting connection as a non-blocking socket (TCP_NODELAY set); -1 when none waits or
// on failure (*again true when none waits). The peer's address as text in *peer when not null.
int TcpAccept(int listenFd, bool* again, std::string* peer);
// Connects to host:port within timeoutMs; the socket is non-blocking afterwards. -1 on failure
// with the reason in *error.
int TcpConnect(const char* host, uint16_t port, int timeoutMs, std::string* error);

// Result of a read or write that did not move bytes.
constexpr long kSocketWouldBlock = -1;
constexpr long kSocketClosed = 0; // reads only: the peer closed its side
constexpr long kSocketFailed = -2;
// Bytes read (> 0), kSocketClosed, kSocketWouldBlock or kSocketFailed.
long SocketRead(int fd, void* buf, size_t n);
// Bytes written (> 0, maybe fewer than n), kSocketWouldBlock or kSocketFailed. Never raises
// SIGPIPE.
long SocketWrite(int fd, const void* buf, size_t n);
void SocketClose(int fd);

struct PollEntry {
    int fd = -1;
    bool wantRead = true;
    bool wantWrite = false;
    // set by PollSockets
    bool readable = false;
    bool writable = false;
    bool failed = false; // hang-up or error: read to see the end, then close
};
// Waits up to timeoutMs (-1 forever, 0 not at all) until an entry is ready. Returns the number of
// ready entries, 0 on time-out, -1 on failure (an interrupted wait counts as a time-out).
int PollSockets(PollEntry* entries, size_t count, int timeoutMs);

} // namespace plat
