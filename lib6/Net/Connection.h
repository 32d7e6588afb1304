// One end of a TCP connection: a non-blocking socket of the platform layer, the frame reader of
// what comes in and the buffer of what goes out. The owner polls the socket (PollEntry) and calls
// Receive when it is readable and Flush when it is writable; neither blocks.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "Net/Frame.h"

namespace net {

class Connection {
public:
    // Takes the socket (closed with the connection). maxIn bounds an incoming payload, maxOut the
    // bytes waiting to go out (a peer that does not read is cut off rather than buffered forever).
    Connection(int fd, size_t maxIn, size_t maxOut);
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    int Fd() const { return fd_; }
    bool Open() const { return fd_ >= 0 && !closed_; }
    // Reads what the socket has (up to maxBytes this call). False when the peer closed, the socket
    // failed or the stream broke; Reason() then says which.
    bool Receive(size_t maxBytes = 64 * 1024);
    // The next whole incoming payload.
    bool Next(std::vector<uint8_t>& payload) { return in_.Next(payload); }
    // Queues a frame; false (and the connection marked closed) when the out buffer would overflow.
    bool Send(const std::vector<uint8_t>& payload);
    // Writes what is queued as far as the socket takes it; false when the socket failed.
    bool Flush();
    bool WantsWrite() const { return out_.size() > outStart_; }
    size_t Queued() const { return out_.size() - outStart_; }
    // Closes the socket now (queued bytes are dropped).
    void Close();
    // Marks the connection to be closed once the queue is written (or fails).
    void CloseAfterFlush() { closing_ = true; }
    bool Closing() const { return closing_; }
    const std::string& Reason() const { return reason_; }
    bool StreamBroken() const { return in_.Broken(); }
    uint64_t BytesIn() const { return bytesIn_; }

private:
    int fd_;
    bool closed_ = false;
    bool closing_ = false;
    FrameReader in_;
    std::vector<uint8_t> out_;
    size_t outStart_ = 0;
    size_t maxOut_;
    std::string reason_;
    uint64_t bytesIn_ = 0;
};

} // namespace net
