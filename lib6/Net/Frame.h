// Length-prefixed frames on a byte stream: a frame is a four-byte payload length in network byte
// order followed by the payload. The reader takes bytes as they come (any split) and hands out
// whole payloads; a length above its bound, or a zero length, is a broken stream that cannot be
// read on (the framing is lost): the whole frames before it are still handed out, nothing after
// it, and the reader says why.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace net {

constexpr size_t kFrameHeaderBytes = 4;

// Appends the frame of payload to out.
void AppendFrame(std::vector<uint8_t>& out, const uint8_t* payload, size_t size);

class FrameReader {
public:
    explicit FrameReader(size_t maxPayload) : maxPayload_(maxPayload) {}

    // Takes bytes of the stream. False once the stream is broken (then nothing more is taken).
    bool Feed(const uint8_t* data, size_t n);
    // The next whole payload, if one is there.
    bool Next(std::vector<uint8_t>& payload);
    bool Broken() const { return !error_.empty(); }
    const std::string& Error() const { return error_; }
    // Bytes held that do not yet make a whole frame.
    size_t Pending() const { return buffer_.size() - start_; }
    size_t MaxPayload() const { return maxPayload_; }

private:
    void CheckHeader();
    size_t maxPayload_;
    std::vector<uint8_t> buffer_;
    size_t start_ = 0;   // the next frame to hand out
    size_t scanned_ = 0; // the frames before this are whole and well formed
    std::string error_;
};

} // namespace net
