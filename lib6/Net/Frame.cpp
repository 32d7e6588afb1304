#include "Net/Frame.h"

namespace net {

void AppendFrame(std::vector<uint8_t>& out, const uint8_t* payload, size_t size) {
    const auto n = static_cast<uint32_t>(size);
    out.push_back(static_cast<uint8_t>(n >> 24));
    out.push_back(static_cast<uint8_t>(n >> 16));
    out.push_back(static_cast<uint8_t>(n >> 8));
    out.push_back(static_cast<uint8_t>(n));
    out.insert(out.end(), payload, payload + size);
}

// Walks the headers of the frames held from scanned_ on: every whole frame before a bad length
// stays readable, the bad length breaks the stream.
void FrameReader::CheckHeader() {
    while (error_.empty() && buffer_.size() - scanned_ >= kFrameHeaderBytes) {
        const uint8_t* h = buffer_.data() + scanned_;
        const uint32_t n = static_cast<uint32_t>(h[0]) << 24 | static_cast<uint32_t>(h[1]) << 16 |
                           static_cast<uint32_t>(h[2]) << 8 | h[3];
        if (n == 0) {
            error_ = "a frame of length 0";
        } else if (n > maxPayload_) {
            error_ =
                "a frame of " + std::to_string(n) + " bytes (at most " + std::to_string(maxPayload_) + ")";
        } else if (buffer_.size() - scanned_ >= kFrameHeaderBytes + n) {
            scanned_ += kFrameHeaderBytes + n;
        } else {
            return;
        }
    }
}

bool FrameReader::Feed(const uint8_t* data, size_t n) {
    if (Broken()) return false;
    // What was handed out already goes before the buffer grows.
    if (start_ > 0 && start_ * 2 >= buffer_.size()) {
        buffer_.erase(buffer_.begin(), buffer_.begin() + static_cast<std::ptrdiff_t>(start_));
        scanned_ -= start_;
        start_ = 0;
    }
    buffer_.insert(buffer_.end(), data, data + n);
    CheckHeader();
    return !Broken();
}

bool FrameReader::Next(std::vector<uint8_t>& payload) {
    // only frames the scan has found whole and well formed
    if (scanned_ <= start_) return false;
    const uint8_t* h = buffer_.data() + start_;
    const size_t n = static_cast<size_t>(h[0]) << 24 | static_cast<size_t>(h[1]) << 16 |
                     static_cast<size_t>(h[2]) << 8 | h[3];
    payload.assign(h + kFrameHeaderBytes, h + kFrameHeaderBytes + n);
    start_ += kFrameHeaderBytes + n;
    if (start_ == buffer_.size()) {
        buffer_.clear();
        start_ = scanned_ = 0;
    }
    return true;
}

} // namespace net
