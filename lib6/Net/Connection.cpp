/*
 * Moves framed payloads over a non-blocking socket: Receive feeds the frame reader, Send only
 * appends to the out buffer, and Flush writes it. A failed Receive or Flush leaves the descriptor
 * open, whereas an overflowing Send closes it.
 */
#include "Net/Connection.h"

#include "Platform/Base/PlatNet.h"

namespace net {

Connection::Connection(int fd, size_t maxIn, size_t maxOut) : fd_(fd), in_(maxIn), maxOut_(maxOut) {}

Connection::~Connection() {
    Close();
}

void Connection::Close() {
    if (fd_ >= 0) plat::SocketClose(fd_);
    fd_ = -1;
    closed_ = true;
}

bool Connection::Receive(size_t maxBytes) {
    if (!Open()) return false;
    uint8_t buf[16 * 1024];
    size_t total = 0;
    // The limit is tested before each read, so a call can pass maxBytes by up to one buffer less a
    // byte.
    while (total < maxBytes) {
        const long got = plat::SocketRead(fd_, buf, sizeof buf);
        if (got == plat::kSocketWouldBlock) return true;
        if (got == plat::kSocketClosed) {
            reason_ = "the peer closed the connection";
            return false;
        }
        if (got < 0) {
            reason_ = "the connection failed";
            return false;
        }
        bytesIn_ += static_cast<uint64_t>(got);
        total += static_cast<size_t>(got);
        if (!in_.Feed(buf, static_cast<size_t>(got))) {
            reason_ = in_.Error();
            return false;
        }
    }
    return true;
}

bool Connection::Send(const std::vector<uint8_t>& payload) {
    if (!Open()) return false;
    if (Queued() + payload.size() + kFrameHeaderBytes > maxOut_) {
        reason_ = "the peer does not read what it is sent";
        Close();
        return false;
    }
    // Written bytes are dropped only once they fill half the buffer, so an erase never moves more
    // than it removes: with 600 of 1000 written, 400 move.
    if (outStart_ > 0 && outStart_ * 2 >= out_.size()) {
        out_.erase(out_.begin(), out_.begin() + static_cast<std::ptrdiff_t>(outStart_));
        outStart_ = 0;
    }
    AppendFrame(out_, payload.data(), payload.size());
    return true;
}

bool Connection::Flush() {
    if (!Open()) return false;
    while (WantsWrite()) {
        const long put = plat::SocketWrite(fd_, out_.data() + outStart_, Queued());
        // outStart_ keeps the progress, so the next Flush resumes there, even mid-frame.
        if (put == plat::kSocketWouldBlock) return true;
        if (put < 0) {
            reason_ = "the connection failed";
            return false;
        }
        outStart_ += static_cast<size_t>(put);
    }
    out_.clear();
    outStart_ = 0;
    return true;
}

} // namespace net
